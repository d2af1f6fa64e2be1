#pragma once
// What is drawn over every camera's picture, in screen pixels (origin
// bottom-left, as engine::Input's pointer): textured, tinted quads in the
// order they were added. Sources (the user interface, debugging overlays) add
// their quads each frame; the renderer draws them after the cameras and
// merges neighbours that share a picture into one draw.

#include <array>
#include <functional>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/context.hpp"
#include "engine/core/math.hpp"
#include "engine/core/picture.hpp"

namespace engine {

struct OverlayQuad {
  // Pixels: bottom-left, bottom-right, top-right, top-left (a turned or
  // sheared quad is fine).
  std::array<Vec2, 4> corners{};
  Vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};    // u0, v0 (top-left of the picture), u1, v1 (bottom-right)
  Color color = Color::White();
  PicturePtr picture;                 // none: the flat colour

  // An upright quad: x, y (bottom-left corner), width, height.
  static OverlayQuad Rect(Vec4 rect, Color color, PicturePtr picture = {}, Vec4 uv = Vec4(0.0f, 0.0f, 1.0f, 1.0f)) {
    OverlayQuad q;
    q.corners = {Vec2(rect.x, rect.y), Vec2(rect.x + rect.z, rect.y), Vec2(rect.x + rect.z, rect.y + rect.w),
                 Vec2(rect.x, rect.y + rect.w)};
    q.uv = uv;
    q.color = color;
    q.picture = std::move(picture);
    return q;
  }
};

class ScreenOverlay final : public Service {
 public:
  explicit ScreenOverlay(Context& /*context*/) {}

  using Source = std::function<void(ScreenOverlay&)>;
  // Called every frame, in the order added, to fill the quads. Returns an id for RemoveSource.
  int AddSource(Source source);
  void RemoveSource(int id);

  // This frame's quads (cleared and refilled by Collect).
  void Add(const OverlayQuad& quad) { quads_.push_back(quad); }
  // An upright quad (x, y, width, height) cut to `clip` (zero width: not
  // cut), its uvs cut the same way; nothing is added when nothing is left.
  void AddClipped(Vec4 rect, Color color, PicturePtr picture, Vec4 uv, Vec4 clip);
  const std::vector<OverlayQuad>& Quads() const { return quads_; }
  // Clears the quads and asks every source for this frame's.
  void Collect();

 private:
  struct Entry {
    int id;
    Source source;
  };
  std::vector<Entry> sources_;
  std::vector<OverlayQuad> quads_;
  int nextId_ = 1;
};

}  // namespace engine
