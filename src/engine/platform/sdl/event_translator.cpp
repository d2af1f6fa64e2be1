/*
 * Feeds SDL events to an Input object and hands back what the window itself has to do. Apply is
 * the entry point: it switches on the event type, runs key, button and axis codes through
 * stateless mapping functions and positions through the two converters, then calls input_. The
 * converters depend on the sizes last given to SetWindowSize, which stand at 1 by 1 until the
 * first call, so sizes must be set before positions mean anything. Controllers are tracked by
 * instance id in pads_; button and axis events pass only for ids in that list, so a device has to
 * be added before it is heard.
 */
#include "engine/platform/sdl/event_translator.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine::sdl {

// The three range tests rely on Key listing its letters, digits and function keys consecutively in
// SDL's order: SDLK_c is SDLK_a + 2 and so becomes Key::A + 2. Inserting an enumerator inside one
// of those runs would shift the keys after it.
Key KeyFromSdl(SDL_Keycode code) {
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
  if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  switch (code) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Enter;
    // Both main Return codes share one Key, so the input cannot tell them apart, while the
    // keypad's Enter keeps its own.
    case SDLK_RETURN2: return Key::Enter;
    case SDLK_KP_ENTER: return Key::KeypadEnter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_MINUS: return Key::Minus;
    case SDLK_EQUALS: return Key::Equals;
    case SDLK_COMMA: return Key::Comma;
    case SDLK_PERIOD: return Key::Period;
    case SDLK_SLASH: return Key::Slash;
    case SDLK_AC_BACK: return Key::Back;  // the system back button on Android
    default: return Key::Unknown;
  }
}

// Face buttons turn from SDL's letters into compass positions, A being South. Buttons with no case
// give Count, which Apply tests for and drops.
PadButton PadButtonFromSdl(std::uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    default: return PadButton::Count;
  }
}

PadAxis PadAxisFromSdl(std::uint8_t axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
    default: return PadAxis::Count;
  }
}

float PadAxisValue(PadAxis axis, std::int16_t raw) {
  // -32768 would overshoot -1 by a hair; clamp so both ends read exactly +-1.
  const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  // The sign changes after the clamp, so a stick pushed fully up (raw -32768) reads exactly 1. A
  // raw 16384 gives about 0.5 on LeftX and about -0.5 on LeftY. No dead zone is applied here.
  switch (axis) {
    case PadAxis::LeftY:
    case PadAxis::RightY:
      return -v;
    case PadAxis::LeftTrigger:
    case PadAxis::RightTrigger:
      // A trigger has no negative half, so a raw value below zero reads as released.
      return std::max(v, 0.0f);
    default:
      return v;
  }
}

// Neither function keeps the SDL handle: open returns just the instance id and name, and close
// finds the handle again from the id through SDL.
PadDevices PadDevices::Sdl() {
  PadDevices d;
  d.open = [](int deviceIndex) -> std::optional<OpenedPad> {
    // A joystick for which SDL has no controller mapping is refused here, before anything is
    // opened.
    if (!SDL_IsGameController(deviceIndex)) return std::nullopt;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return std::nullopt;
    OpenedPad opened;
    // A device index can change as devices come and go. The instance id stays with the connection
    // and is what later events carry, so it serves as the identity.
    opened.instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    const char* name = SDL_GameControllerName(pad);
    // SDL may have no name for the device; the fallback also avoids building a string from null.
    opened.name = name && *name ? name : "Game controller";
    return opened;
  };
  d.close = [](SDL_JoystickID instance) {
    // The lookup gives null for an id that is not open, and the close then does nothing.
    if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(instance)) SDL_GameControllerClose(pad);
  };
  return d;
}

// The input and the log are kept by reference, so both must outlive the translator.
EventTranslator::EventTranslator(Input& input, Log& log, PadDevices pads)
    : input_(input), log_(log), devices_(std::move(pads)) {}

// Closes what is still open without reporting the removals to the input. An empty close function
// is allowed, as it is in PadRemoved.
EventTranslator::~EventTranslator() {
  if (devices_.close) {
    for (SDL_JoystickID id : pads_) devices_.close(id);
  }
}

// A side of zero or less becomes 1, so PointToPixels can divide by points_ whatever size is
// reported.
void EventTranslator::SetWindowSize(IVec2 points, IVec2 pixels) {
  points_ = IVec2(std::max(points.x, 1), std::max(points.y, 1));
  pixels_ = IVec2(std::max(pixels.x, 1), std::max(pixels.y, 1));
}

// Scales first, then flips. With 800x600 points on 1600x1200 pixels, point (10, 0) becomes (20,
// 1199) and point (10, 599) becomes (20, 1).
Vec2 EventTranslator::PointToPixels(float x, float y) const {
  const float sx = static_cast<float>(pixels_.x) / static_cast<float>(points_.x);
  const float sy = static_cast<float>(pixels_.y) / static_cast<float>(points_.y);
  // The top row of points is the top row of pixels: y = 0 maps to the last row from the bottom.
  return Vec2(x * sx, static_cast<float>(pixels_.y) - 1.0f - y * sy);
}

// Works from pixels_ alone, since a touch is already a fraction of the window. Values outside 0 to
// 1 are held at the edge. With 1200 pixels of height, y = 0.25 from the top becomes 900 from the
// bottom.
Vec2 EventTranslator::FractionToPixels(float x, float y) const {
  const float w = static_cast<float>(pixels_.x);
  const float h = static_cast<float>(pixels_.y);
  return Vec2(std::clamp(x, 0.0f, 1.0f) * w, (1.0f - std::clamp(y, 0.0f, 1.0f)) * h);
}

std::vector<SDL_JoystickID> EventTranslator::OpenPads() const { return pads_; }

bool EventTranslator::HasPad(SDL_JoystickID instance) const {
  return std::find(pads_.begin(), pads_.end(), instance) != pads_.end();
}

void EventTranslator::PadAdded(int deviceIndex) {
  if (!devices_.open) return;
  std::optional<OpenedPad> opened = devices_.open(deviceIndex);
  if (!opened) {
    log_.Warning("game controller at device index ", deviceIndex, " could not be opened: ", SDL_GetError());
    return;
  }
  // SDL reports controllers present at start-up once more when the subsystem starts.
  if (HasPad(opened->instance)) return;
  // From here on HasPad accepts this id, so the controller's button and axis events reach the
  // input.
  pads_.push_back(opened->instance);
  input_.PadAdded(static_cast<int>(opened->instance), opened->name);
  log_.Info("game controller connected: ", opened->name);
}

void EventTranslator::PadRemoved(SDL_JoystickID instance) {
  // A removal may name a device that was refused or failed to open; the input was never told of
  // it, so nothing is passed on.
  if (!HasPad(instance)) return;
  std::erase(pads_, instance);
  input_.PadRemoved(static_cast<int>(instance));
  if (devices_.close) devices_.close(instance);
  log_.Info("game controller disconnected");
}

namespace {
// The sum is done unsigned so that a large device id wraps instead of overflowing a signed type.
// Device 2 with finger 5 gives 2 * 1000003 + 5 = 2000011, the same for down, move and up, which
// lets the input follow one finger.
std::int64_t TouchId(SDL_TouchID device, SDL_FingerID finger) {
  // One number for a finger of a touch device; fingers of two devices do not collide in practice.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(device) * 1000003u + static_cast<std::uint64_t>(finger));
}

std::optional<MouseButton> MouseFromSdl(std::uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    // The side buttons are passed by number, so renumbering MouseButton has to keep 3 and 4 for
    // them.
    case SDL_BUTTON_X1: return static_cast<MouseButton>(3);
    case SDL_BUTTON_X2: return static_cast<MouseButton>(4);
    default: return std::nullopt;
  }
}
}  // namespace

// The result covers this one event and starts with all flags false. A caller that drains several
// events before acting must combine the results itself.
WindowRequests EventTranslator::Apply(const SDL_Event& event) {
  WindowRequests requests;
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      requests.quit = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      // Nothing arrives while in the background: what is held now would stay held.
      input_.ReleaseAll();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          requests.quit = true;
          break;
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          requests.resized = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys let go while another window has the focus would stay held.
          input_.ReleaseAll();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      if (down && event.key.repeat) break;  // held keys stay held; repeats are not presses
      const SDL_Keycode code = event.key.keysym.sym;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      // Repeats were dropped above, so holding the keys toggles once. An F11 press goes on to
      // KeyEvent as well; an Enter press with either Alt stops here, though its release is still
      // forwarded.
      if (down && (code == SDLK_F11 || ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && alt))) {
        requests.toggleFullscreen = true;
        // Alt+Enter toggles the window; it is not also a "Submit".
        if (code != SDLK_F11) break;
      }
      input_.KeyEvent(KeyFromSdl(code), down);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // The position goes first so that the click lands where the event says, even when no motion
      // event came before it. A button that MouseFromSdl does not know still moves the pointer.
      input_.PointerMoved(PointToPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      if (auto b = MouseFromSdl(event.button.button)) input_.MouseButtonEvent(*b, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEMOTION:
      input_.PointerMoved(PointToPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      break;
    case SDL_MOUSEWHEEL: {
      Vec2 delta(event.wheel.preciseX, event.wheel.preciseY);
      // The precise fields carry fractions of a step. When both are zero the whole-step fields are
      // used instead, so an event with just y = 1 still scrolls by 1.
      if (delta == Vec2(0.0f)) delta = Vec2(static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y));
      // SDL marks a wheel whose values are reversed by the system's scroll setting; negating them
      // restores the usual direction.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      input_.Scrolled(delta);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const Input::TouchAction action = event.type == SDL_FINGERDOWN   ? Input::TouchAction::Down
                                        : event.type == SDL_FINGERUP ? Input::TouchAction::Up
                                                                       : Input::TouchAction::Move;
      input_.TouchEvent(TouchId(event.tfinger.touchId, event.tfinger.fingerId),
                        FractionToPixels(event.tfinger.x, event.tfinger.y), action);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // `which` is a device index in this event alone; the removal, button and axis events below
      // carry an instance id in it.
      PadAdded(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      PadRemoved(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const PadButton b = PadButtonFromSdl(event.cbutton.button);
      // Both tests matter: Count is not a real button, and an id outside pads_ belongs to a
      // controller the input has not been told about.
      if (b != PadButton::Count && HasPad(event.cbutton.which)) {
        input_.PadButtonEvent(static_cast<int>(event.cbutton.which), b, event.type == SDL_CONTROLLERBUTTONDOWN);
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const PadAxis a = PadAxisFromSdl(event.caxis.axis);
      if (a != PadAxis::Count && HasPad(event.caxis.which)) {
        input_.PadAxisEvent(static_cast<int>(event.caxis.which), a, PadAxisValue(a, event.caxis.value));
      }
      break;
    }
    default:
      break;
  }
  return requests;
}

}  // namespace engine::sdl
