/*
 * Checks what the UI hands to a renderer and how it lays out its labels. The draw tests build a
 * scene, ask for the draw list and compare its order, corners, colours and pictures; the list is
 * asked for again after each change, since it describes the moment it was made. The text tests
 * mostly use a measurer with a fixed advance, so breaks and positions can be worked out by hand.
 * Coordinates grow upwards here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.hpp"

namespace engine {
namespace {

using testing::UiScene;

// Lists the objects behind the items in drawing order, so a whole canvas can be compared at once.
std::vector<std::string> Names(const UiCanvasDraw& canvas) {
  std::vector<std::string> out;
  for (const auto& item : canvas.items) out.push_back(item.graphic->Object().Name());
  return out;
}

// Canvases are created out of order on purpose: the one with sort order 3 comes before the one
// with -1, so creation order would not pass.
TEST(UiDrawTest, CanvasesInSortOrderAndGraphicsInHierarchyOrder) {
  UiScene scene;
  SceneObject& overlay = scene.run.GetWorld().Create("Overlay");
  overlay.Add<UiCanvas>().sortOrder = 3;
  scene.Image("Fade", {0, 0}, {1280, 720}, &overlay);
  SceneObject& back = scene.run.GetWorld().Create("Back");
  back.Add<UiCanvas>().sortOrder = -1;
  scene.Image("Sky", {0, 0}, {10, 10}, &back);

  UiImage& panel = scene.Image("Panel", {0, 0}, {400, 400});
  scene.Image("Icon", {10, 10}, {50, 50}, &panel.Object());
  scene.Box("Label", {60, 10}, {100, 50}, &panel.Object()).Add<UiText>().text = "hi";
  // Two ways to be left out: the whole object is inactive here, while on the next line only the
  // image component is disabled.
  scene.Image("Hidden", {0, 0}, {5, 5}, &panel.Object()).Object().SetActive(false);
  scene.Image("Off", {0, 0}, {5, 5}, &panel.Object()).SetEnabled(false);
  // A canvas inside a canvas draws on its own.
  SceneObject& inner = scene.Box("Inner", {0, 0}, {5, 5}, &panel.Object());
  inner.Add<UiCanvas>().sortOrder = 1;
  scene.Image("Popup", {0, 0}, {5, 5}, &inner);
  scene.Image("Last", {0, 0}, {5, 5});

  const auto list = scene.Ui().DrawList();
  // Sorted, the canvases are Back at -1, the scene's own, Inner at 1 and Overlay at 3. Inner's
  // image therefore comes after "Last", though it sits deeper in the tree and was created earlier.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(Names(list[0]), std::vector<std::string>{"Sky"});
  EXPECT_EQ(Names(list[1]), (std::vector<std::string>{"Panel", "Icon", "Label", "Last"}));
  EXPECT_EQ(Names(list[2]), std::vector<std::string>{"Popup"});
  EXPECT_EQ(Names(list[3]), std::vector<std::string>{"Fade"});
  EXPECT_EQ(list[1].items[2].kind, UiDrawItem::Kind::Text);
  ASSERT_NE(list[1].items[2].text, nullptr);
  EXPECT_EQ(list[1].items[2].text->text, "hi");
  // Corners 0 and 2 are opposite each other. The icon starts at 10, 10 in a panel at the origin
  // and is 50 wide and high, so it ends at 60, 60.
  EXPECT_EQ(list[1].items[1].corners[0], Vec2(10, 10));
  EXPECT_EQ(list[1].items[1].corners[2], Vec2(60, 60));

  overlay.SetActive(false);
  EXPECT_EQ(scene.Ui().DrawList().size(), 3u);
}

// The walk hands frames down the tree; asking an element for its frame
// climbs up. Both must agree, through turned, scaled and stretched parents
// and a canvas that is switched off (a plain object then).
TEST(UiDrawTest, WalkAndOnDemandFramesAgree) {
  UiScene scene;
  // A screen of another size than 1280 by 720 brings the canvas scale into both calculations.
  scene.run.Ctx().SetScreenSize({1600, 900});
  UiImage& panel = scene.Image("Panel", {100, 50}, {600, 400});
  panel.Object().SetLocalEuler({0, 0, 30});
  panel.Object().SetLocalScale({1.5f, 0.5f, 1});
  // Created straight in the world and not through Box, so the chain of parents contains an object
  // that is given no rectangle here.
  SceneObject& plain = scene.run.GetWorld().Create("Plain", &panel.Object());
  auto& stretched = *scene.Box("Stretched", {0, 0}, {0, 0}, &plain).Find<UiRect>();
  // Anchors that lie apart make the size depend on the parent, and the negative sizeDelta then
  // takes some of it away.
  stretched.anchorMax = {0.5f, 1.0f};
  stretched.sizeDelta = {-10, -20};
  stretched.Object().Add<UiImage>();
  SceneObject& off = scene.Box("OffCanvas", {20, 20}, {100, 100}, &stretched.Object());
  off.Add<UiCanvas>().SetEnabled(false);
  UiText& label = scene.Box("Label", {5, 5}, {50, 20}, &off).Add<UiText>();
  label.Object().SetLocalEuler({0, 0, -75});
  scene.Image("Loose", {0, 0}, {10, 10}, &plain);

  const auto list = scene.Ui().DrawList();
  // The disabled canvas does not open a list of its own, so its label is drawn among the items of
  // the outer one.
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(Names(list[0]), (std::vector<std::string>{"Panel", "Stretched", "Label", "Loose"}));
  for (const auto& item : list[0].items) {
    SCOPED_TRACE(item.graphic->Object().Name());
    const auto expected = item.graphic->Frame().Corners();
    for (int k = 0; k < 4; ++k) {
      // The two routes combine the same transforms in a different order of float operations, so
      // they agree closely but not bit for bit.
      EXPECT_NEAR(item.corners[k].x, expected[k].x, 1e-2f);
      EXPECT_NEAR(item.corners[k].y, expected[k].y, 1e-2f);
    }
  }
}

TEST(UiDrawTest, ControlStateTintsItsGraphic) {
  UiScene scene;
  UiButton& button = scene.Button("Play", {0, 0}, {100, 100});
  auto* image = button.Object().Find<UiImage>();
  image->color = Color(1.0f, 0.5f, 1.0f, 0.8f);
  button.tints.highlighted = Color(0.5f, 1.0f, 1.0f, 1.0f);
  button.tints.disabled = Color(1.0f, 1.0f, 1.0f, 0.5f);
  EXPECT_EQ(button.TargetGraphic(), image);

  // Builds a new draw list on each call and returns the item by value, as the list itself is gone
  // when the call ends.
  auto drawn = [&] { return scene.Ui().DrawList()[0].items[0]; };
  EXPECT_EQ(drawn().color, image->color);
  EXPECT_EQ(drawn().state, UiVisualState::Normal);
  // Pointer input is scripted for the coming step and has no effect until Step runs.
  // SetInteractable below needs no step.
  scene.Script().At(scene.Next()).Pointer({50, 50});
  scene.run.Step();
  EXPECT_EQ(drawn().state, UiVisualState::Highlighted);
  // The tint is multiplied in, channel by channel: red is 1.0 x 0.5 and green 0.5 x 1.0. For the
  // disabled tint the alpha becomes 0.8 x 0.5 = 0.4.
  EXPECT_EQ(drawn().color, Color(0.5f, 0.5f, 1.0f, 0.8f));
  button.SetInteractable(false);
  EXPECT_EQ(drawn().color, Color(1.0f, 0.5f, 1.0f, 0.4f));
  // The image's own colour is never written.
  EXPECT_EQ(image->color, Color(1.0f, 0.5f, 1.0f, 0.8f));
  // A disabled control no longer styles its graphic.
  button.SetEnabled(false);
  EXPECT_EQ(drawn().color, image->color);
}

// States without a picture fall back: selected to the highlighted one, pressed to the image's own.
TEST(UiDrawTest, ControlStateSwapsPictures) {
  UiScene scene;
  UiButton& button = scene.Button("Play", {0, 0}, {100, 100});
  auto own = Share(Picture::Solid("own", 2, 2, Color::White()));
  auto lit = Share(Picture::Solid("lit", 2, 2, Color::Black()));
  auto off = Share(Picture::Solid("off", 2, 2, Color::Clear()));
  button.Object().Find<UiImage>()->picture = own;
  button.lookMode = UiLookMode::Pictures;
  button.pictures.highlighted = lit;
  button.pictures.disabled = off;
  auto shown = [&] { return scene.Ui().DrawList()[0].items[0].picture; };
  EXPECT_EQ(shown(), own);
  scene.Ui().Select(&button);  // no selected picture: the highlighted one
  EXPECT_EQ(shown(), lit);
  // The selection is cleared first so that what shows next comes from the pointer alone.
  scene.Ui().ClearSelection();
  scene.Script().At(scene.Next()).Pointer({50, 50}).MouseDown();
  scene.run.Step();
  EXPECT_EQ(shown(), own);  // no pressed picture: its own
  // Swapping a state's picture at run time shows at once.
  button.pictures.pressed = off;
  EXPECT_EQ(shown(), off);
  EXPECT_EQ(scene.Ui().DrawList()[0].items[0].color, Color::White());  // no tint in this mode
}

TEST(UiDrawTest, ImageKeepsThePictureAspectWhenAsked) {
  UiScene scene;
  UiImage& image = scene.Image("Portrait", {100, 100}, {100, 100});
  image.picture = Share(Picture::Solid("wide", 200, 100, Color::White()));
  EXPECT_EQ(scene.Ui().DrawList()[0].items[0].corners[0], Vec2(100, 100));
  image.preserveAspect = true;
  const auto item = scene.Ui().DrawList()[0].items[0];
  // The picture is twice as wide as high, so in a box of 100 by 100 it becomes 100 by 50 with 25
  // free below and above: y runs from 125 to 175.
  EXPECT_EQ(item.corners[0], Vec2(100, 125));
  EXPECT_EQ(item.corners[2], Vec2(200, 175));
  image.picture = Share(Picture::Solid("tall", 10, 40, Color::White()));
  const auto tall = scene.Ui().DrawList()[0].items[0];
  // At 10 by 40 the height is the limit: the width becomes 25, and the remaining 75 is split into
  // 37.5 on each side.
  EXPECT_EQ(tall.corners[0], Vec2(137.5f, 100));
  EXPECT_EQ(tall.corners[2], Vec2(162.5f, 200));
}

TEST(UiDrawTest, ScaledCanvasReportsItsScale) {
  UiScene scene;
  scene.run.Ctx().SetScreenSize({2560, 1440});
  scene.Box("Label", {10, 10}, {100, 20}).Add<UiText>();
  const auto list = scene.Ui().DrawList();
  ASSERT_EQ(list[0].items.size(), 1u);
  EXPECT_FLOAT_EQ(list[0].scale, 2.0f);
  EXPECT_FLOAT_EQ(list[0].items[0].canvasScale, 2.0f);
  // Corners are in screen pixels, with the scale already applied: (10 + 100) x 2 = 220 and (10 +
  // 20) x 2 = 60.
  EXPECT_EQ(list[0].items[0].corners[2], Vec2(220, 60));
}

// ---- Text layout with a fixed advance: font size 10, 5 units a code
// point, lines 12 apart, in a box 50 wide (ten code points a line).

struct BreakCase {
  const char* name;
  std::string text;
  bool wrap;
  std::vector<std::string> lines;
};

TEST(UiTextTest, LinesBreakAtSpacesFeedsAndOverlongWords) {
  // "abcde fghi" is ten code points, exactly 50 wide, and stays whole, while "hello world" would
  // need 55. An overlong word first moves to a line of its own and is cut there, so "ab" stays
  // alone and "cdefghijklm" gives ten letters and one. In the line feed case "\r\n" is one break
  // and the blank line after it is kept.
  const BreakCase cases[] = {
      {"fits", "abc def", true, {"abc def"}},
      {"exactly fits", "abcde fghi", true, {"abcde fghi"}},
      {"breaks at spaces", "hello world again", true, {"hello", "world", "again"}},
      {"overlong word", "abcdefghijklmno", true, {"abcdefghij", "klmno"}},
      {"overlong word after a short one", "ab cdefghijklm", true, {"ab", "cdefghijkl", "m"}},
      {"line feeds", "a\nb\r\n\nc", true, {"a", "b", "", "c"}},
      {"no wrap keeps long lines", "hello world again", false, {"hello world again"}},
      {"code points, not bytes", "\xC3\xB1" "and\xC3\xBA \xC3\xB1" "and\xC3\xBA", true,
       {"\xC3\xB1" "and\xC3\xBA", "\xC3\xB1" "and\xC3\xBA"}},
      {"CJK without spaces", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5"
                             "\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC",
       true,
       {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
        "\xE6\x97\xA5",
        "\xE6\x9C\xAC"}},
      {"empty", "", true, {}},
  };
  UiScene scene;
  UiText& text = scene.Box("Text", {0, 0}, {50, 100}).Add<UiText>();
  text.fontSize = 10;
  const UiFixedAdvanceMeasurer measurer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    text.text = c.text;
    text.wrap = c.wrap;
    const auto layout = text.Layout(UiBox{{0, 0}, {50, 100}}, measurer);
    std::vector<std::string> lines;
    for (const auto& l : layout.lines) {
      lines.push_back(l.text);
      if (c.wrap) {
        // Only wrapped text has to stay in the box; without wrapping a line may run past it.
        EXPECT_LE(l.width, 50.0f + 1e-3f) << l.text;
      }
    }
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(UiTextTest, AlignmentPlacesTheLines) {
  UiText text;
  text.fontSize = 10;
  text.text = "abcde\nab";
  const UiFixedAdvanceMeasurer measurer;
  const UiBox box{{0, 0}, {100, 100}};
  struct Case {
    UiHAlign h;
    UiVAlign v;
    Vec2 first, second;
  };
  const Case cases[] = {
      {UiHAlign::Left, UiVAlign::Top, {0, 100}, {0, 88}},
      {UiHAlign::Center, UiVAlign::Middle, {37.5f, 62}, {45, 50}},
      {UiHAlign::Right, UiVAlign::Bottom, {75, 24}, {90, 12}},
  };
  for (const auto& c : cases) {
    text.horizontal = c.h;
    text.vertical = c.v;
    const auto layout = text.Layout(box, measurer);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].origin, c.first);
    EXPECT_EQ(layout.lines[1].origin, c.second);
    // The size is that of the text alone, whatever the alignment or the box.
    EXPECT_EQ(layout.size, Vec2(25, 24));
  }
  EXPECT_EQ(text.PreferredSize(measurer), Vec2(25, 24));
}

// Every code point is as wide as the font size.
class WideMeasurer final : public UiTextMeasurer {
 public:
  float LineWidth(std::string_view utf8, float fontSize) const override {
    return static_cast<float>(DecodeUtf8(utf8).size()) * fontSize;
  }
  float LineHeight(float fontSize) const override { return fontSize; }
};

TEST(UiTextTest, TheInstalledMeasurerDecidesTheBreaks) {
  UiScene scene;
  UiText& text = scene.Box("Text", {0, 0}, {50, 100}).Add<UiText>();
  text.fontSize = 10;
  text.text = "abcd efgh";
  // Nine code points of 5 units. With the wide measurer the same text needs 90 and breaks after
  // "abcd", which takes 40 of the 50.
  EXPECT_EQ(text.Layout().lines.size(), 1u);  // the default measurer: 45 wide
  scene.Ui().SetTextMeasurer(std::make_shared<WideMeasurer>());
  EXPECT_EQ(text.Layout().lines.size(), 2u);
  // Passing null brings the default measurer back. The line count follows at once, so no earlier
  // layout is reused.
  scene.Ui().SetTextMeasurer(nullptr);
  EXPECT_EQ(text.Layout().lines.size(), 1u);
}

TEST(UiTextTest, MalformedUtf8ReadsAsReplacementCharacters) {
  EXPECT_EQ(DecodeUtf8("a\xFF" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
  // A lead byte with nothing after it gives one replacement, but the overlong pair and the
  // surrogate below give one for each byte.
  EXPECT_EQ(DecodeUtf8("\xC3"), std::u32string{0xFFFD});               // cut short
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));  // overlong
  EXPECT_EQ(DecodeUtf8("\xED\xA0\x80").size(), 3u);                     // a surrogate
  EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80"), std::u32string{0x1F600});
  // The sizes are in bytes, one entry for each code point, so adding them up gives the byte
  // position of any character.
  EXPECT_EQ(Utf8CodePointSizes("a\xC3\xB1\xE6\x97\xA5"), (std::vector<std::size_t>{1, 2, 3}));
}

}  // namespace
}  // namespace engine
