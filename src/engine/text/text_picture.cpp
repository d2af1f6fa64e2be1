/*
 * Copies glyph rectangles from atlas pages into a picture, texel for pixel, without scaling or
 * filtering. Quads are drawn in layout order, so where two overlap the later one blends over the
 * earlier. The layout has to come from the same font library, because its quads hold only page
 * numbers and coordinates into that atlas.
 */
#include "engine/text/text_picture.hpp"

#include <algorithm>
#include <cmath>

namespace engine::text {

void DrawText(Picture& target, const FontLibrary& fonts, const TextLayout& layout, Vec2 offset) {
  if (!target.Valid() || layout.atlasEpoch != fonts.Atlas().Epoch()) return;
  // A NaN offset would slip through the outside test below, since comparisons with NaN are false,
  // and then reach lround.
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
  const auto& atlas = fonts.Atlas();
  for (const GlyphQuad& q : layout.quads) {
    if (q.page < 0 || static_cast<std::size_t>(q.page) >= atlas.PageCount()) continue;
    const Picture& page = atlas.Page(static_cast<std::size_t>(q.page)).picture;
    // Quads are one texel a pixel on whole pixels: copy the atlas rectangle.
    const int u0 = static_cast<int>(std::lround(q.uvMin.x * static_cast<float>(page.width)));
    const int v0 = static_cast<int>(std::lround(q.uvMin.y * static_cast<float>(page.height)));
    const int w = static_cast<int>(std::lround(q.max.x - q.min.x));
    const int h = static_cast<int>(std::lround(q.max.y - q.min.y));
    const float left = q.min.x + offset.x;
    const float top = q.min.y + offset.y;
    // Wholly outside: skipped before the position is made an integer.
    if (left >= static_cast<float>(target.width) || top >= static_cast<float>(target.height) ||
        left + static_cast<float>(w) <= 0.0f || top + static_cast<float>(h) <= 0.0f) {
      continue;
    }
    const int x0 = static_cast<int>(std::lround(left));
    const int y0 = static_cast<int>(std::lround(top));
    const float r = std::clamp(q.color.r, 0.0f, 1.0f);
    const float g = std::clamp(q.color.g, 0.0f, 1.0f);
    const float b = std::clamp(q.color.b, 0.0f, 1.0f);
    const float a = std::clamp(q.color.a, 0.0f, 1.0f);
    // Starting at -y0 and -x0 skips the part above or left of the picture: with x0 = -3 and w = 8,
    // x runs from 3 to 7 and fills columns 0 to 4.
    for (int y = std::max(0, -y0); y < h && y0 + y < target.height; ++y) {
      for (int x = std::max(0, -x0); x < w && x0 + x < target.width; ++x) {
        const float coverage = page.At(u0 + x, v0 + y).a * a;
        if (coverage <= 0.0f) continue;
        const Color under = target.At(x0 + x, y0 + y);
        // Colours are not premultiplied, so the weighted sum is divided by the resulting alpha.
        // Coverage 0.5 over alpha 0.5 gives outA 0.75, with weights 2/3 for the glyph and 1/3 for
        // what lies beneath.
        const float outA = coverage + under.a * (1.0f - coverage);
        auto mix = [&](float over, float beneath) {
          return outA > 0.0f ? (over * coverage + beneath * under.a * (1.0f - coverage)) / outA : 0.0f;
        };
        target.Set(x0 + x, y0 + y, Color(mix(r, under.r), mix(g, under.g), mix(b, under.b), outA));
      }
    }
  }
}

}  // namespace engine::text
