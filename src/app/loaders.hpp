#pragma once
// Loaders: the registry holder on the application root's object. It only
// holds the shared, read-only registries; scenes (and tests) fill it.

#include <memory>

#include "app/registries.hpp"
#include "engine/core/component.hpp"

namespace sobremesa::app {

class Loaders : public engine::Component {
 public:
  std::shared_ptr<const CharacterLoader> characterLoader = std::make_shared<CharacterLoader>();
  std::shared_ptr<const LenguageLoader> lenguageLoader = std::make_shared<LenguageLoader>();
  std::shared_ptr<const CharacterDataLoader> characterDataLoader = std::make_shared<CharacterDataLoader>();
  std::shared_ptr<const ModelsLoader> modelsLoader = std::make_shared<ModelsLoader>();
  std::shared_ptr<const ModelsLoader> emotionalsLoader = std::make_shared<ModelsLoader>();
  std::shared_ptr<const MusicLoader> musicLoader = std::make_shared<MusicLoader>();
  std::shared_ptr<const IKLoader> IkLoader = std::make_shared<IKLoader>();
};

}  // namespace sobremesa::app
