/*
 * Runs the ready-made humanoid animation graphs on a headless runner and checks them from outside:
 * by the animator's current state, the bones' positions and the root motion handed to a receiver.
 * The animated cases build the rig on a scene object, add an Animator to the same object and then
 * set the graph; the first step puts it in its idle state. From there triggers and parameters are
 * set between frames, and the run goes on until the expected state shows or a limit is reached.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/anim/humanoid_clips.hpp"
#include "engine/anim/humanoid_rig.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine::anim {
namespace {

// Every track of the ready-made humanoid graphs names a bone of the rig (a
// misspelt bone would silently not move).
TEST(HumanoidClipsTest, EveryTrackNamesABoneOfTheRig) {
  HeadlessRunner run;
  SceneObject& root = run.GetWorld().Create("c");
  const Skeleton& s = BuildHumanoidRig(root, Posture::Seated);
  for (const auto& graph : {SeatedPlayerGraph(), LocomotionGraph()}) {
    EXPECT_TRUE(graph->Problems().empty());
    for (const auto& state : graph->States()) {
      // Has to stop the test: the lines below dereference the clip.
      ASSERT_TRUE(state.clip) << state.name;
      EXPECT_FALSE(state.clip->Tracks().empty()) << state.name;
      for (const auto& track : state.clip->Tracks())
        EXPECT_GE(s.IndexOf(track.bone), 0) << state.name << ": " << track.bone;
    }
  }
  EXPECT_TRUE(DisplayPieceGraph()->Problems().empty());
}

TEST(HumanoidClipsTest, TheSeatedPlayerRaisesTakesDropsLowersAndShowsEmotions) {
  HeadlessRunner run;
  run.SetFrameTime(0.02f);
  SceneObject& root = run.GetWorld().Create("player");
  Skeleton& s = BuildHumanoidRig(root, Posture::Seated);
  Animator& a = root.Add<Animator>();
  SeatedTriggerNames names;
  // Just this trigger is renamed, so "Take", "Drop" and "EndAnim" below are the struct's defaults.
  names.toPosition = "Arriba";
  a.SetGraph(SeatedPlayerGraph(names));
  auto state = [&] { return a.CurrentState().name; };
  run.Step();
  EXPECT_EQ(state(), "SitIdle");
  const float restingHandY = s.Bone(HumanBone::RightHand)->Position().y;

  int inPosition = 0;
  a.markerReached.Connect([&](const std::string& marker, const std::string& st) {
    // The comparison adds 1 only if both the marker and the state match.
    inPosition += marker == "InPosition" && st == "SitRArmUp";
  });
  a.FireTrigger("Arriba");
  // Waits for the blend to end as well as for the name, so the clip length read next belongs to a
  // settled state.
  ASSERT_TRUE(run.RunUntil([&] { return state() == "SitRArmUp" && !a.InTransition(); }, 50));
  run.RunSeconds(static_cast<double>(a.CurrentState().length));
  EXPECT_GT(s.Bone(HumanBone::RightHand)->Position().y, restingHandY + 0.1f);  // raised over the table
  run.Step();
  EXPECT_EQ(inPosition, 1);

  for (const char* t : {"Take", "Drop"}) {
    a.FireTrigger(t);
    // Waits to leave the raised state first; otherwise the wait for its return would succeed at
    // once.
    ASSERT_TRUE(run.RunUntil([&] { return a.CurrentState().name != "SitRArmUp"; }, 50)) << t;
    EXPECT_EQ(a.CurrentState().tag, "Reach");
    ASSERT_TRUE(run.RunUntil([&] { return state() == "SitRArmUp" && !a.InTransition(); }, 100)) << t;
  }
  a.FireTrigger("EndAnim");
  ASSERT_TRUE(run.RunUntil([&] { return state() == "SitIdle" && !a.InTransition(); }, 100));

  for (const char* emotion : {"id_happy1", "id_happy2", "id_sad1", "id_sad2"}) {
    a.FireTrigger(emotion);
    ASSERT_TRUE(run.RunUntil([&] { return a.CurrentState().tag == "Emotion"; }, 50)) << emotion;
    ASSERT_TRUE(run.RunUntil([&] { return state() == "SitIdle" && !a.InTransition(); }, 200)) << emotion;
  }
  a.SetBoolParameter("Final", true);
  ASSERT_TRUE(run.RunUntil([&] { return a.CurrentState().tag == "Final"; }, 100));
}

struct AgentStandIn : RootMotionReceiver {
  // Keeps the last velocity delivered, so it reads zero while idle even if nothing has been
  // delivered yet.
  Vec3 velocity{0.0f};
  void OnRootMotion(const RootMotion& m) override { velocity = m.Velocity(); }
};

// The walk's root motion moves whatever takes it at the "Speed" asked for.
TEST(HumanoidClipsTest, TheWalkMovesAtTheSpeedParameter) {
  HeadlessRunner run;
  run.SetFrameTime(0.02f);
  SceneObject& avatar = run.GetWorld().Create("avatar");
  AgentStandIn& agent = avatar.Add<AgentStandIn>();
  // The receiver sits on the parent and the animator on the child, so the motion has to travel up
  // the hierarchy.
  SceneObject& model = run.GetWorld().Create("model", &avatar);
  BuildHumanoidRig(model, Posture::Standing);
  Animator& a = model.Add<Animator>();
  a.SetGraph(LocomotionGraph());
  run.Step();
  EXPECT_EQ(a.CurrentState().name, "Idle");
  EXPECT_EQ(agent.velocity, Vec3(0.0f));
  a.SetFloatParameter("Speed", 1.5f);
  run.RunSeconds(1.0);
  EXPECT_EQ(a.CurrentState().name, "Walk");
  EXPECT_EQ(a.CurrentState().tag, "Locomotion");
  EXPECT_NEAR(agent.velocity.z, 1.5f, 1e-3f);
  a.SetFloatParameter("Speed", 0.0f);
  run.RunSeconds(1.0);
  EXPECT_EQ(a.CurrentState().name, "Idle");
  EXPECT_EQ(a.CurrentState().tag, "Locomotion");
}

}  // namespace
}  // namespace engine::anim
