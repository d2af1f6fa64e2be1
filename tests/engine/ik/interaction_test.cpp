/*
 * Runs a seated character whose hands are drawn to grip objects, and measures the hand bones after
 * whole frames. An interaction raises an effector's weight over the grip's reach time and feeds
 * the grip's pose to the body solver as a goal; the solver then bends the body to meet it.
 * Starting or stopping only changes the interaction's state, so a frame has to run before the hand
 * moves. The tests cover interruption, timing, the solver's own weight, destroyed objects and hand
 * orientation.
 */
#include <gtest/gtest.h>

#include "engine/ik/interaction.hpp"
#include "engine/ik/look_at_solver.hpp"
#include "seated_rig.hpp"

namespace engine::ik {
namespace {

using testing::BoardSquare;
using testing::SeatedRig;

// Members are initialised in the order declared, and each needs the ones above it: the rig is
// built in the runner's world, and both components are added to the rig's root. Reordering them
// would use a member before it exists.
struct Character {
  HeadlessRunner run;
  SeatedRig rig{run.GetWorld()};
  BodyIkSolver& solver = rig.root->Add<BodyIkSolver>();
  InteractionSystem& system = rig.root->Add<InteractionSystem>();

  // The character stays at the origin unrotated, so BoardSquare results can be passed as world
  // positions. Both times are in seconds.
  InteractionObject& Grip(const char* name, Vec3 at, float reach = 0.3f, float release = 0.3f) {
    SceneObject& o = run.GetWorld().Create(name);
    o.SetPosition(at);
    auto& grip = o.Add<InteractionObject>();
    grip.reachTime = reach;
    grip.releaseTime = release;
    return grip;
  }
  Vec3 RightHand() const { return rig.Hand(Effector::RightHand).Position(); }
};

TEST(InteractionTest, ARunningInteractionIsNotInterruptedUnlessAskedTo) {
  Character c;
  InteractionObject& first = c.Grip("first", BoardSquare(3, 3));
  InteractionObject& second = c.Grip("second", BoardSquare(6, 7));
  EXPECT_FALSE(c.system.InInteraction());
  EXPECT_TRUE(c.system.StartInteraction(Effector::RightHand, first, false));
  EXPECT_TRUE(c.system.InInteraction());
  EXPECT_TRUE(c.system.InInteraction(Effector::RightHand));
  EXPECT_FALSE(c.system.InInteraction(Effector::LeftHand));

  EXPECT_FALSE(c.system.StartInteraction(Effector::RightHand, second, false));
  EXPECT_EQ(c.system.CurrentObject(Effector::RightHand), &first);
  // Longer than the 0.3 s reach time, so the hand has fully arrived.
  c.run.RunSeconds(0.5);
  EXPECT_LT(glm::length(c.RightHand() - first.GripPosition()), 0.001f);

  // The other hand is free to start its own.
  EXPECT_TRUE(c.system.StartInteraction(Effector::LeftHand, second, false));
  EXPECT_EQ(c.system.CurrentObject(Effector::RightHand), &first);

  // Interrupting takes the hand to the new object.
  EXPECT_TRUE(c.system.StartInteraction(Effector::RightHand, second, true));
  // The left hand is already on this object, so one object can serve both hands at once.
  EXPECT_EQ(c.system.CurrentObject(Effector::RightHand), &second);
  // Shorter than the 0.3 s reach time, yet the hand must have arrived: an interrupting start may
  // not drop the hand back to weight zero and reach afresh.
  c.run.RunSeconds(0.2);
  EXPECT_LT(glm::length(c.RightHand() - second.GripPosition()), 0.001f);
}

TEST(InteractionTest, TheWeightRisesOverTheReachTimeAndFallsOverTheReleaseTime) {
  Character c;
  // With 0.05 s frames the 0.4 s reach takes 8 frames and the 0.2 s release takes 4, so the
  // midpoints fall exactly on frames 4 and 2.
  c.run.SetFrameTime(0.05f);
  const Vec3 resting = c.RightHand();
  InteractionObject& piece = c.Grip("piece", BoardSquare(5, 2), 0.4f, 0.2f);
  ASSERT_TRUE(c.system.StartInteraction(Effector::RightHand, piece, false));
  c.run.RunFrames(4);  // half the reach time: eased weight 0.5
  EXPECT_NEAR(c.system.EffectorWeight(Effector::RightHand), 0.5f, 1e-4f);
  EXPECT_LT(glm::length(c.RightHand() - Lerp(resting, piece.GripPosition(), 0.5f)), 0.001f);
  c.run.RunFrames(4);
  EXPECT_NEAR(c.system.EffectorWeight(Effector::RightHand), 1.0f, 1e-6f);
  EXPECT_LT(glm::length(c.RightHand() - piece.GripPosition()), 0.001f);

  // The hand follows the object while it moves.
  piece.Object().SetPosition(BoardSquare(8, 8));
  // At full weight there is no lag: a single frame brings the hand to the object's new place.
  c.run.Step();
  EXPECT_LT(glm::length(c.RightHand() - BoardSquare(8, 8)), 0.001f);

  // Stopping ends the interaction at once; the hand lets go over 0.2 s,
  // from where it was, and does not follow the object any more.
  EXPECT_TRUE(c.system.StopInteraction(Effector::RightHand));
  EXPECT_FALSE(c.system.InInteraction());
  // Returns false because nothing is running any more, even though the hand still carries weight
  // while it lets go.
  EXPECT_FALSE(c.system.StopInteraction(Effector::RightHand));
  piece.Object().SetPosition(BoardSquare(0, 0));
  c.run.RunFrames(2);
  EXPECT_NEAR(c.system.EffectorWeight(Effector::RightHand), 0.5f, 1e-4f);
  EXPECT_LT(glm::length(c.RightHand() - Lerp(resting, BoardSquare(8, 8), 0.5f)), 0.001f);
  c.run.RunFrames(2);
  EXPECT_EQ(c.system.EffectorWeight(Effector::RightHand), 0.0f);
  EXPECT_LT(glm::length(c.RightHand() - resting), 1e-5f);

  // Released, the goal is no longer written: others may drive that hand.
  c.solver.SetGoal(Effector::RightHand, BoardSquare(1, 1), IdentityRotation(), 1.0f, 0.0f);
  c.run.Step();
  EXPECT_LT(glm::length(c.RightHand() - BoardSquare(1, 1)), 0.001f);
}

TEST(InteractionTest, TheOverallWeightOfTheSolverStillRules) {
  Character c;
  const Vec3 resting = c.RightHand();
  InteractionObject& piece = c.Grip("piece", BoardSquare(4, 4));
  c.solver.SetPositionWeight(0.0f);
  c.system.StartInteraction(Effector::RightHand, piece, false);
  // The interaction reaches full weight well within this second, but the solver's overall weight
  // of 0 cancels it, so the hand must match its resting place exactly.
  c.run.RunSeconds(1.0);
  EXPECT_EQ(c.RightHand(), resting);
  c.solver.SetPositionWeight(1.0f);
  // One frame is enough, as the interaction's own weight had already risen while the solver was
  // off.
  c.run.Step();
  EXPECT_LT(glm::length(c.RightHand() - piece.GripPosition()), 0.001f);
}

TEST(InteractionTest, ADestroyedObjectEndsTheInteraction) {
  Character c;
  InteractionObject& piece = c.Grip("piece", BoardSquare(4, 4));
  c.system.StartInteraction(Effector::RightHand, piece, false);
  c.run.RunSeconds(0.5);
  // The reference piece must not be used after this call. The frame that follows lets the system
  // drop the lost object.
  c.run.GetWorld().Destroy(piece.Object());
  c.run.Step();
  EXPECT_FALSE(c.system.InInteraction());
  EXPECT_EQ(c.system.CurrentObject(Effector::RightHand), nullptr);
  // A new one may start without interrupting.
  InteractionObject& next = c.Grip("next", BoardSquare(1, 8));
  EXPECT_TRUE(c.system.StartInteraction(Effector::RightHand, next, false));
}

TEST(InteractionTest, TheTwistAxisSetsWhichWayTheBackOfTheHandFaces) {
  Character c;
  InteractionObject& grip = c.Grip("grip", BoardSquare(4, 5));
  // The yaw sets the grip's frame apart from the world's. Only in the grip's frame does the last
  // case's {0, 0, 1} lie along the forward, leaving no sideways part to turn the hand by.
  grip.Object().SetEuler({0.0f, 30.0f, 0.0f});
  struct Case {
    Vec3 twist;
    Vec3 handUp;  // in the grip's frame
  };
  for (const Case& k : {Case{{0, 1, 0}, {0, 1, 0}}, Case{{0, -1, 0}, {0, -1, 0}}, Case{{1, 0, 0}, {1, 0, 0}},
                        Case{{0, 0, 1}, {0, 1, 0}} /* along the forward: the grip's own rotation */}) {
    grip.twistAxis = k.twist;
    const Quat r = grip.GripRotation();
    EXPECT_LT(glm::length(r * FORWARD - grip.Object().Forward()), 1e-5f);
    EXPECT_LT(glm::length(r * UP - grip.Object().Rotation() * k.handUp), 1e-5f);
  }
  // The hand takes that rotation once the interaction has weight.
  grip.twistAxis = {0, -1, 0};
  c.system.StartInteraction(Effector::RightHand, grip, false);
  c.run.RunSeconds(0.5);
  EXPECT_LT(AngleBetween(c.rig.Hand(Effector::RightHand).Rotation(), grip.GripRotation()), 0.05f);
}

TEST(InteractionTest, KeepsTheLookAtSolverItIsGiven) {
  Character c;
  EXPECT_EQ(c.system.GetLookAtSolver(), nullptr);
  LookAtSolver& look = c.rig.root->Add<LookAtSolver>();
  c.system.SetLookAtSolver(&look);
  EXPECT_EQ(c.system.GetLookAtSolver(), &look);
  c.system.SetLookAtSolver(nullptr);
  EXPECT_EQ(c.system.GetLookAtSolver(), nullptr);
  // The body solver was never handed over here: the system finds the one on its own object, unlike
  // the look-at solver, which is null until set.
  EXPECT_EQ(c.system.Solver(), &c.solver);
}

}  // namespace
}  // namespace engine::ik
