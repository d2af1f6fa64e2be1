#include "engine/platform/sdl/frame_pacer.hpp"

#include <gtest/gtest.h>

namespace engine::sdl {
namespace {

TEST(FramePacer, UnpacedOrDisplayPacedLoopsNeverWait) {
  FramePacer pacer;
  EXPECT_EQ(pacer.WaitAfterFrame(1.0), 0.0);  // no target yet
  pacer.SetTarget(0);
  EXPECT_EQ(pacer.WaitAfterFrame(2.0), 0.0);
  pacer.SetTarget(60);
  pacer.SetDisplayPaced(true);
  EXPECT_EQ(pacer.WaitAfterFrame(3.0), 0.0);
  EXPECT_EQ(pacer.WaitAfterFrame(3.001), 0.0);
}

TEST(FramePacer, FramesBeginOnePeriodApart) {
  FramePacer pacer;
  pacer.SetTarget(50);  // 20 ms
  // Times at which frames end, given that each frame begins when the wait is over.
  double now = 10.0;
  double begin = now + pacer.WaitAfterFrame(now);
  EXPECT_NEAR(begin, 10.020, 1e-9);
  // Frames of 5 ms, 19 ms and 1 ms all begin the next one on the 20 ms grid.
  for (double work : {0.005, 0.019, 0.001}) {
    now = begin + work;
    const double next = now + pacer.WaitAfterFrame(now);
    EXPECT_NEAR(next - begin, 0.020, 1e-9) << work;
    begin = next;
  }
}

TEST(FramePacer, ALateFrameKeepsTheGridAndAFarBehindOneStartsAfresh) {
  FramePacer pacer;
  pacer.SetTarget(50);
  double begin = 0.0 + pacer.WaitAfterFrame(0.0);  // 0.020
  // 30 ms of work: 10 ms late, no wait; the next deadline stays on the grid (0.060).
  EXPECT_EQ(pacer.WaitAfterFrame(begin + 0.030), 0.0);
  EXPECT_NEAR(pacer.WaitAfterFrame(0.055), 0.005, 1e-9);
  // A stall of one second: no burst of catch-up frames, pacing starts again from now.
  EXPECT_EQ(pacer.WaitAfterFrame(1.060), 0.0);
  EXPECT_NEAR(pacer.WaitAfterFrame(1.065), 0.015, 1e-9);
}

TEST(FramePacer, ChangingTheTargetRestartsTheSchedule) {
  FramePacer pacer;
  pacer.SetTarget(10);
  EXPECT_NEAR(pacer.WaitAfterFrame(0.0), 0.1, 1e-12);
  pacer.SetTarget(100);
  EXPECT_NEAR(pacer.WaitAfterFrame(0.05), 0.01, 1e-12);
  EXPECT_NEAR(pacer.WaitAfterFrame(0.061), 0.009, 1e-9);
}

}  // namespace
}  // namespace engine::sdl
