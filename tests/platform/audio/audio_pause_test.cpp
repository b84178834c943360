// The audio device runs only while something sounds: no callback runs
// after the output has opened or once the speaker is off and the last
// buffer has played out, a tone or an added voice starts it at once, and
// pausing never cuts off a tone that has not been heard yet. Real time on
// SDL's dummy and disk drivers, with margins wide enough for a busy machine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/sound_capture.h"
#include "platform/machine/console.h"
#include "platform/machine/pump.h"
#include "platform/machine/scripted_host.h"

namespace {

using std::chrono::milliseconds;

void Quiet(std::int32_t*, int, int) {}

// Calls AudioUpkeep, as the terminal host's waits do, until the device
// pauses; false if it has not within five seconds.
bool UpkeepUntilPaused() {
  const TimePoint giveUp = Clock::now() + std::chrono::seconds(5);
  while (!AudioPaused() && Clock::now() < giveUp) {
    AudioUpkeep();
    std::this_thread::sleep_for(milliseconds(2));
  }
  return AudioPaused();
}

bool CallbacksRun() {
  const std::uint64_t before = AudioCallbacks();
  const TimePoint giveUp = Clock::now() + std::chrono::seconds(5);
  while (AudioCallbacks() < before + 2 && Clock::now() < giveUp) std::this_thread::sleep_for(milliseconds(2));
  return AudioCallbacks() >= before + 2;
}

// No callback for three buffers' time and more, with upkeep going on.
bool NoCallbacksFor(milliseconds stretch) {
  const std::uint64_t before = AudioCallbacks();
  const TimePoint end = Clock::now() + stretch;
  while (Clock::now() < end) {
    AudioUpkeep();
    std::this_thread::sleep_for(milliseconds(2));
  }
  return AudioCallbacks() == before;
}

class AudioPauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioSpeakerOff();
    ASSERT_TRUE(OpenAudio());
  }
  void TearDown() override { CloseAudio(); }
  ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
};

TEST_F(AudioPauseTest, NoCallbackRunsWhileNothingSounds) {
  ASSERT_TRUE(UpkeepUntilPaused()) << "the device runs on after the opening with nothing to play";
  EXPECT_TRUE(NoCallbacksFor(milliseconds(60))) << "callbacks ran while paused";

  AudioSpeakerTone(440);
  EXPECT_FALSE(AudioPaused());
  EXPECT_TRUE(CallbacksRun()) << "a tone did not start the device";
  AudioUpkeep();
  EXPECT_FALSE(AudioPaused()) << "paused while the tone sounds";

  AudioSpeakerOff();
  ASSERT_TRUE(UpkeepUntilPaused()) << "the device runs on after the tone";
  EXPECT_TRUE(NoCallbacksFor(milliseconds(60))) << "callbacks ran while paused";

  // Again: a pause is no end.
  AudioSpeakerTone(880);
  EXPECT_TRUE(CallbacksRun()) << "a tone after a pause did not start the device";
  AudioSpeakerOff();
  EXPECT_TRUE(UpkeepUntilPaused());
}

TEST_F(AudioPauseTest, AnAddedVoiceCountsAsSoundingUntilItIsRemoved) {
  ASSERT_TRUE(AddAudioVoice(Quiet));
  EXPECT_FALSE(AudioPaused());
  EXPECT_TRUE(CallbacksRun()) << "an added voice did not start the device";
  // It renders nothing, and still the device runs for it.
  const TimePoint end = Clock::now() + milliseconds(60);
  while (Clock::now() < end) {
    AudioUpkeep();
    std::this_thread::sleep_for(milliseconds(2));
  }
  EXPECT_FALSE(AudioPaused()) << "paused under an added voice";
  RemoveAudioVoice(Quiet);
  EXPECT_TRUE(UpkeepUntilPaused()) << "the device runs on after the voice went";
  EXPECT_TRUE(NoCallbacksFor(milliseconds(60)));
}

// Waits of the pump alone, nothing calling AudioUpkeep itself, until the
// device pauses; false if it has not within five seconds.
bool PumpUntilPaused(Host& host) {
  const TimePoint giveUp = Clock::now() + std::chrono::seconds(5);
  while (!AudioPaused() && Clock::now() < giveUp) {
    PumpStep(host.Now() + milliseconds(1));
    std::this_thread::sleep_for(milliseconds(2));
  }
  return AudioPaused();
}

TEST_F(AudioPauseTest, ThePumpsWaitsPauseTheDeviceEachTimeItIsOpened) {
  ScriptedHost host;
  InstallHost(&host);
  StartConsole();
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    if (opening == 2) {
      CloseAudio();
      PumpStep(host.Now() + milliseconds(1));  // a wait with the output closed
      ASSERT_TRUE(OpenAudio());
    }
    AudioSpeakerTone(440);
    ASSERT_TRUE(CallbacksRun());
    AudioSpeakerOff();
    EXPECT_TRUE(PumpUntilPaused(host)) << "the pump's waits leave the device running after the tone";
  }
}

TEST(AudioPauseOutputTest, ATonePausedRightAfterItEndsIsStillHeard) {
  // Tones far shorter than a buffer, each followed at once by upkeep that
  // would pause the device: every one is heard, at its pitch. The pitches
  // are high enough that even a tone the mix places a millisecond short
  // holds enough waves to measure.
  const Capture capture = CaptureOutput([] {
    AudioSpeakerOff();
    for (unsigned hz : {1500u, 3000u, 4500u}) {
      std::this_thread::sleep_for(milliseconds(60));
      AudioSpeakerTone(hz);
      AudioUpkeep();
      std::this_thread::sleep_for(milliseconds(4));
      AudioSpeakerOff();
      UpkeepUntilPaused();
    }
    std::this_thread::sleep_for(milliseconds(60));
  });
  ASSERT_TRUE(capture.opened);
  const std::vector<SoundSegment> segments = Segments(capture.left, capture.rate);
  std::vector<double> heard;
  for (const SoundSegment& s : segments) {
    if (s.hz != 0) heard.push_back(s.hz);
  }
  ASSERT_EQ(heard.size(), 3u) << Describe(segments);
  EXPECT_NEAR(heard[0], 1500, 75) << Describe(segments);
  EXPECT_NEAR(heard[1], 3000, 150) << Describe(segments);
  EXPECT_NEAR(heard[2], 4500, 225) << Describe(segments);
}

}  // namespace
