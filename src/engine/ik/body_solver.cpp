/*
 * Adjusts the torso and arms of a humanoid skeleton so that its hands reach weighted goals, on top
 * of the pose already there. Solve first takes back its own previous output, then blends a target
 * for each hand. It leans spine and chest, and if need be the collar, for the hand furthest beyond
 * comfortable reach, and then bends each arm with SolveTwoBone. The rotations before and after are
 * stored for the next call, so the order of these steps matters.
 */
#include "engine/ik/body_solver.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ik/ik_system.hpp"
#include "engine/ik/two_bone.hpp"

namespace engine::ik {

using anim::HumanBone;

namespace {

// Solve picks bones by position in this table: 0 and 1 are the torso, 2 to 5 the left arm, 6 to 9
// the right. The order must match there.
constexpr HumanBone TOUCHED_BONES[] = {HumanBone::Spine,         HumanBone::Chest,         HumanBone::LeftShoulder,
                                       HumanBone::LeftUpperArm,  HumanBone::LeftLowerArm,  HumanBone::LeftHand,
                                       HumanBone::RightShoulder, HumanBone::RightUpperArm, HumanBone::RightLowerArm,
                                       HumanBone::RightHand};

// NaN would pass through std::clamp unchanged, so non-finite weights become 0 and switch the
// effect off.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// The turn s in [0, 1] of a lean (given as the place the shoulder would be
// at each s) that brings the shoulder to `comfort` from the target; 1 when
// even the full turn is not enough.
template <class Place>
float LeanAmount(Place place, Vec3 target, float comfort) {
  // Bisection: `hi` always meets the comfort distance, so returning it never falls short. After 24
  // halvings the interval is about 6e-8 wide.
  if (glm::length(place(1.0f) - target) > comfort) return 1.0f;
  float lo = 0.0f, hi = 1.0f;
  for (int i = 0; i < 24; ++i) {
    const float mid = 0.5f * (lo + hi);
    (glm::length(place(mid) - target) > comfort ? lo : hi) = mid;
  }
  return hi;
}

}  // namespace

void BodyIkSolver::SetSkeleton(anim::Skeleton& skeleton) {
  skeleton_ = Ref<anim::Skeleton>(skeleton);
  searched_ = true;
}

void BodyIkSolver::SetPositionWeight(float weight) { weight_ = Clamp01(weight); }

void BodyIkSolver::SetGoal(Effector e, Vec3 position, Quat rotation, float positionWeight, float rotationWeight) {
  HandGoal& g = Goal(e);
  g.position = position;
  // A rotation that is non-finite or nearly zero cannot be normalized and is stored as given;
  // Solve drops the non-finite ones.
  g.rotation = Finite(rotation) && glm::length(rotation) > 1e-6f ? glm::normalize(rotation) : rotation;
  g.positionWeight = Clamp01(positionWeight);
  g.rotationWeight = Clamp01(rotationWeight);
}

void BodyIkSolver::OnEnabled() { Ctx().GetService<IkSystem>().Register(*this); }
void BodyIkSolver::OnDisabled() {
  if (auto* system = Ctx().FindService<IkSystem>()) system->Unregister(*this);
}

bool BodyIkSolver::FindBones() {
  // The child search happens once at most, and SetSkeleton marks it done so that it cannot replace
  // an explicit choice.
  if (!searched_) {
    searched_ = true;
    if (auto* s = Object().FindInChildren<anim::Skeleton>()) skeleton_ = Ref<anim::Skeleton>(*s);
  }
  anim::Skeleton* s = skeleton_.Get();
  if (!s) return false;
  // The cached bones serve as long as the skeleton is the same and none of them has been
  // destroyed.
  if (s == bound_ && std::all_of(touched_.begin(), touched_.end(), [](const Ref<SceneObject>& b) { return bool(b); })) {
    return true;
  }
  bound_ = nullptr;
  for (int i = 0; i < TOUCHED; ++i) {
    SceneObject* bone = s->Bone(TOUCHED_BONES[i]);
    if (!bone) return false;
    if (touched_[static_cast<std::size_t>(i)].Get() != bone) {
      touched_[static_cast<std::size_t>(i)] = Ref<SceneObject>(bone);
      // The saved rotations belong to the former bone and must not be written to the new one.
      wrote_ = false;
    }
  }
  bound_ = s;
  return true;
}

void BodyIkSolver::UndoOwnChanges() {
  if (!wrote_) return;
  wrote_ = false;
  for (std::size_t i = 0; i < TOUCHED; ++i) {
    SceneObject* bone = touched_[i].Get();
    // A bone that still holds exactly what was written has had no new pose since, so its earlier
    // rotation returns; otherwise the lean would add up with each call. A bone posed anew is left
    // alone.
    if (bone && bone->LocalRotation() == written_[i]) bone->SetLocalRotation(before_[i]);
  }
}

void BodyIkSolver::Lean(SceneObject& spine, SceneObject& chest, const Arm& arm, Vec3 target, float comfort) {
  const Vec3 pivot = spine.Position();
  const Vec3 chestAt = chest.Position();
  const Vec3 shoulder = arm.upper->Position();
  Vec3 axis = glm::cross(shoulder - pivot, target - pivot);
  // With pivot, shoulder and target in one line there is no defined turning axis, and normalizing
  // would divide by almost zero.
  if (glm::length(axis) < 1e-9f) return;
  axis = glm::normalize(axis);
  const float spineMax = glm::radians(std::max(0.0f, maxSpineTurn));
  const float chestMax = glm::radians(std::max(0.0f, maxChestTurn));
  // Predicts the shoulder without touching the bones: the spine turn carries chest and shoulder
  // about the pivot, then the chest turn carries the shoulder about the moved chest.
  auto place = [&](float s) {
    const Quat q1 = glm::angleAxis(s * spineMax, axis);
    const Quat q2 = glm::angleAxis(s * chestMax, axis);
    const Vec3 chestMoved = pivot + q1 * (chestAt - pivot);
    return chestMoved + q2 * (pivot + q1 * (shoulder - pivot) - chestMoved);
  };
  const float s = LeanAmount(place, target, comfort);
  spine.SetRotation(glm::angleAxis(s * spineMax, axis) * spine.Rotation());
  // Reads the chest's rotation after the spine was set, so the chest turn comes on top of the
  // spine's, as in `place`.
  chest.SetRotation(glm::angleAxis(s * chestMax, axis) * chest.Rotation());
}

void BodyIkSolver::TurnCollar(const Arm& arm, Vec3 target, float comfort) {
  const Vec3 pivot = arm.collar->Position();
  const Vec3 shoulder = arm.upper->Position();
  Vec3 axis = glm::cross(shoulder - pivot, target - pivot);
  if (glm::length(axis) < 1e-9f) return;
  axis = glm::normalize(axis);
  const float most = glm::radians(std::max(0.0f, maxCollarTurn));
  auto place = [&](float s) { return pivot + glm::angleAxis(s * most, axis) * (shoulder - pivot); };
  const float s = LeanAmount(place, target, comfort);
  arm.collar->SetRotation(glm::angleAxis(s * most, axis) * arm.collar->Rotation());
}

void BodyIkSolver::Solve() {
  if (!FindBones()) return;
  // Must come before any bone is read, or the targets and before_ would start from the last solved
  // pose.
  UndoOwnChanges();

  float position[EFFECTOR_COUNT];
  float rotation[EFFECTOR_COUNT];
  bool any = false;
  for (int e = 0; e < EFFECTOR_COUNT; ++e) {
    HandGoal& goal = goals_[static_cast<std::size_t>(e)];
    if (!Finite(goal.position) || !Finite(goal.rotation)) {
      // A broken goal would poison the pose for good: drop it, say so once.
      if (!reportedBadGoal_) {
        reportedBadGoal_ = true;
        GetLog().Error("body solver of '", Object().Name(), "': a hand goal that is not a finite pose was dropped");
      }
      goal = HandGoal{};
    }
    // The weights multiply: 0.5 overall and 0.5 on the goal give 0.25, a target a quarter of the
    // way from the animated hand to the goal.
    position[e] = weight_ * Clamp01(goal.positionWeight);
    rotation[e] = weight_ * Clamp01(goal.rotationWeight);
    any = any || position[e] > 0.0f || rotation[e] > 0.0f;
  }
  if (!any) return;

  for (std::size_t i = 0; i < TOUCHED; ++i) before_[i] = touched_[i]->LocalRotation();

  auto bone = [&](int i) -> SceneObject& { return *touched_[static_cast<std::size_t>(i)].Get(); };
  SceneObject& spine = bone(0);
  SceneObject& chest = bone(1);
  const Arm arms[EFFECTOR_COUNT] = {{&bone(2), &bone(3), &bone(4), &bone(5)}, {&bone(6), &bone(7), &bone(8), &bone(9)}};
  const Quat body = skeleton_->Object().Rotation();

  // Each hand's target, between where the animation put it and its goal.
  Vec3 target[EFFECTOR_COUNT];
  float armLength[EFFECTOR_COUNT];
  int leanFor = -1;
  float mostOver = 0.0f;
  for (int e = 0; e < EFFECTOR_COUNT; ++e) {
    const Arm& arm = arms[e];
    // Fixed before the torso moves, so leaning brings the shoulder closer without shifting the
    // target.
    target[e] = Lerp(arm.hand->Position(), goals_[static_cast<std::size_t>(e)].position, position[e]);
    armLength[e] = glm::length(arm.lower->Position() - arm.upper->Position()) +
                   glm::length(arm.hand->Position() - arm.lower->Position());
    if (position[e] <= 0.0f) continue;
    // With a comfortableReach of 0.9, an arm of 0.5 and a target 0.6 from the shoulder, this is
    // 0.6 - 0.45 = 0.15. Only the larger excess gets the lean, since both arms share one torso.
    const float over = glm::length(target[e] - arm.upper->Position()) - comfortableReach * armLength[e];
    if (over > mostOver) {
      mostOver = over;
      leanFor = e;
    }
  }
  if (leanFor >= 0) {
    const float comfort = comfortableReach * armLength[leanFor];
    Lean(spine, chest, arms[leanFor], target[leanFor], comfort);
    // Measured again after the lean; the collar turns only for what the torso could not cover.
    if (glm::length(target[leanFor] - arms[leanFor].upper->Position()) > comfort) {
      TurnCollar(arms[leanFor], target[leanFor], comfort);
    }
  }

  for (int e = 0; e < EFFECTOR_COUNT; ++e) {
    const Arm& arm = arms[e];
    const HandGoal& goal = goals_[static_cast<std::size_t>(e)];
    if (position[e] > 0.0f) {
      // The hand goes with the forearm; a rotation goal turns it afterwards.
      const Vec3 shoulder = arm.upper->Position();
      // The elbow pole is given relative to the skeleton object's rotation, so it is turned into
      // world space and set off from the shoulder, which the lean may have moved.
      SolveTwoBone(*arm.upper, *arm.lower, *arm.hand, target[e],
                   shoulder + body * elbowPole[static_cast<std::size_t>(e)]);
    }
    if (rotation[e] > 0.0f) arm.hand->SetRotation(Slerp(arm.hand->Rotation(), goal.rotation, rotation[e]));
  }

  // Read back from the bones, not taken from the computed values, so that the exact comparison in
  // UndoOwnChanges can match.
  for (std::size_t i = 0; i < TOUCHED; ++i) written_[i] = touched_[i]->LocalRotation();
  wrote_ = true;
}

}  // namespace engine::ik
