#include "platform/child/child_screen.h"

#include <algorithm>
#include <cstdio>

#include "platform/child/vterm_library.h"
#include "platform/text/utf8.h"

namespace {

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void AppendColour(std::string& out, const VTermColor& colour, bool foreground) {
  out += ';';
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    out += foreground ? "39" : "49";
  } else if (VTERM_COLOR_IS_INDEXED(&colour)) {
    // The 16 colours in the form they usually come in, so that a terminal
    // that tells the forms apart shows the same as before.
    const int index = colour.indexed.idx;
    if (index < 8) {
      AppendNumber(out, (foreground ? 30 : 40) + index);
    } else if (index < 16) {
      AppendNumber(out, (foreground ? 90 : 100) + index - 8);
    } else {
      out += foreground ? "38;5;" : "48;5;";
      AppendNumber(out, index);
    }
  } else {
    out += foreground ? "38;2;" : "48;2;";
    AppendNumber(out, colour.rgb.red);
    out += ';';
    AppendNumber(out, colour.rgb.green);
    out += ';';
    AppendNumber(out, colour.rgb.blue);
  }
}

// The whole pen of a cell as one SGR that starts from the reset.
std::string PenOf(const VTermScreenCell& cell) {
  std::string pen = "\x1b[0";
  if (cell.attrs.bold) pen += ";1";
  if (cell.attrs.italic) pen += ";3";
  if (cell.attrs.underline == VTERM_UNDERLINE_DOUBLE) {
    pen += ";21";
  } else if (cell.attrs.underline != VTERM_UNDERLINE_OFF) {
    pen += ";4";
  }
  if (cell.attrs.blink) pen += ";5";
  if (cell.attrs.reverse) pen += ";7";
  if (cell.attrs.strike) pen += ";9";
  AppendColour(pen, cell.fg, true);
  AppendColour(pen, cell.bg, false);
  pen += 'm';
  return pen;
}

}  // namespace

ChildScreen::ChildScreen(int columns, int rows)
    : vt_(Vterm()->create(std::max(1, rows), std::max(1, columns))),
      columns_(std::max(1, columns)),
      rows_(std::max(1, rows)) {
  Vterm()->set_utf8(vt_, 1);
  screen_ = Vterm()->obtain_screen(vt_);
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp property, VTermValue* value, void* self) {
      return ChildScreen::OnProperty(property, value, self);
    };
    return c;
  }();
  Vterm()->screen_set_callbacks(screen_, &callbacks, this);
  Vterm()->screen_enable_altscreen(screen_, 1);
  Vterm()->screen_reset(screen_, 1);
}

ChildScreen::~ChildScreen() { Vterm()->free(vt_); }

int ChildScreen::OnProperty(int property, void* value, void* self) {
  ChildScreen& screen = *static_cast<ChildScreen*>(self);
  const VTermValue& v = *static_cast<VTermValue*>(value);
  if (property == VTERM_PROP_CURSORVISIBLE) screen.cursorVisible_ = v.boolean != 0;
  if (property == VTERM_PROP_ALTSCREEN) screen.altScreen_ = v.boolean != 0;
  return 1;
}

// libvterm keeps 16 arguments of a control sequence and writes past them
// when there are more (a crash at the 17th): the arguments beyond the 16th
// are dropped before it reads them. And its full reset is made a
// terminal's.
void ChildScreen::Feed(std::string_view bytes) {
  std::size_t from = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto c = static_cast<unsigned char>(bytes[at]);
    if (c == 0x1b) {
      sequence_ = Sequence::kEscape;
    } else if (c == 0x18 || c == 0x1a) {
      sequence_ = Sequence::kNone;
    } else if (sequence_ == Sequence::kEscape) {
      sequence_ = c == '[' ? Sequence::kArguments : Sequence::kNone;
      separators_ = 0;
      if (c == 'c') {
        // A full reset turns a terminal's mouse reports off; libvterm's
        // keeps them.
        static constexpr std::string_view kMouseOff =
            "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l";
        Vterm()->input_write(vt_, bytes.data() + from, at + 1 - from);
        Vterm()->input_write(vt_, kMouseOff.data(), kMouseOff.size());
        from = at + 1;
      }
    } else if (sequence_ == Sequence::kArguments && c >= 0x30 && c <= 0x3f) {
      const bool separator = c == ';' || c == ':';
      if (separators_ > kMostSeparators || (separator && separators_ == kMostSeparators)) {
        // Past the last argument kept: this byte and the rest of the arguments go.
        separators_ = kMostSeparators + 1;
        Vterm()->input_write(vt_, bytes.data() + from, at - from);
        from = at + 1;
      } else if (separator) {
        ++separators_;
      }
    } else if (sequence_ == Sequence::kArguments && c >= 0x40 && c <= 0x7e) {
      sequence_ = Sequence::kNone;
    }
  }
  if (from < bytes.size()) Vterm()->input_write(vt_, bytes.data() + from, bytes.size() - from);
}

void ChildScreen::Resize(int columns, int rows) {
  columns_ = std::max(1, columns);
  rows_ = std::max(1, rows);
  Vterm()->set_size(vt_, rows_, columns_);
}

std::string ChildScreen::TextAt(int column, int row) const {
  VTermScreenCell cell{};
  std::string text;
  if (!Vterm()->screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell)) return text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0 && cell.chars[i] != 0xFFFFFFFFu; ++i) {
    AppendUtf8(text, static_cast<char32_t>(cell.chars[i]));
  }
  return text;
}

// libvterm answers for the modes as a terminal would: DECRQM for each
// private mode, DECRQSS for the scroll region.
void ChildScreen::NoteModes() {
  char buffer[512];
  // Its answers to the child's own questions went nowhere: the terminal
  // answered those.
  while (Vterm()->output_read(vt_, buffer, sizeof buffer) > 0) {
  }
  // One at a time: libvterm keeps only a few answers' worth of output.
  static constexpr std::string_view kQuestions[] = {
      "\x1b[?1$p",    "\x1b[?6$p",    "\x1b[?7$p",    "\x1b[?1000$p", "\x1b[?1002$p",
      "\x1b[?1003$p", "\x1b[?1005$p", "\x1b[?1006$p", "\x1b[?1015$p", "\x1bP$qr\x1b\\",
  };
  std::string answers;
  for (const std::string_view question : kQuestions) {
    Vterm()->input_write(vt_, question.data(), question.size());
    for (std::size_t n; (n = Vterm()->output_read(vt_, buffer, sizeof buffer)) > 0;) answers.append(buffer, n);
  }
  ChildModes modes;
  for (std::size_t at = answers.find("\x1b[?"); at != std::string::npos; at = answers.find("\x1b[?", at + 1)) {
    int mode = 0, state = 0;
    if (std::sscanf(answers.c_str() + at, "\x1b[?%d;%d$y", &mode, &state) != 2) continue;
    const bool set = state == 1 || state == 3;
    switch (mode) {
      case 1: modes.cursorKeys = set; break;
      case 6: modes.origin = set; break;
      case 7: modes.autowrap = set; break;
      case 1000: case 1002: case 1003: if (set) modes.mouse = mode; break;
      case 1005: case 1006: case 1015: if (set) modes.mouseEncoding = mode; break;
      default: break;
    }
  }
  if (const std::size_t at = answers.find("\x1bP1$r"); at != std::string::npos) {
    int top = 0, bottom = 0;
    if (std::sscanf(answers.c_str() + at + 5, "%d;%dr", &top, &bottom) == 2 && top >= 1 && bottom > top) {
      modes.regionTop = top;
      modes.regionBottom = bottom < rows_ ? bottom : 0;
    }
  }
  // The keypad's mode shows only in what its keys send.
  Vterm()->keyboard_key(vt_, VTERM_KEY_KP_0, VTERM_MOD_NONE);
  const std::size_t n = Vterm()->output_read(vt_, buffer, sizeof buffer);
  modes.keypad = n >= 2 && buffer[0] == '\x1b' && buffer[1] == 'O';
  modes_ = modes;
}

void ChildScreen::AppendRedraw(std::string& out) const {
  // Cursor places count from the screen's top left, and autowrap is off, so
  // that the last cell of the last row does not scroll.
  out += "\x1b[r\x1b[?6l\x1b[?7l\x1b[0m";
  std::string pen = "\x1b[0m";
  for (int row = 0; row < rows_; ++row) {
    out += "\x1b[";
    AppendNumber(out, row + 1);
    out += 'H';
    for (int column = 0; column < columns_;) {
      VTermScreenCell cell{};
      Vterm()->screen_get_cell(screen_, VTermPos{row, column}, &cell);
      const std::string cellPen = PenOf(cell);
      if (cellPen != pen) {
        out += cellPen;
        pen = cellPen;
      }
      if (cell.chars[0] == 0 || cell.chars[0] == 0xFFFFFFFFu) {
        // A run of erased cells is erased again, so that it stays empty
        // rather than becoming blanks; the cursor is moved past it.
        int run = 1;
        while (column + run < columns_) {
          VTermScreenCell next{};
          Vterm()->screen_get_cell(screen_, VTermPos{row, column + run}, &next);
          if (next.chars[0] != 0 || PenOf(next) != cellPen) break;
          ++run;
        }
        out += "\x1b[";
        AppendNumber(out, run);
        out += 'X';
        if (column + run < columns_) {
          out += "\x1b[";
          AppendNumber(out, run);
          out += 'C';
        }
        column += run;
        continue;
      } else {
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
          AppendUtf8(out, static_cast<char32_t>(cell.chars[i]));
        }
      }
      column += std::max(1, static_cast<int>(cell.width));
    }
  }
  VTermPos cursor{};
  Vterm()->state_get_cursorpos(Vterm()->obtain_state(vt_), &cursor);
  // The pen the child had in effect, so that what it writes next without
  // setting colours comes out as it would have.
  VTermScreenCell penCell{};
  VTermValue value{};
  VTermState* state = Vterm()->obtain_state(vt_);
  Vterm()->state_get_penattr(state, VTERM_ATTR_BOLD, &value);
  penCell.attrs.bold = value.boolean ? 1 : 0;
  Vterm()->state_get_penattr(state, VTERM_ATTR_ITALIC, &value);
  penCell.attrs.italic = value.boolean ? 1 : 0;
  Vterm()->state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value);
  penCell.attrs.underline = static_cast<unsigned>(value.number) & 3u;
  Vterm()->state_get_penattr(state, VTERM_ATTR_BLINK, &value);
  penCell.attrs.blink = value.boolean ? 1 : 0;
  Vterm()->state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
  penCell.attrs.reverse = value.boolean ? 1 : 0;
  Vterm()->state_get_penattr(state, VTERM_ATTR_STRIKE, &value);
  penCell.attrs.strike = value.boolean ? 1 : 0;
  Vterm()->state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  penCell.fg = value.color;
  Vterm()->state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  penCell.bg = value.color;
  out += PenOf(penCell);
  // The child's modes, the region and origin first: both move the cursor.
  const ChildModes& m = modes_;
  const bool region = m.regionTop > 1 || m.regionBottom > 0;
  if (region) {
    out += "\x1b[";
    AppendNumber(out, m.regionTop);
    out += ';';
    AppendNumber(out, m.regionBottom > 0 ? m.regionBottom : rows_);
    out += 'r';
  }
  if (m.origin) out += "\x1b[?6h";
  out += "\x1b[";
  AppendNumber(out, std::clamp(cursor.row, 0, rows_ - 1) + 1 - (m.origin ? m.regionTop - 1 : 0));
  out += ';';
  AppendNumber(out, std::clamp(cursor.col, 0, columns_ - 1) + 1);
  out += 'H';
  out += cursorVisible_ ? "\x1b[?25h" : "\x1b[?25l";
  out += m.cursorKeys ? "\x1b[?1h" : "\x1b[?1l";
  out += m.keypad ? "\x1b=" : "\x1b>";
  // Every mouse mode off, then the child's own on.
  out += "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l";
  for (const int mode : {m.mouse, m.mouseEncoding}) {
    if (mode == 0) continue;
    out += "\x1b[?";
    AppendNumber(out, mode);
    out += 'h';
  }
  if (m.autowrap) out += "\x1b[?7h";
}

namespace {

bool SameColour(const VTermColor& a, const VTermColor& b) {
  if (a.type != b.type) return false;
  if (VTERM_COLOR_IS_INDEXED(&a)) return a.indexed.idx == b.indexed.idx;
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

bool SameCell(const VTermScreenCell& a, const VTermScreenCell& b) {
  // The right half of a wide character shows nothing of its own (libvterm
  // leaves the pen of whatever stood there before in it).
  if (a.chars[0] == 0xFFFFFFFFu && b.chars[0] == 0xFFFFFFFFu) return true;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL; ++i) {
    if (a.chars[i] != b.chars[i]) return false;
    if (a.chars[i] == 0) break;
  }
  return a.width == b.width && a.attrs.bold == b.attrs.bold && a.attrs.underline == b.attrs.underline &&
         a.attrs.italic == b.attrs.italic && a.attrs.blink == b.attrs.blink && a.attrs.reverse == b.attrs.reverse &&
         a.attrs.strike == b.attrs.strike && SameColour(a.fg, b.fg) && SameColour(a.bg, b.bg);
}

}  // namespace

bool ChildScreen::SameAs(const ChildScreen& other, std::string& difference) const {
  if (columns_ != other.columns_ || rows_ != other.rows_) {
    difference = "the sizes differ";
    return false;
  }
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell a{}, b{};
      Vterm()->screen_get_cell(screen_, VTermPos{row, column}, &a);
      Vterm()->screen_get_cell(other.screen_, VTermPos{row, column}, &b);
      if (!SameCell(a, b)) {
        difference = "cell " + std::to_string(column + 1) + "," + std::to_string(row + 1) + ": \"" +
                     TextAt(column + 1, row + 1) + "\" against \"" + other.TextAt(column + 1, row + 1) + "\"";
        return false;
      }
    }
  }
  VTermPos mine{}, theirs{};
  Vterm()->state_get_cursorpos(Vterm()->obtain_state(vt_), &mine);
  Vterm()->state_get_cursorpos(Vterm()->obtain_state(other.vt_), &theirs);
  if (mine.row != theirs.row || mine.col != theirs.col) {
    difference = "the cursors differ";
    return false;
  }
  if (cursorVisible_ != other.cursorVisible_) {
    difference = "the cursor shows in one only";
    return false;
  }
  return true;
}
