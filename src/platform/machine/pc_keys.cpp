/*
 * Turns characters and special keys into the code pairs a key event carries. The character table
 * is built at compile time, and both ScanCodeOfAscii and AltKeyEvent look characters up in it, so
 * a changed entry alters plain and Alt keys alike. Keys without a character go through a separate
 * table with one column per modifier. Nothing here changes at run time.
 */
#include "platform/machine/pc_keys.h"

#include <array>

namespace {

// The PC keyboard's scan code for each ASCII character, 0 where none.
constexpr std::array<std::uint8_t, 128> BuildScanCodes() {
  std::array<std::uint8_t, 128> scan{};
  const char* const letters = "abcdefghijklmnopqrstuvwxyz";
  const std::uint8_t letterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                       0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                       0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) {
    scan[static_cast<unsigned char>(letters[i])] = letterScan[i];
    scan[static_cast<unsigned char>(letters[i] - 'a' + 'A')] = letterScan[i];
    scan[i + 1] = letterScan[i];  // Ctrl+letter
  }
  // The keys of the top row and their shifted characters.
  const char* const plain = "1234567890-=";
  const char* const shifted = "!@#$%^&*()_+";
  for (int i = 0; i < 12; ++i) {
    // Both characters of a key share its code: '1' and '!' get 0x02, and '=' and '+', at index 11,
    // get 0x0D.
    scan[static_cast<unsigned char>(plain[i])] = static_cast<std::uint8_t>(0x02 + i);
    scan[static_cast<unsigned char>(shifted[i])] = static_cast<std::uint8_t>(0x02 + i);
  }
  struct Pair {
    char plain, shifted;
    std::uint8_t scan;
  };
  const Pair others[] = {{'[', '{', 0x1A}, {']', '}', 0x1B}, {';', ':', 0x27}, {'\'', '"', 0x28},
                         {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
                         {'/', '?', 0x35}};
  for (const Pair& p : others) {
    scan[static_cast<unsigned char>(p.plain)] = p.scan;
    scan[static_cast<unsigned char>(p.shifted)] = p.scan;
  }
  scan[' '] = 0x39;
  scan[0x08] = 0x0E;  // Backspace
  scan[0x09] = 0x0F;  // Tab
  scan[0x0D] = 0x1C;  // Enter
  scan[0x1B] = 0x01;  // Esc
  scan[0x1C] = 0x2B;  // Ctrl+backslash
  scan[0x1D] = 0x1B;  // Ctrl+]
  scan[0x1E] = 0x07;  // Ctrl+^
  scan[0x1F] = 0x0C;  // Ctrl+_
  return scan;
}
constexpr auto kScanCodes = BuildScanCodes();

// The scan codes the PC gives for the keys without a character alone, with
// Shift, with Ctrl and with Alt, in the order of PcKey.
struct KeyCodes {
  std::uint8_t plain, shift, ctrl, alt;
};
constexpr KeyCodes kKeyCodes[] = {
    {72, 72, 141, 152},  {80, 80, 145, 160},  {75, 75, 115, 155},  {77, 77, 116, 157},
    {71, 71, 119, 151},  {79, 79, 117, 159},  {73, 73, 132, 153},  {81, 81, 118, 161},
    {82, 82, 146, 162},  {83, 83, 147, 163},  {59, 84, 94, 104},   {60, 85, 95, 105},
    {61, 86, 96, 106},   {62, 87, 97, 107},   {63, 88, 98, 108},   {64, 89, 99, 109},
    {65, 90, 100, 110},  {66, 91, 101, 111},  {67, 92, 102, 112},  {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140},
};
// This checks the number of rows but not their order; a row out of step with PcKey would still
// compile and give another key's codes.
static_assert(std::size(kKeyCodes) == kPcKeyCount, "a row of codes for every PcKey");

}  // namespace

std::uint8_t ScanCodeOfAscii(std::uint8_t c) { return c < 128 ? kScanCodes[c] : 0; }

std::uint8_t PcKeyScanCode(PcKey key, bool shift, bool ctrl, bool alt) {
  // The enumerator's value is the row index, so key must be a real PcKey. Ctrl+Shift+F1 takes row
  // 10 and yields 94, the Ctrl column.
  const KeyCodes& codes = kKeyCodes[static_cast<int>(key)];
  if (alt) return codes.alt;
  if (ctrl) return codes.ctrl;
  if (shift) return codes.shift;
  return codes.plain;
}

InputEvent PcKeyEvent(std::uint8_t ascii, std::uint8_t scan) {
  InputEvent event;
  event.kind = InputKind::Key;
  event.ascii = ascii;
  event.scan = scan;
  return event;
}

bool AltKeyEvent(std::uint8_t c, InputEvent& event) {
  switch (c) {
    case 0x08:
    case 0x7F:
      event = PcKeyEvent(0, 0x0E);
      return true;
    case 0x09:
      event = PcKeyEvent(0, 0xA5);
      return true;
    case 0x0D:
      event = PcKeyEvent(0, 0x1C);
      return true;
    default:
      break;
  }
  // Space and the remaining control codes stop here although the table has scans for many of them;
  // event is left untouched whenever the result is false.
  if (c <= 0x20 || c > 0x7E) return false;
  std::uint8_t scan = kScanCodes[c];
  if (scan == 0) return false;
  // The top row has Alt codes of its own (Alt+1 is 0 and 120).
  if (scan >= 0x02 && scan <= 0x0D) scan = static_cast<std::uint8_t>(scan + 0x76);
  // By now '1' has become 0x02 + 0x76 = 0x78 (120) and '=' 0x0D + 0x76 = 0x83 (131), while 'a' and
  // 'A' both keep 0x1E.
  event = PcKeyEvent(0, scan);
  return true;
}
