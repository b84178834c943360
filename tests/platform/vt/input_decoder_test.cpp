/*
 * Feeds terminal byte sequences to InputDecoder and compares the resulting events with the key
 * codes a PC would give, Break and mouse reports. Most tests are tables: RunTable sends each row
 * through DecodeBurst, which feeds a new decoder, lets the Esc timeout pass and has Describe turn
 * the events into text. The later tests drive a decoder by hand, because there the outcome depends
 * on how the bytes are spread over calls and on the times passed in. Feed and Expire append to a
 * vector that the caller owns and clears.
 */
#include "platform/vt/input_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Events as short text so that a table row reads like what the PC saw:
// "0:72" is an extended key (ascii 0, scan 72), "97:30" the letter a,
// "brk" is Break, "m10,5:L--" the pointer on cell 10, 5 with the left
// button down, "w-1" a notch of the wheel up and "w1" one down.
std::string Describe(const std::vector<InputEvent>& events) {
  std::string text;
  for (const InputEvent& e : events) {
    // The blank goes between events, so no events at all give an empty text, which is what rows
    // for ignored input expect.
    if (!text.empty()) text += ' ';
    switch (e.kind) {
      case InputKind::Key:
        text += std::to_string(e.ascii) + ":" + std::to_string(e.scan);
        break;
      case InputKind::Break:
        text += "brk";
        break;
      // No row expects "quit" or "chg". Both are still written out, so that such an event breaks
      // the comparison instead of going unnoticed.
      case InputKind::Quit:
        text += "quit" + std::to_string(e.code);
        break;
      case InputKind::Wheel:
        text += "w" + std::to_string(e.notches);
        break;
      case InputKind::KeyChange:
        text += "chg";
        break;
      case InputKind::Mouse:
        text += "m" + std::to_string(e.column) + "," + std::to_string(e.row) + ":" + (e.left ? "L" : "-") +
                (e.middle ? "M" : "-") + (e.right ? "R" : "-");
        break;
    }
  }
  return text;
}

// Times are passed to the decoder as arguments, so the tests step through the timeout exactly and
// without sleeping.
const TimePoint kStart{std::chrono::seconds(1000)};

// Feeds one burst and lets the Esc timeout run out, as a user pausing would.
std::string DecodeBurst(std::string_view bytes) {
  // A new decoder for each burst keeps held mouse buttons and half-read sequences from leaking
  // into the next row.
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed(bytes, kStart, events);
  // The deadline itself already counts as expired. This call settles what is still open: a lone
  // Esc becomes a key, while a sequence cut off after its parameters is dropped.
  decoder.Expire(kStart + kEscapeTimeout, events);
  EXPECT_FALSE(decoder.Pending()) << "bytes left after the timeout";
  return Describe(events);
}

struct Case {
  const char* name;
  // A std::string rather than a pointer, since Ctrl-Space arrives as a NUL byte and needs a stored
  // length.
  std::string bytes;
  std::string expected;
};

void RunTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(DecodeBurst(c.bytes), c.expected) << c.name;
}

// Shift changes the character but not the scan code: a and A both carry 30. Enter (13:28) and
// Ctrl-J (10:36) must stay apart, while DEL and BS both mean Backspace.
TEST(InputDecoderTest, PlainCharactersCarryTheirScanCodes) {
  RunTable({
      {"a", "a", "97:30"},
      {"A", "A", "65:30"},
      {"z", "z", "122:44"},
      {"1", "1", "49:2"},
      {"0", "0", "48:11"},
      {"!", "!", "33:2"},
      {"space", " ", "32:57"},
      {"H like Up's scan", "H", "72:35"},
      {"~", "~", "126:41"},
      {"[", "[", "91:26"},
      {"several", "ab", "97:30 98:48"},
      {"Enter", "\r", "13:28"},
      {"Tab", "\t", "9:15"},
      {"Backspace as DEL", "\x7f", "8:14"},
      {"Backspace as BS", "\x08", "8:14"},
      {"Ctrl-A", "\x01", "1:30"},
      {"Ctrl-S arrives", "\x13", "19:31"},
      {"Ctrl-Q arrives", "\x11", "17:16"},
      {"Ctrl-Z", "\x1a", "26:44"},
      {"Ctrl-J", "\n", "10:36"},
      {"Ctrl-Space", std::string(1, '\0'), "0:3"},
      {"Ctrl-C is Break", "\x03", "brk"},
      {"Break between keys", "a\x03z", "97:30 brk 122:44"},
  });
}

// Different spellings must meet in one code: Home arrives as ESC [ H, ESC O H, ESC [ 1 ~ or ESC [
// 7 ~ and is 0:71 each time. Keypad Enter is the exception to the zero character, as it equals the
// plain Enter key.
TEST(InputDecoderTest, CursorAndEditingKeysOfEachTerminalFamily) {
  RunTable({
      {"xterm Up", "\x1b[A", "0:72"},
      {"xterm Down", "\x1b[B", "0:80"},
      {"xterm Right", "\x1b[C", "0:77"},
      {"xterm Left", "\x1b[D", "0:75"},
      {"xterm Home", "\x1b[H", "0:71"},
      {"xterm End", "\x1b[F", "0:79"},
      {"application Up", "\x1bOA", "0:72"},
      {"application Home", "\x1bOH", "0:71"},
      {"application End", "\x1bOF", "0:79"},
      {"VT220 Home", "\x1b[1~", "0:71"},
      {"Ins", "\x1b[2~", "0:82"},
      {"Del", "\x1b[3~", "0:83"},
      {"VT220 End", "\x1b[4~", "0:79"},
      {"PgUp", "\x1b[5~", "0:73"},
      {"PgDn", "\x1b[6~", "0:81"},
      {"rxvt Home", "\x1b[7~", "0:71"},
      {"rxvt End", "\x1b[8~", "0:79"},
      {"Shift+Tab", "\x1b[Z", "0:15"},
      {"keypad Enter", "\x1bOM", "13:28"},
  });
}

// Neither side is one even run. The numbers before the tilde skip 16 and 22 (F5 is 15, F6 is 17),
// and the scan codes jump from 68 for F10 to 133 for F11. In the Linux console form the second
// bracket must not be taken for the final byte.
TEST(InputDecoderTest, FunctionKeysOfEachTerminalFamily) {
  RunTable({
      {"xterm F1", "\x1bOP", "0:59"},
      {"xterm F2", "\x1bOQ", "0:60"},
      {"xterm F3", "\x1bOR", "0:61"},
      {"xterm F4", "\x1bOS", "0:62"},
      {"VT220 F1", "\x1b[11~", "0:59"},
      {"VT220 F4", "\x1b[14~", "0:62"},
      {"F5", "\x1b[15~", "0:63"},
      {"F6", "\x1b[17~", "0:64"},
      {"F7", "\x1b[18~", "0:65"},
      {"F8", "\x1b[19~", "0:66"},
      {"F9", "\x1b[20~", "0:67"},
      {"F10", "\x1b[21~", "0:68"},
      {"F11", "\x1b[23~", "0:133"},
      {"F12", "\x1b[24~", "0:134"},
      {"Linux console F1", "\x1b[[A", "0:59"},
      {"Linux console F5", "\x1b[[E", "0:63"},
  });
}

// The xterm modifier number is 1 plus a sum of bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta. So 5 is Ctrl,
// 9 is Meta, and 7 is Alt with Ctrl, where Alt wins: ESC [ 1 ; 7 D gives 0:155, the same as
// Alt+Left.
TEST(InputDecoderTest, ModifiedKeysGiveThePcCodes) {
  // F1 to F10 have a run of ten codes for each modifier, from 84 for Shift, 94 for Ctrl and 104
  // for Alt, so Ctrl+F10 is 94 + 9 = 103. The rxvt rows carry the modifier elsewhere: in a last
  // byte of ^, $ or @, in a lower-case letter, or as an extra Esc in front for Alt.
  RunTable({
      {"xterm Ctrl+Left", "\x1b[1;5D", "0:115"},
      {"xterm Ctrl+Right", "\x1b[1;5C", "0:116"},
      {"xterm Ctrl+Up", "\x1b[1;5A", "0:141"},
      {"xterm Ctrl+Home", "\x1b[1;5H", "0:119"},
      {"xterm Ctrl+End", "\x1b[1;5F", "0:117"},
      {"xterm Ctrl+PgUp", "\x1b[5;5~", "0:132"},
      {"xterm Ctrl+PgDn", "\x1b[6;5~", "0:118"},
      {"xterm Shift+Up is Up", "\x1b[1;2A", "0:72"},
      {"xterm Alt+Left", "\x1b[1;3D", "0:155"},
      {"xterm Alt+Del", "\x1b[3;3~", "0:163"},
      {"xterm Ctrl+Alt prefers Alt", "\x1b[1;7D", "0:155"},
      {"xterm Shift+F1", "\x1b[1;2P", "0:84"},
      {"xterm Shift+F3", "\x1b[1;2R", "0:86"},
      {"xterm Ctrl+F1", "\x1b[1;5P", "0:94"},
      {"xterm Alt+F1", "\x1b[1;3P", "0:104"},
      {"xterm Shift+F4 (SS3 form)", "\x1bO2S", "0:87"},
      {"xterm Shift+F5", "\x1b[15;2~", "0:88"},
      {"xterm Ctrl+F10", "\x1b[21;5~", "0:103"},
      {"xterm Alt+F10", "\x1b[21;3~", "0:113"},
      {"xterm Shift+F11", "\x1b[23;2~", "0:135"},
      {"xterm Ctrl+F12", "\x1b[24;5~", "0:138"},
      {"xterm Alt+F12", "\x1b[24;3~", "0:140"},
      {"xterm Meta counts as Alt", "\x1b[1;9A", "0:152"},
      {"rxvt Shift+Up", "\x1b[a", "0:72"},
      {"rxvt Ctrl+Left", "\x1bOd", "0:115"},
      {"rxvt Ctrl+Right", "\x1bOc", "0:116"},
      {"rxvt Shift+F3", "\x1b[25~", "0:86"},
      {"rxvt Shift+F10", "\x1b[34~", "0:93"},
      {"rxvt Ctrl+F1", "\x1b[11^", "0:94"},
      {"rxvt Shift+F5", "\x1b[15$", "0:88"},
      {"rxvt Ctrl+Del", "\x1b[3^", "0:147"},
      {"rxvt Ctrl+Shift+Ins takes Ctrl", "\x1b[2@", "0:146"},
      {"rxvt Alt+Up", "\x1b\x1b[A", "0:152"},
      {"rxvt Alt+F1", "\x1b\x1b[11~", "0:104"},
  });
}

// Alt gives character 0 with the key's scan code, but the digit row has codes of its own, from 120
// for Alt+1. Ctrl-C after Esc stays a Break and is not turned into an Alt key. Two Escs are two
// keys here, though with [A after them they are Alt+Up. A bracket or O with nothing behind it
// becomes an Alt key when the timeout passes.
TEST(InputDecoderTest, EscFollowedByACharacterIsAlt) {
  RunTable({
      {"Alt+a", "\x1b" "a", "0:30"},
      {"Alt+X", "\x1bX", "0:45"},
      {"Alt+1", "\x1b" "1", "0:120"},
      {"Alt+0", "\x1b" "0", "0:129"},
      {"Alt+-", "\x1b-", "0:130"},
      {"Alt+=", "\x1b=", "0:131"},
      {"Alt+;", "\x1b;", "0:39"},
      {"Alt+Backspace", "\x1b\x7f", "0:14"},
      {"Alt+Enter", "\x1b\r", "0:28"},
      {"Alt+Tab", "\x1b\t", "0:165"},
      {"Esc then Ctrl-C", "\x1b\x03", "27:1 brk"},
      {"Esc Esc", "\x1b\x1b", "27:1 27:1"},
      {"Esc then a cut-off [ is Alt+[", "\x1b[", "0:26"},
      {"Esc then a cut-off O is Alt+O", "\x1bO", "0:24"},
  });
}

// A sequence that means nothing is still consumed up to its final byte, so that its tail is not
// typed as text: ESC [ 5 z q leaves just the q. A control byte inside a sequence drops what came
// before it and is then decoded itself, which keeps Break working at any such point. Shift+F3 (ESC
// [ 1 ; 2 R) has the shape of a cursor position report, and the first number, 1, tells it from the
// reports here.
TEST(InputDecoderTest, UnknownMalformedAndCutOffSequencesLeaveNoTrace) {
  RunTable({
      {"unknown final", "\x1b[5z", ""},
      {"private reply", "\x1b[?1;2c", ""},
      {"a cursor position report below the first row", "\x1b[12;40R", ""},
      {"a cursor position report with one number", "\x1b[7R", ""},
      {"focus in", "\x1b[I", ""},
      {"tilde without number", "\x1b[~", ""},
      {"unknown tilde number", "\x1b[99~", ""},
      {"too many parameters", "\x1b[1;2;3;4;5A", ""},
      {"cut off after the parameters", "\x1b[1;5", ""},
      {"cut off after SS3 modifier", "\x1bO5", ""},
      {"overlong parameter", "\x1b[999999999~", ""},
      {"unknown sequence then a key", "\x1b[5zq", "113:16"},
      {"control byte inside a sequence is read anew", "\x1b[1\r", "13:28"},
      {"Break inside a sequence is read anew", "\x1b[1;\x03", "brk"},
      {"Linux console bad letter", "\x1b[[Zb", "98:48"},
      {"runaway sequence, final byte and all", "\x1b[" + std::string(40, '1') + "Aq", "113:16"},
  });
}

// Characters beyond ASCII come with their code page 437 byte and scan code 0: C3 A9 is é, code
// 0x82, so 130:0. A broken sequence is dropped without taking the ASCII byte after it.
TEST(InputDecoderTest, Utf8MapsToCodePage437) {
  RunTable({
      {"e acute", "\xc3\xa9", "130:0"},
      {"sharp s", "\xc3\x9f", "225:0"},
      {"box corner", "\xe2\x95\x94", "201:0"},
      {"full block", "\xe2\x96\x88", "219:0"},
      {"smiley picture", "\xe2\x98\xba", ""},  // the pictures of 1..31 are not typed characters
      {"euro has no code", "\xe2\x82\xac", ""},
      {"emoji has no code", "\xf0\x9f\x98\x80", ""},
      {"mixed", "a\xc3\xa9" "b", "97:30 130:0 98:48"},
      {"stray continuation", "\x80" "a", "97:30"},
      {"invalid lead", "\xff\xc0\xc1" "a", "97:30"},
      {"cut short by ASCII", "\xc3" "a", "97:30"},
      {"overlong", "\xe0\x80\xa9", ""},
      {"surrogate", "\xed\xa0\x80", ""},
      {"beyond Unicode", "\xf4\x90\x80\x80", ""},
      {"cut off at the end", "\xe2\x95", ""},
  });
}

// In an SGR report the low two bits name the button, 4, 8 and 16 are modifiers, 32 marks a move
// and 64 the wheel. So 77 = 64 + 8 + 4 + 1 is a notch down with Shift and Alt. The last letter
// tells a press (M) from a release (m).
TEST(InputDecoderTest, SgrMouseTracksEachButton) {
  // The decoder remembers which buttons are down between reports: with left and right held,
  // releasing the left leaves the right. Wheel notches do not touch that state. The X10 form sends
  // three raw bytes, each with 32 added, so column 10 is 42. Its release code 3 names no button.
  RunTable({
      {"left press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", "m10,5:L-- m10,5:---"},
      {"right press", "\x1b[<2;1;1M", "m1,1:--R"},
      {"middle press", "\x1b[<1;80;25M", "m80,25:-M-"},
      {"two buttons held", "\x1b[<0;3;4M\x1b[<2;3;4M\x1b[<0;3;4m", "m3,4:L-- m3,4:L-R m3,4:--R"},
      {"drag keeps the button", "\x1b[<0;3;4M\x1b[<32;7;8M", "m3,4:L-- m7,8:L--"},
      {"move with nothing down clears", "\x1b[<0;3;4M\x1b[<35;9;9M", "m3,4:L-- m9,9:---"},
      {"modifiers kept out", "\x1b[<16;2;2M", "m2,2:L--"},
      {"wheel up and down", "\x1b[<64;5;5M\x1b[<65;5;5M", "w-1 w1"},
      {"wheel with Ctrl", "\x1b[<80;5;5M", "w-1"},
      {"wheel with Shift and Alt", "\x1b[<77;5;5M", "w1"},
      {"wheel release ignored", "\x1b[<64;5;5m", ""},
      {"wheel tilted ignored", "\x1b[<66;5;5M\x1b[<67;5;5M", ""},
      {"wheel leaves the buttons", "\x1b[<0;3;4M\x1b[<65;3;4M\x1b[<0;3;4m", "m3,4:L-- w1 m3,4:---"},
      {"notches between moves", "\x1b[<35;2;2M\x1b[<65;2;2M\x1b[<35;3;3M", "m2,2:--- w1 m3,3:---"},
      {"extra buttons ignored", "\x1b[<128;5;5M", ""},
      {"zero cell ignored", "\x1b[<0;0;5M", ""},
      {"missing coordinate ignored", "\x1b[<0;5M", ""},
      {"large cells pass through", "\x1b[<0;300;120M", "m300,120:L--"},
      {"X10 press and release", std::string("\x1b[M") + char(32) + char(33 + 9) + char(33 + 4) + "\x1b[M" +
                                    char(35) + char(42) + char(37),
       "m10,5:L-- m10,5:---"},
      {"X10 wheel up", std::string("\x1b[M") + char(96) + "!!", "w-1"},
      {"X10 wheel down", std::string("\x1b[M") + char(97) + "!!", "w1"},
      {"X10 wheel tilted ignored", std::string("\x1b[M") + char(98) + "!!", ""},
  });
}

// With several modifiers the sum is 59 = 32 + 16 + 8 + 3, still a move with no button down. In X10
// form the plain move is the byte 32 + 35 = 67.
TEST(InputDecoderTest, MovesWithNoButtonDownMoveThePointer) {
  // Any-event tracking: a move is reported with 32 added to the button, 3
  // for none; modifier bits (4 Shift, 8 Alt, 16 Ctrl) stay out of it.
  RunTable({
      {"SGR move, no button", "\x1b[<35;40;12M", "m40,12:---"},
      {"SGR move with Shift", "\x1b[<39;2;3M", "m2,3:---"},
      {"SGR move with Ctrl and Alt", "\x1b[<59;2;3M", "m2,3:---"},
      {"SGR move with the middle button", "\x1b[<33;4;4M", "m4,4:-M-"},
      {"SGR move with the right button", "\x1b[<34;4;4M", "m4,4:--R"},
      {"X10 move, no button", std::string("\x1b[M") + char(32 + 35) + char(32 + 40) + char(32 + 12), "m40,12:---"},
      {"X10 move with the left button", std::string("\x1b[M") + char(32 + 32) + char(32 + 7) + char(32 + 8), "m7,8:L--"},
      {"move to a zero cell ignored", "\x1b[<35;0;3M", ""},
  });
}

// A move replaces the event before it when that is also a move from the same Feed. What makes a
// report a move is that it leaves the held buttons as they were, so the first drag after a press
// adds an event and later drags overwrite it. An ignored report adds no event and therefore does
// not separate its neighbours.
TEST(InputDecoderTest, ARunOfMovesComesOutAsItsLastOne) {
  const std::string kMove1 = "\x1b[<35;1;1M", kMove2 = "\x1b[<35;2;1M", kMove3 = "\x1b[<35;3;1M";
  RunTable({
      {"three moves", kMove1 + kMove2 + kMove3, "m3,1:---"},
      {"X10 and SGR moves", std::string("\x1b[M") + char(67) + char(33) + char(33) + kMove3, "m3,1:---"},
      {"a press stays, the moves after it collapse",
       kMove1 + "\x1b[<0;2;2M\x1b[<32;3;3M\x1b[<32;4;4M\x1b[<0;4;4m" + kMove2 + kMove3,
       "m1,1:--- m2,2:L-- m4,4:L-- m4,4:--- m3,1:---"},
      {"a second button down stays", "\x1b[<0;5;5M\x1b[<32;6;6M\x1b[<2;6;6M\x1b[<32;7;7M",
       "m5,5:L-- m6,6:L-- m6,6:L-R m7,7:L-R"},
      {"a press and release in one burst both stay", "\x1b[<0;9;9M\x1b[<0;9;9m", "m9,9:L-- m9,9:---"},
      {"a key between moves keeps both", kMove1 + "a" + kMove2 + kMove3, "m1,1:--- 97:30 m3,1:---"},
      {"Break between moves keeps both", kMove1 + "\x03" + kMove3, "m1,1:--- brk m3,1:---"},
      {"a notch of the wheel between moves keeps both", kMove1 + "\x1b[<64;5;5M" + kMove3, "m1,1:--- w-1 m3,1:---"},
      {"an ignored report does not part them", kMove1 + "\x1b[<66;5;5M" + kMove3, "m3,1:---"},
      {"a report of a button held already is a move", "\x1b[<0;1;1M\x1b[<32;2;2M\x1b[<0;3;3M", "m1,1:L-- m3,3:L--"},
  });
}

TEST(InputDecoderTest, AMoveNeverTakesThePlaceOfAnEarlierCallsEvent) {
  // The caller owns the events and may have handed them on and cleared
  // them: the next call must not write over what stands there now.
  InputDecoder decoder;
  std::vector<InputEvent> events;
  // This move lands at index 0. After the clear, the key a takes that index, so a position
  // remembered across calls would point at the wrong event.
  decoder.Feed("\x1b[<35;1;1M", kStart, events);
  events.clear();
  decoder.Feed("a\x1b[<35;2;2M", kStart + Milliseconds(5), events);
  EXPECT_EQ(Describe(events), "97:30 m2,2:---");
  // Kept events are not changed behind the caller's back either.
  decoder.Feed("\x1b[<35;3;3M", kStart + Milliseconds(10), events);
  EXPECT_EQ(Describe(events), "97:30 m2,2:--- m3,3:---");
}

TEST(InputDecoderTest, AFloodOfMovesCostsOneEventARead) {
  // As the terminal host reads: pieces of up to 4096 bytes, the events
  // handed on and cleared after each read.
  std::string flood;
  for (int i = 0; i < 100000; ++i) flood += "\x1b[<35;" + std::to_string(1 + i % 200) + ";" + std::to_string(1 + i % 60) + "M";
  InputDecoder decoder;
  std::vector<InputEvent> events;
  std::string last;
  std::size_t most = 0;
  // The cuts at 4096 bytes fall inside reports, so the decoder has to carry the started one over
  // to the next piece. With the same time passed in on each call, no timeout can break it up.
  for (std::size_t at = 0; at < flood.size(); at += 4096) {
    events.clear();
    decoder.Feed(std::string_view(flood).substr(at, 4096), kStart, events);
    most = std::max(most, events.size());
    if (!events.empty()) last = Describe(events);
  }
  EXPECT_EQ(most, 1u);
  // For i = 99999 the remainders are 199 and 39, so the pointer must end on column 200, row 40.
  EXPECT_EQ(last, "m" + std::to_string(1 + 99999 % 200) + "," + std::to_string(1 + 99999 % 60) + ":---");
  EXPECT_FALSE(decoder.Pending());
}

TEST(InputDecoderTest, LoneEscIsToldFromASequenceByTheTimeout) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed("\x1b", kStart, events);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.Deadline(), kStart + kEscapeTimeout);
  decoder.Expire(kStart + kEscapeTimeout - Milliseconds(1), events);
  EXPECT_EQ(Describe(events), "") << "still waiting just before the timeout";
  // One millisecond before the deadline the pending Esc still joins with these bytes to make the
  // Up key.
  decoder.Feed("[A", kStart + kEscapeTimeout - Milliseconds(1), events);
  EXPECT_EQ(Describe(events), "0:72") << "the rest of the sequence just in time";

  events.clear();
  decoder.Feed("\x1b", kStart, events);
  decoder.Expire(kStart + kEscapeTimeout, events);
  EXPECT_EQ(Describe(events), "27:1") << "a lone Esc at the timeout";
  EXPECT_FALSE(decoder.Pending());

  events.clear();
  decoder.Feed("\x1b", kStart, events);
  // Expire is not called in between: Feed has to check the deadline itself before it takes the new
  // bytes. It gives out the Esc first and then reads [ and A as typed characters.
  decoder.Feed("[A", kStart + kEscapeTimeout, events);
  EXPECT_EQ(Describe(events), "27:1 91:26 65:30") << "bytes after the timeout are typed keys";
}

TEST(InputDecoderTest, TheTimeoutRunsFromTheLastByte) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed("\x1b[1;", kStart, events);
  decoder.Feed("5", kStart + Milliseconds(30), events);
  // At this point 60 ms have passed since the first bytes but 30 ms since the 5. When the D comes,
  // the gap that counts is 65 - 30 = 35 ms, so the sequence completes as Ctrl+Left.
  decoder.Expire(kStart + Milliseconds(60), events);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("D", kStart + Milliseconds(65), events);
  EXPECT_EQ(Describe(events), "0:115");
}

TEST(InputDecoderTest, SequencesSplitAtEveryByteDecodeAlike) {
  // Neither stream holds a run of mouse moves. Moves collapse within one Feed, so their number
  // would depend on where the stream is cut.
  const Case streams[] = {
      {"keys", "\x1b[1;5Dx\x1bOP\xc3\xa9\x1b[<0;12;7M\x1b[<0;12;7m\x1b[24;3~\x1b\x1b[A\x1b" "a\x1b[[B",
       "0:115 120:45 0:59 130:0 m12,7:L-- m12,7:--- 0:140 0:152 0:30 0:60"},
      {"X10, UTF-8, runaway", std::string("\x1b[M") + char(32) + "*%" + "\xe2\x95\x94\r\x1b[" + std::string(50, '2') + "~k",
       "m10,5:L-- 201:0 13:28 107:37"},
  };
  for (const auto& [name, stream, whole] : streams) {
    // The uncut stream is checked first, so a failure in the loop below is due to the cut and not
    // to the expected text.
    ASSERT_EQ(DecodeBurst(stream), whole) << name;
    // Both parts have at least one byte. The cuts fall between two Escs, inside a UTF-8 character,
    // among the raw X10 bytes and in the middle of the overlong sequence, where the decoder must
    // remember that it is discarding.
    for (std::size_t split = 1; split < stream.size(); ++split) {
      InputDecoder decoder;
      std::vector<InputEvent> events;
      decoder.Feed(std::string_view(stream).substr(0, split), kStart, events);
      // The gap of 5 ms has to stay below the Esc timeout, or a cut right after an Esc would turn
      // the rest into typed keys.
      decoder.Feed(std::string_view(stream).substr(split), kStart + Milliseconds(5), events);
      decoder.Expire(kStart + Milliseconds(5) + kEscapeTimeout, events);
      EXPECT_EQ(Describe(events), whole) << name << " split at " << split;
    }
  }
}

}  // namespace
