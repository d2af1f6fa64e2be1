#include <gtest/gtest.h>

#include <cmath>

#include "engine/ik/two_bone.hpp"
#include "seated_rig.hpp"

namespace engine::ik {
namespace {

using testing::BoardSquare;
using testing::SeatedRig;

// How far the elbow stands off the shoulder-to-wrist line, along `side`.
float ElbowOffAlong(Vec3 shoulder, Vec3 elbow, Vec3 wrist, Vec3 side) {
  const Vec3 u = glm::normalize(wrist - shoulder);
  const Vec3 off = (elbow - shoulder) - u * glm::dot(elbow - shoulder, u);
  const Vec3 s = side - u * glm::dot(side, u);
  return glm::dot(off, glm::normalize(s));
}

TEST(RotationBetweenTest, TurnsOneDirectionOntoAnother) {
  const Vec3 cases[][2] = {{RIGHT, UP}, {UP, -UP}, {FORWARD, FORWARD}, {{1, 2, 3}, {-3, 0.5f, 2}}, {RIGHT, -RIGHT}};
  for (const auto& c : cases) {
    const Quat q = RotationBetween(c[0], c[1]);
    EXPECT_LT(glm::length(q * glm::normalize(c[0]) - glm::normalize(c[1])), 1e-5f);
  }
  EXPECT_EQ(RotationBetween(Vec3(0.0f), UP), IdentityRotation());
}

// A grid of targets over the whole board and around it, from the seated
// rig's right shoulder with the trunk held still: every target within the
// arm's reach is met within 1 mm, the elbow always bends out and back
// (never forwards or up), and the bones keep their lengths.
TEST(TwoBoneTest, MeetsEveryReachableTargetOfABoardGridWithTheElbowBendingTheNaturalWay) {
  HeadlessRunner run;
  SeatedRig rig(run.GetWorld());
  SceneObject& shoulder = rig.Shoulder(Effector::RightHand);
  SceneObject& elbow = rig.Elbow(Effector::RightHand);
  SceneObject& wrist = rig.Hand(Effector::RightHand);
  const float upper = glm::length(elbow.Position() - shoulder.Position());
  const float lower = glm::length(wrist.Position() - elbow.Position());
  const Vec3 poleDirection{0.6f, -0.5f, -0.6f};

  int reachable = 0, unreachable = 0;
  // 14 x 14 points: the board's 10 x 10 squares and two rows and columns beyond each edge.
  for (int row = -2; row < 12; ++row) {
    for (int column = -2; column < 12; ++column) {
      rig.skeleton->ResetToRest();
      const Vec3 target = BoardSquare(row, column);
      const Vec3 a = shoulder.Position();
      const TwoBoneResult r = SolveTwoBone(shoulder, elbow, wrist, target, a + poleDirection);
      const float dist = glm::length(target - a);
      SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column << " distance " << dist);
      EXPECT_NEAR(glm::length(elbow.Position() - a), upper, 1e-5f);
      EXPECT_NEAR(glm::length(wrist.Position() - elbow.Position()), lower, 1e-5f);
      if (dist <= upper + lower) {
        ++reachable;
        EXPECT_TRUE(r.reached);
        EXPECT_LT(glm::length(wrist.Position() - target), 0.001f);
        EXPECT_LT(r.miss, 0.001f);
        // Bent towards the pole: outwards-back, and below the line to the wrist.
        if (dist < 0.995f * (upper + lower)) {
          EXPECT_GT(ElbowOffAlong(a, elbow.Position(), wrist.Position(), poleDirection), 0.0f);
          EXPECT_LT(ElbowOffAlong(a, elbow.Position(), wrist.Position(), UP), 1e-4f);
        }
      } else {
        ++unreachable;
        EXPECT_FALSE(r.reached);
        // Straight along the line to the target.
        const Vec3 dir = glm::normalize(target - a);
        EXPECT_LT(glm::length(wrist.Position() - (a + dir * (upper + lower))), 1e-4f);
        EXPECT_NEAR(r.miss, dist - upper - lower, 1e-4f);
      }
    }
  }
  // The grid has both kinds (a seated arm alone does not cover the board).
  EXPECT_GT(reachable, 20);
  EXPECT_GT(unreachable, 20);
}

TEST(TwoBoneTest, TargetsTooCloseFoldTheChainAsFarAsItGoes) {
  HeadlessRunner run;
  World& w = run.GetWorld();
  SceneObject& a = w.Create("a");
  SceneObject& b = w.Create("b", &a);
  SceneObject& c = w.Create("c", &b);
  b.SetLocalPosition({0.0f, -0.3f, 0.0f});
  c.SetLocalPosition({0.0f, -0.2f, 0.0f});
  // Closer than |0.3 - 0.2| = 0.1: the end stops at 0.1 along the target direction.
  const TwoBoneResult r = SolveTwoBone(a, b, c, {0.05f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
  EXPECT_FALSE(r.reached);
  EXPECT_LT(glm::length(c.Position() - Vec3(0.1f, 0.0f, 0.0f)), 1e-4f);
  // On the first joint itself: nothing breaks.
  const TwoBoneResult same = SolveTwoBone(a, b, c, a.Position(), {0.0f, 0.0f, -1.0f});
  EXPECT_TRUE(std::isfinite(same.miss));
  EXPECT_TRUE(std::isfinite(c.Position().x));
}

// From an animated, bent arm (forearm folded to the front of the upper arm)
// the elbow stays a hinge: seen from the upper arm, the forearm stays in its
// plane and folds the same way round, to the front, never backwards.
TEST(TwoBoneTest, ABentArmKeepsItsElbowHingeFoldingToTheFront) {
  HeadlessRunner run;
  SeatedRig rig(run.GetWorld());
  SceneObject& shoulder = rig.Shoulder(Effector::RightHand);
  SceneObject& elbow = rig.Elbow(Effector::RightHand);
  SceneObject& wrist = rig.Hand(Effector::RightHand);
  const Vec3 poleDirection{0.6f, -0.5f, -0.6f};
  for (int row = 0; row < 10; row += 3) {
    for (int column = 0; column < 10; column += 3) {
      shoulder.SetLocalEuler({-30.0f, 0.0f, 10.0f});
      elbow.SetLocalEuler({-60.0f, 0.0f, 0.0f});
      // Towards the square, kept within 90% of the arm's reach.
      const Vec3 a = shoulder.Position();
      const Vec3 toSquare = BoardSquare(row, column) - a;
      const Vec3 target = a + glm::normalize(toSquare) * std::min(glm::length(toSquare), 0.9f * 0.55f);
      SolveTwoBone(shoulder, elbow, wrist, target, shoulder.Position() + poleDirection);
      SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
      ASSERT_LT(glm::length(wrist.Position() - target), 0.001f);
      // The forearm in the upper arm's frame: in its y-z plane, folded towards +z.
      const Vec3 forearm = shoulder.InverseTransformDirection(wrist.Position() - elbow.Position());
      EXPECT_NEAR(forearm.x, 0.0f, 1e-4f);
      EXPECT_GT(forearm.z, 0.0f);
      // The elbow's own turn is a pure hinge about its x axis.
      const Vec3 e = elbow.LocalEuler();
      EXPECT_TRUE(std::abs(e.y) < 0.01f || std::abs(e.y - 360.0f) < 0.01f || std::abs(e.y - 180.0f) < 0.01f) << e.y;
    }
  }
}

}  // namespace
}  // namespace engine::ik
