#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/sound_capture.h"
#include "platform/machine/console.h"
#include "support/library_refused.h"

namespace {

using std::chrono::milliseconds;

constexpr int kRate = 48000;
const TimePoint kT0 = TimePoint{} + std::chrono::hours(1);

// The mixer on its own: windows of made-up real time, no device.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SpeakerVoiceChange(0, TimePoint{});
    ResetSpeakerVoice();
  }
  void TearDown() override { SetUp(); }

  // Mixes `length` of sound starting at kT0 + `from` in buffers of
  // `bufferFrames`, and returns the left channel.
  std::vector<std::int16_t> Mix(milliseconds length, int bufferFrames = 480, milliseconds from = milliseconds(0)) {
    const int frames = static_cast<int>(length.count() * kRate / 1000);
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> buffer(2 * bufferFrames);
    for (int done = 0; done < frames; done += bufferFrames) {
      const AudioWindow window{kT0 + from + std::chrono::nanoseconds(1'000'000'000LL * done / kRate),
                               std::chrono::nanoseconds(1'000'000'000LL * bufferFrames / kRate), bufferFrames, kRate};
      MixVoices(buffer.data(), window);
      for (int i = 0; i < bufferFrames; ++i) {
        EXPECT_EQ(buffer[2 * i], buffer[2 * i + 1]) << "the speaker sounds the same on both sides";
        left.push_back(buffer[2 * i]);
      }
    }
    return left;
  }
};

void ExpectSegments(const std::vector<SoundSegment>& actual, const std::vector<SoundSegment>& expected,
                    double hzTolerance, double msTolerance) {
  ASSERT_EQ(actual.size(), expected.size()) << "heard " << Describe(actual) << "\nwanted " << Describe(expected);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].hz == 0) {
      EXPECT_EQ(actual[i].hz, 0) << "segment " << i << ": " << Describe(actual);
    } else {
      EXPECT_NEAR(actual[i].hz, expected[i].hz, hzTolerance * expected[i].hz) << "segment " << i << ": " << Describe(actual);
    }
    if (expected[i].ms >= 0) {
      EXPECT_NEAR(actual[i].ms, expected[i].ms, msTolerance) << "segment " << i << ": " << Describe(actual);
    }
  }
}

TEST_F(MixerTest, ChangesLandWhereTheirTimeFallsInsideOneBuffer) {
  // One buffer of 100 ms: the tone starts 20 ms in and stops 50 ms later,
  // with no buffer boundary anywhere near either change.
  SpeakerVoiceChange(1000, kT0 + milliseconds(20));
  SpeakerVoiceChange(0, kT0 + milliseconds(70));
  const auto samples = Mix(milliseconds(100), 4800);
  ExpectSegments(Segments(samples, kRate), {{0, 20}, {1000, 50}, {0, 30}}, 0.002, 0.05);
  EXPECT_EQ(samples[959], 0);
  EXPECT_EQ(samples[960 + 5], kSpeakerLevel) << "a tone starts on its high half";
}

TEST_F(MixerTest, ATwoMillisecondToneInsideATenMillisecondBufferSounds) {
  SpeakerVoiceChange(2000, kT0 + milliseconds(2));
  SpeakerVoiceChange(0, kT0 + milliseconds(4));
  const auto samples = Mix(milliseconds(10));
  // Samples 96 to 191 are the tone's; inside it only the middle sample of
  // an edge is zero.
  std::vector<std::size_t> sounding;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) sounding.push_back(i);
  }
  ASSERT_FALSE(sounding.empty());
  EXPECT_GE(sounding.front(), 96u);
  EXPECT_LE(sounding.front(), 97u) << "the first sample of a tone is the middle of its first edge";
  EXPECT_GE(sounding.back(), 186u);
  EXPECT_LT(sounding.back(), 192u);
  EXPECT_GE(sounding.size(), 86u);
}

TEST_F(MixerTest, ToneChangesWithoutAnOffAreHeardAsTwoTonesAcrossBuffers) {
  SpeakerVoiceChange(440, kT0 + milliseconds(10));
  SpeakerVoiceChange(880, kT0 + milliseconds(215));
  SpeakerVoiceChange(0, kT0 + milliseconds(415));
  ExpectSegments(Segments(Mix(milliseconds(500)), kRate), {{0, 10}, {440, 205}, {880, 200}, {0, 85}}, 0.005, 2.5);
}

TEST_F(MixerTest, FrequenciesOverTheMusicRangeAreExact) {
  for (unsigned hz : {32u, 60u, 256u, 431u, 2048u, 3866u}) {
    SpeakerVoiceChange(hz, kT0);
    SpeakerVoiceChange(0, kT0 + milliseconds(1000));
    const auto segments = Segments(Mix(milliseconds(1000)), kRate);
    ASSERT_EQ(segments.size(), 1u) << hz << " Hz: " << Describe(segments);
    EXPECT_NEAR(segments[0].hz, hz, 0.002 * hz);
    SetUp();
  }
}

TEST_F(MixerTest, TonesAtOrAboveHalfTheRateAreSilent) {
  for (unsigned hz : {24000u, 30000u, 1000000u}) {
    SpeakerVoiceChange(hz, kT0);
    for (std::int16_t s : Mix(milliseconds(20))) ASSERT_EQ(s, 0) << hz << " Hz";
    SetUp();
  }
}

TEST_F(MixerTest, WhenNoBufferWasMixedForLongTheLastChangeWins) {
  struct Case {
    unsigned last;
  };
  for (const Case c : {Case{500}, Case{0}}) {
    for (int i = 0; i < 3000; ++i) SpeakerVoiceChange(i % 2 == 0 ? 700 : 0, kT0 - milliseconds(10));
    SpeakerVoiceChange(c.last, kT0 - milliseconds(5));
    const auto segments = Segments(Mix(milliseconds(200)), kRate);
    ASSERT_EQ(segments.size(), 1u) << Describe(segments);
    EXPECT_NEAR(segments[0].hz, c.last, 0.01 * c.last);
    SetUp();
  }
}

std::atomic<int> gVoiceCalls{0};
void SteadyVoice(std::int32_t* mix, int frames, int) {
  ++gVoiceCalls;
  for (int i = 0; i < 2 * frames; ++i) mix[i] += 30000;
}
void OtherVoice(std::int32_t*, int, int) {}

TEST_F(MixerTest, AddedVoicesAreSummedWithTheSpeakerAndClippedOnce) {
  ASSERT_TRUE(AddAudioVoice(SteadyVoice));
  SpeakerVoiceChange(100, kT0);
  const auto mixed = Mix(milliseconds(10));
  EXPECT_EQ(mixed[10], 32767) << "30000 + 6000 clips at the top";
  EXPECT_EQ(mixed[300], 30000 - kSpeakerLevel) << "the low half is 30000 - 6000";
  RemoveAudioVoice(SteadyVoice);
  const auto alone = Mix(milliseconds(10), 480, milliseconds(10));
  EXPECT_EQ(alone[10], kSpeakerLevel);
  EXPECT_EQ(alone[300], -kSpeakerLevel);
}

TEST_F(MixerTest, VoiceSlotsRunOut) {
  for (int i = 0; i < kMaxAudioVoices; ++i) ASSERT_TRUE(AddAudioVoice(OtherVoice)) << "slot " << i;
  EXPECT_FALSE(AddAudioVoice(SteadyVoice));
  EXPECT_FALSE(AddAudioVoice(nullptr));
  RemoveAudioVoice(OtherVoice);
  EXPECT_TRUE(AddAudioVoice(SteadyVoice));
  RemoveAudioVoice(SteadyVoice);
}

// The whole output on a real device driver: SDL's disk driver writes what
// the callback mixed to a file at the pace of real time.
TEST(AudioOutputTest, SpeakerCallsThroughTheConsoleAreHeardOnTheDiskDriver) {
  RealClockHost host;
  InstallHost(&host);
  StartConsole();
  const Capture capture = CaptureOutput([] {
    DelayMs(100);
    SpeakerTone(440);
    DelayMs(200);
    SpeakerTone(3866);
    DelayMs(150);
    SpeakerOff();
    DelayMs(100);
    SpeakerTone(18);  // too low for the speaker: nothing changes
    DelayMs(50);
    SpeakerTone(64);
    DelayMs(200);
    SpeakerOff();
    DelayMs(100);
  });
  InstallHost(nullptr);
  ASSERT_TRUE(capture.opened);
  EXPECT_EQ(capture.driver, "disk");
  EXPECT_EQ(capture.left, capture.right);
  auto segments = InRealTime(Segments(capture.left, capture.rate), capture.pace);
  SCOPED_TRACE("the driver's pace: " + std::to_string(capture.pace));
  ::testing::Test::RecordProperty("heard", Describe(segments) + "pace " + std::to_string(capture.pace));
  // The capture starts when the device does, a little before the first wait.
  ASSERT_FALSE(segments.empty());
  ASSERT_EQ(segments.front().hz, 0) << Describe(segments);
  segments.erase(segments.begin());
  ExpectSegments(segments, {{440, 200}, {3866, 150}, {0, 150}, {64, 200}, {0, -1}}, 0.03, 30);
  EXPECT_GE(segments.back().ms, 50) << Describe(segments);
}

// Reads what a file descriptor received while `act` ran.
template <typename Act>
std::string StderrDuring(Act act) {
  const auto path = std::filesystem::temp_directory_path() / ("ansiscope_stderr_" + std::to_string(::getpid()));
  std::fflush(stderr);
  const int saved = ::dup(2);
  std::FILE* sink = std::fopen(path.c_str(), "w");
  ::dup2(::fileno(sink), 2);
  act();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(sink);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return text;
}

TEST(AudioOutputTest, WithoutAUsableDriverTheDummyDriverRunsSilently) {
  ScopedEnv driver("SDL_AUDIODRIVER", "nosuchdriver");
  gVoiceCalls = 0;
  const std::string said = StderrDuring([] {
    ASSERT_TRUE(OpenAudio());
    EXPECT_TRUE(AudioIsOpen());
    EXPECT_STREQ(AudioDriverName(), "dummy");
    EXPECT_GT(AudioOutputRate(), 0);
    ASSERT_TRUE(AddAudioVoice(SteadyVoice));
    AudioSpeakerTone(440);
    AudioSpeakerOff();
    // The dummy driver still asks for buffers at the pace of real time.
    const TimePoint giveUp = Clock::now() + std::chrono::seconds(5);
    while (gVoiceCalls.load() < 3 && Clock::now() < giveUp) std::this_thread::sleep_for(milliseconds(5));
    RemoveAudioVoice(SteadyVoice);
    CloseAudio();
  });
  EXPECT_GE(gVoiceCalls.load(), 3) << "the dummy driver never asked for sound";
  EXPECT_FALSE(AudioIsOpen());
  EXPECT_STREQ(AudioDriverName(), "");
  AudioSpeakerTone(440);  // harmless with no output open
  AudioSpeakerOff();
  CloseAudio();
  EXPECT_EQ(said, "");
}

// Without SDL there is no sound, as without a device: opened at once or in
// the background, nothing opens, the tones are harmless, and the program
// leaves as after any other opening.
TEST(AudioOutputTest, WithoutSdlThereIsNoSoundAsWithoutADevice) {
  ExpectWithoutLibraries(
      [] {
        const bool opened = OpenAudio();
        AudioSpeakerTone(440);
        AudioSpeakerOff();
        OpenAudioInBackground();
        AudioSpeakerTone(440);
        CloseAudio();  // waits for the opening
        const bool settled = LeaveAudio();
        std::fprintf(stderr, "opened %d, open %d, driver \"%s\", left %d\n", opened, AudioIsOpen(),
                     AudioDriverName(), settled);
      },
      "^opened 0, open 0, driver \"\", left 1\n$");
}

TEST(AudioOutputTest, NoDriverMessageReachesStderrAndTheLogFileGetsThemWhenAsked) {
  const auto raw = std::filesystem::temp_directory_path() / ("ansiscope_quiet_" + std::to_string(::getpid()) + ".raw");
  const auto log = std::filesystem::temp_directory_path() / ("ansiscope_audio_log_" + std::to_string(::getpid()));
  std::filesystem::remove(log);
  ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
  // The machine's own driver (on a machine without sound, ALSA fails loudly
  // on its own before the dummy takes over), then the disk driver, which
  // announces itself through SDL's log.
  const std::string said = StderrDuring([&] {
    {
      ScopedEnv noChoice("SDL_AUDIODRIVER");
      ScopedEnv noLog("ANSISCOPE_AUDIO_LOG");
      EXPECT_TRUE(OpenAudio());
      CloseAudio();
    }
    {
      ScopedEnv disk("SDL_AUDIODRIVER", "disk");
      {
        ScopedEnv noLog("ANSISCOPE_AUDIO_LOG");
        EXPECT_TRUE(OpenAudio());
        CloseAudio();
      }
      ScopedEnv logTo("ANSISCOPE_AUDIO_LOG", log.string());
      EXPECT_TRUE(OpenAudio());
      CloseAudio();
    }
  });
  EXPECT_EQ(said, "");
  std::ifstream in(log);
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("disk"), std::string::npos) << "log: " << logged;
  std::filesystem::remove(log);
  std::filesystem::remove(raw);
}

}  // namespace
