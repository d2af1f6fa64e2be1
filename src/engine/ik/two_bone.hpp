#pragma once
// Analytic two-bone inverse kinematics (shoulder - elbow - wrist, hip - knee
// - ankle): the chain's first joint stays where it is, the middle joint is
// placed by the law of cosines in the plane that holds the target and the
// pole, and the two bones are turned so that the middle and the end joints
// land there: the upper bone by the smallest swing plus a twist that keeps
// the chain's bend plane as a hinge (when the chain was bent), the lower bone
// about that hinge.

#include "engine/core/math.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::ik {

// The smallest rotation turning direction `from` onto direction `to` (need
// not be unit length; a zero vector gives the identity).
Quat RotationBetween(Vec3 from, Vec3 to);

struct TwoBoneResult {
  bool reached = false;  // the target was within the chain's reach
  float miss = 0.0f;     // distance left between the end joint and the target
};

// `upper`, `lower` and `end` are the three joints' objects, `lower` a
// descendant of `upper` and `end` of `lower`. `pole` is a world point on the
// side the middle joint should bend towards (an elbow's back, a knee's
// front). A target beyond reach straightens the chain towards it; one closer
// than the bones allow is met at the nearest distance the chain can fold to.
TwoBoneResult SolveTwoBone(SceneObject& upper, SceneObject& lower, SceneObject& end, Vec3 target, Vec3 pole);

}  // namespace engine::ik
