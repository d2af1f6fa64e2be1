#include "app/game.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/input.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/settings_store.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace sobremesa::app {
namespace {

// The build function does nothing: a test tells prefabs apart by name alone.
engine::Prefab Named(const char* name) { return engine::Prefab{name, [](engine::SceneObject&) {}}; }

// The room's avatar, as the root sees it.
struct FakeAvatar : engine::Component, RoomAvatar {
  const engine::Prefab* model = nullptr;
  // Counts the calls, so that a test can tell one swap from a repeated one.
  int modelChanges = 0;
  bool moving = true;
  void ChangeModel(const engine::Prefab* m) override {
    model = m;
    ++modelChanges;
  }
  void ToggleMoving() override { moving = !moving; }
};

// Builds the start-up scene (root with registries, table, loading screen)
// in a runner whose settings live in a folder that outlives it.
struct GameTest : ::testing::Test {
  // Must stay declared before `run`. Members are destroyed in reverse order, and the runner still
  // stores settings as it quits, so the folder has to go last.
  engine::TemporaryFolder settingsFolder{"sobremesa-settings"};
  std::unique_ptr<engine::HeadlessRunner> run;
  Game* game = nullptr;
  engine::SceneObject* loadingPanel = nullptr;

  // Fixes the device language, so that the results do not depend on the machine's own locale.
  // Tests that need another language override it before they start a runner.
  void SetUp() override { setenv("LC_ALL", "en_GB.UTF-8", 1); }
  void TearDown() override { unsetenv("LC_ALL"); }

  void NewRunner() {
    engine::HeadlessOptions options;
    options.settingsFolder = settingsFolder.Path();
    // The new runner is built before the assignment destroys the old one. A test that starts more
    // than once therefore resets `run` first, so that the old run has finished with the settings
    // folder before the next one opens it.
    run = std::make_unique<engine::HeadlessRunner>(options);
    run->Ctx().GetScenes().Register(MENU_SCENE, "menu", [](engine::Context& c) { c.GetWorld().Create("menu"); });
    run->Ctx().GetScenes().Register(ROOM_SCENE, "room", [](engine::Context& c) { c.GetWorld().Create("room"); });
    run->Ctx().GetScenes().Register(4, "table", [](engine::Context& c) { c.GetWorld().Create("table"); });
  }
  engine::SettingsStore& Settings() { return run->Ctx().GetSettings(); }

  void StartRoot() {
    engine::World& world = run->GetWorld();
    // Open until the function returns, so the root's ids, table and loading panel below are all
    // set within it.
    engine::World::Construction building(world);
    engine::SceneObject& rootObject = world.Create("Game");
    Loaders& loaders = rootObject.Add<Loaders>();
    // The two registries share ids but name their prefabs differently, so a test can see which one
    // was asked: "seated1" or "room1" for Ch_001.
    loaders.modelsLoader = std::make_shared<ModelsLoader>(
        std::vector<TemplateEntry>{{"Ch_001", Named("seated1")}, {"Ch_004", Named("seated4")}});
    loaders.characterLoader = std::make_shared<CharacterLoader>(
        std::vector<TemplateEntry>{{"Ch_001", Named("room1")}, {"Ch_004", Named("room4")}});
    engine::SceneObject& tableObject = world.Create("Translate");
    auto& translate = tableObject.Add<localization::Translate>();
    loadingPanel = &world.Create("Loading");
    loadingPanel->SetActive(false);
    // Tests read the panel through a plain pointer after the menu has loaded, so it must survive
    // the scene change.
    loadingPanel->KeepAcrossScenes();
    game = &rootObject.Add<Game>();
    // A single id makes the random draw predictable: it can only give Ch_004.
    game->ids = {"Ch_004"};
    game->mTranslate = engine::Ref<localization::Translate>(translate);
    game->loadingPanel = engine::Ref<engine::SceneObject>(*loadingPanel);
  }
  void Start() {
    NewRunner();
    StartRoot();
  }
  // Runs until the menu is loaded.
  void ToMenu() {
    // At most 30 frames. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(run->RunUntil([&] { return run->Ctx().GetScenes().Current() == MENU_SCENE; }, 30));
  }
};

TEST_F(GameTest, StartUpRegistersTheRootAndLoadsTheMenuOnceTheTableIsReady) {
  Start();
  EXPECT_EQ(Game::instance.Get(), game);
  EXPECT_EQ(run->Ctx().GetClock().TargetFrameRate(), TARGET_FRAME_RATE);
  EXPECT_FALSE(run->Ctx().GetInput().PointerVisible());
  // Start has run no frame yet, so the menu cannot be current before ToMenu.
  EXPECT_NE(run->Ctx().GetScenes().Current(), MENU_SCENE);
  ToMenu();
  EXPECT_TRUE(game->mTranslate->isInit);
  EXPECT_NE(run->GetWorld().FindObject("menu"), nullptr);
  ASSERT_NE(run->GetWorld().FindObject("Game"), nullptr);  // survives the scene change
  EXPECT_TRUE(run->Logged().Contains("language: English"));
  EXPECT_EQ(game->loaders.Get(), run->GetWorld().FindObject("Game")->Find<Loaders>());
  EXPECT_EQ(localization::LocalizationHost::Current(), game);
}

TEST_F(GameTest, LanguageFromTheStoredSettingElseTheDevice) {
  struct Case {
    const char* stored;  // nullptr: no setting
    const char* locale;
    const char* expected;
  };
  // A stored language beats the locale, and an empty one counts as none: "" with pl_PL gives
  // Polish. An unknown stored name gives English, not the device's language: "Klingon" with fr_FR
  // does not become French. "Chinese" is taken as ChineseSimplified, but the locale zh_TW falls
  // back to English, as nl_NL does.
  const Case cases[] = {
      {nullptr, "zh_CN.UTF-8", "ChineseSimplified"}, {nullptr, "nl_NL.UTF-8", "English"},
      {nullptr, "zh_TW.UTF-8", "English"},           {"", "pl_PL.UTF-8", "Polish"},
      {"French", "de_DE.UTF-8", "French"},           {"Klingon", "fr_FR.UTF-8", "English"},
      {"Chinese", "de_DE.UTF-8", "ChineseSimplified"}, {"english", "de_DE.UTF-8", "English"},
  };
  for (const Case& c : cases) {
    setenv("LC_ALL", c.locale, 1);
    NewRunner();
    Settings().Remove(LENGUAGE_KEY);  // the previous case stored its language at quit
    if (c.stored) Settings().SetString(LENGUAGE_KEY, c.stored);
    StartRoot();
    // Read without running a frame: the language is settled by the time StartRoot returns.
    EXPECT_EQ(game->lenguage, c.expected) << (c.stored ? c.stored : "(none)") << " / " << c.locale;
    run.reset();
  }
}

TEST_F(GameTest, StoredVolumeIsReadAndUnusableValuesAreReplaced) {
  struct Case {
    std::function<void(engine::SettingsStore&)> store;
    float expected;
    bool warned;
  };
  // Nothing stored means full volume without a warning, and 0 is a valid choice, not a missing
  // value. Text gives 1, while numbers out of range go to the nearer end: 1.7 becomes 1 and -0.2
  // becomes 0, each with a warning.
  const Case cases[] = {
      {[](engine::SettingsStore&) {}, 1.0f, false},
      {[](engine::SettingsStore& s) { s.SetFloat(VOLUME_KEY, 0.35f); }, 0.35f, false},
      {[](engine::SettingsStore& s) { s.SetFloat(VOLUME_KEY, 0.0f); }, 0.0f, false},
      {[](engine::SettingsStore& s) { s.SetString(VOLUME_KEY, "loud"); }, 1.0f, true},
      {[](engine::SettingsStore& s) { s.SetFloat(VOLUME_KEY, 1.7f); }, 1.0f, true},
      {[](engine::SettingsStore& s) { s.SetFloat(VOLUME_KEY, -0.2f); }, 0.0f, true},
  };
  for (const Case& c : cases) {
    NewRunner();
    c.store(Settings());
    StartRoot();
    EXPECT_FLOAT_EQ(game->storedVolume, c.expected);
    // A warning is recognised by the settings key in the log, so the key must not be logged for
    // usable values.
    EXPECT_EQ(run->Logged().Contains(VOLUME_KEY), c.warned) << c.expected;
    run.reset();
  }
}

TEST_F(GameTest, LanguageIsStoredAtQuitAndReadAtTheNextStart) {
  Start();
  ToMenu();
  game->lenguage = "Turkish";
  run->Ctx().Shutdown();
  run.reset();
  // A French device, so that Turkish can only have come from the settings folder.
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  Start();
  EXPECT_EQ(game->lenguage, "Turkish");
}

TEST_F(GameTest, SelectedModelFromTheMenuOpensTheLoadingScreen) {
  Start();
  ToMenu();
  game->SelectedModel("Ch_001");
  EXPECT_EQ(game->GetSelected(), "Ch_001");
  EXPECT_TRUE(loadingPanel->ActiveSelf());

  // Closed by hand, so that the later check proves that the second call opened it again.
  loadingPanel->SetActive(false);
  game->SelectedModel("Ch_999");  // no seated model: drawn from ids
  EXPECT_EQ(game->GetSelected(), "Ch_004");
  EXPECT_TRUE(loadingPanel->ActiveSelf());
  run->Step();
  EXPECT_EQ(run->Ctx().GetScenes().Current(), MENU_SCENE);  // the root itself loads nothing
}

TEST_F(GameTest, SelectedModelInTheRoomSwapsTheAvatarsModel) {
  Start();
  ToMenu();
  auto& avatar = run->GetWorld().Create("avatar").Add<FakeAvatar>();
  game->SelectedModel("Ch_001");
  loadingPanel->SetActive(false);
  // GetCharacter does two things: it returns the room prefab for the selected id and makes this
  // avatar known to the root. From then on SelectedModel swaps the avatar's model instead of
  // opening the loading screen.
  EXPECT_EQ(game->GetCharacter(&avatar)->name, "room1");

  game->SelectedModel("Ch_004");
  EXPECT_EQ(avatar.modelChanges, 1);
  ASSERT_NE(avatar.model, nullptr);
  EXPECT_EQ(avatar.model->name, "room4");
  EXPECT_FALSE(loadingPanel->ActiveSelf());
  game->ToggleMoving();
  EXPECT_FALSE(avatar.moving);
}

TEST_F(GameTest, LeavingTheRoomRemembersThePoseAndReturningToTheMenuForgetsIt) {
  Start();
  ToMenu();
  EXPECT_TRUE(game->IsInitial());
  engine::SceneObject& avatarObject = run->GetWorld().Create("avatar");
  avatarObject.SetPosition({2.0f, 0.0f, -3.0f});
  avatarObject.SetRotation(engine::EulerToRotation({0.0f, 90.0f, 0.0f}));
  // Called for its side effect: the root now knows the avatar whose position and rotation it will
  // remember.
  game->GetCharacter(&avatarObject.Add<FakeAvatar>());

  // The pose is saved and the avatar forgotten within the call, before the scene changes; the
  // scene itself is current only after the next step.
  game->LoadScene(4, false);
  EXPECT_FALSE(game->IsInitial());
  EXPECT_EQ(game->Player(), nullptr);
  EXPECT_FLOAT_EQ(game->GetPos().x, 2.0f);
  EXPECT_FLOAT_EQ(game->GetPos().z, -3.0f);
  // The angle goes through a rotation and back, hence the tolerance.
  EXPECT_NEAR(engine::RotationToEuler(game->GetRot()).y, 90.0f, 1e-3f);
  run->Step();
  EXPECT_EQ(run->Ctx().GetScenes().Current(), 4);

  game->LoadScene(1, true);  // back to the room through the loading screen, whatever the number
  EXPECT_TRUE(loadingPanel->ActiveSelf());
  run->Step();
  EXPECT_EQ(run->Ctx().GetScenes().Current(), 4);
  EXPECT_FLOAT_EQ(game->GetPos().x, 2.0f);

  loadingPanel->SetActive(false);
  // Leads to the menu, where the position returns to the origin. IsInitial stays false all the
  // same, so a zero position does not mean that no scene was left.
  game->BeginLoading();
  ToMenu();
  EXPECT_EQ(game->GetPos(), engine::Vec3(0.0f));
  EXPECT_FALSE(game->IsInitial());
}

TEST_F(GameTest, CancelHidesThePointerEveryFrame) {
  Start();
  ToMenu();
  run->Ctx().GetInput().SetPointerVisible(true);
  // This step without a key shows that the pointer stays visible by itself, so the later change is
  // due to Escape.
  run->Step();
  EXPECT_TRUE(run->Ctx().GetInput().PointerVisible());
  run->Script().At(run->FrameCount() + 1).Press(engine::Key::Escape);
  run->Step();
  EXPECT_FALSE(run->Ctx().GetInput().PointerVisible());
}

TEST_F(GameTest, SetCameraSwitchesFromTheMainCameraToTheLastOneSet) {
  Start();
  ToMenu();
  engine::SceneObject& mainCamera = run->GetWorld().Create("Main Camera");
  mainCamera.SetTag(MAIN_CAMERA_TAG);
  engine::SceneObject& first = run->GetWorld().Create("zone camera 1");
  engine::SceneObject& second = run->GetWorld().Create("zone camera 2");
  first.SetActive(false);
  second.SetActive(false);
  // The first call has no earlier camera to switch off and turns off the main camera; the second
  // turns off the one set before it.
  game->SetCamera(first);
  EXPECT_FALSE(mainCamera.ActiveSelf());
  EXPECT_TRUE(first.ActiveSelf());
  game->SetCamera(second);
  EXPECT_FALSE(first.ActiveSelf());
  EXPECT_TRUE(second.ActiveSelf());
  EXPECT_EQ(game->activeCamera.Get(), &second);
}

}  // namespace
}  // namespace sobremesa::app
