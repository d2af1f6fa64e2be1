// Hot-plugging through SDL's own game-controller path, with a virtual
// controller in place of a device: attach, buttons and sticks, detach.

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/platform/sdl/event_translator.hpp"

namespace engine::sdl {
namespace {

class VirtualControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.SetStderr(false);
    capture = log.Capture();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      GTEST_SKIP() << "no game-controller subsystem: " << SDL_GetError();
    }
    started = true;
  }
  void TearDown() override {
    translator.reset();
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  // One frame: SDL's queue drained into the translator.
  void Frame() {
    input.BeginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) translator->Apply(e);
    input.EndFrameEvents(1.0f / 60.0f);
  }

  Log log;
  std::shared_ptr<LogCapture> capture;
  Input input{log};
  std::unique_ptr<EventTranslator> translator = std::make_unique<EventTranslator>(input, log);
  bool started = false;
};

TEST_F(VirtualControllerTest, AttachPressMoveAndDetach) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  Frame();
  ASSERT_EQ(input.GamepadNames().size(), 1u) << "no controller seen";
  EXPECT_FALSE(input.GamepadNames()[0].empty());
  ASSERT_EQ(translator->OpenPads().size(), 1u);
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(translator->OpenPads()[0]);
  ASSERT_NE(stick, nullptr);

  // Virtual controllers map button i to game-controller button i and axis i to axis i.
  ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED), 0) << SDL_GetError();
  ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768), 0) << SDL_GetError();
  Frame();
  EXPECT_TRUE(input.Pressed("Submit"));
  EXPECT_FLOAT_EQ(input.AxisRaw("Vertical"), 1.0f);  // pushed up

  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
  Frame();
  EXPECT_TRUE(input.Released("Submit"));
  EXPECT_FLOAT_EQ(input.AxisRaw("Vertical"), 0.0f);

  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  Frame();
  EXPECT_TRUE(input.GamepadNames().empty());
  EXPECT_TRUE(translator->OpenPads().empty());
  EXPECT_EQ(capture->Count("game controller connected"), 1u);
  EXPECT_EQ(capture->Count("game controller disconnected"), 1u);
}

}  // namespace
}  // namespace engine::sdl
