// The screen overlay: sources fill it every frame in order, and clipping cuts
// quads and their texture coordinates alike.

#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/headless/headless_runner.hpp"
#include "engine/render/screen_overlay.hpp"

namespace {

using engine::Color;
using engine::OverlayQuad;
using engine::ScreenOverlay;
using engine::Vec2;
using engine::Vec4;

TEST(ScreenOverlayTest, SourcesRefillInOrderAndCanBeRemoved) {
  engine::HeadlessRunner run;
  ScreenOverlay overlay(run.Ctx());
  std::vector<int> calls;
  overlay.AddSource([&](ScreenOverlay& o) {
    calls.push_back(1);
    o.Add(OverlayQuad::Rect(Vec4(0, 0, 1, 1), Color(1, 0, 0)));
  });
  const int second = overlay.AddSource([&](ScreenOverlay& o) {
    calls.push_back(2);
    o.Add(OverlayQuad::Rect(Vec4(0, 0, 1, 1), Color(0, 1, 0)));
  });
  overlay.Collect();
  overlay.Collect();  // not accumulated across frames
  ASSERT_EQ(overlay.Quads().size(), 2u);
  EXPECT_EQ(overlay.Quads()[0].color, Color(1, 0, 0));
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 2}));
  overlay.RemoveSource(second);
  overlay.Collect();
  EXPECT_EQ(overlay.Quads().size(), 1u);
}

TEST(ScreenOverlayTest, ClippingCutsRectanglesAndTheirUvs) {
  engine::HeadlessRunner run;
  ScreenOverlay overlay(run.Ctx());
  struct Case {
    const char* what;
    Vec4 rect, clip;
    bool kept;
    Vec4 rectAfter, uvAfter;  // uv: u0, v0 at the top, u1, v1 at the bottom
  };
  const Case cases[] = {
      {"no clip", Vec4(10, 10, 20, 10), Vec4(0), true, Vec4(10, 10, 20, 10), Vec4(0, 0, 1, 1)},
      {"inside", Vec4(10, 10, 20, 10), Vec4(0, 0, 100, 100), true, Vec4(10, 10, 20, 10), Vec4(0, 0, 1, 1)},
      {"left half", Vec4(10, 10, 20, 10), Vec4(0, 0, 20, 100), true, Vec4(10, 10, 10, 10), Vec4(0, 0, 0.5f, 1)},
      // The bottom quarter of the screen rectangle is the bottom of the picture: v from 0.75 to 1.
      {"bottom quarter", Vec4(0, 0, 10, 40), Vec4(0, 0, 10, 10), true, Vec4(0, 0, 10, 10), Vec4(0, 0.75f, 1, 1)},
      {"outside", Vec4(10, 10, 20, 10), Vec4(50, 50, 10, 10), false, Vec4(0), Vec4(0)},
      {"touching edge", Vec4(10, 10, 20, 10), Vec4(30, 10, 10, 10), false, Vec4(0), Vec4(0)},
  };
  for (const Case& c : cases) {
    overlay.Collect();  // clears
    overlay.AddClipped(c.rect, Color::White(), nullptr, Vec4(0, 0, 1, 1), c.clip);
    ASSERT_EQ(overlay.Quads().size(), c.kept ? 1u : 0u) << c.what;
    if (!c.kept) continue;
    const OverlayQuad& q = overlay.Quads()[0];
    EXPECT_EQ(q.corners[0], Vec2(c.rectAfter.x, c.rectAfter.y)) << c.what;
    EXPECT_EQ(q.corners[2], Vec2(c.rectAfter.x + c.rectAfter.z, c.rectAfter.y + c.rectAfter.w)) << c.what;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(q.uv[k], c.uvAfter[k], 1e-6f) << c.what << " uv " << k;
  }
}

}  // namespace
