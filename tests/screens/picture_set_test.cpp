// Every stored picture against its source, against the rules of the
// crunched stream, and against the places that the dialogs rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/picture_codec.h"
#include "screens/picture_source.h"
#include "screens/screen_images.h"

namespace {

// Marks the cells that decoding did not write.
constexpr std::uint8_t kUntouched = 0xEE;

// Reads the source pictures at the first call and keeps them for later tests. The directory is a
// string literal from a macro, joined to the rest of the path at compile time.
const PictureSet& Sources() {
  static const PictureSet set = ReadPictureSources(ANSISCOPE_SOURCE_DIR "/src/screens/art");
  return set;
}

// Decodes a stored picture onto an empty 25-row screen with the decoder its encoding calls for.
// The number must belong to an existing picture, because the pointer is used unchecked.
std::vector<std::uint8_t> Decoded(int number) {
  std::vector<std::uint8_t> m(2 * kPictureColumns * 25, kUntouched);
  const ScreenImage* image = FindScreenImage(number);
  if (image->encoding == ImageEncoding::RawImage) {
    DecodeRaw(image->bytes, image->topRow, m);
  } else {
    DecodeCrunched(image->bytes, image->rows, image->topRow, m);
  }
  return m;
}

TEST(StoredPictures, EachIsItsSourceCellForCell) {
  for (int n = 1; n <= kPictureCount; ++n) {
    const ScreenImage* image = FindScreenImage(n);
    ASSERT_NE(image, nullptr) << n;
    EXPECT_EQ(image->number, n);
    EXPECT_EQ(image->rows, PictureRowCount(n));
    // Pictures 15 to 44 are drawn from row 10; the others start at the top.
    EXPECT_EQ(image->topRow, n >= 15 && n <= 44 ? 10 : 1) << n;
    EXPECT_EQ(image->encoding, n == 1 ? ImageEncoding::RawImage : ImageEncoding::CrunchedImage) << n;

    const PictureRows& rows = Sources()[n];
    ASSERT_EQ(static_cast<int>(rows.size()), image->rows) << n;
    const auto m = Decoded(n);
    for (int r = 0; r < image->rows; ++r) {
      const int screenRow = image->topRow + r;
      for (int c = 0; c < kPictureColumns; ++c) {
        const std::size_t at = 2 * ((screenRow - 1) * kPictureColumns + c);
        if (c < static_cast<int>(rows[r].size())) {
          ASSERT_EQ(m[at], rows[r][c].character) << "picture " << n << " row " << screenRow << " column " << c + 1;
          ASSERT_EQ(m[at + 1], rows[r][c].attribute) << "picture " << n << " row " << screenRow << " column " << c + 1;
        } else {
          // A source row may be shorter than 80 cells, and the stored picture must then leave the
          // rest of the screen row alone.
          ASSERT_EQ(m[at], kUntouched) << "picture " << n << " draws past its row end at row " << screenRow;
        }
      }
    }
  }
}

// Stricter than comparing cells, since different streams can draw the same picture: two equal
// characters may be stored singly or as a run. A change to a source or to the encoder's packing
// needs the stored bytes made again.
TEST(StoredPictures, AreWhatTheEncoderMakesOfTheSources) {
  for (int n = 1; n <= kPictureCount; ++n) {
    const auto bytes = n == 1 ? EncodeRaw(Sources()[n]) : EncodeCrunched(Sources()[n]);
    const auto stored = FindScreenImage(n)->bytes;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), stored.begin(), stored.end())) << "picture " << n;
  }
  // 14 rows of 160 bytes.
  EXPECT_EQ(FindScreenImage(1)->bytes.size(), 2240u);
  EXPECT_EQ(FindScreenImage(0), nullptr);
  EXPECT_EQ(FindScreenImage(58), nullptr);
}

// Reads a crunched stream as the decoder does and reports the first byte
// that breaks a rule of the stored pictures, or "" when there is none.
std::string FirstFault(std::span<const std::uint8_t> s, int rows) {
  // Both colours need setting once per picture and carry over row ends, while the cell count
  // starts again at each one.
  bool foreground = false, background = false;
  int rowEnds = 0, cells = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::uint8_t b = s[i];
    // Counts cells for the current row and returns a fault text, or an empty string when the cells
    // are allowed.
    auto cell = [&](int count) -> std::string {
      if (!foreground || !background) return "a cell before both colours are set";
      cells += count;
      if (cells > 80) return "a row of more than 80 cells";
      return "";
    };
    std::string fault;
    if (b < 16) {
      foreground = true;
    } else if (b < 24) {
      background = true;
    } else if (b == 24) {
      ++rowEnds;
      cells = 0;
    } else if (b == 25) {
      if (i + 1 >= s.size()) return "a blank run cut off";
      // The count byte is one less than the cells drawn. Stepping i here leaves it on the last
      // byte of the code, so the loop continues with the next code.
      fault = cell(s[++i] + 1);
    } else if (b == 26) {
      if (i + 2 >= s.size()) return "a character run cut off";
      const int n = s[++i];
      // Skips the character without judging it, because in a run it may have any value, even one
      // below 32.
      ++i;
      fault = cell(n + 1);
    } else if (b < 32) {
      return "code byte " + std::to_string(b);
    } else {
      fault = cell(1);
    }
    if (!fault.empty()) return fault + " at byte " + std::to_string(i);
    // For one row, {7, 16, 24, 24} fails here: the first 24 completes the row and a byte is still
    // left.
    if (rowEnds == rows && i + 1 != s.size()) return "bytes after the last row end";
  }
  if (rowEnds != rows) return std::to_string(rowEnds) + " row ends for " + std::to_string(rows) + " rows";
  return "";
}

TEST(StoredPictures, CrunchedStreamsKeepTheRules) {
  std::size_t total = 0;
  for (int n = 2; n <= kPictureCount; ++n) {
    const ScreenImage* image = FindScreenImage(n);
    EXPECT_EQ(FirstFault(image->bytes, image->rows), "") << "picture " << n;
    total += image->bytes.size();
  }
  // The checker itself must see faults.
  const std::vector<std::uint8_t> faulty[] = {
      {'a', 24}, {7, 16, 27, 24}, {7, 'a', 24}, {7, 16, 26, 80, 'x', 24}, {7, 16, 'a'}, {7, 16, 24, 24}};
  // In order: a cell before any colour, a code from 27 to 31, no background, a run of 81 cells, no
  // row end, and a byte after the last row end.
  for (const auto& f : faulty) EXPECT_NE(FirstFault(f, 1), "");
  EXPECT_LT(total, 32000u);
}

TEST(StoredPictures, SaverLogoDrawsOnlyColumns1To44) {
  const PictureRows& logo = Sources()[1];
  bool drawn = false;
  for (const PictureRow& row : logo) {
    ASSERT_EQ(row.size(), 80u);
    for (int c = 0; c < 80; ++c) {
      const PictureCell cell = row[c];
      // c counts from 0, so this covers columns 45 to 80, which must be blanks with attribute
      // 0x0F.
      if (c >= 44) {
        EXPECT_EQ(cell, (PictureCell{' ', 0x0F})) << "column " << c + 1;
      }
      const std::uint8_t ch = cell.character;
      if (ch != ' ') {
        drawn = true;
        // In CP437, 176 to 223 are shades, line pieces and blocks, and 254 is a small square.
        EXPECT_TRUE((ch >= 176 && ch <= 223) || ch == 254) << "not block art: " << int(ch);
      }
      EXPECT_EQ(cell.attribute & 0x80, 0);
    }
  }
  // An entirely blank logo would pass the checks above, so at least one drawn cell is required.
  EXPECT_TRUE(drawn);
}

}  // namespace
