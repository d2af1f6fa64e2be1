/*
 * Checks how the UI system copes when controls, panels, canvases and whole scenes appear or go
 * away while it refers to them. Input is scripted for numbered frames, the runner then steps
 * through those frames, and the tests read the selection, the hovered and pressed controls and the
 * draw list. Several tests make the change from inside an event handler or between a press and its
 * release, where a stale reference would show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.hpp"

namespace engine {
namespace {

using testing::UiScene;

// A panel with a button whose look shows on a child image.
Prefab MenuPrefab() {
  return Prefab{"Menu", [](SceneObject& root) {
                  root.Add<UiCanvas>();
                  World& world = root.GetWorld();
                  SceneObject& button = world.Create("Play", &root);
                  auto& rect = button.Add<UiRect>();
                  // With the anchors and the pivot at the bottom-left, the button covers (100,
                  // 100) to (300, 160). The click at (150, 130) in the test relies on this.
                  rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0.0f);
                  rect.anchoredPosition = {100, 100};
                  rect.sizeDelta = {200, 60};
                  auto& b = button.Add<UiButton>();
                  SceneObject& face = world.Create("Face", &button);
                  face.Add<UiRect>().Stretch();
                  // The button's own object has no image. The child's image both catches the
                  // pointer for the button and takes on its tint.
                  b.SetTargetGraphic(&face.Add<UiImage>());
                  // A distinct grey, so that the colour in the draw list can be traced to the
                  // selected state.
                  b.tints.selected = Color(0.5f, 0.5f, 0.5f, 1.0f);
                }};
}

TEST(UiLifecycleTest, PrefabBuiltMenuWorksOnceLive) {
  HeadlessRunner run;
  SceneObject& menu = run.GetWorld().Spawn(MenuPrefab());
  auto* button = menu.FindInChildren<UiButton>();
  ASSERT_NE(button, nullptr);
  int clicks = 0;
  button->clicked.Connect([&] { ++clicks; });
  run.Script().At(2).Click({150, 130});
  run.RunFrames(3);
  EXPECT_EQ(clicks, 1);
  UiSystem& ui = run.Ctx().GetService<UiSystem>();
  EXPECT_EQ(ui.Selection(), button);
  const auto list = ui.DrawList();
  ASSERT_EQ(list.size(), 1u);
  // Only "Face" carries a graphic, so the button object itself adds no item.
  ASSERT_EQ(list[0].items.size(), 1u);
  EXPECT_EQ(list[0].items[0].graphic->Object().Name(), "Face");
  EXPECT_EQ(list[0].items[0].state, UiVisualState::Selected);  // the click selected it
  EXPECT_EQ(list[0].items[0].color, Color(0.5f, 0.5f, 0.5f, 1.0f));
}

TEST(UiLifecycleTest, DestroyedControlLeavesQuietly) {
  // Declared before the scene and so destroyed after it: the handlers hold a reference to it and
  // may still run while the scene is torn down.
  std::vector<std::string> trace;
  UiScene scene;
  UiButton& doomed = scene.Button("Doomed", {0, 0}, {100, 100});
  UiButton& other = scene.Button("Other", {200, 0}, {100, 100});
  doomed.pointerExited.Connect([&] { trace.push_back("exit"); });
  doomed.becameDeselected.Connect([&] { trace.push_back("deselected"); });
  scene.Ui().selectionChanged.Connect([&](UiControl* before, UiControl* now) {
    // The old control is compared by address only and never dereferenced, because it may be on its
    // way out when this runs.
    trace.push_back(std::string(before == &doomed ? "doomed" : "?") + ">" + (now ? "?" : "-"));
  });
  // Pressed and not released, so the button is hovered, selected and pressed at once when it is
  // destroyed. All three references have to be dropped.
  scene.Script().At(2).Pointer({50, 50}).MouseDown();
  scene.run.RunFrames(2);
  ASSERT_EQ(scene.Ui().Selection(), &doomed);
  // Drops what the press itself reported, leaving only the effects of the destruction.
  trace.clear();
  scene.run.GetWorld().Destroy(doomed.Object());
  scene.run.Step();  // destroyed at the end of this frame
  // Marked for destruction it takes no more input (the pointer leaves it);
  // destroyed, it leaves the selection without events of its own.
  EXPECT_EQ(trace, (std::vector<std::string>{"exit", "doomed>-"}));
  EXPECT_EQ(scene.Ui().Selection(), nullptr);
  EXPECT_EQ(scene.Ui().HoveredControl(), nullptr);
  EXPECT_EQ(scene.Ui().PressedControl(), nullptr);
  // The pointer is released over the empty spot; the other button still works.
  int clicks = 0;
  other.clicked.Connect([&] { ++clicks; });
  // The old press is released one frame before the new click begins, so the two cannot be taken
  // for one gesture.
  scene.Script().At(scene.Next()).MouseUp().At(scene.Next() + 1).Click({250, 50});
  scene.run.RunFrames(4);
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(scene.Ui().DrawList()[0].items.size(), 1u);
}

TEST(UiLifecycleTest, ClickHandlerMayCloseItsOwnPanel) {
  UiScene scene;
  SceneObject& panel = scene.Box("Panel", {0, 0}, {400, 400});
  UiButton& close = scene.Button("Close", {10, 10}, {50, 50}, &panel);
  UiButton& under = scene.Button("Under", {0, 0}, {100, 100});
  int underClicks = 0;
  under.clicked.Connect([&] { ++underClicks; });
  // The button is made before "Under", so "Under" is on top of it: move the
  // panel after it in the hierarchy.
  panel.SetParent(nullptr);
  // Detaching and attaching again makes the panel the last child of the canvas, and later siblings
  // are drawn on top.
  panel.SetParent(&scene.canvasObject);
  // The handler deactivates the panel holding the very button that is raising the event, so the
  // system must cope with the control going inactive in the middle of a click.
  close.clicked.Connect([&] { panel.SetActive(false); });
  scene.Script().At(2).Click({20, 20}).At(5).Click({20, 20});
  scene.run.RunFrames(6);
  EXPECT_FALSE(panel.ActiveSelf());
  // A count of one also proves that the first click did not fall through to "Under" once the panel
  // had closed.
  EXPECT_EQ(underClicks, 1);  // the second click reaches what was below
  EXPECT_EQ(scene.Ui().Selection(), &under);
}

TEST(UiLifecycleTest, EnterHandlerThatDisablesTheControlStopsThePress) {
  UiScene scene;
  UiButton& shy = scene.Button("Shy", {0, 0}, {100, 100});
  int clicks = 0;
  shy.clicked.Connect([&] { ++clicks; });
  // The pointer arrives and presses in the same click. Enter is raised before the press is
  // handled, so the button is no longer interactable when its turn to be pressed comes.
  shy.pointerEntered.Connect([&] { shy.SetInteractable(false); });
  scene.Script().At(2).Click({50, 50});
  scene.run.RunFrames(3);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(scene.Ui().Selection(), nullptr);
  // Select() logs this message when it refuses a control. Its absence shows that the press was
  // dropped before a selection was tried.
  EXPECT_FALSE(scene.run.Logged().Contains("cannot select"));
}

TEST(UiLifecycleTest, SceneChangeClearsTheInterface) {
  HeadlessRunner run;
  UiButton* button = nullptr;
  run.Ctx().GetScenes().Register(1, "menu", [&](Context& ctx) {
    SceneObject& canvas = ctx.GetWorld().Create("Canvas");
    canvas.Add<UiCanvas>();
    SceneObject& b = ctx.GetWorld().Create("B", &canvas);
    b.Add<UiRect>().Stretch();
    b.Add<UiImage>();
    // Kept for the test body, which may use it only while scene 1 is loaded. After the second load
    // only the system's own state is read.
    button = &b.Add<UiButton>();
  });
  run.Ctx().GetScenes().Register(2, "empty", [](Context&) {});
  run.Ctx().GetScenes().Load(1);
  run.Step();
  ASSERT_NE(button, nullptr);
  UiSystem& ui = run.Ctx().GetService<UiSystem>();
  ASSERT_TRUE(ui.Select(button));
  run.Ctx().GetScenes().Load(2);
  run.RunFrames(2);
  EXPECT_EQ(ui.Selection(), nullptr);
  EXPECT_TRUE(ui.DrawList().empty());
  // Input on an empty interface does nothing harmful.
  run.Script().At(run.FrameCount() + 1).Click({10, 10}).Tap(Key::Enter).Tap(Key::Down);
  run.RunFrames(3);
  EXPECT_EQ(ui.Selection(), nullptr);
}

TEST(UiLifecycleTest, ReenabledCanvasDrawsAboveItsEqualsWhileLowerOrdersStayBelow) {
  UiScene scene;
  SceneObject& second = scene.run.GetWorld().Create("Second");
  second.Add<UiCanvas>();
  SceneObject& low = scene.run.GetWorld().Create("Low");
  low.Add<UiCanvas>().sortOrder = -1;
  // Lists the canvases in drawing order, the lowest first. It asks the system directly, so no
  // frame has to run between a change and the check.
  auto order = [&] {
    std::vector<std::string> names;
    for (const auto& c : scene.Ui().DrawList()) names.push_back(c.canvas->Object().Name());
    return names;
  };
  EXPECT_EQ(order(), (std::vector<std::string>{"Low", "Canvas", "Second"}));
  // Switching a canvas off and on moves it behind its equals in the list, so "Canvas" is now drawn
  // after "Second". "Low" stays first because sortOrder is compared before age.
  scene.canvas.SetEnabled(false);
  scene.canvas.SetEnabled(true);
  EXPECT_EQ(order(), (std::vector<std::string>{"Low", "Second", "Canvas"}));
}

}  // namespace
}  // namespace engine
