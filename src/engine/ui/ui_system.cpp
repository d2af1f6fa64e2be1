/*
 * Draws, hit-tests and navigates the interface from one table of nodes, keyed by scene object,
 * that components join and leave through Attach and Detach. A Walk goes down each enabled canvas
 * and produces either draw items or control boxes, back to front. Hit testing reads the draw items
 * in reverse, and navigation weighs the boxes. Once per input hook the pointer is handled first,
 * then submit, then movement, all sharing one selection. Handlers run in the middle of these steps
 * and may switch controls off, so selectability is tested again after events.
 */
#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"

namespace engine {

namespace {

// How much a sideways offset costs against a step along the direction when
// the navigation search weighs candidates: keeps the selection in its row
// or column rather than jumping diagonally.
constexpr float ACROSS_WEIGHT = 4.0f;
// Candidates must lie at least this far (pixels) ahead in the direction.
constexpr float AHEAD_MIN = 0.5f;

}  // namespace

// One pass down a canvas's tree: frames are handed from parent to child, and
// each object's parts come from the node table.
class UiSystem::Walk {
 public:
  // Either output may be null, and the walk then skips that part of the work.
  Walk(const UiSystem& system, const UiCanvas& canvas, UiCanvasDraw* draw, std::vector<ControlBox>* boxes)
      : system_(system), canvas_(canvas), draw_(draw), boxes_(boxes), scale_(canvas.ScaleFactor()) {}

  void Run() { Visit(canvas_.Object(), UiFrame{}, true); }

 private:
  void Visit(const SceneObject& object, const UiFrame& parentFrame, bool isRoot) {
    // An inactive object ends the walk for its whole subtree, so nothing below it is drawn, hit or
    // found by navigation.
    if (!object.ActiveInHierarchy()) return;
    const Node* node = system_.FindNode(object);
    UiFrame frame = parentFrame;
    // The root takes its frame from the canvas and skips the nested-canvas test below, which would
    // otherwise stop the walk at its own canvas.
    if (isRoot) {
      frame = canvas_.Frame();
    } else if (node) {
      // A canvas further down is drawn on its own.
      if (node->canvas && node->canvas->Enabled()) return;
      // Using the frame handed down avoids climbing to the canvas again for every object. An
      // object without a rectangle passes its parent's frame on unchanged.
      if (node->rect) frame = node->rect->FrameIn(parentFrame);
    }
    if (node) {
      if (draw_) {
        for (const UiGraphic* g : node->graphics) {
          if (g->Enabled()) Add(*g, frame);
        }
      }
      if (boxes_) {
        // Disabled controls are listed too: SearchFrom may need one as its starting point, and it
        // filters the candidates itself.
        for (UiControl* c : node->controls) boxes_->push_back({c, frame.Bounds()});
      }
    }
    // Children come after their parent's graphics and in order, so later items lie on top.
    // GraphicAt depends on this order.
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Visit(object.Child(i), frame, false);
  }

  void Add(const UiGraphic& graphic, const UiFrame& frame) {
    UiDrawItem item;
    item.graphic = &graphic;
    item.frame = frame;
    item.canvasScale = scale_;
    Color tint = Color::White();
    const UiControl* owner = graphic.LookOwner();
    // A control that is switched off no longer affects the look, and the graphic falls back to its
    // own colour and picture.
    if (owner && !owner->ActiveAndEnabled()) owner = nullptr;
    if (owner) {
      item.state = owner->VisualState();
      tint = owner->LookTint();
    }
    item.color = graphic.color * tint;
    if (graphic.Kind() == UiGraphicKind::Text) {
      item.kind = UiDrawItem::Kind::Text;
      // The cast relies on the kind given to the constructor matching the real class.
      item.text = static_cast<const UiText*>(&graphic);
    } else if (graphic.Kind() == UiGraphicKind::Image) {
      const auto* image = static_cast<const UiImage*>(&graphic);
      item.image = image;
      item.picture = owner ? owner->LookPicture(image->picture) : image->picture;
      // The shown picture, which the owner may have swapped, sets the proportions. The shrunken
      // box also replaces the hit area, so the empty bands beside a fitted picture do not catch
      // the pointer.
      item.frame.local = image->DrawBox(frame.local, item.picture);
    }
    item.corners = item.frame.Corners();
    draw_->items.push_back(std::move(item));
  }

  const UiSystem& system_;
  const UiCanvas& canvas_;
  UiCanvasDraw* draw_;
  std::vector<ControlBox>* boxes_;
  float scale_;
};

UiSystem::UiSystem(Context& context)
    : context_(context), measurer_(std::make_shared<UiFixedAdvanceMeasurer>()) {
  // The hook captures `this`, so the destructor has to remove it.
  hookId_ = context_.AddHook(FrameHook::InputEvents, [this] { ProcessInput(); });
}

UiSystem::~UiSystem() { context_.RemoveHook(hookId_); }

void UiSystem::SetTextMeasurer(std::shared_ptr<const UiTextMeasurer> measurer) {
  // A null measurer restores the default, so measurer_ is never empty.
  measurer_ = measurer ? std::move(measurer) : std::make_shared<UiFixedAdvanceMeasurer>();
}

// ---- Registration

void UiSystem::AddCanvas(UiCanvas& canvas) {
  // Clears out empty references along with any earlier entry for this canvas. The fresh serial
  // then puts it above the other canvases of equal sort order.
  std::erase_if(canvases_, [&](const Ref<UiCanvas>& c) { return !c || c.Get() == &canvas; });
  canvas.enableSerial_ = nextSerial_++;
  canvases_.emplace_back(&canvas);
}

void UiSystem::RemoveCanvas(UiCanvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<UiCanvas>& c) { return !c || c.Get() == &canvas; });
}

void UiSystem::AddControl(UiControl& /*control*/) {
  // Enabled controls are found by the walks; nothing to keep here yet.
}

void UiSystem::RemoveControl(UiControl& control) {
  // A press is dropped without an up event or a click, whether the control is being destroyed or
  // only switched off.
  if (pressed_.Get() == &control) {
    pressed_.Reset();
    control.pointerHeld_ = false;
  }
  if (control.Object().BeingDestroyed()) {
    // Going away for good: its own events are not sent any more.
    if (hovered_.Get() == &control) {
      hovered_.Reset();
      control.hovered_ = false;
    }
    if (selection_.Get() == &control) {
      selection_.Reset();
      control.selected_ = false;
      // Handlers receive a control that is in the middle of being destroyed, so they must not keep
      // the pointer.
      selectionChanged.Emit(&control, nullptr);
    }
    return;
  }
  // A control that is only switched off gets its exit and deselect events.
  if (hovered_.Get() == &control) SetHovered(nullptr);
  if (selection_.Get() == &control) Select(nullptr);
}

// ---- Selection

bool UiSystem::Select(UiControl* control) {
  // A refusal leaves the present selection as it was. Null is accepted and clears it.
  if (control && !control->IsSelectable()) {
    context_.GetLog().Warning("cannot select '", control->Object().Path(),
                              "': it is not enabled, active and interactable");
    return false;
  }
  UiControl* previous = selection_.Get();
  if (previous == control) return true;
  // Stored before any event goes out, so selection_ already holds the new control when the
  // handlers run.
  selection_ = control;
  if (previous) {
    previous->selected_ = false;
    previous->becameDeselected.Emit();
  }
  if (control) {
    control->selected_ = true;
    control->becameSelected.Emit();
  }
  selectionChanged.Emit(previous, control);
  return true;
}

// ---- Drawing walk

std::vector<UiCanvas*> UiSystem::SortedCanvases() const {
  std::vector<UiCanvas*> out;
  for (const auto& ref : canvases_) {
    UiCanvas* c = ref.Get();
    if (c && c->ActiveAndEnabled()) out.push_back(c);
  }
  // Lowest first, which is back to front. Among equal orders the canvas enabled last ends on top.
  std::stable_sort(out.begin(), out.end(), [](const UiCanvas* a, const UiCanvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->EnableSerial() < b->EnableSerial();
  });
  return out;
}

void UiSystem::CollectCanvas(const UiCanvas& canvas, UiCanvasDraw& out) const {
  out.canvas = &canvas;
  out.sortOrder = canvas.sortOrder;
  out.scale = canvas.ScaleFactor();
  out.items.clear();
  Walk(*this, canvas, &out, nullptr).Run();
}

const std::vector<UiSystem::ControlBox>& UiSystem::ControlBoxes() const {
  // The list is a shared member, so the returned reference holds these contents only until the
  // next call.
  boxes_.clear();
  for (const UiCanvas* canvas : SortedCanvases()) Walk(*this, *canvas, nullptr, &boxes_).Run();
  return boxes_;
}

// ---- The node table

const UiSystem::Node* UiSystem::FindNode(const SceneObject& object) const {
  const auto it = nodes_.find(&object);
  return it == nodes_.end() ? nullptr : &it->second;
}

void UiSystem::DropNodeIfEmpty(const SceneObject& object) {
  const auto it = nodes_.find(&object);
  // The table is keyed by address, so an empty node must go before its object does.
  if (it != nodes_.end() && it->second.Empty()) nodes_.erase(it);
}

void UiSystem::Attach(UiCanvas& canvas) { EditNode(canvas.Object())->canvas = &canvas; }
void UiSystem::Attach(UiRect& rect) { EditNode(rect.Object())->rect = &rect; }
void UiSystem::Attach(UiGraphic& graphic) { EditNode(graphic.Object())->graphics.push_back(&graphic); }
void UiSystem::Attach(UiControl& control) { EditNode(control.Object())->controls.push_back(&control); }

void UiSystem::Detach(UiCanvas& canvas) {
  // The slot is cleared only if it still holds this canvas, since another one on the same object
  // may have taken it over.
  if (Node* n = EditNode(canvas.Object()); n->canvas == &canvas) n->canvas = nullptr;
  DropNodeIfEmpty(canvas.Object());
}
void UiSystem::Detach(UiRect& rect) {
  if (Node* n = EditNode(rect.Object()); n->rect == &rect) n->rect = nullptr;
  DropNodeIfEmpty(rect.Object());
}
void UiSystem::Detach(UiGraphic& graphic) {
  std::erase(EditNode(graphic.Object())->graphics, &graphic);
  DropNodeIfEmpty(graphic.Object());
}
void UiSystem::Detach(UiControl& control) {
  std::erase(EditNode(control.Object())->controls, &control);
  DropNodeIfEmpty(control.Object());
}

void UiSystem::CollectDrawList(std::vector<UiCanvasDraw>& out) const {
  const auto canvases = SortedCanvases();
  // Resizing keeps the existing entries, so a caller that passes the same vector each time reuses
  // their item storage.
  out.resize(canvases.size());
  for (std::size_t i = 0; i < canvases.size(); ++i) CollectCanvas(*canvases[i], out[i]);
}

std::vector<UiCanvasDraw> UiSystem::DrawList() const {
  std::vector<UiCanvasDraw> out;
  CollectDrawList(out);
  return out;
}

// ---- Hit testing

UiGraphic* UiSystem::GraphicAt(Vec2 screen) const {
  CollectDrawList(scratch_);
  for (auto canvas = scratch_.rbegin(); canvas != scratch_.rend(); ++canvas) {
    for (auto item = canvas->items.rbegin(); item != canvas->items.rend(); ++item) {
      // A graphic that is not a raycast target lets the pointer through to whatever lies beneath
      // it.
      if (item->graphic->raycastTarget && item->frame.Contains(screen)) {
        return const_cast<UiGraphic*>(item->graphic);
      }
    }
  }
  return nullptr;
}

UiControl* UiSystem::ControlAt(Vec2 screen) const { return ControlFor(GraphicAt(screen)); }

UiControl* UiSystem::ControlFor(const UiGraphic* graphic) const {
  if (!graphic) return nullptr;
  for (const SceneObject* o = &graphic->Object(); o; o = o->Parent()) {
    const Node* node = FindNode(*o);
    if (!node) continue;
    for (UiControl* c : node->controls) {
      // The first enabled control decides. If it is not selectable the answer is null, and the
      // search does not go on to a control further up. Disabled controls are passed over.
      if (c->Enabled()) return c->IsSelectable() ? c : nullptr;
    }
    if (node->canvas) break;  // controls above the canvas do not count
  }
  return nullptr;
}

// ---- Navigation

UiControl* UiSystem::SearchFrom(const UiControl& from, UiDirection direction) const {
  const Vec2 d = UiDirectionVector(direction);
  const auto& boxes = ControlBoxes();
  // Where `from` is: from the walk when it is under an active canvas (it may
  // be an inactive control passed through by a link).
  const auto own = std::find_if(boxes.begin(), boxes.end(), [&](const ControlBox& b) { return b.control == &from; });
  const Vec2 origin = own != boxes.end() ? own->box.Center() : from.NavigationBox().Center();
  UiControl* best = nullptr;
  float bestCost = 0.0f;
  for (const ControlBox& candidate : boxes) {
    UiControl* c = candidate.control;
    // Mode None works both ways: such a control starts no search and is not found by one.
    if (c == &from || !c->IsSelectable() || c->navigation.mode == UiNavMode::None) continue;
    const Vec2 v = candidate.box.Center() - origin;
    const float ahead = glm::dot(v, d);
    if (ahead < AHEAD_MIN) continue;
    const float across = std::abs(v.x * d.y - v.y * d.x);
    // Going right, a control offset by (100, 30) costs 100 + 4 * 30 = 220 and loses to one at
    // (200, 0), which costs 200, although it is nearer.
    const float cost = ahead + ACROSS_WEIGHT * across;
    // The strict comparison lets the first of equal candidates win, in walk order.
    if (!best || cost < bestCost) {
      best = c;
      bestCost = cost;
    }
  }
  return best;
}

UiControl* UiSystem::StepFrom(const UiControl& from, UiDirection direction) const {
  switch (from.navigation.mode) {
    case UiNavMode::None:
      return nullptr;
    case UiNavMode::Explicit:
      // The link is returned even if its control cannot be selected. FindNeighbor then goes on
      // from there.
      if (UiControl* link = from.navigation.Link(direction).Get()) return link;
      return from.navigation.searchWhenUnlinked ? SearchFrom(from, direction) : nullptr;
    case UiNavMode::Automatic:
      break;
  }
  return SearchFrom(from, direction);
}

UiControl* UiSystem::FindNeighbor(const UiControl& from, UiDirection direction) const {
  // Guards against links that form a ring: if A leads right to an unselectable B and B leads back
  // to A, the answer is null. Every round adds a new control, so the loop ends.
  std::vector<const UiControl*> visited{&from};
  const UiControl* current = &from;
  while (true) {
    UiControl* next = StepFrom(*current, direction);
    if (!next || std::find(visited.begin(), visited.end(), next) != visited.end()) return nullptr;
    if (next->IsSelectable()) return next;
    // Not selectable: go on past it in the same direction.
    visited.push_back(next);
    current = next;
  }
}

// ---- The input pass

void UiSystem::ProcessInput() {
  // The pointer comes first, so a press that changes the selection also decides who receives a
  // submit or move in the same pass.
  HandlePointer(SamplePointer());
  HandleSubmit();
  HandleMove();
}

UiSystem::PointerSample UiSystem::SamplePointer() {
  const Input& input = context_.GetInput();
  PointerSample s;
  const auto& touches = input.Touches();
  // Once a finger is followed, other touches and the mouse are ignored until it lifts.
  if (touchId_) {
    const auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.id == *touchId_; });
    s.present = true;
    s.touch = true;
    if (it == touches.end()) {
      // The finger vanished without an end phase. This counts as a release at its last known
      // place, marked cancelled so that it makes no click.
      s.position = lastPointer_;
      s.up = s.cancelled = true;
    } else {
      s.position = it->position;
      s.up = it->phase == TouchPhase::Ended || it->phase == TouchPhase::Cancelled;
      s.cancelled = it->phase == TouchPhase::Cancelled;
    }
    if (s.up) touchId_.reset();
    return s;
  }
  for (const Touch& t : touches) {
    if (t.phase == TouchPhase::Began) {
      touchId_ = t.id;
      s.present = s.touch = s.down = true;
      s.position = t.position;
      return s;
    }
    if (t.phase == TouchPhase::Ended) {
      // Down and up within one frame.
      s.present = s.touch = s.down = s.up = true;
      s.position = t.position;
      return s;
    }
  }
  s.present = true;
  s.position = input.Pointer();
  s.down = input.MousePressed(MouseButton::Left);
  s.up = input.MouseReleased(MouseButton::Left);
  return s;
}

void UiSystem::SetHovered(UiControl* control) {
  UiControl* previous = hovered_.Get();
  if (previous == control) return;
  hovered_ = control;
  if (previous) {
    previous->hovered_ = false;
    previous->pointerExited.Emit();
  }
  if (control) {
    control->hovered_ = true;
    control->pointerEntered.Emit();
  }
}

void UiSystem::HandlePointer(const PointerSample& sample) {
  const Vec2 pos = sample.position;
  const UiGraphic* graphic = sample.present ? GraphicAt(pos) : nullptr;
  // True over any raycast target, even one that belongs to no control.
  pointerOverInterface_ = graphic != nullptr;
  UiControl* hit = ControlFor(graphic);
  SetHovered(hit);
  // The enter handlers may have switched it off.
  if (hit && !hit->IsSelectable()) hit = nullptr;
  if (sample.down) {
    // A new press while another is still held releases the old control's flag without sending it
    // an up event.
    if (UiControl* old = pressed_.Get()) old->pointerHeld_ = false;
    pressed_ = hit;
    // Pressing where there is no control clears the selection.
    Select(hit);
    // Tested again because the selection handlers may have switched the control off.
    if (hit && hit->IsSelectable()) {
      hit->pointerHeld_ = true;
      hit->OnPointerDown(pos);
      hit->pointerDown.Emit();
    }
  } else if (UiControl* held = pressed_.Get(); held && held->IsSelectable() && pos != lastPointer_) {
    // Drags go to the control that was pressed, even when the pointer has left it, but not in the
    // frame of the press or while the pointer stands still.
    held->OnPointerDrag(pos);
  }
  if (sample.up) {
    UiControl* held = pressed_.Get();
    // Cleared before the handlers run, so the press is already over for them.
    pressed_.Reset();
    if (held) {
      held->pointerHeld_ = false;
      if (held->IsSelectable()) {
        held->OnPointerUp(pos);
        held->pointerUp.Emit();
        // Press on A, slide to B and release: A gets the up event, and neither is clicked.
        if (!sample.cancelled && held == hit && held->IsSelectable()) held->OnClick();
      }
    }
  }
  lastPointer_ = pos;
  // A finger that leaves the glass hovers nothing.
  if (sample.touch && sample.up) SetHovered(nullptr);
}

void UiSystem::HandleSubmit() {
  if (!context_.GetInput().Pressed("Submit")) return;
  if (UiControl* selected = selection_.Get(); selected && selected->IsSelectable()) selected->OnSubmit();
}

void UiSystem::HandleMove() {
  const Input& input = context_.GetInput();
  const float h = input.AxisRaw("Horizontal");
  const float v = input.AxisRaw("Vertical");
  std::optional<UiDirection> direction;
  if (std::max(std::abs(h), std::abs(v)) >= moveThreshold) {
    // A tie goes to the horizontal axis, so a full diagonal up and right counts as Right.
    if (std::abs(h) >= std::abs(v)) {
      direction = h > 0.0f ? UiDirection::Right : UiDirection::Left;
    } else {
      direction = v > 0.0f ? UiDirection::Up : UiDirection::Down;
    }
  }
  if (!direction) {
    // Forgetting the direction makes the next push act at once instead of waiting for the repeat.
    heldDirection_.reset();
    return;
  }
  const double now = context_.GetClock().Time();
  constexpr double EARLY = 1e-6;  // frame times that add up to the delay count as reaching it
  if (heldDirection_ != direction) {
    heldDirection_ = direction;
    // With a delay of 0.5 and an interval of 0.1, a direction held from time 2.0 steps at 2.0,
    // 2.5, 2.6 and so on.
    nextRepeat_ = now + static_cast<double>(repeatDelay);
  } else if (now + EARLY >= nextRepeat_) {
    // A long frame does not build up a backlog: if the repeat was due at 2.5 and it is now 3.0,
    // the next one is due at 3.0, not 2.6, and each pass makes at most one step.
    nextRepeat_ = std::max(nextRepeat_ + static_cast<double>(repeatInterval), now);
  } else {
    return;
  }
  UiControl* selected = selection_.Get();
  if (!selected || !selected->ActiveAndEnabled()) return;
  // The control may use the direction itself, as a slider does with Left and Right. One that is
  // active but not selectable is not asked, yet the selection can still move away from it.
  if (selected->IsSelectable() && selected->OnMove(*direction)) return;
  if (UiControl* next = FindNeighbor(*selected, *direction)) Select(next);
}

}  // namespace engine
