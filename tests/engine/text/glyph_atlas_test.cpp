#include "engine/text/glyph_atlas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/random.hpp"

namespace engine::text {
namespace {

bool Inside(const AtlasRect& r, int w, int h) {
  return r.x >= 0 && r.y >= 0 && r.x + r.width <= w && r.y + r.height <= h;
}

TEST(SkylinePacker, PlacedRectanglesNeverOverlapAndStayInside) {
  Random random(7);
  SkylinePacker packer(128, 96);
  std::vector<AtlasRect> placed;
  int refused = 0;
  for (int i = 0; i < 400; ++i) {
    const int w = random.Range(1, 24);
    const int h = random.Range(1, 24);
    auto r = packer.Insert(w, h);
    if (!r) {
      ++refused;
      continue;
    }
    EXPECT_EQ(r->width, w);
    EXPECT_EQ(r->height, h);
    ASSERT_TRUE(Inside(*r, 128, 96)) << r->x << "," << r->y;
    for (const AtlasRect& other : placed) ASSERT_FALSE(r->Overlaps(other)) << i;
    placed.push_back(*r);
  }
  EXPECT_GT(refused, 0);  // the area ran out: the packer says so instead of overlapping
  EXPECT_GT(packer.Occupancy(), 0.6f);
  EXPECT_LE(packer.Occupancy(), 1.0f);
}

TEST(SkylinePacker, FillsAnExactGridCompletely) {
  SkylinePacker packer(64, 32);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(packer.Insert(16, 16)) << i;
  EXPECT_FLOAT_EQ(packer.Occupancy(), 1.0f);
  EXPECT_FALSE(packer.Insert(1, 1));
  packer.Reset();
  EXPECT_EQ(packer.Insert(64, 32), (AtlasRect{0, 0, 64, 32}));
}

TEST(SkylinePacker, RefusesWhatCannotFit) {
  SkylinePacker packer(32, 32);
  EXPECT_FALSE(packer.Insert(33, 1));
  EXPECT_FALSE(packer.Insert(1, 33));
  EXPECT_FALSE(packer.Insert(0, 5));
  EXPECT_FALSE(packer.Insert(-3, 5));
  EXPECT_TRUE(packer.Insert(32, 32));
}

TEST(GlyphAtlas, GrowsANewPageWhenFullAndKeepsPaddingClear) {
  GlyphAtlas atlas(AtlasOptions{40, 40, 1, 4});
  std::vector<AtlasSlot> slots;
  // 10 x 10 with a pixel of padding each side: 9 a page, a strip of 4 pixels left on the right.
  for (int i = 0; i < 12; ++i) {
    auto slot = atlas.Reserve(10, 10);
    ASSERT_TRUE(slot) << i;
    slots.push_back(*slot);
  }
  ASSERT_EQ(atlas.PageCount(), 2u);
  EXPECT_EQ(slots[8].page, 0);
  EXPECT_EQ(slots[9].page, 1);
  for (std::size_t a = 0; a < slots.size(); ++a) {
    EXPECT_TRUE(Inside(slots[a].rect, 40, 40));
    EXPECT_GE(slots[a].rect.x, 1);
    EXPECT_GE(slots[a].rect.y, 1);
    for (std::size_t b = a + 1; b < slots.size(); ++b) {
      if (slots[a].page != slots[b].page) continue;
      // With padding, the rectangles grown by one pixel still do not overlap each other's glyph.
      AtlasRect grown{slots[a].rect.x - 1, slots[a].rect.y - 1, slots[a].rect.width + 2, slots[a].rect.height + 2};
      EXPECT_FALSE(grown.Overlaps(slots[b].rect)) << a << " " << b;
    }
  }
  // A small glyph still goes to the first page with room: the strip.
  auto small = atlas.Reserve(1, 1);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->page, 0);

  // Writing coverage fills alpha inside the slot only, over transparent white.
  std::vector<std::uint8_t> full(100, 200);
  const std::uint64_t before = atlas.Page(0).generation;
  atlas.WriteCoverage(slots[0], full.data(), 10);
  EXPECT_GT(atlas.Page(0).generation, before);
  const Picture& pic = atlas.Page(0).picture;
  const AtlasRect& r = slots[0].rect;
  EXPECT_EQ(pic.At(r.x, r.y), Color::FromBytes(255, 255, 255, 200));
  EXPECT_EQ(pic.At(r.x + 9, r.y + 9), Color::FromBytes(255, 255, 255, 200));
  EXPECT_EQ(pic.At(r.x - 1, r.y), Color::FromBytes(255, 255, 255, 0));
  EXPECT_EQ(pic.At(r.x + 10, r.y + 9), Color::FromBytes(255, 255, 255, 0));
  EXPECT_EQ(pic.At(r.x, r.y + 10), Color::FromBytes(255, 255, 255, 0));

  // The changed rectangle: the whole new page, then the union of what was written since the upload.
  EXPECT_EQ(atlas.Page(1).changed, (AtlasRect{0, 0, 40, 40}));
  atlas.MarkUploaded(0);
  EXPECT_EQ(atlas.Page(0).changed.width, 0);
  atlas.WriteCoverage(slots[4], full.data(), 10);
  EXPECT_EQ(atlas.Page(0).changed, slots[4].rect);
  atlas.WriteCoverage(slots[8], full.data(), 10);
  const AtlasRect& c = atlas.Page(0).changed;
  EXPECT_EQ(c.x, std::min(slots[4].rect.x, slots[8].rect.x));
  EXPECT_EQ(c.y, std::min(slots[4].rect.y, slots[8].rect.y));
  EXPECT_EQ(c.x + c.width, std::max(slots[4].rect.x, slots[8].rect.x) + 10);
  EXPECT_EQ(c.y + c.height, std::max(slots[4].rect.y, slots[8].rect.y) + 10);
}

TEST(GlyphAtlas, BottomUpRowsAreWrittenTopDown) {
  GlyphAtlas atlas(AtlasOptions{16, 16, 0, 1});
  auto slot = atlas.Reserve(2, 2);
  ASSERT_TRUE(slot);
  // Memory holds the bottom row first; the pointer is at the top row with a negative pitch.
  const std::uint8_t rows[4] = {30, 40, 10, 20};
  atlas.WriteCoverage(*slot, rows + 2, -2);
  const Picture& pic = atlas.Page(0).picture;
  EXPECT_EQ(pic.At(slot->rect.x, slot->rect.y).a, Color::FromBytes(0, 0, 0, 10).a);
  EXPECT_EQ(pic.At(slot->rect.x + 1, slot->rect.y + 1).a, Color::FromBytes(0, 0, 0, 40).a);
}

TEST(GlyphAtlas, RefusesTooLargeAndStopsAtThePageLimit) {
  GlyphAtlas atlas(AtlasOptions{16, 16, 1, 2});
  EXPECT_FALSE(atlas.Reserve(15, 4));  // 17 with padding
  EXPECT_EQ(atlas.PageCount(), 0u);
  EXPECT_TRUE(atlas.Reserve(14, 14));
  EXPECT_TRUE(atlas.Reserve(14, 14));
  EXPECT_FALSE(atlas.Reserve(14, 14));
  EXPECT_EQ(atlas.PageCount(), 2u);
  auto empty = atlas.Reserve(0, 7);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->page, -1);

  const std::uint64_t epoch = atlas.Epoch();
  atlas.Clear();
  EXPECT_EQ(atlas.PageCount(), 0u);
  EXPECT_GT(atlas.Epoch(), epoch);
  EXPECT_TRUE(atlas.Reserve(14, 14));
}

}  // namespace
}  // namespace engine::text
