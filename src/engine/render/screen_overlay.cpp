/*
 * Gathers a frame's quads from the registered sources in the order they were added, and cuts
 * upright quads to a clip rectangle on request.
 */
#include "engine/render/screen_overlay.hpp"

#include <algorithm>

namespace engine {

int ScreenOverlay::AddSource(Source source) {
  sources_.push_back({nextId_, std::move(source)});
  return nextId_++;
}

void ScreenOverlay::RemoveSource(int id) {
  std::erase_if(sources_, [id](const Entry& e) { return e.id == id; });
}

void ScreenOverlay::AddClipped(Vec4 rect, Color color, PicturePtr picture, Vec4 uv, Vec4 clip) {
  if (clip.z <= 0.0f) {
    Add(OverlayQuad::Rect(rect, color, std::move(picture), uv));
    return;
  }
  // Rect (0, 0, 10, 10) with clip (5, 0, 10, 4) leaves x 5 to 10 and y 0 to 4; full uvs become
  // (0.5, 0.6, 1, 1), the picture's lower right part.
  const float x0 = std::max(rect.x, clip.x), y0 = std::max(rect.y, clip.y);
  const float x1 = std::min(rect.x + rect.z, clip.x + clip.z);
  const float y1 = std::min(rect.y + rect.w, clip.y + clip.w);
  // Also keeps the divisions below from a zero width or height.
  if (x1 <= x0 || y1 <= y0 || rect.z <= 0.0f || rect.w <= 0.0f) return;
  // uv v runs down the picture while y runs up the screen.
  const float du = uv.z - uv.x, dv = uv.w - uv.y;
  const float fx0 = (x0 - rect.x) / rect.z, fx1 = (x1 - rect.x) / rect.z;
  const float fyTop = (rect.y + rect.w - y1) / rect.w, fyBottom = (rect.y + rect.w - y0) / rect.w;
  const Vec4 cut(uv.x + du * fx0, uv.y + dv * fyTop, uv.x + du * fx1, uv.y + dv * fyBottom);
  Add(OverlayQuad::Rect(Vec4(x0, y0, x1 - x0, y1 - y0), color, std::move(picture), cut));
}

void ScreenOverlay::Collect() {
  quads_.clear();
  // A source may add or remove sources; walk a copy.
  const std::vector<Entry> sources = sources_;
  for (const Entry& e : sources) e.source(*this);
}

}  // namespace engine
