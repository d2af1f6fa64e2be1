#pragma once
// Rectangle layout of user-interface elements.
//
// Screen coordinates are pixels with the origin at the bottom-left corner of
// the window, x right, y up (the same as Input::Pointer()). A canvas lays its
// children out in canvas units (reference pixels) and scales them to the
// screen; see docs/ui.md.
//
// Each UiRect is placed inside its parent's rectangle (the nearest ancestor
// with a UiRect, else the canvas, else the whole screen at scale 1):
//   anchor box   = parent.min + anchorMin * parent.size ... parent.min + anchorMax * parent.size
//   size         = anchor box size + sizeDelta
//   pivot point  = the point of the anchor box at `pivot` + anchoredPosition
//   rectangle    = pivot point - pivot * size ... + (1 - pivot) * size
// The object's local rotation and scale then turn and scale it around its
// pivot point; its local position is not used for the layout (its z is the
// third coordinate of AnchoredPosition3D()).

#include <array>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class SceneObject;

// An axis-aligned rectangle, min corner and max corner.
struct UiBox {
  Vec2 min{0.0f};
  Vec2 max{0.0f};

  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  // Inclusive on every edge.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  friend bool operator==(const UiBox&, const UiBox&) = default;
};

// Where an element sits: its rectangle in its own space (the pivot point at
// the origin) and the 2D affine map from that space to screen pixels.
struct UiFrame {
  UiBox local;
  Mat3 toScreen{1.0f};

  Vec2 ToScreen(Vec2 p) const;
  // The screen point in this frame's own space; false when the map cannot be
  // inverted (a zero scale), and then `out` is left alone.
  bool FromScreen(Vec2 screen, Vec2& out) const;
  // Bottom-left, bottom-right, top-right, top-left, in screen pixels.
  std::array<Vec2, 4> Corners() const;
  // The axis-aligned screen box around the corners.
  UiBox Bounds() const;
  // Inside the (possibly turned) rectangle; never for a degenerate map.
  bool Contains(Vec2 screen) const;
};

// Subclasses that override OnCreated or OnDestroyed call these versions.
class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  // Anchors spanning the whole parent with no margins.
  void Stretch();
  // Fixed anchors at `anchor` (both corners) with this size.
  void Place(Vec2 anchor, Vec2 position, Vec2 size);

  // anchoredPosition with the object's local z as the third coordinate.
  Vec3 AnchoredPosition3D() const;
  void SetAnchoredPosition3D(Vec3 position);

  // The rectangle's size in canvas units (before the object's scale).
  Vec2 Size() const { return Frame().local.Size(); }
  // Computed on demand from the parents; cheap for shallow trees.
  UiFrame Frame() const;
  UiBox ScreenBounds() const { return Frame().Bounds(); }
  bool ContainsScreenPoint(Vec2 screen) const { return Frame().Contains(screen); }

  // The frame of this element placed inside `parent`.
  UiFrame FrameIn(const UiFrame& parent) const;
  // The frame that the children of `object` are laid out in: its own
  // UiRect's, or its canvas's, or what it inherits from above.
  static UiFrame FrameOf(const SceneObject& object);
  // The frame `object` is placed in (its parent's, as above).
  static UiFrame ParentFrameOf(const SceneObject& object);

  void OnCreated() override;
  void OnDestroyed() override;
};

}  // namespace engine
