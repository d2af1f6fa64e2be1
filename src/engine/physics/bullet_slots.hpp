#pragma once
// Internal to engine/physics: the Bullet objects behind colliders and bodies.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {

struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

namespace physics_detail {

// Broad-phase groups. Which pairs are tested (and so can touch or report):
// dynamic bodies meet everything; kinematic and static solids meet dynamic
// bodies and triggers that can move (static solids: only moving triggers);
// triggers on bodies meet everything; static triggers meet anything that can
// move.
enum Group : int {
  DYNAMIC = 1,
  KINEMATIC_SOLID = 2,
  STATIC_SOLID = 4,
  MOVING_TRIGGER = 8,
  STATIC_TRIGGER = 16,
};
inline constexpr int DYNAMIC_MASK = DYNAMIC | KINEMATIC_SOLID | STATIC_SOLID | MOVING_TRIGGER | STATIC_TRIGGER;
inline constexpr int KINEMATIC_SOLID_MASK = DYNAMIC | MOVING_TRIGGER | STATIC_TRIGGER;
inline constexpr int STATIC_SOLID_MASK = DYNAMIC | MOVING_TRIGGER;
inline constexpr int MOVING_TRIGGER_MASK = DYNAMIC_MASK;
inline constexpr int STATIC_TRIGGER_MASK = DYNAMIC | KINEMATIC_SOLID | MOVING_TRIGGER;

// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { STANDALONE_COLLIDER = 1, BODY = 2 };

inline btVector3 ToBullet(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBullet(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBullet(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBullet(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBullet(Vec3 p, Quat q) { return btTransform(ToBullet(q), ToBullet(p)); }

// Poses compared with a tolerance well below anything visible, so that the
// float noise of composing parent transforms does not count as a move.
inline bool SamePose(Vec3 p0, Quat q0, Vec3 p1, Quat q1) {
  const Vec3 d = p0 - p1;
  if (glm::dot(d, d) > 1e-10f) return false;
  return std::abs(glm::dot(q0, q1)) > 1.0f - 1e-7f;
}
inline bool SameScale(Vec3 a, Vec3 b) {
  const Vec3 d = a - b;
  return glm::dot(d, d) <= 1e-10f;
}

struct ColliderSlot {
  std::unique_ptr<btCollisionShape> shape;
  Vec3 shapeScale{1.0f};
  bool hasShape = false;
  // Standalone: a static collider, or a trigger that follows its object.
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  // The body it moves with (a child of its compound shape, or a trigger
  // that follows it); null when static.
  RigidBody* body = nullptr;
  bool inCompound = false;
  Vec3 lastPosition{0.0f};
  Quat lastRotation = IdentityRotation();
};

struct BodySlot {
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<Collider*> colliders;  // solid colliders in the compound and triggers following it
  bool inWorld = false;
  bool needsRebuild = true;
  Vec3 lastPosition{0.0f};
  Quat lastRotation = IdentityRotation();
  Vec3 velocityBeforeStep{0.0f};
};

}  // namespace physics_detail
}  // namespace engine
