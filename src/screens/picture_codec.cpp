/*
 * Packs rows of character and attribute cells into two byte formats and unpacks them into colour
 * cell memory. The crunched form is a stream in which bytes below 32 are codes for colours, row
 * ends and runs, and the rest are characters; a colour holds until the next change, across row
 * ends too. The raw form is plain cell pairs in full 80-cell rows. The encoders throw on rows
 * their format cannot hold, while the decoders leave out what does not fit the memory. Encoder and
 * decoder must agree on the codes, so change them together.
 */
#include "screens/picture_codec.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr std::uint8_t kEndOfRow = 24;
constexpr std::uint8_t kBlankRun = 25;
constexpr std::uint8_t kCharacterRun = 26;
constexpr std::uint8_t kBackgroundBase = 16;
// A run is worth its code only when it is shorter than the cells written out.
constexpr std::size_t kShortestBlankRun = 3;
// A character run takes three bytes and a blank run two, so 4 and 3 cells are the first lengths
// that save anything.
constexpr std::size_t kShortestCharacterRun = 4;

std::size_t RunLength(const PictureRow& row, std::size_t from) {
  // The cell at `from` counts itself, so the result is at least 1; `from` must be inside the row.
  std::size_t end = from + 1;
  while (end < row.size() && row[end] == row[from]) ++end;
  return end - from;
}

// Where a decoder puts its cells: the column and row move as the stream says,
// and a cell that falls outside the row or the memory is dropped.
struct CellWriter {
  std::span<std::uint8_t> cells;
  long row;  // 0-based
  int column = 0;
  std::uint8_t attribute = 0x07;

  // The column moves on even when the cell is dropped, so a picture that starts above the memory
  // keeps its shape. At column 80 it stops: extra cells vanish instead of wrapping into the next
  // row.
  void Put(std::uint8_t character) {
    if (column < kPictureColumns && row >= 0) {
      const std::size_t index = 2 * (static_cast<std::size_t>(row) * kPictureColumns + column);
      if (index + 1 < cells.size()) {
        cells[index] = character;
        cells[index + 1] = attribute;
      }
    }
    if (column < kPictureColumns) ++column;
  }
};

}  // namespace

std::vector<std::uint8_t> EncodeCrunched(const PictureRows& rows) {
  std::vector<std::uint8_t> out;
  // No colour equals -1, so the first cell writes both its colours and the picture does not depend
  // on the decoder's starting attribute.
  int foreground = -1;
  int background = -1;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const PictureRow& row = rows[r];
    if (row.size() > static_cast<std::size_t>(kPictureColumns)) {
      throw std::invalid_argument("row " + std::to_string(r + 1) + " is longer than 80 cells");
    }
    std::size_t c = 0;
    while (c < row.size()) {
      const PictureCell cell = row[c];
      // The background codes 16 to 23 carry three bits, which leaves no way to store bit 7.
      if (cell.attribute & 0x80) {
        throw std::invalid_argument("row " + std::to_string(r + 1) + " has a blinking cell");
      }
      const int fg = cell.attribute & 0x0F;
      const int bg = (cell.attribute >> 4) & 0x07;
      if (fg != foreground) {
        out.push_back(static_cast<std::uint8_t>(fg));
        foreground = fg;
      }
      if (bg != background) {
        // A first cell of attribute 0x1E gives the bytes 14 and 17.
        out.push_back(static_cast<std::uint8_t>(kBackgroundBase + bg));
        background = bg;
      }
      const std::size_t run = RunLength(row, c);
      if (cell.character == ' ' && run >= kShortestBlankRun) {
        out.push_back(kBlankRun);
        // Runs are stored less one, and the decoder's loops count from 0 through n: 80 blanks
        // become 25, 79. The row limit above keeps the value within a byte.
        out.push_back(static_cast<std::uint8_t>(run - 1));
        c += run;
      } else if (cell.character < 32 || run >= kShortestCharacterRun) {
        // Below 32 a byte would be read as a code, so those characters
        // always go through a run, even a run of one.
        out.push_back(kCharacterRun);
        out.push_back(static_cast<std::uint8_t>(run - 1));
        out.push_back(cell.character);
        c += run;
      } else {
        out.push_back(cell.character);
        ++c;
      }
    }
    // Each row gets its end code, the last one and empty ones too, because the decoder moves down
    // only on this code.
    out.push_back(kEndOfRow);
  }
  return out;
}

void DecodeCrunched(std::span<const std::uint8_t> stream, int rows, int topRow,
                    std::span<std::uint8_t> cells) {
  CellWriter writer{cells, static_cast<long>(topRow) - 1};
  // The row after the picture's last: top row 10 with 5 rows starts at 9 and stops at 14.
  const long lastRow = writer.row + rows;
  const long memoryRows = static_cast<long>(cells.size() / (2 * kPictureColumns));
  std::size_t i = 0;
  auto next = [&](std::uint8_t& b) {
    if (i >= stream.size()) return false;
    b = stream[i++];
    return true;
  };
  std::uint8_t b = 0;
  // The row tests come before next(), so no byte is read once the picture or the memory is full. A
  // stream that runs out simply ends the drawing.
  while (writer.row < lastRow && writer.row < memoryRows && next(b)) {
    if (b < 16) {
      writer.attribute = static_cast<std::uint8_t>((writer.attribute & 0x70) | b);
    } else if (b < 24) {
      writer.attribute = static_cast<std::uint8_t>((writer.attribute & 0x0F) | ((b - 16) << 4));
    } else if (b == kEndOfRow) {
      ++writer.row;
      writer.column = 0;
    } else if (b == kBlankRun) {
      std::uint8_t n = 0;
      // A run cut off before its count or character draws nothing and ends the picture.
      if (!next(n)) return;
      for (int k = 0; k <= n; ++k) writer.Put(' ');
    } else if (b == kCharacterRun) {
      std::uint8_t n = 0;
      std::uint8_t c = 0;
      if (!next(n) || !next(c)) return;
      for (int k = 0; k <= n; ++k) writer.Put(c);
    } else if (b >= 32) {
      writer.Put(b);
    }
    // 27 to 31 mean nothing and are passed over.
  }
}

std::vector<std::uint8_t> EncodeRaw(const PictureRows& rows) {
  std::vector<std::uint8_t> out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // The raw form has no row ends, so a row of another length would shift all the rows after it.
    if (rows[r].size() != static_cast<std::size_t>(kPictureColumns)) {
      throw std::invalid_argument("raw row " + std::to_string(r + 1) + " is not 80 cells");
    }
    for (const PictureCell& cell : rows[r]) {
      out.push_back(cell.character);
      out.push_back(cell.attribute);
    }
  }
  return out;
}

void DecodeRaw(std::span<const std::uint8_t> stream, int topRow, std::span<std::uint8_t> cells) {
  // This also keeps the subtraction below from going negative and turning into a huge offset.
  if (topRow < 1) return;
  const std::size_t rowBytes = 2 * kPictureColumns;
  const std::size_t start = static_cast<std::size_t>(topRow - 1) * rowBytes;
  // Only whole rows are copied: an incomplete last row in the stream is ignored, and the first row
  // that would pass the end of the memory stops the copy. Top row 12 starts at byte 1760, so 14
  // rows end at 4000, exactly 25 rows.
  for (std::size_t done = 0; done + rowBytes <= stream.size(); done += rowBytes) {
    if (start + done + rowBytes > cells.size()) return;
    std::copy(stream.begin() + done, stream.begin() + done + rowBytes, cells.begin() + start + done);
  }
}
