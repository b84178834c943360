// The module player's cost on the audio thread: one second of the sample
// module mixed at the output's 48000 Hz (libopenmpt at the chosen rate, the
// resampler, the mix), beside the same second rendered by libopenmpt alone
// at that rate. "core_percent" is the share of one core that playing in
// real time takes. The lag figures are the mixer's own: from the call that
// starts the module to its first sound, in buffers of 10 ms (the device
// adds its own buffering on top, measured through the disk driver by the
// player's tests).
#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/mod_player.h"

namespace {

constexpr int kOutputRate = 48000;
constexpr int kBufferFrames = 480;

std::string SampleModule() { return std::string(ANSISCOPE_BENCH_SOURCE_DIR) + "/samples/lantern.mod"; }

std::vector<char> SampleBytes() {
  std::ifstream in(SampleModule(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void MixOneBuffer(std::vector<std::int16_t>& out) {
  MixVoices(out.data(), AudioWindow{TimePoint{}, std::chrono::milliseconds(10), kBufferFrames, kOutputRate});
}

// Each iteration is one second of sound: the time it took, as a share of
// that second.
void ReportCoreShare(benchmark::State& state, std::chrono::steady_clock::time_point began) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (state.iterations() > 0) state.counters["core_percent"] = 100.0 * seconds / static_cast<double>(state.iterations());
}

void LibopenmptAlone(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const std::vector<char> bytes = SampleBytes();
  openmpt_module* module =
      openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  openmpt_module_set_repeat_count(module, -1);
  std::vector<float> buffer(2 * 512);
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int done = 0; done < rate; done += 512) {
      openmpt_module_read_interleaved_float_stereo(module, rate, 512, buffer.data());
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  openmpt_module_destroy(module);
  ReportCoreShare(state, began);
}

void ProgramVoice(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const int device = static_cast<int>(state.range(1));
  std::uint16_t result = 99;
  LoadAndPlayModule(SampleModule(), device, rate, 0, kLoopForever, result);
  if (result != kModulePlaying) {
    state.SkipWithError("the sample module does not load");
    return;
  }
  std::vector<std::int16_t> out(2 * kBufferFrames);
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int done = 0; done < kOutputRate; done += kBufferFrames) MixOneBuffer(out);
    benchmark::DoNotOptimize(out.data());
  }
  StopModule();
  ReportCoreShare(state, began);
}

// Start: buffers mixed after the call until the first sound (the first
// buffer counts whole). Stop: the buffer after StopModule is silent, so a
// stop is late by the buffer under way.
void StartAndStopLag(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  std::vector<std::int16_t> out(2 * kBufferFrames);
  double startMs = 0, stopMs = 0;
  for (auto _ : state) {
    std::uint16_t result = 99;
    LoadAndPlayModule(SampleModule(), kSoundBlasterDevice, rate, 0, kLoopForever, result);
    int frames = 0;
    bool heard = false;
    for (int buffer = 0; buffer < 100 && !heard; ++buffer) {
      MixOneBuffer(out);
      for (int i = 0; i < kBufferFrames && !heard; ++i) {
        heard = out[2 * i] != 0 || out[2 * i + 1] != 0;
        ++frames;
      }
    }
    for (int buffer = 0; buffer < 20; ++buffer) MixOneBuffer(out);
    StopModule();
    MixOneBuffer(out);
    int loud = 0;
    for (std::int16_t s : out) loud += s != 0;
    startMs = 1000.0 * frames / kOutputRate;
    stopMs = loud == 0 ? 10.0 : 20.0;
  }
  state.counters["start_lag_ms"] = startMs;
  state.counters["stop_lag_ms_at_most"] = stopMs;
}

}  // namespace

BENCHMARK(LibopenmptAlone)->Arg(1001)->Arg(14000)->Arg(29999)->Unit(benchmark::kMillisecond);
BENCHMARK(ProgramVoice)
    ->Args({1001, kSoundBlasterDevice})
    ->Args({14000, kSoundBlasterDevice})
    ->Args({29999, kSoundBlasterDevice})
    ->Args({29999, kPcSpeakerDevice})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StartAndStopLag)->Arg(1001)->Arg(29999)->Iterations(5);
BENCHMARK_MAIN();
