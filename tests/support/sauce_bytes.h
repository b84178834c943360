// Test support: a description record made field by field, so that a test
// says which field it spoils.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SauceFields {
  std::string id = "SAUCE";
  std::string version = "00";
  std::string title = "Harbour at dusk";
  std::string author = "ansiscope";
  std::string group = "samples";
  std::string date = "20261222";
  std::uint32_t fileSize = 0;
  std::uint8_t dataType = 1;  // character art
  std::uint8_t fileType = 1;  // ANSI
  std::uint16_t columns = 80, rows = 25;
  std::uint8_t flags = 0;
  std::string font = "IBM VGA";
  std::vector<std::string> comments;
  // Written into the record's count instead of comments.size() when set.
  int claimedCommentLines = -1;
  // Whether the comment block carries its "COMNT" id.
  bool commentId = true;
};

inline std::string PaddedField(const std::string& text, std::size_t length, char pad = ' ') {
  std::string field = text.substr(0, length);
  field.resize(length, pad);
  return field;
}

// The comment block (if any) and the 128-byte record, to append to art.
inline std::string SauceBytes(const SauceFields& f) {
  std::string out;
  if (!f.comments.empty()) {
    out += f.commentId ? "COMNT" : "CMMNT";
    for (const std::string& line : f.comments) out += PaddedField(line, 64);
  }
  std::string record;
  record += PaddedField(f.id, 5) + PaddedField(f.version, 2);
  record += PaddedField(f.title, 35) + PaddedField(f.author, 20) + PaddedField(f.group, 20);
  record += PaddedField(f.date, 8);
  for (int i = 0; i < 4; ++i) record += static_cast<char>((f.fileSize >> (8 * i)) & 0xFF);
  record += static_cast<char>(f.dataType);
  record += static_cast<char>(f.fileType);
  const std::uint16_t info[4] = {f.columns, f.rows, 0, 0};
  for (std::uint16_t word : info) {
    record += static_cast<char>(word & 0xFF);
    record += static_cast<char>(word >> 8);
  }
  const int lines = f.claimedCommentLines >= 0 ? f.claimedCommentLines : static_cast<int>(f.comments.size());
  record += static_cast<char>(lines);
  record += static_cast<char>(f.flags);
  record += PaddedField(f.font, 22, '\0');
  out += record;
  return out;
}
