/*
 * Builds one shared font library from the default options and hands that same library to the UI
 * measurer.
 */
#include "engine/text/text_service.hpp"

#include <system_error>

namespace engine::text {

FontOptions TextService::DefaultOptions(const Context& context) {
  FontOptions options;
  if (!context.AssetFolder().empty()) {
    const auto shipped = context.AssetFolder() / "fonts";
    std::error_code ec;
    // The error code overload makes a missing or unreadable folder count as absent instead of
    // throwing.
    if (std::filesystem::is_directory(shipped, ec)) options.sources.folders.push_back(shipped);
  }
  return options;
}

TextService::TextService(Context& context)
    : fonts_(std::make_shared<FontLibrary>(context.GetLog(), DefaultOptions(context))) {}

std::shared_ptr<const UiTextMeasurer> TextService::UiMeasurer(std::string language) {
  return std::make_shared<FontTextMeasurer>(fonts_, std::move(language));
}

}  // namespace engine::text
