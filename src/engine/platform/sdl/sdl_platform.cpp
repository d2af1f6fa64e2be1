#include "engine/platform/sdl/sdl_platform.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace engine::sdl {

namespace {

constexpr Uint32 SUBSYSTEMS = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

void AskFor(GlApi api) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  if (api == GlApi::Core33) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  }
}

const char* ApiName(GlApi api) { return api == GlApi::Core33 ? "OpenGL 3.3 core" : "OpenGL ES 3.0"; }

// Does the current context give what was asked for? Mesa may hand out an
// older context than requested when the driver cannot do better.
bool ContextFits(GlApi api, std::string& why) {
  const bool desktop = epoxy_is_desktop_gl();
  const int version = epoxy_gl_version();
  if (api == GlApi::Core33 && (!desktop || version < 33)) {
    why = "got version " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
          (desktop ? "" : " ES") + " instead of 3.3 core";
    return false;
  }
  if (api == GlApi::Es30 && (desktop || version < 30)) {
    why = "got version " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
          (desktop ? " desktop" : " ES") + " instead of ES 3.0";
    return false;
  }
  return true;
}

std::string GlString(GLenum name) {
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "?";
}

}  // namespace

PlatformOpening SdlPlatform::Open(Context& context, const WindowSettings& settings) {
  Log& log = context.GetLog();
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Android: the Back button arrives as a key (Key::Back, "CancelGUI") instead of ending the activity.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SUBSYSTEMS) != 0) {
    return {nullptr, std::string("no video device: ") + SDL_GetError()};
  }
  // With no display SDL falls back to drivers that draw nowhere; a window
  // nobody can see is no window, unless that driver was asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const std::string driverName = driver ? driver : "";
  if ((driverName == "offscreen" || driverName == "dummy" || driverName == "evdev") &&
      !(asked && driverName == asked)) {
    SDL_QuitSubSystem(SUBSYSTEMS);
    return {nullptr, "no display: SDL found only its '" + driverName + "' video driver"};
  }

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const IVec2 size(std::clamp(settings.size.x, 1, 16384), std::clamp(settings.size.y, 1, 16384));

  const char* wanted = std::getenv("SOBREMESA_GL");
  const bool esOnly = wanted && (std::strcmp(wanted, "es") == 0 || std::strcmp(wanted, "gles") == 0);
  std::string failures;
  for (GlApi api : {GlApi::Core33, GlApi::Es30}) {
    if (esOnly && api == GlApi::Core33) continue;
    // The window is made afresh for each try: the pixel format and, on some
    // systems, the GL library depend on the attributes set before it.
    AskFor(api);
    SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          size.x, size.y, flags);
    if (!window) {
      failures += std::string(failures.empty() ? "" : "; ") + "no window for " + ApiName(api) + ": " + SDL_GetError();
      continue;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    std::string why;
    if (gl && SDL_GL_MakeCurrent(window, gl) == 0 && ContextFits(api, why)) {
      auto platform = std::unique_ptr<SdlPlatform>(new SdlPlatform(context, window, gl, api));
      platform->glDescription_ = std::string(ApiName(api)) + " (" + GlString(GL_VERSION) + ", " +
                                 GlString(GL_RENDERER) + ")";
      log.Info("OpenGL context: ", platform->glDescription_);
      if (settings.vsync) {
        // Adaptive vsync first (a late frame tears instead of waiting a whole refresh), then plain vsync.
        platform->vsyncActive_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
        if (!platform->vsyncActive_) log.Info("vsync is not available: frames are paced by the clock");
      } else {
        SDL_GL_SetSwapInterval(0);
      }
      return {std::move(platform), ""};
    }
    if (why.empty()) why = SDL_GetError();
    failures += std::string(failures.empty() ? "" : "; ") + ApiName(api) + ": " + why;
    log.Info("no ", ApiName(api), " context: ", why);
    if (gl) SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SUBSYSTEMS);
  return {nullptr, "no OpenGL context (" + failures + ")"};
}

SdlPlatform::SdlPlatform(Context& context, SDL_Window* window, void* glContext, GlApi api)
    : window_(window), glContext_(glContext), api_(api) {
  // Controllers are optional: without the subsystem the game runs on keys, mouse and touch.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    context.GetLog().Warning("game controllers are not available: ", SDL_GetError());
    events_ = std::make_unique<EventTranslator>(context.GetInput(), context.GetLog(), PadDevices{});
  } else {
    events_ = std::make_unique<EventTranslator>(context.GetInput(), context.GetLog());
  }
  pointerShown_ = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
  UpdateSize(context);
}

SdlPlatform::~SdlPlatform() {
  const bool pads = events_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER);
  events_.reset();  // closes the controllers it opened
  if (pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (glContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SUBSYSTEMS);
}

IVec2 SdlPlatform::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return IVec2(w, h);
}

void SdlPlatform::UpdateSize(Context& context) {
  int pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &pw, &ph);
  const IVec2 pixels = DrawableSize();
  events_->SetWindowSize(IVec2(pw, ph), pixels);
  // A minimised window reports 0 x 0; keep a usable size rather than dividing by zero later.
  context.SetScreenSize(Vec2(static_cast<float>(std::max(pixels.x, 1)), static_cast<float>(std::max(pixels.y, 1))));
}

bool SdlPlatform::Fullscreen() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void SdlPlatform::SetFullscreen(bool on) {
  if (on == Fullscreen()) return;
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlPlatform::SyncPointer(const Input& input) {
  if (input.PointerVisible() == pointerShown_) return;
  pointerShown_ = input.PointerVisible();
  SDL_ShowCursor(pointerShown_ ? SDL_ENABLE : SDL_DISABLE);
}

void SdlPlatform::PumpEvents(Context& context) {
  SDL_Event event;
  bool toggle = false;
  while (SDL_PollEvent(&event)) {
    const WindowRequests r = events_->Apply(event);
    if (r.quit) context.Quit();
    toggle = toggle != r.toggleFullscreen;  // two toggles in one frame cancel out
  }
  if (toggle) SetFullscreen(!Fullscreen());
  // Sizes are cheap to read; reading them every frame also catches changes
  // that arrive without an event (fullscreen on some window managers).
  UpdateSize(context);
  SyncPointer(context.GetInput());
}

void SdlPlatform::Present(Context& context) {
  SyncPointer(context.GetInput());
  if (beforeSwap_) beforeSwap_(context);
  SDL_GL_SwapWindow(window_);
  if (!pacing_) return;
  pacer_.SetTarget(context.GetClock().TargetFrameRate());
  pacer_.SetDisplayPaced(vsyncActive_);
  const double now = static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
  const double wait = pacer_.WaitAfterFrame(now);
  if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

}  // namespace engine::sdl
