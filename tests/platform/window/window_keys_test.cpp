// The window's keyboard: SDL's key events and typed text against the codes
// the program reads, as the PC's keyboard BIOS gave them.
#include "platform/window/window_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One key press and what must come of it. The kind counts only where the action is Event, and
// ascii and scan only where the kind is Key; elsewhere they just fill the columns.
struct KeyRow {
  const char* name;
  SDL_Keycode key;
  // SDL's KMOD bits, which may be combined. KMOD_NUM is the state of the lock, not a key held
  // down.
  std::uint16_t modifiers;
  WindowKeyAction action;
  InputKind kind;
  // An ascii of 0 leaves the scan code alone to name the key, as for the arrows and the function
  // keys.
  int ascii, scan;
};

constexpr WindowKeyAction kEvent = WindowKeyAction::Event;
// The key event itself gives nothing. For the rows that say "types", the character comes as SDL
// text instead, which MapWindowText handles, so an event here as well would enter it twice.
constexpr WindowKeyAction kNone = WindowKeyAction::None;

// The rows stand where the rules meet. One key has a code for each modifier: F1 gives 59, with
// Shift 84, with Ctrl 94 and with Alt 104. Alt with Ctrl on Left gives 155, Alt's code, not Ctrl's
// 115. A Ctrl letter has its place in the alphabet as ascii, D being 4, and its key's scan code.
// Esc and Ctrl+[ share ascii 27, so the scan codes 1 and 0x1A tell them apart. KMOD_MODE beside
// the right Alt keeps AltGr+Q from being taken for Alt+Q.
const KeyRow kKeyRows[] = {
    {"Up", SDLK_UP, 0, kEvent, InputKind::Key, 0, 72},
    {"Down", SDLK_DOWN, 0, kEvent, InputKind::Key, 0, 80},
    {"Left", SDLK_LEFT, 0, kEvent, InputKind::Key, 0, 75},
    {"Right", SDLK_RIGHT, 0, kEvent, InputKind::Key, 0, 77},
    {"Home", SDLK_HOME, 0, kEvent, InputKind::Key, 0, 71},
    {"End", SDLK_END, 0, kEvent, InputKind::Key, 0, 79},
    {"PgUp", SDLK_PAGEUP, 0, kEvent, InputKind::Key, 0, 73},
    {"PgDn", SDLK_PAGEDOWN, 0, kEvent, InputKind::Key, 0, 81},
    {"Insert", SDLK_INSERT, 0, kEvent, InputKind::Key, 0, 82},
    {"Delete", SDLK_DELETE, 0, kEvent, InputKind::Key, 0, 83},
    {"F1", SDLK_F1, 0, kEvent, InputKind::Key, 0, 59},
    {"F3", SDLK_F3, 0, kEvent, InputKind::Key, 0, 61},
    {"F10", SDLK_F10, 0, kEvent, InputKind::Key, 0, 68},
    {"F11", SDLK_F11, 0, kEvent, InputKind::Key, 0, 133},
    {"F12", SDLK_F12, 0, kEvent, InputKind::Key, 0, 134},
    {"Shift+F1", SDLK_F1, KMOD_LSHIFT, kEvent, InputKind::Key, 0, 84},
    {"Ctrl+F1", SDLK_F1, KMOD_LCTRL, kEvent, InputKind::Key, 0, 94},
    {"Alt+F1", SDLK_F1, KMOD_LALT, kEvent, InputKind::Key, 0, 104},
    {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, kEvent, InputKind::Key, 0, 115},
    {"Ctrl+Right", SDLK_RIGHT, KMOD_RCTRL, kEvent, InputKind::Key, 0, 116},
    {"Ctrl+Home", SDLK_HOME, KMOD_LCTRL, kEvent, InputKind::Key, 0, 119},
    {"Ctrl+End", SDLK_END, KMOD_LCTRL, kEvent, InputKind::Key, 0, 117},
    {"Ctrl+PgUp", SDLK_PAGEUP, KMOD_LCTRL, kEvent, InputKind::Key, 0, 132},
    {"Ctrl+PgDn", SDLK_PAGEDOWN, KMOD_LCTRL, kEvent, InputKind::Key, 0, 118},
    {"Alt+Up", SDLK_UP, KMOD_LALT, kEvent, InputKind::Key, 0, 152},
    {"Alt+Ctrl+Left: Alt outranks Ctrl", SDLK_LEFT, KMOD_LALT | KMOD_LCTRL, kEvent, InputKind::Key, 0, 155},
    {"keypad 8 without Num Lock is Up", SDLK_KP_8, 0, kEvent, InputKind::Key, 0, 72},
    {"keypad . without Num Lock is Delete", SDLK_KP_PERIOD, 0, kEvent, InputKind::Key, 0, 83},
    {"keypad 8 with Num Lock types", SDLK_KP_8, KMOD_NUM, kNone, InputKind::Key, 0, 0},
    {"Enter", SDLK_RETURN, 0, kEvent, InputKind::Key, 13, 0x1C},
    {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, kEvent, InputKind::Key, 13, 0x1C},
    {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, kEvent, InputKind::Key, 10, 0x1C},
    {"Esc", SDLK_ESCAPE, 0, kEvent, InputKind::Key, 27, 1},
    {"Backspace", SDLK_BACKSPACE, 0, kEvent, InputKind::Key, 8, 0x0E},
    {"Ctrl+Backspace", SDLK_BACKSPACE, KMOD_LCTRL, kEvent, InputKind::Key, 0x7F, 0x0E},
    {"Tab", SDLK_TAB, 0, kEvent, InputKind::Key, 9, 0x0F},
    {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, kEvent, InputKind::Key, 0, 0x0F},
    {"Ctrl+A", SDLK_a, KMOD_LCTRL, kEvent, InputKind::Key, 1, 0x1E},
    {"Ctrl+D", SDLK_d, KMOD_LCTRL, kEvent, InputKind::Key, 4, 0x20},
    {"Ctrl+S", SDLK_s, KMOD_RCTRL, kEvent, InputKind::Key, 19, 0x1F},
    {"Ctrl+Z", SDLK_z, KMOD_LCTRL, kEvent, InputKind::Key, 26, 0x2C},
    {"Ctrl+[", SDLK_LEFTBRACKET, KMOD_LCTRL, kEvent, InputKind::Key, 27, 0x1A},
    {"Ctrl+C is the break", SDLK_c, KMOD_LCTRL, kEvent, InputKind::Break, 0, 0},
    {"Ctrl+Break is the break", SDLK_PAUSE, KMOD_LCTRL, kEvent, InputKind::Break, 0, 0},
    {"Pause alone is nothing", SDLK_PAUSE, 0, kNone, InputKind::Key, 0, 0},
    {"Alt+X", SDLK_x, KMOD_LALT, kEvent, InputKind::Key, 0, 0x2D},
    {"left Shift alone is a key change", SDLK_LSHIFT, KMOD_LSHIFT, kEvent, InputKind::KeyChange, 0, 0},
    {"right Shift alone is a key change", SDLK_RSHIFT, KMOD_RSHIFT, kEvent, InputKind::KeyChange, 0, 0},
    {"left Ctrl alone is a key change", SDLK_LCTRL, KMOD_LCTRL, kEvent, InputKind::KeyChange, 0, 0},
    {"right Ctrl alone is a key change", SDLK_RCTRL, KMOD_RCTRL, kEvent, InputKind::KeyChange, 0, 0},
    {"left Alt alone is a key change", SDLK_LALT, KMOD_LALT, kEvent, InputKind::KeyChange, 0, 0},
    {"right Alt alone is a key change", SDLK_RALT, KMOD_RALT, kEvent, InputKind::KeyChange, 0, 0},
    {"Ctrl with Shift down is a key change", SDLK_LCTRL, KMOD_LCTRL | KMOD_LSHIFT, kEvent, InputKind::KeyChange, 0, 0},
    {"Alt+S", SDLK_s, KMOD_RALT, kEvent, InputKind::Key, 0, 0x1F},
    {"Alt+1", SDLK_1, KMOD_LALT, kEvent, InputKind::Key, 0, 120},
    {"Alt+=", SDLK_EQUALS, KMOD_LALT, kEvent, InputKind::Key, 0, 131},
    {"Alt+Backspace", SDLK_BACKSPACE, KMOD_LALT, kEvent, InputKind::Key, 0, 0x0E},
    {"AltGr+Q types the layout's character", SDLK_q, KMOD_RALT | KMOD_MODE, kNone, InputKind::Key, 0, 0},
    {"a plain letter types", SDLK_a, 0, kNone, InputKind::Key, 0, 0},
    {"a shifted letter types", SDLK_a, KMOD_LSHIFT, kNone, InputKind::Key, 0, 0},
    {"a digit types", SDLK_5, 0, kNone, InputKind::Key, 0, 0},
    {"Alt+Enter is for the window", SDLK_RETURN, KMOD_LALT, WindowKeyAction::ToggleFullScreen, InputKind::Key, 0, 0},
    {"Alt+F12 is for the window", SDLK_F12, KMOD_LALT, WindowKeyAction::ToggleSquarePixels, InputKind::Key, 0, 0},
};

// Runs each row through MapWindowKey and compares only as deep as the row has meaning: the action,
// then the kind, then the codes.
TEST(WindowKeyMap, KeyEventsGiveThePcCodes) {
  for (const KeyRow& row : kKeyRows) {
    SCOPED_TRACE(row.name);
    const WindowKey key = MapWindowKey(row.key, row.modifiers);
    EXPECT_EQ(key.action, row.action);
    // Keys that type or that the window keeps for itself carry no event to compare.
    if (row.action != WindowKeyAction::Event) continue;
    EXPECT_EQ(key.event.kind, row.kind);
    // A break and a key change are told by their kind alone, so their codes are left unchecked.
    if (row.kind != InputKind::Key) continue;
    EXPECT_EQ(key.event.ascii, row.ascii);
    EXPECT_EQ(key.event.scan, row.scan);
  }
}

// The call takes no key, so letting go of a letter and of Shift look alike to the reader: it
// learns that something changed, not what.
TEST(WindowKeyMap, EveryKeyLetGoIsAKeyChange) {
  const WindowKey key = MapWindowKeyRelease();
  EXPECT_EQ(key.action, WindowKeyAction::Event);
  EXPECT_EQ(key.event.kind, InputKind::KeyChange);
}

// SDL counts turns away from the user as positive, while the result is negative for up, so a
// normal y of 1 gives -1. A flipped wheel has its sign reversed already, so there y passes
// through: 2 stays 2.
TEST(WindowKeyMap, TheWheelTurnsInNotchesBelowZeroUp) {
  struct Row {
    const char* name;
    std::int32_t y;
    std::uint32_t direction;
    int notches;
  };
  // The last row keeps a sideways turn, whose y is 0, from counting as a notch up or down.
  const Row rows[] = {
      {"one away from the user", 1, SDL_MOUSEWHEEL_NORMAL, -1},
      {"one towards", -1, SDL_MOUSEWHEEL_NORMAL, 1},
      {"three towards", -3, SDL_MOUSEWHEEL_NORMAL, 3},
      {"flipped away", -1, SDL_MOUSEWHEEL_FLIPPED, -1},
      {"flipped towards", 2, SDL_MOUSEWHEEL_FLIPPED, 2},
      {"sideways only", 0, SDL_MOUSEWHEEL_NORMAL, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(WindowWheelNotches(row.y, row.direction), row.notches) << row.name;
}

// A piece of typed text and the events it must give, in order; an empty list means that the text
// gives none.
struct TextRow {
  const char* name;
  const char* utf8;
  std::vector<std::pair<int, int>> keys;  // ascii, scan
};

// Characters on the PC's keys come with a scan code, shifted ones with that of their key: "!" has
// 0x02, the key of the 1. Those from a layout's own keys have a code page 437 character and scan
// code 0, as e acute gives 0x82 and 0. After a broken lead byte reading goes on at the next byte,
// so the x behind it survives. The literal before "b" is split because a hex escape would take the
// b as another digit.
TEST(WindowKeyMap, TypedTextGivesCp437Characters) {
  const TextRow rows[] = {
      {"a letter with its key's scan code", "a", {{'a', 0x1E}}},
      {"a capital", "Q", {{'Q', 0x10}}},
      {"a shifted digit", "!", {{'!', 0x02}}},
      {"a space", " ", {{' ', 0x39}}},
      {"a letter of the layout", "\xC3\xA9", {{0x82, 0}}},                    // e acute
      {"a German sharp s", "\xC3\x9F", {{0xE1, 0}}},
      {"a pound sign", "\xC2\xA3", {{0x9C, 0}}},
      {"two characters at once", "\xC3\xBC" "b", {{0x81, 0}, {'b', 0x30}}},  // u umlaut, b
      {"a character code page 437 lacks", "\xE2\x82\xAC", {}},               // euro sign
      {"a glyph of a control code", "\xE2\x98\xBA", {}},                     // smiling face: code 1 is Ctrl+A
      {"broken UTF-8 is dropped, the rest kept", "\xC3" "x", {{'x', 0x2D}}},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new list for each row, so that the size below counts this row's events alone.
    std::vector<InputEvent> events;
    MapWindowText(row.utf8, events);
    // Must stop the test on a difference, since the loop below uses one index for both lists.
    ASSERT_EQ(events.size(), row.keys.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, InputKind::Key);
      EXPECT_EQ(events[i].ascii, row.keys[i].first);
      EXPECT_EQ(events[i].scan, row.keys[i].second);
    }
  }
}

}  // namespace
