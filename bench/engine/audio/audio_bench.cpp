// Mixing costs: 16 playing players rendered into 10 ms of 48 kHz stereo
// output, with the clip formats and rates the game uses; and a whole headless
// frame's audio pass with a device connected.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/audio/synth.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

constexpr int PLAYERS = 16;
constexpr int FRAMES_10MS = 480;

// range(0): 0 float clips at the output rate, 1 int16 clips at 22050 Hz
// (resampled), 2 a mix of mono and stereo, float and int16, three rates.
void AddPlayers(HeadlessRunner& run, int kind) {
  for (int i = 0; i < PLAYERS; ++i) {
    const int rate = kind == 0 ? 48000 : kind == 1 ? 22050 : (i % 3 == 0 ? 44100 : i % 3 == 1 ? 22050 : 48000);
    synth::SoundBuilder b(rate, static_cast<std::uint64_t>(i) + 1);
    b.Tone(0.0, 110.0f * static_cast<float>(i + 1), 2.0, synth::Voice{synth::Wave::Saw, {}, 0.05f, 1.0f, {}});
    const bool asInt16 = kind == 1 || (kind == 2 && i % 2 == 0);
    ClipPtr clip = b.Build("tone", asInt16).clip;
    if (kind == 2 && i % 4 == 0) {
      std::vector<float> stereo;
      for (std::int64_t f = 0; f < clip->FrameCount(); ++f) {
        stereo.push_back(clip->Sample(f, 0));
        stereo.push_back(-clip->Sample(f, 0));
      }
      clip = AudioClip::FromFloat("stereo", rate, 2, std::move(stereo)).clip;
    }
    AudioPlayer& p = run.GetWorld().Create("p").Add<AudioPlayer>();
    p.SetClip(clip);
    p.SetLooping(true);
    p.SetVolume(0.5f);
    p.SetPitch(1.0f + 0.01f * static_cast<float>(i));
    p.Play();
  }
}

void BM_Mix16PlayersFor10ms(benchmark::State& state) {
  HeadlessRunner run;
  AudioMixer& mixer = run.Ctx().GetService<AudioMixer>();
  AddPlayers(run, static_cast<int>(state.range(0)));
  std::vector<float> out(2 * FRAMES_10MS);
  for (auto _ : state) {
    mixer.Render(out.data(), FRAMES_10MS);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * FRAMES_10MS * PLAYERS);
  state.SetLabel(state.range(0) == 0 ? "float 48k" : state.range(0) == 1 ? "int16 22.05k" : "mixed");
}
BENCHMARK(BM_Mix16PlayersFor10ms)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A 60 fps frame with a device connected: 800 frames mixed into the ring,
// which a pretend device drains after each frame.
void BM_FramePassWithDevice(benchmark::State& state) {
  HeadlessRunner run;
  AudioMixer& mixer = run.Ctx().GetService<AudioMixer>();
  mixer.ConnectDevice(48000);
  AddPlayers(run, 2);
  std::vector<float> device(2 * 4096);
  for (auto _ : state) {
    run.Step();
    mixer.PullForDevice(device.data(), 800);
  }
}
BENCHMARK(BM_FramePassWithDevice)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
