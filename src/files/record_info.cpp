#include "files/record_info.h"

#include <unistd.h>

#include <cerrno>

#include "files/host_text.h"
#include "platform/machine/folder.h"
#include "platform/machine/open_for_reading.h"
#include "platform/text/utf8.h"

namespace {

constexpr std::string_view kNone = "(none)";
constexpr std::string_view kNotUsed = "(not used by this type)";

// The record's CP437 text as a line may carry it.
std::string Text(std::string_view cp437) { return PrintableName(Cp437ToUtf8(cp437)); }

std::string TextOrNone(std::string_view cp437) { return cp437.empty() ? std::string(kNone) : Text(cp437); }

void Line(std::string& out, std::string_view label, const std::string& value) {
  out += "  ";
  out += label;
  out += ':';
  out.append(13 - label.size(), ' ');
  out += value;
  out += '\n';
}

std::string DateText(std::string_view date) {
  if (date.empty()) return std::string(kNone);
  if (const std::optional<std::string> text = SauceDateText(date)) return *text;
  return "\"" + Text(date) + "\" (not a date)";
}

std::string Count(std::uint32_t value, std::string_view unit) {
  return value == 0 ? "(not given)" : std::to_string(value) + " " + std::string(unit);
}

// The type's meaning of the first two type words.
void SizeLines(std::string& out, const SauceRecord& sauce) {
  const std::uint16_t first = sauce.typeInfo[0], second = sauce.typeInfo[1];
  switch (sauce.dataType) {
    case SauceDataType::Character:
      if (static_cast<SauceCharacterType>(sauce.fileType) == SauceCharacterType::Rip) {
        Line(out, "width", Count(first, "pixels"));
        Line(out, "height", Count(second, "pixels"));
      } else if (sauce.Columns() > 0 || sauce.HasDisplayFlags()) {
        Line(out, "width", Count(first, "characters"));
        Line(out, "height", Count(second, "lines"));
      }
      return;
    case SauceDataType::Bitmap:
      Line(out, "width", Count(first, "pixels"));
      Line(out, "height", Count(second, "pixels"));
      return;
    case SauceDataType::XBin:
      Line(out, "width", Count(first, "characters"));
      Line(out, "height", Count(second, "lines"));
      return;
    case SauceDataType::BinaryText:
      // The width is kept in the file type; the height follows from the size.
      Line(out, "width", Count(static_cast<std::uint32_t>(sauce.Columns()), "characters"));
      return;
    case SauceDataType::Audio:
      // The sampled formats keep their rate in the first word.
      if (sauce.fileType >= 16 && sauce.fileType <= 19) Line(out, "sample rate", Count(first, "Hz"));
      return;
    case SauceDataType::None:
    case SauceDataType::Vector:
    case SauceDataType::Archive:
    case SauceDataType::Executable:
      return;
  }
}

}  // namespace

std::string RecordInfoBlock(std::string_view name, const RecordFound& found) {
  std::string out = PrintableName(name);
  if (!found.sauce) {
    out += found.damaged ? ": its SAUCE record is damaged and not used\n" : ": no SAUCE record\n";
    return out;
  }
  const SauceRecord& sauce = *found.sauce;
  out += '\n';
  Line(out, "title", TextOrNone(sauce.title));
  Line(out, "author", TextOrNone(sauce.author));
  Line(out, "group", TextOrNone(sauce.group));
  Line(out, "date", DateText(sauce.date));
  Line(out, "file size", std::to_string(sauce.originalFileSize) + " bytes (" + std::to_string(sauce.dataEnd) +
                             " before the record)");
  Line(out, "data type", std::string(SauceDataTypeName(sauce.dataType)));
  Line(out, "file type", std::string(SauceFileTypeName(sauce.dataType, sauce.fileType)));
  SizeLines(out, sauce);
  Line(out, "iCE colours", sauce.HasDisplayFlags() ? (sauce.IceColours() ? "yes" : "no") : std::string(kNotUsed));
  Line(out, "font", sauce.HasDisplayFlags() ? TextOrNone(sauce.fontName) : std::string(kNotUsed));
  Line(out, "comments", sauce.comments.empty() ? std::string(kNone) : std::to_string(sauce.comments.size()) + " lines");
  for (const std::string& comment : sauce.comments) out += "    " + Text(comment) + "\n";
  return out;
}

namespace {

// A path to read, or why it cannot be read (an errno value or a reason of
// platform/machine/open_for_reading.h).
struct FileToRead {
  std::string path;
  int error = 0;
};

// The paths to read: each path given, but an archive (or a folder inside
// one) stands for its members, in the archive's order. An archive that
// cannot be listed (damaged, or its library missing) is not read as a
// plain file: it is said why.
std::vector<FileToRead> FilesToRead(const std::vector<std::string>& paths) {
  std::vector<FileToRead> files;
  for (const std::string& path : paths) {
    std::string archive, inside;
    if (!SplitArchivePath(path, archive, inside)) {
      files.push_back({path});
      continue;
    }
    std::vector<std::string> members;
    const int listed = ListArchiveFolder(path, [&](std::string_view member) { members.emplace_back(member); });
    if (listed == 0) {
      const std::string folder = path.back() == '/' ? path : path + '/';
      for (const std::string& member : members) files.push_back({folder + member});
    } else {
      files.push_back({path, inside.empty() ? listed : 0});
    }
  }
  return files;
}

}  // namespace

int RecordInfo(const std::vector<std::string>& paths, std::string& out, std::string& errors) {
  int status = 0;
  bool first = true;
  for (const auto& [path, refusal] : FilesToRead(paths)) {
    int error = refusal;
    const int fd = refusal != 0 ? -1 : OpenForReading(path, FileKind::Regular, error);
    RecordFound found;
    std::string tail;
    const bool read = fd >= 0 && ReadSauceTail(fd, tail, found.fileSize);
    if (fd >= 0) ::close(fd);
    if (!read) {
      if (fd >= 0) error = EIO;
      errors += "ansiscope: cannot read '" + PrintableName(path) + "': " + OpenErrorText(error) + "\n";
      status = 1;
      continue;
    }
    found.sauce = ReadSauce(tail, found.fileSize);
    found.damaged = !found.sauce && EndsInSauceId(tail);
    if (!first) out += '\n';
    first = false;
    out += RecordInfoBlock(path, found);
  }
  return status;
}
