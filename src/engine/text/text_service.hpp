#pragma once
// The fonts of a running application, as a context service: the system's
// fonts (fontconfig) after any font files shipped in the asset folder's
// "fonts" folder, one glyph atlas for everything drawn.
//
//   auto& text = context.GetService<engine::text::TextService>();
//   TextLayout layout = text.Layout("Hola", style);

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/context.hpp"
#include "engine/text/font_library.hpp"
#include "engine/text/text_layout.hpp"
#include "engine/text/ui_font_measurer.hpp"

namespace engine::text {

class TextService : public Service {
 public:
  explicit TextService(Context& context);
  // The options used by the context constructor: shipped fonts first, then the system's.
  static FontOptions DefaultOptions(const Context& context);

  FontLibrary& Fonts() { return *fonts_; }
  TextLayout Layout(std::string_view text, const TextStyle& style) { return LayoutText(*fonts_, text, style); }
  Vec2 Measure(std::string_view text, const TextStyle& style) { return MeasureText(*fonts_, text, style); }
  TextMeasurer Measurer(std::string language = {}) { return MakeMeasurer(*fonts_, std::move(language)); }
  // A measurer for the UI model (UiSystem::SetTextMeasurer); it keeps the
  // fonts alive as long as it lives.
  std::shared_ptr<const UiTextMeasurer> UiMeasurer(std::string language = {});

 private:
  std::shared_ptr<FontLibrary> fonts_;
};

}  // namespace engine::text
