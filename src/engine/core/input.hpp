#pragma once
// The input model: device state (keyboard, mouse, touches, game pads) fed by a
// backend at the start of every frame, and named axes and buttons read by
// the game. The default mapping is listed in docs/engine.md and built by
// InputMap::Defaults().
//
// Screen positions (pointer, touches) are in pixels with the origin at the
// bottom-left corner of the window, y up.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Log;

enum class Key : std::uint16_t {
  Unknown,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Space, Enter, KeypadEnter, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
  Left, Right, Up, Down,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Minus, Equals, Comma, Period, Slash,
  Back,  // the system back button of phones and tablets
  Count
};

enum class PadButton : std::uint8_t {
  South, East, West, North,  // A, B, X, Y on most pads
  Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight,
  Count
};

// Stick axes are -1 ... 1 with +Y up; triggers 0 ... 1.
enum class PadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

enum class MouseButton : std::uint8_t { Left = 0, Right = 1, Middle = 2, Count = 5 };

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  std::int64_t id = 0;
  Vec2 position{0.0f};
  Vec2 delta{0.0f};  // movement since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

// One named axis or button and what drives it.
struct AxisBinding {
  std::string name;
  std::vector<Key> negativeKeys, positiveKeys;
  std::vector<PadButton> negativePad, positivePad;
  std::vector<MouseButton> positiveMouse;
  std::optional<PadAxis> padAxis;
  // Keys and buttons move the smoothed value towards their target at
  // `sensitivity` units per second and back to 0 at `gravity`; `snap` jumps
  // to 0 when the direction reverses. Large values make it instant.
  float sensitivity = 1000.0f;
  float gravity = 1000.0f;
  bool snap = true;
  float deadZone = 0.19f;  // of the pad axis
};

struct InputMap {
  std::vector<AxisBinding> axes;
  static InputMap Defaults();
};

class Input {
 public:
  explicit Input(Log& log, InputMap map = InputMap::Defaults());

  // ---- Named axes and buttons
  // Smoothed value, -1 ... 1 (0 ... 1 for button-like axes).
  float Axis(std::string_view name) const;
  // Unsmoothed value: -1, 0 or 1 from keys and buttons, the pad axis past its dead zone.
  float AxisRaw(std::string_view name) const;
  bool Held(std::string_view name) const;
  bool Pressed(std::string_view name) const;   // went down this frame
  bool Released(std::string_view name) const;  // went up this frame

  // ---- Keys, mouse, pointer, touches, pads
  bool KeyHeld(Key key) const { return keys_[Index(key)].held; }
  bool KeyPressed(Key key) const { return keys_[Index(key)].down; }
  bool KeyReleased(Key key) const { return keys_[Index(key)].up; }
  // Any key, mouse button or pad button went down this frame.
  bool AnyPressed() const { return anyPressed_; }
  bool MouseHeld(MouseButton b) const { return mouse_[Index(b)].held; }
  bool MousePressed(MouseButton b) const { return mouse_[Index(b)].down; }
  bool MouseReleased(MouseButton b) const { return mouse_[Index(b)].up; }
  Vec2 Pointer() const { return pointer_; }
  Vec2 ScrollDelta() const { return scroll_; }
  const std::vector<Touch>& Touches() const { return touches_; }
  // Names of the connected pads, in the order they were connected.
  std::vector<std::string> GamepadNames() const;
  bool PointerVisible() const { return pointerVisible_; }
  void SetPointerVisible(bool visible) { pointerVisible_ = visible; }

  const InputMap& Map() const { return map_; }
  void SetMap(InputMap map);

  // ---- Fed by the backend (phase 1 of the frame)
  void BeginFrame();
  void KeyEvent(Key key, bool down);
  void MouseButtonEvent(MouseButton button, bool down);
  void PointerMoved(Vec2 position);
  void Scrolled(Vec2 delta);
  void PadAdded(int id, std::string name);
  void PadRemoved(int id);
  void PadButtonEvent(int id, PadButton button, bool down);
  void PadAxisEvent(int id, PadAxis axis, float value);
  enum class TouchAction { Down, Move, Up, Cancel };
  void TouchEvent(std::int64_t id, Vec2 position, TouchAction action);
  // After the events: computes this frame's axes.
  void EndFrameEvents(float frameTime);
  // Forgets every held key and button (the window lost the focus).
  void ReleaseAll();

 private:
  struct State {
    bool held = false;
    bool down = false;  // went down this frame
    bool up = false;    // went up this frame
  };
  struct Pad {
    int id = 0;
    std::string name;
    std::array<State, static_cast<std::size_t>(PadButton::Count)> buttons{};
    std::array<float, static_cast<std::size_t>(PadAxis::Count)> axes{};
  };
  struct AxisState {
    float value = 0.0f;    // what Axis reads
    float digital = 0.0f;  // the smoothed part driven by keys and buttons
    float raw = 0.0f;
    bool held = false, wasHeld = false, anyDown = false, anyUp = false;
  };
  template <class E>
  static std::size_t Index(E e) { return static_cast<std::size_t>(e); }
  const AxisState* FindAxis(std::string_view name) const;
  float DigitalTarget(const AxisBinding& b, bool& anyDown, bool& anyUp, bool& held) const;
  float PadValue(const AxisBinding& b) const;

  Log& log_;
  InputMap map_;
  std::map<std::string, std::size_t, std::less<>> axisIndex_;
  std::vector<AxisState> axisStates_;
  std::array<State, static_cast<std::size_t>(Key::Count)> keys_{};
  std::array<State, static_cast<std::size_t>(MouseButton::Count)> mouse_{};
  std::vector<Pad> pads_;
  std::vector<Touch> touches_;
  std::vector<std::int64_t> movedTouches_;
  Vec2 pointer_{0.0f};
  Vec2 scroll_{0.0f};
  bool anyPressed_ = false;
  bool pointerVisible_ = true;
  mutable std::set<std::string, std::less<>> warnedNames_;
};

}  // namespace engine
