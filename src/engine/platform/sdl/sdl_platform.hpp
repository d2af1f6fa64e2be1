#pragma once
// The window backend on SDL2: a resizable, high-DPI window with an OpenGL
// context (OpenGL 3.3 core, else OpenGL ES 3.0; libepoxy resolves the entry
// points), device events into the input model, the fullscreen toggle,
// vsync, pacing to the clock's target frame rate when vsync is off, and the
// swap at the end of each frame.
//
//   auto opened = SdlPlatform::Open(context, WindowSettings{});
//   if (!opened.platform) { /* opened.error says why: no display, no GL */ }
//   context.SetPlatform(opened.platform.get());

#include <functional>
#include <memory>
#include <string>

#include "engine/core/context.hpp"
#include "engine/platform/sdl/event_translator.hpp"
#include "engine/platform/sdl/frame_pacer.hpp"

struct SDL_Window;

namespace engine::sdl {

enum class GlApi { Core33, Es30 };

struct WindowSettings {
  std::string title = "Sobremesa";
  IVec2 size{1280, 720};  // points
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;  // tests draw into a window that is never shown
};

class SdlPlatform;

struct PlatformOpening {
  std::unique_ptr<SdlPlatform> platform;  // none when no window could be opened
  std::string error;                      // why not
};

class SdlPlatform final : public Platform {
 public:
  // Opens the window and makes its GL context current on this thread. The
  // environment variable SOBREMESA_GL=es skips OpenGL 3.3 core and asks for
  // OpenGL ES 3.0 at once (to run the path that Android takes).
  static PlatformOpening Open(Context& context, const WindowSettings& settings);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  std::string Name() const override { return "sdl"; }
  void PumpEvents(Context& context) override;
  void Present(Context& context) override;

  GlApi Api() const { return api_; }
  // "OpenGL 3.3 core" or "OpenGL ES 3.0", with the driver's version string.
  const std::string& GlDescription() const { return glDescription_; }
  bool VsyncActive() const { return vsyncActive_; }
  bool Fullscreen() const;
  void SetFullscreen(bool on);
  // Drawable size in pixels (what the renderer fills).
  IVec2 DrawableSize() const;
  EventTranslator& Events() { return *events_; }

  // Runs in Present after the frame is drawn and before the swap (screenshots).
  void SetBeforeSwap(std::function<void(Context&)> run) { beforeSwap_ = std::move(run); }
  // When false, Present never sleeps (runs that must finish fast: --frames, tests).
  void SetPacing(bool on) { pacing_ = on; }
  FramePacer& Pacer() { return pacer_; }

 private:
  SdlPlatform(Context& context, SDL_Window* window, void* glContext, GlApi api);
  void UpdateSize(Context& context);
  void SyncPointer(const Input& input);

  SDL_Window* window_ = nullptr;
  void* glContext_ = nullptr;  // SDL_GLContext
  GlApi api_ = GlApi::Core33;
  std::string glDescription_;
  bool vsyncActive_ = false;
  bool pointerShown_ = true;
  bool pacing_ = true;
  std::unique_ptr<EventTranslator> events_;
  FramePacer pacer_;
  std::function<void(Context&)> beforeSwap_;
};

}  // namespace engine::sdl
