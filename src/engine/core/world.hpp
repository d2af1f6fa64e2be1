#pragma once
// The World holds every scene object of the running application: the objects
// of the current scene and those kept across scene changes. It creates and
// destroys objects, runs the component hooks, and keeps the lists that the
// frame loop ticks.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

class Context;

class World {
 public:
  explicit World(Context& context);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Context& Ctx() const { return context_; }

  // A new empty object, under `parent` or at the root. Live at once unless a
  // prefab or scene is being built.
  SceneObject& Create(std::string name, SceneObject* parent = nullptr);
  // A fresh tree from `prefab`, under `parent` (identity local pose) ...
  SceneObject& Spawn(const Prefab& prefab, SceneObject* parent = nullptr);
  // ... or at a world pose.
  SceneObject& Spawn(const Prefab& prefab, Vec3 position, Quat rotation, SceneObject* parent = nullptr);

  // Destroyed at the end of the frame: disable and destroy hooks, routines
  // stopped, weak handles emptied, memory freed.
  void Destroy(SceneObject& object);
  void Destroy(Component& component);

  // While a Construction lives, new objects wait to go live until the
  // outermost one ends (prefabs and scene builders use it).
  class Construction {
   public:
    explicit Construction(World& world);
    ~Construction();
    Construction(const Construction&) = delete;
    Construction& operator=(const Construction&) = delete;

   private:
    World& world_;
  };

  // ---- Queries (hierarchy order: roots in creation order, then pre-order)
  SceneObject* FindObject(std::string_view name, bool includeInactive = false) const;
  // By a path of names from a root, "Canvas/Panel/Button".
  SceneObject* FindPath(std::string_view path) const;
  std::vector<SceneObject*> FindWithTag(std::string_view tag) const;
  template <class T>
  T* FindFirst(bool includeInactive = false) const {
    for (auto& root : roots_) {
      if (T* t = root->FindInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& root : roots_) {
      for (T* t : root->FindAllInChildren<T>(includeInactive)) out.push_back(t);
    }
    return out;
  }
  const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
  std::size_t ObjectCount() const { return objectCount_; }
  std::size_t ComponentCount() const { return all_.size(); }

  // ---- Frame loop
  void RunStarts();
  void RunStepTicks();
  void RunTicks();
  void RunLateTicks();
  // Destroys what was marked during the frame.
  void FlushDestroyed();
  // Destroys every root that is not kept across scene changes, at once.
  void DestroySceneObjects();
  // Quit hooks of every live component.
  void NotifyQuit();
  // Destroys everything, at once.
  void DestroyEverything();

 private:
  friend class SceneObject;
  friend class Component;

  void Register(Component& component);
  void RefreshActive(SceneObject& root);
  void RefreshComponent(Component& component);
  void Deactivated(SceneObject& object);
  void Birth();
  void DestroyNow(SceneObject& object);
  void Dismantle(SceneObject& object);
  void DestroyComponentNow(Component& component);
  void Compact();
  std::unique_ptr<SceneObject> Detach(SceneObject& object);
  void AttachTo(std::unique_ptr<SceneObject> object, SceneObject* parent);

  Context& context_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::size_t objectCount_ = 0;
  int constructionDepth_ = 0;
  std::vector<Ref<SceneObject>> unborn_;
  std::vector<Ref<SceneObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  // Every component, in creation order, and the lists the loop walks.
  std::vector<Component*> all_;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> stepTickers_, tickers_, lateTickers_;
  bool needsCompaction_ = false;
  bool destroyingEverything_ = false;
};

}  // namespace engine
