#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

// An L-shaped room: a leg along +X (x 0…6, z 0…2) and a leg along +Z
// (x 4…6, z 0…8); the floor's top is at y = 0.
bool InsideL(Vec3 p, float margin) {
  const bool legX = p.x >= -margin && p.x <= 6 + margin && p.z >= -margin && p.z <= 2 + margin;
  const bool legZ = p.x >= 4 - margin && p.x <= 6 + margin && p.z >= -margin && p.z <= 8 + margin;
  return legX || legZ;
}

class NavTest : public ::testing::Test {
 protected:
  World& world() { return run.GetWorld(); }
  NavMesh& nav() { return run.Ctx().GetService<NavMesh>(); }

  void Floor(const char* name, Vec3 center, Vec3 size) {
    SceneObject& o = world().Create(name);
    o.SetPosition(center);
    o.Add<NavSurface>().SetBox(size);
  }
  void LRoom() {
    Floor("legX", {3, -0.1f, 1}, {6, 0.2f, 2});
    Floor("legZ", {5, -0.1f, 4}, {2, 0.2f, 8});
  }
  NavAgent& Agent(Vec3 at) {
    SceneObject& o = world().Create("avatar");
    o.SetPosition(at);
    return o.Add<NavAgent>();
  }

  HeadlessRunner run;
};

TEST_F(NavTest, AnAgentWalksAroundTheCornerOfAnLShapedRoomAndStops) {
  for (float stopping : {0.0f, 0.5f, 1.5f}) {
    SCOPED_TRACE("stopping distance " + std::to_string(stopping));
    HeadlessRunner local;
    World& w = local.GetWorld();
    for (auto [name, center, size] : {std::tuple{"legX", Vec3(3, -0.1f, 1), Vec3(6, 0.2f, 2)},
                                      std::tuple{"legZ", Vec3(5, -0.1f, 4), Vec3(2, 0.2f, 8)}}) {
      SceneObject& o = w.Create(name);
      o.SetPosition(center);
      o.Add<NavSurface>().SetBox(size);
    }
    SceneObject& avatar = w.Create("avatar");
    avatar.SetPosition({1, 0, 1});
    auto& agent = avatar.Add<NavAgent>();
    agent.speed = 2.0f;
    agent.stoppingDistance = stopping;
    local.Step();
    ASSERT_TRUE(agent.OnMesh());

    const Vec3 goal(5, 0, 7);
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_TRUE(agent.PathPending());
    local.Step();
    EXPECT_FALSE(agent.PathPending());
    ASSERT_TRUE(agent.HasPath());
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    // Around the corner: longer than the straight line, with a turn in it.
    EXPECT_GT(agent.RemainingDistance(), glm::length(goal - Vec3(1, 0, 1)) + 0.3f);
    EXPECT_GE(agent.Corners().size(), 2u);

    float farthestFromL = 0.0f;
    float lastRemaining = agent.RemainingDistance();
    bool neverLonger = true;
    const bool arrived = local.RunUntil(
        [&] {
          if (!InsideL(avatar.Position(), 0.0f)) farthestFromL = 1.0f;
          neverLonger = neverLonger && agent.RemainingDistance() <= lastRemaining + 1e-3f;
          lastRemaining = agent.RemainingDistance();
          return glm::length(agent.Velocity()) == 0.0f && agent.RemainingDistance() <= stopping + 0.01f;
        },
        900);
    ASSERT_TRUE(arrived) << "at " << avatar.Position().x << ", " << avatar.Position().z << " remaining "
                         << agent.RemainingDistance();
    EXPECT_EQ(farthestFromL, 0.0f) << "left the room";
    EXPECT_TRUE(neverLonger);
    const float off = glm::length(Vec3(avatar.Position().x - goal.x, 0, avatar.Position().z - goal.z));
    EXPECT_LE(off, stopping + 0.02f);
    EXPECT_GE(off, stopping - 0.05f);  // stopped at the stopping distance, not short of it
    EXPECT_NEAR(avatar.Position().y, 0.0f, 0.06f);
    EXPECT_EQ(agent.DesiredVelocity(), Vec3(0.0f));
    // And it stays stopped.
    const Vec3 at = avatar.Position();
    local.RunFrames(30);
    EXPECT_LT(glm::length(avatar.Position() - at), 1e-4f);
  }
}

// The way the room's avatar is driven: its animation's root motion sets the
// agent's velocity every frame.
struct RootMotion : Component {
  Ref<NavAgent> agent;
  Vec3 velocity{0.0f};
  void LateTick() override {
    if (agent) agent->SetVelocity(velocity);
  }
};

TEST_F(NavTest, RootMotionMovesTheAgentAlongTheMesh) {
  LRoom();
  NavAgent& agent = Agent({1, 0, 1});
  agent.updateRotation = false;
  auto& motion = agent.Object().Add<RootMotion>();
  motion.agent = agent;
  motion.velocity = {1.2f, 0, 0};
  run.RunFrames(2);  // placed, and the first velocity handed over
  const Vec3 start = agent.Object().Position();
  run.RunSeconds(1.0);
  EXPECT_NEAR(agent.Object().Position().x - start.x, 1.2f, 0.05f);
  EXPECT_NEAR(agent.Object().Position().z, start.z, 1e-3f);
  EXPECT_EQ(agent.Object().Rotation(), IdentityRotation());

  // Pushed out of the room, it stays at the wall.
  motion.velocity = {0, 0, -3};
  run.RunSeconds(2.0);
  EXPECT_TRUE(InsideL(agent.Object().Position(), 0.0f));
  EXPECT_NEAR(agent.Object().Position().z, 0.3f, 0.1f);  // the mesh keeps the agent radius off the wall

  // Root motion wins over steering while it is given; steering takes over after.
  motion.velocity = {0, 0, 0};
  agent.SetDestination({5, 0, 7});
  run.RunSeconds(2.0);
  const Vec3 held = agent.Object().Position();
  EXPECT_NEAR(held.x, 2.2f, 0.1f);
  motion.agent.Reset();
  ASSERT_TRUE(run.RunUntil([&] { return agent.RemainingDistance() < 0.01f; }, 900));
  EXPECT_NEAR(agent.Object().Position().z, 7.0f, 0.05f);
}

TEST_F(NavTest, SamplingFindsTheNearestPointWithinTheDistance) {
  LRoom();
  struct Case {
    const char* name;
    Vec3 point;
    float maxDistance;
    bool found;
    Vec3 expected;
  };
  const Case cases[] = {
      {"above the floor", {1, 1, 1}, 2, true, {1, 0, 1}},
      {"above the floor but too far", {1, 3, 1}, 2, false, {}},
      {"outside the corner, snapped to the nearer edge", {3, 0, 5}, 4, true, {4.3f, 0, 5}},
      {"far away", {40, 0, 40}, 4, false, {}},
      {"zero distance", {1, 0, 1}, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = nav().SamplePosition(c.point, c.maxDistance);
    ASSERT_EQ(hit.has_value(), c.found);
    if (!c.found) continue;
    EXPECT_NEAR(hit->position.x, c.expected.x, 0.1f);
    EXPECT_NEAR(hit->position.y, c.expected.y, 0.06f);
    EXPECT_NEAR(hit->position.z, c.expected.z, 0.1f);
    EXPECT_NEAR(hit->distance, glm::length(hit->position - c.point), 1e-4f);
    EXPECT_LE(hit->distance, c.maxDistance);
  }
}

TEST_F(NavTest, ObstaclesAreWalkedAround) {
  Floor("floor", {0, -0.1f, 0}, {10, 0.2f, 10});
  SceneObject& table = world().Create("table");
  table.SetPosition({0, 0.4f, 0});
  auto& surface = table.Add<NavSurface>();
  surface.SetBox({2, 0.8f, 2});
  surface.SetWalkable(false);
  NavPath path = nav().FindPath({-4, 0, 0}, {4, 0, 0});
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  EXPECT_GT(path.Length(), 8.3f);
  for (std::size_t i = 1; i < path.corners.size(); ++i) {
    // Every leg stays clear of the table (sampled along it).
    for (float t = 0; t <= 1.0f; t += 0.05f) {
      const Vec3 p = Lerp(path.corners[i - 1], path.corners[i], t);
      EXPECT_FALSE(std::abs(p.x) < 1.0f && std::abs(p.z) < 1.0f) << p.x << ", " << p.z;
    }
  }
  // Nothing stands on the table top.
  auto top = nav().SamplePosition({0, 0.9f, 0}, 0.5f);
  EXPECT_FALSE(top.has_value());

  // Without the obstacle the way is straight.
  world().Destroy(table);
  run.Step();
  path = nav().FindPath({-4, 0, 0}, {4, 0, 0});
  EXPECT_NEAR(path.Length(), 8.0f, 0.05f);
}

TEST_F(NavTest, UnreachableAndFarDestinations) {
  Floor("island", {0, -0.1f, 0}, {4, 0.2f, 4});
  Floor("other island", {8, -0.1f, 0}, {4, 0.2f, 4});
  NavAgent& agent = Agent({0, 0, 0});
  run.Step();
  EXPECT_FALSE(agent.SetDestination({0, 0, 50}));  // nowhere near the mesh
  EXPECT_FALSE(agent.PathPending());
  ASSERT_TRUE(agent.SetDestination({8, 0, 0}));
  run.Step();
  EXPECT_EQ(agent.PathStatus(), NavPathStatus::Partial);
  ASSERT_TRUE(run.RunUntil([&] { return agent.HasPath() && agent.RemainingDistance() < 0.01f; }, 600));
  EXPECT_NEAR(agent.Object().Position().x, 1.7f, 0.1f);  // at the island's edge nearest the goal
}

TEST_F(NavTest, WarpTeleportAndRotation) {
  LRoom();
  NavAgent& agent = Agent({1, 0.5f, 1});
  run.Step();
  EXPECT_NEAR(agent.Object().Position().y, 0.0f, 0.06f);  // put onto the mesh
  EXPECT_TRUE(agent.Warp({5, 1, 6}));
  EXPECT_NEAR(agent.Object().Position().z, 6.0f, 1e-3f);
  EXPECT_FALSE(agent.Warp({30, 0, 30}));
  EXPECT_NEAR(agent.Object().Position().z, 6.0f, 1e-3f);

  // Moved by code: the agent goes on from where the object now is.
  agent.Object().SetPosition({5, 0, 7});
  agent.angularSpeed = 90.0f;
  agent.SetDestination({5, 0, 1});
  run.RunFrames(2);
  EXPECT_NEAR(agent.MeshPosition().z, 7.0f, 0.1f);
  // It turns to face where it walks (-Z), at most its angular speed a frame.
  const Quat before = agent.Object().Rotation();
  run.Step();
  EXPECT_NEAR(AngleBetween(before, agent.Object().Rotation()), 90.0f / 60.0f, 0.01f);
  agent.angularSpeed = 720.0f;
  ASSERT_TRUE(run.RunUntil([&] { return agent.RemainingDistance() < 0.01f; }, 600));
  EXPECT_LT(AngleBetween(agent.Object().Rotation(), LookRotation({0, 0, -1})), 1.0f);

  agent.SetStopped(true);
  agent.SetDestination({5, 0, 7});
  const Vec3 at = agent.Object().Position();
  run.RunFrames(20);
  EXPECT_LT(glm::length(agent.Object().Position() - at), 1e-4f);
  EXPECT_EQ(agent.DesiredVelocity(), Vec3(0.0f));
  EXPECT_GT(agent.RemainingDistance(), 3.0f);  // still measured while stopped
}

TEST_F(NavTest, BadGeometryIsRefusedAndAgentsWait) {
  SceneObject& o = world().Create("broken");
  o.Add<NavSurface>().SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2});
  NavAgent& agent = Agent({0, 0, 0});
  agent.SetDestination({1, 0, 0});
  run.RunFrames(3);
  EXPECT_TRUE(run.Logged().Contains("out of range"));
  EXPECT_TRUE(run.Logged().Contains("skipped"));
  EXPECT_FALSE(nav().Ready());
  EXPECT_FALSE(agent.PathPending());
  EXPECT_FALSE(agent.OnMesh());

  // A good floor arrives: the mesh builds and the agent is placed.
  Floor("floor", {0, -0.1f, 0}, {4, 0.2f, 4});
  o.SetActive(false);
  agent.SetDestination({1, 0, 0});
  run.RunFrames(2);
  EXPECT_TRUE(nav().Ready());
  EXPECT_TRUE(agent.OnMesh());
  EXPECT_TRUE(agent.HasPath());

  // The scene's surfaces go (a scene change): no mesh, and no error.
  run.Logged().Clear();
  world().Destroy(*world().FindObject("floor"));
  run.RunFrames(2);
  EXPECT_FALSE(nav().Ready());
  EXPECT_FALSE(agent.OnMesh());
  EXPECT_EQ(run.Logged().Count(LogLevel::Error), 0u);
  Floor("floor", {0, -0.1f, 0}, {4, 0.2f, 4});
  run.RunFrames(2);
  EXPECT_TRUE(agent.OnMesh());

  NavBuildSettings bad;
  bad.agentMaxSlope = 95.0f;
  nav().SetSettings(bad);
  EXPECT_FALSE(nav().Ready());
  EXPECT_TRUE(run.Logged().Contains("settings are out of range"));
}

// A walker that sets off when it starts, as a room's avatar does on its
// scene's first frame.
struct Walker : Component {
  Vec3 goal{0.0f};
  bool accepted = false;
  void OnStarted() override { accepted = Object().Find<NavAgent>()->SetDestination(goal); }
};

// The mesh of a loaded scene is there on its first frame, and goes with it.
TEST_F(NavTest, AScenesMeshIsBuiltWhenItLoadsAndGoesWithIt) {
  run.Ctx().GetScenes().Register(3, "room", [](Context& ctx) {
    World& w = ctx.GetWorld();
    for (auto [name, center, size] : {std::tuple{"legX", Vec3(3, -0.1f, 1), Vec3(6, 0.2f, 2)},
                                      std::tuple{"legZ", Vec3(5, -0.1f, 4), Vec3(2, 0.2f, 8)}}) {
      SceneObject& o = w.Create(name);
      o.SetPosition(center);
      o.Add<NavSurface>().SetBox(size);
    }
    SceneObject& avatar = w.Create("avatar");
    avatar.SetPosition({1, 0, 1});
    avatar.Add<NavAgent>();
    avatar.Add<Walker>().goal = Vec3(5, 0, 7);
  });
  run.Ctx().GetScenes().Register(5, "menu", [](Context& ctx) { ctx.GetWorld().Create("menu"); });
  run.Ctx().GetScenes().Load(3);
  run.Step();  // the scene is built at the end of this frame
  run.Step();
  SceneObject* avatar = world().FindObject("avatar");
  ASSERT_NE(avatar, nullptr);
  EXPECT_TRUE(avatar->Find<Walker>()->accepted);
  EXPECT_TRUE(nav().Ready());
  auto* agent = avatar->Find<NavAgent>();
  EXPECT_TRUE(agent->HasPath());
  ASSERT_TRUE(run.RunUntil([&] { return agent->HasPath() && agent->RemainingDistance() < 0.01f; }, 900));
  EXPECT_NEAR(avatar->Position().z, 7.0f, 0.02f);

  run.Ctx().GetScenes().Load(5);
  run.RunFrames(2);
  EXPECT_FALSE(nav().Ready());
  EXPECT_FALSE(nav().SamplePosition({1, 0, 1}, 1).has_value());
}

}  // namespace
}  // namespace engine
