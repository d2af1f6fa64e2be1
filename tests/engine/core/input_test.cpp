/*
 * Scripts device events for numbered frames on a headless runner and checks what the input state
 * reports after each one. Script().At(n) queues events for frame n, and the n-th Step() of a
 * runner plays them, so events must be queued before the step that reaches their frame. Pressed
 * and released are edges that hold for a single frame, while held spans the frames between them.
 * Named buttons and axes are read through the bindings a new runner starts with.
 */
#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
 protected:
  HeadlessRunner run;
  Input& in() { return run.Ctx().GetInput(); }
};

TEST_F(InputTest, KeysArePressedHeldAndReleasedOnTheirFrames) {
  // Down on frame 2 and up on frame 4, so the four steps below show idle, pressed, held and
  // released in turn.
  run.Script().At(2).Press(Key::S).At(4).Release(Key::S);
  run.Step();
  EXPECT_FALSE(in().KeyHeld(Key::S));
  run.Step();
  EXPECT_TRUE(in().KeyPressed(Key::S));
  EXPECT_TRUE(in().KeyHeld(Key::S));
  EXPECT_TRUE(in().AnyPressed());
  run.Step();
  EXPECT_FALSE(in().KeyPressed(Key::S));
  EXPECT_TRUE(in().KeyHeld(Key::S));
  EXPECT_FALSE(in().AnyPressed());
  run.Step();
  EXPECT_TRUE(in().KeyReleased(Key::S));
  EXPECT_FALSE(in().KeyHeld(Key::S));
}

TEST_F(InputTest, NamedButtonsFollowTheirBindings) {
  struct Case {
    Key key;
    const char* button;
  };
  for (Case c : {Case{Key::Enter, "Submit"}, Case{Key::Space, "Submit"}, Case{Key::Escape, "Cancel"},
                 Case{Key::Escape, "CancelGUI"}, Case{Key::Back, "CancelGUI"}, Case{Key::Backspace, "Fire2"}}) {
    // Each case needs its own runner: frame numbers start at 1 again and no key state carries over
    // from the case before.
    HeadlessRunner r;
    r.Script().At(1).Press(c.key).At(3).Release(c.key);
    r.Step();
    Input& i = r.Ctx().GetInput();
    EXPECT_TRUE(i.Pressed(c.button)) << c.button;
    EXPECT_FLOAT_EQ(i.Axis(c.button), 1.0f) << c.button;
    r.Step();
    EXPECT_FALSE(i.Pressed(c.button));
    EXPECT_TRUE(i.Held(c.button));
    r.Step();
    EXPECT_TRUE(i.Released(c.button)) << c.button;
    EXPECT_FLOAT_EQ(i.Axis(c.button), 0.0f);
  }
}

TEST_F(InputTest, ATapWithinOneFrameIsBothPressedAndReleased) {
  // Both edges fall in frame 1, so neither may cancel the other, although the key is already up
  // when the state is read.
  run.Script().At(1).Press(Key::Enter).Release(Key::Enter);
  run.Step();
  EXPECT_TRUE(in().Pressed("Submit"));
  EXPECT_TRUE(in().Released("Submit"));
  EXPECT_FALSE(in().Held("Submit"));
}

TEST_F(InputTest, KeyboardAxesRampUpAndBackWhileRawJumps) {
  run.Script().At(1).Press(Key::Right).At(31).Release(Key::Right);
  run.Step();
  EXPECT_FLOAT_EQ(in().AxisRaw("Horizontal"), 1.0f);
  // The smoothed axis climbs 3 units per second, so one 1/60 s frame gives 0.05 and the full 1.0
  // takes 20 frames, well within the 30 held.
  EXPECT_NEAR(in().Axis("Horizontal"), 3.0f / 60.0f, 1e-5);
  run.RunFrames(29);
  EXPECT_FLOAT_EQ(in().Axis("Horizontal"), 1.0f);
  run.Step();
  EXPECT_FLOAT_EQ(in().AxisRaw("Horizontal"), 0.0f);
  EXPECT_GT(in().Axis("Horizontal"), 0.0f);
  run.RunFrames(30);
  EXPECT_EQ(in().Axis("Horizontal"), 0.0f) << "gravity brings it back to exactly 0";
  // Reversing snaps through zero.
  run.Script().At(run.FrameCount() + 1).Press(Key::Up);
  run.RunFrames(40);
  run.Script().At(run.FrameCount() + 1).Release(Key::Up).Press(Key::Down);
  run.Step();
  // Without the snap a single frame would only lower the axis from 1.0 to about 0.95, which is
  // still positive.
  EXPECT_LT(in().Axis("Vertical"), 0.0f);
}

TEST_F(InputTest, PadsAreNamedAndTheirSticksHaveADeadZone) {
  run.Script().At(1).PadConnect(7, "Test Pad").PadAxisValue(7, PadAxis::LeftX, 0.1f);
  run.Step();
  EXPECT_EQ(in().GamepadNames(), (std::vector<std::string>{"Test Pad"}));
  EXPECT_EQ(in().Axis("Horizontal"), 0.0f);
  run.Script().At(2).PadAxisValue(7, PadAxis::LeftX, -1.0f).PadPress(7, PadButton::South);
  run.Step();
  // A stick reaches its full value in one frame, without the ramp that keys get.
  EXPECT_FLOAT_EQ(in().Axis("Horizontal"), -1.0f);
  EXPECT_TRUE(in().Pressed("Submit"));
  run.Script().At(3).PadDisconnect(7);
  run.Step();
  EXPECT_TRUE(in().GamepadNames().empty());
  EXPECT_EQ(in().Axis("Horizontal"), 0.0f);
}

TEST_F(InputTest, TouchesGoThroughTheirPhases) {
  run.Script().At(1).TouchDown(1, {10, 10}).At(2).TouchMove(1, {15, 12}).At(4).TouchUp(1, {15, 12});
  std::vector<TouchPhase> phases;
  for (int f = 0; f < 5; ++f) {
    run.Step();
    for (const Touch& t : in().Touches()) phases.push_back(t.phase);
  }
  // Frame 3 has no event and yields Stationary; frame 5 yields nothing, because the touch is gone
  // after its Ended frame.
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary,
                                             TouchPhase::Ended}));
}

TEST_F(InputTest, MouseClicksAndThePointer) {
  run.Script().At(1).Click({100, 200});
  run.Step();
  EXPECT_TRUE(in().MousePressed(MouseButton::Left));
  EXPECT_EQ(in().Pointer(), Vec2(100, 200));
  EXPECT_TRUE(in().AnyPressed());
  run.Step();
  EXPECT_TRUE(in().MouseReleased(MouseButton::Left));
}

TEST_F(InputTest, AnUnknownNameReadsZeroAndIsReportedOnce) {
  EXPECT_EQ(in().Axis("Jump"), 0.0f);
  EXPECT_FALSE(in().Pressed("Jump"));
  // Two different queries used the unknown name, yet only one line is logged.
  EXPECT_EQ(run.Logged().Count("\"Jump\""), 1u);
}

}  // namespace
}  // namespace engine
