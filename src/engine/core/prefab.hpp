#pragma once
// Prefabs: functions that build a fresh object tree. World::Spawn makes the
// root object, places it, and lets the prefab add components and children to
// it; the tree goes live (its components' OnCreated / OnEnabled run) only
// once the whole tree has been built.

#include <functional>
#include <string>

namespace engine {

class SceneObject;

struct Prefab {
  std::string name;
  std::function<void(SceneObject& root)> build;

  explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace engine
