#pragma once
// Shows the user interface and the 3D texts with the text service's fonts:
// every frame it turns the UI system's drawing walk into screen-overlay quads
// (images as tinted quads, texts as glyph quads from the atlas), installs a
// text measurer that knows the fonts in the UI system, and lays out 3D texts
// for the renderer. Made by the OpenGL renderer at start; headless tests make
// it themselves and read the overlay.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/core/picture.hpp"
#include "engine/render/text_mesh.hpp"

namespace engine {

class ScreenOverlay;
struct UiCanvasDraw;

namespace text {
class TextService;
}

class UiDrawing final : public Service {
 public:
  explicit UiDrawing(Context& context);
  ~UiDrawing() override;
  UiDrawing(const UiDrawing&) = delete;
  UiDrawing& operator=(const UiDrawing&) = delete;

  // Adds this frame's interface to `overlay` (the overlay source).
  void Fill(ScreenOverlay& overlay);
  // The glyphs of a 3D text (the render scene's text layout).
  TextMeshGlyphs LayoutTextMesh(const TextMesh& mesh);

  // The atlas page as a shared picture, copied again when its pixels changed.
  PicturePtr Page(std::size_t index);

 private:
  Context& context_;
  text::TextService& text_;
  int sourceId_ = 0;
  struct PageCopy {
    std::uint64_t generation = 0;
    PicturePtr picture;
  };
  std::vector<PageCopy> pages_;
  std::uint64_t epoch_ = 0;
  std::vector<UiCanvasDraw> canvases_;
};

}  // namespace engine
