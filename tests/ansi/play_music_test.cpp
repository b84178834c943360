#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ansi/music_state.h"
#include "ansi/play_music.h"
#include "platform/audio/sound_capture.h"
#include "support/scripted_console.h"

namespace {

struct Case {
  const char* text;
  const char* heard;
};

class PlayMusicTest : public ScriptedConsoleTest {
 protected:
  void ExpectHeard(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Heard(c.text), c.heard) << "music text \"" << c.text << "\"";
  }

  // Plays `text` and tells what the speaker did, as "hz:ms" for every tone
  // and "-:ms" for every stretch of silence, on the virtual clock.
  std::string Heard(const std::string& text) {
    const std::size_t firstRecord = host.tones.size();
    const Milliseconds start = host.Elapsed();
    PlayMusic(text);
    const Milliseconds end = host.Elapsed();
    std::ostringstream heard;
    Milliseconds at = start;
    unsigned hz = 0;
    auto close = [&](Milliseconds until) {
      if (until > at) heard << (heard.tellp() > 0 ? " " : "") << (hz == 0 ? "-" : std::to_string(hz)) << ":" << (until - at).count();
      at = until;
    };
    for (std::size_t i = firstRecord; i < host.tones.size(); ++i) {
      close(host.tones[i].at);
      hz = host.tones[i].hz;
    }
    close(end);
    EXPECT_EQ(hz, 0u) << text << ": the speaker is left on";
    return heard.str();
  }
};

// C 256, C+ 271, D 287, E 323, F 342, G 384, A 431, B 483 in octave 4.
TEST_F(PlayMusicTest, ArticulationShapesSoundAndSilence) {
  ExpectHeard({
                  {"T120 MN L4 C", "256:437 -:62"},
                  {"T120 ML L4 C", "256:500"},
                  {"T120 MS L4 C", "256:375 -:125"},
                  // The length was made under ML; the silence follows MS.
                  {"T120 ML L4 MS C", "256:500 -:166"},
                  {"t120 ml l4 ms c", "256:500 -:166"},
                  // ML keeps the length made under MN, and nothing separates the notes.
                  {"ML C D", "256:437 287:437"},
              });
}

TEST_F(PlayMusicTest, NoteLengthsAndDots) {
  ExpectHeard({
                  {"T120 MN L4 C8 D", "256:218 -:31 287:437 -:62"},
                  {"T120 MN C4.", "256:655 -:93"},
                  {"C..", "256:764 -:109"},
                  {"C16", "256:109 -:15"},
                  {"C64", "256:27 -:3"},
                  // Three digits: the third is a command of its own, ignored.
                  {"C645", "256:27 -:3"},
                  {"C65", "256:437 -:62"},
                  {"C0", "256:437 -:62"},
                  {"C00", "256:437 -:62"},
                  // The dots come after the length: the 8 is ignored.
                  {"A.8", "431:655 -:93"},
                  {"C8.", "256:327 -:46"},
              });
}

TEST_F(PlayMusicTest, SharpsAndFlatsStayInTheirOctave) {
  ExpectHeard({
                  {"E+", "323:437 -:62"},
                  {"B+", "483:437 -:62"},
                  {"C-", "256:437 -:62"},
                  {"F-", "342:437 -:62"},
                  {"C+", "271:437 -:62"},
                  {"D-", "271:437 -:62"},
                  {"C+8", "271:218 -:31"},
                  {"C#", "256:437 -:62"},
              });
}

TEST_F(PlayMusicTest, TempoIsClampedAndBakedIntoTheNextLength) {
  ExpectHeard({
                  {"T99 L4 C", "256:530 -:75"},
                  {"T20 L4 C", "256:1640 -:234"},   // T20 counts as T32
                  {"T300 L4 C", "256:205 -:29"},    // T300 counts as T255
                  {"T5 L4 C", "256:437 -:62"},      // one digit: no change
                  {"T1234 L4 C", "256:426 -:60"},   // T123, and the 4 is ignored
                  {"T031 L64 C", "256:105 -:15"},   // three digits are limited from above only
                  {"T000 L4 C", "256:437 -:62"},    // tempo 0 is refused
                  {"T60 C", "256:437 -:62"},        // the current length keeps its tempo
                  {"T60 C4", "256:875 -:125"},      // a note's own length uses the new one
                  {"T112 L1 C", "256:1875 -:267"},  // 1875 exactly, not a hair below
                  {"T", ""},
              });
}

TEST_F(PlayMusicTest, OctavesStepWithinOneToSeven) {
  ExpectHeard({
                  {"O3 O+ O+ O+ O+ O+ C", "2048:437 -:62"},
                  {"O2 O- O- O- C", "32:437 -:62"},
                  {"O9 C", "256:437 -:62"},
                  {"O0 C", "256:437 -:62"},
                  {"O1B", "60:437 -:62"},
                  {"o7b", "3866:437 -:62"},
                  {"O5A", "861:437 -:62"},
                  {"O", ""},
              });
}

TEST_F(PlayMusicTest, TheLetterAfterMIsTakenWhateverItIs) {
  ExpectHeard({
                  {"MF C", "256:437 -:62"},
                  {"MB C", "256:437 -:62"},
                  {"MC", ""},
                  {"MCD", "287:437 -:62"},
                  {"M", ""},
              });
}

TEST_F(PlayMusicTest, InvalidLengthsChangeNothingAndPausesAreSilent) {
  ExpectHeard({
                  {"L0 C", "256:437 -:62"},
                  {"L00 C", "256:437 -:62"},
                  {"L65 C", "256:437 -:62"},
                  {"L8 C", "256:218 -:31"},
                  {"P0 C", "256:437 -:62"},
                  {"P65", ""},
                  {"P4 C", "-:437 256:437 -:62"},
                  {"ML P4", "-:500"},
                  {"P", ""},
                  {"XYZ #!? 123", ""},
              });
}

TEST_F(PlayMusicTest, OnlyTheFirst255CharactersCount) {
  // A note in the last place still plays: its operands are missing.
  EXPECT_EQ(Heard(std::string(254, ' ') + "C"), "256:437 -:62");
  EXPECT_EQ(Heard(std::string(253, ' ') + "C8"), "256:218 -:31");
  EXPECT_EQ(Heard(std::string(254, ' ') + "C8"), "256:437 -:62");
  EXPECT_EQ(Heard(std::string(255, ' ') + "C"), "");
}

TEST_F(PlayMusicTest, EveryTextStartsAtT120O4L4MN) {
  EXPECT_EQ(Heard("O6 T255 MS L64 C"), "1024:11 -:3");
  EXPECT_EQ(Heard("C"), "256:437 -:62");
  const MusicState fresh = FreshMusicState();
  EXPECT_EQ(fresh.tempo, 30.0);
  EXPECT_EQ(fresh.octave, 4);
  EXPECT_EQ(fresh.length, 437u);
  EXPECT_EQ(fresh.articulation, 0.875);
}

// Esc stops the rest of a tune at once and stays in the buffer for the
// display; other keys wait until the tune has ended.
TEST_F(PlayMusicTest, EscStopsTheRestOfATuneAndOtherKeysWait) {
  struct KeyCase {
    const char* what;
    const char* text;
    int keyAt;  // ms after the tune starts; -1: the key waits before it
    std::uint8_t key;
    const char* heard;
    int returnsAt;
  };
  const KeyCase cases[] = {
      {"Esc during the second note", "T120 L4 C D E", 600, 27, "256:437 -:62 287:101", 600},
      {"Esc during a silence", "T120 L4 C D E", 450, 27, "256:437 -:13", 450},
      {"Esc during a pause", "P4 C", 200, 27, "-:200", 200},
      {"Esc typed before the tune", "T120 L4 C D E", -1, 27, "", 0},
      {"another key waits for the end", "T120 L4 C D E", 600, 'x', "256:437 -:62 287:437 -:62 323:437 -:62", 1497},
      {"an extended key waits too", "T120 L4 C D", 100, 0, "256:437 -:62 287:437 -:62", 998},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    host.Advance(Milliseconds(1000));
    const Milliseconds start = host.Elapsed();
    if (c.keyAt < 0) {
      host.Key(c.key, c.key == 0 ? 75 : 0);
      ASSERT_TRUE(KeyWaiting());
    } else {
      host.KeyAt(start + Milliseconds(c.keyAt), c.key, c.key == 0 ? 75 : 0);
    }
    EXPECT_EQ(Heard(c.text), c.heard);
    EXPECT_EQ(host.Elapsed() - start, Milliseconds(c.returnsAt));
    ASSERT_TRUE(KeyWaiting()) << "the key is left for the display";
    EXPECT_EQ(ReadKeyCode(), c.key);
    if (c.key == 0) {
      EXPECT_EQ(ReadKeyCode(), 75);
    }
    EXPECT_FALSE(KeyWaiting());
  }
}

// A tune can last for hours (T001 L1 and long runs of dots); Ctrl-C still
// ends the program within a tenth of a second of being pressed.
TEST_F(PlayMusicTest, BreakDuringALongNoteEndsTheProgramAtOnce) {
  std::string tune = "MF T001 L1 ML";
  while (tune.size() < 250) tune += " C........";
  host.BreakAt(Milliseconds(5000));
  try {
    PlayMusic(tune);
    FAIL() << "the tune played to its end";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 255);
  }
  EXPECT_GE(host.Elapsed(), Milliseconds(5000));
  EXPECT_LE(host.Elapsed(), Milliseconds(5100));
}

TEST(MusicArithmeticTest, FrequenciesAndLengthValues) {
  const struct {
    int octave, semitone;
    unsigned hz;
  } frequencies[] = {{1, 0, 32}, {1, 11, 60}, {4, 0, 256}, {4, 9, 431}, {7, 0, 2048}, {7, 11, 3866}};
  for (const auto& f : frequencies) EXPECT_EQ(NoteFrequency(f.octave, f.semitone), f.hz) << f.octave << "/" << f.semitone;

  // Lengths whose true value is a whole number stay whole, even when the
  // double arithmetic lands a hair below it.
  const struct {
    double tempo, articulation;
    int n;
    unsigned ms;
  } lengths[] = {{30, 0.875, 4, 437}, {112 / 4.0, 0.875, 1, 1875}, {0.25, 0.875, 7, 30000}, {30, 1.0, 1, 2000}, {63.75, 0.75, 64, 11},
                 {0.25, 1.0, 1, 240000}, {30, 0.75, 3, 500}};
  for (const auto& l : lengths) {
    MusicState state;
    state.tempo = l.tempo;
    state.articulation = l.articulation;
    EXPECT_EQ(LengthValue(state, l.n), l.ms) << "tempo " << l.tempo << " n " << l.n;
  }
}

// The whole road: the music text through the console and the audio output
// to the samples SDL's disk driver wrote, on the real clock.
TEST(PlayMusicAudioTest, ATuneIsHeardWithItsPitchesLengthsAndSilences) {
  RealClockHost host;
  InstallHost(&host);
  StartConsole();
  const Capture capture = CaptureOutput([] {
    DelayMs(50);
    PlayMusic("T120 L8 MN C E G");
    // The capture goes on past the tune, so that its last silence is there
    // whole however the driver's closing writes fall.
    DelayMs(100);
  });
  InstallHost(nullptr);
  ASSERT_TRUE(capture.opened);
  ASSERT_EQ(capture.driver, "disk");
  auto segments = InRealTime(Segments(capture.left, capture.rate), capture.pace);
  SCOPED_TRACE("heard " + Describe(segments) + "at the driver's pace " + std::to_string(capture.pace));
  ::testing::Test::RecordProperty("heard", Describe(segments) + "pace " + std::to_string(capture.pace));
  ASSERT_FALSE(segments.empty());
  ASSERT_EQ(segments.front().hz, 0);
  segments.erase(segments.begin());
  const std::vector<SoundSegment> expected = {{256, 218}, {0, 31}, {323, 218}, {0, 31}, {384, 218}, {0, 31}};
  ASSERT_EQ(segments.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(segments[i].hz, expected[i].hz, 0.03 * expected[i].hz) << "segment " << i;
    if (i + 1 < expected.size()) {
      EXPECT_NEAR(segments[i].ms, expected[i].ms, 30) << "segment " << i;
    }
  }
  EXPECT_GE(segments.back().ms, 20) << "the last silence runs to the end of the capture";
}

}  // namespace
