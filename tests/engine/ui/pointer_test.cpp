/*
 * Checks how pointer and touch input is turned into enter, exit, down, up and click events, and
 * how it drives selection and visual state. Most tests use a scene of two overlapping buttons that
 * records its events as text. A test scripts input for the next frame, steps the runner, and then
 * takes the recorded events to compare both their content and their order. Hit testing goes from
 * the top-most graphic down, and the graphic found decides which control, if any, receives the
 * input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.hpp"

namespace engine {
namespace {

using testing::UiScene;

// Two overlapping buttons: "Under" (100, 100)-(300, 300) and "Over"
// (200, 200)-(400, 400), made later and so drawn on top. Every pointer event
// and click is traced.
struct Overlap : UiScene {
  // These initialisers run in the order of declaration, and the button made later is drawn on top.
  // Swapping the two lines would turn the overlap round.
  UiButton& under = Button("Under", {100, 100}, {200, 200});
  UiButton& over = Button("Over", {200, 200}, {200, 200});
  std::vector<std::string> trace;
  Overlap() {
    Watch(under);
    Watch(over);
  }
  // The handlers write into `trace`: end the run while it still exists.
  ~Overlap() { run.Ctx().Shutdown(); }
  void Watch(UiButton& b) {
    // Copied into each handler by value, since this local is gone by the time an event is raised.
    const std::string n = b.Object().Name();
    b.pointerEntered.Connect([this, n] { trace.push_back(n + " enter"); });
    b.pointerExited.Connect([this, n] { trace.push_back(n + " exit"); });
    b.pointerDown.Connect([this, n] { trace.push_back(n + " down"); });
    b.pointerUp.Connect([this, n] { trace.push_back(n + " up"); });
    b.clicked.Connect([this, n] { trace.push_back(n + " click"); });
  }
  // Hands over the events and leaves the trace empty, so each check sees only what happened since
  // the previous one.
  std::vector<std::string> Take() { return std::exchange(trace, {}); }
  // Scripts the move for the coming frame and runs just that frame, so its events are in the trace
  // on return.
  void MoveTo(Vec2 p) {
    Script().At(Next()).Pointer(p);
    run.Step();
  }
  // Runs two frames, so that the press, the release and the resulting click have all been handled
  // on return.
  void ClickAt(Vec2 p) {
    Script().At(Next()).Click(p);
    run.RunFrames(2);
  }
};

using Trace = std::vector<std::string>;

TEST(UiPointerTest, EnterAndExitFollowTheTopMostControl) {
  Overlap s;
  s.MoveTo({150, 150});
  EXPECT_EQ(s.Take(), Trace{"Under enter"});
  s.MoveTo({160, 160});  // still on it: nothing
  EXPECT_EQ(s.Take(), Trace{});
  s.MoveTo({250, 250});  // the overlap: the top one wins
  EXPECT_EQ(s.Take(), (Trace{"Under exit", "Over enter"}));
  EXPECT_EQ(s.Ui().HoveredControl(), &s.over);
  // This spot is outside "Under" but still on "Over", which was already hovered, so nothing is
  // reported.
  s.MoveTo({350, 350});
  EXPECT_EQ(s.Take(), Trace{});
  s.MoveTo({600, 600});
  EXPECT_EQ(s.Take(), Trace{"Over exit"});
  EXPECT_EQ(s.Ui().HoveredControl(), nullptr);
}

TEST(UiPointerTest, ClickGoesToTheTopMostControlOnly) {
  Overlap s;
  s.ClickAt({250, 250});
  EXPECT_EQ(s.Take(), (Trace{"Over enter", "Over down", "Over up", "Over click"}));
  EXPECT_EQ(s.Ui().Selection(), &s.over);  // pressing selects
  s.ClickAt({150, 150});
  // The exit from the old control comes before the enter of the new one, and the hover is settled
  // before the press is delivered.
  EXPECT_EQ(s.Take(), (Trace{"Over exit", "Under enter", "Under down", "Under up", "Under click"}));
  EXPECT_EQ(s.Ui().Selection(), &s.under);
  s.ClickAt({700, 100});  // on nothing: the selection goes
  EXPECT_EQ(s.Take(), Trace{"Under exit"});
  EXPECT_EQ(s.Ui().Selection(), nullptr);
}

TEST(UiPointerTest, ReleasingElsewhereIsNoClick) {
  Overlap s;
  s.Script().At(s.Next()).Pointer({150, 150}).MouseDown();
  s.run.Step();
  EXPECT_EQ(s.under.VisualState(), UiVisualState::Pressed);
  s.MoveTo({350, 350});
  // The press selected the button. With the pointer gone the pressed look gives way to the
  // selected one, although the mouse button is still down.
  EXPECT_EQ(s.under.VisualState(), UiVisualState::Selected);  // held, but the pointer is off it
  s.Script().At(s.Next()).MouseUp();
  s.run.Step();
  // The release goes to the control that was pressed, not to the one under the pointer. "Over"
  // gets neither down nor up, and nobody gets a click.
  EXPECT_EQ(s.Take(), (Trace{"Under enter", "Under down", "Under exit", "Over enter", "Under up"}));
}

// `change` is a plain function pointer, so the lambdas in the table cannot capture and must do all
// their work through the scene they are given.
struct BlockCase {
  const char* name;
  void (*change)(Overlap&);
  const char* clicked;  // at the overlap; "" for none
};

TEST(UiPointerTest, WhatIsOnTopDecidesOrBlocks) {
  // A control that is not interactable still catches the click and so shields what is below. To
  // let the click through, its graphic must stop being a target, by its raycastTarget flag, by
  // being disabled, or by its object being inactive.
  const BlockCase cases[] = {
      {"as built", [](Overlap&) {}, "Over"},
      {"top one not interactable blocks", [](Overlap& s) { s.over.SetInteractable(false); }, ""},
      {"top one not a raycast target", [](Overlap& s) { s.over.Object().Find<UiImage>()->raycastTarget = false; },
       "Under"},
      {"top one deactivated", [](Overlap& s) { s.over.Object().SetActive(false); }, "Under"},
      {"top image disabled", [](Overlap& s) { s.over.Object().Find<UiImage>()->SetEnabled(false); }, "Under"},
      {"bottom one deactivated", [](Overlap& s) { s.under.Object().SetActive(false); }, "Over"},
      {"both deactivated", [](Overlap& s) { s.over.Object().SetActive(false); s.under.Object().SetActive(false); },
       ""},
      {"canvas deactivated", [](Overlap& s) { s.canvasObject.SetActive(false); }, ""},
      {"canvas disabled", [](Overlap& s) { s.canvas.SetEnabled(false); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh scene for each case, because the changes are not undone.
    Overlap s;
    c.change(s);
    std::string clicked;
    // Both handlers append to one string, so a double click event or a click on both buttons would
    // show as well as a wrong one.
    s.under.clicked.Connect([&] { clicked += "Under"; });
    s.over.clicked.Connect([&] { clicked += "Over"; });
    s.ClickAt({250, 250});
    EXPECT_EQ(clicked, c.clicked);
  }
}

TEST(UiPointerTest, HigherSortOrderCanvasIsOnTopWhateverItsAge) {
  UiScene scene;
  SceneObject& front = scene.run.GetWorld().Create("Front");
  front.Add<UiCanvas>().sortOrder = 5;
  // Made after the front canvas but in a lower canvas.
  UiButton& back = scene.Button("Back", {0, 0}, {500, 500});
  UiButton& top = scene.Button("Top", {0, 0}, {100, 100}, &front);
  int backClicks = 0, topClicks = 0;
  back.clicked.Connect([&] { ++backClicks; });
  top.clicked.Connect([&] { ++topClicks; });
  // The first point lies in both buttons and must go to "Top" alone. The second lies only in
  // "Back".
  scene.Script().At(2).Click({50, 50}).At(5).Click({200, 200});
  scene.run.RunFrames(6);
  EXPECT_EQ(topClicks, 1);
  EXPECT_EQ(backClicks, 1);
  // The graphic of a child decides for its control.
  UiImage& icon = scene.Image("Icon", {10, 10}, {20, 20}, &back.Object());
  // Nine now beats the front canvas's five, so "Icon" wins at (15, 15) although "Top" covers that
  // point too. The icon has no control of its own, so ControlAt goes on to the button above it in
  // the hierarchy.
  scene.canvas.sortOrder = 9;
  EXPECT_EQ(scene.Ui().GraphicAt({15, 15}), &icon);
  EXPECT_EQ(scene.Ui().ControlAt({15, 15}), &back);
}

TEST(UiPointerTest, ReportsWhetherThePointerIsOverTheInterface) {
  Overlap s;
  s.MoveTo({150, 150});
  EXPECT_TRUE(s.Ui().PointerOverInterface());
  // The pointer stays where it is from here on. The step alone must bring the answer up to date
  // with the changed control.
  s.under.SetInteractable(false);  // still covers the spot
  s.run.Step();
  EXPECT_TRUE(s.Ui().PointerOverInterface());
  s.under.Object().Find<UiImage>()->raycastTarget = false;
  s.run.Step();
  EXPECT_FALSE(s.Ui().PointerOverInterface());
  s.MoveTo({350, 350});
  EXPECT_TRUE(s.Ui().PointerOverInterface());
  s.MoveTo({900, 650});
  EXPECT_FALSE(s.Ui().PointerOverInterface());
}

TEST(UiPointerTest, TouchTapClicksAndLeavesNothingHovered) {
  Overlap s;
  // The finger lifts two pixels from where it landed but still on the same button, which counts as
  // a click.
  s.Script().At(2).TouchDown(7, {150, 150}).At(4).TouchUp(7, {152, 150});
  // A cancelled touch ends the press with an up but no click. The event is fed to the input
  // directly from the script.
  s.Script().At(6).TouchDown(8, {250, 250}).At(7).Do([](Input& in) {
    in.TouchEvent(8, {250, 250}, Input::TouchAction::Cancel);
  });
  // Down and up arrive in the same frame, and the full sequence must still be delivered. After
  // each touch comes an exit, since a lifted finger hovers over nothing.
  s.Script().At(9).TouchDown(9, {260, 260}).TouchUp(9, {260, 260});  // within one frame
  s.run.RunFrames(10);
  EXPECT_EQ(s.Take(), (Trace{"Under enter", "Under down", "Under up", "Under click", "Under exit",  // tap
                             "Over enter", "Over down", "Over up", "Over exit",                   // cancelled
                             "Over enter", "Over down", "Over up", "Over click", "Over exit"}));
  EXPECT_EQ(s.Ui().HoveredControl(), nullptr);
}

TEST(UiPointerTest, ControlDisabledWhileHeldGetsNoClick) {
  Overlap s;
  s.Script().At(2).Pointer({150, 150}).MouseDown();
  s.run.RunFrames(2);
  // Disabling drops the press and the selection at once, before another frame runs. The later
  // release finds no pressed control, so the trace has an exit but neither up nor click.
  s.under.SetEnabled(false);
  EXPECT_EQ(s.Ui().PressedControl(), nullptr);
  EXPECT_EQ(s.Ui().Selection(), nullptr);
  s.Script().At(s.Next()).MouseUp();
  s.run.Step();
  EXPECT_EQ(s.Take(), (Trace{"Under enter", "Under down", "Under exit"}));
}

struct StateCase {
  const char* name;
  bool interactable, hovered, selected, held;
  UiVisualState expected;
};

TEST(UiPointerTest, VisualStateFollowsHoverSelectionAndPress) {
  // Where several conditions hold, the stronger one gives the look: pressed goes before selected,
  // and selected before highlighted. The last row shows that disabled goes before highlighted.
  const StateCase cases[] = {
      {"idle", true, false, false, false, UiVisualState::Normal},
      {"hovered", true, true, false, false, UiVisualState::Highlighted},
      {"selected", true, false, true, false, UiVisualState::Selected},
      {"hovered and selected", true, true, true, false, UiVisualState::Selected},
      {"held on it", true, true, true, true, UiVisualState::Pressed},
      {"not interactable", false, true, false, false, UiVisualState::Disabled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Overlap s;
    if (c.selected) s.Ui().Select(&s.under);
    if (c.hovered) s.Script().At(s.Next()).Pointer({150, 150});
    // Adds to the frame chosen by the hover line above, so a row with `held` needs `hovered` as
    // well.
    if (c.held) s.Script().MouseDown();
    s.run.Step();
    // Set only after the step, so that the hover is already in place and the disabled look has
    // something to override.
    s.under.SetInteractable(c.interactable);
    EXPECT_EQ(s.under.VisualState(), c.expected);
  }
}

}  // namespace
}  // namespace engine
