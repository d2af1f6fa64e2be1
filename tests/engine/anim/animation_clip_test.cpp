/*
 * Tests animation clips as plain data, without a scene: sampling of bone keys, mapping of play
 * time to clip time, root motion and markers between two times. RootBetween and
 * ForEachMarkerBetween take play times that run on past the clip's length, which is how they can
 * tell how many cycles went by; SampleRotation gets a time already passed through LocalTime.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/animation_clip.hpp"

namespace engine::anim {
namespace {

float AngleDegrees(Quat a, Quat b) { return AngleBetween(a, b); }

TEST(AnimationClipTest, RotationKeysAreSlerpedAndHeldBeyondTheEnds) {
  AnimationClip clip("swing", 2.0f, false);
  // Added out of order on purpose: keys are kept sorted.
  clip.AddEulerKey("Arm", 2.0f, {0.0f, 90.0f, 0.0f});
  clip.AddEulerKey("Arm", 0.5f, {0.0f, 0.0f, 0.0f});
  const BoneTrack* track = clip.Track("Arm");
  ASSERT_NE(track, nullptr);
  // Tilted about another axis than the keys, so a fallback returned by mistake would miss the
  // expected yaw.
  const Quat fallback = EulerToRotation({45.0f, 0.0f, 0.0f});
  struct Case {
    float time;
    float yaw;
  };
  // The keys lie 1.5 s apart, from 0.5 to 2.0: at 1.25 half the span has passed, giving 45
  // degrees, and at 1.625 three quarters, giving 67.5.
  for (const Case& c :
       {Case{0.0f, 0.0f}, Case{0.5f, 0.0f}, Case{1.25f, 45.0f}, Case{1.625f, 67.5f}, Case{2.0f, 90.0f}}) {
    const Quat q = AnimationClip::SampleRotation(*track, clip.LocalTime(c.time), fallback);
    EXPECT_LT(AngleDegrees(q, EulerToRotation({0.0f, c.yaw, 0.0f})), 0.01f) << "t=" << c.time;
  }
  // A bone with no keys of a kind gives the fallback.
  EXPECT_EQ(AnimationClip::SamplePosition(*track, 1.0f, Vec3(7.0f)), Vec3(7.0f));
  EXPECT_EQ(clip.Track("Leg"), nullptr);
}

TEST(AnimationClipTest, LocalTimeWrapsLoopsAndClampsOneShots) {
  const AnimationClip loop("loop", 1.5f, true);
  const AnimationClip once("once", 1.5f, false);
  struct Case {
    float time, loopTime, onceTime;
  };
  // In the loop 4.0 loses two lengths of 1.5 and becomes 1.0, -0.5 wraps up to 1.0, and the exact
  // end counts as the start. The one-shot clamps to 0 and 1.5, and NaN becomes 0 in both.
  for (const Case& c : {Case{0.0f, 0.0f, 0.0f}, Case{1.0f, 1.0f, 1.0f}, Case{1.5f, 0.0f, 1.5f}, Case{4.0f, 1.0f, 1.5f},
                        Case{-0.5f, 1.0f, 0.0f}, Case{NAN, 0.0f, 0.0f}}) {
    EXPECT_NEAR(loop.LocalTime(c.time), c.loopTime, 1e-5f) << c.time;
    EXPECT_NEAR(once.LocalTime(c.time), c.onceTime, 1e-5f) << c.time;
  }
  // A clip without length is still usable.
  EXPECT_EQ(AnimationClip("bad", 0.0f, true).Length(), 1.0f);
  EXPECT_EQ(AnimationClip("bad", -3.0f, true).Length(), 1.0f);
}

TEST(AnimationClipTest, RootMotionAddsWholeCyclesAcrossWrapsAndFollowsTheTurn) {
  AnimationClip walk("walk", 1.0f, true);
  walk.AddRootKey(0.0f, Vec3(0.0f));
  walk.AddRootKey(1.0f, {0.0f, 0.0f, 1.2f});
  struct Case {
    float from, to, forward;
  };
  // From 0.5 to 3.5 is three whole cycles, 3 * 1.2 = 3.6; from 0.75 to 1.25 joins 0.3 before the
  // wrap to 0.3 after it.
  for (const Case& c : {Case{0.0f, 0.5f, 0.6f}, Case{0.25f, 0.75f, 0.6f}, Case{0.75f, 1.25f, 0.6f},
                        Case{0.5f, 3.5f, 3.6f}, Case{1.0f, 1.0f, 0.0f}}) {
    const RootMotionStep s = walk.RootBetween(c.from, c.to);
    EXPECT_NEAR(s.position.z, c.forward, 1e-4f) << c.from << " -> " << c.to;
    EXPECT_NEAR(s.position.x, 0.0f, 1e-5f);
  }

  // A quarter turn to the right per cycle while walking 1 forward: the
  // second cycle's walk happens along the turned frame (+X of the start).
  AnimationClip turn("turn", 1.0f, true);
  turn.AddRootKey(0.0f, Vec3(0.0f), 0.0f);
  turn.AddRootKey(1.0f, {0.0f, 0.0f, 1.0f}, 90.0f);
  const RootMotionStep two = turn.RootBetween(0.0f, 2.0f);
  // Yaw adds up over the cycles, 90 + 90.
  EXPECT_NEAR(two.yawDegrees, 180.0f, 1e-3f);
  EXPECT_NEAR(two.position.z, 1.0f, 1e-4f);
  EXPECT_NEAR(two.position.x, 1.0f, 1e-4f);
  // Half-way through a turn, the rest of it is seen from the turned frame.
  const RootMotionStep rest = turn.RootBetween(0.5f, 1.0f);
  EXPECT_NEAR(rest.yawDegrees, 45.0f, 1e-3f);
  EXPECT_NEAR(glm::length(rest.position), 0.5f, 1e-4f);
  // Half-way the frame has turned 45 degrees right, so the remaining 0.5 along the start's forward
  // has x near -0.35.
  EXPECT_LT(rest.position.x, 0.0f);  // the start's forward lies to the left of the turned frame
}

TEST(AnimationClipTest, OneShotRootMotionStopsAtTheEnd) {
  AnimationClip step("step", 1.0f, false);
  // No key is set at 0, yet half the clip gives half the motion: the path starts from zero at time
  // 0.
  step.AddRootKey(1.0f, {0.0f, 0.0f, 0.5f});
  EXPECT_NEAR(step.RootBetween(0.0f, 5.0f).position.z, 0.5f, 1e-5f);
  EXPECT_NEAR(step.RootBetween(0.5f, 1.0f).position.z, 0.25f, 1e-5f);
  EXPECT_NEAR(step.RootBetween(1.0f, 2.0f).position.z, 0.0f, 1e-5f);
}

TEST(AnimationClipTest, MarkersArePassedOncePerCycleInOrder) {
  AnimationClip loop("loop", 1.0f, true);
  loop.AddMarker(0.5f, "mid");
  loop.AddMarker(0.0f, "start");
  AnimationClip once("once", 1.0f, false);
  once.AddMarker(1.0f, "end");
  once.AddMarker(7.0f, "clamped to the end");
  struct Case {
    const AnimationClip* clip;
    float from, to;
    std::string passed;
  };
  // The start of an interval counts and its end does not, so 0.1 -> 0.5 leaves out "mid" at 0.5.
  // Back-to-back intervals therefore pass a marker once. From 0.6 to 2.1 the loop meets 1.0, 1.5
  // and 2.0. In the one-shot the marker set at 7.0 moves to 1.0 and follows the one added there
  // first.
  const Case cases[] = {
      {&loop, 0.0f, 0.1f, "start "},
      {&loop, 0.1f, 0.5f, ""},
      {&loop, 0.1f, 0.6f, "mid "},
      {&loop, 0.6f, 2.1f, "start mid start "},
      {&loop, 0.5f, 0.5f, ""},
      {&once, 0.0f, 0.99f, ""},
      {&once, 0.9f, 1.01f, "end clamped to the end "},
      {&once, 1.01f, 3.0f, ""},
  };
  for (const Case& c : cases) {
    std::string passed;
    c.clip->ForEachMarkerBetween(c.from, c.to, [&](const ClipMarker& m) { passed += m.name + " "; });
    EXPECT_EQ(passed, c.passed) << c.clip->Name() << " " << c.from << " -> " << c.to;
  }
}

}  // namespace
}  // namespace engine::anim
