/*
 * Loading takes two steps: Load and LoadAsync only record a request and the frame it falls due,
 * and ApplyPending later clears the world and runs the builder. There is one pending slot, so a
 * newer request replaces one not yet applied.
 */
#include "engine/core/scene_manager.hpp"

#include "engine/core/context.hpp"

namespace engine {

SceneManager::SceneManager(Context& context) : context_(context) {}

void SceneManager::Register(int number, std::string name, SceneBuilder builder) {
  scenes_[number] = Entry{std::move(name), std::move(builder)};
}

std::string SceneManager::NameOf(int number) const {
  auto it = scenes_.find(number);
  return it == scenes_.end() ? std::string() : it->second.name;
}

void SceneManager::Load(int number) {
  if (!Has(number)) {
    context_.GetLog().Error("cannot load scene ", number, ": no scene has that number");
    return;
  }
  pending_ = std::make_shared<SceneLoad>();
  pending_->scene = number;
  pendingFrame_ = context_.GetClock().FrameCount();
}

std::shared_ptr<const SceneLoad> SceneManager::LoadAsync(int number) {
  auto op = std::make_shared<SceneLoad>();
  op->scene = number;
  if (!Has(number)) {
    context_.GetLog().Error("cannot load scene ", number, ": no scene has that number");
    // Done at once, so code polling it does not wait for a load that will not come.
    op->done = true;
    return op;
  }
  pending_ = op;
  pendingFrame_ = context_.GetClock().FrameCount() + 1;
  return op;
}

void SceneManager::ApplyPending() {
  // LoadAsync in frame 10 sets 11: the call at the end of 10 returns here, the one at the end of
  // 11 loads.
  if (!pending_ || context_.GetClock().FrameCount() < pendingFrame_) return;
  // Taken out before building, so a request made by the builder or a listener of loaded stays
  // pending.
  std::shared_ptr<SceneLoad> op = std::move(pending_);
  pending_.reset();
  World& world = context_.GetWorld();
  world.DestroySceneObjects();
  auto& entry = scenes_.at(op->scene);
  current_ = op->scene;
  {
    World::Construction scope(world);
    // A std::exception from the builder is only logged; op still becomes done and loaded is still
    // emitted.
    try {
      entry.builder(context_);
    } catch (const std::exception& e) {
      context_.GetLog().Error("building scene ", op->scene, " (", entry.name, ") failed: ", e.what());
    }
  }
  context_.GetLog().Info("scene ", op->scene, " (", entry.name, ") loaded");
  op->done = true;
  loaded.Emit(op->scene);
}

}  // namespace engine
