#pragma once
// Game: the application root. One per run, on an object of the start-up
// scene that survives every scene change. At creation it applies the frame
// rate, reads the stored language and volume, registers itself as
// Game::instance and, once the translation table is ready, loads the main
// menu. Afterwards it holds the shell's shared state: the chosen character,
// the current language, the avatar's pose to restore in the room, and the
// scene changes that remember that pose.

#include <string>
#include <vector>

#include "app/loaders.hpp"
#include "app/room_avatar.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene_object.hpp"
#include "localization/localization_host.hpp"
#include "localization/translate.hpp"

namespace sobremesa::app {

class AudioController;

// Scene numbers of the shell.
inline constexpr int MENU_SCENE = 5;
inline constexpr int ROOM_SCENE = 3;

// Stored settings.
inline constexpr const char* LENGUAGE_KEY = "lenguage";
inline constexpr const char* VOLUME_KEY = "volume";

// The frame rate asked of the platform.
inline constexpr int TARGET_FRAME_RATE = 300;

// The tag of the scene's main camera, switched off by the first SetCamera.
inline constexpr const char* MAIN_CAMERA_TAG = "MainCamera";

class Game : public engine::Component, public localization::LocalizationHost {
 public:
  // The application root; empty before it is created (a scene started on
  // its own) and once it has been destroyed.
  static engine::Ref<Game> instance;

  std::string lenguage;
  std::string selectedId;
  // Character ids to draw from when a requested id has no seated model.
  std::vector<std::string> ids;
  engine::Ref<Loaders> loaders;
  engine::Ref<AudioController> audioController;
  engine::Ref<localization::Translate> mTranslate;
  // The loading screen that leads into the room; activating it starts it.
  engine::Ref<engine::SceneObject> loadingPanel;
  bool initial = true;
  engine::Vec3 lastPosition{0.0f};
  engine::Quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Ref<engine::SceneObject> activeCamera;
  // The music volume read from the settings at creation (1 when absent or
  // unusable), as handed to the audio controller.
  float storedVolume = 1.0f;

  const std::string& GetSelected() const { return selectedId; }
  void SelectedModel(std::string id);
  // Makes `pc` (if given) the live avatar and returns the chosen
  // character's room model, or nullptr.
  const engine::Prefab* GetCharacter(engine::Component* pc = nullptr);
  void LoadScene(int scene, bool gr);
  void SetCamera(engine::SceneObject& c);
  void ShowCursorOnGame();
  void OnGame();
  void ToggleMoving();
  bool IsInitial() const { return initial; }
  engine::Vec3 GetPos() const { return lastPosition; }
  engine::Quat GetRot() const { return lastRotation; }

  // Waits for the translation table, forgets the avatar and its pose, and
  // loads the main menu.
  engine::Routine Loading();
  // Begins Loading on the root (the room does this to return to the menu).
  void BeginLoading();

  // The live room avatar, or nullptr (menu, game scenes).
  RoomAvatar* Player() const;
  engine::Component* PlayerComponent() const { return player_.Get(); }

  // localization::LocalizationHost
  const std::string& CurrentLanguage() const override { return lenguage; }
  localization::Translate* GetTranslate() const override { return mTranslate.Get(); }

  void OnCreated() override;
  void Tick() override;
  void OnQuit() override;

 private:
  void HidePointer();
  void ApplyStoredVolume(float volume);
  engine::Ref<engine::Component> player_;
};

}  // namespace sobremesa::app
