// Frame cost of the showcase at 1280 x 720 through the OpenGL renderer (on
// this machine: Mesa's software rasteriser under Xvfb), with the draw calls
// per frame as counters. Run under a display: xvfb-run -a.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/headless/headless_runner.hpp"
#include "engine/render/gl/renderer.hpp"
#include "engine/render/gl/gl_window.hpp"  // tests/engine/render/gl
#include "scenes/showcase.hpp"

namespace {

// Draws the showcase scene repeatedly with a chosen GL profile and times each frame up to its
// completion or its readback into a picture. The window comes first, then the renderer is
// initialised and pointed at the window's framebuffer, and only then is the scene loaded and
// warmed up. A failure in either of the first two steps reports the benchmark as skipped.
void ShowcaseFrame(benchmark::State& state, engine::gl::GlProfile profile, bool readBack) {
  const int width = 1280, height = 720;
  testing_gl::GlWindow window(width, height, profile);
  if (!window.Available()) {
    state.SkipWithError(window.Reason().c_str());
    // After SkipWithError this loop runs no iterations, so an empty body is enough before
    // returning.
    for (auto _ : state) {
    }
    return;
  }
  engine::HeadlessRunner run;
  run.Ctx().SetScreenSize(engine::Vec2(width, height));
  auto& renderer = run.Ctx().GetService<engine::gl::Renderer>();
  if (!renderer.Init(profile)) {
    state.SkipWithError("the renderer did not start");
    for (auto _ : state) {
    }
    return;
  }
  renderer.SetTargetFramebuffer(window.Framebuffer());
  run.Ctx().GetScenes().Register(1, "showcase", [](engine::Context& c) { sobremesa::scenes::BuildShowcase(c); });
  run.Ctx().GetScenes().Load(1);
  run.RunFrames(3);  // uploads done
  for (auto _ : state) {
    run.Step();
    if (readBack) {
      // The readback is part of the timed work in this branch, which therefore has no separate
      // glFinish.
      engine::Picture shot = renderer.ReadPixels();
      benchmark::DoNotOptimize(shot.pixels.data());
    } else {
      glFinish();  // the frame is really drawn, not just queued
    }
  }
  // These figures describe the last frame alone, so they are already per frame and need no
  // division by the iteration count.
  const auto& stats = renderer.LastFrameStats();
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["shadow_draws"] = stats.shadowDrawCalls;
  state.counters["overlay_draws"] = stats.overlayDrawCalls;
  state.counters["triangles"] = stats.triangles;
  state.counters["renderers"] = stats.instances;
  // Shutdown runs while the window still exists; locals are destroyed in reverse order, so the
  // window also outlasts the runner.
  renderer.Shutdown();
}

void BM_ShowcaseFrameCore33(benchmark::State& state) { ShowcaseFrame(state, engine::gl::GlProfile::Core33, false); }
void BM_ShowcaseFrameEs30(benchmark::State& state) { ShowcaseFrame(state, engine::gl::GlProfile::Es30, false); }
void BM_ShowcaseFrameWithScreenshot(benchmark::State& state) { ShowcaseFrame(state, engine::gl::GlProfile::Core33, true); }

// Wall time is used because drawing done outside the calling thread would not show in its CPU
// time.
BENCHMARK(BM_ShowcaseFrameCore33)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ShowcaseFrameEs30)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ShowcaseFrameWithScreenshot)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
