#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

// What a component heard, in order.
struct Heard {
  std::string kind;  // "enter", "exit", "contact"
  std::string otherName;
  std::string otherTag;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float otherCapsuleHeight = 0.0f;
  std::uint64_t step = 0;
};

struct Recorder : Component {
  std::vector<Heard> heard;
  std::function<void(const Contact&)> onContact;
  std::function<void(Collider&)> onEnter;

  Heard Note(const char* kind, Collider& other) {
    Heard h{kind, other.Object().Name(), other.Tag()};
    h.step = GetClock().StepCount();
    return h;
  }
  void OnTriggerEntered(Collider& other) override {
    heard.push_back(Note("enter", other));
    if (onEnter) onEnter(other);
  }
  void OnTriggerExited(Collider& other) override { heard.push_back(Note("exit", other)); }
  void OnContact(const Contact& contact) override {
    Heard h = Note("contact", contact.other);
    h.point = contact.point;
    h.normal = contact.normal;
    h.otherCapsuleHeight = contact.OtherCapsuleHeight();
    heard.push_back(h);
    if (onContact) onContact(contact);
  }
  std::size_t Count(const std::string& kind) const {
    std::size_t n = 0;
    for (const Heard& h : heard) n += h.kind == kind ? 1 : 0;
    return n;
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() { run.SetFrameTime(Clock::STEP_TIME); }  // one physics step per frame

  World& world() { return run.GetWorld(); }
  PhysicsWorld& physics() { return run.Ctx().GetService<PhysicsWorld>(); }

  // A static floor box whose top face is at y = 0.
  SceneObject& Floor(const std::string& tag = "Floor") {
    SceneObject& floor = world().Create("floor");
    floor.SetTag(tag);
    floor.SetPosition({0, -0.25f, 0});
    floor.Add<BoxCollider>().SetSize({10, 0.5f, 10});
    return floor;
  }

  // A Connect Four piece: a capsule standing upright, 0.2 tall.
  SceneObject& Piece(const std::string& name, Vec3 at) {
    SceneObject& piece = world().Create(name);
    piece.SetTag("Ficha");
    piece.SetPosition(at);
    auto& body = piece.Add<RigidBody>();
    body.SetMass(0.05f);
    body.SetFreezeRotation(true);  // upright, as in a column of the grid
    auto& capsule = piece.Add<CapsuleCollider>();
    capsule.SetRadius(0.08f);
    capsule.SetHeight(0.2f);
    return piece;
  }

  HeadlessRunner run;
};

TEST_F(PhysicsTest, ADroppedPieceReportsTheFloorOnceAndComesToRest) {
  SceneObject& floor = Floor();
  auto& floorHeard = floor.Add<Recorder>();
  SceneObject& piece = Piece("piece", {0.5f, 1.0f, -0.3f});
  auto& pieceHeard = piece.Add<Recorder>();
  auto* body = piece.Find<RigidBody>();

  ASSERT_TRUE(run.RunUntil([&] { return body->IsSleeping(); }, 600)) << "y = " << piece.Position().y;

  ASSERT_EQ(pieceHeard.heard.size(), 1u);
  const Heard& h = pieceHeard.heard[0];
  EXPECT_EQ(h.kind, "contact");
  EXPECT_EQ(h.otherTag, "Floor");
  EXPECT_EQ(h.otherName, "floor");
  EXPECT_NEAR(h.point.y, 0.0f, 0.01f);
  EXPECT_NEAR(h.point.x, 0.5f, 0.01f);
  EXPECT_NEAR(h.point.z, -0.3f, 0.01f);
  EXPECT_GT(h.normal.y, 0.99f);  // from the floor towards the piece
  // A free fall of about 0.9 m takes about 0.43 s (21 steps).
  EXPECT_NEAR(static_cast<double>(h.step), 22.0, 3.0);

  // The floor heard it from its side, with the piece's capsule reachable.
  ASSERT_EQ(floorHeard.heard.size(), 1u);
  EXPECT_EQ(floorHeard.heard[0].otherTag, "Ficha");
  EXPECT_FLOAT_EQ(floorHeard.heard[0].otherCapsuleHeight, 0.2f);
  EXPECT_LT(floorHeard.heard[0].normal.y, -0.99f);

  // At rest standing on the floor: its centre half a height up, not moving.
  EXPECT_NEAR(piece.Position().y, 0.1f, 0.01f);
  EXPECT_NEAR(piece.Position().x, 0.5f, 0.01f);
  EXPECT_LT(glm::length(body->Velocity()), 0.05f);
  run.RunFrames(30);
  EXPECT_NEAR(piece.Position().y, 0.1f, 0.01f);
  EXPECT_EQ(pieceHeard.heard.size(), 1u);
}

TEST_F(PhysicsTest, APieceLandingOnAPieceHearsItsTagAndCapsuleHeight) {
  Floor();
  SceneObject& lower = Piece("lower", {0, 0.1f, 0});
  SceneObject& upper = Piece("upper", {0, 0.8f, 0});
  auto& heard = upper.Add<Recorder>();
  auto& lowerHeard = lower.Add<Recorder>();
  ASSERT_TRUE(run.RunUntil([&] { return heard.Count("contact") > 0; }, 300));
  ASSERT_EQ(heard.heard.size(), 1u);
  EXPECT_EQ(heard.heard[0].otherTag, "Ficha");
  EXPECT_EQ(heard.heard[0].otherName, "lower");
  EXPECT_FLOAT_EQ(heard.heard[0].otherCapsuleHeight, 0.2f);
  EXPECT_NEAR(heard.heard[0].point.y, 0.2f, 0.035f);  // up to one step of fall deep
  ASSERT_GE(lowerHeard.heard.size(), 1u);
  EXPECT_EQ(lowerHeard.heard.back().otherName, "upper");
}

// The settling used by the falling pieces: on the first contact the piece
// becomes kinematic and is put exactly on what it hit; it stays there.
TEST_F(PhysicsTest, AKinematicPieceStaysWhereItsContactHandlerPutIt) {
  SceneObject& floor = Floor();
  SceneObject& piece = Piece("piece", {0.2f, 2.0f, 0.1f});
  auto* body = piece.Find<RigidBody>();
  auto& heard = piece.Add<Recorder>();
  heard.onContact = [&](const Contact& c) {
    body->SetKinematic(true);
    Vec3 p = piece.Position();
    p.y = c.other.Object().Position().y + 0.4f;
    piece.SetPosition(p);
  };
  ASSERT_TRUE(run.RunUntil([&] { return body->IsKinematic(); }, 300));
  run.RunFrames(50);
  EXPECT_EQ(heard.heard.size(), 1u);
  EXPECT_NEAR(piece.Position().y, floor.Position().y + 0.4f, 1e-5f);
  EXPECT_NEAR(piece.Position().x, 0.2f, 0.01f);
  EXPECT_EQ(body->Velocity(), Vec3(0.0f));
  // Dynamic again, it falls back onto the floor and touches it anew.
  body->SetKinematic(false);
  ASSERT_TRUE(run.RunUntil([&] { return heard.heard.size() == 2u; }, 300));
  EXPECT_EQ(heard.heard[1].otherTag, "Floor");
}

// Each way into and out of a trigger: a kinematic body moved by code, a body
// falling under gravity, and a trigger carried by a body over a static solid.
TEST_F(PhysicsTest, TriggersReportEnterAndExitOnceEach) {
  struct Case {
    const char* name;
    bool triggerMoves;  // the trigger is on the moving body; the zone is solid
    bool kinematic;
  };
  const Case cases[] = {
      {"kinematic body through a zone", false, true},
      {"falling body through a zone", false, false},
      {"moving trigger over a solid", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRunner local;
    local.SetFrameTime(Clock::STEP_TIME);
    World& w = local.GetWorld();
    SceneObject& zone = w.Create("zone");
    zone.SetTag("Zone");
    zone.SetPosition({0, 0, 0});
    auto& box = zone.Add<BoxCollider>();
    box.SetSize({1, 1, 1});
    box.SetTrigger(!c.triggerMoves);
    auto& zoneHeard = zone.Add<Recorder>();

    SceneObject& mover = w.Create("mover");
    mover.SetTag("Player");
    // Kinematic movers travel along +X, the falling one down from above.
    mover.SetPosition(c.kinematic ? Vec3(-3, 0, 0) : Vec3(0, 3, 0));
    auto& body = mover.Add<RigidBody>();
    body.SetKinematic(c.kinematic);
    auto& sphere = mover.Add<SphereCollider>();
    sphere.SetRadius(0.2f);
    sphere.SetTrigger(c.triggerMoves);
    auto& moverHeard = mover.Add<Recorder>();

    for (int i = 0; i < 200; ++i) {
      if (c.kinematic) mover.Translate({0.05f, 0, 0});
      local.Step();
    }
    EXPECT_GT(c.kinematic ? mover.Position().x : -mover.Position().y, 3.0f);
    ASSERT_EQ(zoneHeard.heard.size(), 2u);
    EXPECT_EQ(zoneHeard.heard[0].kind, "enter");
    EXPECT_EQ(zoneHeard.heard[0].otherName, "mover");
    EXPECT_EQ(zoneHeard.heard[1].kind, "exit");
    EXPECT_EQ(zoneHeard.heard[1].otherTag, "Player");
    EXPECT_LT(zoneHeard.heard[0].step, zoneHeard.heard[1].step);
    ASSERT_EQ(moverHeard.heard.size(), 2u);
    EXPECT_EQ(moverHeard.heard[0].kind, "enter");
    EXPECT_EQ(moverHeard.heard[0].otherTag, "Zone");
    EXPECT_EQ(moverHeard.heard[1].kind, "exit");
    if (c.kinematic) {
      // Entered when the sphere first overlapped (x > -0.7), left after x > 0.7.
      const double enterX = -3.0 + 0.05 * static_cast<double>(zoneHeard.heard[0].step);
      const double exitX = -3.0 + 0.05 * static_cast<double>(zoneHeard.heard[1].step);
      EXPECT_NEAR(enterX, -0.7, 0.06);
      EXPECT_NEAR(exitX, 0.7, 0.06);
    }
  }
}

TEST_F(PhysicsTest, StaticCollidersAndStaticTriggersDoNotReportEachOther) {
  SceneObject& zone = world().Create("zone");
  auto& trigger = zone.Add<BoxCollider>();
  trigger.SetTrigger(true);
  auto& heard = zone.Add<Recorder>();
  Floor();  // overlaps the zone, and neither can move
  run.RunFrames(5);
  EXPECT_TRUE(heard.heard.empty());
}

TEST_F(PhysicsTest, RayCastsKeepToTheLayerMaskDistanceAndTriggerChoice) {
  auto wall = [&](const char* name, float z, int layer, bool trigger) -> SceneObject& {
    SceneObject& o = world().Create(name);
    o.SetLayer(layer);
    o.SetPosition({0, 0, z});
    auto& box = o.Add<BoxCollider>();
    box.SetSize({2, 2, 0.2f});
    box.SetTrigger(trigger);
    return o;
  };
  wall("zone", 1.0f, 8, true);
  wall("near", 2.0f, 0, false);
  wall("far", 5.0f, 8, false);

  struct Case {
    const char* name;
    std::uint32_t mask;
    float maxDistance;
    TriggerHits triggers;
    const char* expected;  // nullptr: no hit
    float distance;
  };
  const Case cases[] = {
      {"every layer", ALL_LAYERS, 100, TriggerHits::Ignore, "near", 1.9f},
      {"layer 8 only skips the near wall", LayerBit(8), 100, TriggerHits::Ignore, "far", 4.9f},
      {"layer 8 with triggers", LayerBit(8), 100, TriggerHits::Include, "zone", 0.9f},
      {"layer 3 only", LayerBit(3), 100, TriggerHits::Include, nullptr, 0},
      {"no layer", 0u, 100, TriggerHits::Include, nullptr, 0},
      {"too short for the far wall", LayerBit(8), 4.5f, TriggerHits::Ignore, nullptr, 0},
      {"zero distance", ALL_LAYERS, 0, TriggerHits::Ignore, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = physics().RayCast({0, 0, 0}, {0, 0, 3}, c.maxDistance, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->Object().Name(), c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  }
  EXPECT_FALSE(physics().RayCast({0, 0, 0}, {0, 0, 0}, 100).has_value());
}

// Ray casts see objects where they are now, without waiting for a step.
TEST_F(PhysicsTest, RayCastsFollowMovedObjects) {
  SceneObject& target = world().Create("target");
  target.Add<SphereCollider>().SetRadius(0.5f);
  SceneObject& carried = world().Create("carried");
  carried.Add<RigidBody>().SetKinematic(true);
  carried.Add<SphereCollider>().SetRadius(0.5f);
  carried.SetPosition({0, 0, 20});
  target.SetPosition({0, 0, 10});
  auto hit = physics().RayCast({0, 0, 0}, {0, 0, 1}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->Object().Name(), "target");
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
  target.SetPosition({0, 30, 0});
  carried.SetPosition({0, 0, 4});
  hit = physics().RayCast({0, 0, 0}, {0, 0, 1}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->Object().Name(), "carried");
  EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);
}

TEST_F(PhysicsTest, TriangleMeshFloorsCarryBodiesAndBadMeshesAreRefused) {
  SceneObject& ground = world().Create("ground");
  ground.SetTag("Floor");
  auto& mesh = ground.Add<MeshCollider>();
  mesh.SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
  EXPECT_TRUE(mesh.InWorld());
  SceneObject& ball = world().Create("ball");
  ball.SetPosition({1, 1, 1});
  ball.Add<RigidBody>();
  ball.Add<SphereCollider>().SetRadius(0.25f);
  auto& heard = ball.Add<Recorder>();
  run.RunFrames(120);
  EXPECT_NEAR(ball.Position().y, 0.25f, 0.02f);
  ASSERT_GE(heard.heard.size(), 1u);
  EXPECT_EQ(heard.heard[0].otherTag, "Floor");

  struct Bad {
    const char* name;
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    const char* message;
  };
  const std::vector<Bad> bad = {
      {"no triangles", {{0, 0, 0}}, {}, "no triangles"},
      {"partial triangle", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, "multiple of three"},
      {"index out of range", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}, "out of range"},
      {"not finite", {{0, 0, 0}, {NAN, 0, 0}, {0, 0, 1}}, {0, 1, 2}, "not finite"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    run.Logged().Clear();
    auto& m = world().Create(b.name).Add<MeshCollider>();
    m.SetMesh(b.vertices, b.indices);
    EXPECT_FALSE(m.InWorld());
    EXPECT_EQ(run.Logged().Count(LogLevel::Error), 1u);
    EXPECT_TRUE(run.Logged().Contains(b.message));
  }
  run.RunFrames(2);  // the world goes on stepping
}

TEST_F(PhysicsTest, BodySettings) {
  Floor();
  SceneObject& floating = world().Create("floating");
  floating.SetPosition({0, 1, 0});
  auto& noGravity = floating.Add<RigidBody>();
  noGravity.SetUseGravity(false);
  floating.Add<SphereCollider>().SetRadius(0.1f);

  // The collider comes before its body: it still moves with it.
  SceneObject& late = world().Create("late");
  late.SetPosition({2, 1, 0});
  late.Add<SphereCollider>().SetRadius(0.1f);
  auto& lateBody = late.Add<RigidBody>();

  SceneObject& thrown = world().Create("thrown");
  thrown.SetPosition({-2, 1, 0});
  auto& thrownBody = thrown.Add<RigidBody>();
  thrownBody.SetUseGravity(false);
  thrown.Add<SphereCollider>().SetRadius(0.1f);
  thrownBody.SetVelocity({1, 0, 0});

  run.Logged().Clear();
  lateBody.SetMass(-1.0f);
  EXPECT_EQ(run.Logged().Count(LogLevel::Error), 1u);
  EXPECT_FLOAT_EQ(lateBody.Mass(), 1.0f);

  run.RunFrames(50);  // one second
  EXPECT_NEAR(floating.Position().y, 1.0f, 1e-4f);
  EXPECT_NEAR(late.Position().y, 0.1f, 0.01f);
  EXPECT_NEAR(thrown.Position().x, -1.0f, 0.01f);
  EXPECT_NEAR(thrown.Position().y, 1.0f, 1e-4f);

  // Teleporting a dynamic body's object moves the body.
  late.SetPosition({2, 3, 0});
  run.Step();
  EXPECT_GT(late.Position().y, 2.9f);
  run.RunFrames(100);
  EXPECT_NEAR(late.Position().y, 0.1f, 0.01f);

  // Removing the body leaves the collider in the world, static.
  world().Destroy(lateBody);
  run.Step();
  late.SetPosition({2, 5, 0});
  run.RunFrames(20);
  EXPECT_FLOAT_EQ(late.Position().y, 5.0f);
  auto hit = physics().RayCast({2, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->Object().Name(), "late");
}

// A kinematic body follows its object and pushes a dynamic one out of its way.
TEST_F(PhysicsTest, KinematicBodiesFollowTheirObjectAndPush) {
  Floor();
  SceneObject& pusher = world().Create("pusher");
  pusher.SetPosition({-2, 0.5f, 0});
  pusher.Add<RigidBody>().SetKinematic(true);
  pusher.Add<BoxCollider>().SetSize({0.5f, 1, 2});
  SceneObject& crate = world().Create("crate");
  crate.SetPosition({0, 0.25f, 0});
  crate.Add<RigidBody>();
  crate.Add<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
  run.RunFrames(10);
  for (int i = 0; i < 60; ++i) {
    pusher.Translate({0.03f, 0, 0});
    run.Step();
  }
  EXPECT_NEAR(pusher.Position().x, -0.2f, 1e-4f);
  EXPECT_GT(crate.Position().x, 0.0f);  // pushed along +X, ahead of the pusher
  EXPECT_GT(crate.Position().x, pusher.Position().x + 0.45f);
}

// Destroying objects from event handlers, and while they sit in triggers.
TEST_F(PhysicsTest, DestroyedCollidersLeaveQuietlyAndSafely) {
  SceneObject& floor = Floor();
  auto& floorHeard = floor.Add<Recorder>();
  floorHeard.onContact = [&](const Contact& c) { world().Destroy(c.other.Object()); };
  SceneObject& a = Piece("a", {0, 0.5f, 0});
  SceneObject& b = Piece("b", {1, 0.5f, 0});
  Ref<SceneObject> aRef = a, bRef = b;
  a.Add<Recorder>();
  ASSERT_TRUE(run.RunUntil([&] { return !aRef && !bRef; }, 200));
  EXPECT_EQ(floorHeard.Count("contact"), 2u);
  EXPECT_EQ(physics().BodyCount(), 0u);
  EXPECT_EQ(physics().ColliderCount(), 1u);

  // A body destroyed inside a trigger: the trigger hears no exit.
  SceneObject& zone = world().Create("zone");
  zone.SetPosition({5, 0.5f, 0});
  auto& box = zone.Add<BoxCollider>();
  box.SetTrigger(true);
  auto& zoneHeard = zone.Add<Recorder>();
  SceneObject& visitor = world().Create("visitor");
  visitor.SetPosition({5, 0.5f, 0});
  visitor.Add<RigidBody>().SetKinematic(true);
  visitor.Add<SphereCollider>().SetRadius(0.2f);
  run.RunFrames(3);
  ASSERT_EQ(zoneHeard.heard.size(), 1u);
  world().Destroy(visitor);
  run.RunFrames(3);
  EXPECT_EQ(zoneHeard.heard.size(), 1u);

  // Disabled and enabled again inside the zone: a fresh enter.
  SceneObject& guest = world().Create("guest");
  guest.SetPosition({5, 0.5f, 0});
  guest.Add<RigidBody>().SetKinematic(true);
  auto& guestSphere = guest.Add<SphereCollider>();
  guestSphere.SetRadius(0.2f);
  run.RunFrames(2);
  guestSphere.SetEnabled(false);
  run.RunFrames(2);
  guestSphere.SetEnabled(true);
  run.RunFrames(2);
  ASSERT_EQ(zoneHeard.heard.size(), 3u);
  EXPECT_EQ(zoneHeard.heard[1].kind, "enter");
  EXPECT_EQ(zoneHeard.heard[2].kind, "enter");
}

// Events reach the components of the body's object when the collider sits
// on a child, and exceptions in handlers are logged without stopping others.
TEST_F(PhysicsTest, EventsReachTheBodysObjectAndSurviveFailingHandlers) {
  Floor();
  SceneObject& root = world().Create("root");
  root.SetPosition({0, 1, 0});
  root.Add<RigidBody>();
  auto& rootHeard = root.Add<Recorder>();
  SceneObject& child = world().Create("child", &root);
  child.SetLocalPosition({0, -0.2f, 0});
  child.Add<SphereCollider>().SetRadius(0.1f);
  auto& failing = child.Add<Recorder>();
  failing.onContact = [](const Contact&) { throw std::runtime_error("boom"); };
  auto& childHeard = child.Add<Recorder>();
  ASSERT_TRUE(run.RunUntil([&] { return rootHeard.Count("contact") > 0; }, 200));
  EXPECT_EQ(childHeard.Count("contact"), 1u);
  EXPECT_TRUE(run.Logged().Contains("boom"));
  run.RunFrames(60);
  // The sphere's bottom, 0.3 below the body's origin, rests on the floor.
  EXPECT_NEAR(root.Position().y, 0.3f, 0.01f);
}

// A body made of colliders on child objects: each child keeps its own layer
// for ray casts, and contacts name the child that touched.
TEST_F(PhysicsTest, BodiesOfSeveralCollidersKeepTheirChildrenApart) {
  SceneObject& floor = Floor();
  auto& floorHeard = floor.Add<Recorder>();
  SceneObject& root = world().Create("root");
  root.SetPosition({0, 2, 0});
  root.Add<RigidBody>().SetFreezeRotation(true);
  auto& rootHeard = root.Add<Recorder>();
  SceneObject& left = world().Create("left", &root);
  left.SetLocalPosition({-1, 0, 0});
  left.SetLayer(3);
  left.Add<SphereCollider>().SetRadius(0.25f);
  SceneObject& right = world().Create("right", &root);
  right.SetLocalPosition({1, 0, 0});
  right.SetLayer(5);
  right.Add<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});

  struct Ray {
    const char* name;
    float x;
    std::uint32_t mask;
    const char* expected;
  };
  const Ray rays[] = {
      {"onto the box", 1, LayerBit(5), "right"},
      {"onto the sphere through the box's layer", -1, LayerBit(5), "floor"},
      {"onto the sphere", -1, LayerBit(3), "left"},
      {"between the two", 0, ALL_LAYERS, "floor"},
  };
  for (const Ray& r : rays) {
    SCOPED_TRACE(r.name);
    auto hit = physics().RayCast({r.x, 5, 0}, {0, -1, 0}, 20, r.mask | LayerBit(0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Object().Name(), r.expected);
  }

  run.RunFrames(100);
  EXPECT_NEAR(root.Position().y, 0.25f, 0.01f);
  std::vector<std::string> touched;
  for (const Heard& h : floorHeard.heard) touched.push_back(h.otherName);
  std::sort(touched.begin(), touched.end());
  EXPECT_EQ(touched, (std::vector<std::string>{"left", "right"}));
  EXPECT_EQ(rootHeard.Count("contact"), 2u);

  // A child moved on its body (an animated part) takes its shape along.
  right.SetLocalPosition({1, 1, 0});
  auto hit = physics().RayCast({1, 5, 0}, {0, -1, 0}, 20, LayerBit(5));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, root.Position().y + 1.25f, 1e-3f);
}

TEST_F(PhysicsTest, RestingBodiesWakeWhenTheirSupportGoesOrMoves) {
  SceneObject& shelf = world().Create("shelf");
  shelf.SetPosition({0, 1, 0});
  shelf.Add<BoxCollider>().SetSize({1, 0.1f, 1});
  SceneObject& lift = world().Create("lift");
  lift.SetPosition({3, 1, 0});
  lift.Add<BoxCollider>().SetSize({1, 0.1f, 1});
  Floor();
  SceneObject& a = Piece("a", {0, 1.2f, 0});
  SceneObject& b = Piece("b", {3, 1.2f, 0});
  auto* bodyA = a.Find<RigidBody>();
  auto* bodyB = b.Find<RigidBody>();
  ASSERT_TRUE(run.RunUntil([&] { return bodyA->IsSleeping() && bodyB->IsSleeping(); }, 600));
  EXPECT_NEAR(a.Position().y, 1.15f, 0.01f);

  world().Destroy(shelf);
  lift.SetPosition({3, 0.5f, 0});
  run.RunFrames(100);
  EXPECT_NEAR(a.Position().y, 0.1f, 0.01f);   // fell to the floor
  EXPECT_NEAR(b.Position().y, 0.65f, 0.01f);  // followed the lift down
}

TEST_F(PhysicsTest, ScaledObjectsScaleTheirShapes) {
  SceneObject& box = world().Create("box");
  box.SetPosition({0, 0, 5});
  box.Add<BoxCollider>().SetSize({1, 1, 1});
  auto hit = physics().RayCast({0, 0, 0}, {0, 0, 1}, 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  box.SetLocalScale({1, 1, 4});
  hit = physics().RayCast({0, 0, 0}, {0, 0, 1}, 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 3.0f, 1e-3f);
}

// Moving from one zone straight into the next within a step: the exit comes
// before the enter, so whoever remembers the zone ends with the new one.
TEST_F(PhysicsTest, WithinAStepExitsComeBeforeEnters) {
  for (const char* name : {"B", "A"}) {  // B is made first: the order is not the creation order
    SceneObject& zone = world().Create(name);
    zone.SetPosition({std::string(name) == "A" ? 0.0f : 3.0f, 0, 0});
    zone.Add<BoxCollider>().SetTrigger(true);
  }
  SceneObject& mover = world().Create("mover");
  mover.Add<RigidBody>().SetKinematic(true);
  mover.Add<SphereCollider>().SetRadius(0.2f);
  auto& heard = mover.Add<Recorder>();
  run.RunFrames(2);
  mover.SetPosition({3, 0, 0});
  run.RunFrames(2);
  std::vector<std::string> order;
  for (const Heard& h : heard.heard) order.push_back(h.kind + " " + h.otherName);
  EXPECT_EQ(order, (std::vector<std::string>{"enter A", "exit A", "enter B"}));
}

}  // namespace
}  // namespace engine
