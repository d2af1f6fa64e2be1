/*
 * Turns raw device events into per-frame button edges, touches and named, smoothed axes. Each
 * frame has a fixed order: BeginFrame clears the last frame's edges, the event methods record what
 * the devices did, and EndFrameEvents works out every axis from that. The queries by name read
 * only those computed axis states, so an event shows up in them after the next EndFrameEvents.
 * Axis states sit in a list parallel to the map's axes and are found through an index by name.
 */
#include "engine/core/input.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace engine {

InputMap InputMap::Defaults() {
  InputMap m;
  AxisBinding horizontal;
  horizontal.name = "Horizontal";
  horizontal.negativeKeys = {Key::Left, Key::A};
  horizontal.positiveKeys = {Key::Right, Key::D};
  horizontal.negativePad = {PadButton::DpadLeft};
  horizontal.positivePad = {PadButton::DpadRight};
  horizontal.padAxis = PadAxis::LeftX;
  horizontal.sensitivity = 3.0f;
  horizontal.gravity = 3.0f;
  m.axes.push_back(horizontal);

  AxisBinding vertical;
  vertical.name = "Vertical";
  vertical.negativeKeys = {Key::Down, Key::S};
  vertical.positiveKeys = {Key::Up, Key::W};
  vertical.negativePad = {PadButton::DpadDown};
  vertical.positivePad = {PadButton::DpadUp};
  vertical.padAxis = PadAxis::LeftY;
  vertical.sensitivity = 3.0f;
  vertical.gravity = 3.0f;
  m.axes.push_back(vertical);

  AxisBinding submit;
  submit.name = "Submit";
  submit.positiveKeys = {Key::Enter, Key::KeypadEnter, Key::Space};
  submit.positivePad = {PadButton::South};
  m.axes.push_back(submit);

  AxisBinding cancel;
  cancel.name = "Cancel";
  cancel.positiveKeys = {Key::Escape};
  // Escape and East are bound to CancelGUI as well, so one press of either triggers both names;
  // Start belongs to Cancel alone.
  cancel.positivePad = {PadButton::East, PadButton::Start};
  m.axes.push_back(cancel);

  AxisBinding cancelGui;
  cancelGui.name = "CancelGUI";
  cancelGui.positiveKeys = {Key::Escape, Key::Back};
  cancelGui.positivePad = {PadButton::East};
  m.axes.push_back(cancelGui);

  AxisBinding fire2;
  fire2.name = "Fire2";
  fire2.positiveKeys = {Key::Backspace, Key::LeftAlt};
  fire2.positiveMouse = {MouseButton::Right};
  fire2.positivePad = {PadButton::West};
  m.axes.push_back(fire2);
  return m;
}

Input::Input(Log& log, InputMap map) : log_(log) { SetMap(std::move(map)); }

void Input::SetMap(InputMap map) {
  map_ = std::move(map);
  axisIndex_.clear();
  // States start from zero, so a key still held across a change of map reads as newly pressed
  // after the next EndFrameEvents.
  axisStates_.assign(map_.axes.size(), AxisState{});
  for (std::size_t i = 0; i < map_.axes.size(); ++i) axisIndex_.emplace(map_.axes[i].name, i);
}

const Input::AxisState* Input::FindAxis(std::string_view name) const {
  auto it = axisIndex_.find(name);
  if (it != axisIndex_.end()) return &axisStates_[it->second];
  // The set remembers names already reported, so a query repeated every frame logs one warning,
  // not one per frame.
  if (warnedNames_.insert(std::string(name)).second) {
    log_.Warning("input: no axis or button is named \"", name, "\"; it reads as 0");
  }
  return nullptr;
}

float Input::Axis(std::string_view name) const {
  const AxisState* s = FindAxis(name);
  return s ? s->value : 0.0f;
}

float Input::AxisRaw(std::string_view name) const {
  const AxisState* s = FindAxis(name);
  return s ? s->raw : 0.0f;
}

bool Input::Held(std::string_view name) const {
  const AxisState* s = FindAxis(name);
  return s && s->held;
}

bool Input::Pressed(std::string_view name) const {
  const AxisState* s = FindAxis(name);
  // The second half catches a tap that went down and up between two frames: held is false by now,
  // but anyDown is still set. A second key of the same axis pressed while the first is held gives
  // no new press.
  return s && ((s->held && !s->wasHeld) || (s->anyDown && !s->wasHeld));
}

bool Input::Released(std::string_view name) const {
  const AxisState* s = FindAxis(name);
  // Letting go of one of two held keys is no release, because held stays true until the last one
  // is up.
  return s && ((!s->held && s->wasHeld) || (s->anyUp && !s->held));
}

std::vector<std::string> Input::GamepadNames() const {
  std::vector<std::string> names;
  names.reserve(pads_.size());
  for (const Pad& p : pads_) names.push_back(p.name);
  return names;
}

void Input::BeginFrame() {
  // Only the edges are cleared; held must last until an up event arrives.
  for (auto& k : keys_) k.down = k.up = false;
  for (auto& b : mouse_) b.down = b.up = false;
  for (auto& p : pads_) {
    for (auto& b : p.buttons) b.down = b.up = false;
  }
  anyPressed_ = false;
  scroll_ = Vec2(0.0f);
  // Touches that ended last frame are gone; the others stand still until they move.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
  });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta = Vec2(0.0f);
  }
}

namespace {
// Edges are set only on a real change, so repeated down events for a held key count once. They are
// not cleared here, so a press and release within one frame leave both set.
void Apply(bool down, bool& held, bool& wentDown, bool& wentUp) {
  if (down && !held) wentDown = true;
  if (!down && held) wentUp = true;
  held = down;
}
}  // namespace

void Input::KeyEvent(Key key, bool down) {
  if (key == Key::Unknown || key >= Key::Count) return;
  State& s = keys_[Index(key)];
  Apply(down, s.held, s.down, s.up);
  if (down && s.down) anyPressed_ = true;
}

void Input::MouseButtonEvent(MouseButton button, bool down) {
  if (button >= MouseButton::Count) return;
  State& s = mouse_[Index(button)];
  Apply(down, s.held, s.down, s.up);
  if (down && s.down) anyPressed_ = true;
}

void Input::PointerMoved(Vec2 position) { pointer_ = position; }

void Input::Scrolled(Vec2 delta) { scroll_ += delta; }

void Input::PadAdded(int id, std::string name) {
  for (Pad& p : pads_) {
    // A known id only gets the new name; its button and axis state stays.
    if (p.id == id) {
      p.name = std::move(name);
      return;
    }
  }
  Pad pad;
  pad.id = id;
  pad.name = std::move(name);
  pads_.push_back(std::move(pad));
}

void Input::PadRemoved(int id) {
  // The pad's state goes with it, without up edges. An axis it was holding still reads as
  // released, since held drops to false while wasHeld is true.
  std::erase_if(pads_, [id](const Pad& p) { return p.id == id; });
}

void Input::PadButtonEvent(int id, PadButton button, bool down) {
  if (button >= PadButton::Count) return;
  for (Pad& p : pads_) {
    if (p.id != id) continue;
    State& s = p.buttons[Index(button)];
    Apply(down, s.held, s.down, s.up);
    if (down && s.down) anyPressed_ = true;
  }
}

void Input::PadAxisEvent(int id, PadAxis axis, float value) {
  if (axis >= PadAxis::Count) return;
  for (Pad& p : pads_) {
    if (p.id == id) p.axes[Index(axis)] = std::clamp(value, -1.0f, 1.0f);
  }
}

void Input::TouchEvent(std::int64_t id, Vec2 position, TouchAction action) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.id == id; });
  if (action == TouchAction::Down) {
    if (it == touches_.end()) {
      touches_.push_back(Touch{id, position, Vec2(0.0f), TouchPhase::Began});
    } else {
      it->delta += position - it->position;
      it->position = position;
    }
    return;
  }
  if (it == touches_.end()) return;
  // Deltas add up over the frame: moves from 10 to 14 and then to 20 give 10.
  it->delta += position - it->position;
  it->position = position;
  switch (action) {
    case TouchAction::Move:
      // A touch that began this frame keeps Began even if it also moved, so readers do not miss
      // its start.
      if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
      break;
    case TouchAction::Up:
      it->phase = TouchPhase::Ended;
      break;
    case TouchAction::Cancel:
      it->phase = TouchPhase::Cancelled;
      break;
    case TouchAction::Down:
      break;
  }
}

// Opposite keys cancel to a target of 0 yet still count as held, and two keys of the same
// direction add up to 2, which the clamp brings back to 1.
float Input::DigitalTarget(const AxisBinding& b, bool& anyDown, bool& anyUp, bool& held) const {
  float target = 0.0f;
  auto visit = [&](const State& s, float sign) {
    if (s.held) {
      target += sign;
      held = true;
    }
    if (s.down) anyDown = true;
    if (s.up) anyUp = true;
  };
  for (Key k : b.negativeKeys) visit(keys_[Index(k)], -1.0f);
  for (Key k : b.positiveKeys) visit(keys_[Index(k)], 1.0f);
  for (MouseButton m : b.positiveMouse) visit(mouse_[Index(m)], 1.0f);
  for (const Pad& p : pads_) {
    for (PadButton pb : b.negativePad) visit(p.buttons[Index(pb)], -1.0f);
    for (PadButton pb : b.positivePad) visit(p.buttons[Index(pb)], 1.0f);
  }
  return std::clamp(target, -1.0f, 1.0f);
}

float Input::PadValue(const AxisBinding& b) const {
  if (!b.padAxis) return 0.0f;
  float best = 0.0f;
  for (const Pad& p : pads_) {
    const float v = p.axes[Index(*b.padAxis)];
    // The pad pushed furthest in either direction wins, with its sign kept.
    if (std::abs(v) > std::abs(best)) best = v;
  }
  if (std::abs(best) < b.deadZone) return 0.0f;
  // Rescale so that the value starts from 0 at the edge of the dead zone.
  const float sign = best < 0.0f ? -1.0f : 1.0f;
  // With a dead zone of 0.2, a stick at 0.6 gives 0.4 / 0.8 = 0.5, and full deflection still gives
  // 1. The dead zone must stay below 1.
  return sign * (std::abs(best) - b.deadZone) / (1.0f - b.deadZone);
}

void Input::EndFrameEvents(float frameTime) {
  for (std::size_t i = 0; i < map_.axes.size(); ++i) {
    const AxisBinding& b = map_.axes[i];
    AxisState& s = axisStates_[i];
    // Must come before held is recomputed, as Pressed and Released compare the two.
    s.wasHeld = s.held;
    s.anyDown = s.anyUp = false;
    bool held = false;
    const float target = DigitalTarget(b, s.anyDown, s.anyUp, held);
    const float pad = PadValue(b);
    // A stick outside its dead zone counts as held, so it can press a named button too.
    s.held = held || pad != 0.0f;

    float v = s.digital;
    if (target != 0.0f) {
      // With snap, reversing direction starts from 0 instead of first running back through the old
      // value.
      if (b.snap && v * target < 0.0f) v = 0.0f;
      v += target * b.sensitivity * frameTime;
      // Stops the ramp at the target: with sensitivity 3 and frames of 0.1 s, v goes 0.3, 0.6,
      // 0.9, then 1 rather than 1.2.
      v = target > 0.0f ? std::min(v, target) : std::max(v, target);
    } else if (v > 0.0f) {
      // Stopping at 0 keeps a long frame from carrying the value over to the other sign.
      v = std::max(0.0f, v - b.gravity * frameTime);
    } else if (v < 0.0f) {
      v = std::min(0.0f, v + b.gravity * frameTime);
    }
    // Stored without the pad's share, so stick movement does not feed the key ramp.
    s.digital = v;
    s.value = std::abs(pad) > std::abs(v) ? pad : v;
    // Keys take precedence here even over a stronger stick, whereas value takes the larger of the
    // two.
    s.raw = target != 0.0f ? target : (pad == 0.0f ? 0.0f : pad);
  }
}

// Only buttons are let go; stick positions and touches stay. Named axes follow at the next
// EndFrameEvents.
void Input::ReleaseAll() {
  for (auto& k : keys_) {
    if (k.held) k.up = true;
    k.held = false;
  }
  for (auto& m : mouse_) {
    if (m.held) m.up = true;
    m.held = false;
  }
  for (auto& p : pads_) {
    for (auto& b : p.buttons) {
      if (b.held) b.up = true;
      b.held = false;
    }
  }
}

}  // namespace engine
