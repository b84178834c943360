// The two encodings of the stored pictures, both ways: rows of cells into the
// crunched byte stream (at build time) and a stream back into cell memory
// (when a picture is drawn).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int kPictureColumns = 80;

struct PictureCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;  // foreground in bits 0-3, background in 4-6
  bool operator==(const PictureCell&) const = default;
};

// One row of a picture: at most 80 cells from column 1; a shorter row leaves
// the cells after it alone.
using PictureRow = std::vector<PictureCell>;
using PictureRows = std::vector<PictureRow>;

// The crunched stream of `rows`. Throws std::invalid_argument for a picture
// the decoder could not draw as given: a row longer than 80 cells or a cell
// with the blink bit set.
std::vector<std::uint8_t> EncodeCrunched(const PictureRows& rows);

// Draws a crunched stream into `cells` (character then attribute, 80 cells a
// row) from column 1 of row `topRow` (1-based), and stops after `rows` row
// ends or at the end of the stream. Cells past column 80 and cells outside
// `cells` are dropped; code bytes 27 to 31 are skipped.
void DecodeCrunched(std::span<const std::uint8_t> stream, int rows, int topRow,
                    std::span<std::uint8_t> cells);

// A raw picture: `rows` full rows of 80 cells, character then attribute.
std::vector<std::uint8_t> EncodeRaw(const PictureRows& rows);
// Copies whole rows of a raw picture into `cells` from row `topRow`, as many
// as fit.
void DecodeRaw(std::span<const std::uint8_t> stream, int topRow, std::span<std::uint8_t> cells);
