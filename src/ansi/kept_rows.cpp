#include "ansi/kept_rows.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/console.h"

KeptRows::KeptRows(int mostRows) : mostRows_(std::max(mostRows, 1)) {}

void KeptRows::Keep(const std::uint8_t* cells, int columns) {
  if (columns != columns_) {
    Clear();
    columns_ = columns;
  }
  const std::size_t rowBytes = RowBytes();
  if (count_ < mostRows_) {
    // Room for the most rows from the first: taking it touches none of its
    // memory, which only the rows written into it use, and a store grown by
    // doubling would copy what it holds and take fresh pages each time.
    cells_.reserve(rowBytes * static_cast<std::size_t>(mostRows_));
    cells_.insert(cells_.end(), cells, cells + rowBytes);
    ++count_;
    return;
  }
  std::memcpy(cells_.data() + rowBytes * static_cast<std::size_t>(oldest_), cells, rowBytes);
  oldest_ = (oldest_ + 1) % mostRows_;
}

void KeptRows::Clear() {
  cells_.clear();
  count_ = 0;
  oldest_ = 0;
}

const std::uint8_t* KeptRows::Row(int index) const {
  const int at = (oldest_ + index) % mostRows_;
  return cells_.data() + RowBytes() * static_cast<std::size_t>(at);
}

namespace {

// The console's hook is a plain function, as an interrupt vector is.
KeptRows* gKeeping = nullptr;

void RowLeaving(const std::uint8_t* cells, const TextMode& mode) { gKeeping->Keep(cells, mode.columns); }

}  // namespace

RowsKeptWhileShown::RowsKeptWhileShown(KeptRows& rows) {
  gKeeping = &rows;
  SetRowLeavingHook(RowLeaving);
}

RowsKeptWhileShown::~RowsKeptWhileShown() {
  SetRowLeavingHook(nullptr);
  gKeeping = nullptr;
}
