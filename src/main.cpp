// The windowed game: opens the SDL window with its OpenGL context, the sound
// device and the start-up scene, and runs the frame loop until the window
// closes (or, with --frames / --screenshot, for a number of frames).

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/platform/sdl/audio_device.hpp"
#include "engine/platform/sdl/launch_options.hpp"
#include "engine/platform/sdl/screenshot.hpp"
#include "engine/platform/sdl/sdl_platform.hpp"

#if SOBREMESA_HAS_GL_RENDERER
#include "engine/render/gl/renderer.hpp"
#endif
#if SOBREMESA_HAS_SHOWCASE
#include "scenes/showcase.hpp"
#endif
#if SOBREMESA_HAS_AUDIO
#include "engine/audio/audio_mixer.hpp"
#endif

namespace {

namespace fs = std::filesystem;
using engine::sdl::LaunchOptions;

constexpr int PLACEHOLDER_SCENE = 100;
[[maybe_unused]] constexpr int SHOWCASE_SCENE = 101;  // in builds with the showcase
constexpr float FIXED_FRAME_TIME = 1.0f / 60.0f;  // runs with --frames: the same frames on every machine
constexpr double LONGEST_FRAME = 0.25;            // a stall (debugger, window drag) counts as this much

fs::path AssetFolder() {
  if (const char* own = std::getenv("SOBREMESA_ASSETS"); own && *own) return fs::path(own);
  return fs::path(SOBREMESA_SOURCE_ASSETS);
}

#if !SOBREMESA_HAS_GL_RENDERER
// Without the renderer there is still something to see: a board of
// scissored clears, which needs no shaders in either GL profile.
void PaintPlaceholder(engine::Context& context) {
  const engine::Vec2 size = context.ScreenSize();
  const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, w, h);
  glClearColor(0.16f, 0.11f, 0.08f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const int side = std::max(std::min(w, h) * 8 / 10 / 10, 1);
  const int x0 = (w - side * 10) / 2, y0 = (h - side * 10) / 2;
  const int lit = static_cast<int>(context.GetClock().Time() * 4.0) % 100;  // a square that walks the board
  glEnable(GL_SCISSOR_TEST);
  for (int row = 0; row < 10; ++row) {
    for (int col = 0; col < 10; ++col) {
      const bool dark = row % 2 == col % 2;
      glScissor(x0 + col * side, y0 + row * side, side, side);
      if (row * 10 + col == lit) {
        glClearColor(0.85f, 0.65f, 0.20f, 1.0f);
      } else if (dark) {
        glClearColor(0.30f, 0.18f, 0.10f, 1.0f);
      } else {
        glClearColor(0.90f, 0.82f, 0.66f, 1.0f);
      }
      glClear(GL_COLOR_BUFFER_BIT);
    }
  }
  glDisable(GL_SCISSOR_TEST);
}
#endif

// Opens the sound device fed by the engine's mixer (stereo floats; the mixer
// follows the device's rate). Without the mixer in the build it plays silence.
void OpenSound(engine::sdl::AudioDevice& device, engine::Context& context) {
#if SOBREMESA_HAS_AUDIO
  engine::AudioMixer& mixer = context.GetService<engine::AudioMixer>();
  device.Open(
      context.GetLog(), [&mixer](float* out, int frames) { mixer.PullForDevice(out, frames); },
      engine::sdl::AudioFormat{48000, 2, 1024},
      [&mixer](const engine::sdl::AudioFormat& got) { mixer.ConnectDevice(got.rate); });
#else
  device.Open(context.GetLog(), [](float*, int) {});  // the buffer comes zeroed: silence
#endif
}

void CloseSound(engine::sdl::AudioDevice& device, [[maybe_unused]] engine::Context& context) {
  const bool wasOpen = device.IsOpen();
  device.Close();  // no pull runs after this
#if SOBREMESA_HAS_AUDIO
  if (wasOpen) context.GetService<engine::AudioMixer>().DisconnectDevice();
#else
  (void)wasOpen;
#endif
}

// The scenes this build can open, by name; the first is the default.
std::vector<std::pair<std::string, int>> SceneNames() {
  std::vector<std::pair<std::string, int>> names;
#if SOBREMESA_HAS_SHOWCASE
  names.emplace_back("showcase", SHOWCASE_SCENE);
#endif
  names.emplace_back("placeholder", PLACEHOLDER_SCENE);
  return names;
}

void RegisterScenes(engine::SceneManager& scenes) {
  scenes.Register(PLACEHOLDER_SCENE, "placeholder", [](engine::Context&) {});
#if SOBREMESA_HAS_SHOWCASE
  scenes.Register(SHOWCASE_SCENE, "showcase", [](engine::Context& c) { sobremesa::scenes::BuildShowcase(c); });
#endif
}

int Run(const LaunchOptions& options) {
  const bool counted = options.frames > 0;
  // The scene is checked first, so that a wrong name opens no window.
  const auto names = SceneNames();
  int start = names.front().second;
  if (!options.scene.empty()) {
    auto it = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == options.scene; });
    if (it == names.end()) {
      std::cerr << "sobremesa: unknown scene '" << options.scene << "' (this build has:";
      for (const auto& n : names) std::cerr << " " << n.first;
      std::cerr << ")\n";
      return engine::sdl::EXIT_USAGE;
    }
    start = it->second;
  }

  engine::ContextOptions co;
  co.logFile = engine::sdl::DefaultLogFile();
  co.assetFolder = AssetFolder();
  if (counted) {
    co.randomSeed = false;  // a counted run is a reproducible run
    co.seed = 1;
  }
  if (options.size) co.screenSize = engine::Vec2(*options.size);
  engine::Context context(std::move(co));
  engine::Log& log = context.GetLog();

  engine::sdl::WindowSettings window;
  if (options.size) window.size = *options.size;
  window.fullscreen = options.fullscreen.value_or(false);
  // Counted runs go as fast as they can; otherwise vsync follows the setting (on by default).
  window.vsync = !counted && context.GetSettings().GetFloat("vsync", 1.0f) != 0.0f;
  auto opened = engine::sdl::SdlPlatform::Open(context, window);
  if (!opened.platform) {
    log.Error("cannot open a window: ", opened.error);
    std::cerr << engine::sdl::NoDisplayMessage(opened.error);
    SDL_Quit();
    return engine::sdl::EXIT_NO_DISPLAY;
  }
  std::unique_ptr<engine::sdl::SdlPlatform> platform = std::move(opened.platform);
  platform->SetPacing(!counted);
  context.SetPlatform(platform.get());

#if SOBREMESA_HAS_GL_RENDERER
  auto& renderer = context.GetService<engine::gl::Renderer>();
  const bool es = platform->Api() == engine::sdl::GlApi::Es30;
  if (!renderer.Init(es ? engine::gl::GlProfile::Es30 : engine::gl::GlProfile::Core33)) {
    const std::string why = "the renderer cannot use " + platform->GlDescription();
    log.Error(why);
    std::cerr << engine::sdl::NoDisplayMessage(why);
    context.SetPlatform(nullptr);
    platform.reset();
    SDL_Quit();
    return engine::sdl::EXIT_NO_DISPLAY;
  }
  auto readFrame = [&renderer](engine::Context&) { return renderer.ReadPixels(); };
#else
  context.AddHook(engine::FrameHook::Render, [&context] { PaintPlaceholder(context); });
  auto readFrame = [](engine::Context& c) { return engine::sdl::ReadFramebuffer(engine::IVec2(c.ScreenSize())); };
#endif

  // The screenshot is taken from the back buffer of the last counted frame, before the swap.
  bool shotWritten = false;
  std::string shotError;
  if (options.screenshot) {
    platform->SetBeforeSwap([&](engine::Context& c) {
      if (c.GetClock().FrameCount() != static_cast<std::uint64_t>(options.frames)) return;
      const engine::Picture shot = readFrame(c);
      shotWritten = engine::sdl::WritePng(shot, *options.screenshot, &shotError);
      if (shotWritten) log.Info("screenshot written: ", options.screenshot->string());
    });
  }

  engine::sdl::AudioDevice audio;
  OpenSound(audio, context);

  auto& scenes = context.GetScenes();
  RegisterScenes(scenes);
  scenes.Load(start);
  scenes.ApplyPending();  // built before the first frame, so that frame 1 shows it

  log.Info("running ", scenes.NameOf(start), " in a ", platform->DrawableSize().x, " x ",
           platform->DrawableSize().y, " drawable", platform->VsyncActive() ? " with vsync" : "");
  Uint64 last = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  while (!context.QuitRequested()) {
    float frameTime = FIXED_FRAME_TIME;
    if (!counted) {
      const Uint64 now = SDL_GetPerformanceCounter();
      frameTime = static_cast<float>(std::min(static_cast<double>(now - last) / frequency, LONGEST_FRAME));
      last = now;
    }
    context.Frame(frameTime);
    if (counted && context.GetClock().FrameCount() >= static_cast<std::uint64_t>(options.frames)) break;
  }

  context.Shutdown();
  CloseSound(audio, context);
#if SOBREMESA_HAS_GL_RENDERER
  renderer.Shutdown();  // while the GL context is still current
#endif
  context.SetPlatform(nullptr);
  platform.reset();
  SDL_Quit();

  if (options.screenshot && !shotWritten) {
    std::cerr << "sobremesa: no screenshot: " << (shotError.empty() ? "the run ended before the frame" : shotError)
              << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const engine::sdl::LaunchParse parsed = engine::sdl::ParseLaunchOptions(args);
  if (!parsed.options) {
    std::cerr << "sobremesa: " << parsed.error << "\n";
    return engine::sdl::EXIT_USAGE;
  }
  if (parsed.options->help) {
    std::cout << engine::sdl::LaunchUsage("sobremesa");
    return 0;
  }
  try {
    return Run(*parsed.options);
  } catch (const std::exception& e) {
    std::cerr << "sobremesa: stopped by an error: " << e.what() << "\n";
    return 1;
  }
}
