/*
 * Assembles a lit demonstration scene in code: BuildShowcase makes the room, table and board, then
 * a sun, then a camera whose SlowOrbit component works out its place from the clock in every
 * LateTick. The UI panel comes last because its PanelLogic needs that SlowOrbit: the slider writes
 * degreesPerSecond into it and the next LateTick uses the new value. Heights build up from
 * TABLE_TOP and BOARD_TOP, so parts that touch depend on each other's thickness. The panel, and
 * the click sound inside it, are compiled in only when their macros are set.
 */
#include "scenes/showcase.hpp"

#include <cmath>
#include <cstdint>

#include "engine/core/scene_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/directional_light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_scene.hpp"
#if SOBREMESA_SHOWCASE_UI
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_slider.hpp"
#include "engine/ui/ui_text.hpp"
#endif
#if SOBREMESA_SHOWCASE_AUDIO
#include "engine/audio/audio_player.hpp"
#include "engine/audio/synth.hpp"
#endif

namespace sobremesa::scenes {

using engine::Color;
using engine::Vec3;

namespace showcase {

// The ten squares are centred on the origin: index 4.5 would be the middle, so row 0 lies at z =
// -0.225 and row 9 at z = 0.225. The height is that of the top face, so a caller adds or subtracts
// half a part's thickness to stand it on the square or sink it below.
engine::Vec3 SquareCenter(int row, int column) {
  // Row 0 is the near side (towards -Z), column 0 on the left (-X).
  return Vec3((static_cast<float>(column) - 4.5f) * SQUARE, BOARD_TOP, (static_cast<float>(row) - 4.5f) * SQUARE);
}

}  // namespace showcase

namespace {

using namespace showcase;

// Circles a point slowly, looking at it.
class SlowOrbit : public engine::Component {
 public:
  Vec3 center{0.0f};
  float radius = 1.0f;
  float height = 0.6f;
  float degreesPerSecond = ORBIT_DEGREES_PER_SECOND;
  // Angle at clock time 0, where 0 is the +Z side and 90 the +X side. 200 gives sin = -0.34 and
  // cos = -0.94, so the view starts from the near side, a little to the left.
  float startDegrees = 200.0f;
  float lookAside = 0.0f;  // looks this far to the left of the centre, so it sits right of the view's middle

  // Placing it here too gives the object its pose before the first LateTick.
  void OnStarted() override { Place(); }
  void LateTick() override { Place(); }

 private:
  void Place() {
    // The angle comes from the total clock time, not from a sum of frame steps, so the frame rate
    // has no effect on it. At 10 s and 4 degrees per second it is 200 + 40 = 240.
    const float a = glm::radians(startDegrees + degreesPerSecond * static_cast<float>(GetClock().Time()));
    Object().SetPosition(center + Vec3(std::sin(a) * radius, height, std::cos(a) * radius));
    Object().LookAt(center);
    // Right() has to be read after the first LookAt, so that the sideways shift is measured in the
    // view facing the centre. Only the aim changes; the position stays on the circle.
    if (lookAside != 0.0f) Object().LookAt(center - Object().Right() * lookAside);
  }
};

// A cheap repeatable noise for the wood's grain.
float Hash(int x, int y) {
  // Unsigned arithmetic makes the overflow wrap in a defined way and lets negative coordinates
  // through. The low 16 bits divided by 65535 give a value from 0 to 1 inclusive, and the same (x,
  // y) gives the same value on every run.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}
// Blends the hashes of the four surrounding whole-number corners. floor, unlike a plain cast,
// rounds negative input down too, which keeps fx and fy in 0 ... 1.
float Noise(float x, float y) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  // These weights have zero slope at 0 and 1, so neighbouring cells join without visible creases.
  const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
  const float a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
  // Check at the corners: sx = sy = 0 leaves a, and sx = sy = 1 gives a + (b - a) + (c - a) + (a -
  // b - c + d) = d.
  return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

// Paints the grain pixel by pixel as a blend between the early and late wood colours. The noise is
// repeatable, so the picture is the same each time.
engine::PicturePtr WoodPicture() {
  constexpr int SIDE = 256;
  engine::Picture wood("wood", SIDE, SIDE);
  const Color early(0.55f, 0.35f, 0.18f), late(0.38f, 0.22f, 0.10f);
  for (int y = 0; y < SIDE; ++y) {
    for (int x = 0; x < SIDE; ++x) {
      const float u = static_cast<float>(x) / SIDE, v = static_cast<float>(y) / SIDE;
      // Rings along the plank, bent by noise.
      const float warp = Noise(u * 6.0f, v * 1.5f) * 2.5f + Noise(u * 23.0f, v * 3.0f) * 0.4f;
      // Without warp this makes 14 full waves over v, scaled to 0 ... 1. Warp can reach 2.9, which
      // shifts a ring by almost three ring widths.
      const float ring = 0.5f + 0.5f * std::sin((v * 14.0f + warp) * 6.2831853f);
      const float fibre = Noise(u * 90.0f, v * 4.0f) * 0.15f;
      // The cube keeps the dark bands narrow: ring = 0.5 adds only 0.125 * 0.8 = 0.1. The largest
      // weight is 0.8 + 0.15 = 0.95, so the blend stays between the two colours.
      wood.Set(x, y, engine::Lerp(early, late, std::pow(ring, 3.0f) * 0.8f + fibre));
    }
  }
  return engine::Share(std::move(wood));
}

// The position is relative to the parent, or to the world when the parent is null. The renderer is
// returned so that a caller can still adjust it, as the floor and the squares do to turn their
// shadows off.
engine::MeshRenderer& AddPart(engine::World& world, engine::SceneObject* parent, const char* name, engine::MeshPtr mesh,
                              engine::MaterialPtr material, Vec3 position) {
  auto& o = world.Create(name, parent);
  o.SetLocalPosition(position);
  return o.Add<engine::MeshRenderer>(std::move(mesh), std::move(material));
}

void BuildRoomAndTable(engine::World& world, engine::RenderScene& scene) {
  scene.ambient = Color(0.30f, 0.30f, 0.34f);
  auto floorMaterial = engine::MakeMaterial("floor", Color(0.42f, 0.40f, 0.38f));
  floorMaterial->specular = 0.05f;
  AddPart(world, nullptr, "Floor", engine::ShareMesh(engine::shapes::Plane(engine::Vec2(8.0f), 1)), floorMaterial,
          Vec3(0.0f)).castShadows = false;

  auto wood = engine::MakeMaterial("wood", Color(1.0f, 1.0f, 1.0f));
  wood->texture = WoodPicture();
  wood->textureScale = engine::Vec2(1.0f, 2.0f);
  wood->specular = 0.3f;
  wood->shininess = 40.0f;
  auto& table = world.Create("Table");
  // The slab is 0.05 thick, so its centre goes 0.025 below TABLE_TOP to bring the upper face to
  // exactly that height. Changing the thickness means changing this offset and the leg length.
  AddPart(world, &table, "Top", engine::ShareMesh(engine::shapes::RoundedBox(Vec3(1.4f, 0.05f, 0.9f), 0.02f, 3)), wood,
          Vec3(0.0f, TABLE_TOP - 0.025f, 0.0f));
  // Each leg is 0.70 long and centred at 0.35, so it reaches from the floor at 0 to the underside
  // of the slab at 0.70.
  auto leg = engine::ShareMesh(engine::shapes::Cylinder(0.035f, TABLE_TOP - 0.05f, 16));
  for (int i = 0; i < 4; ++i) {
    // Bit 0 of i picks the side in x and bit 1 the side in z: i = 0 is (-0.6, -0.36) and i = 3 is
    // (0.6, 0.36).
    const float x = (i & 1) ? 0.6f : -0.6f, z = (i & 2) ? 0.36f : -0.36f;
    AddPart(world, &table, "Leg", leg, wood, Vec3(x, (TABLE_TOP - 0.05f) * 0.5f, z));
  }
}

void BuildBoard(engine::World& world) {
  auto& board = world.Create("Board");
  auto frame = engine::MakeMaterial("board frame", Color(0.30f, 0.17f, 0.08f));
  frame->specular = 0.35f;
  // The frame is 0.54 wide against 0.50 for the squares, which leaves a rim of 0.02 on each side.
  // It fills heights 0.75 to 0.77, and the 0.005 thick squares rest on it and end at BOARD_TOP,
  // 0.775.
  AddPart(world, &board, "Frame", engine::ShareMesh(engine::shapes::RoundedBox(Vec3(10.8f * SQUARE, 0.02f, 10.8f * SQUARE), 0.008f, 2)),
          frame, Vec3(0.0f, TABLE_TOP + 0.01f, 0.0f));
  auto light = engine::MakeMaterial("light square", LIGHT_SQUARE);
  auto dark = engine::MakeMaterial("dark square", DARK_SQUARE);
  light->specular = dark->specular = 0.15f;
  // One mesh and two materials serve all hundred squares, so a change to either material shows on
  // every square that uses it.
  auto square = engine::ShareMesh(engine::shapes::Box(Vec3(SQUARE, 0.005f, SQUARE)));
  for (int row = 0; row < 10; ++row) {
    for (int col = 0; col < 10; ++col) {
      // Dark squares have row and column of the same parity.
      const Vec3 c = SquareCenter(row, col) - Vec3(0.0f, 0.0025f, 0.0f);
      AddPart(world, &board, "Square", square, (row % 2 == col % 2) ? dark : light, c).castShadows = false;
    }
  }
  auto lightPiece = engine::MakeMaterial("light piece", LIGHT_PIECE);
  auto darkPiece = engine::MakeMaterial("dark piece", DARK_PIECE);
  lightPiece->specular = darkPiece->specular = 0.6f;
  lightPiece->shininess = darkPiece->shininess = 60.0f;
  auto disc = engine::ShareMesh(engine::shapes::Cylinder(SQUARE * 0.4f, 0.012f, 32));
  auto ring = engine::ShareMesh(engine::shapes::Torus(SQUARE * 0.28f, 0.003f, 32, 8));
  for (int row = 0; row < 10; ++row) {
    // Rows 4 and 5 stay empty. The four rows on each side have five dark squares each, which makes
    // 20 pieces a side.
    if (row == 4 || row == 5) continue;
    for (int col = 0; col < 10; ++col) {
      if (row % 2 != col % 2) continue;
      auto material = row < 4 ? lightPiece : darkPiece;
      auto& piece = world.Create("Piece", &board);
      // The disc is 0.012 high, so raising its centre by 0.006 stands it on the square. The ring
      // below is a child of the piece, and its own 0.006 lifts it to the disc's top face.
      piece.SetLocalPosition(SquareCenter(row, col) + Vec3(0.0f, 0.006f, 0.0f));
      piece.Add<engine::MeshRenderer>(disc, material);
      AddPart(world, &piece, "Ring", ring, material, Vec3(0.0f, 0.006f, 0.0f));
    }
  }
}

#if SOBREMESA_SHOWCASE_UI
// An element at a fixed place of its parent: `anchor` and `pivot` the same
// corner or side, `position` from there, in canvas units.
engine::UiRect& Place(engine::SceneObject& o, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size) {
  auto& rect = o.Add<engine::UiRect>();
  rect.Place(anchor, position, size);
  rect.pivot = anchor;
  return rect;
}

// Anchors the text to the parent's top left corner, so a y further down is more negative: (20,
// -16) is 20 to the right and 16 below that corner.
engine::UiText& AddText(engine::World& world, engine::SceneObject& parent, const char* name, const char* text, float size,
                        engine::Vec2 position, engine::Vec2 box) {
  auto& o = world.Create(name, &parent);
  Place(o, engine::Vec2(0.0f, 1.0f), position, box);
  auto& t = o.Add<engine::UiText>();
  t.text = text;
  t.fontSize = size;
  t.color = Color(0.97f, 0.95f, 0.90f);
  t.wrap = false;
  return t;
}

// Counts the button's clicks on its label, plays the click, and lets the
// slider set how fast the camera circles.
class PanelLogic : public engine::Component {
 public:
  // OnCreated reads the button and slider refs once to connect to them, so they must be filled by
  // then. Each ref is tested with Get() before use, and an empty one is skipped.
  engine::Ref<engine::UiButton> button;
  engine::Ref<engine::UiSlider> slider;
  engine::Ref<engine::UiText> clicksLabel;
  engine::Ref<engine::UiText> speedLabel;
  engine::Ref<SlowOrbit> orbit;
#if SOBREMESA_SHOWCASE_AUDIO
  engine::Ref<engine::AudioPlayer> clickSound;
#endif
  int clicks = 0;

  void OnCreated() override {
    if (auto* b = button.Get()) {
      buttonConnection_ = b->clicked.Connect([this] { Clicked(); });
    }
    if (auto* s = slider.Get()) {
      sliderConnection_ = s->valueChanged.Connect([this](float v) { SpeedChanged(v); });
      // The slider got its value before this connection existed, so no event reports it. This call
      // passes the starting speed to the orbit and fills the label, which is created empty.
      SpeedChanged(s->Value());
    }
  }
  // Both callbacks capture this, so they must be disconnected before the component goes; the
  // button or slider could otherwise call into a destroyed object.
  void OnDestroyed() override {
    buttonConnection_.Disconnect();
    sliderConnection_.Disconnect();
  }

 private:
  void Clicked() {
    ++clicks;
    if (auto* label = clicksLabel.Get()) label->text = "Clics: " + std::to_string(clicks);
#if SOBREMESA_SHOWCASE_AUDIO
    if (auto* sound = clickSound.Get()) sound->Play();
#endif
  }
  void SpeedChanged(float degreesPerSecond) {
    if (auto* o = orbit.Get()) o->degreesPerSecond = degreesPerSecond;
    // Only the label is rounded; the orbit gets the exact value. A speed of 4.6 shows as 5.
    if (auto* label = speedLabel.Get()) label->text = "Giro: " + std::to_string(static_cast<int>(std::lround(degreesPerSecond))) + " °/s";
  }

  engine::Connection buttonConnection_;
  engine::Connection sliderConnection_;
};

void BuildPanel(engine::Context& context, SlowOrbit& orbit) {
  engine::World& world = context.GetWorld();
  auto& canvasObject = world.Create(PANEL_CANVAS);
  auto& canvas = canvasObject.Add<engine::UiCanvas>();
  // The positions and sizes below are in units of this 1280 x 720 canvas, not in screen pixels.
  canvas.referenceResolution = engine::Vec2(1280.0f, 720.0f);
  canvas.scaleMode = engine::UiScaleMode::Fit;

  auto& panel = world.Create("Panel", &canvasObject);
  // Bottom-left, over the table rather than the board.
  Place(panel, engine::Vec2(0.0f, 0.0f), engine::Vec2(24.0f, 24.0f), engine::Vec2(440.0f, 272.0f));
  panel.Add<engine::UiImage>().color = PANEL_COLOR;
  panel.Find<engine::UiImage>()->raycastTarget = false;

  AddText(world, panel, "Latin", LATIN_TEXT, 26.0f, engine::Vec2(20.0f, -16.0f), engine::Vec2(400.0f, 34.0f));
  AddText(world, panel, "Cyrillic", CYRILLIC_TEXT, 26.0f, engine::Vec2(20.0f, -56.0f), engine::Vec2(400.0f, 34.0f));
  AddText(world, panel, "Cjk", CJK_TEXT, 26.0f, engine::Vec2(20.0f, -96.0f), engine::Vec2(400.0f, 34.0f));

  auto& buttonObject = world.Create("Button", &panel);
  Place(buttonObject, engine::Vec2(0.0f, 1.0f), engine::Vec2(20.0f, -146.0f), engine::Vec2(180.0f, 48.0f));
  buttonObject.Add<engine::UiImage>().color = BUTTON_COLOR;
  auto& button = buttonObject.Add<engine::UiButton>();
  button.tints.highlighted = Color(1.3f, 1.3f, 1.3f);
  button.tints.selected = Color(1.2f, 1.2f, 1.2f);
  button.tints.pressed = Color(0.6f, 0.6f, 0.6f);
  auto& buttonLabel = world.Create("Label", &buttonObject);
  buttonLabel.Add<engine::UiRect>().Stretch();
  auto& labelText = buttonLabel.Add<engine::UiText>();
  labelText.text = "Clic";
  labelText.fontSize = 24.0f;
  labelText.horizontal = engine::UiHAlign::Center;
  labelText.vertical = engine::UiVAlign::Middle;
  labelText.color = Color(0.1f, 0.07f, 0.04f);
  auto& clicks = AddText(world, panel, "Clicks", "Clics: 0", 22.0f, engine::Vec2(220.0f, -156.0f), engine::Vec2(200.0f, 30.0f));

  auto& sliderObject = world.Create("Slider", &panel);
  Place(sliderObject, engine::Vec2(0.0f, 1.0f), engine::Vec2(20.0f, -230.0f), engine::Vec2(260.0f, 20.0f));
  sliderObject.Add<engine::UiImage>().color = Color(0.25f, 0.26f, 0.30f);
  auto& slider = sliderObject.Add<engine::UiSlider>();
  slider.tints.highlighted = Color(1.25f, 1.25f, 1.25f);
  slider.tints.selected = Color(1.2f, 1.2f, 1.2f);
  auto& fill = world.Create("Fill", &sliderObject);
  auto& fillRect = fill.Add<engine::UiRect>();
  fillRect.anchorMin = engine::Vec2(0.0f, 0.0f);
  fillRect.anchorMax = engine::Vec2(0.5f, 1.0f);
  fillRect.sizeDelta = engine::Vec2(0.0f);
  fill.Add<engine::UiImage>().color = SLIDER_FILL_COLOR;
  auto& handle = world.Create("Handle", &sliderObject);
  auto& handleRect = handle.Add<engine::UiRect>();
  handleRect.anchorMin = engine::Vec2(0.5f, 0.0f);
  handleRect.anchorMax = engine::Vec2(0.5f, 1.0f);
  handleRect.sizeDelta = engine::Vec2(14.0f, 10.0f);
  handle.Add<engine::UiImage>().color = Color(0.97f, 0.95f, 0.90f);
  slider.fillRect = engine::Ref<engine::UiRect>(&fillRect);
  slider.handleRect = engine::Ref<engine::UiRect>(&handleRect);
  // The range is set first, so that the starting value is placed within 0 ... 30.
  slider.SetRange(0.0f, 30.0f);
  slider.SetValueQuietly(ORBIT_DEGREES_PER_SECOND);
  auto& speed = AddText(world, panel, "Speed", "", 22.0f, engine::Vec2(300.0f, -224.0f), engine::Vec2(130.0f, 30.0f));

  // The refs are assigned after Add, so this relies on OnCreated running later than these
  // assignments.
  auto& logic = panel.Add<PanelLogic>();
  logic.button = engine::Ref<engine::UiButton>(&button);
  logic.slider = engine::Ref<engine::UiSlider>(&slider);
  logic.clicksLabel = engine::Ref<engine::UiText>(&clicks);
  logic.speedLabel = engine::Ref<engine::UiText>(&speed);
  logic.orbit = engine::Ref<SlowOrbit>(&orbit);
#if SOBREMESA_SHOWCASE_AUDIO
  engine::synth::SoundBuilder sound;
  sound.WoodKnock(0.0, engine::synth::Knock{}).Normalize(0.8f);
  auto clip = sound.Build("showcase click");
  auto& player = panel.Add<engine::AudioPlayer>();
  // A clip that cannot be built costs only the sound: the reason is logged as a warning and the
  // rest of the scene is still made.
  if (clip) {
    player.SetClip(clip.clip);
  } else {
    context.GetLog().Warning("showcase: no click sound: ", clip.error);
  }
  logic.clickSound = engine::Ref<engine::AudioPlayer>(&player);
#endif
}
#endif

}  // namespace

void BuildShowcase(engine::Context& context) {
  engine::World& world = context.GetWorld();
  // The context must already provide a RenderScene service, since the ambient light is set on it.
  engine::RenderScene& scene = context.GetService<engine::RenderScene>();
  BuildRoomAndTable(world, scene);
  BuildBoard(world);

  auto& sun = world.Create("Sun");
  sun.SetEuler(Vec3(38.0f, 35.0f, 0.0f));
  auto& light = sun.Add<engine::DirectionalLight>();
  light.color = Color(1.0f, 0.96f, 0.88f);
  light.intensity = 1.1f;
  light.shadowStrength = 0.85f;
  light.shadowSoftness = 0.006f;
  light.shadowDistance = 1.2f;
  light.shadowBias = 0.001f;

  auto& cameraObject = world.Create("Main Camera");
  cameraObject.SetTag(engine::RenderScene::MAIN_CAMERA_TAG);
  auto& camera = cameraObject.Add<engine::Camera>();
  camera.fieldOfView = 40.0f;
  camera.nearClip = 0.05f;
  camera.farClip = 30.0f;
  camera.clearColor = Color(0.10f, 0.11f, 0.14f);
  auto& orbit = cameraObject.Add<SlowOrbit>();
  // SlowOrbit adds its height to this centre, so the camera stands at 0.775 + 0.66 = 1.435, about
  // 1.02 from the middle of the board.
  orbit.center = Vec3(0.0f, BOARD_TOP, 0.0f);
  orbit.radius = 0.78f;
  orbit.height = 0.66f;
  orbit.lookAside = 0.17f;
#if SOBREMESA_SHOWCASE_UI
  BuildPanel(context, orbit);
#endif
}

}  // namespace sobremesa::scenes
