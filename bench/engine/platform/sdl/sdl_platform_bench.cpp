// What the SDL backend costs a frame: turning a burst of device events into
// input, and a whole frame through the platform (events, clear, swap) at
// 1280 x 720. Run under Xvfb for the second (skipped without a display).

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "engine/core/log.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "engine/platform/sdl/event_translator.hpp"
#include "engine/platform/sdl/sdl_platform.hpp"

namespace {

using namespace engine;

// 256 events of a busy frame: pointer motion, keys, wheel, touches.
std::vector<SDL_Event> BusyFrame() {
  std::vector<SDL_Event> events;
  for (int i = 0; i < 64; ++i) {
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = i * 7;
    m.motion.y = i * 3;
    events.push_back(m);
    SDL_Event k{};
    k.type = (i % 2) ? SDL_KEYUP : SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_a + (i % 26);
    events.push_back(k);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.preciseY = 0.5f;
    events.push_back(w);
    SDL_Event f{};
    f.type = (i % 3 == 0) ? SDL_FINGERDOWN : (i % 3 == 1 ? SDL_FINGERMOTION : SDL_FINGERUP);
    f.tfinger.fingerId = i % 4;
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.5f;
    events.push_back(f);
  }
  return events;
}

void BM_TranslateBusyFrame(benchmark::State& state) {
  Log log;
  log.SetStderr(false);
  Input input(log);
  sdl::EventTranslator translator(input, log, sdl::PadDevices{});
  translator.SetWindowSize(IVec2(1280, 720), IVec2(1280, 720));
  const std::vector<SDL_Event> events = BusyFrame();
  for (auto _ : state) {
    input.BeginFrame();
    for (const SDL_Event& e : events) benchmark::DoNotOptimize(translator.Apply(e));
    input.EndFrameEvents(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
}
BENCHMARK(BM_TranslateBusyFrame);

// A frame of the loop with nothing in the scene: pump, clear, swap (no vsync, no pacing).
void BM_EmptyFrameAt720p(benchmark::State& state) {
  TemporaryFolder folder("sobremesa-bench");
  ContextOptions co;
  co.randomSeed = false;
  co.settingsFolder = folder.Path();
  co.logToStderr = false;
  Context context(std::move(co));
  sdl::WindowSettings ws;
  ws.size = IVec2(1280, 720);
  ws.vsync = false;
  ws.hidden = true;
  auto opened = sdl::SdlPlatform::Open(context, ws);
  if (!opened.platform) {
    state.SkipWithError(("no display: " + opened.error).c_str());
    return;
  }
  opened.platform->SetPacing(false);
  context.SetPlatform(opened.platform.get());
  context.AddHook(FrameHook::Render, [] {
    glClearColor(0.2f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  });
  for (auto _ : state) context.Frame(1.0f / 60.0f);
  glFinish();
  context.Shutdown();
  context.SetPlatform(nullptr);
}
BENCHMARK(BM_EmptyFrameAt720p)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
