// Cameras: conversions between world, viewport and screen points, rays, and
// which cameras draw in which order and which one is the main camera.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_scene.hpp"

namespace {

using engine::Camera;
using engine::Vec2;
using engine::Vec3;

// Checks the camera's geometry and the scene's camera lists without a window, by running a
// headless engine. Each test builds cameras through the fixture's helper, changes their public
// settings directly, and then queries the camera or the render scene, so a changed setting has to
// show in the next query without a frame in between. Destroying an object is different: it takes
// effect only when the runner steps, which is why the loops pair each destroy with a step.
class CameraTest : public ::testing::Test {
 protected:
  // GoogleTest constructs a new fixture for each test, so cameras, tags and screen size never
  // carry over from one test to the next. The expected pixel values assume that the runner starts
  // with a 1280 by 720 screen.
  engine::HeadlessRunner run;

  // The order of calls matters where cameras tie on depth, because it is also the order in which
  // they become active. The returned reference must not be used after the camera's object is
  // destroyed and the world has stepped.
  Camera& Make(const char* name, Vec3 position, Vec3 euler) {
    auto& o = run.GetWorld().Create(name);
    o.SetPosition(position);
    o.SetEuler(euler);
    return o.Add<Camera>();
  }
};

TEST_F(CameraTest, PointsStraightAheadAndAtTheEdgesOfTheView) {
  Camera& cam = Make("cam", Vec3(0, 0, 0), Vec3(0, 0, 0));
  cam.fieldOfView = 90.0f;
  // Ahead, at the top of a 90 degree view (y = z), at the right (x = z * aspect).
  const float aspect = 1280.0f / 720.0f;
  struct Case {
    Vec3 world, viewport;
  };
  // At 90 degrees half the view's height equals the distance, since tan 45 is 1. At z = 2 the view
  // therefore reaches 2 down and 2 * aspect to the left, which puts the last point in the
  // bottom-left corner, (0, 0).
  for (const Case& c : {Case{Vec3(0, 0, 5), Vec3(0.5f, 0.5f, 5)}, Case{Vec3(0, 5, 5), Vec3(0.5f, 1.0f, 5)},
                        Case{Vec3(5 * aspect, 0, 5), Vec3(1.0f, 0.5f, 5)}, Case{Vec3(-2 * aspect, -2, 2), Vec3(0, 0, 2)}}) {
    const Vec3 v = cam.WorldToViewportPoint(c.world);
    EXPECT_NEAR(glm::distance(v, c.viewport), 0.0f, 1e-4f) << c.world.x << "," << c.world.y << "," << c.world.z;
  }
  EXPECT_NEAR(glm::distance(cam.WorldToScreenPoint(Vec3(0, 5, 5)), Vec3(640, 720, 5)), 0.0f, 1e-2f);
  // Behind the camera: the distance is negative.
  EXPECT_LT(cam.WorldToViewportPoint(Vec3(0, 0, -3)).z, 0.0f);
}

TEST_F(CameraTest, ConversionsRoundTripForTurnedCamerasViewportsAndProjections) {
  struct Setup {
    bool orthographic;
    engine::ViewRect viewport;
    Vec3 position, euler;
  };
  const Setup setups[] = {
      {false, {0, 0, 1, 1}, Vec3(0, 0, 0), Vec3(0, 0, 0)},
      {false, {0.5f, 0.25f, 0.5f, 0.5f}, Vec3(3, 2, -7), Vec3(30, 120, 10)},
      {true, {0, 0, 1, 1}, Vec3(-1, 8, 0), Vec3(90, 0, 0)},
      {true, {0.1f, 0.1f, 0.3f, 0.8f}, Vec3(4, 4, 4), Vec3(-20, 250, 0)},
  };
  const Vec3 points[] = {Vec3(0, 0, 5), Vec3(1.5f, -2, 9), Vec3(-4, 3, 1), Vec3(10, 0.5f, 30)};
  for (const Setup& s : setups) {
    Camera& cam = Make("cam", s.position, s.euler);
    cam.orthographic = s.orthographic;
    cam.orthographicSize = 4.0f;
    cam.viewport = s.viewport;
    for (Vec3 p : points) {
      // The offset is in camera space, so p.z is the expected depth whatever the camera's pose.
      const Vec3 world = s.position + cam.Object().Rotation() * p;  // p in front of the camera
      const Vec3 screen = cam.WorldToScreenPoint(world);
      // Depth is measured along the view axis, not as the straight distance: (10, 0.5, 30) must
      // give 30, though it lies about 31.6 away.
      EXPECT_NEAR(screen.z, p.z, 1e-3f);
      EXPECT_NEAR(glm::distance(cam.ScreenToWorldPoint(screen), world), 0.0f, 2e-3f);
      const Vec3 vp = cam.WorldToViewportPoint(world);
      EXPECT_NEAR(glm::distance(cam.ViewportToScreenPoint(vp), screen), 0.0f, 1e-2f);
      EXPECT_NEAR(glm::distance(cam.ScreenToViewportPoint(screen), vp), 0.0f, 1e-4f);
      // The ray through the point's screen position passes through the point.
      const engine::Ray ray = cam.ScreenPointToRay(Vec2(screen));
      EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
      // With a unit direction this dot product is the distance along the ray to the spot nearest
      // the point, so the next check measures how far the ray misses it.
      const float along = glm::dot(world - ray.origin, ray.direction);
      EXPECT_NEAR(glm::distance(ray.At(along), world), 0.0f, 2e-3f);
    }
    run.GetWorld().Destroy(cam.Object());
    // The step completes the destruction, so the next setup starts without this camera.
    run.Step();
  }
}

TEST_F(CameraTest, ViewportIsClampedToTheTargetAndFollowsARenderTexture) {
  Camera& cam = Make("cam", Vec3(0), Vec3(0));
  cam.viewport = {0.75f, -0.5f, 0.5f, 1.0f};
  // On 1280 by 720 the asked rectangle spans x 960 to 1600 and y -360 to 360; cut to the screen,
  // 320 by 360 pixels remain.
  EXPECT_EQ(cam.PixelRect(), engine::Vec4(960, 0, 320, 360));
  cam.target = engine::MakeRenderTexture("rt", 200, 100);
  cam.viewport = {0, 0, 1, 1};
  EXPECT_EQ(cam.PixelRect(), engine::Vec4(0, 0, 200, 100));
  EXPECT_FLOAT_EQ(cam.Aspect(), 2.0f);
  run.Ctx().SetScreenSize(Vec2(0, 0));  // a minimised window
  // Without its texture the camera measures itself against the screen, now 0 by 0, where a plain
  // width / height would be NaN and fail the check below.
  cam.target.reset();
  EXPECT_GT(cam.Aspect(), 0.0f);
}

TEST_F(CameraTest, DrawOrderMainCameraAndActivation) {
  auto& scene = run.Ctx().GetService<engine::RenderScene>();
  Camera& a = Make("a", Vec3(0), Vec3(0));
  Camera& b = Make("b", Vec3(0), Vec3(0));
  Camera& c = Make("c", Vec3(0), Vec3(0));
  a.depth = 1.0f;
  b.depth = -1.0f;
  c.depth = 1.0f;
  // Lower depth draws first; a and c tie at 1 and keep their activation order.
  EXPECT_EQ(scene.CamerasInDrawOrder(), (std::vector<Camera*>{&b, &a, &c}));
  EXPECT_EQ(Camera::Main(run.Ctx()), nullptr);

  // Tagging c before a shows that the order of tagging does not decide which camera is main.
  c.Object().SetTag("MainCamera");
  a.Object().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(run.Ctx()), &a);  // the first to become active
  a.Object().SetActive(false);
  EXPECT_EQ(Camera::Main(run.Ctx()), &c);
  EXPECT_EQ(scene.CamerasInDrawOrder(), (std::vector<Camera*>{&b, &c}));
  c.SetEnabled(false);
  EXPECT_EQ(Camera::Main(run.Ctx()), nullptr);
  a.Object().SetActive(true);  // back at the end of the activation order
  // Enabling c after a puts it behind a in the activation order. With these two calls swapped, c
  // would come before a and be the main camera.
  c.SetEnabled(true);
  EXPECT_EQ(scene.CamerasInDrawOrder(), (std::vector<Camera*>{&b, &a, &c}));
  EXPECT_EQ(Camera::Main(run.Ctx()), &a);

  run.GetWorld().Destroy(a.Object());
  EXPECT_EQ(Camera::Main(run.Ctx()), &a);  // destruction waits for the end of the frame
  run.Step();
  EXPECT_EQ(Camera::Main(run.Ctx()), &c);
  EXPECT_EQ(scene.Cameras().size(), 2u);
}

TEST_F(CameraTest, SettingsThatAreNotNumbersOrOutOfOrderStillGiveAView) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer, so the cases fit in a
    // constant array.
    void (*spoil)(Camera&);
  };
  const Case cases[] = {
      {"field of view NaN", [](Camera& c) { c.fieldOfView = std::numeric_limits<float>::quiet_NaN(); }},
      {"field of view 0", [](Camera& c) { c.fieldOfView = 0.0f; }},
      {"near NaN", [](Camera& c) { c.nearClip = std::numeric_limits<float>::quiet_NaN(); }},
      {"far before near", [](Camera& c) {
         c.nearClip = 10.0f;
         c.farClip = 1.0f;
       }},
      {"orthographic size 0", [](Camera& c) {
         c.orthographic = true;
         c.orthographicSize = 0.0f;
       }},
      {"viewport NaN", [](Camera& c) { c.viewport = {std::numeric_limits<float>::quiet_NaN(), 0, 1, 1}; }},
      {"empty viewport", [](Camera& c) { c.viewport = {0.5f, 0.5f, 0, 0}; }},
  };
  auto finite = [](const engine::Mat4& m) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (!std::isfinite(m[i][j])) return false;
    return true;
  };
  for (const Case& c : cases) {
    Camera& cam = Make("cam", Vec3(0), Vec3(0));
    c.spoil(cam);
    EXPECT_TRUE(finite(cam.ProjectionMatrix())) << c.what;
    // A comparison with NaN is false, so this also fails if either plane is not a number.
    EXPECT_LT(cam.NearPlane(), cam.FarPlane()) << c.what;
    const Vec3 p = cam.ScreenToWorldPoint(Vec3(10, 10, 5));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.what;
    const engine::Ray r = cam.ScreenPointToRay(Vec2(10, 10));
    EXPECT_NEAR(glm::length(r.direction), 1.0f, 1e-4f) << c.what;
    run.GetWorld().Destroy(cam.Object());
    run.Step();
  }
}

TEST_F(CameraTest, CullingMaskSelectsLayers) {
  Camera& cam = Make("cam", Vec3(0), Vec3(0));
  cam.cullingMask = 1u << 31;
  EXPECT_TRUE(cam.DrawsLayer(31));
  EXPECT_FALSE(cam.DrawsLayer(0));
  // Both 32 and -1 are outside the mask's bits, and shifting a 32-bit value by them is undefined.
  // If the count merely wrapped modulo 32, -1 would become 31, the very bit set here, and the
  // layer would wrongly count as drawn.
  EXPECT_FALSE(cam.DrawsLayer(32));
  EXPECT_FALSE(cam.DrawsLayer(-1));
}

}  // namespace
