// The screen of a child program as a terminal would show it, kept by
// libvterm from every byte the child writes, so that the child's screen
// can be drawn again whole after something else covered the terminal (the
// screen saver) or after the child switched screens.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

// The modes of a terminal that decide how what comes next is drawn and
// what its keys and mouse send, as a child left them.
struct ChildModes {
  int regionTop = 1, regionBottom = 0;  // the scroll region's rows; 0 at the bottom: the last row
  bool origin = false;                  // cursor places count from the region's top
  bool autowrap = true;
  bool cursorKeys = false;  // application cursor keys
  bool keypad = false;      // application keypad
  int mouse = 0;            // 0, or the tracking mode: 1000, 1002 or 1003
  int mouseEncoding = 0;    // 0 (X10), or 1005, 1006 or 1015
  bool operator==(const ChildModes&) const = default;
};

class ChildScreen {
 public:
  // Only once libvterm has been loaded (Vterm() in platform/child/vterm_library.h).
  ChildScreen(int columns, int rows);
  ~ChildScreen();
  ChildScreen(const ChildScreen&) = delete;
  ChildScreen& operator=(const ChildScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int columns, int rows);

  // Appends what draws the whole screen on a terminal of the same size,
  // whatever it shows and whichever modes it has now: every cell with its
  // glyph and attributes, then the child's modes as last noted, the cursor's
  // place and visibility.
  void AppendRedraw(std::string& out) const;
  // Asks libvterm for the modes it holds and keeps them for the redraw. The
  // question goes in as terminal input, so it must come between two of the
  // child's sequences, never inside one it has not finished.
  void NoteModes();
  const ChildModes& modes() const { return modes_; }

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }
  // Whether `other` shows the same: every cell's characters, width,
  // attributes and colours, the cursor's place and visibility. Says the
  // first difference in `difference`.
  bool SameAs(const ChildScreen& other, std::string& difference) const;
  // The cell's characters as UTF-8 ("" for an empty cell), for tests.
  std::string TextAt(int column, int row) const;
  // libvterm itself, for a host that draws the child's cells on its own.
  VTerm* Terminal() const { return vt_; }
  const VTermScreen* Cells() const { return screen_; }

 private:
  static int OnProperty(int property, void* value, void* self);

  // Where the bytes fed so far stand in a control sequence, for the
  // arguments libvterm cannot take.
  enum class Sequence { kNone, kEscape, kArguments } sequence_ = Sequence::kNone;
  static constexpr int kMostSeparators = 15;
  int separators_ = 0;
  VTerm* vt_;
  VTermScreen* screen_;
  int columns_, rows_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  ChildModes modes_;
};
