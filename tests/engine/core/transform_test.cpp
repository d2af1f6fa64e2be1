/*
 * Checks rotation helpers and scene object poses against results worked out by hand. The math
 * tests pin down which way positive yaw, pitch and roll turn, and the parenting tests build on
 * those directions. No frame is stepped, so a pose must read back correctly straight after it is
 * set.
 */
#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerAnglesFollowTheConventions) {
  ExpectNear(EulerToRotation({0, 90, 0}) * FORWARD, RIGHT);      // yaw turns +Z to +X
  ExpectNear(EulerToRotation({90, 0, 0}) * FORWARD, -UP);        // pitch down
  ExpectNear(EulerToRotation({0, 0, 90}) * RIGHT, UP);           // roll
  // Compared as rotations, since one rotation has many angle triples: 350 degrees may equally come
  // back as -10.
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 181, 5), Vec3(0, 180, 0), Vec3(45, 0, 270)}) {
    const Quat q = EulerToRotation(e);
    EXPECT_LT(AngleBetween(q, EulerToRotation(RotationToEuler(q))), 0.01f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(MathTest, LookRotationPointsForwardAndKeepsUp) {
  const Quat q = LookRotation({1, 0, 1});
  ExpectNear(q * FORWARD, glm::normalize(Vec3(1, 0, 1)));
  ExpectNear(q * UP, UP);
  ExpectNear(LookRotation({0, 1, 0}) * FORWARD, UP);  // straight up still works
}

TEST(TransformTest, WorldAndLocalPosesComposeThroughParents) {
  HeadlessRunner run;
  World& world = run.GetWorld();
  SceneObject& parent = world.Create("parent");
  parent.SetPosition({1, 0, 0});
  parent.SetEuler({0, 90, 0});
  parent.SetLocalScale(Vec3(2.0f));
  SceneObject& child = world.Create("child", &parent);
  // The parent's scale makes this (0, 0, 2), its yaw turns that to (2, 0, 0), and its position
  // adds 1 to x.
  child.SetLocalPosition({0, 0, 1});
  ExpectNear(child.Position(), {3, 0, 0});
  ExpectNear(child.Forward(), RIGHT);
  child.SetPosition({1, 4, 0});
  ExpectNear(child.LocalPosition(), {0, 2, 0});
  ExpectNear(parent.InverseTransformPoint(child.Position()), child.LocalPosition());

  // Reparenting keeps the world pose unless told otherwise.
  SceneObject& other = world.Create("other");
  other.SetPosition({-5, 0, 0});
  child.SetParent(&other);
  ExpectNear(child.Position(), {1, 4, 0});
  ExpectNear(child.WorldScale(), Vec3(2.0f));
  child.SetParent(&parent, false);
  // Under other the local position was (1 + 5, 4, 0); false carries it over unchanged, so the
  // child moves in the world.
  ExpectNear(child.LocalPosition(), {6, 4, 0});

  child.LookAt(child.Position() + Vec3(0, 0, -3));
  ExpectNear(child.Forward(), -FORWARD);
}

TEST(TransformTest, ParentingCannotMakeACycle) {
  HeadlessRunner run;
  SceneObject& a = run.GetWorld().Create("a");
  SceneObject& b = run.GetWorld().Create("b", &a);
  a.SetParent(&b);
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_EQ(b.Parent(), &a);
}

}  // namespace
}  // namespace engine
