#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform in a
// parent/child hierarchy, and components. Objects are made by the World
// (World::Create, World::Spawn) and destroyed through it, at the end of the
// frame.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class Context;
class World;

class SceneObject final : public Tracked {
 public:
  ~SceneObject() override;

  // ---- Identity
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool HasTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  // The names from the root down to this object, joined by "/".
  std::string Path() const;

  // ---- Activation
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Deactivating stops the routines of every component that becomes inactive.
  void SetActive(bool active);

  // ---- Transform (positions in scene units, rotations as quaternions,
  //      Euler angles in degrees; see engine/core/math.hpp)
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) { localRotation_ = glm::normalize(q); }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 LocalEuler() const { return RotationToEuler(localRotation_); }
  void SetLocalEuler(Vec3 degrees) { localRotation_ = EulerToRotation(degrees); }

  Vec3 Position() const;
  void SetPosition(Vec3 worldPosition);
  Quat Rotation() const;
  void SetRotation(Quat worldRotation);
  Vec3 Euler() const { return RotationToEuler(Rotation()); }
  void SetEuler(Vec3 degrees) { SetRotation(EulerToRotation(degrees)); }
  void SetPose(Vec3 worldPosition, Quat worldRotation);
  // Scale in the world, ignoring the shear that rotated parents can add.
  Vec3 WorldScale() const;

  Mat4 LocalMatrix() const;
  Mat4 LocalToWorld() const;
  Mat4 WorldToLocal() const;
  Vec3 Forward() const { return Rotation() * FORWARD; }
  Vec3 Right() const { return Rotation() * RIGHT; }
  Vec3 Up() const { return Rotation() * UP; }
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return glm::inverse(Rotation()) * world; }
  // Turns the object so that its forward (+Z) points at `target`.
  void LookAt(Vec3 target, Vec3 up = UP);
  void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }

  // ---- Hierarchy
  SceneObject* Parent() const { return parent_; }
  // Moves the object under `parent` (null: to the scene's root). With
  // `keepWorldPose` the object stays where it is in the world.
  void SetParent(SceneObject* parent, bool keepWorldPose = true);
  std::size_t ChildCount() const { return children_.size(); }
  SceneObject& Child(std::size_t index) const { return *children_.at(index); }
  // A descendant by a relative path of names, "Panel/Button"; null if none.
  SceneObject* FindChild(std::string_view path) const;
  bool IsDescendantOf(const SceneObject& ancestor) const;
  SceneObject& Root();
  std::size_t SiblingIndex() const;
  // Calls `visit` on this object and every descendant, pre-order; `visit`
  // returns false to skip a subtree.
  void VisitSubtree(const std::function<bool(SceneObject&)>& visit);

  // ---- Components
  template <class T, class... Args>
  T& Add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "Add<T>: T must be a Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& component = *owned;
    Attach(std::move(owned));
    return component;
  }
  // The first component of type T on this object, or null.
  template <class T>
  T* Find() const {
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAll() const {
    std::vector<T*> out;
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // On this object or its descendants (pre-order); inactive objects are
  // skipped unless asked for.
  template <class T>
  T* FindInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    const_cast<SceneObject*>(this)->VisitSubtree([&](SceneObject& o) {
      if (found) return false;
      if (!includeInactive && !o.ActiveInHierarchyOrUnborn()) return false;
      found = o.Find<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindAllInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    const_cast<SceneObject*>(this)->VisitSubtree([&](SceneObject& o) {
      if (!includeInactive && !o.ActiveInHierarchyOrUnborn()) return false;
      for (auto* t : o.FindAll<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // On this object or its ancestors, nearest first.
  template <class T>
  T* FindInParents(bool includeInactive = false) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
      if (!includeInactive && !o->ActiveInHierarchyOrUnborn()) continue;
      if (T* t = o->Find<T>()) return t;
    }
    return nullptr;
  }
  std::size_t ComponentCount() const { return components_.size(); }
  Component& ComponentAt(std::size_t index) const { return *components_.at(index); }

  // ---- Lifetime
  World& GetWorld() const { return *world_; }
  Context& Ctx() const;
  // Keeps this object (moved to the root if it is not one) across scene changes.
  void KeepAcrossScenes();
  bool KeptAcrossScenes() const { return persistent_; }
  bool BeingDestroyed() const { return destroying_; }
  // Built completely and handed to the frame loop (false while a prefab or a
  // scene builder is still building it).
  bool Live() const { return born_; }

 private:
  friend class World;
  SceneObject(World& world, std::string name);
  void Attach(std::unique_ptr<Component> component);
  bool ActiveInHierarchyOrUnborn() const { return born_ ? activeInHierarchy_ : activeSelf_; }

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool born_ = false;
  bool destroying_ = false;
  bool persistent_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = IdentityRotation();
  Vec3 localScale_{1.0f};
};

}  // namespace engine
