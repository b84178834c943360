/*
 * Feeds small hand-made streams and cell rows to the picture encoder and decoders and inspects the
 * resulting memory byte by byte. Each test prepares memory filled with one marker value, decodes
 * into it, and reads it back through helpers that count rows and columns from 1. A marker that
 * survives shows that a cell was not written, which is how overruns, dropped rows and cut-off runs
 * are detected. The encoder is tested by decoding its output and comparing it with the rows it was
 * given.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screens/picture_codec.h"

namespace {

constexpr std::uint8_t kUntouched = 0xEE;

// A cell memory of `rows` rows, every byte kUntouched.
std::vector<std::uint8_t> Memory(int rows) {
  // A cell takes two bytes, character first and attribute second, so a row of 80 columns is 160
  // bytes.
  return std::vector<std::uint8_t>(2 * kPictureColumns * rows, kUntouched);
}

// The characters of `count` cells of a row, from `column` (1-based).
std::string Characters(const std::vector<std::uint8_t>& m, int row, int column, int count) {
  std::string s;
  // Rows and columns start at 1 while the memory starts at 0: row 2, column 1 is byte 160.
  for (int c = column; c < column + count; ++c) s += static_cast<char>(m[2 * ((row - 1) * kPictureColumns + c - 1)]);
  return s;
}

std::uint8_t Attribute(const std::vector<std::uint8_t>& m, int row, int column) {
  return m[2 * ((row - 1) * kPictureColumns + column - 1) + 1];
}

struct DecodeCase {
  const char* what;
  std::vector<std::uint8_t> stream;
  int rows;
  std::string row1;  // the first 6 characters of row 1 afterwards
  std::string row2;  // the first 6 characters of row 2 afterwards
};

// Six untouched cells; parts of it fill up the expected rows after the drawn characters.
const std::string kNone(6, static_cast<char>(kUntouched));

TEST(PictureDecoder, StreamsDrawWhatTheCodesSay) {
  // The streams open with 7 and 16, foreground 7 on background 0. After that 24 ends a row, 25 n
  // writes n + 1 blanks, and 26 n c writes c n + 1 times, so a count of 0 still draws one cell.
  const std::vector<DecodeCase> cases = {
      {"plain characters", {7, 16, 'a', 'b', 24}, 1, "ab" + kNone.substr(0, 4), kNone},
      {"25 with n = 2 writes three blanks", {7, 16, 'x', 25, 2, 'y', 24}, 1, "x   y" + kNone.substr(0, 1), kNone},
      {"26 with n = 0 writes one cell", {7, 16, 26, 0, '#', 'z', 24}, 1, "#z" + kNone.substr(0, 4), kNone},
      {"26 draws characters below 32", {7, 16, 26, 1, 24, 26, 0, 25, 24}, 1, "\x18\x18\x19" + kNone.substr(0, 3), kNone},
      {"27 to 31 are passed over", {7, 16, 'a', 27, 28, 29, 30, 31, 'b', 24}, 1, "ab" + kNone.substr(0, 4), kNone},
      {"a row end goes to column 1 of the next row", {7, 16, 'a', 24, 'b', 24}, 2, "a" + kNone.substr(0, 5),
       "b" + kNone.substr(0, 5)},
      {"drawing stops after the last row end", {7, 16, 'a', 24, 'b', 24}, 1, "a" + kNone.substr(0, 5), kNone},
      {"a run cut short by the end draws nothing", {7, 16, 'a', 26, 3}, 1, "a" + kNone.substr(0, 5), kNone},
      {"a blank run cut short draws nothing", {7, 16, 'a', 25}, 1, "a" + kNone.substr(0, 5), kNone},
      {"no rows, nothing drawn", {7, 16, 'a', 24}, 0, kNone, kNone},
  };
  for (const DecodeCase& c : cases) {
    // Three rows even when a case draws fewer, so that writing below the requested rows would be
    // seen.
    auto m = Memory(3);
    DecodeCrunched(c.stream, c.rows, 1, m);
    EXPECT_EQ(Characters(m, 1, 1, 6), c.row1) << c.what;
    EXPECT_EQ(Characters(m, 2, 1, 6), c.row2) << c.what;
  }
}

TEST(PictureDecoder, ColourCodesSetForegroundAndBackgroundApart) {
  auto m = Memory(1);
  // Codes 0-15 set the foreground and 16-23 the background, each keeping the other: 14 and 17 give
  // 0x1E, 23 turns it into 0x7E, and 2 into 0x72.
  DecodeCrunched(std::vector<std::uint8_t>{14, 17, 'a', 23, 'b', 2, 'c', 24}, 1, 1, m);
  EXPECT_EQ(Attribute(m, 1, 1), 0x1E);
  EXPECT_EQ(Attribute(m, 1, 2), 0x7E);
  EXPECT_EQ(Attribute(m, 1, 3), 0x72);
}

TEST(PictureDecoder, DrawsFromTheTopRowGiven) {
  auto m = Memory(12);
  // Two rows from row 10 fill rows 10 and 11, and row 9 must stay untouched.
  DecodeCrunched(std::vector<std::uint8_t>{7, 16, 'a', 24, 'b', 24}, 2, 10, m);
  EXPECT_EQ(Characters(m, 9, 1, 1), std::string(1, static_cast<char>(kUntouched)));
  EXPECT_EQ(Characters(m, 10, 1, 1), "a");
  EXPECT_EQ(Characters(m, 11, 1, 1), "b");
}

TEST(PictureDecoder, NeverWritesPastColumn80OrTheMemory) {
  // 256 cells in one row: the row keeps 80 of them and the next row none.
  auto m = Memory(2);
  // The 176 surplus cells are dropped instead of wrapping into the second row.
  DecodeCrunched(std::vector<std::uint8_t>{7, 16, 26, 255, '*', 24}, 2, 1, m);
  EXPECT_EQ(Characters(m, 1, 1, 80), std::string(80, '*'));
  EXPECT_EQ(Characters(m, 2, 1, 6), kNone);

  // Rows below the memory are dropped; a memory that ends inside a cell
  // keeps its last byte.
  std::vector<std::uint8_t> odd(2 * kPictureColumns + 1, kUntouched);
  DecodeCrunched(std::vector<std::uint8_t>{7, 16, 'a', 24, 'b', 24, 'c', 24}, 3, 1, odd);
  EXPECT_EQ(odd[0], 'a');
  EXPECT_EQ(odd.back(), kUntouched);

  // The top row lies wholly below a one-row memory, so nothing may be written.
  auto below = Memory(1);
  DecodeCrunched(std::vector<std::uint8_t>{7, 16, 'a', 24}, 1, 5, below);
  EXPECT_EQ(below, Memory(1));
}

TEST(PictureEncoder, RowsComeBackCellForCell) {
  auto cell = [](char c, std::uint8_t a) { return PictureCell{static_cast<std::uint8_t>(c), a}; };
  PictureRows rows(4);
  rows[0] = {cell('A', 0x1F), cell(' ', 0x1F), cell(' ', 0x1F), cell(' ', 0x1F), cell('B', 0x3E)};
  for (int c = 0; c < 80; ++c) rows[1].push_back(cell('=', 0x07));  // a whole row of one run
  rows[2] = {};                                                    // an empty row
  // These characters are below 32 and would act as codes if stored bare, so the encoder has to
  // write them as runs. The change from 0x0F to 0x70 alters both colours in mid-row.
  rows[3] = {cell('\x18', 0x0F), cell('\x19', 0x0F), cell('\x1B', 0x0F), cell('\x1A', 0x70), cell(' ', 0x70),
             cell(' ', 0x70)};
  const auto stream = EncodeCrunched(rows);

  auto m = Memory(4);
  DecodeCrunched(stream, 4, 1, m);
  for (int r = 0; r < 4; ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      EXPECT_EQ(m[2 * (r * kPictureColumns + c)], rows[r][c].character) << "row " << r + 1 << " column " << c + 1;
      EXPECT_EQ(m[2 * (r * kPictureColumns + c) + 1], rows[r][c].attribute) << "row " << r + 1 << " column " << c + 1;
    }
    // Looks at the cell after the row's last one. For the full second row that is the first cell
    // of the third, which stays untouched only because the third row is empty; a full row in this
    // table needs an empty one after it.
    EXPECT_EQ(m[2 * (r * kPictureColumns + rows[r].size())], kUntouched) << "row " << r + 1 << " runs on";
  }
}

TEST(PictureEncoder, RefusesWhatCannotBeDrawnAsGiven) {
  PictureRows tooLong(1, PictureRow(81));
  EXPECT_THROW(EncodeCrunched(tooLong), std::invalid_argument);
  // Attribute 0x87 asks for background 8, but the codes 16 to 23 reach only 0 to 7.
  PictureRows blinking(1, PictureRow{PictureCell{'x', 0x87}});
  EXPECT_THROW(EncodeCrunched(blinking), std::invalid_argument);
  // A raw picture has no row ends, so each row must have its full 80 cells.
  PictureRows shortRaw(1, PictureRow(79));
  EXPECT_THROW(EncodeRaw(shortRaw), std::invalid_argument);
}

TEST(RawPicture, CopiesWholeRowsThatFit) {
  PictureRows rows(2, PictureRow(80, PictureCell{'r', 0x0F}));
  rows[1][79] = PictureCell{'!', 0x1A};
  const auto raw = EncodeRaw(rows);
  ASSERT_EQ(raw.size(), 2u * 160u);
  auto m = Memory(3);
  // The second argument is the top row: the two picture rows land on rows 2 and 3, and row 1 is
  // left alone.
  DecodeRaw(raw, 2, m);
  EXPECT_EQ(Characters(m, 1, 1, 1), std::string(1, static_cast<char>(kUntouched)));
  EXPECT_EQ(Characters(m, 2, 1, 80), std::string(80, 'r'));
  EXPECT_EQ(Characters(m, 3, 80, 1), "!");
  EXPECT_EQ(Attribute(m, 3, 80), 0x1A);

  auto small = Memory(2);
  // The picture's second row would be row 3 of a two-row memory and is dropped.
  DecodeRaw(raw, 2, small);  // only the first row fits
  EXPECT_EQ(Characters(small, 2, 1, 80), std::string(80, 'r'));
}

}  // namespace
