#pragma once
// Vector, rotation and matrix types of the engine, and the conventions that go
// with them:
// - left-handed world, +X right, +Y up, +Z forward;
// - Euler angles in degrees, (x, y, z) = (pitch, yaw, roll), applied roll
//   first, then pitch, then yaw (rotation = yaw * pitch * roll);
// - a positive yaw turns +Z towards +X (clockwise seen from above).

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;
using IVec2 = glm::ivec2;

inline constexpr Vec3 RIGHT{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 UP{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 FORWARD{0.0f, 0.0f, 1.0f};

inline Quat IdentityRotation() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation from Euler angles in degrees (see the conventions above).
Quat EulerToRotation(Vec3 degrees);
// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 RotationToEuler(Quat rotation);
// The rotation whose forward (+Z) points along `forward` with its up as close
// to `up` as possible. A zero `forward` gives the identity.
Quat LookRotation(Vec3 forward, Vec3 up = UP);

// Straight-line interpolation without clamping surprises: t is clamped to [0, 1].
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * glm::clamp(t, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * glm::clamp(t, 0.0f, 1.0f); }
// Shortest-path spherical interpolation, t clamped to [0, 1].
Quat Slerp(Quat a, Quat b, float t);

// Angle in degrees between two rotations.
float AngleBetween(Quat a, Quat b);

}  // namespace engine
