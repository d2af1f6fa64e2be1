/*
 * Sets up the state shared by all scenes, then routes character choices, scene changes and camera
 * switches through references that are tested before use, since their objects can go away with a
 * scene. OnCreated settles language and volume first, registers the root next and starts Loading
 * last. GetCharacter records the live avatar in player_; SelectedModel uses it to swap models in
 * place, and LoadScene takes its pose before dropping it.
 */
#include "app/game.hpp"

#include <cmath>
#include <utility>

#include "app/audio_controller.hpp"
#include "app/system_language.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/context.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/settings_store.hpp"
#include "engine/core/world.hpp"

namespace sobremesa::app {

engine::Ref<Game> Game::instance;

void Game::OnCreated() {
  engine::Context& ctx = Ctx();
  ctx.GetClock().SetTargetFrameRate(TARGET_FRAME_RATE);

  engine::SettingsStore& settings = ctx.GetSettings();
  std::string stored = settings.GetString(LENGUAGE_KEY, "");
  if (settings.Has(LENGUAGE_KEY) && !settings.HoldsString(LENGUAGE_KEY)) {
    GetLog().Warning("stored '", LENGUAGE_KEY, "' is not a text: the device language is used");
  }
  // An empty result falls back to the device language; both sources then pass through the same
  // normalization.
  if (stored.empty()) stored = SystemLanguageName();
  lenguage = localization::Translate::NormalizeLenguage(stored);

  // The volume is applied by the audio controller; an unusable stored value
  // is replaced here so that it never reaches it.
  float volume = settings.GetFloat(VOLUME_KEY, 1.0f);
  // The order of the tests matters: NaN compares false with both bounds, so it must be caught
  // before the range test. An infinite value gives full volume, while finite ones are clamped: 1.7
  // becomes 1 and -0.2 becomes 0.
  if (settings.Has(VOLUME_KEY) && !settings.HoldsFloat(VOLUME_KEY)) {
    GetLog().Warning("stored '", VOLUME_KEY, "' is not a number: full volume is used");
    volume = 1.0f;
  } else if (!std::isfinite(volume)) {
    GetLog().Warning("stored '", VOLUME_KEY, "' is not a finite number: full volume is used");
    volume = 1.0f;
  } else if (volume < 0.0f || volume > 1.0f) {
    GetLog().Warning("stored '", VOLUME_KEY, "' ", volume, " is outside 0 ... 1: clamped");
    volume = volume < 0.0f ? 0.0f : 1.0f;
  }
  ApplyStoredVolume(volume);

  GetLog().Info("language: ", lenguage);

  loaders = engine::Ref<Loaders>(Object().Find<Loaders>());
  // The root must be marked to survive and be reachable through instance before BeginLoading,
  // since that leads to a scene change.
  Object().KeepAcrossScenes();
  instance = engine::Ref<Game>(*this);
  localization::LocalizationHost::Register(*this);
  HidePointer();
  BeginLoading();
}

void Game::ApplyStoredVolume(float volume) {
  storedVolume = volume;
  if (AudioController* controller = audioController.Get()) {
    controller->SetMaxVolume(volume);
  } else {
    GetLog().Warning("the application root has no audio controller: there is no music");
  }
}

void Game::BeginLoading() { Begin(Loading()); }

engine::Routine Game::Loading() {
  if (!mTranslate) {
    GetLog().Error("the application root has no translation table: the menu opens with English texts");
  } else {
    // The predicate holds its own reference to the table and also answers true once the table is
    // gone, so the wait cannot hang on a destroyed object.
    auto ready = [table = mTranslate] { return !table || table->isInit; };
    co_await engine::Until{ready};
  }
  player_.Reset();
  lastPosition = engine::Vec3(0.0f);
  lastRotation = engine::Quat(1.0f, 0.0f, 0.0f, 0.0f);
  Ctx().GetScenes().Load(MENU_SCENE);
}

void Game::Tick() {
  if (Ctx().GetInput().Axis("Cancel") != 0.0f) HidePointer();
}

// Only the language is written here; the volume is stored by SetText::UpdateText whenever the
// slider moves.
void Game::OnQuit() { Ctx().GetSettings().SetString(LENGUAGE_KEY, lenguage); }

// An id counts as known when modelsLoader has it, but the model given to the avatar comes from
// characterLoader, so ChangeModel can still receive nullptr. With no ids to draw from, the unknown
// id is kept as the selection.
void Game::SelectedModel(std::string id) {
  const bool known = loaders && loaders->modelsLoader->Get(id) != nullptr;
  if (!known) {
    if (ids.empty()) {
      GetLog().Error("character '", id, "' has no seated model and there are no ids to draw from");
    } else {
      const int pick = GetRandom().Range(0, static_cast<int>(ids.size()));
      GetLog().Warning("character '", id, "' has no seated model: '", ids[static_cast<std::size_t>(pick)],
                       "' is used");
      id = ids[static_cast<std::size_t>(pick)];
    }
  }
  selectedId = std::move(id);
  // With a live avatar the choice shows at once; without one, the loading screen is activated to
  // lead into the room.
  if (RoomAvatar* avatar = Player()) {
    avatar->ChangeModel(loaders ? loaders->characterLoader->Get(selectedId) : nullptr);
  } else if (engine::SceneObject* panel = loadingPanel.Get()) {
    panel->SetActive(true);
  } else {
    GetLog().Error("no loading screen is wired to the application root: the room cannot be loaded");
  }
}

const engine::Prefab* Game::GetCharacter(engine::Component* pc) {
  if (pc) player_ = engine::Ref<engine::Component>(*pc);
  return loaders ? loaders->characterLoader->Get(selectedId) : nullptr;
}

// RoomAvatar is not derived from Component, so this is a cross-cast that needs dynamic_cast. It
// gives nullptr both for an empty reference and for a component that does not implement
// RoomAvatar.
RoomAvatar* Game::Player() const { return dynamic_cast<RoomAvatar*>(player_.Get()); }

// With `gr` true the target is the room by way of the loading screen, and `scene` is ignored; only
// with `gr` false is `scene` loaded.
void Game::LoadScene(int scene, bool gr) {
  initial = false;
  // The pose is copied before the load is requested, while the avatar still exists. Without a live
  // avatar the earlier pose is kept.
  if (engine::Component* avatar = player_.Get()) {
    lastPosition = avatar->Object().Position();
    lastRotation = avatar->Object().Rotation();
    player_.Reset();
  }
  if (gr) {
    if (engine::SceneObject* panel = loadingPanel.Get()) {
      panel->SetActive(true);
    } else {
      GetLog().Error("no loading screen is wired to the application root: the room is loaded at once");
      Ctx().GetScenes().Load(ROOM_SCENE);
    }
  } else {
    Ctx().GetScenes().Load(scene);
  }
}

void Game::SetCamera(engine::SceneObject& c) {
  engine::SceneObject* previous = activeCamera.Get();
  // The tag search runs when no camera was set yet or the last one has been destroyed; the first
  // active match is taken.
  if (!previous) {
    for (engine::SceneObject* camera : Ctx().GetWorld().FindWithTag(MAIN_CAMERA_TAG)) {
      if (camera->ActiveInHierarchy()) {
        previous = camera;
        break;
      }
    }
  }
  // Switching off comes before switching on, so passing the camera that is already active leaves
  // it on.
  if (previous) previous->SetActive(false);
  activeCamera = engine::Ref<engine::SceneObject>(c);
  c.SetActive(true);
}

void Game::ShowCursorOnGame() { HidePointer(); }

void Game::OnGame() {
  // This also ends a Loading that is still waiting for the translation table, so the menu is not
  // loaded over a game.
  StopAllRoutines();
  HidePointer();
}

void Game::ToggleMoving() {
  if (RoomAvatar* avatar = Player()) avatar->ToggleMoving();
}

void Game::HidePointer() { Ctx().GetInput().SetPointerVisible(false); }

}  // namespace sobremesa::app
