// Arbitrary bytes through the picture decoder: the first byte is the row
// limit, the second the top row, the rest the stream. The cell memory is a
// heap block of exactly the console's size, so any write outside it is seen.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text/screen_model.h"
#include "screens/picture_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int rows = data[0];
  const int topRow = static_cast<int>(data[1]) - 8;  // a few rows above the screen too
  const std::span<const std::uint8_t> stream(data + 2, size - 2);

  std::vector<std::uint8_t> cells(2 * kColourMemoryCells);
  DecodeCrunched(stream, rows, topRow, cells);
  // A memory that ends inside a row, and one that ends inside a cell.
  std::vector<std::uint8_t> part(2 * kPictureColumns * 3 + 81);
  DecodeCrunched(stream, rows, topRow, part);
  DecodeRaw(stream, topRow, part);
  return 0;
}
