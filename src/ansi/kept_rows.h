// The rows that have left the top of the screen during a display, kept as
// cells (character then attribute) just as they left, so that the end of a
// tall picture can be scrolled back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KeptRows {
 public:
  // Beyond this the oldest row is dropped for every new one: a picture of
  // any length costs at most this many rows of the widest mode.
  static constexpr int kMostRows = 10000;

  explicit KeptRows(int mostRows = kMostRows);

  // Keeps one row of `columns` cells. The rows kept are all of one width:
  // a row of another width (the file switched modes, which cleared the
  // screen) drops those kept before it.
  void Keep(const std::uint8_t* cells, int columns);
  void Clear();

  int Count() const { return count_; }
  int Columns() const { return columns_; }
  // Row `index` of those kept, 0 the oldest.
  const std::uint8_t* Row(int index) const;
  // The memory held for the cells.
  std::size_t BytesHeld() const { return cells_.capacity(); }

 private:
  std::size_t RowBytes() const { return 2 * static_cast<std::size_t>(columns_); }

  int mostRows_;
  int columns_ = 0;
  int count_ = 0;
  int oldest_ = 0;  // where the oldest row lies once the store has come round
  std::vector<std::uint8_t> cells_;
};

// Keeps the rows that leave the top of the screen in `rows` for as long as
// it lives, through the console's row-leaving hook; every way out, a
// Ctrl-Break included, takes the hook away again.
class RowsKeptWhileShown {
 public:
  explicit RowsKeptWhileShown(KeptRows& rows);
  ~RowsKeptWhileShown();
  RowsKeptWhileShown(const RowsKeptWhileShown&) = delete;
  RowsKeptWhileShown& operator=(const RowsKeptWhileShown&) = delete;
};
