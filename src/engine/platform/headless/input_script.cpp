/*
 * Records input as closures keyed by frame number and replays them when that frame is applied. The
 * building calls add at the cursor frame, which only At moves, and return the script for chaining.
 * Nothing reaches Input until Apply runs, so the closures capture their arguments by value. An
 * event added for a frame that has already been applied does not run unless that frame is applied
 * again.
 */
#include "engine/platform/headless/input_script.hpp"

namespace engine {

// Takes the frame explicitly so that Tap and Click can place their second event beyond the cursor
// without moving it. The action must hold a callable, because Apply calls it untested.
InputScript& InputScript::Add(std::uint64_t frame, std::function<void(Input&)> action) {
  events_.emplace(frame, std::move(action));
  return *this;
}

InputScript& InputScript::Do(std::function<void(Input&)> action) { return Add(frame_, std::move(action)); }

InputScript& InputScript::Press(Key key) {
  return Add(frame_, [key](Input& in) { in.KeyEvent(key, true); });
}

InputScript& InputScript::Release(Key key) {
  return Add(frame_, [key](Input& in) { in.KeyEvent(key, false); });
}

InputScript& InputScript::Tap(Key key, std::uint64_t frames) {
  // At(5).Tap(key, 3) presses at 5 and releases at 8, while the cursor stays at 5. With 0 frames
  // both events share a frame, press first.
  Add(frame_, [key](Input& in) { in.KeyEvent(key, true); });
  return Add(frame_ + frames, [key](Input& in) { in.KeyEvent(key, false); });
}

InputScript& InputScript::MouseDown(MouseButton button) {
  return Add(frame_, [button](Input& in) { in.MouseButtonEvent(button, true); });
}

InputScript& InputScript::MouseUp(MouseButton button) {
  return Add(frame_, [button](Input& in) { in.MouseButtonEvent(button, false); });
}

InputScript& InputScript::Pointer(Vec2 position) {
  return Add(frame_, [position](Input& in) { in.PointerMoved(position); });
}

InputScript& InputScript::Click(Vec2 position, MouseButton button) {
  // Move and press form one event, so the pointer is in place before the button goes down. The
  // release leaves the position alone.
  Add(frame_, [position, button](Input& in) {
    in.PointerMoved(position);
    in.MouseButtonEvent(button, true);
  });
  return Add(frame_ + 1, [button](Input& in) { in.MouseButtonEvent(button, false); });
}

InputScript& InputScript::Scroll(Vec2 delta) {
  return Add(frame_, [delta](Input& in) { in.Scrolled(delta); });
}

InputScript& InputScript::PadConnect(int id, std::string name) {
  // The closure owns the name, and the lambda is not mutable, so replaying the event finds it
  // intact.
  return Add(frame_, [id, name = std::move(name)](Input& in) { in.PadAdded(id, name); });
}

InputScript& InputScript::PadDisconnect(int id) {
  return Add(frame_, [id](Input& in) { in.PadRemoved(id); });
}

InputScript& InputScript::PadPress(int id, PadButton button) {
  return Add(frame_, [id, button](Input& in) { in.PadButtonEvent(id, button, true); });
}

InputScript& InputScript::PadRelease(int id, PadButton button) {
  return Add(frame_, [id, button](Input& in) { in.PadButtonEvent(id, button, false); });
}

InputScript& InputScript::PadAxisValue(int id, PadAxis axis, float value) {
  return Add(frame_, [id, axis, value](Input& in) { in.PadAxisEvent(id, axis, value); });
}

InputScript& InputScript::TouchDown(std::int64_t id, Vec2 position) {
  return Add(frame_, [id, position](Input& in) { in.TouchEvent(id, position, Input::TouchAction::Down); });
}

InputScript& InputScript::TouchMove(std::int64_t id, Vec2 position) {
  return Add(frame_, [id, position](Input& in) { in.TouchEvent(id, position, Input::TouchAction::Move); });
}

InputScript& InputScript::TouchUp(std::int64_t id, Vec2 position) {
  return Add(frame_, [id, position](Input& in) { in.TouchEvent(id, position, Input::TouchAction::Up); });
}

void InputScript::Apply(Input& input, std::uint64_t frame) const {
  // A multimap keeps equal keys in insertion order, so events of one frame run as they were
  // scripted. An unscripted frame gives an empty range, and events stay stored after use.
  auto [first, last] = events_.equal_range(frame);
  for (auto it = first; it != last; ++it) it->second(input);
}

}  // namespace engine
