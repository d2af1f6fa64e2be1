// SDL events into the input model, without a window: events are built as
// SDL would deliver them and fed one frame at a time.

#include "engine/platform/sdl/event_translator.hpp"

#include <gtest/gtest.h>

#include <map>

#include "engine/core/log.hpp"

namespace engine::sdl {
namespace {

// `mod` is the modifier state SDL stamps on a key event itself. An Alt+Enter case must pass
// KMOD_LALT here, since an earlier Alt key-down does not fill it in. A non-zero `repeat` marks the
// auto-repeat of a held key.
SDL_Event KeyEvent(SDL_Keycode code, bool down, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = code;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// `x` and `y` are window points counted from the top left with y down, as SDL reports them.
// Turning them into bottom-left pixels is left to the translator.
SDL_Event MouseButtonEvent(Uint8 button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MotionEvent(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// `x` and `y` are fractions of the window from 0 to 1, not points, with y down. The touch device
// is fixed at 1, so two fingers differ by `finger` alone.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// `which` changes meaning with `type`: SDL gives a device index for SDL_CONTROLLERDEVICEADDED but
// an instance id for SDL_CONTROLLERDEVICEREMOVED. Mixing them up would remove a different pad or
// none.
SDL_Event PadDeviceEvent(Uint32 type, Sint32 which) {
  SDL_Event e{};
  e.type = type;
  e.cdevice.which = which;
  return e;
}

// `pad` is the instance id handed out when the pad was opened, not the device index it was
// attached at.
SDL_Event PadButtonEvent(SDL_JoystickID pad, Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = button;
  return e;
}

// `value` is SDL's raw range, -32768 to 32767, where a stick pushed up reads negative.
SDL_Event PadAxisEvent(SDL_JoystickID pad, Uint8 axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}

// Pads that "open" from a table of device index -> (instance, name), and
// remember what was closed.
struct FakePads {
  std::map<int, OpenedPad> attached;
  std::vector<SDL_JoystickID> closed;
  // Both callbacks capture `this`, so the FakePads object must stay at its address and outlive the
  // translator that holds them.
  PadDevices Devices() {
    PadDevices d;
    d.open = [this](int index) -> std::optional<OpenedPad> {
      auto it = attached.find(index);
      // An index missing from the table stands for a controller that is present but fails to open.
      if (it == attached.end()) return std::nullopt;
      return it->second;
    };
    d.close = [this](SDL_JoystickID id) { closed.push_back(id); };
    return d;
  }
};

// Runs a real translator against a real input model, with the pads faked. Tests feed a list of
// events through Frame() and then read `input`, so an assertion sees the state as it stands after
// a complete frame.
class EventTranslatorTest : public ::testing::Test {
 protected:
  EventTranslatorTest() : input(log), translator(input, log, pads.Devices()) {
    capture = log.Capture();
    log.SetStderr(false);
    // Points and pixels are equal here, so a test that keeps this size can expect y = 599 - y of
    // the event, with no scaling.
    translator.SetWindowSize(IVec2(800, 600), IVec2(800, 600));
  }
  // One frame of the input model with these events.
  WindowRequests Frame(std::initializer_list<SDL_Event> events) {
    // Requests are merged with OR, so one event asking for something is enough and a later event
    // cannot take it back.
    WindowRequests all;
    // The events must be applied between BeginFrame and EndFrameEvents: pressed, released and
    // scroll values belong to a single frame.
    input.BeginFrame();
    for (const SDL_Event& e : events) {
      const WindowRequests r = translator.Apply(e);
      all.quit |= r.quit;
      all.toggleFullscreen |= r.toggleFullscreen;
      all.resized |= r.resized;
    }
    input.EndFrameEvents(1.0f / 60.0f);
    return all;
  }

  // Members are built in this order and destroyed in reverse. `input` takes the log, and
  // `translator` takes the input, the log and callbacks into `pads`, so `translator` has to come
  // last.
  Log log;
  std::shared_ptr<LogCapture> capture;
  Input input;
  FakePads pads;
  EventTranslator translator;
};

// Keys without an engine counterpart, such as Caps Lock and F13, must come out as Key::Unknown and
// not as some neighbouring key.
TEST(KeyMapping, SdlKeysMapToEngineKeys) {
  const std::pair<SDL_Keycode, Key> cases[] = {
      {SDLK_a, Key::A},           {SDLK_e, Key::E},          {SDLK_s, Key::S},         {SDLK_z, Key::Z},
      {SDLK_0, Key::Digit0},      {SDLK_9, Key::Digit9},     {SDLK_F1, Key::F1},       {SDLK_F12, Key::F12},
      {SDLK_RETURN, Key::Enter},  {SDLK_KP_ENTER, Key::KeypadEnter},                   {SDLK_SPACE, Key::Space},
      {SDLK_ESCAPE, Key::Escape}, {SDLK_BACKSPACE, Key::Backspace},                    {SDLK_LALT, Key::LeftAlt},
      {SDLK_UP, Key::Up},         {SDLK_LEFT, Key::Left},    {SDLK_AC_BACK, Key::Back},
      {SDLK_CAPSLOCK, Key::Unknown}, {SDLK_F13, Key::Unknown},
  };
  for (auto [code, key] : cases) {
    EXPECT_EQ(KeyFromSdl(code), key) << SDL_GetKeyName(code);
  }
}

// Sticks are scaled to -1..1 with the y axes negated, so raw LeftY -32768 (up in SDL) becomes +1.
// Triggers do not go below zero: raw -5 gives 0.
TEST(PadMapping, AxisValuesAreScaledAndYPointsUp) {
  struct Case {
    PadAxis axis;
    Sint16 raw;
    float expected;
  };
  const Case cases[] = {
      {PadAxis::LeftX, 32767, 1.0f},        {PadAxis::LeftX, -32768, -1.0f},   {PadAxis::LeftX, 0, 0.0f},
      {PadAxis::LeftY, -32768, 1.0f},       {PadAxis::LeftY, 32767, -1.0f},    {PadAxis::RightY, 16384, -0.50002f},
      {PadAxis::LeftTrigger, 32767, 1.0f},  {PadAxis::RightTrigger, -5, 0.0f},
  };
  for (const Case& c : cases) {
    // The tolerance of 1e-4 accepts a divisor of 32767 or 32768: raw 16384 gives about 0.50002 or
    // 0.5, and both pass.
    EXPECT_NEAR(PadAxisValue(c.axis, c.raw), c.expected, 1e-4f) << static_cast<int>(c.axis) << " " << c.raw;
  }
  EXPECT_EQ(PadButtonFromSdl(SDL_CONTROLLER_BUTTON_A), PadButton::South);
  EXPECT_EQ(PadButtonFromSdl(SDL_CONTROLLER_BUTTON_B), PadButton::East);
  EXPECT_EQ(PadButtonFromSdl(SDL_CONTROLLER_BUTTON_DPAD_LEFT), PadButton::DpadLeft);
  // PadButton::Count doubles as "no such button", as PadAxis::Count does for axes below. A caller
  // has to test for it before using the value as an index.
  EXPECT_EQ(PadButtonFromSdl(SDL_CONTROLLER_BUTTON_MISC1), PadButton::Count);
  EXPECT_EQ(PadAxisFromSdl(SDL_CONTROLLER_AXIS_TRIGGERLEFT), PadAxis::LeftTrigger);
  EXPECT_EQ(PadAxisFromSdl(SDL_CONTROLLER_AXIS_INVALID), PadAxis::Count);
}

// Follows one key through press, repeat and release. Pressed and released are edges that last one
// frame, while held is a state that carries over between frames.
TEST_F(EventTranslatorTest, KeysArePressedHeldAndReleasedOverFrames) {
  Frame({KeyEvent(SDLK_RETURN, true)});
  EXPECT_TRUE(input.KeyPressed(Key::Enter));
  EXPECT_TRUE(input.Pressed("Submit"));
  EXPECT_TRUE(input.AnyPressed());

  // The key repeat of a held key is not a new press.
  Frame({KeyEvent(SDLK_RETURN, true, KMOD_NONE, 1)});
  EXPECT_FALSE(input.KeyPressed(Key::Enter));
  EXPECT_TRUE(input.KeyHeld(Key::Enter));
  EXPECT_FALSE(input.AnyPressed());

  Frame({KeyEvent(SDLK_RETURN, false)});
  EXPECT_TRUE(input.KeyReleased(Key::Enter));
  EXPECT_FALSE(input.Held("Submit"));

  // Press and release in one frame reads as both.
  Frame({KeyEvent(SDLK_e, true), KeyEvent(SDLK_e, false)});
  EXPECT_TRUE(input.KeyPressed(Key::E));
  EXPECT_TRUE(input.KeyReleased(Key::E));
  // Held tells how the key stands after the frame's last event, so a quick tap shows up through
  // its two edges alone.
  EXPECT_FALSE(input.KeyHeld(Key::E));
}

TEST_F(EventTranslatorTest, FullscreenToggleKeys) {
  WindowRequests r = Frame({KeyEvent(SDLK_F11, true)});
  EXPECT_TRUE(r.toggleFullscreen);
  EXPECT_TRUE(input.KeyPressed(Key::F11));
  // F11 is let go here, so the repeat case at the end of the test starts with the key up. What
  // stops that one from toggling is the event's repeat flag.
  Frame({KeyEvent(SDLK_F11, false)});

  // Alt+Enter toggles and is not also a "Submit".
  r = Frame({KeyEvent(SDLK_LALT, true), KeyEvent(SDLK_RETURN, true, KMOD_LALT)});
  // The Enter press is swallowed as well as turned into a request; otherwise the shortcut would
  // also activate whatever listens to "Submit".
  EXPECT_TRUE(r.toggleFullscreen);
  EXPECT_FALSE(input.KeyPressed(Key::Enter));
  EXPECT_FALSE(input.Pressed("Submit"));
  Frame({KeyEvent(SDLK_RETURN, false, KMOD_LALT), KeyEvent(SDLK_LALT, false)});

  // Plain Enter does not toggle; a held F11's repeats do not toggle again.
  EXPECT_FALSE(Frame({KeyEvent(SDLK_RETURN, true)}).toggleFullscreen);
  EXPECT_FALSE(Frame({KeyEvent(SDLK_F11, true, KMOD_NONE, 1)}).toggleFullscreen);
}

// The expected position is x * scale and pixel height - 1 - y * scale. For the point (400, 300) in
// an 800x600 window with 1600x1200 pixels the scale is 2, which gives x = 800 and y = 1200 - 1 -
// 600 = 599.
TEST_F(EventTranslatorTest, PointerPositionsBecomeBottomLeftPixels) {
  struct Case {
    IVec2 points, pixels;
    int x, y;
    Vec2 expected;
  };
  const Case cases[] = {
      {{800, 600}, {800, 600}, 0, 0, {0.0f, 599.0f}},          // top-left point: top row of pixels
      {{800, 600}, {800, 600}, 799, 599, {799.0f, 0.0f}},      // bottom-right
      {{800, 600}, {1600, 1200}, 400, 300, {800.0f, 599.0f}},  // high-DPI: two pixels a point
      {{800, 600}, {1600, 1200}, 0, 599, {0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    // The size has to be set before the motion event, because the conversion happens as the event
    // is applied.
    translator.SetWindowSize(c.points, c.pixels);
    Frame({MotionEvent(c.x, c.y)});
    EXPECT_EQ(input.Pointer(), c.expected) << c.x << "," << c.y << " in " << c.points.x << "x" << c.points.y;
  }
}

TEST_F(EventTranslatorTest, MouseButtonsMoveThePointerAndDriveNamedButtons) {
  Frame({MouseButtonEvent(SDL_BUTTON_RIGHT, true, 100, 100)});
  EXPECT_TRUE(input.MousePressed(MouseButton::Right));
  EXPECT_TRUE(input.Held("Fire2"));
  // A button event carries its own position, so the pointer moves without a motion event: y = 599
  // - 100 = 499.
  EXPECT_EQ(input.Pointer(), Vec2(100.0f, 499.0f));
  Frame({MouseButtonEvent(SDL_BUTTON_RIGHT, false, 120, 100), MouseButtonEvent(SDL_BUTTON_LEFT, true, 10, 10)});
  EXPECT_TRUE(input.MouseReleased(MouseButton::Right));
  EXPECT_TRUE(input.MousePressed(MouseButton::Left));
  // With two clicks in one frame the position of the later one stands: y = 599 - 10 = 589.
  EXPECT_EQ(input.Pointer(), Vec2(10.0f, 589.0f));
}

// Steps within a frame are summed, a flipped device has its sign turned back, and the sum starts
// from zero in the next frame.
TEST_F(EventTranslatorTest, WheelAddsUpWithinAFrameAndHonoursFlippedDevices) {
  SDL_Event up{};
  up.type = SDL_MOUSEWHEEL;
  up.wheel.y = 1;
  up.wheel.preciseY = 1.0f;
  SDL_Event flipped = up;
  flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  SDL_Event fine{};  // a touchpad: fractional steps
  fine.type = SDL_MOUSEWHEEL;
  // The whole-number fields stay zero here, so the expected (-0.25, 0.5) can come from the precise
  // fields alone.
  fine.wheel.preciseX = -0.25f;
  fine.wheel.preciseY = 0.5f;

  Frame({up, up});
  EXPECT_EQ(input.ScrollDelta(), Vec2(0.0f, 2.0f));
  Frame({flipped});
  EXPECT_EQ(input.ScrollDelta(), Vec2(0.0f, -1.0f));
  Frame({fine});
  EXPECT_EQ(input.ScrollDelta(), Vec2(-0.25f, 0.5f));
  Frame({});
  EXPECT_EQ(input.ScrollDelta(), Vec2(0.0f));
}

TEST_F(EventTranslatorTest, TouchesCarryTheirPhasesInPixels) {
  // Points and pixels differ on purpose. Touch fractions scale by the pixel size, so 400x300 must
  // not show up in the results.
  translator.SetWindowSize(IVec2(400, 300), IVec2(800, 600));
  Frame({FingerEvent(SDL_FINGERDOWN, 3, 0.25f, 0.25f), FingerEvent(SDL_FINGERDOWN, 4, 1.0f, 1.0f)});
  ASSERT_EQ(input.Touches().size(), 2u);
  EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
  // x = 0.25 * 800 = 200 and y = (1 - 0.25) * 600 = 450. Unlike the mouse pointer, no pixel is
  // subtracted, so the bottom edge is exactly 0 and the top edge would be 600.
  EXPECT_EQ(input.Touches()[0].position, Vec2(200.0f, 450.0f));
  EXPECT_EQ(input.Touches()[1].position, Vec2(800.0f, 0.0f));
  EXPECT_NE(input.Touches()[0].id, input.Touches()[1].id);

  Frame({FingerEvent(SDL_FINGERMOTION, 3, 0.5f, 0.25f)});
  ASSERT_EQ(input.Touches().size(), 2u);
  EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(input.Touches()[0].delta, Vec2(200.0f, 0.0f));
  // Finger 4 sent no event this frame, yet its touch is still listed and its phase moves on from
  // Began by itself.
  EXPECT_EQ(input.Touches()[1].phase, TouchPhase::Stationary);

  Frame({FingerEvent(SDL_FINGERUP, 3, 0.5f, 0.25f)});
  ASSERT_EQ(input.Touches().size(), 2u);
  // An ended touch stays in the list for the frame in which it ends, so that readers can see the
  // phase, and is gone in the next one.
  EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
  Frame({});
  ASSERT_EQ(input.Touches().size(), 1u);
  // The remaining finger has moved up to index 0. An index does not identify a touch across
  // frames; its id does.
  EXPECT_EQ(input.Touches()[0].position, Vec2(800.0f, 0.0f));

  // A finger that lifts without having been seen going down is ignored.
  Frame({FingerEvent(SDL_FINGERUP, 9, 0.1f, 0.1f)});
  EXPECT_EQ(input.Touches().size(), 1u);
}

TEST_F(EventTranslatorTest, ControllersComeAndGoWithTheirButtonsAndSticks) {
  // Device index 0 opens as instance 7, and index 1 as instance 9. The numbers differ so that
  // confusing an index with an instance id makes the test fail.
  pads.attached[0] = OpenedPad{7, "Test Pad"};
  pads.attached[1] = OpenedPad{9, "Second Pad"};
  Frame({PadDeviceEvent(SDL_CONTROLLERDEVICEADDED, 0), PadDeviceEvent(SDL_CONTROLLERDEVICEADDED, 1),
         PadDeviceEvent(SDL_CONTROLLERDEVICEADDED, 0)});  // SDL repeats present pads at start-up
  // The second "added" event for index 0 must not list the pad twice.
  EXPECT_EQ(input.GamepadNames(), (std::vector<std::string>{"Test Pad", "Second Pad"}));

  Frame({PadButtonEvent(7, SDL_CONTROLLER_BUTTON_A, true), PadAxisEvent(7, SDL_CONTROLLER_AXIS_LEFTX, 32767),
         PadAxisEvent(9, SDL_CONTROLLER_AXIS_LEFTY, -32768)});
  EXPECT_TRUE(input.Pressed("Submit"));
  EXPECT_FLOAT_EQ(input.AxisRaw("Horizontal"), 1.0f);
  // The two axes come from different pads, so named axes and buttons listen to all connected pads
  // together.
  EXPECT_FLOAT_EQ(input.AxisRaw("Vertical"), 1.0f);  // stick pushed up

  // A slight push stays inside the dead zone.
  Frame({PadAxisEvent(7, SDL_CONTROLLER_AXIS_LEFTX, 3000), PadAxisEvent(9, SDL_CONTROLLER_AXIS_LEFTY, 0)});
  // 3000 / 32767 is about 0.09 of full travel, and the raw axis reads exactly 0 for it.
  EXPECT_FLOAT_EQ(input.AxisRaw("Horizontal"), 0.0f);

  // Events of a pad we never opened change nothing.
  Frame({PadButtonEvent(42, SDL_CONTROLLER_BUTTON_B, true)});
  EXPECT_FALSE(input.Held("Cancel"));

  Frame({PadDeviceEvent(SDL_CONTROLLERDEVICEREMOVED, 7)});
  EXPECT_EQ(input.GamepadNames(), (std::vector<std::string>{"Second Pad"}));
  EXPECT_EQ(pads.closed, (std::vector<SDL_JoystickID>{7}));
  // No button-up event was sent for pad 7. Its removal has to release the A button, or "Submit"
  // would stay held for good.
  EXPECT_FALSE(input.Held("Submit"));
  EXPECT_EQ(translator.OpenPads(), (std::vector<SDL_JoystickID>{9}));

  // Removing it twice is harmless; removing an unknown one too.
  Frame({PadDeviceEvent(SDL_CONTROLLERDEVICEREMOVED, 7), PadDeviceEvent(SDL_CONTROLLERDEVICEREMOVED, 5)});
  // Still one entry: a repeated or unknown removal must not reach the close callback.
  EXPECT_EQ(pads.closed.size(), 1u);
}

// The `attached` table is empty, so opening index 3 yields nothing. The failure leaves one log
// line and no half-registered pad.
TEST_F(EventTranslatorTest, AControllerThatCannotBeOpenedIsLoggedAndSkipped) {
  Frame({PadDeviceEvent(SDL_CONTROLLERDEVICEADDED, 3)});
  EXPECT_TRUE(input.GamepadNames().empty());
  EXPECT_EQ(capture->Count("could not be opened"), 1u);
}

TEST_F(EventTranslatorTest, WindowEvents) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_TRUE(Frame({quit}).quit);
  // A request to close the window counts as quitting, the same as SDL_QUIT.
  EXPECT_TRUE(Frame({WindowEvent(SDL_WINDOWEVENT_CLOSE)}).quit);
  EXPECT_TRUE(Frame({WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)}).resized);
  EXPECT_FALSE(Frame({WindowEvent(SDL_WINDOWEVENT_MOVED)}).quit);

  // Losing the focus lets go of everything held, as a release this frame.
  Frame({KeyEvent(SDLK_d, true), MouseButtonEvent(SDL_BUTTON_LEFT, true, 5, 5)});
  // D drives the "Horizontal" axis. This guards the checks below, which would pass trivially if
  // nothing had been held.
  ASSERT_TRUE(input.Held("Horizontal"));
  Frame({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
  // The key-up may go to another window once the focus is lost, so the release has to come from
  // the focus event itself.
  EXPECT_TRUE(input.KeyReleased(Key::D));
  EXPECT_FALSE(input.KeyHeld(Key::D));
  EXPECT_FALSE(input.MouseHeld(MouseButton::Left));
  EXPECT_FLOAT_EQ(input.AxisRaw("Horizontal"), 0.0f);

  // Going to the background on a phone does the same.
  Frame({KeyEvent(SDLK_AC_BACK, true)});
  ASSERT_TRUE(input.Held("CancelGUI"));
  SDL_Event background{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  Frame({background});
  EXPECT_TRUE(input.KeyReleased(Key::Back));
  EXPECT_FALSE(input.Held("CancelGUI"));
}

}  // namespace
}  // namespace engine::sdl
