#pragma once
// Scripted input for headless runs: device events to apply at the start of
// given frames (frame numbers count from 1, as Clock::FrameCount does).
//
//   script.At(10).Press(Key::Enter).At(11).Release(Key::Enter);
//   script.At(20).Click({640, 360});   // down at 20, up at 21

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/input.hpp"

namespace engine {

class InputScript {
 public:
  // Following calls add events at `frame`.
  InputScript& At(std::uint64_t frame) {
    frame_ = frame;
    return *this;
  }
  std::uint64_t Cursor() const { return frame_; }

  InputScript& Press(Key key);
  InputScript& Release(Key key);
  // Down at the cursor frame, up `frames` later.
  InputScript& Tap(Key key, std::uint64_t frames = 1);
  InputScript& MouseDown(MouseButton button = MouseButton::Left);
  InputScript& MouseUp(MouseButton button = MouseButton::Left);
  InputScript& Pointer(Vec2 position);
  // Pointer moved to `position`, left button down at the cursor frame, up one frame later.
  InputScript& Click(Vec2 position, MouseButton button = MouseButton::Left);
  InputScript& Scroll(Vec2 delta);
  InputScript& PadConnect(int id, std::string name);
  InputScript& PadDisconnect(int id);
  InputScript& PadPress(int id, PadButton button);
  InputScript& PadRelease(int id, PadButton button);
  InputScript& PadAxisValue(int id, PadAxis axis, float value);
  InputScript& TouchDown(std::int64_t id, Vec2 position);
  InputScript& TouchMove(std::int64_t id, Vec2 position);
  InputScript& TouchUp(std::int64_t id, Vec2 position);
  // Anything else, at the cursor frame.
  InputScript& Do(std::function<void(Input&)> action);

  // Applies the events of `frame` (called by the headless platform).
  void Apply(Input& input, std::uint64_t frame) const;
  bool Empty() const { return events_.empty(); }
  std::uint64_t LastFrame() const { return events_.empty() ? 0 : events_.rbegin()->first; }

 private:
  InputScript& Add(std::uint64_t frame, std::function<void(Input&)> action);
  std::multimap<std::uint64_t, std::function<void(Input&)>> events_;
  std::uint64_t frame_ = 1;
};

}  // namespace engine
