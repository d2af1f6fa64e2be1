#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine::anim {
namespace {

// A one-bone character: the root object with a Skeleton of one "Arm" bone
// and an Animator. Clips turn the arm to a yaw that tells the state apart.
struct Puppet {
  HeadlessRunner run;
  SceneObject* root = nullptr;
  SceneObject* arm = nullptr;
  Animator* animator = nullptr;

  explicit Puppet(std::shared_ptr<const AnimatorGraph> graph) {
    root = &run.GetWorld().Create("puppet");
    arm = &run.GetWorld().Create("Arm", root);
    root->Add<Skeleton>().AddBone("Arm", *arm);
    animator = &root->Add<Animator>();
    animator->SetGraph(std::move(graph));
  }
  float ArmYaw() const {
    float yaw = arm->LocalEuler().y;
    return yaw > 180.0f ? yaw - 360.0f : yaw;
  }
  std::string State() const { return animator->CurrentState().name; }
};

std::shared_ptr<AnimationClip> Still(const char* name, float yaw, float length, bool loops) {
  auto clip = std::make_shared<AnimationClip>(name, length, loops);
  clip->AddEulerKey("Arm", 0.0f, {0.0f, yaw, 0.0f});
  return clip;
}

// Idle (looping) -"Raise"-> ArmUp (one shot, 0.5 s) -end-> Idle.
std::shared_ptr<AnimatorGraph> RaiseGraph(float blend) {
  auto g = std::make_shared<AnimatorGraph>();
  g->AddTrigger("Raise");
  g->AddBool("Final");
  g->AddState("Idle", "Seated", Still("idle", 0.0f, 1.0f, true));
  g->AddState("ArmUp", "Reach", Still("up", 60.0f, 0.5f, false));
  g->AddState("Done", "End", Still("done", -30.0f, 1.0f, true));
  g->Connect("Idle", "ArmUp").When("Raise").BlendOver(blend);
  g->Connect("ArmUp", "Idle").BlendOver(blend);  // no condition: at the end of the clip
  g->ConnectFromAny("Done").When("Final").BlendOver(0.0f);
  g->Connect("Done", "Idle").WhenNot("Final").BlendOver(0.0f);
  return g;
}

TEST(AnimatorTest, ATriggerIsConsumedOnceAndItsTransitionFollows) {
  Puppet p(RaiseGraph(0.0f));
  p.run.RunFrames(3);
  EXPECT_EQ(p.State(), "Idle");
  EXPECT_FLOAT_EQ(p.ArmYaw(), 0.0f);

  p.animator->FireTrigger("Raise");
  EXPECT_TRUE(p.animator->TriggerPending("Raise"));
  p.run.Step();
  EXPECT_EQ(p.State(), "ArmUp");
  EXPECT_EQ(p.animator->CurrentState().tag, "Reach");
  EXPECT_FALSE(p.animator->TriggerPending("Raise"));
  EXPECT_NEAR(p.ArmYaw(), 60.0f, 1e-3f);

  // The one-shot ends and goes back to Idle; with the trigger spent it stays there.
  ASSERT_TRUE(p.run.RunUntil([&] { return p.State() == "Idle"; }, 60));
  int raisedAgain = 0;
  for (int i = 0; i < 120; ++i) {
    p.run.Step();
    raisedAgain += p.State() == "ArmUp";
  }
  EXPECT_EQ(raisedAgain, 0);
}

TEST(AnimatorTest, ATriggerFiredWhereNoTransitionUsesItWaitsUntilOneDoes) {
  Puppet p(RaiseGraph(0.0f));
  p.animator->FireTrigger("Raise");
  p.run.Step();
  ASSERT_EQ(p.State(), "ArmUp");
  // Fired while ArmUp plays: ArmUp has no transition on it, so it is kept
  // and used once the machine is back in Idle, exactly once.
  p.animator->FireTrigger("Raise");
  ASSERT_TRUE(p.run.RunUntil([&] { return p.State() == "Idle"; }, 60));
  EXPECT_TRUE(p.animator->TriggerPending("Raise"));
  p.run.Step();
  EXPECT_EQ(p.State(), "ArmUp");
  EXPECT_FALSE(p.animator->TriggerPending("Raise"));
  ASSERT_TRUE(p.run.RunUntil([&] { return p.State() == "Idle"; }, 60));
  p.run.RunFrames(60);
  EXPECT_EQ(p.State(), "Idle");

  // A trigger cleared before it is used does nothing.
  p.animator->FireTrigger("Raise");
  p.animator->ClearTrigger("Raise");
  p.run.Step();
  EXPECT_EQ(p.State(), "Idle");
}

TEST(AnimatorTest, ABoolParameterAndAStateTagAreReadBack) {
  Puppet p(RaiseGraph(0.0f));
  EXPECT_FALSE(p.animator->BoolParameter("Final"));
  p.animator->SetBoolParameter("Final", true);
  EXPECT_TRUE(p.animator->BoolParameter("Final"));
  p.run.Step();
  EXPECT_EQ(p.State(), "Done");
  EXPECT_EQ(p.animator->CurrentState().tag, "End");
  EXPECT_NEAR(p.ArmYaw(), -30.0f, 1e-3f);
  // A bool stays set (unlike a trigger) and the any-state transition does not restart Done.
  p.run.RunFrames(30);
  EXPECT_TRUE(p.animator->BoolParameter("Final"));
  EXPECT_EQ(p.State(), "Done");
  EXPECT_GT(p.animator->CurrentState().normalizedTime, 0.4f);
  p.animator->SetBoolParameter("Final", false);
  p.run.Step();
  EXPECT_EQ(p.State(), "Idle");
  EXPECT_EQ(p.animator->CurrentState().tag, "Seated");
}

TEST(AnimatorTest, UnknownOrMistypedParametersAreReportedAndChangeNothing) {
  Puppet p(RaiseGraph(0.0f));
  p.animator->SetBoolParameter("Raise", true);  // a trigger, not a bool
  p.animator->FireTrigger("Nope");
  p.animator->FireTrigger("Nope");               // reported once
  p.animator->SetFloatParameter("Final", 2.0f);  // a bool, not a float
  EXPECT_FALSE(p.animator->BoolParameter("Missing"));
  EXPECT_EQ(p.animator->FloatParameter("Missing"), 0.0f);
  EXPECT_FALSE(p.animator->TriggerPending("Raise"));
  EXPECT_FALSE(p.animator->BoolParameter("Final"));
  EXPECT_EQ(p.run.Logged().Count("'Nope'"), 1u);
  EXPECT_TRUE(p.run.Logged().Contains("no bool parameter 'Raise'"));
  p.run.Step();
  EXPECT_EQ(p.State(), "Idle");

  // A graph built with mistakes says so and keeps working.
  auto bad = std::make_shared<AnimatorGraph>();
  bad->AddState("A", "", nullptr);
  bad->AddState("A", "", nullptr);
  bad->Connect("A", "Nowhere");
  bad->AddFloat("Speed");
  bad->AddFloat("Speed");
  EXPECT_EQ(bad->Problems().size(), 3u);
  p.animator->SetGraph(bad);
  EXPECT_TRUE(p.run.Logged().Contains("'Nowhere'"));
  p.run.RunFrames(90);
  EXPECT_EQ(p.State(), "A");
  EXPECT_FLOAT_EQ(p.animator->CurrentState().length, 1.0f);  // a state without a clip holds the rest pose for 1 s
}

TEST(AnimatorTest, CrossFadeBlendsThePosesOverTheBlendTime) {
  Puppet p(RaiseGraph(0.2f));
  p.run.SetFrameTime(0.05f);
  p.animator->FireTrigger("Raise");
  p.run.Step();  // the fade starts: still all Idle
  EXPECT_TRUE(p.animator->InTransition());
  EXPECT_EQ(p.State(), "Idle");  // the state being left stays current during the fade
  EXPECT_EQ(p.animator->NextState().name, "ArmUp");
  EXPECT_NEAR(p.ArmYaw(), 0.0f, 1e-3f);
  p.run.Step();  // 0.05 of 0.2
  EXPECT_NEAR(p.ArmYaw(), 15.0f, 0.05f);
  p.run.Step();
  EXPECT_NEAR(p.ArmYaw(), 30.0f, 0.05f);
  p.run.RunFrames(2);
  EXPECT_FALSE(p.animator->InTransition());
  EXPECT_EQ(p.State(), "ArmUp");
  EXPECT_NEAR(p.ArmYaw(), 60.0f, 1e-3f);
}

TEST(AnimatorTest, NormalizedTimeAndLengthFollowStateAndPlaybackSpeeds) {
  auto g = std::make_shared<AnimatorGraph>();
  g->AddFloat("Speed", 1.0f);
  g->AddState("Fast", "", Still("a", 0.0f, 2.0f, true), 2.0f);
  g->AddState("Scaled", "", Still("b", 0.0f, 2.0f, true), 1.0f, "Speed");
  Puppet p(g);
  p.run.SetFrameTime(0.1f);
  EXPECT_FLOAT_EQ(p.animator->CurrentState().length, 1.0f);  // 2 s at speed 2
  p.run.RunFrames(5);
  EXPECT_NEAR(p.animator->CurrentState().normalizedTime, 0.5f, 1e-4f);
  p.animator->SetPlaybackSpeed(0.5f);
  p.run.RunFrames(5);
  EXPECT_NEAR(p.animator->CurrentState().normalizedTime, 0.75f, 1e-4f);
  p.animator->SetPlaybackSpeed(-1.0f);  // taken as a pause
  p.run.RunFrames(5);
  EXPECT_NEAR(p.animator->CurrentState().normalizedTime, 0.75f, 1e-4f);
  EXPECT_TRUE(p.animator->CurrentState().loops);

  p.animator->SetPlaybackSpeed(1.0f);
  p.animator->JumpTo("Scaled");
  p.animator->SetFloatParameter("Speed", 4.0f);
  p.run.RunFrames(5);  // 0.5 s at 4x of a 2 s clip
  EXPECT_NEAR(p.animator->CurrentState().normalizedTime, 1.0f, 1e-4f);
  p.animator->JumpTo("Nowhere");
  EXPECT_TRUE(p.run.Logged().Contains("no state 'Nowhere'"));
  EXPECT_EQ(p.State(), "Scaled");
}

TEST(AnimatorTest, FloatConditionsExitTimesAndDamping) {
  auto g = std::make_shared<AnimatorGraph>();
  g->AddFloat("Speed");
  g->AddTrigger("Wave");
  g->AddState("Idle", "Locomotion", Still("idle", 0.0f, 1.0f, true));
  g->AddState("Walk", "Locomotion", Still("walk", 10.0f, 1.0f, true));
  g->AddState("Wave", "Gesture", Still("wave", 20.0f, 1.0f, true));
  g->Connect("Idle", "Walk").WhenAbove("Speed", 0.5f).BlendOver(0.0f);
  g->Connect("Walk", "Idle").WhenBelow("Speed", 0.5f).BlendOver(0.0f);
  // Walk may wave only from half its cycle on.
  g->Connect("Walk", "Wave").When("Wave").AfterNormalizedTime(0.45f).BlendOver(0.0f);
  Puppet p(g);
  p.run.SetFrameTime(0.1f);

  // Damped towards 1 with a 0.1 s time constant: above 0.5 after 0.1 s, not at once.
  p.animator->SetFloatParameter("Speed", 1.0f, 0.1f, 0.05f);
  EXPECT_GT(p.animator->FloatParameter("Speed"), 0.35f);
  EXPECT_LT(p.animator->FloatParameter("Speed"), 0.45f);
  p.run.Step();
  EXPECT_EQ(p.State(), "Idle");
  p.animator->SetFloatParameter("Speed", 1.0f, 0.1f, 0.05f);
  EXPECT_GT(p.animator->FloatParameter("Speed"), 0.5f);
  p.run.Step();
  EXPECT_EQ(p.State(), "Walk");

  p.animator->FireTrigger("Wave");
  p.run.RunFrames(3);  // 0.3 of the cycle: too early
  EXPECT_EQ(p.State(), "Walk");
  EXPECT_TRUE(p.animator->TriggerPending("Wave"));
  p.run.RunFrames(2);
  EXPECT_EQ(p.State(), "Wave");
  EXPECT_EQ(p.animator->CurrentState().tag, "Gesture");

  p.animator->SetFloatParameter("Speed", 0.0f);
  p.run.Step();
  EXPECT_EQ(p.State(), "Wave");  // Wave has no way back: the float alone does nothing here
}

// Root motion of a walk of 1.2 units per second along the character's forward.
std::shared_ptr<AnimatorGraph> WalkGraph() {
  auto walk = std::make_shared<AnimationClip>("walk", 1.0f, true);
  walk->AddRootKey(0.0f, Vec3(0.0f));
  walk->AddRootKey(1.0f, {0.0f, 0.0f, 1.2f});
  auto g = std::make_shared<AnimatorGraph>();
  g->AddState("Walk", "Locomotion", walk);
  return g;
}

struct Relay : RootMotionReceiver {
  std::vector<RootMotion> got;
  void OnRootMotion(const RootMotion& m) override { got.push_back(m); }
};

TEST(AnimatorTest, RootMotionMovesTheObjectWhenNothingListens) {
  Puppet p(WalkGraph());
  p.root->SetEuler({0.0f, 90.0f, 0.0f});  // facing +X
  p.run.SetFrameTime(0.02f);
  int events = 0;
  p.animator->rootMoved.Connect([&](const RootMotion&) { ++events; });
  p.run.RunFrames(100);
  EXPECT_NEAR(p.root->Position().x, 2.4f, 1e-3f);
  EXPECT_NEAR(p.root->Position().z, 0.0f, 1e-3f);
  EXPECT_EQ(events, 100);

  p.animator->applyRootMotion = false;
  p.run.RunFrames(10);
  EXPECT_NEAR(p.root->Position().x, 2.4f, 1e-3f);
}

TEST(AnimatorTest, RootMotionDeltasReachTheHookInsteadOfTheTransform) {
  // The animator sits on the model, a child of the avatar; the receiver on the avatar.
  HeadlessRunner run;
  run.SetFrameTime(0.05f);
  SceneObject& avatar = run.GetWorld().Create("avatar");
  SceneObject& model = run.GetWorld().Create("model", &avatar);
  Relay& relay = avatar.Add<Relay>();
  Animator& animator = model.Add<Animator>();
  animator.SetGraph(WalkGraph());
  run.RunFrames(20);
  ASSERT_EQ(relay.got.size(), 20u);
  Vec3 sum(0.0f);
  for (const auto& m : relay.got) {
    sum += m.deltaPosition;
    EXPECT_FLOAT_EQ(m.deltaTime, 0.05f);
    EXPECT_NEAR(m.Velocity().z, 1.2f, 1e-3f);
  }
  EXPECT_NEAR(sum.z, 1.2f, 1e-4f);
  EXPECT_EQ(model.Position(), Vec3(0.0f));
  EXPECT_EQ(avatar.Position(), Vec3(0.0f));

  // A receiver that is switched off does not take it: the model moves again.
  relay.SetEnabled(false);
  run.RunFrames(10);
  EXPECT_NEAR(model.Position().z, 0.6f, 1e-4f);
}

TEST(AnimatorTest, DisabledAnimatorsDoNotRun) {
  Puppet p(RaiseGraph(0.0f));
  p.animator->SetEnabled(false);
  p.animator->FireTrigger("Raise");
  p.run.RunFrames(5);
  EXPECT_EQ(p.State(), "Idle");
  EXPECT_EQ(p.animator->CurrentState().normalizedTime, 0.0f);
  p.animator->SetEnabled(true);
  p.run.Step();
  EXPECT_EQ(p.State(), "ArmUp");
}

TEST(AnimatorTest, ClipMarkersAreAnnouncedWithTheirState) {
  auto up = std::make_shared<AnimationClip>("up", 0.5f, false);
  up->AddEulerKey("Arm", 0.0f, {0.0f, 60.0f, 0.0f});
  up->AddMarker(0.25f, "InPosition");
  auto idle = std::make_shared<AnimationClip>("idle", 1.0f, true);
  idle->AddMarker(0.0f, "Breath");
  auto g = std::make_shared<AnimatorGraph>();
  g->AddTrigger("Raise");
  g->AddState("Idle", "", idle);
  g->AddState("ArmUp", "", up);
  g->Connect("Idle", "ArmUp").When("Raise").BlendOver(0.0f);
  Puppet p(g);
  p.run.SetFrameTime(0.1f);
  std::vector<std::string> heard;
  p.animator->markerReached.Connect(
      [&](const std::string& marker, const std::string& state) { heard.push_back(state + ":" + marker); });
  p.run.RunFrames(25);  // 2.5 cycles of Idle
  EXPECT_EQ(heard, (std::vector<std::string>{"Idle:Breath", "Idle:Breath", "Idle:Breath"}));
  heard.clear();
  p.animator->FireTrigger("Raise");
  p.run.RunFrames(20);  // the one-shot passes its marker once and holds
  EXPECT_EQ(heard, (std::vector<std::string>{"ArmUp:InPosition"}));
}

}  // namespace
}  // namespace engine::anim
