/*
 * Builds the picture set from text sources and stops with an exception at the first fault. A file
 * is split into lines, and one reader walks them with a single position, taking directives first
 * and then a character layer and a colour layer, which it merges cell by cell. The numbered files
 * are read before anything else, because the minute pictures are made by stamping font digits over
 * the finished timer picture. The help pages are separate copies of one blank page with titles and
 * texts written into their empty cells.
 */
#include "screens/picture_source.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace {

constexpr int kHelpTitleRow = 3;
constexpr int kHelpTitleFirst = 28;  // inside the title box, columns 28-51
constexpr int kHelpTitleWidth = 24;
constexpr int kHelpTextColumn = 14;
constexpr std::uint8_t kRawPadAttribute = 0x0F;  // white on black

// A line of 0 leaves the number out of the message, for faults that belong to the whole file. It
// never returns, so the code after a failed check can rely on what was checked.
[[noreturn]] void Fail(std::string_view name, std::size_t line, const std::string& message) {
  std::ostringstream text;
  text << name;
  if (line > 0) text << ':' << line;
  text << ": " << message;
  throw std::runtime_error(text.str());
}

// A final newline adds no empty line at the end, while empty lines in between are kept, so an
// index plus one is the line number in the file. A carriage return before the newline is dropped,
// so both kinds of line ending read alike.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::optional<std::u32string> DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    char32_t u = 0;
    const std::size_t length = DecodeUtf8At(s, i, u);
    // A length of 0 marks a bad sequence; going on with it would leave i where it is and loop for
    // ever.
    if (length == 0) return std::nullopt;
    out.push_back(u);
    i += length;
  }
  return out;
}

// Gives one byte for each code point, so the size of the result is the number of cells the text
// fills. The column and width checks of the callers depend on this.
std::vector<std::uint8_t> ToCp437(std::string_view utf8, std::string_view name, std::size_t line) {
  const auto points = DecodeUtf8(utf8);
  if (!points) Fail(name, line, "not valid UTF-8");
  std::vector<std::uint8_t> bytes;
  for (char32_t u : *points) {
    if (u == U'\t') Fail(name, line, "a tab in a picture; use spaces");
    const int c = UnicodeToCp437(u);
    if (c < 0) Fail(name, line, "U+" + std::to_string(static_cast<unsigned long>(u)) + " has no CP437 glyph");
    bytes.push_back(static_cast<std::uint8_t>(c));
  }
  return bytes;
}

int ParseNumber(std::string_view word, int low, int high, std::string_view name, std::size_t line) {
  int value = 0;
  // At most three digits keeps the value below 1000, so the sum cannot overflow. Signs are refused
  // as non-digits, and leading zeros are accepted: "007" reads as 7.
  if (word.empty() || word.size() > 3) Fail(name, line, "expected a number, found \"" + std::string(word) + "\"");
  for (char c : word) {
    if (c < '0' || c > '9') Fail(name, line, "expected a number, found \"" + std::string(word) + "\"");
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) {
    Fail(name, line, std::to_string(value) + " is outside " + std::to_string(low) + "-" + std::to_string(high));
  }
  return value;
}

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// Used between layers and in the help texts, but not inside a layer, where each line must be a
// labelled row. Spaces may stand before the '#'.
bool IsBlankOrComment(const std::string& line) {
  const auto first = line.find_first_not_of(' ');
  return first == std::string::npos || line[first] == '#';
}

// Reads a file of directives and layers line by line. The colour letters
// and the default letter are shared by every layer of the file.
struct SourceReader {
  // Only a view: the string behind it must outlive the reader.
  std::string_view name;
  std::vector<std::string> lines;
  // Once a line has been taken, this equals its 1-based number, which is why messages about the
  // line just read pass it unchanged.
  std::size_t next = 0;  // index of the next line
  std::map<char, std::uint8_t> colours;
  std::optional<char> defaultColour;

  // The next line that is not blank or a comment, read as words; handles the
  // colour and default directives itself. Empty at the end of the file.
  std::vector<std::string> NextDirective() {
    while (next < lines.size()) {
      const std::string& line = lines[next++];
      if (IsBlankOrComment(line)) continue;
      auto words = Words(line);
      if (words[0] == "colour") {
        if (words.size() < 4 || words[1].size() != 1 || words[1][0] == ' ') {
          Fail(name, next, "expected: colour LETTER FOREGROUND BACKGROUND");
        }
        const int fg = ParseNumber(words[2], 0, 15, name, next);
        const int bg = ParseNumber(words[3], 0, 7, name, next);
        // Foreground 14 on background 1 gives 14 | 16 = 30. The limit of 7 on the background keeps
        // the top bit clear, as EncodeCrunched refuses cells with the blink bit. A letter defined
        // again takes the new colour.
        colours[words[1][0]] = static_cast<std::uint8_t>(fg | (bg << 4));
        continue;
      }
      if (words[0] == "default") {
        if (words.size() != 2 || words[1].size() != 1) Fail(name, next, "expected: default LETTER");
        defaultColour = words[1][0];
        continue;
      }
      return words;
    }
    return {};
  }

  void Expect(const std::vector<std::string>& words, std::string_view what) {
    // An empty list means the end of the file, so a missing section fails here too.
    if (words.empty() || words[0] != what) {
      Fail(name, next, "expected \"" + std::string(what) + "\"");
    }
  }

  // `count` lines "NN|text" numbered from `firstRow`; returns the texts.
  std::vector<std::string> Layer(int firstRow, int count) {
    std::vector<std::string> texts;
    for (int r = 0; r < count; ++r) {
      if (next >= lines.size()) Fail(name, next, "the layer ends early");
      const std::string& line = lines[next++];
      const int row = firstRow + r;
      char label[8];
      std::snprintf(label, sizeof label, "%02d|", row);
      // The label catches a row that was left out, doubled or moved. A line shorter than three
      // characters fails as well, so the substr below never starts past its end.
      if (line.compare(0, 3, label) != 0) {
        Fail(name, next, std::string("expected row ") + label);
      }
      texts.push_back(line.substr(3));
    }
    return texts;
  }

  // A blank stands for the default letter, which must itself be defined. The line number serves
  // only the messages.
  std::uint8_t Attribute(char letter, std::size_t line) {
    if (letter == ' ') {
      if (!defaultColour) Fail(name, line, "a blank colour cell and no default colour");
      letter = *defaultColour;
    }
    const auto found = colours.find(letter);
    if (found == colours.end()) Fail(name, line, std::string("colour letter '") + letter + "' is not defined");
    return found->second;
  }

  // A chars layer and a colours layer of `count` rows each.
  PictureRows Picture(int firstRow, int count) {
    Expect(NextDirective(), "chars");
    // The index of the layer's first row plus one, so row r of the layer is reported as charsLine
    // + r.
    const std::size_t charsLine = next + 1;
    const auto chars = Layer(firstRow, count);
    Expect(NextDirective(), "colours");
    const std::size_t coloursLine = next + 1;
    const auto attrs = Layer(firstRow, count);
    PictureRows rows;
    for (int r = 0; r < count; ++r) {
      auto text = ToCp437(chars[r], name, charsLine + r);
      // Both layers lose their trailing blanks and the longer one sets the row's length. With "AB"
      // over colours "rrrr" the row has four cells, the last two being spaces in colour r. A
      // coloured blank at the end of a row therefore has to be marked in the colours layer.
      std::string colourText = attrs[r];
      while (!text.empty() && text.back() == ' ') text.pop_back();
      while (!colourText.empty() && colourText.back() == ' ') colourText.pop_back();
      const std::size_t length = std::max(text.size(), colourText.size());
      // Tested after trimming, so spare blanks beyond column 80 do no harm.
      if (length > static_cast<std::size_t>(kPictureColumns)) {
        Fail(name, charsLine + r, "row is longer than 80 cells");
      }
      PictureRow row;
      for (std::size_t c = 0; c < length; ++c) {
        PictureCell cell;
        cell.character = c < text.size() ? text[c] : ' ';
        // Where the colours layer is shorter than the text, the default colour fills in, and the
        // read fails if there is none.
        cell.attribute = Attribute(c < colourText.size() ? colourText[c] : ' ', coloursLine + r);
        row.push_back(cell);
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }
};

std::string ReadWholeFile(const std::filesystem::path& path) {
  // Binary mode hands over the line endings as they are; SplitLines deals with them.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The caller supplies `storage` because the returned reader's name is a view into it; it must stay
// alive and unchanged as long as the reader is used.
SourceReader OpenSource(const std::filesystem::path& path, std::string& storage, std::string_view header) {
  storage = path.string();
  SourceReader reader{storage, SplitLines(ReadWholeFile(path))};
  const auto words = reader.NextDirective();
  std::string found;
  // Joining with single spaces makes the comparison ignore how the header's words are spaced.
  for (const auto& w : words) found += (found.empty() ? "" : " ") + w;
  if (found != header) Fail(reader.name, reader.next, "expected \"" + std::string(header) + "\"");
  return reader;
}

// The file of picture `number`: the one whose name starts with its two digits.
std::filesystem::path PictureFile(const std::filesystem::path& directory, int number) {
  // Picture 5 looks for "05-", so it cannot match the file of picture 15.
  const std::string prefix = (number >= 0 && number < 10 ? "0" : "") + std::to_string(number) + "-";
  std::optional<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(prefix, 0) == 0 && entry.path().extension() == ".pic") {
      // A directory is listed in no fixed order, so choosing between two matches would depend on
      // chance.
      if (found) throw std::runtime_error("two files for picture " + std::to_string(number));
      found = entry.path();
    }
  }
  if (!found) throw std::runtime_error("no file " + std::string(prefix) + "*.pic in " + directory.string());
  return *found;
}

using DigitFont = std::array<PictureRows, 10>;

// Glyphs may come in any order, but each of the ten digits must appear exactly once.
DigitFont ReadDigitFont(const std::filesystem::path& path) {
  std::string name;
  SourceReader reader = OpenSource(path, name, "digits");
  DigitFont font;
  std::array<bool, 10> seen{};
  for (auto words = reader.NextDirective(); !words.empty(); words = reader.NextDirective()) {
    reader.Expect(words, "glyph");
    if (words.size() != 2) Fail(reader.name, reader.next, "expected: glyph DIGIT");
    const int digit = ParseNumber(words[1], 0, 9, reader.name, reader.next);
    if (seen[digit]) Fail(reader.name, reader.next, "digit drawn twice");
    seen[digit] = true;
    // Glyph rows are labelled 10 to 17, the rows they take in the timer picture.
    PictureRows glyph = reader.Picture(PictureTopRow(kFirstMinutePicture), kDigitHeight);
    for (PictureRow& row : glyph) {
      if (row.size() > static_cast<std::size_t>(kDigitWidth)) {
        Fail(reader.name, reader.next, "a digit is wider than 9 cells");
      }
      // Picture trims trailing blanks, so rows are filled up again to nine cells; StampDigit and
      // DigitShown index all nine without a check. The fill colour is looked up even for full
      // rows, so the font needs a default colour.
      row.resize(kDigitWidth, PictureCell{' ', reader.Attribute(' ', reader.next)});
    }
    font[digit] = std::move(glyph);
  }
  for (int d = 0; d < 10; ++d) {
    if (!seen[d]) Fail(reader.name, 0, "digit " + std::to_string(d) + " is missing");
  }
  return font;
}

// Lays `glyph` over rows `rows` (the timer's rows 10-17) from `column`.
void StampDigit(PictureRows& rows, const PictureRows& glyph, int column) {
  for (int r = 0; r < kDigitHeight; ++r) {
    // Columns count from 1: a digit at column 19 covers indices 18 to 26. Blank cells are copied
    // too, which wipes out the digit underneath.
    for (int c = 0; c < kDigitWidth; ++c) rows[r][column - 1 + c] = glyph[r][c];
  }
}

bool DigitShown(const PictureRows& rows, const PictureRows& glyph, int column) {
  for (int r = 0; r < kDigitHeight; ++r) {
    for (int c = 0; c < kDigitWidth; ++c) {
      // Compares colours as well as characters, even in blank cells.
      if (!(rows[r][column - 1 + c] == glyph[r][c])) return false;
    }
  }
  return true;
}

PictureRows TimerNumberRows(const PictureRows& timer) {
  const int first = PictureTopRow(kFirstMinutePicture);
  PictureRows rows(timer.begin() + (first - 1), timer.begin() + (first - 1 + kDigitHeight));
  // The last zero starts at column 57, so 57 - 1 + 9 = 65 cells are needed. It is the rightmost
  // digit, so this one test covers all four.
  const std::size_t needed = kZeroDigitColumns[1] - 1 + kDigitWidth;
  for (const PictureRow& row : rows) {
    if (row.size() < needed) throw std::runtime_error("the timer picture's number rows are too short for the digits");
  }
  return rows;
}

void AddMinutePictures(PictureSet& set, const DigitFont& font) {
  const PictureRows number = TimerNumberRows(set[kTimerPicture]);
  // Finding 88:00 proves that the font and the column constants fit the timer picture. The zeros
  // are never stamped later, so they must already match the font.
  if (!DigitShown(number, font[8], kMinuteDigitColumns[0]) || !DigitShown(number, font[8], kMinuteDigitColumns[1]) ||
      !DigitShown(number, font[0], kZeroDigitColumns[0]) || !DigitShown(number, font[0], kZeroDigitColumns[1])) {
    throw std::runtime_error("the timer picture does not show 88:00 in the digits of the font");
  }
  // Minutes 7 stamps the digits 0 and 7 and becomes picture 15 - 1 + 7 = 21; the last, 30, becomes
  // picture 44.
  for (int minutes = 1; minutes <= kLastMinutePicture - kFirstMinutePicture + 1; ++minutes) {
    PictureRows rows = number;
    StampDigit(rows, font[minutes / 10], kMinuteDigitColumns[0]);
    StampDigit(rows, font[minutes % 10], kMinuteDigitColumns[1]);
    set[kFirstMinutePicture - 1 + minutes] = std::move(rows);
  }
}

// Writes `text` into `row` from `column`, over cells that must be blank so
// that no text runs over a frame.
void PlaceText(PictureRow& row, const std::vector<std::uint8_t>& text, int column, std::string_view name,
               std::size_t line) {
  // The column is tested first, because a negative start would wrap round in the unsigned sum. The
  // row must already reach as far as the text, since nothing here lengthens it.
  if (column < 1 || column - 1 + text.size() > row.size()) Fail(name, line, "text runs past its box");
  for (std::size_t i = 0; i < text.size(); ++i) {
    PictureCell& cell = row[column - 1 + i];
    // Spaces within the text need a blank cell too. Only the character is replaced, so the text
    // takes the page's colours.
    if (cell.character != ' ') Fail(name, line, "text runs over the page's drawing");
    cell.character = text[i];
  }
}

void AddHelpPages(PictureSet& set, const std::filesystem::path& directory) {
  std::string templateName;
  SourceReader page = OpenSource(directory / "help-page.pic", templateName, "picture 45-57");
  const PictureRows blank = page.Picture(1, PictureRowCount(kFirstHelpPage));
  if (!page.NextDirective().empty()) Fail(page.name, page.next, "text after the layers");

  std::string textsName;
  SourceReader texts = OpenSource(directory / "help-texts.txt", textsName, "help texts");
  int current = 0;
  std::array<bool, kLastHelpPage + 1> seen{};
  // Walks the lines directly instead of through NextDirective, which would split the texts into
  // words and lose their spacing.
  for (std::size_t i = texts.next; i < texts.lines.size(); ++i) {
    const std::string& line = texts.lines[i];
    const std::size_t lineNumber = i + 1;
    if (IsBlankOrComment(line)) continue;
    if (line.rfind("page ", 0) == 0) {
      // The number starts after the five characters of "page "; everything after the next space is
      // the title.
      const std::size_t space = line.find(' ', 5);
      if (space == std::string::npos) Fail(texts.name, lineNumber, "expected: page NUMBER TITLE");
      current = ParseNumber(line.substr(5, space - 5), kFirstHelpPage, kLastHelpPage, texts.name, lineNumber);
      if (seen[current]) Fail(texts.name, lineNumber, "page given twice");
      seen[current] = true;
      const auto title = ToCp437(line.substr(space + 1), texts.name, lineNumber);
      if (title.empty() || title.size() > static_cast<std::size_t>(kHelpTitleWidth)) {
        Fail(texts.name, lineNumber, "a title is 1 to 24 characters");
      }
      set[current] = blank;
      // A title of 9 characters leaves 15 cells, so it starts at 28 + 7 = 35 and the odd cell
      // falls on the right.
      const int column = kHelpTitleFirst + (kHelpTitleWidth - static_cast<int>(title.size())) / 2;
      PlaceText(set[current][kHelpTitleRow - 1], title, column, texts.name, lineNumber);
      continue;
    }
    if (current == 0) Fail(texts.name, lineNumber, "text before the first page");
    if (line.size() < 3 || line[2] != '|') Fail(texts.name, lineNumber, "expected: NN|text");
    // The label picks the row, so rows may come in any order and empty ones can be left out.
    const int row = ParseNumber(line.substr(0, 2), 1, PictureRowCount(current), texts.name, lineNumber);
    PlaceText(set[current][row - 1], ToCp437(line.substr(3), texts.name, lineNumber), kHelpTextColumn, texts.name,
              lineNumber);
  }
  for (int n = kFirstHelpPage; n <= kLastHelpPage; ++n) {
    if (!seen[n]) Fail(texts.name, 0, "help page " + std::to_string(n) + " is missing");
  }
}

}  // namespace

int PictureTopRow(int number) {
  return number >= kFirstMinutePicture && number <= kLastMinutePicture ? 10 : 1;
}

int PictureRowCount(int number) {
  if (number == kSaverLogo) return 14;
  if (number >= kFirstMinutePicture && number <= kLastMinutePicture) return kDigitHeight;
  return 25;
}

PictureRows ParsePictureText(std::string_view text, std::string_view name, int firstRow, int rowCount) {
  SourceReader reader{name, SplitLines(text)};
  const auto header = reader.NextDirective();
  // Checks only that a number word is there; ReadPictureSources compares it with the file's name.
  if (header.size() != 2 || header[0] != "picture") Fail(name, reader.next, "expected: picture NUMBER");
  PictureRows rows = reader.Picture(firstRow, rowCount);
  if (!reader.NextDirective().empty()) Fail(name, reader.next, "text after the layers");
  return rows;
}

PictureSet ReadPictureSources(const std::filesystem::path& artDirectory) {
  PictureSet set;
  for (int n = 1; n < kFirstMinutePicture; ++n) {
    const auto path = PictureFile(artDirectory, n);
    const std::string name = path.string();
    const std::string text = ReadWholeFile(path);
    PictureRows rows = ParsePictureText(text, name, PictureTopRow(n), PictureRowCount(n));
    SourceReader check{name, SplitLines(text)};
    // A second reader over the same text fetches the header again. The words must match exactly,
    // so "picture 05" is refused for picture 5.
    if (check.NextDirective() != std::vector<std::string>{"picture", std::to_string(n)}) {
      Fail(name, check.next, "the file says it is another picture");
    }
    if (n == kSaverLogo) {
      // The logo needs full rows, but Picture has trimmed them. It also refuses rows over 80
      // cells, so this resize only ever lengthens.
      for (PictureRow& row : rows) row.resize(kPictureColumns, PictureCell{' ', kRawPadAttribute});
    }
    set[n] = std::move(rows);
  }
  // Must follow the loop, as it cuts its number rows out of the timer picture stored there.
  AddMinutePictures(set, ReadDigitFont(artDirectory / "digits.font"));
  AddHelpPages(set, artDirectory);
  return set;
}
