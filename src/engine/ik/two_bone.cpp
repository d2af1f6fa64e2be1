#include "engine/ik/two_bone.hpp"

#include <algorithm>
#include <cmath>

namespace engine::ik {

Quat RotationBetween(Vec3 from, Vec3 to) {
  const float lf = glm::length(from);
  const float lt = glm::length(to);
  if (lf < 1e-9f || lt < 1e-9f) return IdentityRotation();
  const Vec3 a = from / lf;
  const Vec3 b = to / lt;
  const float d = glm::dot(a, b);
  if (d > 1.0f - 1e-7f) return IdentityRotation();
  if (d < -1.0f + 1e-7f) {
    // Opposite: half a turn about any axis at right angles to `a`.
    Vec3 axis = glm::cross(a, std::abs(a.x) < 0.9f ? RIGHT : UP);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  const Vec3 c = glm::cross(a, b);
  // Half-angle form: q = (1 + d, a x b) normalized.
  return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

TwoBoneResult SolveTwoBone(SceneObject& upper, SceneObject& lower, SceneObject& end, Vec3 target, Vec3 pole) {
  const Vec3 a = upper.Position();
  const Vec3 b = lower.Position();
  const Vec3 c = end.Position();
  const float lenUpper = glm::length(b - a);
  const float lenLower = glm::length(c - b);
  TwoBoneResult result;
  if (lenUpper < 1e-6f || lenLower < 1e-6f) return result;

  Vec3 toTarget = target - a;
  float dist = glm::length(toTarget);
  // Direction to the target; a target on the first joint keeps the current
  // direction to the end joint.
  Vec3 dir = dist > 1e-6f ? toTarget / dist : glm::normalize(c - a + Vec3(1e-6f));
  const float reach = lenUpper + lenLower;
  const float fold = std::abs(lenUpper - lenLower);
  result.reached = dist <= reach && dist >= fold;
  const float d = std::clamp(dist, fold, reach);

  // Which way the middle joint bends: towards the pole, else the way it
  // already bends, else any side.
  auto sideways = [&](Vec3 v) { return v - dir * glm::dot(v, dir); };
  Vec3 bend = sideways(pole - a);
  if (glm::length(bend) < 1e-6f) bend = sideways(b - a);
  if (glm::length(bend) < 1e-6f) bend = sideways(std::abs(dir.y) < 0.9f ? UP : FORWARD);
  bend = glm::normalize(bend);

  // Law of cosines: the angle at the first joint between the target line and the upper bone.
  const float cosA =
      d > 1e-6f ? std::clamp((lenUpper * lenUpper + d * d - lenLower * lenLower) / (2.0f * lenUpper * d), -1.0f, 1.0f)
                : 1.0f;
  const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
  const Vec3 middle = a + lenUpper * (cosA * dir + sinA * bend);
  const Vec3 goal = a + dir * d;

  const Quat swing = RotationBetween(b - a, middle - a);
  upper.SetRotation(swing * upper.Rotation());
  // The middle joint is a hinge: twist the upper bone about its new line so
  // that the plane the chain was bending in becomes the new bend plane, the
  // same way round. The lower bone then only turns about its hinge. A chain
  // that was straight has no plane to keep and takes the smallest turn.
  const Vec3 wasBending = glm::cross(b - a, c - b);
  if (glm::length(wasBending) > 1e-6f * lenUpper * lenLower) {
    const Vec3 u = glm::normalize(middle - a);
    const Vec3 before = swing * wasBending;
    const Vec3 after = glm::cross(bend, dir);
    const Vec3 p0 = before - u * glm::dot(u, before);
    const Vec3 p1 = after - u * glm::dot(u, after);
    if (glm::length(p0) > 1e-9f && glm::length(p1) > 1e-9f) {
      const float angle = std::atan2(glm::dot(u, glm::cross(p0, p1)), glm::dot(p0, p1));
      upper.SetRotation(glm::angleAxis(angle, u) * upper.Rotation());
    }
  }
  const Vec3 endNow = end.Position();
  const Vec3 middleNow = lower.Position();
  lower.SetRotation(RotationBetween(endNow - middleNow, goal - middleNow) * lower.Rotation());
  result.miss = glm::length(end.Position() - target);
  return result;
}

}  // namespace engine::ik
