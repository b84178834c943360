// The archive folders on arbitrary bytes taken as an archive: every member
// listed is read. Besides the sanitizers' own checks, a listed name must be
// one that can be used as a path (relative, no "." or ".." part, no control
// byte), and no member may read past the cap.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/folder.h"

namespace {

// Members read of one input, at most: the listing itself is not bounded.
constexpr std::size_t kMostRead = 64;

void Fail(const char* what, std::string_view name) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(name.size()), name.data());
  std::abort();
}

void CheckName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') Fail("an empty or absolute part", name);
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) Fail("a control byte", name);
  }
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = name.find('/', at);
    const std::string_view part = name.substr(at, end == std::string_view::npos ? end : end - at);
    if (part.empty() || part == "." || part == "..") Fail("a part that leads elsewhere", name);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool zoneNamed = (NameTheDefaultTimeZone(), true);  // as the program does at its start
  (void)zoneNamed;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> names;
  ListArchiveBytes(bytes, [&names](std::string_view name) {
    CheckName(name);
    if (names.size() < kMostRead) names.emplace_back(name);
  });
  std::string member;
  for (const std::string& name : names) {
    ReadArchiveBytesMember(bytes, name, member);
    if (member.size() > kMaxMemberBytes) Fail("a member past the cap", name);
  }
  return 0;
}
