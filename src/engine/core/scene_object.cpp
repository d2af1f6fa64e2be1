/*
 * Stores each transform relative to the parent and derives world values on demand by walking up
 * the parent chain, so moving a parent needs no update of its children. World setters convert back
 * into the parent's space before storing. Changes to activation, parent or components are passed
 * on to the World once the object is born; before that only the fields change and the refresh is
 * skipped.
 */
#include "engine/core/scene_object.hpp"

#include "engine/core/world.hpp"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

Context& SceneObject::Ctx() const { return world_->Ctx(); }

std::string SceneObject::Path() const {
  std::string path = name_;
  for (const SceneObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
  return path;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // An unborn object keeps just its own flag, which the component searches use in place of the
  // hierarchy flag until birth.
  if (born_) world_->RefreshActive(*this);
}

// ---- Transform

Mat4 SceneObject::LocalMatrix() const {
  // Translation * rotation * scale: a point is scaled first and moved last. With scale 2 and
  // position (1,0,0), the unrotated point (1,0,0) lands on (3,0,0).
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

Mat4 SceneObject::LocalToWorld() const {
  return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

Mat4 SceneObject::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec3 SceneObject::Position() const {
  // w = 1 makes the parent's translation count; this object's own rotation and scale do not affect
  // its position.
  return parent_ ? Vec3(parent_->LocalToWorld() * Vec4(localPosition_, 1.0f)) : localPosition_;
}

void SceneObject::SetPosition(Vec3 p) {
  localPosition_ = parent_ ? Vec3(parent_->WorldToLocal() * Vec4(p, 1.0f)) : p;
}

Quat SceneObject::Rotation() const {
  return parent_ ? glm::normalize(parent_->Rotation() * localRotation_) : localRotation_;
}

void SceneObject::SetRotation(Quat q) {
  q = glm::normalize(q);
  // Removes the parent's turn from the wanted one: under a parent turned 90 degrees about an axis,
  // a world turn of 120 about it is stored as 30. Normalizing keeps rounding errors from building
  // up.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * q) : q;
}

void SceneObject::SetPose(Vec3 worldPosition, Quat worldRotation) {
  SetPosition(worldPosition);
  SetRotation(worldRotation);
}

Vec3 SceneObject::WorldScale() const {
  return parent_ ? parent_->WorldScale() * localScale_ : localScale_;
}

Vec3 SceneObject::TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1.0f)); }

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const { return Vec3(WorldToLocal() * Vec4(world, 1.0f)); }

void SceneObject::LookAt(Vec3 target, Vec3 up) {
  const Vec3 d = target - Position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (glm::length(d) < 1e-7f) return;
  SetRotation(LookRotation(d, up));
}

// ---- Hierarchy

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  if (parent == this || (parent && parent->IsDescendantOf(*this))) {
    return;  // would make a cycle
  }
  // Read before detaching, while the old parent still defines the world pose.
  const Vec3 position = Position();
  const Quat rotation = Rotation();
  const Vec3 scale = WorldScale();
  world_->AttachTo(world_->Detach(*this), parent);
  if (keepWorldPose) {
    SetPosition(position);
    SetRotation(rotation);
    // Divides out the new parent's scale per axis: world scale 2 under a parent of scale 4 becomes
    // local 0.5. An axis where the parent's scale is 0 takes the world scale undivided.
    const Vec3 parentScale = parent_ ? parent_->WorldScale() : Vec3(1.0f);
    localScale_ = Vec3(parentScale.x != 0.0f ? scale.x / parentScale.x : scale.x,
                       parentScale.y != 0.0f ? scale.y / parentScale.y : scale.y,
                       parentScale.z != 0.0f ? scale.z / parentScale.z : scale.z);
  }
  // Only a root can be kept across scenes, so gaining a parent drops the flag.
  if (parent_) persistent_ = false;
  if (born_) world_->RefreshActive(*this);
}

// Takes one name per level: "Panel/Button" finds Panel among the children, then Button among
// Panel's. The first child with a matching name is followed, without going back to try a later
// namesake. An empty path returns this object.
SceneObject* SceneObject::FindChild(std::string_view path) const {
  const SceneObject* at = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto& c : at->children_) {
      if (c->name_ == name) {
        next = c.get();
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<SceneObject*>(at);
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
  for (const SceneObject* p = parent_; p; p = p->parent_) {
    if (p == &ancestor) return true;
  }
  return false;
}

SceneObject& SceneObject::Root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

std::size_t SceneObject::SiblingIndex() const {
  // Objects without a parent are counted among the world's roots.
  const auto& list = parent_ ? parent_->children_ : world_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return i;
  }
  return 0;
}

void SceneObject::VisitSubtree(const std::function<bool(SceneObject&)>& visit) {
  if (!visit(*this)) return;
  // Index-based: a visitor may add children.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->VisitSubtree(visit);
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  // Set before registering, so the World gets a component that already knows its object. The
  // reference c stays valid after the move, which hands over the pointer and not the component.
  c.object_ = this;
  components_.push_back(std::move(component));
  world_->Register(c);
  if (born_) world_->RefreshComponent(c);
}

void SceneObject::KeepAcrossScenes() {
  if (parent_) SetParent(nullptr, true);
  persistent_ = true;
}

}  // namespace engine
