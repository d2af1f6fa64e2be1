#pragma once
// The user-interface model's text measurer backed by real fonts, so that the
// UI breaks and aligns lines with the widths the renderer will draw.
//
//   ui.SetTextMeasurer(context.GetService<engine::text::TextService>().UiMeasurer());

#include <memory>
#include <string>
#include <string_view>

#include "engine/text/font_library.hpp"
#include "engine/ui/ui_text.hpp"

namespace engine::text {

class FontTextMeasurer final : public UiTextMeasurer {
 public:
  explicit FontTextMeasurer(std::shared_ptr<FontLibrary> fonts, std::string language = {});

  // Advance width of one line at `fontSize` pixels (rounded as the layout
  // rounds it); 0 for a size that is not above 0.
  float LineWidth(std::string_view utf8, float fontSize) const override;
  // The font's distance between baselines; 0 for a size that is not above 0.
  float LineHeight(float fontSize) const override;

 private:
  std::shared_ptr<FontLibrary> fonts_;
  std::string language_;
};

}  // namespace engine::text
