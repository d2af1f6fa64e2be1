// The OpenGL renderer, drawn into an offscreen framebuffer of a hidden window
// (label "window"; skipped without a display): what lands on which pixels,
// batching, shadows, transparency, render textures, image effects, viewports,
// the overlay, and bad input that must not break a frame.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/directional_light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_scene.hpp"
#include "engine/render/screen_overlay.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/gl/renderer.hpp"
#include "gl_window.hpp"

namespace {

using engine::Color;
using engine::MaterialPtr;
using engine::Picture;
using engine::Vec2;
using engine::Vec3;
using engine::gl::GlProfile;
using engine::gl::Renderer;

constexpr int W = 160, H = 120;

// Channel distance between a pixel and a colour, 0 ... 255.
int Distance(Color a, Color b) {
  const float d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
  return static_cast<int>(d * 255.0f + 0.5f);
}
float Brightness(Color c) { return (c.r + c.g + c.b) / 3.0f; }
// Pixel at (x, y) with y counted from the bottom, as screen points are.
Color At(const Picture& p, int x, int yUp) { return p.At(x, p.height - 1 - yUp); }

class RendererTest : public ::testing::TestWithParam<GlProfile> {
 protected:
  void SetUp() override {
    window_ = std::make_unique<testing_gl::GlWindow>(W, H, GetParam());
    if (!window_->Available()) GTEST_SKIP() << window_->Reason();
    run_.Ctx().SetScreenSize(Vec2(W, H));
    renderer_ = &run_.Ctx().GetService<Renderer>();
    ASSERT_TRUE(renderer_->Init(GetParam()));
    renderer_->SetTargetFramebuffer(window_->Framebuffer());
    renderer_->SetShadowMapSize(1024);
  }
  void TearDown() override {
    if (renderer_) renderer_->Shutdown();
  }

  engine::Camera& MakeCamera(Vec3 position, Vec3 target, Color clear = Color(0, 0, 0, 1)) {
    auto& o = run_.GetWorld().Create("camera");
    o.SetPosition(position);
    o.LookAt(target, std::abs(glm::normalize(target - position).y) > 0.99f ? engine::FORWARD : engine::UP);
    auto& cam = o.Add<engine::Camera>();
    cam.clearColor = clear;
    return cam;
  }
  engine::MeshRenderer& AddMesh(engine::Mesh mesh, Vec3 position, MaterialPtr material) {
    auto& o = run_.GetWorld().Create(mesh.name);
    o.SetPosition(position);
    return o.Add<engine::MeshRenderer>(engine::ShareMesh(std::move(mesh)), std::move(material));
  }
  engine::DirectionalLight& AddSun(Vec3 euler) {
    auto& o = run_.GetWorld().Create("sun");
    o.SetEuler(euler);
    return o.Add<engine::DirectionalLight>();
  }
  static MaterialPtr Flat(Color c) {
    auto m = engine::MakeMaterial("flat", c);
    m->lit = false;
    return m;
  }
  Picture Frame() {
    run_.Step();
    return renderer_->ReadPixels();
  }

  std::unique_ptr<testing_gl::GlWindow> window_;
  engine::HeadlessRunner run_;
  Renderer* renderer_ = nullptr;
};

TEST_P(RendererTest, ClearsWithoutCamerasAndDrawsAFlatBoxWhereItIs) {
  Picture empty = Frame();
  ASSERT_EQ(empty.width, W);
  ASSERT_EQ(empty.height, H);
  EXPECT_EQ(Distance(At(empty, W / 2, H / 2), Color(0, 0, 0)), 0);

  MakeCamera(Vec3(0, 0, -5), Vec3(0));
  const Color red(0.9f, 0.1f, 0.1f);
  // A box seen from -Z, shifted right and up in the view: +X is right, +Y up.
  AddMesh(engine::shapes::Box(Vec3(1.0f)), Vec3(1.2f, 0.8f, 0), Flat(red));
  const Picture p = Frame();
  engine::Camera* cam = run_.Ctx().GetService<engine::RenderScene>().Cameras().front();
  const Vec3 s = cam->WorldToScreenPoint(Vec3(1.2f, 0.8f, -0.5f));
  EXPECT_GT(s.x, W / 2);
  EXPECT_GT(s.y, H / 2);
  EXPECT_LE(Distance(At(p, static_cast<int>(s.x), static_cast<int>(s.y)), red), 2);
  EXPECT_LE(Distance(At(p, W / 4, H / 4), Color(0, 0, 0)), 0);  // the opposite quarter is empty
  EXPECT_EQ(renderer_->LastFrameStats().drawCalls, 1);
}

TEST_P(RendererTest, RenderersSharingMeshAndMaterialDrawTogether) {
  MakeCamera(Vec3(0, 12, -0.01f), Vec3(0));
  AddSun(Vec3(60, 30, 0));
  auto dark = engine::MakeMaterial("dark", Color(0.2f, 0.1f, 0.05f));
  auto light = engine::MakeMaterial("light", Color(0.9f, 0.8f, 0.6f));
  auto square = engine::ShareMesh(engine::shapes::Box(Vec3(0.9f, 0.1f, 0.9f)));
  for (int row = 0; row < 10; ++row) {
    for (int col = 0; col < 10; ++col) {
      auto& o = run_.GetWorld().Create("square");
      o.SetPosition(Vec3(col - 4.5f, 0, row - 4.5f));
      o.Add<engine::MeshRenderer>(square, (row + col) % 2 ? light : dark);
    }
  }
  const Picture p = Frame();
  const auto& stats = renderer_->LastFrameStats();
  EXPECT_EQ(stats.drawCalls - stats.shadowDrawCalls, 2);
  EXPECT_EQ(stats.shadowDrawCalls, 1);
  EXPECT_EQ(stats.instances, 100);
  EXPECT_EQ(stats.triangles, 100 * 12 * 2);  // drawn and shadowed
  // Squares (0,0) and (0,1) of the board: one dark, one light.
  engine::Camera* cam = run_.Ctx().GetService<engine::RenderScene>().Cameras().front();
  const Vec3 a = cam->WorldToScreenPoint(Vec3(-4.5f, 0.05f, -4.5f));
  const Vec3 b = cam->WorldToScreenPoint(Vec3(-3.5f, 0.05f, -4.5f));
  EXPECT_GT(Brightness(At(p, static_cast<int>(b.x), static_cast<int>(b.y))),
            Brightness(At(p, static_cast<int>(a.x), static_cast<int>(a.y))) + 0.3f);

  // A tint per renderer does not split the batch.
  run_.Ctx().GetService<engine::RenderScene>().MeshRenderers()[5]->tint = Color(1, 0, 0);
  Frame();
  EXPECT_EQ(renderer_->LastFrameStats().drawCalls - renderer_->LastFrameStats().shadowDrawCalls, 2);
}

TEST_P(RendererTest, BoxCastsASoftShadowOnTheFloor) {
  MakeCamera(Vec3(0, 10, -0.01f), Vec3(0), Color(0, 0, 1));
  // Down and towards +Z at 45 degrees: the shadow of a box 2 units up falls
  // 2 units along +Z, beside the box as seen from above.
  auto& sun = AddSun(Vec3(45, 0, 0));
  sun.shadowStrength = 1.0f;
  sun.shadowSoftness = 0.3f;
  run_.Ctx().GetService<engine::RenderScene>().ambient = Color(0.2f, 0.2f, 0.2f);
  auto floor = engine::MakeMaterial("floor", Color(0.8f, 0.8f, 0.8f));
  floor->specular = 0.0f;
  AddMesh(engine::shapes::Plane(Vec2(8.0f)), Vec3(0), floor);
  AddMesh(engine::shapes::Box(Vec3(1.0f)), Vec3(2.0f, 2.0f, 0), engine::MakeMaterial("box", Color(0.1f, 0.6f, 0.1f)));
  engine::Camera* cam = run_.Ctx().GetService<engine::RenderScene>().Cameras().front();
  const Picture p = Frame();
  const Vec3 shadowed = cam->WorldToScreenPoint(Vec3(2.0f, 0.0f, 2.0f));
  const Vec3 open = cam->WorldToScreenPoint(Vec3(-2.0f, 0.0f, 2.0f));
  const float inShadow = Brightness(At(p, static_cast<int>(shadowed.x), static_cast<int>(shadowed.y)));
  const float inLight = Brightness(At(p, static_cast<int>(open.x), static_cast<int>(open.y)));
  EXPECT_LT(inShadow, inLight * 0.5f) << inShadow << " vs " << inLight;
  EXPECT_GT(inShadow, 0.05f);  // ambient still reaches it

  // Soft: across the shadow's edge the floor goes from dark to light over more than one pixel.
  const int y = static_cast<int>(shadowed.y);
  const int edge = static_cast<int>(cam->WorldToScreenPoint(Vec3(2.5f, 0.0f, 2.0f)).x);
  int between = 0;
  for (int x = edge - 4; x <= edge + 4; ++x) {
    const float v = Brightness(At(p, x, y));
    if (v > inShadow + 0.03f && v < inLight - 0.03f) ++between;
  }
  EXPECT_GE(between, 2);

  // A caster far away makes the casters' sphere huge and each texel coarse;
  // a shadow distance keeps the shadow near the camera sharp and in place.
  AddMesh(engine::shapes::Box(Vec3(1.0f)), Vec3(3000, 0, 3000), engine::MakeMaterial("far", Color(1, 1, 1)));
  sun.shadowDistance = 8.0f;
  const Picture far = Frame();
  EXPECT_LT(Brightness(At(far, static_cast<int>(shadowed.x), static_cast<int>(shadowed.y))), inLight * 0.5f);
  EXPECT_NEAR(Brightness(At(far, static_cast<int>(open.x), static_cast<int>(open.y))), inLight, 0.02f);

  // A renderer that does not receive shadows is lit fully.
  run_.Ctx().GetService<engine::RenderScene>().MeshRenderers()[0]->receiveShadows = false;
  const Picture q = Frame();
  EXPECT_GT(Brightness(At(q, static_cast<int>(shadowed.x), static_cast<int>(shadowed.y))), inLight * 0.9f);
}

TEST_P(RendererTest, TransparentSurfacesBlendFarthestFirst) {
  MakeCamera(Vec3(0, 0, -5), Vec3(0), Color(0, 0, 0));
  auto red = Flat(Color(1, 0, 0, 0.5f));
  red->blend = engine::BlendMode::Transparent;
  auto green = Flat(Color(0, 1, 0, 0.5f));
  green->blend = engine::BlendMode::Transparent;
  // Added near first: sorting must still draw the far (green) one first.
  auto& nearQuad = AddMesh(engine::shapes::Box(Vec3(2, 2, 0.01f)), Vec3(0, 0, -1), red);
  AddMesh(engine::shapes::Box(Vec3(2, 2, 0.01f)), Vec3(0, 0, 1), green);
  const Picture p = Frame();
  // Over black: green at half, then red at half over it: (0.5, 0.25, 0).
  EXPECT_LE(Distance(At(p, W / 2, H / 2), Color(0.5f, 0.25f, 0.0f)), 4);
  EXPECT_EQ(At(p, W / 2, H / 2).a, 1.0f);
  // Moving the near one behind flips the order.
  nearQuad.Object().SetPosition(Vec3(0, 0, 2));
  const Picture q = Frame();
  EXPECT_LE(Distance(At(q, W / 2, H / 2), Color(0.25f, 0.5f, 0.0f)), 4);
}

TEST_P(RendererTest, TexturesAndAMissingOrBadTextureDrawsTheFlatColour) {
  MakeCamera(Vec3(0, 0, -3), Vec3(0));
  // Left half of the picture blue, right half yellow (x in the picture).
  Picture pic("halves", 8, 1);
  for (int x = 0; x < 8; ++x) pic.Set(x, 0, x < 4 ? Color(0, 0, 1) : Color(1, 1, 0));
  auto textured = Flat(Color(1, 1, 1));
  textured->texture = engine::Share(pic);
  auto bad = Flat(Color(0, 1, 0));
  Picture broken("broken", 4, 4);
  broken.pixels.resize(3);  // not width * height * 4 bytes
  bad->texture = engine::Share(broken);
  // A plane faces +Y: turn it to face the camera at -Z.
  auto& a = AddMesh(engine::shapes::Plane(Vec2(1.0f)), Vec3(-0.8f, 0, 0), textured);
  a.Object().SetEuler(Vec3(-90, 0, 0));
  auto& b = AddMesh(engine::shapes::Plane(Vec2(1.0f)), Vec3(0.8f, 0, 0), bad);
  b.Object().SetEuler(Vec3(-90, 0, 0));
  const Picture p = Frame();
  engine::Camera* cam = run_.Ctx().GetService<engine::RenderScene>().Cameras().front();
  const Vec3 aLeft = cam->WorldToScreenPoint(Vec3(-1.1f, 0, 0)), aRight = cam->WorldToScreenPoint(Vec3(-0.5f, 0, 0));
  const Vec3 bMid = cam->WorldToScreenPoint(Vec3(0.8f, 0, 0));
  const Color left = At(p, static_cast<int>(aLeft.x), static_cast<int>(aLeft.y));
  const Color right = At(p, static_cast<int>(aRight.x), static_cast<int>(aRight.y));
  EXPECT_LE(Distance(left, Color(0, 0, 1)), 8);  // u runs along +X, as seen from -Z
  EXPECT_GT(Distance(left, right), 200);  // the two halves show
  EXPECT_LE(Distance(At(p, static_cast<int>(bMid.x), static_cast<int>(bMid.y)), Color(0, 1, 0)), 2);
  bool warned = false;
  for (const auto& r : run_.Logged().Records()) warned |= r.text.find("'broken'") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_P(RendererTest, CamerasDrawIntoTheirViewportsByDepth) {
  auto& left = MakeCamera(Vec3(0, 0, -5), Vec3(0), Color(1, 0, 0));
  auto& right = MakeCamera(Vec3(0, 0, -5), Vec3(0), Color(0, 0, 1));
  left.viewport = {0, 0, 0.5f, 1};
  right.viewport = {0.5f, 0, 0.5f, 1};
  auto& overlay = MakeCamera(Vec3(0, 0, -5), Vec3(0), Color(0, 1, 0));
  overlay.viewport = {0.4f, 0.4f, 0.2f, 0.2f};
  overlay.depth = 1.0f;
  const Picture p = Frame();
  EXPECT_LE(Distance(At(p, 10, 10), Color(1, 0, 0)), 1);
  EXPECT_LE(Distance(At(p, W - 10, 10), Color(0, 0, 1)), 1);
  EXPECT_LE(Distance(At(p, W / 2, H / 2), Color(0, 1, 0)), 1);
  // Drawn first, the small one is overwritten by the halves.
  overlay.depth = -1.0f;
  const Picture q = Frame();
  EXPECT_GT(Distance(At(q, W / 2 + 2, H / 2), Color(0, 1, 0)), 100);
  // A camera that keeps what is behind draws over it.
  overlay.depth = 2.0f;
  overlay.clearMode = engine::ClearMode::DepthOnly;
  const Picture r = Frame();
  EXPECT_LE(Distance(At(r, W / 2 + 2, H / 2), Color(0, 0, 1)), 1);
}

TEST_P(RendererTest, RenderTextureTargetIsReadableAndShownByAMaterial) {
  auto& rtCam = MakeCamera(Vec3(0, 0, -5), Vec3(0), Color(1, 0.5f, 0));
  rtCam.target = engine::MakeRenderTexture("mirror", 32, 16);
  rtCam.cullingMask = 1u << 5;
  EXPECT_TRUE(renderer_->ReadRenderTexture(*rtCam.target).pixels.empty());  // never drawn
  auto& main = MakeCamera(Vec3(0, 0, -3), Vec3(0), Color(0, 0, 0));
  main.cullingMask = ~(1u << 5);
  auto screen = Flat(Color(1, 1, 1));
  screen->renderTexture = rtCam.target;
  auto& quad = AddMesh(engine::shapes::Box(Vec3(2, 2, 0.01f)), Vec3(0), screen);
  (void)quad;
  Frame();
  const Picture shot = Frame();  // the second frame shows what the first drew
  const Picture rt = renderer_->ReadRenderTexture(*rtCam.target);
  ASSERT_EQ(rt.width, 32);
  ASSERT_EQ(rt.height, 16);
  EXPECT_LE(Distance(rt.At(16, 8), Color(1, 0.5f, 0)), 1);
  EXPECT_LE(Distance(At(shot, W / 2, H / 2), Color(1, 0.5f, 0)), 2);
  // Resized, it is made again at the new size.
  rtCam.target->Resize(8, 40);
  rtCam.clearColor = Color(0, 1, 1);
  Frame();
  const Picture resized = renderer_->ReadRenderTexture(*rtCam.target);
  EXPECT_EQ(resized.width, 8);
  EXPECT_EQ(resized.height, 40);
  EXPECT_LE(Distance(resized.At(4, 20), Color(0, 1, 1)), 1);

}

TEST_P(RendererTest, ImageEffectsRunInOrderAndSeeDepth) {
  auto& cam = MakeCamera(Vec3(0, 0, -5), Vec3(0), Color(0.2f, 0.2f, 0.2f));
  cam.effects.push_back(engine::effects::Tint(engine::Vec4(1, 0, 0, 0.5f)));
  const Picture p = Frame();
  EXPECT_LE(Distance(At(p, W / 2, H / 2), Color(0.6f, 0.1f, 0.1f)), 2);

  // Depth: a near box reads darker than a far one, the empty background white.
  cam.effects = {engine::effects::DepthView()};
  cam.farClip = 20.0f;
  cam.nearClip = 0.5f;
  AddMesh(engine::shapes::Box(Vec3(1.0f)), Vec3(-1.5f, 0, -2.0f), Flat(Color(1, 1, 1)));
  AddMesh(engine::shapes::Box(Vec3(1.0f)), Vec3(1.5f, 0, 6.0f), Flat(Color(1, 1, 1)));
  const Picture d = Frame();
  const Vec3 nearPoint = cam.WorldToScreenPoint(Vec3(-1.5f, 0, -2.5f));
  const Vec3 farPoint = cam.WorldToScreenPoint(Vec3(1.5f, 0, 5.5f));
  const float nearValue = At(d, static_cast<int>(nearPoint.x), static_cast<int>(nearPoint.y)).r;
  const float farValue = At(d, static_cast<int>(farPoint.x), static_cast<int>(farPoint.y)).r;
  EXPECT_NEAR(nearValue, (2.5f - 0.5f) / 19.5f, 0.02f);
  EXPECT_NEAR(farValue, (10.5f - 0.5f) / 19.5f, 0.02f);
  EXPECT_GT(At(d, 2, 2).r, 0.98f);

  // A broken effect is reported and skipped; the picture still arrives.
  auto broken = std::make_shared<engine::ImageEffect>();
  broken->name = "broken";
  broken->source = "vec4 Effect(vec2 uv) { return nothing(uv); }";
  cam.effects = {broken};
  const Picture b = Frame();
  EXPECT_LE(Distance(At(b, 2, 2), Color(0.2f, 0.2f, 0.2f)), 1);
  bool reported = false;
  for (const auto& r : run_.Logged().Records()) reported |= r.text.find("image effect 'broken'") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_P(RendererTest, AnEffectReadsAnotherCamerasRenderTextureAndItsDepth) {
  // The background camera draws a box into a render texture with depth; the
  // main camera's effect shows that colour where the depth is near, red elsewhere.
  auto& background = MakeCamera(Vec3(0, 0, -5), Vec3(0), Color(0, 0, 0));
  background.target = engine::MakeRenderTexture("background", W, H, true);
  background.depth = -1.0f;
  background.cullingMask = 1u << 3;
  auto& box = AddMesh(engine::shapes::Box(Vec3(2, 2, 2)), Vec3(0), Flat(Color(0, 1, 0)));
  box.Object().SetLayer(3);
  auto& main = MakeCamera(Vec3(0, 0, -5), Vec3(0), Color(0, 0, 1));
  main.cullingMask = 1u << 0;
  auto effect = std::make_shared<engine::ImageEffect>();
  effect->name = "composite";
  effect->source = R"(
uniform sampler2D uBackground;
uniform sampler2D uBackgroundDepth;
vec4 Effect(vec2 uv) {
  float d = texture(uBackgroundDepth, uv).r;
  return d < 0.999 ? texture(uBackground, uv) : vec4(1.0, 0.0, 0.0, 1.0);
}
)";
  effect->renderTextures["uBackground"] = background.target;
  effect->renderTextures["uBackgroundDepth"] = background.target;
  main.effects = {effect};
  // A render texture no camera has drawn yet reads as empty: red everywhere,
  // and the effect still lands on the screen.
  background.SetEnabled(false);
  const Picture before = Frame();
  EXPECT_LE(Distance(At(before, W / 2, H / 2), Color(1, 0, 0)), 1);
  background.SetEnabled(true);
  const Picture p = Frame();
  EXPECT_LE(Distance(At(p, W / 2, H / 2), Color(0, 1, 0)), 1);  // the box, through the effect
  EXPECT_LE(Distance(At(p, 3, 3), Color(1, 0, 0)), 1);          // no depth there
}

TEST_P(RendererTest, OverlayQuadsLandOnTheirPixelsAndShareDraws) {
  MakeCamera(Vec3(0, 0, -5), Vec3(0), Color(0, 0, 0));
  auto& overlay = run_.Ctx().GetService<engine::ScreenOverlay>();
  auto pic = engine::Share(Picture::Solid("white", 4, 4, Color(1, 1, 1)));
  overlay.AddSource([&](engine::ScreenOverlay& o) {
    o.Add(engine::OverlayQuad::Rect(engine::Vec4(0, 0, 20, 10), Color(1, 0, 0)));
    o.Add(engine::OverlayQuad::Rect(engine::Vec4(W - 20, H - 10, 20, 10), Color(0, 1, 0)));
    o.Add(engine::OverlayQuad::Rect(engine::Vec4(70, 50, 20, 20), Color(0, 0, 1, 0.5f), pic));
    o.AddClipped(engine::Vec4(100, 0, 50, 50), Color(1, 1, 0), nullptr, engine::Vec4(0, 0, 1, 1),
                 engine::Vec4(100, 0, 10, 10));
  });
  const Picture p = Frame();
  EXPECT_LE(Distance(At(p, 5, 5), Color(1, 0, 0)), 1);           // bottom-left
  EXPECT_LE(Distance(At(p, W - 5, H - 5), Color(0, 1, 0)), 1);   // top-right
  EXPECT_LE(Distance(At(p, 80, 60), Color(0, 0, 0.5f)), 2);      // half blended over black
  EXPECT_EQ(At(p, 80, 60).a, 1.0f);                              // and still opaque
  EXPECT_LE(Distance(At(p, 105, 5), Color(1, 1, 0)), 1);
  EXPECT_LE(Distance(At(p, 115, 5), Color(0, 0, 0)), 1);         // clipped away
  // Flat quads join the picture's draw.
  EXPECT_EQ(renderer_->LastFrameStats().overlayDrawCalls, 1);
  // A second picture between two uses of the first splits the run in three.
  auto other = engine::Share(Picture::Solid("grey", 2, 2, Color(0.5f, 0.5f, 0.5f)));
  overlay.AddSource([&](engine::ScreenOverlay& o) {
    o.Add(engine::OverlayQuad::Rect(engine::Vec4(0, 100, 10, 10), Color::White(), other));
    o.Add(engine::OverlayQuad::Rect(engine::Vec4(20, 100, 10, 10), Color::White(), pic));
  });
  const Picture q = Frame();
  EXPECT_EQ(renderer_->LastFrameStats().overlayDrawCalls, 3);
  EXPECT_LE(Distance(At(q, 5, 105), Color(0.5f, 0.5f, 0.5f)), 2);
  EXPECT_LE(Distance(At(q, 25, 105), Color(1, 1, 1)), 1);
}

TEST_P(RendererTest, BadMeshesAndMissingPiecesNeverBreakTheFrame) {
  MakeCamera(Vec3(0, 0, -5), Vec3(0), Color(0, 0, 0));
  engine::Mesh bad("bad");
  bad.positions = {Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
  bad.indices = {0, 1, 7};
  bad.RecalculateBounds();
  AddMesh(bad, Vec3(0), Flat(Color(1, 0, 0)));
  auto& noMaterial = AddMesh(engine::shapes::Box(Vec3(1)), Vec3(0), nullptr);  // the default grey
  auto& noMesh = run_.GetWorld().Create("empty").Add<engine::MeshRenderer>();
  (void)noMesh;
  engine::Mesh bare("bare");  // no normals nor uvs: computed on upload
  bare.positions = {Vec3(-3, -1, 0), Vec3(-3, 1, 0), Vec3(-1, -1, 0)};
  bare.indices = {0, 1, 2};
  bare.RecalculateBounds();
  AddMesh(bare, Vec3(0), Flat(Color(0, 1, 1)));
  const Picture p = Frame();
  const Picture q = Frame();  // reported once, not every frame
  int reports = 0;
  for (const auto& r : run_.Logged().Records()) reports += r.text.find("mesh 'bad'") != std::string::npos;
  EXPECT_EQ(reports, 1);
  EXPECT_GT(Brightness(At(q, W / 2, H / 2)), 0.1f);  // the grey box
  (void)noMaterial;
  (void)p;
  EXPECT_EQ(renderer_->LastFrameStats().drawCalls, 2);
}

#if SOBREMESA_RENDER_UI
TEST_P(RendererTest, TextMeshesDrawTheirGlyphsInTheScene) {
  auto& cam = MakeCamera(Vec3(0, 0, -3), Vec3(0), Color(0, 0, 0));
  auto& o = run_.GetWorld().Create("label");
  o.SetPosition(Vec3(0.5f, 0, 0));
  auto& text = o.Add<engine::TextMesh>();
  text.text = "HOLA";
  text.characterSize = 0.6f;
  text.color = Color(1, 1, 0);
  const Picture p = Frame();
  // Yellow pixels around the text's place, none on the far left.
  const Vec3 c = cam.WorldToScreenPoint(Vec3(0.5f, 0, 0));
  int inside = 0, outside = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const Color px = At(p, x, y);
      if (px.r < 0.5f || px.g < 0.5f || px.b > 0.2f) continue;
      (std::abs(x - c.x) < 40 && std::abs(y - c.y) < 20 ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
  // Behind an opaque box it is hidden.
  AddMesh(engine::shapes::Box(Vec3(3, 3, 0.1f)), Vec3(0, 0, -1), Flat(Color(0, 0, 1)));
  const Picture q = Frame();
  EXPECT_LE(Distance(At(q, static_cast<int>(c.x), static_cast<int>(c.y)), Color(0, 0, 1)), 1);
}
#endif

INSTANTIATE_TEST_SUITE_P(Profiles, RendererTest, ::testing::Values(GlProfile::Core33, GlProfile::Es30),
                         [](const ::testing::TestParamInfo<GlProfile>& param) {
                           return param.param == GlProfile::Es30 ? std::string("Es30") : std::string("Core33");
                         });

}  // namespace
