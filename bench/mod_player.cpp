// The module player's cost on the audio thread: one second of the sample
// module mixed at the output's 48000 Hz (libopenmpt at the chosen rate, the
// resampler, the mix), beside the same second rendered by libopenmpt alone
// at that rate. "core_percent" is the share of one core that playing in
// real time takes. The lag figures are the mixer's own: from the call that
// starts the module to its first sound, in buffers of 10 ms (the device
// adds its own buffering on top, measured through the disk driver by the
// player's tests). LibopenmptBetweenSleeps is libopenmpt's rendering as
// the audio thread calls it, once a period with a sleep between, beside
// back to back. RequestToTheDevice is the time from a request (a voice
// added, as a module's start adds one) to the buffer that holds it on the
// disk driver. MixingBesideLibopenmpt holds the mixing path alone
// against libopenmpt's rendering in the same run. StartAndStopOnTheDevice is the figure as a listener meets
// it: from the call to the sound through SDL's disk driver, in real time,
// the loading of the module included, printed beside its reference.
#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/mod_player.h"
#include "platform/audio/mod_resampler.h"
#include "platform/audio/sound_capture.h"
#include "support/tiny_module.h"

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

// libopenmpt as the audio thread calls it: a block of `block` frames at
// 14000 Hz, one block for each block's worth of real time, asleep between,
// beside the same blocks back to back, in the same run. The figures are
// milliseconds of the rendering thread's time for each second of sound.
// Where an idle processor is slow to come back (a virtual machine whose
// idle processors halt, caches that other work cools meanwhile), the
// calls between sleeps cost several times the back-to-back ones; that
// share falls as the blocks grow, which the device's period of 10 ms
// (140 frames here) does not allow.
void LibopenmptBetweenSleeps(benchmark::State& state) {
  constexpr int kRate = 14000;
  const int block = static_cast<int>(state.range(0));
  const std::vector<char> bytes = SampleBytes();
  std::vector<float> buffer(2 * static_cast<std::size_t>(block));
  const auto threadMs = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1000.0 * static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e6;
  };
  // Milliseconds of the thread's time for `seconds` of sound.
  const auto render = [&](bool sleeping, int seconds) {
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr);
    openmpt_module_set_repeat_count(module, -1);
    const auto period = std::chrono::nanoseconds(1'000'000'000LL * block / kRate);
    auto wake = std::chrono::steady_clock::now();
    double spent = 0;
    for (long done = 0; done < static_cast<long>(seconds) * kRate; done += block) {
      if (sleeping) {
        wake += period;
        std::this_thread::sleep_until(wake);
      }
      const double before = threadMs();
      openmpt_module_read_interleaved_float_stereo(module, kRate, static_cast<std::size_t>(block), buffer.data());
      spent += threadMs() - before;
    }
    openmpt_module_destroy(module);
    return spent / seconds;
  };
  double asleep = 0, awake = 0;
  for (auto _ : state) {
    asleep = render(true, 2);
    awake = render(false, 20);
  }
  state.counters["between_sleeps_ms"] = asleep;
  state.counters["back_to_back_ms"] = awake;
  state.counters["ratio"] = asleep / awake;
  state.SetLabel("ms of the thread per second of sound, called once a block's time, beside back to back");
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

// The mixing path alone beside libopenmpt's rendering of the same rate, in
// the same run: one second of the module rendered at the rate by libopenmpt
// is timed, then the same frames, held in memory, go through the resampler
// and the mixer as the voice does, for one second of output. The target is
// that the mixing costs no more than the rendering.
struct HeldFrames {
  std::vector<float> stereo;
  std::size_t next = 0;  // in frames
  static int Pull(void* context, float* stereo, int frames) {
    // In runs up to the end of the held second, as libopenmpt would write
    // them: the copy is the stand-in for its rendering, not the mixer's work.
    auto& held = *static_cast<HeldFrames*>(context);
    const std::size_t count = held.stereo.size() / 2;
    for (int done = 0; done < frames;) {
      const int run = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(frames - done), count - held.next));
      std::copy_n(held.stereo.begin() + static_cast<std::ptrdiff_t>(2 * held.next), 2 * run, stereo + 2 * done);
      done += run;
      held.next = (held.next + static_cast<std::size_t>(run)) % count;
    }
    return frames;
  }
};
HeldFrames gHeld;
ModResampler gHeldResampler;
void RenderHeld(std::int32_t* mix, int frames, int) { gHeldResampler.Render(mix, frames, 1.0f, HeldFrames::Pull, &gHeld); }

void MixingBesideLibopenmpt(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const std::vector<char> bytes = SampleBytes();
  openmpt_module* module =
      openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  openmpt_module_set_repeat_count(module, -1);
  gHeld.stereo.assign(static_cast<std::size_t>(2 * rate), 0.0f);
  gHeldResampler.Reset(rate, kOutputRate);
  if (!AddMixerVoice(RenderHeld)) {
    state.SkipWithError("no voice slot");
    return;
  }
  std::vector<std::int16_t> out(2 * kBufferFrames);
  std::vector<double> renderMs, mixMs;
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    for (int done = 0; done < rate; done += 512) {
      const int frames = std::min(512, rate - done);
      openmpt_module_read_interleaved_float_stereo(module, rate, static_cast<std::size_t>(frames), gHeld.stereo.data() + 2 * done);
    }
    const auto rendered = std::chrono::steady_clock::now();
    gHeld.next = 0;
    for (int done = 0; done < kOutputRate; done += kBufferFrames) MixOneBuffer(out);
    benchmark::DoNotOptimize(out.data());
    const auto mixed = std::chrono::steady_clock::now();
    renderMs.push_back(std::chrono::duration<double, std::milli>(rendered - began).count());
    mixMs.push_back(std::chrono::duration<double, std::milli>(mixed - rendered).count());
  }
  RemoveMixerVoice(RenderHeld);
  openmpt_module_destroy(module);
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  if (renderMs.empty()) return;
  const double render = median(renderMs), mix = median(mixMs);
  state.counters["mixing_ms"] = mix;
  state.counters["libopenmpt_ms"] = render;
  state.counters["ratio"] = mix / render;
  state.SetLabel(mix <= render ? "mixing within libopenmpt's rendering (target)" : "mixing PAST libopenmpt's rendering (target: within it)");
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

// Waits until the output has mixed `ms` more of sound.
void MixedFor(int ms) {
  const std::uint64_t until = AudioFramesMixed() + static_cast<std::uint64_t>(ms) * static_cast<std::uint64_t>(AudioOutputRate()) / 1000;
  while (AudioFramesMixed() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// From the start of LoadAndPlayModule to the module's first sound, and from
// the start of StopModule to the end of the sound, in milliseconds of the
// sound the device played meanwhile, for a module that sounds from its
// first row. A busy machine stretches both: the figure is the machine's as
// much as the program's, so it is held here and not in a test.
void StartAndStopOnTheDevice(benchmark::State& state) {
  constexpr double kReferenceMs = 50;
  const int rate = static_cast<int>(state.range(0));
  const std::string module = std::filesystem::temp_directory_path() / ("ansiscope_bench_" + std::to_string(::getpid()) + ".mod");
  WriteBytes(module, BuildTinyModule({.rows = 64}));
  double startMs = 0, stopMs = 0, worstStartMs = 0, worstStopMs = 0;
  for (auto _ : state) {
    std::uint16_t result = 99;
    std::uint64_t beforeStart = 0, beforeStop = 0;
    const Capture capture = CaptureOutput([&] {
      MixedFor(100);
      beforeStart = AudioFramesMixed();
      LoadAndPlayModule(module, kSoundBlasterDevice, rate, 0, kLoopForever, result);
      MixedFor(300);
      beforeStop = AudioFramesMixed();
      StopModule();
      MixedFor(100);
    });
    // Places in the sound as the output counts them.
    std::size_t first = capture.left.size(), last = 0;
    for (std::size_t i = capture.lead; i < capture.left.size(); ++i) {
      if (capture.left[i] == 0 && capture.right[i] == 0) continue;
      first = std::min(first, i - capture.lead);
      last = i - capture.lead;
    }
    if (result != kModulePlaying || first == capture.left.size() || capture.rate <= 0) {
      state.SkipWithError("the module was not heard");
      break;
    }
    startMs = 1000.0 * (static_cast<double>(first) - static_cast<double>(beforeStart)) / capture.rate;
    stopMs = 1000.0 * (static_cast<double>(last + 1) - static_cast<double>(beforeStop)) / capture.rate;
    worstStartMs = std::max(worstStartMs, startMs);
    worstStopMs = std::max(worstStopMs, stopMs);
  }
  std::filesystem::remove(module);
  state.counters["start_lag_ms"] = worstStartMs;
  state.counters["stop_lag_ms"] = worstStopMs;
  state.counters["reference_ms"] = kReferenceMs;
  state.SetLabel(worstStartMs < kReferenceMs && worstStopMs < kReferenceMs ? "within the reference" : "PAST the reference");
}

// From a request to the first buffer that holds it, in real time, on SDL's
// disk driver (its buffers go to the device as each is mixed): a voice is
// added (as LoadAndPlayModule adds the module's, and a tone takes the same
// next buffer) at a moment spread over the device's period, and the time
// of the voice's first render is the buffer's. range(0) 1: the device is
// running (something else sounds); 0: paused first, as at a silent menu.
std::atomic<std::int64_t> gProbeFirstNs{0};
void Quiet(std::int32_t*, int, int) {}
void Probe(std::int32_t*, int, int) {
  std::int64_t none = 0;
  gProbeFirstNs.compare_exchange_strong(none, std::chrono::steady_clock::now().time_since_epoch().count());
}

void RequestToTheDevice(benchmark::State& state) {
  const bool running = state.range(0) != 0;
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv path("SDL_DISKAUDIOFILE", "/dev/null");
  if (!OpenAudio()) {
    state.SkipWithError("no disk driver");
    return;
  }
  std::vector<double> ms;
  unsigned seed = 1;
  for (auto _ : state) {
    for (int trial = 0; trial < 100; ++trial) {
      if (running) {
        AudioSpeakerTone(0);
        AddAudioVoice(Quiet);
      } else {
        for (int wait = 0; wait < 1000 && !AudioPaused(); ++wait) {
          AudioUpkeep();
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      }
      seed = seed * 1103515245u + 12345u;
      std::this_thread::sleep_for(std::chrono::microseconds(2000 + (seed >> 8) % 10000));
      gProbeFirstNs.store(0);
      const auto asked = std::chrono::steady_clock::now();
      AddAudioVoice(Probe);
      while (gProbeFirstNs.load() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
      ms.push_back(static_cast<double>(gProbeFirstNs.load() - asked.time_since_epoch().count()) / 1e6);
      RemoveAudioVoice(Probe);
      if (running) RemoveAudioVoice(Quiet);
    }
  }
  CloseAudio();
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double m : ms) sum += m;
  state.counters["mean_ms"] = sum / static_cast<double>(ms.size());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
  state.SetLabel(running ? "device running" : "device paused first");
}

}  // namespace

BENCHMARK(LibopenmptAlone)->Arg(1001)->Arg(14000)->Arg(29999)->Unit(benchmark::kMillisecond);
BENCHMARK(ProgramVoice)
    ->Args({1001, kSoundBlasterDevice})
    ->Args({14000, kSoundBlasterDevice})
    ->Args({29999, kSoundBlasterDevice})
    ->Args({29999, kPcSpeakerDevice})
    ->Unit(benchmark::kMillisecond);
// The rates of the prompt's range: its ends, its default, the common
// ones, and two that share no step with the output's 48000 Hz.
BENCHMARK(MixingBesideLibopenmpt)
    ->Arg(1001)
    ->Arg(4999)
    ->Arg(8000)
    ->Arg(11025)
    ->Arg(12347)
    ->Arg(14000)
    ->Arg(16000)
    ->Arg(22050)
    ->Arg(29999)
    ->Unit(benchmark::kMillisecond);
// The whole range in coarse steps, for the worst rate among all accepted.
void MixingSweep(benchmark::State& state) { MixingBesideLibopenmpt(state); }
BENCHMARK(MixingSweep)->DenseRange(1001, 29999, 500)->Arg(29999)->Unit(benchmark::kMillisecond);
// As a processor without AVX-512 mixes: the rendering held to AVX2, at the
// rates that cost the most beside libopenmpt.
void MixingOnAvx2(benchmark::State& state) {
  if (BestResamplerInstructions() < ResamplerInstructions::kV3) {
    state.SkipWithError("the processor has no AVX2");
    return;
  }
  LimitResamplerInstructions(ResamplerInstructions::kV3);
  MixingBesideLibopenmpt(state);
  LimitResamplerInstructions(BestResamplerInstructions());
}
BENCHMARK(MixingOnAvx2)->Arg(1001)->Arg(3501)->Arg(4001)->Arg(4999)->Arg(8000)->Unit(benchmark::kMillisecond);
// As a processor with neither mixes (an x86-64 of before 2013): the plain
// rendering, at the same rates.
void MixingOnThePlainSet(benchmark::State& state) {
  LimitResamplerInstructions(ResamplerInstructions::kPlain);
  MixingBesideLibopenmpt(state);
  LimitResamplerInstructions(BestResamplerInstructions());
}
BENCHMARK(MixingOnThePlainSet)->Arg(1001)->Arg(3501)->Arg(4001)->Arg(4999)->Arg(8000)->Arg(14000)->Arg(29999)->Unit(benchmark::kMillisecond);
BENCHMARK(StartAndStopLag)->Arg(1001)->Arg(29999)->Iterations(5);
BENCHMARK(LibopenmptBetweenSleeps)->Arg(140)->Arg(280)->Arg(1400)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RequestToTheDevice)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StartAndStopOnTheDevice)->Arg(1001)->Arg(29999)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
