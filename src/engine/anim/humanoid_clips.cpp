/*
 * Authors keyframed clips for a seated figure, a walking one and a display piece, and wires them
 * into state machines. Small helpers write whole arm poses at a given time from shared constants,
 * so that neighbouring clips, such as the raised arm and the take, meet on the same pose and blend
 * without a visible jump. The graph functions build fresh clips on each call and add parameters,
 * then states, then the transitions that look those states up by name.
 */
#include "engine/anim/humanoid_clips.hpp"

namespace engine::anim {

namespace {

using Clip = std::shared_ptr<AnimationClip>;

// The right arm raised forward over the table, elbow bent, palm down.
constexpr Vec3 ARM_UP_UPPER{-70.0f, -15.0f, 10.0f};
constexpr Vec3 ARM_UP_LOWER{-35.0f, 0.0f, 0.0f};
// Forearms resting on the table's edge.
constexpr Vec3 REST_UPPER{-25.0f, 0.0f, 0.0f};
constexpr Vec3 REST_LOWER{-65.0f, 0.0f, 0.0f};

// Keys both arms to poses mirrored across the body's middle: pitch is kept while yaw and roll
// change sign, so {-20, 0, 160} on the right becomes {-20, 0, -160} on the left.
void Mirror(AnimationClip& c, const char* right, const char* left, float t, Vec3 rightDegrees) {
  c.AddEulerKey(right, t, rightDegrees);
  c.AddEulerKey(left, t, {rightDegrees.x, -rightDegrees.y, -rightDegrees.z});
}

void RestingArms(AnimationClip& c, float t) {
  Mirror(c, "RightUpperArm", "LeftUpperArm", t, REST_UPPER);
  Mirror(c, "RightLowerArm", "LeftLowerArm", t, REST_LOWER);
}

// Keys the full reaching pose at time t, the resting left arm included, so that just the hand's
// pitch differs between calls. The left values equal those of RestingArms, as REST_UPPER has no
// yaw or roll to mirror.
void RaisedRightArm(AnimationClip& c, float t, float handPitch) {
  c.AddEulerKey("RightUpperArm", t, ARM_UP_UPPER);
  c.AddEulerKey("RightLowerArm", t, ARM_UP_LOWER);
  c.AddEulerKey("RightHand", t, {handPitch, 0.0f, 0.0f});
  c.AddEulerKey("LeftUpperArm", t, {REST_UPPER.x, 0.0f, 0.0f});
  c.AddEulerKey("LeftLowerArm", t, REST_LOWER);
}

}  // namespace

Clip SeatedIdleClip() {
  auto c = std::make_shared<AnimationClip>("SitIdle", 3.0f, true);
  // The same pose at both ends lets the loop wrap from 3.0 back to 0.0 without a jump. The keys at
  // 1.5 are added after these, so the clip has to accept keys out of time order.
  for (float t : {0.0f, 3.0f}) {
    RestingArms(*c, t);
    c->AddEulerKey("Chest", t, {0.0f, 0.0f, 0.0f});
    c->AddEulerKey("Head", t, {8.0f, 0.0f, 0.0f});
  }
  // Breathing and a glance.
  c->AddEulerKey("Chest", 1.5f, {-2.0f, 0.0f, 0.0f});
  c->AddEulerKey("Head", 1.5f, {6.0f, 4.0f, 0.0f});
  c->AddEulerKey("Spine", 0.0f, {6.0f, 0.0f, 0.0f});
  return c;
}

Clip SeatedArmUpClip() {
  auto c = std::make_shared<AnimationClip>("SitRArmUp", 0.6f, false);
  RestingArms(*c, 0.0f);
  c->AddEulerKey("RightHand", 0.0f, {0.0f, 0.0f, 0.0f});
  RaisedRightArm(*c, 0.6f, 20.0f);
  c->AddEulerKey("Spine", 0.0f, {6.0f, 0.0f, 0.0f});
  c->AddEulerKey("Spine", 0.6f, {10.0f, 0.0f, 0.0f});
  c->AddMarker(0.6f, "InPosition");  // the arm is up
  return c;
}

Clip SeatedTakeClip() {
  auto c = std::make_shared<AnimationClip>("SitTake", 0.4f, false);
  // Starts and ends on the hand pitch of 20 at which SeatedArmUpClip stops, so a short blend is
  // enough to go there and back.
  RaisedRightArm(*c, 0.0f, 20.0f);
  RaisedRightArm(*c, 0.2f, 45.0f);
  RaisedRightArm(*c, 0.4f, 20.0f);
  return c;
}

Clip SeatedDropClip() {
  auto c = std::make_shared<AnimationClip>("SitDrop", 0.4f, false);
  RaisedRightArm(*c, 0.0f, 20.0f);
  RaisedRightArm(*c, 0.2f, -10.0f);
  RaisedRightArm(*c, 0.4f, 20.0f);
  return c;
}

Clip SeatedHappyClip(int variant) {
  if (variant == 2) {
    auto c = std::make_shared<AnimationClip>("SitHappy2", 1.2f, false);
    RestingArms(*c, 0.0f);
    RestingArms(*c, 1.2f);
    // The forearm stays bent at -120 from 0.3 to 0.7 while the upper arm goes -40, -60, -40, which
    // makes one pump.
    for (float t : {0.3f, 0.7f}) {
      c->AddEulerKey("RightUpperArm", t, {-40.0f, 0.0f, 20.0f});
      c->AddEulerKey("RightLowerArm", t, {-120.0f, 0.0f, 0.0f});
    }
    c->AddEulerKey("RightUpperArm", 0.5f, {-60.0f, 0.0f, 20.0f});
    c->AddEulerKey("Head", 0.5f, {-10.0f, 0.0f, 0.0f});
    c->AddEulerKey("Head", 1.2f, {8.0f, 0.0f, 0.0f});
    return c;
  }
  auto c = std::make_shared<AnimationClip>("SitHappy1", 1.5f, false);
  RestingArms(*c, 0.0f);
  for (float t : {0.5f, 1.0f}) {
    Mirror(*c, "RightUpperArm", "LeftUpperArm", t, {-20.0f, 0.0f, 160.0f});
    Mirror(*c, "RightLowerArm", "LeftLowerArm", t, {-10.0f, 0.0f, 0.0f});
  }
  RestingArms(*c, 1.5f);
  c->AddEulerKey("Head", 0.0f, {8.0f, 0.0f, 0.0f});
  c->AddEulerKey("Head", 0.75f, {-15.0f, 0.0f, 0.0f});
  c->AddEulerKey("Head", 1.5f, {8.0f, 0.0f, 0.0f});
  c->AddEulerKey("Spine", 0.75f, {-5.0f, 0.0f, 0.0f});
  c->AddEulerKey("Spine", 1.5f, {6.0f, 0.0f, 0.0f});
  return c;
}

Clip SeatedSadClip(int variant) {
  if (variant == 2) {
    auto c = std::make_shared<AnimationClip>("SitSad2", 1.4f, false);
    RestingArms(*c, 0.0f);
    RestingArms(*c, 1.4f);
    const float shake[] = {0.0f, -20.0f, 20.0f, -20.0f, 15.0f, 0.0f};
    // Six keys 0.28 s apart put the last one at 5 * 0.28 = 1.4, the clip's length. Change the
    // spacing along with the length or the number of keys.
    for (int i = 0; i < 6; ++i) c->AddEulerKey("Head", 0.28f * static_cast<float>(i), {15.0f, shake[i], 0.0f});
    return c;
  }
  auto c = std::make_shared<AnimationClip>("SitSad1", 1.6f, false);
  RestingArms(*c, 0.0f);
  RestingArms(*c, 1.6f);
  c->AddEulerKey("Head", 0.0f, {8.0f, 0.0f, 0.0f});
  c->AddEulerKey("Head", 0.6f, {40.0f, 0.0f, 0.0f});
  c->AddEulerKey("Head", 1.2f, {40.0f, 0.0f, 0.0f});
  c->AddEulerKey("Head", 1.6f, {8.0f, 0.0f, 0.0f});
  c->AddEulerKey("Spine", 0.0f, {6.0f, 0.0f, 0.0f});
  c->AddEulerKey("Spine", 0.6f, {14.0f, 0.0f, 0.0f});
  c->AddEulerKey("Spine", 1.6f, {6.0f, 0.0f, 0.0f});
  return c;
}

Clip StandingIdleClip() {
  auto c = std::make_shared<AnimationClip>("Idle", 2.5f, true);
  for (float t : {0.0f, 2.5f}) {
    Mirror(*c, "RightUpperArm", "LeftUpperArm", t, {0.0f, 0.0f, 5.0f});
    c->AddEulerKey("Chest", t, {0.0f, 0.0f, 0.0f});
  }
  c->AddEulerKey("Chest", 1.25f, {-2.0f, 0.0f, 0.0f});
  return c;
}

Clip WalkClip(float metresPerSecond) {
  // One cycle is two steps; 1 s per cycle at state speed 1.
  auto c = std::make_shared<AnimationClip>("Walk", 1.0f, true);
  const float swing = 28.0f;
  for (int i = 0; i <= 4; ++i) {
    const float t = 0.25f * static_cast<float>(i);
    // 0: right leg forward, 0.5: left leg forward.
    const float phase = (i == 0 || i == 4) ? 1.0f : (i == 2 ? -1.0f : 0.0f);
    // At phase 1 the right leg is at -28, forward, while the right arm, keyed below, is at 0.7 *
    // 28 = 19.6, backward.
    c->AddEulerKey("RightUpperLeg", t, {-swing * phase, 0.0f, 0.0f});
    c->AddEulerKey("LeftUpperLeg", t, {swing * phase, 0.0f, 0.0f});
    c->AddEulerKey("RightLowerLeg", t, {phase == 0.0f ? 35.0f : 5.0f, 0.0f, 0.0f});
    c->AddEulerKey("LeftLowerLeg", t, {phase == 0.0f ? 35.0f : 5.0f, 0.0f, 0.0f});
    // Arms swing against the legs.
    c->AddEulerKey("RightUpperArm", t, {0.7f * swing * phase, 0.0f, 5.0f});
    c->AddEulerKey("LeftUpperArm", t, {-0.7f * swing * phase, 0.0f, -5.0f});
  }
  c->AddRootKey(0.0f, Vec3(0.0f));
  // The clip lasts 1 s, so the distance covered in one cycle equals the speed. Another length
  // would need the product of the two.
  c->AddRootKey(1.0f, {0.0f, 0.0f, metresPerSecond});
  return c;
}

std::shared_ptr<AnimatorGraph> SeatedPlayerGraph(const SeatedTriggerNames& names) {
  auto g = std::make_shared<AnimatorGraph>();
  g->AddBool("Final");
  // The caller's names must differ from each other and from the fixed ones; otherwise AddParameter
  // keeps the first and two meanings share one trigger.
  for (const std::string* t : {&names.toPosition, &names.endAnim, &names.takeToken, &names.drop}) g->AddTrigger(*t);
  for (const char* t : {"id_happy1", "id_happy2", "id_sad1", "id_sad2"}) g->AddTrigger(t);

  g->AddState("SitIdle", "Idle", SeatedIdleClip());
  g->AddState("SitRArmUp", "Reach", SeatedArmUpClip());
  g->AddState("SitTake", "Reach", SeatedTakeClip());
  g->AddState("SitDrop", "Reach", SeatedDropClip());
  g->AddState("SitHappy1", "Emotion", SeatedHappyClip(1));
  g->AddState("SitHappy2", "Emotion", SeatedHappyClip(2));
  g->AddState("SitSad1", "Emotion", SeatedSadClip(1));
  g->AddState("SitSad2", "Emotion", SeatedSadClip(2));
  auto final = std::make_shared<AnimationClip>("SitFinal", 2.0f, true);
  final->AddEulerKey("Spine", 0.0f, {-4.0f, 0.0f, 0.0f});
  final->AddEulerKey("Head", 0.0f, {0.0f, 0.0f, 0.0f});
  Mirror(*final, "RightUpperArm", "LeftUpperArm", 0.0f, {-10.0f, 0.0f, 8.0f});
  g->AddState("SitFinal", "Final", final);

  g->Connect("SitIdle", "SitRArmUp").When(names.toPosition).BlendOver(0.2f);
  g->Connect("SitRArmUp", "SitTake").When(names.takeToken).BlendOver(0.1f);
  g->Connect("SitRArmUp", "SitDrop").When(names.drop).BlendOver(0.1f);
  // With no condition these wait for the end of the source clip, so a take or drop plays its 0.4 s
  // and returns to the raised arm, unless endAnim comes first.
  g->Connect("SitTake", "SitRArmUp").BlendOver(0.1f);
  g->Connect("SitDrop", "SitRArmUp").BlendOver(0.1f);
  for (const char* from : {"SitRArmUp", "SitTake", "SitDrop"})
    g->Connect(from, "SitIdle").When(names.endAnim).BlendOver(0.3f);
  const char* emotions[][2] = {
      {"id_happy1", "SitHappy1"}, {"id_happy2", "SitHappy2"}, {"id_sad1", "SitSad1"}, {"id_sad2", "SitSad2"}};
  // Emotions start from the idle or final pose, not from a raised arm, and go back to SitIdle when
  // done. If Final is still true, SitIdle then leads on to SitFinal.
  for (const auto& e : emotions) {
    g->Connect("SitIdle", e[1]).When(e[0]).BlendOver(0.2f);
    g->Connect("SitFinal", e[1]).When(e[0]).BlendOver(0.2f);
    g->Connect(e[1], "SitIdle").BlendOver(0.3f);
  }
  g->Connect("SitIdle", "SitFinal").When("Final").BlendOver(0.5f);
  g->Connect("SitFinal", "SitIdle").WhenNot("Final").BlendOver(0.5f);
  return g;
}

std::shared_ptr<AnimatorGraph> LocomotionGraph() {
  auto g = std::make_shared<AnimatorGraph>();
  g->AddFloat("Speed");
  g->AddState("Idle", "Locomotion", StandingIdleClip());
  // At Speed 1.5 the clip runs 1.5 cycles a second and its root moves at 1.5 m/s. This match
  // depends on WalkClip being built for 1 m/s.
  g->AddState("Walk", "Locomotion", WalkClip(1.0f), 1.0f, "Speed");
  // Both comparisons are strict, so at exactly 0.1 the current state stays.
  g->Connect("Idle", "Walk").WhenAbove("Speed", 0.1f).BlendOver(0.2f);
  g->Connect("Walk", "Idle").WhenBelow("Speed", 0.1f).BlendOver(0.25f);
  return g;
}

std::shared_ptr<AnimatorGraph> DisplayPieceGraph() {
  auto g = std::make_shared<AnimatorGraph>();
  g->AddTrigger("Start");
  g->AddTrigger("Stop");
  auto spinning = std::make_shared<AnimationClip>("Spinning", 1.0f, true);
  spinning->AddPositionKey("Piece", 0.0f, Vec3(0.0f));
  auto stopped = std::make_shared<AnimationClip>("Stopped", 0.5f, false);
  stopped->AddPositionKey("Piece", 0.0f, Vec3(0.0f));
  stopped->AddPositionKey("Piece", 0.5f, {0.0f, 0.1f, 0.0f});
  // Being added first makes Spinning the entry state, so no Start is needed to begin there.
  g->AddState("Spinning", "", spinning);
  g->AddState("Stopped", "", stopped);
  g->Connect("Spinning", "Stopped").When("Stop").BlendOver(0.1f);
  g->Connect("Stopped", "Spinning").When("Start").BlendOver(0.1f);
  return g;
}

}  // namespace engine::anim
