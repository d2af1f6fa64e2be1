#pragma once
// Drawing laid-out text into a picture on the CPU: for tests and tools that
// need to see text without a window, and for pictures made once (a label
// baked into a texture).

#include "engine/core/math.hpp"
#include "engine/core/picture.hpp"
#include "engine/text/font_library.hpp"
#include "engine/text/text_layout.hpp"

namespace engine::text {

// Blends the layout's quads over `target` (straight alpha, "over"), with the
// layout's origin (its box's top-left corner) at `offset` pixels; what falls
// outside the picture is clipped. Quads of an earlier atlas epoch are skipped.
void DrawText(Picture& target, const FontLibrary& fonts, const TextLayout& layout, Vec2 offset = Vec2(0.0f));

}  // namespace engine::text
