#pragma once
// Turns SDL events into the engine's input model: keys, mouse buttons, the
// pointer, the wheel, touches, game controllers (hot-plugged), and the
// window events that the backend itself acts on (close, resize, focus,
// fullscreen toggle).
//
// Coordinates: SDL reports the mouse in window points with the origin at the
// top-left corner; touches as fractions of the window. Input wants drawable
// pixels with the origin at the bottom-left corner, y up. The translator
// knows both sizes (points and pixels) so that high-DPI windows map right.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/input.hpp"
#include "engine/core/math.hpp"

namespace engine {
class Log;
}

namespace engine::sdl {

// A key of the engine for an SDL key code; Key::Unknown for keys we do not map.
Key KeyFromSdl(SDL_Keycode code);
// The pad button for an SDL game-controller button; PadButton::Count when unmapped.
PadButton PadButtonFromSdl(std::uint8_t button);
// The pad axis for an SDL game-controller axis; PadAxis::Count when unmapped.
PadAxis PadAxisFromSdl(std::uint8_t axis);
// An SDL axis value (-32768 ... 32767) as the engine reads it: sticks in
// -1 ... 1 with +Y up (SDL's Y grows downwards), triggers in 0 ... 1.
float PadAxisValue(PadAxis axis, std::int16_t raw);

// What the backend must do after an event, besides the input it fed.
struct WindowRequests {
  bool quit = false;              // the window was closed / the app is ending
  bool toggleFullscreen = false;  // F11 or Alt+Enter
  bool resized = false;           // the drawable size may have changed
};

// A game controller as the translator sees it once it is open.
struct OpenedPad {
  SDL_JoystickID instance = -1;
  std::string name;
};

// Opens and closes controllers. The default one goes to SDL's game-controller
// API; tests give their own so that no device is needed.
struct PadDevices {
  // Opens the controller at a device index (from a "device added" event).
  std::function<std::optional<OpenedPad>(int deviceIndex)> open;
  // Closes a controller by instance id (from a "device removed" event).
  std::function<void(SDL_JoystickID instance)> close;
  static PadDevices Sdl();
};

class EventTranslator {
 public:
  EventTranslator(Input& input, Log& log, PadDevices pads = PadDevices::Sdl());
  ~EventTranslator();
  EventTranslator(const EventTranslator&) = delete;
  EventTranslator& operator=(const EventTranslator&) = delete;

  // The window's size in points (mouse coordinates) and in drawable pixels.
  void SetWindowSize(IVec2 points, IVec2 pixels);
  IVec2 WindowPoints() const { return points_; }
  IVec2 DrawablePixels() const { return pixels_; }

  // Feeds one event to the input; returns what the window must do.
  WindowRequests Apply(const SDL_Event& event);

  // Window point (top-left origin) to input pixels (bottom-left origin).
  Vec2 PointToPixels(float x, float y) const;
  // Touch fraction (0 ... 1, top-left origin) to input pixels.
  Vec2 FractionToPixels(float x, float y) const;

  // Instance ids of the controllers open now, in connection order.
  std::vector<SDL_JoystickID> OpenPads() const;

 private:
  void PadAdded(int deviceIndex);
  void PadRemoved(SDL_JoystickID instance);
  bool HasPad(SDL_JoystickID instance) const;

  Input& input_;
  Log& log_;
  PadDevices devices_;
  IVec2 points_{1, 1};
  IVec2 pixels_{1, 1};
  std::vector<SDL_JoystickID> pads_;
};

}  // namespace engine::sdl
