#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.hpp"

namespace engine {
namespace {

using testing::UiScene;

// A column of buttons, the first at the top, 100 apart.
struct Column : UiScene {
  std::vector<UiButton*> buttons;
  std::vector<int> clicks;
  explicit Column(int count) {
    for (int i = 0; i < count; ++i) {
      std::string name = "B";
      name += std::to_string(i);
      UiButton& b = Button(name, {100, 600 - 100 * i}, {200, 50});
      b.clicked.Connect([this, i] { clicks.push_back(i); });
      buttons.push_back(&b);
    }
  }
  int SelectedIndex() {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (Ui().Selection() == buttons[i]) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST(UiNavigationTest, SubmitPressesOnlyTheSelectedInteractableButton) {
  Column scene(3);
  scene.Script().At(2).Tap(Key::Enter);  // nothing selected yet
  scene.run.RunFrames(3);
  EXPECT_TRUE(scene.clicks.empty());

  ASSERT_TRUE(scene.Ui().Select(scene.buttons[1]));
  scene.Script().At(scene.Next()).Tap(Key::Enter);
  scene.run.RunFrames(3);
  EXPECT_EQ(scene.clicks, std::vector<int>{1});

  // Held for many frames: still one press.
  scene.Script().At(scene.Next()).Tap(Key::Space, 20);
  scene.run.RunFrames(25);
  EXPECT_EQ(scene.clicks, (std::vector<int>{1, 1}));

  scene.buttons[1]->SetInteractable(false);
  scene.Script().At(scene.Next()).Tap(Key::Enter);
  scene.run.RunFrames(3);
  EXPECT_EQ(scene.clicks, (std::vector<int>{1, 1}));
  EXPECT_EQ(scene.buttons[1]->VisualState(), UiVisualState::Disabled);
}

TEST(UiNavigationTest, AxesFollowExplicitLinksAndSkipWhatCannotBeSelected) {
  Column scene(4);
  auto& b = scene.buttons;
  for (UiButton* x : b) x->navigation.mode = UiNavMode::Explicit;
  b[0]->navigation.down = b[2];  // past b[1] on purpose
  b[2]->navigation.down = b[1];  // b[1] is not interactable: go on with its link
  b[1]->navigation.down = b[3];
  b[1]->SetInteractable(false);
  b[3]->navigation.searchWhenUnlinked = false;

  scene.Ui().Select(b[0]);
  scene.Script().At(scene.Next()).Tap(Key::Down);
  scene.run.RunFrames(2);
  EXPECT_EQ(scene.SelectedIndex(), 2);
  scene.Script().At(scene.Next()).Tap(Key::Down);
  scene.run.RunFrames(2);
  EXPECT_EQ(scene.SelectedIndex(), 3);
  // b[3] has no link down and does not search.
  scene.Script().At(scene.Next()).Tap(Key::Down);
  scene.run.RunFrames(2);
  EXPECT_EQ(scene.SelectedIndex(), 3);

  // A link to an inactive control is passed through the same way.
  b[2]->navigation.up = b[1];
  b[1]->navigation.up = b[0];
  b[1]->SetInteractable(true);
  b[1]->Object().SetActive(false);
  scene.Ui().Select(b[2]);
  scene.Script().At(scene.Next()).Tap(Key::Up);
  scene.run.RunFrames(2);
  EXPECT_EQ(scene.SelectedIndex(), 0);
}

TEST(UiNavigationTest, LinksThatLoopThroughUnselectableControlsEndTheMove) {
  Column scene(2);
  auto& b = scene.buttons;
  b[0]->navigation.mode = b[1]->navigation.mode = UiNavMode::Explicit;
  b[0]->navigation.down = b[1];
  b[1]->navigation.down = b[0];
  b[1]->SetInteractable(false);
  scene.Ui().Select(b[0]);
  EXPECT_EQ(scene.Ui().FindNeighbor(*b[0], UiDirection::Down), nullptr);
  scene.Script().At(scene.Next()).Tap(Key::Down);
  scene.run.RunFrames(2);
  EXPECT_EQ(scene.SelectedIndex(), 0);
}

TEST(UiNavigationTest, AutomaticSearchPicksTheNearestInItsRowOrColumn) {
  UiScene scene;
  // A 3 x 2 grid; "mid" is slightly off the row, "far" is far right.
  UiButton& tl = scene.Button("tl", {100, 500}, {100, 50});
  UiButton& tr = scene.Button("tr", {400, 500}, {100, 50});
  UiButton& bl = scene.Button("bl", {100, 300}, {100, 50});
  UiButton& br = scene.Button("br", {400, 300}, {100, 50});
  UiButton& diag = scene.Button("diag", {250, 410}, {100, 50});
  UiButton& off = scene.Button("off", {900, 500}, {100, 50});
  off.navigation.mode = UiNavMode::None;  // never a target of the search
  UiSystem& ui = scene.Ui();
  EXPECT_EQ(ui.FindNeighbor(tl, UiDirection::Right), &tr);
  EXPECT_EQ(ui.FindNeighbor(tl, UiDirection::Down), &bl);
  EXPECT_EQ(ui.FindNeighbor(br, UiDirection::Up), &tr);
  EXPECT_EQ(ui.FindNeighbor(br, UiDirection::Left), &bl);
  EXPECT_EQ(ui.FindNeighbor(tr, UiDirection::Right), nullptr);
  EXPECT_EQ(ui.FindNeighbor(tl, UiDirection::Left), nullptr);
  EXPECT_EQ(ui.FindNeighbor(tl, UiDirection::Up), nullptr);
  // Between rows, the diagonal one is reached only from itself.
  EXPECT_EQ(ui.FindNeighbor(diag, UiDirection::Right), &tr);

  // Unselectable controls are no candidates.
  tr.SetInteractable(false);
  EXPECT_EQ(ui.FindNeighbor(tl, UiDirection::Right), &diag);
  diag.Object().SetActive(false);
  EXPECT_EQ(ui.FindNeighbor(tl, UiDirection::Right), &br);
  br.SetEnabled(false);
  EXPECT_EQ(ui.FindNeighbor(tl, UiDirection::Right), nullptr);

  // A control with no navigation keeps the selection.
  bl.navigation.mode = UiNavMode::None;
  EXPECT_EQ(ui.FindNeighbor(bl, UiDirection::Up), nullptr);
}

TEST(UiNavigationTest, HeldDirectionRepeatsAfterTheDelay) {
  Column scene(12);
  UiSystem& ui = scene.Ui();
  ui.repeatDelay = 0.5f;
  ui.repeatInterval = 0.1f;
  ui.Select(scene.buttons[0]);
  const std::uint64_t press = scene.Next();
  scene.Script().At(press).Press(Key::Down);
  scene.run.Step();
  EXPECT_EQ(scene.SelectedIndex(), 1);   // at once
  scene.run.RunFrames(29);               // up to 29 frames after the press
  EXPECT_EQ(scene.SelectedIndex(), 1);
  scene.run.Step();                      // 0.5 s after the press
  EXPECT_EQ(scene.SelectedIndex(), 2);
  scene.run.RunFrames(5);
  EXPECT_EQ(scene.SelectedIndex(), 2);
  scene.run.Step();                      // 0.1 s later
  EXPECT_EQ(scene.SelectedIndex(), 3);
  scene.run.RunFrames(6);
  EXPECT_EQ(scene.SelectedIndex(), 4);

  // Letting go and pressing again moves at once.
  scene.Script().At(scene.Next()).Release(Key::Down);
  scene.run.Step();
  scene.Script().At(scene.Next()).Press(Key::Down);
  scene.run.Step();
  EXPECT_EQ(scene.SelectedIndex(), 5);
  // Turning to another direction moves at once too.
  scene.Script().At(scene.Next()).Release(Key::Down).Press(Key::Up);
  scene.run.Step();
  EXPECT_EQ(scene.SelectedIndex(), 4);
}

TEST(UiNavigationTest, PadStickMovesOnlyPastTheThreshold) {
  Column scene(3);
  scene.Ui().Select(scene.buttons[0]);
  scene.Script().At(2).PadConnect(0, "pad").At(3).PadAxisValue(0, PadAxis::LeftY, -0.3f);
  scene.run.RunFrames(4);
  EXPECT_EQ(scene.SelectedIndex(), 0);
  scene.Script().At(scene.Next()).PadAxisValue(0, PadAxis::LeftY, -0.9f);
  scene.run.Step();
  EXPECT_EQ(scene.SelectedIndex(), 1);
}

TEST(UiNavigationTest, SelectionChangesAreReportedAndUnselectableOnesRefused) {
  std::vector<std::string> trace;  // outlives the scene and its handlers
  Column scene(2);
  UiSystem& ui = scene.Ui();
  ui.selectionChanged.Connect([&](UiControl* before, UiControl* now) {
    trace.push_back((before ? before->Object().Name() : "-") + ">" + (now ? now->Object().Name() : "-"));
  });
  scene.buttons[0]->becameSelected.Connect([&] { trace.push_back("B0 on"); });
  scene.buttons[0]->becameDeselected.Connect([&] { trace.push_back("B0 off"); });

  ui.Select(scene.buttons[0]);
  ui.Select(scene.buttons[0]);  // no change, no report
  ui.Select(scene.buttons[1]);
  scene.buttons[0]->SetInteractable(false);
  EXPECT_FALSE(ui.Select(scene.buttons[0]));
  EXPECT_EQ(ui.Selection(), scene.buttons[1]);
  EXPECT_TRUE(scene.run.Logged().Contains("cannot select 'Canvas/B0'"));
  // The selected control going away clears the selection.
  scene.buttons[1]->Object().SetActive(false);
  EXPECT_EQ(ui.Selection(), nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"B0 on", "->B0", "B0 off", "B0>B1", "B1>-"}));
}

}  // namespace
}  // namespace engine
