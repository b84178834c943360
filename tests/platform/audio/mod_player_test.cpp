#include "platform/audio/mod_player.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <filesystem>
#include <numbers>
#include <thread>
#include <vector>

#include <libopenmpt/libopenmpt.h>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/sound_capture.h"
#include "platform/machine/open_for_reading.h"
#include "support/archive_tools.h"
#include "support/tiny_module.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr int kMixRate = 48000;

class ModPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ansiscope_mod_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    SetChannelVolumes(255, 255, 255, 255);
  }
  void TearDown() override {
    StopModule();
    SetChannelVolumes(255, 255, 255, 255);
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = (dir_ / name).string();
    WriteBytes(path, bytes);
    return path;
  }
  std::string Tiny(const TinyModule& shape, const std::string& name = "tiny.mod") {
    return Write(name, BuildTinyModule(shape));
  }
  fs::path dir_;
};

std::uint16_t Load(const std::string& path, int rate = 8000, int loop = kLoopForever, int device = kSoundBlasterDevice) {
  std::uint16_t result = 99;
  LoadAndPlayModule(path, device, rate, 0, loop, result);
  return result;
}

// The left side of `buffers` buffers of 10 ms mixed straight from the
// voices, no device.
std::vector<double> MixDirectly(int buffers, std::vector<double>* right = nullptr) {
  std::vector<double> left;
  std::vector<std::int16_t> out(2 * 480);
  for (int b = 0; b < buffers; ++b) {
    MixVoices(out.data(), AudioWindow{TimePoint{}, milliseconds(10), 480, kMixRate});
    for (int i = 0; i < 480; ++i) {
      left.push_back(out[2 * i] / 32768.0);
      if (right) right->push_back(out[2 * i + 1] / 32768.0);
    }
  }
  return left;
}

double Peak(const std::vector<double>& s, std::size_t first = 0, std::size_t last = SIZE_MAX) {
  double peak = 0;
  for (std::size_t i = first; i < std::min(last, s.size()); ++i) peak = std::max(peak, std::abs(s[i]));
  return peak;
}

std::vector<std::uint8_t> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(ModPlayerTest, WhatIsNoModuleGivesResultOneAndNothingPlays) {
  const std::vector<std::uint8_t> sample = [] {
    std::ifstream in(SampleModulePath(), std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  ASSERT_GT(sample.size(), 2000u);
  const std::string fifo = (dir_ / "pipe.mod").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = (dir_ / "huge.mod").string();
  {
    // 200 MB that take no room: a sparse file.
    const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 200LL << 20), 0);
    ::close(fd);
  }
  fs::create_directory(dir_ / "folder.mod");
  struct Case {
    const char* name;
    std::string path;
    int openError;
  };
  const Case cases[] = {
      {"a 0-byte file", Write("empty.mod", {}), 0},
      {"a text file", Write("text.mod", TextBytes(std::string(2000, 'x') + "\nnothing but words in a text file\n")), 0},
      {"a module cut inside its header", Write("cut.mod", {sample.begin(), sample.begin() + 600}), 0},
      {"200 MB", huge, 0},
      {"a FIFO", fifo, kNotRegularFile},
      {"a directory", (dir_ / "folder.mod").string(), EISDIR},
      {"a file that is not there", (dir_ / "gone.mod").string(), ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto began = Clock::now();
    EXPECT_EQ(Load(c.path), kNotAModule);
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(2)) << "refused without reading it all";
    EXPECT_EQ(LastModuleOpenError(), c.openError);
    EXPECT_FALSE(ModuleLoaded());
    EXPECT_EQ(Peak(MixDirectly(2)), 0.0);
  }
}

TEST_F(ModPlayerTest, WhatLibopenmptLoadsPlaysOneAtATime) {
  std::ifstream in(SampleModulePath(), std::ios::binary);
  const std::vector<std::uint8_t> sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Cut in the middle of the instruments: the patterns are whole, and the
  // module plays what it holds.
  const std::string cut = Write("cut.mod", {sample.begin(), sample.begin() + 3200});
  EXPECT_EQ(Load(cut), kModulePlaying);
  EXPECT_TRUE(ModuleLoaded());
  EXPECT_EQ(LastModuleOpenError(), 0);
  EXPECT_EQ(Load(SampleModulePath()), kModuleAlreadyLoaded);
  StopModule();
  EXPECT_FALSE(ModuleLoaded());
  StopModule();  // nothing loaded: nothing to do
  EXPECT_EQ(Load(SampleModulePath()), kModulePlaying);
  EXPECT_GT(Peak(MixDirectly(100)), 0.05);
  StopModule();
  EXPECT_EQ(Peak(MixDirectly(2)), 0.0) << "a stopped module is not heard in the next buffer";
  EXPECT_EQ(ProbeAndLoadModule(sample.data(), sample.size()), kModulePlaying);
  EXPECT_EQ(ProbeAndLoadModule(sample.data(), 0), kNotAModule);
}

// A module inside an archive plays as the same file on disk: the same
// sound, buffer for buffer; one that is not in it is refused as no module.
TEST_F(ModPlayerTest, AModuleInAnArchivePlaysAsTheFileOnDisk) {
  fs::copy_file(SampleModulePath(), dir_ / "lantern.mod");
  ASSERT_TRUE(RunIn(dir_.string(), PackCommand("zip", (dir_ / "tunes.zip").string(), "lantern.mod")));
  ASSERT_EQ(Load((dir_ / "lantern.mod").string()), kModulePlaying);
  const std::vector<double> disk = MixDirectly(50);
  StopModule();
  ASSERT_EQ(Load((dir_ / "tunes.zip/lantern.mod").string()), kModulePlaying);
  EXPECT_EQ(LastModuleOpenError(), 0);
  const std::vector<double> member = MixDirectly(50);
  StopModule();
  EXPECT_GT(Peak(disk), 0.05);
  EXPECT_EQ(member, disk);
  EXPECT_EQ(Load((dir_ / "tunes.zip/gone.mod").string()), kNotAModule);
  EXPECT_EQ(LastModuleOpenError(), ENOENT);
}

TEST_F(ModPlayerTest, ChannelVolumesApplyByChannelAndRepeatEveryFourChannels) {
  struct Case {
    const char* name;
    int channels;
    int toneChannel;
    std::uint16_t volumes[4];
    bool heard;
  };
  const Case cases[] = {
      {"full", 4, 2, {255, 255, 255, 255}, true},
      {"every channel at 0", 4, 2, {0, 0, 0, 0}, false},
      {"only the tone's channel at 0", 4, 2, {255, 0, 255, 255}, false},
      {"only the tone's channel up", 4, 2, {0, 255, 0, 0}, true},
      {"the low 8 bits count", 4, 2, {0, 0x1FF, 0, 0}, true},
      {"... and only they", 4, 2, {255, 0x100, 255, 255}, false},
      {"channel 6 of 8 follows channel 2", 8, 6, {255, 0, 255, 255}, false},
      {"channel 6 of 8 follows channel 2, up", 8, 6, {0, 255, 0, 0}, true},
      {"channel 8 of 8 follows channel 4", 8, 8, {255, 255, 255, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetChannelVolumes(c.volumes[0], c.volumes[1], c.volumes[2], c.volumes[3]);
    ASSERT_EQ(Load(Tiny({.channels = c.channels, .toneChannel = c.toneChannel, .rows = 64}), 22050), kModulePlaying);
    const double peak = Peak(MixDirectly(30));
    if (c.heard) {
      EXPECT_GT(peak, 0.02);
    } else {
      EXPECT_EQ(peak, 0.0);
    }
    StopModule();
  }
}

// libopenmpt takes a new channel volume up at the next tick of the song
// (20 ms at the usual tempo) and ramps to it; the voice hands it over in its
// next buffer.
TEST_F(ModPlayerTest, AVolumeChangeWhilePlayingIsHeardWithinATickAndABuffer) {
  ASSERT_EQ(Load(Tiny({.rows = 64}), 8000), kModulePlaying);
  EXPECT_GT(Peak(MixDirectly(10)), 0.05);
  SetChannelVolumes(0, 0, 0, 0);
  const auto after = MixDirectly(6);
  EXPECT_GT(Peak(after, 0, 480), 0.0) << "the buffer already under way";
  EXPECT_EQ(Peak(after, 4 * 480), 0.0) << "silent 40 ms after the change";
  SetChannelVolumes(128, 128, 128, 128);
  const auto half = MixDirectly(10);
  SetChannelVolumes(255, 255, 255, 255);
  const auto full = MixDirectly(10);
  EXPECT_NEAR(Peak(half, 960) / Peak(full, 960), 128.0 / 255, 0.05);
}

// The module is rendered a stretch ahead (100 ms), so a channel set apart
// from the others while playing is heard so from the next stretch on, and
// the volume the channels share still within a buffer.
TEST_F(ModPlayerTest, AChannelSetApartWhilePlayingIsHeardFromTheNextStretch) {
  ASSERT_EQ(Load(Tiny({.toneChannel = 2, .rows = 64}), 8000), kModulePlaying);
  EXPECT_GT(Peak(MixDirectly(10)), 0.05);
  SetChannelVolumes(255, 0, 255, 255);
  EXPECT_EQ(Peak(MixDirectly(20), 15 * 480), 0.0) << "silent 150 ms after the change";
  SetChannelVolumes(0, 128, 0, 0);
  const auto half = MixDirectly(20);
  EXPECT_GT(Peak(half, 15 * 480), 0.02) << "the tone's channel up again";
  SetChannelVolumes(255, 255, 255, 255);
  const auto full = MixDirectly(20);
  EXPECT_NEAR(Peak(half, 15 * 480) / Peak(full, 15 * 480), 128.0 / 255, 0.05);
}

TEST_F(ModPlayerTest, ThePcSpeakerIsMonoAndCoarse) {
  ASSERT_EQ(Load(Tiny({.toneChannel = 1, .rows = 64}), 22050, kLoopForever, kPcSpeakerDevice), kModulePlaying);
  std::vector<double> right;
  const auto left = MixDirectly(30, &right);
  EXPECT_GT(Peak(left), 0.05);
  EXPECT_EQ(left, right) << "one channel on both sides";
  StopModule();
  // Channel 1 is hard left on the other device.
  ASSERT_EQ(Load(Tiny({.toneChannel = 1, .rows = 64}), 22050), kModulePlaying);
  std::vector<double> stereoRight;
  const auto stereoLeft = MixDirectly(30, &stereoRight);
  EXPECT_GT(Peak(stereoLeft), 2 * Peak(stereoRight)) << "the full-quality device keeps the sides apart";
}

// A radix-2 FFT's power per band of `samples` [first, first + 2^k).
double BandShare(const std::vector<std::int16_t>& samples, std::size_t first, double fromHz, double toHz, int rate) {
  constexpr std::size_t n = 1 << 15;
  if (samples.size() < first + n) return -1;
  std::vector<std::complex<double>> a(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
    a[i] = w * samples[first + i];
  }
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const auto w = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> t = 1;
      for (std::size_t k = 0; k < len / 2; ++k, t *= w) {
        const auto u = a[i + k], v = a[i + k + len / 2] * t;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
  double band = 0, total = 0;
  for (std::size_t k = 1; k < n / 2; ++k) {
    const double hz = static_cast<double>(k) * rate / n;
    const double power = std::norm(a[k]);
    total += power;
    if (hz >= fromHz && hz < toHz) band += power;
  }
  return total > 0 ? band / total : 0;
}

double Rms(const std::vector<std::int16_t>& s) {
  double sum = 0;
  for (auto v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / s.size()) / 32768;
}

// Waits until the output has mixed `length` more of sound: the sound's own
// time, which a busy machine stretches but never shortens, so what a test
// hears does not depend on the machine's speed.
void PlayFor(milliseconds length) {
  const std::uint64_t until =
      AudioFramesMixed() + static_cast<std::uint64_t>(length.count()) * static_cast<std::uint64_t>(AudioOutputRate()) / 1000;
  const TimePoint giveUp = Clock::now() + std::chrono::seconds(60);
  while (AudioFramesMixed() < until && Clock::now() < giveUp) std::this_thread::sleep_for(milliseconds(2));
}

TEST_F(ModPlayerTest, TheSampleModuleSoundsAsTheRateItPlaysAtAllows) {
  struct Case {
    int rate;
    double half;
  };
  double aboveFourKilohertz[2] = {};
  int k = 0;
  for (const Case c : {Case{8000, 4000}, Case{22050, 11025}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz");
    std::uint16_t result = 99;
    const Capture capture = CaptureOutput([&] {
      LoadAndPlayModule(SampleModulePath(), kSoundBlasterDevice, c.rate, 0, kLoopForever, result);
      PlayFor(milliseconds(1500));
      StopModule();
    });
    ASSERT_TRUE(capture.opened);
    ASSERT_EQ(result, kModulePlaying);
    ASSERT_GE(capture.left.size(), static_cast<std::size_t>(capture.rate)) << "a second of sound at least";
    EXPECT_GT(Rms(capture.left), 0.02) << "not silent";
    const double above = BandShare(capture.left, capture.left.size() - (1 << 15) - 2400, c.half * 1.06, 24000, capture.rate);
    ::testing::Test::RecordProperty("share_above_half_" + std::to_string(c.rate), std::to_string(above));
    EXPECT_LT(above, 1e-4) << "nothing above half the rate";
    aboveFourKilohertz[k++] = BandShare(capture.left, capture.left.size() - (1 << 15) - 2400, 4300, 24000, capture.rate);
  }
  EXPECT_GT(aboveFourKilohertz[1], 20 * aboveFourKilohertz[0])
      << "22050 Hz reaches above 4 kHz, 8000 Hz does not: " << aboveFourKilohertz[0] << " / " << aboveFourKilohertz[1];
}

TEST_F(ModPlayerTest, VolumeZeroIsSilentAndFullIsNotOnTheDevice) {
  for (std::uint16_t volume : {0, 255}) {
    SCOPED_TRACE(volume);
    SetChannelVolumes(volume, volume, volume, volume);
    std::uint16_t result = 99;
    const Capture capture = CaptureOutput([&] {
      LoadAndPlayModule(SampleModulePath(), kSoundBlasterDevice, 22050, 0, kLoopForever, result);
      PlayFor(milliseconds(600));
      StopModule();
    });
    ASSERT_TRUE(capture.opened);
    ASSERT_EQ(result, kModulePlaying);
    if (volume == 0) {
      EXPECT_EQ(Rms(capture.left) + Rms(capture.right), 0.0);
    } else {
      EXPECT_GT(Rms(capture.left), 0.02);
    }
  }
}

// Where the sound is, in real milliseconds since the device opened.
struct Heard {
  double firstMs = -1, lastMs = -1;
  double soundMs = 0;  // from the first sound to the last, in the sound's own time
};
Heard WhenHeard(const Capture& capture) {
  Heard heard;
  for (std::size_t i = 0; i < capture.left.size(); ++i) {
    if (capture.left[i] != 0 || capture.right[i] != 0) {
      const double ms = 1000.0 * i / capture.rate / capture.pace;
      if (heard.firstMs < 0) heard.firstMs = ms;
      heard.soundMs = ms * capture.pace - heard.firstMs * capture.pace;
      heard.lastMs = ms;
    }
  }
  return heard;
}

TEST_F(ModPlayerTest, PlayedOnceItFallsSilentAtItsEndAndLoopedItGoesOn) {
  // Eight rows at speed 6: about a second, as libopenmpt counts it.
  const auto bytes = BuildTinyModule({.rows = 8});
  const std::string tiny = Write("once.mod", bytes);
  openmpt_module* module =
      openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(module, nullptr);
  const double songMs = 1000 * openmpt_module_get_duration_seconds(module);
  openmpt_module_destroy(module);
  ASSERT_GT(songMs, 900);
  ASSERT_LT(songMs, 1200);
  for (int loop : {kPlayOnce, kLoopForever}) {
    SCOPED_TRACE(loop);
    std::uint16_t result = 99;
    bool finished = false, loaded = false;
    const Capture capture = CaptureOutput([&] {
      LoadAndPlayModule(tiny, kSoundBlasterDevice, 8000, 0, loop, result);
      PlayFor(milliseconds(1800));
      finished = ModuleFinished();
      loaded = ModuleLoaded();
      StopModule();
    });
    ASSERT_EQ(result, kModulePlaying);
    const Heard heard = WhenHeard(capture);
    ASSERT_GE(heard.firstMs, 0) << "never heard";
    EXPECT_TRUE(loaded) << "still loaded until stopped";
    if (loop == kPlayOnce) {
      EXPECT_TRUE(finished);
      // libopenmpt lets the last row ring out: up to a row (120 ms) more.
      EXPECT_GT(heard.soundMs, songMs - 20) << "the song's length";
      EXPECT_LT(heard.soundMs, songMs + 140) << "the song's length";
    } else {
      EXPECT_FALSE(finished);
      EXPECT_GT(heard.soundMs, 1500);
    }
  }
}

// The output's buffer: 480 frames, 10 ms at the 48000 Hz it opens at.
constexpr std::uint64_t kOutputBufferFrames = 480;

// Measured in the sound's own frames, against what the program controls:
// once LoadAndPlayModule or StopModule has returned, the change is in the
// sound within two buffers of the frames mixed by then (the buffer being
// mixed, then the next), however busy the machine. How long the calls
// themselves take in real time is the benchmark bench_mod_player's figure
// (StartAndStopOnTheDevice), beside its reference.
TEST_F(ModPlayerTest, StartAndStopAreInTheSoundWithinTwoBuffersOfTheirCalls) {
  const std::string tiny = Tiny({.rows = 64});
  for (int rate : {1001, 29999}) {
    SCOPED_TRACE(std::to_string(rate) + " Hz");
    std::uint16_t result = 99;
    std::uint64_t beforeStart = 0, started = 0, beforeStop = 0, stopped = 0;
    const Capture capture = CaptureOutput([&] {
      PlayFor(milliseconds(100));
      beforeStart = AudioFramesMixed();
      LoadAndPlayModule(tiny, kSoundBlasterDevice, rate, 0, kLoopForever, result);
      started = AudioFramesMixed();
      PlayFor(milliseconds(300));
      beforeStop = AudioFramesMixed();
      StopModule();
      stopped = AudioFramesMixed();
      PlayFor(milliseconds(100));
    });
    ASSERT_EQ(capture.rate, kMixRate);
    ASSERT_EQ(result, kModulePlaying);
    // Places in the sound as the output counts them.
    std::size_t first = capture.left.size(), last = 0;
    for (std::size_t i = capture.lead; i < capture.left.size(); ++i) {
      if (capture.left[i] == 0 && capture.right[i] == 0) continue;
      first = std::min(first, i - capture.lead);
      last = i - capture.lead;
    }
    ASSERT_LT(first, capture.left.size()) << "never heard";
    std::printf("%d Hz: sound from frame %zu (the call began at %llu, returned at %llu), to frame %zu (%llu, %llu);"
                " %zu frames written before the output started\n",
                rate, first, static_cast<unsigned long long>(beforeStart), static_cast<unsigned long long>(started),
                last + 1, static_cast<unsigned long long>(beforeStop), static_cast<unsigned long long>(stopped), capture.lead);
    EXPECT_GE(first, beforeStart) << "sound before the module was started";
    EXPECT_LT(first, started + 2 * kOutputBufferFrames) << "the start is late";
    EXPECT_GE(last + 1, beforeStop) << "silent before the module was stopped";
    EXPECT_LE(last + 1, stopped + 2 * kOutputBufferFrames) << "the stop is late";
  }
}

}  // namespace
