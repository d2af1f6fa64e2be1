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

void CollectObject(SceneObject& object, const UiFrame& parentFrame, bool isRoot, const UiCanvas& canvas,
                   UiCanvasDraw& out) {
  if (!object.ActiveInHierarchy()) return;
  UiFrame frame;
  if (isRoot) {
    frame = canvas.Frame();
  } else {
    // A canvas further down is drawn on its own.
    if (const UiCanvas* inner = object.Find<UiCanvas>(); inner && inner->Enabled()) return;
    if (const UiRect* rect = object.Find<UiRect>()) {
      frame = rect->FrameIn(parentFrame);
    } else {
      frame = parentFrame;
    }
  }
  for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
    auto* graphic = dynamic_cast<UiGraphic*>(&object.ComponentAt(i));
    if (!graphic || !graphic->Enabled()) continue;
    UiDrawItem item;
    item.graphic = graphic;
    item.frame = frame;
    item.canvasScale = out.scale;
    Color tint = Color::White();
    const UiControl* owner = graphic->LookOwner();
    if (owner && !owner->ActiveAndEnabled()) owner = nullptr;
    if (owner) {
      item.state = owner->VisualState();
      tint = owner->LookTint();
    }
    item.color = graphic->color * tint;
    if (const auto* image = dynamic_cast<const UiImage*>(graphic)) {
      item.kind = UiDrawItem::Kind::Image;
      item.image = image;
      item.picture = owner ? owner->LookPicture(image->picture) : image->picture;
      item.frame.local = image->DrawBox(frame.local, item.picture);
    } else if (const auto* text = dynamic_cast<const UiText*>(graphic)) {
      item.kind = UiDrawItem::Kind::Text;
      item.text = text;
    }
    item.corners = item.frame.Corners();
    out.items.push_back(std::move(item));
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    CollectObject(object.Child(i), frame, false, canvas, out);
  }
}

}  // namespace

UiSystem::UiSystem(Context& context)
    : context_(context), measurer_(std::make_shared<UiFixedAdvanceMeasurer>()) {
  hookId_ = context_.AddHook(FrameHook::InputEvents, [this] { ProcessInput(); });
}

UiSystem::~UiSystem() { context_.RemoveHook(hookId_); }

void UiSystem::SetTextMeasurer(std::shared_ptr<const UiTextMeasurer> measurer) {
  measurer_ = measurer ? std::move(measurer) : std::make_shared<UiFixedAdvanceMeasurer>();
}

// ---- Registration

void UiSystem::AddCanvas(UiCanvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<UiCanvas>& c) { return !c || c.Get() == &canvas; });
  canvas.enableSerial_ = nextSerial_++;
  canvases_.emplace_back(&canvas);
}

void UiSystem::RemoveCanvas(UiCanvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<UiCanvas>& c) { return !c || c.Get() == &canvas; });
}

void UiSystem::AddControl(UiControl& control) {
  std::erase_if(controls_, [&](const Ref<UiControl>& c) { return !c || c.Get() == &control; });
  control.enableSerial_ = nextSerial_++;
  controls_.emplace_back(&control);
}

void UiSystem::RemoveControl(UiControl& control) {
  std::erase_if(controls_, [&](const Ref<UiControl>& c) { return !c || c.Get() == &control; });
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
      selectionChanged.Emit(&control, nullptr);
    }
    return;
  }
  if (hovered_.Get() == &control) SetHovered(nullptr);
  if (selection_.Get() == &control) Select(nullptr);
}

// ---- Selection

bool UiSystem::Select(UiControl* control) {
  if (control && !control->IsSelectable()) {
    context_.GetLog().Warning("cannot select '", control->Object().Path(),
                              "': it is not enabled, active and interactable");
    return false;
  }
  UiControl* previous = selection_.Get();
  if (previous == control) return true;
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
  CollectObject(canvas.Object(), UiFrame{}, true, canvas, out);
}

void UiSystem::CollectDrawList(std::vector<UiCanvasDraw>& out) const {
  const auto canvases = SortedCanvases();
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
      if (item->graphic->raycastTarget && item->frame.Contains(screen)) {
        return const_cast<UiGraphic*>(item->graphic);
      }
    }
  }
  return nullptr;
}

UiControl* UiSystem::ControlAt(Vec2 screen) const {
  UiGraphic* graphic = GraphicAt(screen);
  if (!graphic) return nullptr;
  for (SceneObject* o = &graphic->Object(); o; o = o->Parent()) {
    for (UiControl* c : o->FindAll<UiControl>()) {
      if (c->Enabled()) return c->IsSelectable() ? c : nullptr;
    }
    if (o->Find<UiCanvas>()) break;  // controls above the canvas do not count
  }
  return nullptr;
}

// ---- Navigation

UiControl* UiSystem::SearchFrom(const UiControl& from, UiDirection direction) const {
  const Vec2 d = UiDirectionVector(direction);
  const Vec2 origin = from.NavigationBox().Center();
  UiControl* best = nullptr;
  float bestCost = 0.0f;
  for (const auto& ref : controls_) {
    UiControl* c = ref.Get();
    if (!c || c == &from || !c->IsSelectable() || c->navigation.mode == UiNavMode::None) continue;
    const Vec2 v = c->NavigationBox().Center() - origin;
    const float ahead = glm::dot(v, d);
    if (ahead < AHEAD_MIN) continue;
    const float across = std::abs(v.x * d.y - v.y * d.x);
    const float cost = ahead + ACROSS_WEIGHT * across;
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
      if (UiControl* link = from.navigation.Link(direction).Get()) return link;
      return from.navigation.searchWhenUnlinked ? SearchFrom(from, direction) : nullptr;
    case UiNavMode::Automatic:
      break;
  }
  return SearchFrom(from, direction);
}

UiControl* UiSystem::FindNeighbor(const UiControl& from, UiDirection direction) const {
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
  HandlePointer(SamplePointer());
  HandleSubmit();
  HandleMove();
}

UiSystem::PointerSample UiSystem::SamplePointer() {
  const Input& input = context_.GetInput();
  PointerSample s;
  const auto& touches = input.Touches();
  if (touchId_) {
    const auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.id == *touchId_; });
    s.present = true;
    s.touch = true;
    if (it == touches.end()) {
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
  UiControl* hit = sample.present ? ControlAt(pos) : nullptr;
  SetHovered(hit);
  if (sample.down) {
    if (UiControl* old = pressed_.Get()) old->pointerHeld_ = false;
    pressed_ = hit;
    Select(hit);
    if (hit && hit->IsSelectable()) {
      hit->pointerHeld_ = true;
      hit->OnPointerDown(pos);
      hit->pointerDown.Emit();
    }
  } else if (UiControl* held = pressed_.Get(); held && held->IsSelectable() && pos != lastPointer_) {
    held->OnPointerDrag(pos);
  }
  if (sample.up) {
    UiControl* held = pressed_.Get();
    pressed_.Reset();
    if (held) {
      held->pointerHeld_ = false;
      if (held->IsSelectable()) {
        held->OnPointerUp(pos);
        held->pointerUp.Emit();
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
    if (std::abs(h) >= std::abs(v)) {
      direction = h > 0.0f ? UiDirection::Right : UiDirection::Left;
    } else {
      direction = v > 0.0f ? UiDirection::Up : UiDirection::Down;
    }
  }
  if (!direction) {
    heldDirection_.reset();
    return;
  }
  const double now = context_.GetClock().Time();
  constexpr double EARLY = 1e-6;  // frame times that add up to the delay count as reaching it
  if (heldDirection_ != direction) {
    heldDirection_ = direction;
    nextRepeat_ = now + static_cast<double>(repeatDelay);
  } else if (now + EARLY >= nextRepeat_) {
    nextRepeat_ = std::max(nextRepeat_ + static_cast<double>(repeatInterval), now);
  } else {
    return;
  }
  UiControl* selected = selection_.Get();
  if (!selected || !selected->ActiveAndEnabled()) return;
  if (selected->IsSelectable() && selected->OnMove(*direction)) return;
  if (UiControl* next = FindNeighbor(*selected, *direction)) Select(next);
}

}  // namespace engine
