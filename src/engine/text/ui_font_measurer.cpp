/*
 * Forwards line measurements to the layout functions, giving 0 when there is no font library or
 * the size is unusable.
 */
#include "engine/text/ui_font_measurer.hpp"

#include <cmath>
#include <utility>

#include "engine/text/text_layout.hpp"

namespace engine::text {

namespace {
bool Drawable(float size) { return std::isfinite(size) && size > 0.0f; }
}  // namespace

FontTextMeasurer::FontTextMeasurer(std::shared_ptr<FontLibrary> fonts, std::string language)
    : fonts_(std::move(fonts)), language_(std::move(language)) {}

float FontTextMeasurer::LineWidth(std::string_view utf8, float fontSize) const {
  if (!fonts_ || !Drawable(fontSize)) return 0.0f;
  // The text:: prefix is needed: the member of the same name would hide the free function.
  return text::LineWidth(*fonts_, utf8, fontSize, language_);
}

float FontTextMeasurer::LineHeight(float fontSize) const {
  if (!fonts_ || !Drawable(fontSize)) return 0.0f;
  return text::LineHeight(*fonts_, fontSize);
}

}  // namespace engine::text
