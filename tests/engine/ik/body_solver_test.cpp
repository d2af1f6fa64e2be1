#include <gtest/gtest.h>

#include <vector>

#include "engine/ik/ik_system.hpp"
#include "seated_rig.hpp"

namespace engine::ik {
namespace {

using anim::HumanBone;
using testing::BoardSquare;
using testing::FidgetGraph;
using testing::SeatedRig;

std::vector<Quat> LocalPose(const anim::Skeleton& s) {
  std::vector<Quat> pose;
  for (int i = 0; i < s.BoneCount(); ++i) pose.push_back(s.Bone(i)->LocalRotation());
  return pose;
}

float ElbowBelowLine(const SeatedRig& rig, Effector e) {
  const Vec3 a = rig.Shoulder(e).Position();
  const Vec3 b = rig.Elbow(e).Position();
  const Vec3 c = rig.Hand(e).Position();
  const Vec3 u = glm::normalize(c - a);
  const Vec3 off = (b - a) - u * glm::dot(b - a, u);
  return -off.y;
}

// The body solver brings either hand to the centre of every square of the
// board within 1 mm, leaning in for the far ones, with the elbow never
// bending up or forwards - seated at the origin, and seated across the table
// facing the other way (the board given in the character's frame).
TEST(BodySolverTest, EitherHandReachesEverySquareOfTheBoard) {
  struct Seat {
    Vec3 position;
    float yaw;
  };
  for (const Seat& seat : {Seat{{0.0f, 0.0f, 0.0f}, 0.0f}, Seat{{0.3f, 0.0f, 1.1f}, 180.0f}}) {
    HeadlessRunner run;
    SeatedRig rig(run.GetWorld());
    rig.root->SetPosition(seat.position);
    rig.root->SetEuler({0.0f, seat.yaw, 0.0f});
    BodyIkSolver& solver = rig.root->Add<BodyIkSolver>();
    const float armLength = anim::HumanoidProportions{}.ArmLength();
    for (Effector e : {Effector::LeftHand, Effector::RightHand}) {
      const Effector other = e == Effector::RightHand ? Effector::LeftHand : Effector::RightHand;
      const float outSign = e == Effector::RightHand ? 1.0f : -1.0f;
      solver.Goal(other).positionWeight = 0.0f;
      float farthest = 0.0f;
      for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
          rig.skeleton->ResetToRest();
          const Vec3 target = rig.root->TransformPoint(BoardSquare(row, column));
          farthest = std::max(farthest, glm::length(target - rig.Shoulder(e).Position()));
          solver.SetGoal(e, target, IdentityRotation(), 1.0f, 0.0f);
          solver.Solve();
          SCOPED_TRACE(::testing::Message() << "seat yaw " << seat.yaw << " hand " << static_cast<int>(e) << " row "
                                            << row << " column " << column);
          EXPECT_LT(glm::length(rig.Hand(e).Position() - target), 0.001f);
          EXPECT_GT(ElbowBelowLine(rig, e), -1e-4f);
          // The elbow is out to its own side of the line, not across the body.
          const Vec3 a = rig.Shoulder(e).Position();
          const Vec3 u = glm::normalize(rig.Hand(e).Position() - a);
          const Vec3 off = rig.Elbow(e).Position() - (a + u * glm::dot(rig.Elbow(e).Position() - a, u));
          EXPECT_GT(glm::dot(off, rig.root->Right()) * outSign, -1e-4f);
        }
      }
      // The board has squares the arm alone does not reach from the seat.
      EXPECT_GT(farthest, armLength);
    }
  }
}

TEST(BodySolverTest, AtWeightZeroTheAnimatedPoseIsUntouched) {
  HeadlessRunner run;
  run.SetFrameTime(1.0f / 30.0f);
  // Two identical animated characters; one carries a solver with a far
  // goal at weight 0 (the overall weight, then the effector's).
  SeatedRig plain(run.GetWorld(), "plain");
  SeatedRig solved(run.GetWorld(), "solved");
  plain.root->Add<anim::Animator>().SetGraph(FidgetGraph());
  solved.root->Add<anim::Animator>().SetGraph(FidgetGraph());
  BodyIkSolver& solver = solved.root->Add<BodyIkSolver>();
  solver.SetGoal(Effector::RightHand, BoardSquare(9, 0), EulerToRotation({0, 90, 0}), 1.0f, 1.0f);
  solver.SetGoal(Effector::LeftHand, BoardSquare(9, 9), EulerToRotation({0, -90, 0}), 1.0f, 1.0f);
  solver.SetPositionWeight(0.0f);
  solver.Goal(Effector::RightHand).rotationWeight = 0.0f;
  solver.Goal(Effector::LeftHand).rotationWeight = 0.0f;
  for (int frame = 0; frame < 40; ++frame) {
    run.Step();
    ASSERT_EQ(LocalPose(*plain.skeleton), LocalPose(*solved.skeleton)) << "frame " << frame;
  }
  // With weight the pose does change (so the comparison above can fail).
  solver.SetPositionWeight(1.0f);
  run.Step();
  EXPECT_NE(LocalPose(*plain.skeleton), LocalPose(*solved.skeleton));
  EXPECT_LT(glm::length(solved.Hand(Effector::RightHand).Position() - BoardSquare(9, 0)), 0.001f);
  // And back at weight 0 the next frame is the animation's alone.
  solver.SetPositionWeight(0.0f);
  run.Step();
  EXPECT_EQ(LocalPose(*plain.skeleton), LocalPose(*solved.skeleton));
}

TEST(BodySolverTest, APartialWeightStopsPartWayAndAStillSkeletonDoesNotDrift) {
  HeadlessRunner run;
  SeatedRig rig(run.GetWorld());
  BodyIkSolver& solver = rig.root->Add<BodyIkSolver>();
  const std::vector<Quat> rest = LocalPose(*rig.skeleton);
  const Vec3 animated = rig.Hand(Effector::RightHand).Position();
  const Vec3 goal = BoardSquare(2, 6);
  solver.SetGoal(Effector::RightHand, goal, IdentityRotation(), 1.0f, 0.0f);
  solver.SetPositionWeight(0.5f);
  // No animator poses this skeleton: frame after frame the solver starts
  // again from the rest pose instead of from its own last answer.
  for (int i = 0; i < 10; ++i) {
    run.Step();
    EXPECT_LT(glm::length(rig.Hand(Effector::RightHand).Position() - Lerp(animated, goal, 0.5f)), 0.001f);
  }
  solver.SetPositionWeight(0.0f);
  run.Step();
  EXPECT_EQ(LocalPose(*rig.skeleton), rest);
}

TEST(BodySolverTest, RotationGoalTurnsTheHandAndBadWeightsAreClamped) {
  HeadlessRunner run;
  SeatedRig rig(run.GetWorld());
  BodyIkSolver& solver = rig.root->Add<BodyIkSolver>();
  const Quat grip = EulerToRotation({30.0f, -60.0f, 10.0f});
  solver.SetGoal(Effector::RightHand, BoardSquare(4, 4), grip, 7.0f, 1.0f);
  EXPECT_EQ(solver.Goal(Effector::RightHand).positionWeight, 1.0f);
  solver.SetPositionWeight(NAN);
  EXPECT_EQ(solver.PositionWeight(), 0.0f);
  solver.SetPositionWeight(2.0f);
  EXPECT_EQ(solver.PositionWeight(), 1.0f);
  run.Step();
  EXPECT_LT(AngleBetween(rig.Hand(Effector::RightHand).Rotation(), grip), 0.05f);
  EXPECT_LT(glm::length(rig.Hand(Effector::RightHand).Position() - BoardSquare(4, 4)), 0.001f);
}

TEST(BodySolverTest, AGoalThatIsNotAFinitePoseIsDroppedWithAnError) {
  HeadlessRunner run;
  SeatedRig rig(run.GetWorld());
  BodyIkSolver& solver = rig.root->Add<BodyIkSolver>();
  const std::vector<Quat> rest = LocalPose(*rig.skeleton);
  solver.SetGoal(Effector::RightHand, {NAN, 0.8f, 0.4f}, IdentityRotation(), 1.0f, 1.0f);
  solver.Goal(Effector::LeftHand).rotation = Quat(NAN, 0.0f, 0.0f, 0.0f);
  solver.Goal(Effector::LeftHand).rotationWeight = 1.0f;
  run.RunFrames(3);
  EXPECT_EQ(LocalPose(*rig.skeleton), rest);
  EXPECT_EQ(run.Logged().Count("not a finite pose"), 1u);
  // A good goal afterwards works as ever.
  solver.SetGoal(Effector::RightHand, BoardSquare(3, 3), IdentityRotation(), 1.0f, 0.0f);
  run.Step();
  EXPECT_LT(glm::length(rig.Hand(Effector::RightHand).Position() - BoardSquare(3, 3)), 0.001f);
}

}  // namespace
}  // namespace engine::ik
