// The description record reader on arbitrary file ends. Besides the
// sanitizers' own checks: a record is found only where the file ends in
// one, the data it leaves lies inside the file and ends where the record or
// its comment block begins, and the last bytes of the file alone give the
// same answer as the whole file; what the picker's row and --info make of
// a record holds no control.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/display_name.h"
#include "files/record_info.h"
#include "platform/sauce/sauce.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_sauce: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::optional<SauceRecord> whole = ReadSauce(file);
  const std::size_t tailBytes = size < kSauceMostTailBytes ? size : kSauceMostTailBytes;
  const std::optional<SauceRecord> tail = ReadSauce(file.substr(size - tailBytes), size);
  Check(whole.has_value() == tail.has_value(), "the tail and the whole file disagree");
  if (!whole) return 0;
  Check(size >= kSauceRecordBytes && file.substr(size - kSauceRecordBytes, 7) == "SAUCE00", "no record at the end");
  Check(whole->dataEnd == tail->dataEnd, "the tail gives another end of the data");
  const std::size_t block = whole->comments.empty() ? 0 : 5 + 64 * whole->comments.size();
  Check(whole->dataEnd + kSauceRecordBytes + block == size, "the data does not end where the record begins");
  Check(block == 0 || file.substr(whole->dataEnd, 5) == "COMNT", "comments without their id");
  Check(!whole->IceColours() || whole->HasDisplayFlags(), "non-blink on a kind without display flags");
  // What --info prints of it carries no control but its line ends.
  const std::string info = RecordInfoBlock("FUZZ.ANS", RecordFound{whole, false, size});
  for (char c : info) {
    const auto byte = static_cast<unsigned char>(c);
    Check(c == '\n' || (byte >= 0x20 && byte != 0x7F), "a control byte in the --info text");
  }
  const std::string cells = FullNameCells("FUZZ.ANS", SauceSummaryCells(*whole));
  Check(cells.rfind("FUZZ.ANS", 0) == 0, "the row does not begin with the name");
  return 0;
}
