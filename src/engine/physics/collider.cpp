/*
 * Turns collider settings into Bullet shapes and tells the physics world when they change. A
 * setter stores its value and, once the collider is registered, calls ColliderChanged, which
 * detaches the collider and attaches it again; that second half calls MakeShape with the object's
 * absolute world scale. Lengths are checked twice: the setters refuse values that are not positive
 * and finite, and MakeShape puts a floor under the scaled result. Before OnEnabled and after
 * OnDisabled there is no world, so setters then just store.
 */
#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/bullet_slots.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

using physics_detail::ToBullet;

namespace {
// Floor for scaled box, sphere and capsule sizes, so that an axis scaled to zero still gives a
// shape with some thickness.
constexpr float MIN_LENGTH = 1e-4f;
constexpr float DEFAULT_MARGIN = 0.04f;

float Largest(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

// A triangle mesh shape that owns the arrays Bullet reads.
struct MeshArrays {
  // The two vectors must stay declared before `array`: members are initialised in declaration
  // order, and `array` takes pointers into both.
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  btTriangleIndexVertexArray array;
  MeshArrays(std::vector<btScalar> v, std::vector<int> i)
      : vertices(std::move(v)),
        indices(std::move(i)),
        array(static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
              static_cast<int>(vertices.size() / 3), vertices.data(), 3 * static_cast<int>(sizeof(btScalar))) {}
};

class OwnedTriangleMesh final : public btBvhTriangleMeshShape {
 public:
  // The base class is built first, while the parameter still owns the arrays. Moving the
  // unique_ptr afterwards does not move the arrays themselves, so the pointer held by Bullet stays
  // valid.
  explicit OwnedTriangleMesh(std::unique_ptr<MeshArrays> arrays)
      : btBvhTriangleMeshShape(&arrays->array, true), arrays_(std::move(arrays)) {}

 private:
  std::unique_ptr<MeshArrays> arrays_;
};
}  // namespace

Collider::Collider() = default;
// Defined here because ColliderSlot is an incomplete type in the header, and destroying the
// unique_ptr needs the whole type.
Collider::~Collider() = default;

const std::string& Collider::Tag() const { return Object().Tag(); }
int Collider::Layer() const { return Object().Layer(); }

void Collider::SetTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  if (world_) world_->ColliderChanged(*this);
}

void Collider::SetCenter(Vec3 center) {
  center_ = center;
  if (world_) world_->ColliderChanged(*this);
}

Vec3 Collider::WorldCenter() const { return Object().TransformPoint(center_); }

void Collider::SetFriction(float friction) {
  // A value that is not finite keeps the present friction; a negative one becomes 0.
  friction_ = std::isfinite(friction) ? std::max(friction, 0.0f) : friction_;
  if (world_) world_->ColliderChanged(*this);
}

void Collider::SetRestitution(float restitution) {
  restitution_ = std::isfinite(restitution) ? std::clamp(restitution, 0.0f, 1.0f) : restitution_;
  if (world_) world_->ColliderChanged(*this);
}

// Null before registration as well as for a static collider.
RigidBody* Collider::AttachedBody() const { return slot_ ? slot_->body : nullptr; }

bool Collider::InWorld() const { return world_ != nullptr && slot_ && slot_->hasShape; }

void Collider::OnEnabled() { Ctx().GetService<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisabled() {
  // RemoveCollider clears `world_`, so a second call does nothing.
  if (world_) world_->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
  if (world_) world_->ColliderChanged(*this);
}

float Collider::CheckedLength(float value, float fallback, const char* what) const {
  if (std::isfinite(value) && value > 0.0f) return value;
  GetLog().Warning("collider on '", Object().Name(), "': ", what, " must be positive and finite, not ", value,
                   "; using ", fallback);
  return fallback;
}

// ---- Box

void BoxCollider::SetSize(Vec3 size) {
  // Each axis falls back on its own: giving (2, -1, 3) to a box of (1, 1, 1) logs one warning and
  // yields (2, 1, 3).
  for (int i = 0; i < 3; ++i) size[i] = CheckedLength(size[i], size_[i], "box size");
  size_ = size;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(Vec3 scale) const {
  // btBoxShape wants half extents: an edge of 2 under a scale of 3 gives 3.
  Vec3 half = size_ * scale * 0.5f;
  for (int i = 0; i < 3; ++i) half[i] = std::max(half[i], MIN_LENGTH);
  auto shape = std::make_unique<btBoxShape>(ToBullet(half));
  const float smallest = std::min({half.x, half.y, half.z});
  // The margin shrinks with thin boxes: a smallest half extent of 0.05 gives 0.01, while 0.2 and
  // above keep the default.
  shape->setMargin(std::min(DEFAULT_MARGIN, 0.2f * smallest));
  return shape;
}

// ---- Sphere

void SphereCollider::SetRadius(float radius) {
  radius_ = CheckedLength(radius, radius_, "sphere radius");
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(Vec3 scale) const {
  // A Bullet sphere cannot be stretched, so the largest axis wins: radius 0.5 under scale (1, 2,
  // 1) becomes 1.
  const float s = std::max({scale.x, scale.y, scale.z});
  return std::make_unique<btSphereShape>(std::max(radius_ * s, MIN_LENGTH));
}

// ---- Capsule

void CapsuleCollider::SetRadius(float radius) {
  radius_ = CheckedLength(radius, radius_, "capsule radius");
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = CheckedLength(height, height_, "capsule height");
  ShapeChanged();
}

void CapsuleCollider::SetAxis(CapsuleAxis axis) {
  axis_ = axis;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(Vec3 scale) const {
  const int a = static_cast<int>(axis_);
  // The two axes across the capsule, found by wrapping round: for Y (1) they are Z (2) and X (0).
  const float across = Largest(scale[(a + 1) % 3], scale[(a + 2) % 3]);
  const float r = std::max(radius_ * across, MIN_LENGTH);
  const float length = height_ * scale[a];
  // Bullet's capsule height leaves out the caps. Length 2 with radius 0.5 gives a cylinder of 1;
  // length 0.6 with the same radius gives 0, a plain sphere.
  const float cylinder = std::max(length - 2.0f * r, 0.0f);
  switch (axis_) {
    case CapsuleAxis::X:
      return std::make_unique<btCapsuleShapeX>(r, cylinder);
    case CapsuleAxis::Z:
      return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    case CapsuleAxis::Y:
      break;
  }
  return std::make_unique<btCapsuleShape>(r, cylinder);
}

// ---- Triangle mesh

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
  // The data is stored unchecked; MakeShape checks it each time a shape is built.
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(Vec3 scale) const {
  if (vertices_.empty() && indices_.empty()) return nullptr;  // no mesh given yet
  const char* problem = nullptr;
  if (indices_.empty()) {
    problem = "it has no triangles";
  } else if (indices_.size() % 3 != 0) {
    problem = "its index count is not a multiple of three";
  } else if (std::any_of(indices_.begin(), indices_.end(), [&](std::uint32_t i) { return i >= vertices_.size(); })) {
    problem = "an index is out of range";
  } else if (std::any_of(vertices_.begin(), vertices_.end(),
                         [](Vec3 v) { return !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z); })) {
    problem = "a vertex is not finite";
  }
  if (problem) {
    GetLog().Error("mesh collider on '", Object().Name(), "' has no shape: ", problem);
    return nullptr;
  }
  std::vector<btScalar> v;
  v.reserve(vertices_.size() * 3);
  for (Vec3 p : vertices_) {
    v.push_back(p.x * scale.x);
    v.push_back(p.y * scale.y);
    v.push_back(p.z * scale.z);
  }
  // Indices become int, the type MeshArrays hands to Bullet. The range check above must come
  // first, because they are used to look up vertices directly.
  std::vector<int> i(indices_.begin(), indices_.end());
  return std::make_unique<OwnedTriangleMesh>(std::make_unique<MeshArrays>(std::move(v), std::move(i)));
}

}  // namespace engine
