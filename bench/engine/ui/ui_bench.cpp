// Costs of the UI system over a menu of 500 buttons in panels: one input
// pass (hit-testing the moving pointer and the axes), the drawing walk, and
// an automatic navigation search.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"

namespace engine {
namespace {

constexpr int PANELS = 10;
constexpr int BUTTONS_PER_PANEL = 50;  // 500 buttons, each with an image and a label

struct Menu {
  HeadlessRunner run;
  std::vector<UiButton*> buttons;
  Menu() {
    SceneObject& canvasObject = run.GetWorld().Create("Canvas");
    canvasObject.Add<UiCanvas>();
    for (int p = 0; p < PANELS; ++p) {
      std::string panelName = "Panel";
      panelName += std::to_string(p);
      SceneObject& panel = run.GetWorld().Create(panelName, &canvasObject);
      auto& panelRect = panel.Add<UiRect>();
      // The cast makes the division a float one; integer division would give 0 for every panel's
      // left anchor. Panel 3 spans 0.3 to 0.4 of the width, and panel 9 ends at exactly 1.
      panelRect.anchorMin = {static_cast<float>(p) / PANELS, 0.0f};
      panelRect.anchorMax = {static_cast<float>(p + 1) / PANELS, 1.0f};
      panelRect.sizeDelta = {-8.0f, -8.0f};
      panel.Add<UiImage>();
      for (int b = 0; b < BUTTONS_PER_PANEL; ++b) {
        std::string name = "B";
        name += std::to_string(b);
        SceneObject& o = run.GetWorld().Create(name, &panel);
        auto& rect = o.Add<UiRect>();
        rect.anchorMin = {0.0f, static_cast<float>(b) / BUTTONS_PER_PANEL};
        rect.anchorMax = {1.0f, static_cast<float>(b + 1) / BUTTONS_PER_PANEL};
        rect.sizeDelta = {-4.0f, -2.0f};
        o.Add<UiImage>();
        // These are raw pointers to controls that live in the world of `run`, so they can be used
        // only as long as this Menu exists.
        buttons.push_back(&o.Add<UiButton>());
        SceneObject& label = run.GetWorld().Create("Label", &o);
        label.Add<UiRect>().Stretch();
        label.Add<UiText>().text = "Button";
      }
    }
    // The list has to be filled by now: buttons[0] is the first button of panel 0.
    run.Ctx().GetService<UiSystem>().Select(buttons[0]);
  }
};

void BM_InputPass(benchmark::State& state) {
  Menu menu;
  UiSystem& ui = menu.run.Ctx().GetService<UiSystem>();
  Input& input = menu.run.Ctx().GetInput();
  float x = 0.0f;
  for (auto _ : state) {
    // The pointer moves before every pass, so no two passes in a row test the same point. From 0
    // it goes 7, 14 and so on up to 1281, the first value past the limit, and then starts again at
    // 0.
    x = x >= 1280.0f ? 0.0f : x + 7.0f;
    input.PointerMoved({x, 360.0f});
    ui.ProcessInput();
  }
  benchmark::DoNotOptimize(ui.HoveredControl());
}
BENCHMARK(BM_InputPass);

void BM_DrawWalk(benchmark::State& state) {
  Menu menu;
  UiSystem& ui = menu.run.Ctx().GetService<UiSystem>();
  // Declared outside the loop, so that creating and destroying the vector is not timed with each
  // walk.
  std::vector<UiCanvasDraw> list;
  for (auto _ : state) {
    ui.CollectDrawList(list);
    benchmark::DoNotOptimize(list.data());
  }
  // Counts the items of the first canvas only, the one canvas that Menu creates; an empty list
  // reports 0 instead of reading list[0].
  state.counters["graphics"] = static_cast<double>(list.empty() ? 0 : list[0].items.size());
}
BENCHMARK(BM_DrawWalk);

void BM_NavigationSearch(benchmark::State& state) {
  Menu menu;
  UiSystem& ui = menu.run.Ctx().GetService<UiSystem>();
  // Buttons are stored panel by panel, so index 50 * 4 + 20 = 220 is button 20 of panel 4. Panels
  // 5 to 9 lie on the side being searched.
  const UiControl& from = *menu.buttons[BUTTONS_PER_PANEL * 4 + 20];
  for (auto _ : state) {
    benchmark::DoNotOptimize(ui.FindNeighbor(from, UiDirection::Right));
  }
}
BENCHMARK(BM_NavigationSearch);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
