/*
 * Turns interface items and 3D texts into textured quads, with glyphs taken from the text
 * service's atlas. The constructor hooks this object into the overlay, the UI system and the
 * render scene, which then call back into Fill and LayoutTextMesh. Both lay text out first and ask
 * Page for the picture afterwards, because laying out can put new glyphs into the atlas.
 */
#include "engine/render/ui_drawing.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/render/render_scene.hpp"
#include "engine/render/screen_overlay.hpp"
#include "engine/text/text_service.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

UiDrawing::UiDrawing(Context& context) : context_(context), text_(context.GetService<text::TextService>()) {
  // The callbacks hold a plain `this`, so this object has to outlive every call the overlay and
  // the render scene make to them.
  sourceId_ = context.GetService<ScreenOverlay>().AddSource([this](ScreenOverlay& overlay) { Fill(overlay); });
  context.GetService<UiSystem>().SetTextMeasurer(text_.UiMeasurer());
  context.GetService<RenderScene>().textLayout = [this](const TextMesh& mesh) { return LayoutTextMesh(mesh); };
}

// Services end with their context, when no frame runs any more: the overlay
// source and the text layout that point here are never called after this.
// (The context's services cannot be looked up while they are being destroyed.)
UiDrawing::~UiDrawing() = default;

PicturePtr UiDrawing::Page(std::size_t index) {
  const text::GlyphAtlas& atlas = text_.Fonts().Atlas();
  // A new epoch means the kept copies belong to earlier atlas contents, so all of them are dropped
  // before the index is looked up.
  if (atlas.Epoch() != epoch_) {
    pages_.clear();
    epoch_ = atlas.Epoch();
  }
  if (index >= atlas.PageCount()) return nullptr;
  if (pages_.size() <= index) pages_.resize(index + 1);
  const text::AtlasPage& page = atlas.Page(index);
  PageCopy& copy = pages_[index];
  // An unchanged page returns the picture already kept, so asking once per glyph is cheap. A
  // changed page gets a new pointer; quads added earlier keep the picture they were given.
  if (!copy.picture || copy.generation != page.generation) {
    copy.picture = Share(page.picture);
    copy.generation = page.generation;
    text_.Fonts().MarkUploaded(index);
  }
  return copy.picture;
}

void UiDrawing::Fill(ScreenOverlay& overlay) {
  UiSystem* ui = context_.FindService<UiSystem>();
  if (!ui) return;
  ui->CollectDrawList(canvases_);
  const UiTextMeasurer& measurer = ui->TextMeasurer();
  for (const UiCanvasDraw& canvas : canvases_) {
    for (const UiDrawItem& item : canvas.items) {
      if (item.kind == UiDrawItem::Kind::Image) {
        OverlayQuad q;
        q.corners = item.corners;
        q.color = item.color;
        q.picture = item.picture;
        overlay.Add(q);
        continue;
      }
      if (!item.text || item.text->text.empty() || item.color.a <= 0.0f) continue;
      const UiText& t = *item.text;
      // Line breaks come from the measurer installed in the UI system, so each line can be laid
      // out below on its own, starting at its origin.
      const UiTextLayout lines = t.Layout(item.frame.local, measurer);
      // Glyphs are made at their final pixel size and their positions divided back into canvas
      // units. With font size 20 and scale 2 they are made at 40 px, and a glyph pixel at x = 40
      // lies 20 units from the line's start. A scale of zero or less counts as 1, which also
      // protects the division.
      const float scale = item.canvasScale > 0.0f ? item.canvasScale : 1.0f;
      text::TextStyle style;
      style.size = std::max(t.fontSize * scale, 1.0f);
      style.color = item.color;
      for (const UiTextLine& line : lines.lines) {
        if (line.text.empty()) continue;
        const text::TextLayout glyphs = text_.Layout(line.text, style);
        for (const text::GlyphQuad& g : glyphs.quads) {
          // Glyph pixels run down from the line's top-left; the element's space runs up.
          auto at = [&](float x, float y) { return item.frame.ToScreen(line.origin + Vec2(x, -y) / scale); };
          OverlayQuad q;
          // Bottom corners take max.y because glyph y grows downwards; the order is the one
          // OverlayQuad expects.
          q.corners = {at(g.min.x, g.max.y), at(g.max.x, g.max.y), at(g.max.x, g.min.y), at(g.min.x, g.min.y)};
          q.uv = Vec4(g.uvMin.x, g.uvMin.y, g.uvMax.x, g.uvMax.y);
          q.color = item.color;
          q.picture = Page(static_cast<std::size_t>(std::max(g.page, 0)));
          if (q.picture) overlay.Add(q);
        }
      }
    }
  }
}

TextMeshGlyphs UiDrawing::LayoutTextMesh(const TextMesh& mesh) {
  TextMeshGlyphs out;
  if (mesh.text.empty()) return out;
  text::TextStyle style;
  style.size = static_cast<float>(std::clamp(mesh.pixelSize, 4, 256));
  style.lineSpacing = mesh.lineSpacing;
  style.horizontal = mesh.align == TextAlign::Left     ? text::HorizontalAlign::Left
                     : mesh.align == TextAlign::Right ? text::HorizontalAlign::Right
                                                       : text::HorizontalAlign::Center;
  const text::TextLayout layout = text_.Layout(mesh.text, style);
  // Quads are divided by this, so the result is in line heights whatever pixelSize was; at least 1
  // to keep the division sound.
  const float lineHeight = std::max(text::LineHeight(text_.Fonts(), style.size), 1.0f);
  // The block's anchor: its left, centre or right edge, its top, middle or bottom.
  float dx = layout.origin.x;
  if (mesh.align == TextAlign::Center) dx += layout.size.x * 0.5f;
  if (mesh.align == TextAlign::Right) dx += layout.size.x;
  float dy = layout.origin.y;
  if (mesh.baseline == TextBaseline::Middle) dy += layout.size.y * 0.5f;
  if (mesh.baseline == TextBaseline::Bottom) dy += layout.size.y;
  // Maps an atlas page to its place in out.pages, -1 until it is first used. Glyphs on pages 2, 0,
  // 2 give two pictures and the indices 0, 1, 0.
  std::vector<int> pageIndex;
  for (const text::GlyphQuad& g : layout.quads) {
    if (g.page < 0) continue;
    const std::size_t page = static_cast<std::size_t>(g.page);
    if (pageIndex.size() <= page) pageIndex.resize(page + 1, -1);
    if (pageIndex[page] < 0) {
      PicturePtr picture = Page(page);
      if (!picture) continue;
      pageIndex[page] = static_cast<int>(out.pages.size());
      out.pages.push_back(std::move(picture));
    }
    // With a centred block 100 wide starting at 0, dx is 50; a glyph from 40 to 60 at line height
    // 20 spans -0.5 to 0.5.
    const float x0 = (g.min.x - dx) / lineHeight, x1 = (g.max.x - dx) / lineHeight;
    // The sign flips because the layout runs down and the scene's y runs up.
    const float yTop = -(g.min.y - dy) / lineHeight, yBottom = -(g.max.y - dy) / lineHeight;
    out.quads.push_back({Vec4(x0, yBottom, x1 - x0, yTop - yBottom), Vec4(g.uvMin.x, g.uvMin.y, g.uvMax.x, g.uvMax.y),
                         pageIndex[page]});
  }
  return out;
}

}  // namespace engine
