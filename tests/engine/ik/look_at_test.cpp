#include <gtest/gtest.h>

#include <cmath>

#include "engine/ik/look_at_solver.hpp"
#include "seated_rig.hpp"

namespace engine::ik {
namespace {

using anim::HumanBone;
using testing::SeatedRig;

// The head's turn relative to the chest: (pitch down +, yaw right +) in degrees.
Vec2 HeadTurn(const SeatedRig& rig) {
  const Vec3 f = glm::inverse(rig.Bone(HumanBone::Chest).Rotation()) * rig.Bone(HumanBone::Head).Forward();
  return {glm::degrees(std::atan2(-f.y, std::sqrt(f.x * f.x + f.z * f.z))), glm::degrees(std::atan2(f.x, f.z))};
}

struct Looker {
  HeadlessRunner run;
  SeatedRig rig{run.GetWorld()};
  LookAtSolver& look = rig.root->Add<LookAtSolver>();
  SceneObject& target = run.GetWorld().Create("target");
  Looker() {
    look.smoothing = 0.0f;
    look.SetTarget(&target);
  }
  Vec3 Head() const { return rig.Bone(HumanBone::Head).Position(); }
};

TEST(LookAtTest, LooksStraightAtTargetsWithinTheLimits) {
  Looker l;
  const Vec3 head = l.Head();
  const Vec3 cases[] = {
      {0.0f, 0.0f, 1.0f}, {0.5f, -0.3f, 1.0f}, {-0.4f, -0.6f, 0.5f}, {0.2f, 0.3f, 1.5f}, {-1.0f, 0.0f, 0.8f}};
  for (const Vec3& offset : cases) {
    l.target.SetPosition(head + offset);
    l.run.Step();
    const Vec3 aim = glm::normalize(l.target.Position() - l.Head());
    EXPECT_LT(glm::degrees(std::acos(std::clamp(glm::dot(aim, l.rig.Bone(HumanBone::Head).Forward()), -1.0f, 1.0f))),
              1.0f)
        << offset.x << "," << offset.y << "," << offset.z;
  }
}

TEST(LookAtTest, TurnsNoFurtherThanTheLimitsAndSharesTheTurnWithTheNeck) {
  Looker l;
  const Vec3 head = l.Head();
  struct Case {
    Vec3 offset;
    float pitch, yaw;  // the turn expected, degrees
  };
  const Case cases[] = {
      {{3.0f, 0.0f, -1.0f}, 0.0f, 70.0f},    // behind on the right: yaw limit
      {{-3.0f, 0.0f, -1.0f}, 0.0f, -70.0f},  // behind on the left
      {{0.0f, 5.0f, 0.5f}, -30.0f, 0.0f},    // above: looks up no more than 30
      {{0.0f, -5.0f, 0.5f}, 45.0f, 0.0f},    // below: looks down no more than 45
      {{0.0f, 0.0f, -2.0f}, 0.0f, 70.0f},    // straight behind: the limit, on one side
  };
  for (const Case& c : cases) {
    l.target.SetPosition(head + c.offset);
    l.run.Step();
    const Vec2 turn = HeadTurn(l.rig);
    EXPECT_NEAR(turn.x, c.pitch, 0.5f) << c.offset.x << "," << c.offset.y << "," << c.offset.z;
    EXPECT_NEAR(std::abs(turn.y), std::abs(c.yaw), 0.5f) << c.offset.x << "," << c.offset.y << "," << c.offset.z;
    if (c.yaw != 0.0f && c.offset.x != 0.0f) {
      EXPECT_EQ(turn.y > 0.0f, c.yaw > 0.0f);
    }
    // The neck takes its share of the yaw.
    const Vec3 nf = glm::inverse(l.rig.Bone(HumanBone::Chest).Rotation()) * l.rig.Bone(HumanBone::Neck).Forward();
    EXPECT_NEAR(std::abs(glm::degrees(std::atan2(nf.x, nf.z))), std::abs(c.yaw) * l.look.neckShare, 0.5f);
  }
  // Narrower limits are kept too.
  l.look.maxYaw = 20.0f;
  l.target.SetPosition(head + Vec3(3.0f, 0.0f, 1.0f));
  l.run.Step();
  EXPECT_NEAR(HeadTurn(l.rig).y, 20.0f, 0.5f);
}

TEST(LookAtTest, TurnsSmoothlyAndGoesBackToTheAnimatedPoseWithoutATarget) {
  Looker l;
  const Quat animated = l.rig.Bone(HumanBone::Head).Rotation();
  l.look.smoothing = 6.0f;
  l.target.SetPosition(l.Head() + Vec3(1.0f, 0.0f, 1.0f));  // 45 degrees to the right
  l.run.Step();
  const float first = HeadTurn(l.rig).y;
  EXPECT_GT(first, 0.5f);
  EXPECT_LT(first, 20.0f);
  l.run.RunSeconds(2.0);
  EXPECT_NEAR(HeadTurn(l.rig).y, 45.0f, 1.0f);

  l.look.ClearTarget();
  l.run.RunSeconds(3.0);
  EXPECT_EQ(l.look.CurrentWeight(), 0.0f);
  // Nothing else poses this skeleton: let go, the head is back in its rest
  // pose rather than left where the look had turned it.
  EXPECT_LT(AngleBetween(l.rig.Bone(HumanBone::Head).Rotation(), animated), 1.0f);

  // A destroyed target counts as none.
  l.look.SetTarget(&l.target);
  l.run.RunSeconds(1.0);
  l.run.GetWorld().Destroy(l.target);
  l.run.Step();
  EXPECT_FALSE(l.look.HasTarget());
}

TEST(LookAtTest, AFixedPointAndTheWeight) {
  Looker l;
  l.look.SetTargetPoint(l.Head() + Vec3(-1.0f, 0.0f, 1.0f));
  EXPECT_EQ(l.look.Target(), nullptr);
  l.look.weight = 0.5f;
  l.run.Step();
  EXPECT_NEAR(HeadTurn(l.rig).y, -22.5f, 1.0f);
  l.look.weight = 0.0f;
  l.run.Step();
  EXPECT_NEAR(HeadTurn(l.rig).y, 0.0f, 1e-3f);

  // A point that is not finite is refused: the head looks ahead, unharmed.
  l.look.weight = 1.0f;
  l.look.SetTargetPoint({NAN, 1.0f, 1.0f});
  l.run.RunFrames(2);
  EXPECT_TRUE(l.run.Logged().Contains("not a finite point"));
  EXPECT_NEAR(HeadTurn(l.rig).y, 0.0f, 1e-3f);
  EXPECT_TRUE(std::isfinite(l.rig.Bone(HumanBone::Head).Rotation().w));
}

}  // namespace
}  // namespace engine::ik
