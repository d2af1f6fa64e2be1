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

void ScreenOverlay::AddClipped(OverlayQuad quad, Vec4 clip) {
  if (clip.z <= 0.0f) {
    Add(quad);
    return;
  }
  const float x0 = std::max(quad.rect.x, clip.x), y0 = std::max(quad.rect.y, clip.y);
  const float x1 = std::min(quad.rect.x + quad.rect.z, clip.x + clip.z);
  const float y1 = std::min(quad.rect.y + quad.rect.w, clip.y + clip.w);
  if (x1 <= x0 || y1 <= y0 || quad.rect.z <= 0.0f || quad.rect.w <= 0.0f) return;
  // uv v runs down the picture while y runs up the screen.
  const float du = quad.uv.z - quad.uv.x, dv = quad.uv.w - quad.uv.y;
  const float fx0 = (x0 - quad.rect.x) / quad.rect.z, fx1 = (x1 - quad.rect.x) / quad.rect.z;
  const float fyTop = (quad.rect.y + quad.rect.w - y1) / quad.rect.w, fyBottom = (quad.rect.y + quad.rect.w - y0) / quad.rect.w;
  quad.uv = Vec4(quad.uv.x + du * fx0, quad.uv.y + dv * fyTop, quad.uv.x + du * fx1, quad.uv.y + dv * fyBottom);
  quad.rect = Vec4(x0, y0, x1 - x0, y1 - y0);
  Add(quad);
}

void ScreenOverlay::Collect() {
  quads_.clear();
  // A source may add or remove sources; walk a copy.
  const std::vector<Entry> sources = sources_;
  for (const Entry& e : sources) e.source(*this);
}

}  // namespace engine
