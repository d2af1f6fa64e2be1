/*
 * Checks how scenes replace one another on a headless runner. The fixture registers builder
 * functions under numbers; a load request is only noted at first, and a later point in the frame
 * loop removes the old scene's objects, runs the builder and emits the loaded signal. Tests
 * therefore request a load, step, and then look objects up by name. Objects marked with
 * KeepAcrossScenes stay, together with their children.
 */
#include <gtest/gtest.h>

#include "engine/core/context.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

struct Marker : Component {
  int* destroyed = nullptr;
  void OnDestroyed() override {
    // The pointer may be unset; counting through it lets the total outlive the component that is
    // destroyed.
    if (destroyed) ++*destroyed;
  }
};

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    auto& scenes = run.Ctx().GetScenes();
    scenes.Register(1, "first", [this](Context& ctx) {
      SceneObject& a = ctx.GetWorld().Create("first-a");
      a.Add<Marker>().destroyed = &destroyedCount;
      ctx.GetWorld().Create("first-b", &a);
    });
    scenes.Register(2, "second", [](Context& ctx) { ctx.GetWorld().Create("second-a"); });
    scenes.loaded.Connect([this](int n) { loadedEvents.push_back(n); });
  }
  HeadlessRunner run;
  int destroyedCount = 0;
  std::vector<int> loadedEvents;
};

TEST_F(SceneTest, ChangingSceneKeepsSurvivorsAndDestroysTheRest) {
  World& world = run.GetWorld();
  SceneObject& keeper = world.Create("keeper");
  keeper.KeepAcrossScenes();
  world.Create("child-of-keeper", &keeper);
  run.Ctx().GetScenes().Load(1);
  EXPECT_EQ(world.FindObject("first-a"), nullptr) << "the load happens at the end of the frame";
  run.Step();
  ASSERT_NE(world.FindObject("first-a"), nullptr);
  // Held as a weak handle so that it can be tested after the object is gone, when a plain pointer
  // would dangle.
  Ref<SceneObject> firstChild = world.FindObject("first-b");
  EXPECT_EQ(run.Ctx().GetScenes().Current(), 1);

  run.Ctx().GetScenes().Load(2);
  run.Step();
  EXPECT_FALSE(firstChild);
  // Only "first-a" carries a Marker, so leaving scene 1 adds exactly one.
  EXPECT_EQ(destroyedCount, 1);
  EXPECT_NE(world.FindObject("second-a"), nullptr);
  EXPECT_NE(world.FindObject("keeper"), nullptr);
  EXPECT_NE(world.FindObject("child-of-keeper"), nullptr);
  EXPECT_EQ(loadedEvents, (std::vector<int>{1, 2}));
}

struct AsyncLoader : Component {
  std::shared_ptr<const SceneLoad> op;
  std::uint64_t requestedAt = 0;
  void Tick() override {
    // Requests the load once, on the first tick; the stored operation blocks further requests.
    if (!op) {
      op = Ctx().GetScenes().LoadAsync(1);
      requestedAt = GetClock().FrameCount();
    }
  }
};

TEST_F(SceneTest, AnAsynchronousLoadCompletesOnALaterFrame) {
  SceneObject& holder = run.GetWorld().Create("holder");
  // The load replaces the scene, so the holder must survive it for loader to be readable
  // afterwards.
  holder.KeepAcrossScenes();
  auto& loader = holder.Add<AsyncLoader>();
  run.Step();
  ASSERT_TRUE(loader.op);
  EXPECT_FALSE(loader.op->done) << "not within the frame of the request";
  EXPECT_EQ(run.GetWorld().FindObject("first-a"), nullptr);
  run.Step();
  EXPECT_TRUE(loader.op->done);
  EXPECT_NE(run.GetWorld().FindObject("first-a"), nullptr);
  EXPECT_EQ(loadedEvents, (std::vector<int>{1}));
}

TEST_F(SceneTest, AnUnknownSceneIsReportedAndChangesNothing) {
  run.Ctx().GetScenes().Load(1);
  run.Step();
  run.Ctx().GetScenes().Load(42);
  run.Step();
  // The failed request leaves both the current number and the objects of scene 1 as they were.
  EXPECT_EQ(run.Ctx().GetScenes().Current(), 1);
  EXPECT_NE(run.GetWorld().FindObject("first-a"), nullptr);
  EXPECT_TRUE(run.Logged().Contains("scene 42"));
}

TEST_F(SceneTest, ObjectsOfTheSceneBeingBuiltGoLiveTogether) {
  bool peerFound = false;
  struct Looker : Component {
    bool* found = nullptr;
    // Looks for an object that the builder creates after this component; it is found only if
    // created hooks wait until the builder has finished.
    void OnCreated() override { *found = GetWorld().FindObject("made-after") != nullptr; }
  };
  run.Ctx().GetScenes().Register(3, "third", [&](Context& ctx) {
    // found is set after Add returns, which is early enough only because OnCreated has not run by
    // then.
    ctx.GetWorld().Create("first").Add<Looker>().found = &peerFound;
    ctx.GetWorld().Create("made-after");
  });
  run.Ctx().GetScenes().Load(3);
  run.Step();
  EXPECT_TRUE(peerFound);
}

}  // namespace
}  // namespace engine
