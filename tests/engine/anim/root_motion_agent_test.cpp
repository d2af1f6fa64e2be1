#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/anim/humanoid_clips.hpp"
#include "engine/anim/humanoid_rig.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine::anim {
namespace {

// Hands the walk's root motion to the avatar's navigation agent as its velocity.
struct AgentRelay : RootMotionReceiver {
  NavAgent* agent = nullptr;
  int deliveries = 0;
  void OnRootMotion(const RootMotion& m) override {
    ++deliveries;
    agent->SetVelocity(m.Velocity());
  }
};

TEST(RootMotionAgentTest, TheWalkDrivesANavigationAgentAcrossTheFloor) {
  HeadlessRunner run;
  run.SetFrameTime(0.02f);
  NavGeometry floor;
  floor.AddBox(Mat4(1.0f), {0.0f, -0.05f, 0.0f}, {12.0f, 0.1f, 12.0f}, true);
  ASSERT_TRUE(run.Ctx().GetService<NavMesh>().BuildFrom(floor));

  SceneObject& avatar = run.GetWorld().Create("avatar");
  avatar.SetPosition({0.0f, 0.0f, -3.0f});
  NavAgent& agent = avatar.Add<NavAgent>();
  agent.speed = 5.0f;
  agent.updateRotation = false;
  AgentRelay& relay = avatar.Add<AgentRelay>();
  relay.agent = &agent;
  SceneObject& model = run.GetWorld().Create("model", &avatar);
  BuildHumanoidRig(model, Posture::Standing);
  Animator& animator = model.Add<Animator>();
  animator.SetGraph(LocomotionGraph());
  run.RunFrames(10);
  const float startZ = avatar.Position().z;
  EXPECT_NEAR(startZ, -3.0f, 1e-3f);  // idle: no root movement

  animator.SetFloatParameter("Speed", 1.5f);
  run.RunSeconds(2.0);
  // 1.5 m/s for two seconds, less the fade-in of the walk and one frame of lag.
  const float walked = avatar.Position().z - startZ;
  EXPECT_GT(walked, 2.6f);
  EXPECT_LT(walked, 3.0f);
  EXPECT_NEAR(avatar.Position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(agent.Velocity().z, 1.5f, 0.05f);
  // The motion went to the agent: the model did not slide off the avatar.
  EXPECT_EQ(model.LocalPosition(), Vec3(0.0f));
  EXPECT_EQ(relay.deliveries, 100);  // once a frame while a clip with root motion plays, none while idle

  // Stopping the walk stops the agent.
  animator.SetFloatParameter("Speed", 0.0f);
  run.RunSeconds(1.0);
  const float stoppedAt = avatar.Position().z;
  run.RunSeconds(1.0);
  EXPECT_NEAR(avatar.Position().z, stoppedAt, 1e-3f);
}

}  // namespace
}  // namespace engine::anim
