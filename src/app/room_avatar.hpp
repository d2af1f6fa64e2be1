#pragma once
// What the application root needs of the room's avatar: the avatar (in the
// room) implements it and registers with the root when it starts.

#include "engine/core/prefab.hpp"

namespace sobremesa::app {

class RoomAvatar {
 public:
  virtual ~RoomAvatar() = default;
  // Swaps the avatar's model at once (nullptr: the id had no room model).
  virtual void ChangeModel(const engine::Prefab* model) = 0;
  // Inverts whether the avatar may move.
  virtual void ToggleMoving() = 0;
};

}  // namespace sobremesa::app
