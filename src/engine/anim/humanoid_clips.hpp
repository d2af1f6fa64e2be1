#pragma once
// Clips and state machines for the humanoid rig, authored in code: the
// seated player at a table and the walking avatar. Angles are local bone
// rotations in degrees (pitch, yaw, roll) over the rig's identity rest
// frames (see humanoid_rig.hpp): a negative pitch swings an arm or a leg
// forward, a positive roll lifts the right arm out to the side (the left
// arm's is negative).

#include <memory>
#include <string>

#include "engine/anim/animator_graph.hpp"

namespace engine::anim {

// Seated at a table.
std::shared_ptr<AnimationClip> SeatedIdleClip();              // "SitIdle", looping
std::shared_ptr<AnimationClip> SeatedArmUpClip();             // "SitRArmUp": the right arm raised over the table, held
std::shared_ptr<AnimationClip> SeatedTakeClip();              // a short closing of the raised hand
std::shared_ptr<AnimationClip> SeatedDropClip();              // a short opening of the raised hand
std::shared_ptr<AnimationClip> SeatedHappyClip(int variant);  // 1: both arms up; 2: a fist pump
std::shared_ptr<AnimationClip> SeatedSadClip(int variant);    // 1: the head drops; 2: a shake of the head

// Standing and walking.
std::shared_ptr<AnimationClip> StandingIdleClip();
// One stride cycle that moves the root `metresPerSecond` forward per second
// of clip time (so a state speed of s walks at s times that).
std::shared_ptr<AnimationClip> WalkClip(float metresPerSecond = 1.0f);

// The trigger names a seated character's template sets.
struct SeatedTriggerNames {
  std::string toPosition = "ToPosition";  // raise the arm
  std::string endAnim = "EndAnim";        // lower it again
  std::string takeToken = "Take";
  std::string drop = "Drop";
};

// Seated player: the bool "Final", the four triggers, "id_happy1",
// "id_happy2", "id_sad1", "id_sad2". States (tag): "SitIdle" (Idle),
// "SitRArmUp" (Reach), "SitTake" (Reach), "SitDrop" (Reach), "SitHappy1",
// "SitHappy2" (Emotion), "SitSad1", "SitSad2" (Emotion), "SitFinal" (Final).
std::shared_ptr<AnimatorGraph> SeatedPlayerGraph(const SeatedTriggerNames& names = {});

// Walking avatar: the float "Speed" (metres per second); "Idle" and "Walk",
// both tagged "Locomotion"; the walk plays at "Speed" times a 1 m/s stride,
// so its root motion moves the avatar at "Speed".
std::shared_ptr<AnimatorGraph> LocomotionGraph();

// A spinning display piece: triggers "Start" and "Stop"; states "Spinning"
// and "Stopped" (a small lift while stopped).
std::shared_ptr<AnimatorGraph> DisplayPieceGraph();

}  // namespace engine::anim
