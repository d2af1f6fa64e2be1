#include <gtest/gtest.h>

#include <vector>

#include "engine/camera/virtual_camera.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine::camera {
namespace {

struct Room {
  HeadlessRunner run;
  SceneObject& main = run.GetWorld().Create("Main Camera");
  CameraDirector& director = main.Add<CameraDirector>();

  VirtualCamera& Camera(const char* name, Vec3 at, int priority) {
    SceneObject& o = run.GetWorld().Create(name);
    o.SetPosition(at);
    auto& c = o.Add<VirtualCamera>();
    c.priority = priority;
    return c;
  }
};

TEST(CameraRigTest, TheMainCameraFollowsTheHighestPriority) {
  Room r;
  std::vector<VirtualCamera*> changes;
  r.director.liveChanged.Connect([&](VirtualCamera* c) { changes.push_back(c); });
  VirtualCamera& low = r.Camera("low", {1, 2, 3}, 5);
  VirtualCamera& high = r.Camera("high", {-4, 1, 0}, 20);
  VirtualCamera& middle = r.Camera("middle", {0, 5, -5}, 10);
  r.run.Step();
  EXPECT_EQ(r.director.LiveCamera(), &high);
  EXPECT_EQ(r.main.Position(), Vec3(-4, 1, 0));

  // Raising a priority takes over on the next frame.
  low.priority = 30;
  r.run.Step();
  EXPECT_EQ(r.director.LiveCamera(), &low);
  EXPECT_EQ(r.main.Position(), Vec3(1, 2, 3));

  // A switched-off or inactive camera is no candidate.
  low.SetEnabled(false);
  r.run.Step();
  EXPECT_EQ(r.director.LiveCamera(), &high);
  high.Object().SetActive(false);
  r.run.Step();
  EXPECT_EQ(r.director.LiveCamera(), &middle);

  // Among equal priorities the one that became a candidate last wins.
  high.priority = 10;
  high.Object().SetActive(true);
  r.run.Step();
  EXPECT_EQ(r.director.LiveCamera(), &high);

  // With none left the main camera stays where it was (a destroyed camera
  // goes at the end of the frame).
  r.run.GetWorld().Destroy(high.Object());
  middle.SetEnabled(false);
  r.run.Step();
  r.run.Step();
  EXPECT_EQ(r.director.LiveCamera(), nullptr);
  EXPECT_EQ(r.main.Position(), Vec3(-4, 1, 0));
  EXPECT_EQ(changes, (std::vector<VirtualCamera*>{&high, &low, &high, &middle, &high, nullptr}));
}

TEST(CameraRigTest, LookAtAndFollowTargets) {
  Room r;
  SceneObject& avatar = r.run.GetWorld().Create("avatar");
  avatar.SetPosition({2, 0, 2});
  VirtualCamera& cam = r.Camera("cam", {0, 3, -2}, 10);
  cam.SetLookAtTarget(&avatar);
  cam.lookAtOffset = {0, 1, 0};
  r.run.Step();
  const Vec3 toHead = glm::normalize(Vec3(2, 1, 2) - r.main.Position());
  EXPECT_LT(glm::length(r.main.Forward() - toHead), 1e-5f);
  EXPECT_GT(r.main.Up().y, 0.0f);

  // Following: world offset, then an offset in the target's frame.
  cam.SetFollowTarget(&avatar);
  cam.followOffset = {0, 2, -4};
  avatar.SetPosition({5, 0, 0});
  r.run.Step();
  EXPECT_LT(glm::length(r.main.Position() - Vec3(5, 2, -4)), 1e-5f);
  EXPECT_LT(glm::length(r.main.Forward() - glm::normalize(Vec3(0, -1, 4))), 1e-5f);
  cam.offsetInTargetFrame = true;
  avatar.SetEuler({0, 90, 0});  // the avatar faces +X: behind it is -X
  r.run.Step();
  EXPECT_LT(glm::length(r.main.Position() - Vec3(1, 2, 0)), 1e-5f);

  // A target that goes away leaves the camera where it was.
  r.run.GetWorld().Destroy(avatar);
  r.run.Step();
  r.run.Step();
  EXPECT_EQ(cam.LookAtTarget(), nullptr);
  EXPECT_LT(glm::length(r.main.Position() - Vec3(1, 2, 0)), 1e-5f);

  // A look straight down does not break.
  SceneObject& below = r.run.GetWorld().Create("below");
  below.SetPosition(r.main.Position() - Vec3(0, 3, 0));
  cam.SetLookAtTarget(&below);
  r.run.Step();
  EXPECT_LT(glm::length(r.main.Forward() - Vec3(0, -1, 0)), 1e-4f);
}

TEST(CameraRigTest, ChangesOfCameraBlendOverTheBlendTime) {
  Room r;
  r.run.SetFrameTime(0.1f);
  r.director.blendTime = 1.0f;
  VirtualCamera& a = r.Camera("a", {0, 0, 0}, 10);
  a.fieldOfView = 40.0f;
  r.run.Step();
  EXPECT_FALSE(r.director.Blending());  // the first camera is cut to
  VirtualCamera& b = r.Camera("b", {10, 0, 0}, 20);
  b.Object().SetEuler({0, 90, 0});
  b.fieldOfView = 80.0f;
  r.run.RunFrames(5);  // half the blend: eased half-way
  EXPECT_TRUE(r.director.Blending());
  EXPECT_NEAR(r.main.Position().x, 5.0f, 1e-3f);
  EXPECT_NEAR(r.main.Euler().y, 45.0f, 0.01f);
  EXPECT_NEAR(r.director.FieldOfView(), 60.0f, 1e-3f);
  r.run.RunFrames(2);
  EXPECT_GT(r.main.Position().x, 5.0f);
  EXPECT_LT(r.main.Position().x, 10.0f);
  r.run.RunFrames(3);
  EXPECT_FALSE(r.director.Blending());
  EXPECT_NEAR(r.main.Position().x, 10.0f, 1e-4f);
  // A moving live camera is followed during the blend.
  a.priority = 30;
  r.run.RunFrames(5);
  a.Object().SetPosition({0, 4, 0});
  r.run.RunFrames(5);
  EXPECT_LT(glm::length(r.main.Position() - Vec3(0, 4, 0)), 1e-4f);
}

}  // namespace
}  // namespace engine::camera
