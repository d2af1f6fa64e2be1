/*
 * Keeps the tree of scene objects and takes their components through creation, activation, ticking
 * and destruction. Objects made inside a Construction wait in unborn_ until the outermost scope
 * ends and Birth switches on the whole batch; others go live in Create. Register puts a component
 * on the start list and the tick lists, and RunStarts has to start it before a tick reaches it.
 * Destroy only queues: FlushDestroyed later runs the last hooks, compacts the lists and frees the
 * memory. Those lists hold raw pointers, so Compact has to run before the memory goes.
 */
#include "engine/core/world.hpp"

#include <algorithm>
#include <exception>

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

// Runs one hook of `c`; an exception is logged with the object's name and the
// frame loop goes on.
template <class F>
void Guarded(Component& c, const char* hook, F&& call) {
  // The handlers use `c` again for the log text, so the component must outlive its own hook.
  // Destroy respects this by queueing instead of freeing.
  try {
    call();
  } catch (const std::exception& e) {
    c.GetLog().Error(hook, " of a component on '", c.Object().Name(), "' failed: ", e.what());
  } catch (...) {
    c.GetLog().Error(hook, " of a component on '", c.Object().Name(), "' failed with an unknown exception");
  }
}

// Callers run hooks while they walk the result, so the pointers are gathered first; children added
// by a hook cannot disturb the walk.
void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
  root.VisitSubtree([&](SceneObject& o) {
    out.push_back(&o);
    return true;
  });
}

}  // namespace

World::World(Context& context) : context_(context) {}

World::~World() { DestroyEverything(); }

// ---- Creation

SceneObject& World::Create(std::string name, SceneObject* parent) {
  std::unique_ptr<SceneObject> owned(new SceneObject(*this, std::move(name)));
  // Moving the unique_ptr does not move the object, so this reference stays valid after AttachTo
  // takes ownership.
  SceneObject& object = *owned;
  ++objectCount_;
  AttachTo(std::move(owned), parent);
  // A child of an unborn parent waits too, even with no Construction open, because its active
  // state depends on a parent that has none yet.
  if (constructionDepth_ > 0 || (parent && !parent->born_)) {
    unborn_.emplace_back(object);
  } else {
    object.born_ = true;
    RefreshActive(object);
  }
  return object;
}

SceneObject& World::Spawn(const Prefab& prefab, SceneObject* parent) {
  // The scope closes after the root is built, so hooks run on the finished tree, before the caller
  // receives the reference.
  Construction scope(*this);
  SceneObject& root = Create(prefab.name.empty() ? std::string("prefab") : prefab.name, parent);
  if (prefab.build) {
    // A build that throws a std::exception leaves what it had already added in place; that partial
    // tree still goes live and is returned.
    try {
      prefab.build(root);
    } catch (const std::exception& e) {
      context_.GetLog().Error("building prefab '", prefab.name, "' failed: ", e.what());
    }
  } else {
    context_.GetLog().Warning("spawning an empty prefab '", prefab.name, "'");
  }
  return root;
}

SceneObject& World::Spawn(const Prefab& prefab, Vec3 position, Quat rotation, SceneObject* parent) {
  // Without this outer scope the inner Spawn would end the outermost one and run the hooks before
  // SetPose. Here the depth goes 1, 2, 1, then 0 on return, so OnCreated already sees the final
  // pose.
  Construction scope(*this);
  SceneObject& root = Spawn(prefab, parent);
  root.SetPose(position, rotation);
  return root;
}

World::Construction::Construction(World& world) : world_(world) { ++world_.constructionDepth_; }

World::Construction::~Construction() {
  if (--world_.constructionDepth_ == 0) world_.Birth();
}

void World::Birth() {
  // Hooks run here at depth 0, so one that spawns a prefab opens a new outermost scope and a
  // nested Birth. The current batch has already left unborn_, so the nested call cannot process it
  // twice.
  while (!unborn_.empty()) {
    std::vector<Ref<SceneObject>> batch = std::move(unborn_);
    unborn_.clear();
    // The whole batch is live and placed in the hierarchy before any hook
    // runs, so that hooks can find their siblings. Creation order puts every
    // parent before its children.
    for (auto& r : batch) {
      if (SceneObject* o = r.Get()) o->born_ = true;
    }
    // The flag is set directly and not through RefreshActive, so no hook fires yet. A parent's
    // flag is final by the time its child reads it.
    for (auto& r : batch) {
      if (SceneObject* o = r.Get()) {
        o->activeInHierarchy_ = o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
      }
    }
    for (auto& r : batch) {
      SceneObject* o = r.Get();
      if (!o || !o->activeInHierarchy_) continue;
      // Walked by index with the size read again each time, because a hook may add components to
      // this object and reallocate the vector.
      for (std::size_t i = 0; i < o->components_.size(); ++i) RefreshComponent(*o->components_[i]);
    }
  }
}

void World::AttachTo(std::unique_ptr<SceneObject> object, SceneObject* parent) {
  object->parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
}

std::unique_ptr<SceneObject> World::Detach(SceneObject& object) {
  auto& list = object.parent_ ? object.parent_->children_ : roots_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &object) {
      // Ownership is taken out before the erase, which would otherwise destroy an object the
      // caller still needs.
      std::unique_ptr<SceneObject> owned = std::move(*it);
      list.erase(it);
      object.parent_ = nullptr;
      return owned;
    }
  }
  return nullptr;  // not reached: every object is in its parent's list
}

void World::Register(Component& component) {
  // Every component joins every list, whichever hooks it uses; the noTick_ family of flags thins
  // the tick lists later.
  all_.push_back(&component);
  pendingStart_.push_back(&component);
  stepTickers_.push_back(&component);
  tickers_.push_back(&component);
  lateTickers_.push_back(&component);
}

// ---- Activation

void World::RefreshActive(SceneObject& root) {
  std::vector<SceneObject*> subtree;
  CollectSubtree(root, subtree);
  for (SceneObject* o : subtree) {
    // Birth sets the state of unborn objects, so they are passed over here. For the others the
    // parent comes first in the walk: switching off a root also switches off a child whose own
    // activeSelf_ is true.
    if (!o->born_) continue;
    const bool want = o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
    if (want == o->activeInHierarchy_) continue;
    o->activeInHierarchy_ = want;
    // Routines stop before the OnDisabled hooks run in the loop below.
    if (!want) Deactivated(*o);
    for (std::size_t i = 0; i < o->components_.size(); ++i) RefreshComponent(*o->components_[i]);
  }
}

void World::Deactivated(SceneObject& object) {
  auto& routines = context_.GetRoutines();
  for (auto& c : object.components_) routines.StopAll(c.get());
}

// Brings the hooks in line with the current state and can be called repeatedly. Each flag is set
// before its hook, so a hook that leads back here does not run twice, and hooksOn_ makes OnEnabled
// and OnDisabled alternate.
void World::RefreshComponent(Component& c) {
  if (c.destroying_) return;
  SceneObject& o = *c.object_;
  if (!o.born_) return;
  if (o.activeInHierarchy_ && !c.created_) {
    c.created_ = true;
    Guarded(c, "OnCreated", [&] { c.OnCreated(); });
  }
  // Worked out after OnCreated, since that hook may have changed enabled_ or the object's
  // activity.
  const bool shouldRun = c.enabled_ && o.activeInHierarchy_ && !c.destroying_;
  if (shouldRun && !c.hooksOn_) {
    c.hooksOn_ = true;
    Guarded(c, "OnEnabled", [&] { c.OnEnabled(); });
  } else if (!shouldRun && c.hooksOn_) {
    c.hooksOn_ = false;
    Guarded(c, "OnDisabled", [&] { c.OnDisabled(); });
  }
}

// ---- Ticking

void World::RunStarts() {
  if (pendingStart_.empty()) return;
  // The list is moved out because OnStarted may register new components. Those land in the emptied
  // pendingStart_, go behind the ones still waiting, and get their turn in the next call.
  std::vector<Component*> pending = std::move(pendingStart_);
  pendingStart_.clear();
  std::vector<Component*> waiting;
  for (Component* c : pending) {
    if (c->started_) continue;
    if (c->destroying_) {
      waiting.push_back(c);  // removed by the next compaction
      continue;
    }
    if (c->ActiveAndEnabled()) {
      c->started_ = true;
      Guarded(*c, "OnStarted", [&] { c->OnStarted(); });
    } else {
      waiting.push_back(c);
    }
  }
  waiting.insert(waiting.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_ = std::move(waiting);
}

void World::RunStepTicks() {
  // The count is fixed up front, so components registered during the pass are not visited in it.
  // Indexing stays valid if the vector grows.
  const std::size_t n = stepTickers_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = stepTickers_[i];
    if (!c || !c->started_ || !c->ActiveAndEnabled()) continue;
    Guarded(*c, "StepTick", [&] { c->StepTick(); });
    if (c->noStepTick_) {
      // The slot is emptied, not erased, so that the indexes of this pass hold; Compact removes it
      // later.
      stepTickers_[i] = nullptr;
      needsCompaction_ = true;
    }
  }
}

void World::RunTicks() {
  const std::size_t n = tickers_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = tickers_[i];
    if (!c || !c->started_ || !c->ActiveAndEnabled()) continue;
    Guarded(*c, "Tick", [&] { c->Tick(); });
    if (c->noTick_) {
      tickers_[i] = nullptr;
      needsCompaction_ = true;
    }
  }
}

void World::RunLateTicks() {
  const std::size_t n = lateTickers_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = lateTickers_[i];
    if (!c || !c->started_ || !c->ActiveAndEnabled()) continue;
    Guarded(*c, "LateTick", [&] { c->LateTick(); });
    if (c->noLateTick_) {
      lateTickers_[i] = nullptr;
      needsCompaction_ = true;
    }
  }
}

// ---- Destruction

void World::Destroy(SceneObject& object) {
  // A marked object is already queued or lies under one that is, so destroying a child after its
  // parent adds nothing.
  if (object.destroying_) return;
  object.VisitSubtree([](SceneObject& o) {
    o.destroying_ = true;
    return true;
  });
  destroyQueue_.emplace_back(object);
}

void World::Destroy(Component& component) {
  if (component.destroying_) return;
  // destroying_ stays false here because DestroyComponentNow returns early when it is set. A
  // component may be queued twice; its handle is empty by the second turn.
  componentDestroyQueue_.emplace_back(component);
}

// Works in passes over the whole subtree: every OnDisabled runs before the first OnDestroyed, and
// the objects end their lives last. Memory is left to the caller.
void World::Dismantle(SceneObject& root) {
  std::vector<SceneObject*> subtree;
  CollectSubtree(root, subtree);
  auto& routines = context_.GetRoutines();
  std::vector<Component*> components;
  for (SceneObject* o : subtree) {
    o->destroying_ = true;
    for (auto& c : o->components_) {
      if (c->destroying_) continue;
      c->destroying_ = true;
      components.push_back(c.get());
    }
  }
  for (Component* c : components) {
    routines.StopAll(c);
    if (c->hooksOn_) {
      c->hooksOn_ = false;
      Guarded(*c, "OnDisabled", [&] { c->OnDisabled(); });
    }
  }
  for (Component* c : components) {
    // A component whose object was never active got no OnCreated, so it gets no OnDestroyed
    // either.
    if (c->created_) Guarded(*c, "OnDestroyed", [&] { c->OnDestroyed(); });
    // Stops routines that the two hooks above may have started.
    routines.StopAll(c);
    c->EndLife();
  }
  for (SceneObject* o : subtree) {
    o->activeInHierarchy_ = false;
    o->EndLife();
  }
  objectCount_ -= subtree.size();
  needsCompaction_ = true;
}

void World::DestroyNow(SceneObject& object) {
  // Hooks run while the object still has its parent, so this precedes Detach. Compact reads
  // destroying_ through the raw pointers, so the memory is released only after it.
  Dismantle(object);
  std::unique_ptr<SceneObject> owned = Detach(object);
  Compact();
  owned.reset();
}

void World::DestroyComponentNow(Component& c) {
  if (c.destroying_) return;
  c.destroying_ = true;
  auto& routines = context_.GetRoutines();
  routines.StopAll(&c);
  if (c.hooksOn_) {
    c.hooksOn_ = false;
    Guarded(c, "OnDisabled", [&] { c.OnDisabled(); });
  }
  if (c.created_) Guarded(c, "OnDestroyed", [&] { c.OnDestroyed(); });
  routines.StopAll(&c);
  c.EndLife();
  auto& list = c.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  std::unique_ptr<Component> owned = std::move(*it);
  list.erase(it);
  needsCompaction_ = true;
  Compact();
  owned.reset();
}

void World::Compact() {
  if (!needsCompaction_) return;
  needsCompaction_ = false;
  // The null test comes first because the tick passes leave empty slots.
  auto gone = [](Component* c) { return c == nullptr || c->destroying_; };
  std::erase_if(all_, gone);
  std::erase_if(pendingStart_, [&](Component* c) { return gone(c) || c->started_; });
  std::erase_if(stepTickers_, [&](Component* c) { return gone(c) || c->noStepTick_; });
  std::erase_if(tickers_, [&](Component* c) { return gone(c) || c->noTick_; });
  std::erase_if(lateTickers_, [&](Component* c) { return gone(c) || c->noLateTick_; });
}

void World::FlushDestroyed() {
  // Hooks run during teardown may queue more, so this repeats until both queues stay empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Ref<Component>> components = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    std::vector<Ref<SceneObject>> objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : components) {
      if (Component* c = r.Get()) DestroyComponentNow(*c);
    }
    for (auto& r : objects) {
      if (SceneObject* o = r.Get()) DestroyNow(*o);
    }
  }
  // Needed even when nothing was destroyed, as the tick passes may have left empty slots.
  Compact();
}

void World::DestroySceneObjects() {
  // Handles are collected first because DestroyNow edits roots_, and a hook may bring down another
  // root on the list.
  std::vector<Ref<SceneObject>> doomed;
  for (auto& root : roots_) {
    if (!root->persistent_) doomed.emplace_back(*root);
  }
  for (auto& r : doomed) {
    if (SceneObject* o = r.Get()) DestroyNow(*o);
  }
  FlushDestroyed();
}

void World::NotifyQuit() {
  // Hooks may add or destroy components, so the walk uses a copy, with handles that turn empty for
  // those already gone.
  const std::vector<Component*> snapshot = all_;
  std::vector<Ref<Component>> refs(snapshot.begin(), snapshot.end());
  for (auto& r : refs) {
    Component* c = r.Get();
    if (c && c->created_ && !c->destroying_) Guarded(*c, "OnQuit", [&] { c->OnQuit(); });
  }
}

void World::DestroyEverything() {
  if (destroyingEverything_) return;
  destroyingEverything_ = true;
  // Takes the newest root first and looks at roots_ afresh each time, so roots created by teardown
  // hooks go too. Persistent roots are not spared.
  while (!roots_.empty()) {
    SceneObject& last = *roots_.back();
    DestroyNow(last);
  }
  destroyQueue_.clear();
  componentDestroyQueue_.clear();
  unborn_.clear();
  destroyingEverything_ = false;
}

// ---- Queries

SceneObject* World::FindObject(std::string_view name, bool includeInactive) const {
  SceneObject* found = nullptr;
  for (auto& root : roots_) {
    root->VisitSubtree([&](SceneObject& o) {
      if (found) return false;
      // Objects that are not Live() pass this test, so they can be found even though they are not
      // active.
      if (!includeInactive && o.Live() && !o.ActiveInHierarchy()) return false;
      if (o.Name() == name) found = &o;
      return found == nullptr;
    });
    if (found) break;
  }
  return found;
}

SceneObject* World::FindPath(std::string_view path) const {
  // For "Canvas/Panel/Button" the slash is at 6: "Canvas" is matched against the roots and
  // "Panel/Button" goes to FindChild. If that fails, the next root of the same name is tried.
  const std::size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (auto& root : roots_) {
    if (root->Name() != first) continue;
    if (slash == std::string_view::npos) return root.get();
    if (SceneObject* o = root->FindChild(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

std::vector<SceneObject*> World::FindWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (auto& root : roots_) {
    root->VisitSubtree([&](SceneObject& o) {
      if (o.Live() && !o.ActiveInHierarchy()) return false;
      if (o.HasTag(tag)) out.push_back(&o);
      return true;
    });
  }
  return out;
}

}  // namespace engine
