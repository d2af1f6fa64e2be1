/*
 * Checks where UI rectangles land on the screen. Each test builds a scene, sets anchors, pivot,
 * position and size on a rectangle, and compares its screen box with figures worked out by hand.
 * Coordinates start at the bottom-left with y going up. The later tests change one influence at a
 * time: the parent, the canvas scale, the object's own scale and rotation, its depth, or the lack
 * of a canvas. Boxes are read straight after a change, with no frame run in between, so the layout
 * has to be current whenever it is asked for.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui_fixture.hpp"

namespace engine {
namespace {

using testing::UiScene;

// Compares the four edges one by one, so a failure shows which edge is off. The tolerance of a
// thousandth of a pixel absorbs float rounding from anchors, scale and rotation.
void ExpectBox(const UiBox& box, Vec2 min, Vec2 max) {
  EXPECT_NEAR(box.min.x, min.x, 1e-3f);
  EXPECT_NEAR(box.min.y, min.y, 1e-3f);
  EXPECT_NEAR(box.max.x, max.x, 1e-3f);
  EXPECT_NEAR(box.max.y, max.y, 1e-3f);
}

struct LayoutCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
  Vec2 min, max;  // expected screen box on the 1280 x 720 canvas
};

TEST(UiLayoutTest, AnchorsPivotAndStretchPlaceTheRectangle) {
  // The size is the span between the anchors plus sizeDelta, and the pivot is the point of the
  // rectangle that is placed at the anchor plus the position. For "bottom strip" the width is 1280
  // - 100 = 1180 and the height 0 + 40. The pivot sits at x = 640, y = 0 + 10, which gives x from
  // 640 - 590 = 50 to 1230 and y from 10 to 50.
  const LayoutCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335}, {690, 385}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1170, 660}, {1270, 710}},
      {"pivot at the bottom-right", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {0, 0}, {100, 50}, {540, 360}, {640, 410}},
      {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {1280, 720}},
      {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20}, {1270, 700}},
      {"stretch shifted", {0, 0}, {1, 1}, {0.5f, 0.5f}, {5, -5}, {-20, -40}, {15, 15}, {1275, 695}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-100, 40}, {50, 10}, {1230, 50}},
      {"right half", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {640, 0}, {1280, 720}},
  };
  UiScene scene;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rectangles of earlier cases stay on the canvas. They are siblings, and a sibling has no
    // influence on the box being checked.
    auto& rect = scene.run.GetWorld().Create(c.name, &scene.canvasObject).Add<UiRect>();
    rect.anchorMin = c.anchorMin;
    rect.anchorMax = c.anchorMax;
    rect.pivot = c.pivot;
    rect.anchoredPosition = c.position;
    rect.sizeDelta = c.sizeDelta;
    ExpectBox(rect.ScreenBounds(), c.min, c.max);
    // Size() is in canvas units. It can be compared with the pixel box here because this canvas
    // has a scale of 1.
    EXPECT_NEAR(rect.Size().x, c.max.x - c.min.x, 1e-3f);
  }
}

TEST(UiLayoutTest, ChildrenAreLaidOutInTheirParentsRectangle) {
  UiScene scene;
  SceneObject& panel = scene.Box("Panel", {100, 100}, {200, 100});
  auto& child = scene.run.GetWorld().Create("Child", &panel).Add<UiRect>();
  // The panel covers x from 100 to 300, so anchors at 0.5 and 1 give the right half, 200 to 300.
  // With a zero sizeDelta the child fills exactly the span between its anchors.
  child.anchorMin = {0.5f, 0.0f};
  child.anchorMax = {1.0f, 1.0f};
  child.sizeDelta = {0, 0};
  ExpectBox(child.ScreenBounds(), {200, 100}, {300, 200});

  // An object without a rectangle passes its parent's on.
  SceneObject& plain = scene.run.GetWorld().Create("Plain", &panel);
  auto& grandChild = scene.run.GetWorld().Create("GrandChild", &plain).Add<UiRect>();
  grandChild.Stretch();
  ExpectBox(grandChild.ScreenBounds(), {100, 100}, {300, 200});

  // Moving the parent moves the children.
  panel.Find<UiRect>()->anchoredPosition = {0, 0};
  ExpectBox(child.ScreenBounds(), {100, 0}, {200, 100});
}

// One call of ScaleFor: the two sizes, the mode, the weight given to height against width, and the
// factor that should come out.
struct ScaleCase {
  const char* name;
  Vec2 screen, reference;
  UiScaleMode mode;
  float heightWeight;
  float expected;
};

TEST(UiLayoutTest, CanvasScaleFollowsTheScreenSize) {
  // Blend takes a weighted geometric mean of the width and height ratios. For "wide and short"
  // these are 2 and 0.5, and their even blend is 1, where a plain average would give 1.25. Fit
  // takes the smaller ratio and Fill the larger. A screen or reference size that yields no usable
  // ratio gives 1, so a minimised window does not collapse the layout.
  const ScaleCase cases[] = {
      {"reference size", {1280, 720}, {1280, 720}, UiScaleMode::Blend, 0.0f, 1.0f},
      {"double size", {2560, 1440}, {1280, 720}, UiScaleMode::Blend, 0.0f, 2.0f},
      {"taller, by width", {1280, 1440}, {1280, 720}, UiScaleMode::Blend, 0.0f, 1.0f},
      {"taller, by height", {1280, 1440}, {1280, 720}, UiScaleMode::Blend, 1.0f, 2.0f},
      {"taller, blended", {1280, 1440}, {1280, 720}, UiScaleMode::Blend, 0.5f, std::sqrt(2.0f)},
      {"wide and short, blended", {2560, 360}, {1280, 720}, UiScaleMode::Blend, 0.5f, 1.0f},
      {"weight out of range clamps", {1280, 1440}, {1280, 720}, UiScaleMode::Blend, 7.0f, 2.0f},
      {"fit", {1280, 1440}, {1280, 720}, UiScaleMode::Fit, 0.0f, 1.0f},
      {"fill", {1280, 1440}, {1280, 720}, UiScaleMode::Fill, 0.0f, 2.0f},
      {"constant", {999, 111}, {1280, 720}, UiScaleMode::Constant, 0.0f, 1.5f},
      {"minimised window", {0, 0}, {1280, 720}, UiScaleMode::Blend, 0.0f, 1.0f},
      {"no reference", {1280, 720}, {0, 720}, UiScaleMode::Fit, 0.0f, 1.0f},
      {"non-finite reference", {1280, 720}, {NAN, 720}, UiScaleMode::Fill, 0.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is the constant factor. Only the Constant row may return 1.5, which shows
    // that the other modes ignore it.
    EXPECT_NEAR(UiCanvas::ScaleFor(c.screen, c.reference, c.mode, c.heightWeight, 1.5f), c.expected, 1e-4f);
  }
  // A negative constant factor is refused and replaced by 1.
  EXPECT_FLOAT_EQ(UiCanvas::ScaleFor({10, 10}, {10, 10}, UiScaleMode::Constant, 0.0f, -2.0f), 1.0f);
}

TEST(UiLayoutTest, ScaledCanvasMapsCanvasUnitsToPixels) {
  UiScene scene;
  scene.run.Ctx().SetScreenSize({2560, 1440});
  EXPECT_FLOAT_EQ(scene.canvas.ScaleFactor(), 2.0f);
  auto& corner = scene.run.GetWorld().Create("Corner", &scene.canvasObject).Add<UiRect>();
  corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
  corner.anchoredPosition = {-10, 0};
  corner.sizeDelta = {100, 50};
  // At scale 2 both offsets and sizes double. The right edge is 2560 - 2 * 10 = 2540, and the box
  // is 200 x 100 pixels.
  ExpectBox(corner.ScreenBounds(), {2340, 1340}, {2540, 1440});

  // A screen of another shape keeps the corner anchored to the corner.
  scene.run.Ctx().SetScreenSize({1280, 1440});
  // The width is back at 1280, so the scale is 1 and the box is 100 x 50 again, while the top edge
  // follows the new height of 1440.
  ExpectBox(corner.ScreenBounds(), {1170, 1390}, {1270, 1440});
  ExpectBox(scene.canvas.Frame().local, {0, 0}, {1280, 1440});
}

TEST(UiLayoutTest, ObjectScaleAndRotationTurnAroundThePivot) {
  UiScene scene;
  auto& rect = scene.run.GetWorld().Create("Box", &scene.canvasObject).Add<UiRect>();
  rect.sizeDelta = {100, 50};  // centred at (640, 360)
  // The box spans (590, 335) to (690, 385). The first point is inside, the second is above the top
  // edge. After the quarter turn below, the two answers swap.
  EXPECT_TRUE(rect.ContainsScreenPoint({680, 360}));
  EXPECT_FALSE(rect.ContainsScreenPoint({640, 400}));

  rect.Object().SetLocalScale({2, 2, 1});
  ExpectBox(rect.ScreenBounds(), {540, 310}, {740, 410});
  // The layout size does not include the object's scale.
  EXPECT_FLOAT_EQ(rect.Size().x, 100.0f);

  // The scale is reset first, so that the next box shows the rotation alone: 50 wide and 100 tall
  // around the same centre.
  rect.Object().SetLocalScale({1, 1, 1});
  rect.Object().SetLocalEuler({0, 0, 90});
  ExpectBox(rect.ScreenBounds(), {615, 310}, {665, 410});
  EXPECT_TRUE(rect.ContainsScreenPoint({640, 400}));
  EXPECT_FALSE(rect.ContainsScreenPoint({680, 360}));

  // A zero scale leaves nothing to hit.
  rect.Object().SetLocalScale({0, 1, 1});
  EXPECT_FALSE(rect.ContainsScreenPoint({640, 360}));
}

TEST(UiLayoutTest, AnchoredPositionIn3DKeepsTheDepthOnTheObject) {
  UiScene scene;
  auto& rect = scene.run.GetWorld().Create("Box", &scene.canvasObject).Add<UiRect>();
  rect.SetAnchoredPosition3D({12, -7, 3});
  EXPECT_EQ(rect.anchoredPosition, Vec2(12, -7));
  EXPECT_FLOAT_EQ(rect.Object().LocalPosition().z, 3.0f);
  EXPECT_EQ(rect.AnchoredPosition3D(), Vec3(12, -7, 3));
  // The local x and y are not part of the layout.
  rect.Object().SetLocalPosition({500, 500, 3});
  // No size or anchors were set, so this also pins the defaults: 100 x 100, centred. The centre is
  // (640 + 12, 360 - 7) = (652, 353), and half the size to each side gives the box.
  ExpectBox(rect.ScreenBounds(), {602, 303}, {702, 403});
}

TEST(UiLayoutTest, RectangleOutsideACanvasUsesTheScreen) {
  UiScene scene;
  auto& rect = scene.run.GetWorld().Create("Loose").Add<UiRect>();
  rect.Stretch();
  ExpectBox(rect.ScreenBounds(), {0, 0}, {1280, 720});
  // A rectangle on the canvas object itself is the canvas.
  auto& own = scene.canvasObject.Add<UiRect>();
  own.sizeDelta = {10, 10};
  ExpectBox(own.ScreenBounds(), {0, 0}, {1280, 720});
}

}  // namespace
}  // namespace engine
