/*
 * Runs the volume dialog against scripted keys and clicks on a virtual clock, then checks the
 * volume left in the caller's variable, the scale drawn on row 10 and, for keys, the time spent.
 * The conversions between a volume of 0 to 255 and a percentage are tested on their own first,
 * since the dialog tests rely on them for expected values. Input has to be scripted before
 * ChangeModVolume is called, because the call returns only when the dialog closes. The last test
 * listens to the mixer instead of the screen.
 */
#include "music/change_mod_volume.h"

#include <gtest/gtest.h>

#include "mouse/mouse.h"
#include "music/music_dialog_support.h"
#include "platform/audio/audio_mixer.h"
#include "state/program_settings.h"

namespace {

constexpr std::uint8_t kDot = 249, kLeftHalf = 221, kRightHalf = 222;

class ChangeModVolumeTest : public MusicDialogTest {
 protected:
  // Assigning a new host throws away the scripted input and the clock, so a table case calls this
  // first and only then turns the mouse on and scripts its events.
  void Fresh() {
    StopModule();
    host = ScriptedHost();
    ScriptedConsoleTest::SetUp();
  }
  // Keys at `at` ms and on, one each 200 ms; extended keys as 0 + scan.
  void Keys(std::initializer_list<std::uint8_t> scans, int at = 0) {
    for (std::uint8_t scan : scans) {
      // Esc and Enter are plain characters; everything else in the list goes out as an extended
      // key.
      if (scan == 27 || scan == 13) {
        host.KeyAt(Milliseconds(at), scan);
      } else {
        host.ExtendedKeyAt(Milliseconds(at), scan);
      }
      at += 200;
    }
  }
};

constexpr std::uint8_t kEsc = 27, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79, kPgUp = 73, kPgDn = 81, kEnter = 13;

// The scale's cells: the marker where `percent` puts it, dots elsewhere.
void ExpectScale(int percent) {
  // Each cell covers two percent, so the 51 columns from 15 to 65 hold 0 to 100. The half block
  // tells the two apart: 98 and 99 both land on column 64, the even one as the left half and the
  // odd one as the right.
  const int marker = 15 + percent / 2;
  for (int column = 15; column <= 65; ++column) {
    if (column == marker) {
      EXPECT_EQ(CharacterAt(column, 10), percent % 2 == 0 ? kLeftHalf : kRightHalf) << "marker at " << column;
      EXPECT_EQ(AttributeAt(column, 10) & 0x0F, 13);
    } else {
      EXPECT_EQ(CharacterAt(column, 10), kDot) << "column " << column;
      EXPECT_EQ(AttributeAt(column, 10) & 0x0F, 15) << "column " << column;
    }
  }
}

TEST(VolumeConversionTest, PercentAndVolumeConvertExactly) {
  struct Case {
    int volume, percent;
  };
  for (const Case c : {Case{255, 100}, Case{128, 50}, Case{3, 1}, Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{127, 50}}) {
    EXPECT_EQ(VolumePercent(c.volume), c.percent) << c.volume;
  }
  // Halves round up: 50 % is 127.5 and gives 128, 10 % is 25.5 and gives 26. The way back is not
  // exact, as 100 reads as 39 % and 39 % gives 99.
  for (const Case c : {Case{255, 100}, Case{128, 50}, Case{26, 10}, Case{3, 1}, Case{0, 0}, Case{252, 99}, Case{5, 2}}) {
    EXPECT_EQ(PercentVolume(c.percent), c.volume) << c.percent;
  }
  // No volume falls exactly between two percentages, so the comparison does not depend on how
  // lround treats halves.
  for (int volume = 0; volume <= 255; ++volume) {
    EXPECT_EQ(VolumePercent(volume), static_cast<int>(std::lround(100.0 * volume / 255))) << volume;
  }
}

TEST_F(ChangeModVolumeTest, KeysMoveTheMarkerAndEnterOrEscEnds) {
  struct Case {
    const char* name;
    unsigned start;
    std::vector<std::uint8_t> keys;
    int percentShown;
    unsigned stored;
    int endsAt;  // virtual ms of the last key plus the moves' pauses
  };
  // PgUp and PgDn move by ten and are refused, not clamped, when the step would pass an end: 242
  // opens at 95 % and stays there. After Esc the marker still shows where the keys left it, while
  // the stored volume is the one at entry.
  const Case cases[] = {
      {"Enter keeps 255", 255, {kEnter}, 100, 255, 0},
      {"Left from 100 stores 252", 255, {kLeft, kEnter}, 99, 252, 200},
      {"Right at 100 does nothing", 255, {kRight, kEnter}, 100, 255, 200},
      {"Home then Enter stores 0", 255, {kHome, kEnter}, 0, 0, 200},
      {"Left at 0 does nothing", 0, {kLeft, kEnter}, 0, 0, 200},
      {"End from 0 stores 255", 0, {kEnd, kEnter}, 100, 255, 200},
      {"50 % stores 128", 255, {kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kEnter}, 50, 128, 1000},
      {"10 % stores 26", 0, {kPgUp, kEnter}, 10, 26, 200},
      {"PgUp at 95 % does nothing", 242, {kPgUp, kEnter}, 95, PercentVolume(95), 200},
      {"PgDn at 5 % does nothing", 13, {kPgDn, kEnter}, 5, PercentVolume(5), 200},
      {"Esc keeps the volume at entry", 200, {kHome, kRight, kEsc}, 1, 200, 400},
      {"a volume of 3 opens at 1 %", 3, {kEnter}, 1, 3, 0},
      {"the letters act as the keys", 255, {'K', 'K', 'M', kEnter}, 99, 252, 600},
      {"other keys do nothing", 255, {'k', 'x', 59, kEnter}, 100, 255, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    int at = 0;
    for (std::uint8_t key : c.keys) {
      if (key >= 'A' && key <= 'z') {
        host.KeyAt(Milliseconds(at), key);
      } else {
        Keys({key}, at);
      }
      // The 200 ms spacing is longer than the 125 ms pause of a move, so pauses do not add up from
      // key to key.
      at += 200;
    }
    unsigned volume = c.start;
    ChangeModVolume(volume);
    EXPECT_EQ(volume, c.stored);
    ExpectScale(c.percentShown);
    // A dialog that closed early would leave keys unread in the script.
    EXPECT_TRUE(host.ScriptDone());
    EXPECT_LE(host.Elapsed(), Milliseconds(c.endsAt + 130)) << "a move waits 125 ms, no more";
  }
}

TEST_F(ChangeModVolumeTest, AMoveWaitsAnEighthOfASecondAndAMoveThatCannotBeDoesNot) {
  unsigned volume = 255;
  // All three keys are ready at once, so the elapsed time is the sum of the pauses alone; a pause
  // after the refused Right would make it 250 ms.
  for (std::uint8_t scan : {kRight, kLeft}) host.ExtendedKeyAt(Milliseconds(0), scan);
  host.KeyAt(Milliseconds(0), kEnter);
  ChangeModVolume(volume);
  // Right at 100 % does nothing, not even the wait; Left waits 125 ms.
  EXPECT_EQ(host.Elapsed(), Milliseconds(125));
  EXPECT_EQ(volume, 252u);
}

TEST_F(ChangeModVolumeTest, ClicksOnTheLegendAndTheScale) {
  struct Case {
    const char* name;
    unsigned start;
    int column, row;
    unsigned stored;
    int percentShown;
    bool endsByClick;
  };
  // A click on the scale stores two percent per column from 15, so column 40 is 50 % and 128. It
  // closes the dialog without redrawing the marker, which is why percentShown stays at the opening
  // value.
  const Case cases[] = {
      {"the scale at column 40 stores 128", 255, 40, 10, 128, 100, true},
      {"the scale at column 15 stores 0", 255, 15, 10, 0, 100, true},
      {"the scale at column 65 stores 255", 0, 65, 10, 255, 0, true},
      {"ESC keeps the volume", 100, 57, 15, 100, VolumePercent(100), true},
      // 100 is 39 %, and 39 % is 99.
      {"ENTER saves the volume of the percentage", 100, 55, 16, 99, VolumePercent(100), true},
      {"HOME", 255, 30, 15, 0, 0, false},
      {"END", 0, 31, 16, 255, 100, false},
      {"PgUp", 0, 40, 15, 26, 10, false},
      {"PgDn", 255, 43, 16, PercentVolume(90), 90, false},
      {"the right arrow", 0, 18, 15, 3, 1, false},
      {"the left arrow", 255, 17, 16, 252, 99, false},
      {"beside the scale", 128, 66, 10, 128, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    SetMouseEnabled(true);
    host.MouseAt(Milliseconds(100), c.column, c.row, true);
    // The release comes within the 125 ms pause of the first step, so a click on an arrow counts
    // as one step.
    host.MouseAt(Milliseconds(150), c.column, c.row, false);
    // Where the click itself must close the dialog, no Enter is scripted that could close it
    // instead.
    if (!c.endsByClick) host.KeyAt(Milliseconds(1000), kEnter);
    unsigned volume = c.start;
    ChangeModVolume(volume);
    EXPECT_EQ(volume, c.stored);
    ExpectScale(c.percentShown);
  }
}

TEST_F(ChangeModVolumeTest, AButtonHeldOnAnArrowStepsEveryEighthOfASecond) {
  SetMouseEnabled(true);
  host.MouseAt(Milliseconds(100), 18, 15, true);
  host.MouseAt(Milliseconds(100 + 1000), 18, 15, false);
  host.KeyAt(Milliseconds(2000), kEnter);
  unsigned volume = 0;
  ChangeModVolume(volume);
  const int percent = VolumePercent(static_cast<int>(volume));
  // Holding for 1000 ms at 125 ms a step gives about 8 steps from 0; one either way is allowed for
  // when the press and release are noticed.
  EXPECT_GE(percent, 7);
  EXPECT_LE(percent, 9);
}

TEST_F(ChangeModVolumeTest, ThePlayingModuleTakesTheStoredVolumeWhenTheDialogCloses) {
  WriteModule("song.mod");
  std::uint16_t result = 99;
  LoadAndPlayModule("song.mod", kSoundBlasterDevice, 8000, 0, kLoopForever, result);
  ASSERT_EQ(result, kModulePlaying);
  auto peak = [] {
    std::vector<std::int16_t> out(2 * 480);
    int loudest = 0;
    // The first 40 ms may still ramp from the volume before.
    for (int b = 0; b < 8; ++b) {
      MixVoices(out.data(), AudioWindow{TimePoint{}, std::chrono::milliseconds(10), 480, 48000});
      if (b < 4) continue;
      for (auto s : out) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    }
    return loudest;
  };
  // Without sound at the start, the silent cases below would prove nothing.
  ASSERT_GT(peak(), 300);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
    bool heard;
  };
  const Case cases[] = {{"Home and Enter: silent", {kHome, kEnter}, false},
                        {"End and Esc: the volume at entry, 0", {kEnd, kEsc}, false},
                        {"End and Enter: heard again", {kEnd, kEnter}, true}};
  // The volume carries over from case to case, so their order matters: the first leaves 0, which
  // Esc restores in the second and End replaces in the third.
  unsigned volume = 255;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The host is kept here so that the module plays on, and key times therefore count from the
    // present moment.
    int at = static_cast<int>(host.Elapsed().count()) + 100;
    for (std::uint8_t key : c.keys) {
      Keys({key}, at);
      at += 200;
    }
    ChangeModVolume(volume);
    EXPECT_EQ(peak() > 300, c.heard);
  }
}

}  // namespace
