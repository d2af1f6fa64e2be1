#pragma once
// Colliders: the shapes that take part in physics. A collider on an object
// that has a rigid body (on itself or on an ancestor) moves with that body;
// without one it is static and follows its object when the object is moved.
//
// A collider's tag and layer are those of its scene object. A trigger
// collider does not push anything: it reports the colliders that enter and
// leave it (OnTriggerEntered / OnTriggerExited on the components of both
// objects). Solid colliders report the moment they begin to touch
// (OnContact).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
class RigidBody;

namespace physics_detail {
struct ColliderSlot;
}

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  // The scene object's tag and layer.
  const std::string& Tag() const;
  int Layer() const;
  bool CompareTag(const std::string& tag) const { return Tag() == tag; }

  bool IsTrigger() const { return trigger_; }
  void SetTrigger(bool trigger);

  // Offset of the shape's centre in the object's local space.
  Vec3 Center() const { return center_; }
  void SetCenter(Vec3 center);
  // The shape's centre in the world.
  Vec3 WorldCenter() const;

  float Friction() const { return friction_; }
  void SetFriction(float friction);
  // Bounciness, 0 … 1.
  float Restitution() const { return restitution_; }
  void SetRestitution(float restitution);

  // The rigid body this collider moves with, or null for a static collider.
  RigidBody* AttachedBody() const;
  // Taking part in the world now (enabled, active, with a usable shape).
  bool InWorld() const;

  void OnEnabled() override;
  void OnDisabled() override;

 protected:
  // The Bullet shape for the object's world scale (absolute values). Null
  // when the collider's data cannot make a shape (the reason is logged).
  virtual std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const = 0;
  // Whether the collider may join a moving body (triangle meshes may not).
  virtual bool CanMove() const { return true; }
  // The collider's dimensions changed: its shape is rebuilt.
  void ShapeChanged();
  // A positive, finite length, or `fallback` with a warning naming `what`.
  float CheckedLength(float value, float fallback, const char* what) const;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::ColliderSlot;

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<physics_detail::ColliderSlot> slot_;
  std::uint64_t sequence_ = 0;
  bool trigger_ = false;
  Vec3 center_{0.0f};
  float friction_ = 0.6f;
  float restitution_ = 0.0f;
};

// A box of `Size` (full edge lengths) in the object's local axes.
class BoxCollider final : public Collider {
 public:
  Vec3 Size() const { return size_; }
  void SetSize(Vec3 size);

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const override;

 private:
  Vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const override;

 private:
  float radius_ = 0.5f;
};

// Along one of the object's local axes.
enum class CapsuleAxis { X = 0, Y = 1, Z = 2 };

// A capsule whose `Height` is its full length from end to end, caps
// included (never less than twice the radius).
class CapsuleCollider final : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float Height() const { return height_; }
  void SetHeight(float height);
  CapsuleAxis Axis() const { return axis_; }
  void SetAxis(CapsuleAxis axis);

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  CapsuleAxis axis_ = CapsuleAxis::Y;
};

// A static triangle mesh in the object's local space: floors, walls, the
// room. It never moves with a body; a mesh collider under a rigid body stays
// static (with a warning).
class MeshCollider final : public Collider {
 public:
  // Three indices a triangle. Bad data (an index out of range, a count that
  // is not a multiple of three, no triangles) is logged and makes no shape.
  void SetMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
  const std::vector<Vec3>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const override;
  bool CanMove() const override { return false; }

 private:
  std::vector<Vec3> vertices_;
  std::vector<std::uint32_t> indices_;
};

}  // namespace engine
