/*
 * Checks the lifetime of scene objects and their components: when hooks run, how prefabs are
 * built, how searches walk the tree and when destruction takes effect. Most tests attach Hooks
 * components that write "name.hook" lines into a trace owned by the fixture, then compare the
 * whole trace after a number of frames. Activation changes call their hooks at once, while Destroy
 * only marks its target and the removal happens at the end of the next frame that runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/core/prefab.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

struct Hooks : Component {
  std::vector<std::string>* trace = nullptr;
  std::string name;
  Ref<Hooks> peer;        // wired by a builder
  bool peerSeenOnCreated = false;
  // Does nothing until trace is set, so hooks that run inside Add, before the caller gets the
  // component back, leave no entry.
  void Note(const std::string& what) {
    if (trace) trace->push_back(name + "." + what);
  }
  void OnCreated() override {
    // Records whether the handle was already wired at this moment; a later look at peer could not
    // tell.
    peerSeenOnCreated = static_cast<bool>(peer);
    Note("created");
  }
  void OnEnabled() override { Note("enabled"); }
  void OnStarted() override { Note("started"); }
  void StepTick() override { Note("step"); }
  void Tick() override { Note("tick"); }
  void LateTick() override { Note("late"); }
  void OnDisabled() override { Note("disabled"); }
  void OnDestroyed() override { Note("destroyed"); }
  void OnQuit() override { Note("quit"); }
};

class ObjectTest : public ::testing::Test {
 protected:
  std::vector<std::string> trace;  // outlives the runner, whose shutdown still writes to it
  HeadlessRunner run;
  World& world() { return run.GetWorld(); }
};

TEST_F(ObjectTest, LifecycleHooksRunInOrder) {
  // One frame covers exactly one physics step here, so "step" appears once per frame in the
  // expected traces.
  run.SetFrameTime(0.02f);
  SceneObject& o = world().Create("o");
  auto& h = o.Add<Hooks>();
  h.trace = &trace;  // set after Add: the hooks of Add ran before
  h.name = "h";
  run.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"h.started", "h.step", "h.tick", "h.late"}));
  trace.clear();
  // These two calls write their entries immediately, but Destroy adds none: the object still gets
  // a full frame of step, tick and late before it is disabled and destroyed. Enabling it again
  // does not repeat "started".
  o.SetActive(false);
  o.SetActive(true);
  world().Destroy(o);
  EXPECT_EQ(trace, (std::vector<std::string>{"h.disabled", "h.enabled"}));
  run.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"h.disabled", "h.enabled", "h.step", "h.tick", "h.late", "h.disabled",
                                             "h.destroyed"}));
}

TEST_F(ObjectTest, ComponentsOnInactiveObjectsAreCreatedWhenFirstActivated) {
  run.SetFrameTime(0.01f);  // no physics step in the checked frame
  SceneObject& o = world().Create("o");
  // The object must be inactive before Add, otherwise the created and enabled hooks would run
  // inside Add and go unrecorded.
  o.SetActive(false);
  auto& h = o.Add<Hooks>();
  h.trace = &trace;
  h.name = "h";
  run.RunFrames(2);
  EXPECT_TRUE(trace.empty());
  o.SetActive(true);
  run.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"h.created", "h.enabled", "h.started", "h.tick", "h.late"}));
}

TEST_F(ObjectTest, APrefabTreeGoesLiveOnlyAfterItIsBuilt) {
  // The builder fills an object that is not live yet, so no hook runs while it works and trace,
  // name and peer can all be set first.
  Prefab pair{"pair", [this](SceneObject& root) {
                auto& a = root.Add<Hooks>();
                a.trace = &trace;
                a.name = "a";
                SceneObject& child = root.GetWorld().Create("child", &root);
                child.SetLocalPosition({0, 1, 0});
                auto& b = child.Add<Hooks>();
                b.trace = &trace;
                b.name = "b";
                // The links can be made only now that both components exist; each created hook
                // still sees its peer because it runs after the builder returns.
                a.peer = &b;
                b.peer = &a;
              }};
  SceneObject& made = world().Spawn(pair, Vec3(5, 0, 0), IdentityRotation());
  // Hooks run object by object, parent first: a is created and enabled before b is created.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.created", "a.enabled", "b.created", "b.enabled"}));
  EXPECT_TRUE(made.Find<Hooks>()->peerSeenOnCreated);
  EXPECT_TRUE(made.FindChild("child")->Find<Hooks>()->peerSeenOnCreated);
  // The child's local offset (0, 1, 0) is added to the root at (5, 0, 0), with no rotation in
  // play.
  EXPECT_EQ(made.FindChild("child")->Position(), Vec3(5, 1, 0));
  // A second spawn is a fresh, independent tree.
  SceneObject& other = world().Spawn(pair, &made);
  EXPECT_NE(other.Find<Hooks>(), made.Find<Hooks>());
  EXPECT_EQ(other.Parent(), &made);
}

TEST_F(ObjectTest, WeakHandlesEmptyWhenTheTargetIsDestroyed) {
  SceneObject& o = world().Create("o");
  SceneObject& child = world().Create("child", &o);
  auto& h = child.Add<Hooks>();
  Ref<SceneObject> object = &o;
  Ref<Hooks> component = &h;
  // A handle to the base type made from a derived one must track the same target and empty along
  // with it.
  Ref<Component> base = component;
  world().Destroy(o);
  EXPECT_TRUE(object) << "destruction waits for the end of the frame";
  EXPECT_TRUE(o.BeingDestroyed());
  run.Step();
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_FALSE(base);
  EXPECT_EQ(component.Get(), nullptr);
  EXPECT_EQ(world().ObjectCount(), 0u);
}

TEST_F(ObjectTest, DestroyingOneComponentLeavesTheObject) {
  SceneObject& o = world().Create("o");
  auto& a = o.Add<Hooks>();
  a.trace = &trace;
  a.name = "a";
  Ref<Hooks> ra = &a;
  world().Destroy(a);
  run.Step();
  EXPECT_FALSE(ra);
  EXPECT_EQ(o.ComponentCount(), 0u);
  EXPECT_EQ(trace.back(), "a.destroyed");
}

TEST_F(ObjectTest, FindsComponentsOnChildrenAndParents) {
  SceneObject& root = world().Create("root");
  SceneObject& mid = world().Create("mid", &root);
  SceneObject& leaf = world().Create("leaf", &mid);
  auto& onLeaf = leaf.Add<Hooks>();
  auto& onRoot = root.Add<Hooks>();
  // The search starts at the object itself, so root finds its own component before the one on
  // leaf.
  EXPECT_EQ(root.FindInChildren<Hooks>(), &onRoot);
  EXPECT_EQ(mid.FindInChildren<Hooks>(), &onLeaf);
  EXPECT_EQ(leaf.FindInParents<Hooks>(), &onLeaf);
  EXPECT_EQ(mid.FindInParents<Hooks>(), &onRoot);
  EXPECT_EQ(root.FindAllInChildren<Hooks>().size(), 2u);
  // Switching off mid also hides leaf below it, which leaves only the component on root unless
  // inactive objects are asked for with true.
  mid.SetActive(false);
  EXPECT_EQ(root.FindAllInChildren<Hooks>().size(), 1u);
  EXPECT_EQ(root.FindAllInChildren<Hooks>(true).size(), 2u);
  EXPECT_EQ(world().FindObject("leaf"), nullptr);
  EXPECT_EQ(world().FindObject("leaf", true), &leaf);
  EXPECT_EQ(world().FindPath("root/mid/leaf"), &leaf);
  EXPECT_EQ(root.FindChild("mid/leaf"), &leaf);
  EXPECT_EQ(root.FindChild("mid/nothing"), nullptr);
}

TEST_F(ObjectTest, ActiveInHierarchyFollowsTheParents) {
  SceneObject& a = world().Create("a");
  SceneObject& b = world().Create("b", &a);
  EXPECT_TRUE(b.ActiveInHierarchy());
  a.SetActive(false);
  EXPECT_TRUE(b.ActiveSelf());
  EXPECT_FALSE(b.ActiveInHierarchy());
  // b was inactive only through its parent; its own flag never changed, so detaching it makes it
  // active again.
  b.SetParent(nullptr);
  EXPECT_TRUE(b.ActiveInHierarchy());
}

TEST_F(ObjectTest, AnExceptionInAHookIsLoggedAndTheLoopGoesOn) {
  struct Bad : Component {
    int ticks = 0;
    void Tick() override {
      // Counted before the throw, so the total proves that a failing component is still ticked on
      // each of the three frames.
      ++ticks;
      throw std::logic_error("bad tick");
    }
  };
  auto& bad = world().Create("troublemaker").Add<Bad>();
  run.RunFrames(3);
  EXPECT_EQ(bad.ticks, 3);
  EXPECT_EQ(run.Logged().Count("'troublemaker' failed: bad tick"), 3u);
}

TEST_F(ObjectTest, QuitHooksRunBeforeEverythingIsDestroyed) {
  auto& h = world().Create("o").Add<Hooks>();
  h.trace = &trace;
  h.name = "h";
  run.Step();
  trace.clear();
  // Shut down by hand so that the trace can be read while the test is still running.
  run.Ctx().Shutdown();
  EXPECT_EQ(trace, (std::vector<std::string>{"h.quit", "h.disabled", "h.destroyed"}));
}

}  // namespace
}  // namespace engine
