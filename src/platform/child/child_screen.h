// The screen of a child program as a terminal would show it, kept by
// libvterm from every byte the child writes, so that the child's screen
// can be drawn again whole after something else covered the terminal (the
// screen saver) or after the child switched screens.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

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
  // whatever it shows now: every cell with its glyph and attributes, then
  // the cursor's place and visibility. `autowrap` is the terminal's mode to
  // leave behind (the drawing itself runs without it).
  void AppendRedraw(std::string& out, bool autowrap) const;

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

  VTerm* vt_;
  VTermScreen* screen_;
  int columns_, rows_;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
};
