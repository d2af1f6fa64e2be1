#pragma once
// The user interface of a context: the canvases and controls that are
// enabled, the current selection, the pointer, and the walk the renderer
// draws from. Reached as ctx.GetService<UiSystem>(); every canvas and
// control makes sure it exists. It runs on FrameHook::InputEvents, after the
// frame's input and before the physics steps and ticks, so components see
// this frame's clicks and selection in their ticks.
//
// Each frame:
//   1. Pointer: the first touch in progress if there is one, else the mouse
//      (Input::Pointer() and its left button). The top-most raycast-target
//      graphic under it (canvases by sort order, then later in the
//      hierarchy on top) picks the control: the nearest UiControl on the
//      graphic's object or its parents. A control that is not selectable
//      blocks the pointer but gets nothing. Enter / exit follow the picked
//      control; down selects it (down on no control clears the selection);
//      while held the pressed control gets drags; up on the same control is
//      a click. A cancelled touch ends without a click.
//   2. "Submit" pressed this frame: the selected control's submit (a button
//      clicks).
//   3. "Horizontal" / "Vertical" (raw values past `moveThreshold`, the larger
//      one wins): the selected control may use the move itself (a slider),
//      otherwise the selection moves to the neighbour in that direction. A
//      held direction repeats after `repeatDelay`, then every
//      `repeatInterval` seconds.
// Non-selectable controls (disabled, inactive, not interactable) are skipped
// by navigation and never receive events.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_control.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_text.hpp"

namespace engine {

// One graphic to draw, in screen pixels.
struct UiDrawItem {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  // Valid until the world changes (use them within the frame).
  const UiGraphic* graphic = nullptr;
  const UiImage* image = nullptr;  // set for images
  const UiText* text = nullptr;    // set for texts
  // The box drawn (for an image that keeps its aspect, the fitted box) and
  // the map to the screen; corners are bottom-left, bottom-right, top-right,
  // top-left.
  UiFrame frame;
  std::array<Vec2, 4> corners{};
  // The graphic's colour times the tint of its control's state.
  Color color = Color::White();
  // Images: the picture to show (the state's or the image's own); empty
  // means a plain rectangle of `color`.
  PicturePtr picture;
  // The state of the control whose look this graphic shows (Normal if none).
  UiVisualState state = UiVisualState::Normal;
  // Pixels per canvas unit of the canvas; texts are drawn at
  // fontSize × canvasScale (times the element's own scale, in `frame`).
  float canvasScale = 1.0f;
};

// One canvas's graphics, back to front.
struct UiCanvasDraw {
  const UiCanvas* canvas = nullptr;
  int sortOrder = 0;
  float scale = 1.0f;
  std::vector<UiDrawItem> items;
};

class UiSystem final : public Service {
 public:
  explicit UiSystem(Context& context);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // ---- Selection
  UiControl* Selection() const { return selection_.Get(); }
  // Selects `control` (null clears). A control that is not selectable is
  // refused with a warning in the log; false then.
  bool Select(UiControl* control);
  void ClearSelection() { Select(nullptr); }
  // (previous, current); either may be null.
  Event<UiControl*, UiControl*> selectionChanged;

  // ---- Pointer
  UiControl* HoveredControl() const { return hovered_.Get(); }
  UiControl* PressedControl() const { return pressed_.Get(); }
  // A raycast-target graphic was under the pointer in this frame's input
  // pass: world clicks (the floor, the board) can leave such clicks alone.
  bool PointerOverInterface() const { return pointerOverInterface_; }
  // The top-most raycast-target graphic at a screen point, or null.
  UiGraphic* GraphicAt(Vec2 screen) const;
  // The selectable control the pointer would act on at a screen point.
  UiControl* ControlAt(Vec2 screen) const;
  // The selectable control for a graphic that was hit (see ControlAt).
  UiControl* ControlFor(const UiGraphic* graphic) const;

  // ---- Navigation
  // The selectable control the selection moves to from `from`, or null.
  UiControl* FindNeighbor(const UiControl& from, UiDirection direction) const;

  float moveThreshold = 0.5f;
  float repeatDelay = 0.5f;
  float repeatInterval = 0.1f;

  // ---- Texts
  const UiTextMeasurer& TextMeasurer() const { return *measurer_; }
  // Null restores the fixed-advance measurer.
  void SetTextMeasurer(std::shared_ptr<const UiTextMeasurer> measurer);

  // ---- Drawing walk: every enabled canvas that is active in the
  // hierarchy, in draw order, with its visible graphics back to front.
  std::vector<UiCanvasDraw> DrawList() const;
  void CollectDrawList(std::vector<UiCanvasDraw>& out) const;

  // The input pass of one frame (run by the frame hook).
  void ProcessInput();

  // ---- Registration (by the components)
  void AddCanvas(UiCanvas& canvas);
  void RemoveCanvas(UiCanvas& canvas);
  void AddControl(UiControl& control);
  void RemoveControl(UiControl& control);
  // The parts of each object, so that the walks need no type tests.
  void Attach(UiCanvas& canvas);
  void Attach(UiRect& rect);
  void Attach(UiGraphic& graphic);
  void Attach(UiControl& control);
  void Detach(UiCanvas& canvas);
  void Detach(UiRect& rect);
  void Detach(UiGraphic& graphic);
  void Detach(UiControl& control);

 private:
  struct PointerSample {
    bool present = false;
    Vec2 position{0.0f};
    bool down = false;
    bool up = false;
    bool cancelled = false;
    bool touch = false;
  };
  struct Node {
    UiCanvas* canvas = nullptr;
    UiRect* rect = nullptr;
    std::vector<UiGraphic*> graphics;
    std::vector<UiControl*> controls;
    bool Empty() const { return !canvas && !rect && graphics.empty() && controls.empty(); }
  };
  struct ControlBox {
    UiControl* control;
    UiBox box;
  };
  class Walk;
  std::vector<UiCanvas*> SortedCanvases() const;
  void CollectCanvas(const UiCanvas& canvas, UiCanvasDraw& out) const;
  const Node* FindNode(const SceneObject& object) const;
  Node* EditNode(const SceneObject& object) { return &nodes_[&object]; }
  void DropNodeIfEmpty(const SceneObject& object);
  // The screen boxes of the controls under the active canvases.
  const std::vector<ControlBox>& ControlBoxes() const;
  PointerSample SamplePointer();
  void HandlePointer(const PointerSample& sample);
  void HandleSubmit();
  void HandleMove();
  void SetHovered(UiControl* control);
  UiControl* StepFrom(const UiControl& from, UiDirection direction) const;
  UiControl* SearchFrom(const UiControl& from, UiDirection direction) const;

  Context& context_;
  int hookId_ = 0;
  std::shared_ptr<const UiTextMeasurer> measurer_;
  std::unordered_map<const SceneObject*, Node> nodes_;
  std::vector<Ref<UiCanvas>> canvases_;
  std::uint64_t nextSerial_ = 1;
  Ref<UiControl> selection_;
  Ref<UiControl> hovered_;
  Ref<UiControl> pressed_;
  std::optional<std::int64_t> touchId_;
  std::optional<UiDirection> heldDirection_;
  double nextRepeat_ = 0.0;
  Vec2 lastPointer_{0.0f};
  bool pointerOverInterface_ = false;
  mutable std::vector<UiCanvasDraw> scratch_;
  mutable std::vector<ControlBox> boxes_;
};

}  // namespace engine
