#pragma once
// Scenes by number. A scene is a builder function registered under its
// number; loading one destroys every object not kept across scene changes and
// builds the new scene, at the end of a frame.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/event.hpp"

namespace engine {

class Context;

using SceneBuilder = std::function<void(Context&)>;

// The progress of an asynchronous load.
struct SceneLoad {
  int scene = -1;
  bool done = false;
};

class SceneManager {
 public:
  explicit SceneManager(Context& context);

  void Register(int number, std::string name, SceneBuilder builder);
  bool Has(int number) const { return scenes_.count(number) > 0; }
  std::string NameOf(int number) const;

  // Replaces the current scene at the end of this frame. An unknown number
  // is reported in the log and changes nothing.
  void Load(int number);
  // Replaces it at the end of a later frame (the next one); the returned
  // operation reads done from then on.
  std::shared_ptr<const SceneLoad> LoadAsync(int number);

  // Number of the current scene; -1 before the first load.
  int Current() const { return current_; }
  bool LoadPending() const { return pending_ != nullptr; }

  // Emitted after a scene has been built, with its number.
  Event<int> loaded;

  // Called by the frame loop at the end of the frame.
  void ApplyPending();

 private:
  struct Entry {
    std::string name;
    SceneBuilder builder;
  };
  Context& context_;
  std::map<int, Entry> scenes_;
  std::shared_ptr<SceneLoad> pending_;
  std::uint64_t pendingFrame_ = 0;  // the load happens at the end of this frame or later
  int current_ = -1;
};

}  // namespace engine
