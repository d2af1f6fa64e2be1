/*
 * Tests how a UiSlider stores, reports and shows its value, and how pointer and keys change it.
 * SliderScene builds one slider with its fill and handle on the headless canvas and records each
 * reported value in changes; tests clear that list before the steps they check. Direct calls take
 * effect at once, while scripted input is queued for absolute frame numbers and acts only when
 * those frames are run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui_fixture.hpp"

namespace engine {
namespace {

using testing::UiScene;

// A slider from (100, 100), 200 x 20, with a fill and a handle in a slide
// area that spans it; every valueChanged is recorded.
struct SliderScene : UiScene {
  SceneObject& object = Box("Slider", {100, 100}, {200, 20});
  UiImage& background = object.Add<UiImage>();
  UiSlider& slider = object.Add<UiSlider>();
  std::vector<float> changes;

  SliderScene() {
    SceneObject& area = run.GetWorld().Create("Handle Area", &object);
    area.Add<UiRect>().Stretch();
    // The fill has no size of its own: its upper y anchor gives it the height of the area, and the
    // slider widens it by moving anchorMax.x.
    auto& fill = *Box("Fill", {0, 0}, {0, 0}, &area).Find<UiRect>();
    fill.anchorMax.y = 1.0f;
    auto& handle = *Box("Handle", {0, 0}, {10, 0}, &area).Find<UiRect>();
    handle.anchorMax.y = 1.0f;
    // With the pivot in the middle, the 10 wide handle is centred on its anchor, so its centre and
    // not its left edge marks the value.
    handle.pivot = {0.5f, 0.5f};
    slider.fillRect = &fill;
    slider.handleRect = &handle;
    slider.valueChanged.Connect([this](float v) { changes.push_back(v); });
  }
};

struct SetCase {
  const char* name;
  float set;
  float kept;
  bool fires;
};

// Runs the cases on one slider in order, so each case starts from the value the one before it
// left; moving a case can change which others fire.
void RunSetCases(SliderScene& s, const std::vector<SetCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.changes.clear();
    s.slider.SetValue(c.set);
    EXPECT_FLOAT_EQ(s.slider.Value(), c.kept);
    EXPECT_EQ(s.changes, c.fires ? std::vector<float>{c.kept} : std::vector<float>{});
  }
}

TEST(UiSliderTest, WholeNumberSliderReportsOnlyRealChanges) {
  SliderScene s;
  s.slider.SetRange(0, 20);
  s.slider.SetWholeNumbers(true);
  // 7.4 rounds to the 7 already held, so nothing fires; 25 is cut to 20, and 30 gives 20 again.
  // The two non-finite values leave 0 in place and are the two refusals counted below.
  RunSetCases(s, {
                     {"first value", 7, 7, true},
                     {"the same again", 7, 7, false},
                     {"rounds down to the same", 7.4f, 7, false},
                     {"rounds up", 7.6f, 8, true},
                     {"half rounds away from zero", 8.5f, 9, true},
                     {"above the range", 25, 20, true},
                     {"above again: still the maximum", 30, 20, false},
                     {"below the range", -3, 0, true},
                     {"just below the minimum rounds to it", -0.2f, 0, false},
                     {"not a number", NAN, 0, false},
                     {"infinite", INFINITY, 0, false},
                 });
  EXPECT_EQ(s.run.Logged().Count("refused"), 2u);
}

TEST(UiSliderTest, FractionalSliderClampsWithoutRounding) {
  SliderScene s;
  // No SetRange here: the cases rely on the initial range, 0 to 1, and on rounding being off at
  // first.
  RunSetCases(s, {
                     {"inside", 0.25f, 0.25f, true},
                     {"tiny change counts", 0.2501f, 0.2501f, true},
                     {"above", 2, 1, true},
                     {"the maximum itself", 1, 1, false},
                     {"below", -1, 0, true},
                 });
}

TEST(UiSliderTest, RangeAndRoundingChangesKeepTheValueInside) {
  SliderScene s;
  s.slider.SetRange(0, 20);
  s.slider.SetValue(15.6f);
  s.changes.clear();
  s.slider.SetWholeNumbers(true);  // 15.6 becomes 16
  s.slider.SetRange(0, 10);        // 16 becomes 10
  s.slider.SetRange(-5, 30);       // 10 stays
  EXPECT_EQ(s.changes, (std::vector<float>{16, 10}));

  s.slider.SetRange(5, 1);  // refused
  EXPECT_TRUE(s.run.Logged().Contains("range 5 ... 1 refused"));
  EXPECT_FLOAT_EQ(s.slider.Min(), -5);
  EXPECT_FLOAT_EQ(s.slider.Max(), 30);

  // A range with no whole number in it keeps the minimum.
  s.slider.SetRange(0.2f, 0.8f);
  // 10 is above the range, and the nearest whole numbers, 0 and 1, both lie outside it.
  EXPECT_FLOAT_EQ(s.slider.Value(), 0.2f);

  // An empty range pins the value.
  s.slider.SetWholeNumbers(false);
  s.slider.SetRange(3, 3);
  s.slider.SetValue(9);
  EXPECT_FLOAT_EQ(s.slider.Value(), 3);
  // With equal ends the span is 0, so the position cannot come from dividing by it; it is 0 by
  // rule.
  EXPECT_FLOAT_EQ(s.slider.NormalizedValue(), 0);

  s.changes.clear();
  s.slider.SetRange(0, 10);
  s.slider.SetValueQuietly(4);
  EXPECT_FLOAT_EQ(s.slider.Value(), 4);
  EXPECT_EQ(s.changes, std::vector<float>{});
}

TEST(UiSliderTest, FillAndHandleFollowTheValue) {
  SliderScene s;
  s.slider.SetRange(0, 20);
  s.slider.SetValue(5);
  EXPECT_FLOAT_EQ(s.slider.fillRect->anchorMax.x, 0.25f);
  EXPECT_FLOAT_EQ(s.slider.fillRect->anchorMin.x, 0.0f);
  EXPECT_FLOAT_EQ(s.slider.handleRect->anchorMin.x, 0.25f);
  EXPECT_FLOAT_EQ(s.slider.handleRect->anchorMax.x, 0.25f);
  const UiBox fill = s.slider.fillRect->ScreenBounds();
  EXPECT_FLOAT_EQ(fill.min.x, 100);
  EXPECT_FLOAT_EQ(fill.max.x, 150);
  EXPECT_FLOAT_EQ(s.slider.handleRect->ScreenBounds().Center().x, 150);
  s.slider.SetValueQuietly(20);
  EXPECT_FLOAT_EQ(s.slider.handleRect->ScreenBounds().Center().x, 300);
}

TEST(UiSliderTest, PointerDragsTheValue) {
  SliderScene s;
  s.slider.SetRange(0, 20);
  s.slider.SetWholeNumbers(true);
  // x 150 is 50 of 200 units along, so 0.25 * 20 = 5; 153 gives 5.3, which rounds to 5 and is not
  // reported again.
  s.Script().At(2).Pointer({150, 110}).MouseDown();  // a quarter along
  s.Script().At(3).Pointer({153, 110});              // rounds to the same value
  s.Script().At(4).Pointer({300, 300});              // the end, off the slider
  s.Script().At(5).Pointer({900, 300});              // past the end
  s.Script().At(6).MouseUp();                        // up: no more dragging
  // Back at the start, this would give 0 if the drag were still on.
  s.Script().At(7).Pointer({100, 110});
  s.run.RunFrames(8);
  EXPECT_EQ(s.changes, (std::vector<float>{5, 20}));
  EXPECT_FLOAT_EQ(s.slider.Value(), 20);
  EXPECT_EQ(s.Ui().Selection(), &s.slider);

  // A slider that is not interactable ignores the pointer.
  s.slider.SetInteractable(false);
  s.Script().At(s.Next()).Click({150, 110});
  s.run.RunFrames(2);
  EXPECT_FLOAT_EQ(s.slider.Value(), 20);
}

TEST(UiSliderTest, LeftAndRightStepTheSelectedSliderAndUpMovesOn) {
  SliderScene s;
  UiButton& above = s.Button("Above", {100, 200}, {200, 40});
  s.slider.SetRange(0, 20);
  s.slider.SetWholeNumbers(true);
  s.slider.SetValue(10);
  s.changes.clear();
  s.Ui().Select(&s.slider);
  s.Script().At(2).Tap(Key::Right).At(4).Tap(Key::Right).At(6).Tap(Key::Left);
  s.run.RunFrames(7);
  EXPECT_EQ(s.changes, (std::vector<float>{11, 12, 11}));
  EXPECT_EQ(s.Ui().Selection(), &s.slider);

  // At the end Right still belongs to the slider; nothing fires.
  s.slider.SetValue(20);
  s.changes.clear();
  s.Script().At(s.Next()).Tap(Key::Right);
  s.run.RunFrames(2);
  EXPECT_EQ(s.changes, std::vector<float>{});
  EXPECT_EQ(s.Ui().Selection(), &s.slider);

  s.Script().At(s.Next()).Tap(Key::Up);
  s.run.RunFrames(2);
  EXPECT_EQ(s.Ui().Selection(), &above);

  // A fractional slider steps by a tenth of its range.
  s.slider.SetWholeNumbers(false);
  s.slider.SetRange(0, 1);
  s.slider.SetValue(0.5f);
  // Up moved the selection to the button, so the slider must be selected again to get the key.
  s.Ui().Select(&s.slider);
  s.Script().At(s.Next()).Tap(Key::Left);
  s.run.RunFrames(2);
  EXPECT_NEAR(s.slider.Value(), 0.4f, 1e-6f);
}

}  // namespace
}  // namespace engine
