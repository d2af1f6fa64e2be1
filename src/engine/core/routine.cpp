/*
 * Runs coroutines that live in reusable slots and can pause for a frame, a time, a condition, a
 * physics step, the end of the frame or the end of another routine. A new routine runs at once up
 * to its first wait, which marks its slot and, unless it waits for a routine, adds an entry to a
 * queue. The three resume passes empty those queues and continue what is due. Finish handles
 * routines that ran to their end, Discard those that were stopped; both free the slot and let
 * waiters go on. Handles and queue entries carry the slot's generation, so those of an earlier
 * routine are ignored.
 */
#include "engine/core/routine.hpp"

#include <algorithm>

#include "engine/core/clock.hpp"
#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

RoutineScheduler::RoutineScheduler(Clock& clock, Log& log) : clock_(clock), log_(log) {}

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

std::uint64_t RoutineScheduler::FrameNumber() const { return clock_.FrameCount(); }

RoutineHandle RoutineScheduler::Allocate(Routine::Handle frame, Component* owner) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.frame = frame;
  s.owner = owner;
  s.live = true;
  s.running = false;
  s.cancelled = false;
  s.wait = WaitKind::None;
  s.nestedChild = {};
  s.waiters.clear();
  ++live_;
  frame.promise().scheduler = this;
  frame.promise().slot = index;
  // A reused slot keeps the generation raised by ReleaseSlot, so handles to its former routine no
  // longer match.
  RoutineHandle handle{index, s.generation};
  if (owner) owner->TrackRoutine(handle);
  return handle;
}

RoutineScheduler::Slot* RoutineScheduler::Find(RoutineHandle handle) {
  if (handle.index >= slots_.size()) return nullptr;
  Slot& s = slots_[handle.index];
  return (s.live && s.generation == handle.generation) ? &s : nullptr;
}

const RoutineScheduler::Slot* RoutineScheduler::Find(RoutineHandle handle) const {
  if (handle.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[handle.index];
  return (s.live && s.generation == handle.generation) ? &s : nullptr;
}

// A stopped routine counts as ended at once, even while its own code is still executing.
bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  const Slot* s = Find(handle);
  return s && !s->cancelled;
}

// Takes over the coroutine frame and runs it before returning. A routine that never waits has
// already ended by then, and its handle finds nothing.
RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
  if (!routine.Valid()) return {};
  const RoutineHandle handle = Allocate(routine.Release(), owner);
  Resume(handle.index);
  return handle;
}

RoutineHandle RoutineScheduler::StartNested(Routine routine, std::uint32_t parentSlot) {
  if (!routine.Valid()) return {};
  // The child takes its parent's owner, so a failure in it is logged under the same object.
  Component* owner = parentSlot < slots_.size() ? slots_[parentSlot].owner : nullptr;
  const RoutineHandle handle = Allocate(routine.Release(), owner);
  Resume(handle.index);
  return handle;
}

bool RoutineScheduler::WaitEnd(std::uint32_t slot, RoutineHandle target, bool nested) {
  Slot* t = Find(target);
  if (!t) return false;  // ended already: go on without waiting
  Slot& self = slots_[slot];
  // No queue is involved: Finish or Discard of the target wakes this slot. The generation guards
  // against the waiter having ended first.
  t->waiters.push_back({slot, self.generation});
  self.wait = WaitKind::End;
  if (nested) self.nestedChild = target;
  return true;
}

void RoutineScheduler::Resume(std::uint32_t index) {
  Slot& s = slots_[index];  // deque elements never move
  s.wait = WaitKind::None;
  s.running = true;
  s.frame.resume();
  s.running = false;
  if (s.frame.done()) {
    Finish(index);
  } else if (s.cancelled) {
    // A routine stopped during its own run could not be destroyed then, so Stop only marked it and
    // the frame is destroyed here, once suspended.
    Discard(index);
  }
}

void RoutineScheduler::LogFailure(const Slot& slot, std::string_view what) {
  std::string where = "a free routine";
  if (slot.owner) where = "a routine of '" + slot.owner->Object().Name() + "'";
  log_.Error(where, " failed: ", what);
}

void RoutineScheduler::Finish(std::uint32_t index) {
  Slot& s = slots_[index];
  if (std::exception_ptr error = s.frame.promise().error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      LogFailure(s, e.what());
    } catch (...) {
      LogFailure(s, "an exception of unknown type");
    }
  }
  // Taken out before the release, because destroying the frame may start a routine that reuses
  // this slot and clears its waiters.
  std::vector<RoutineHandle> waiters = std::move(s.waiters);
  s.waiters.clear();
  ReleaseSlot(index);
  for (const RoutineHandle& w : waiters) {
    Slot* ws = Find(w);
    // Waiters continue within this call, in the order they began to wait. One that is running is
    // skipped, as only a suspended coroutine may be resumed.
    if (ws && !ws->cancelled && ws->wait == WaitKind::End && !ws->running) {
      ws->nestedChild = {};
      Resume(w.index);
    }
  }
}

void RoutineScheduler::Discard(std::uint32_t index) {
  Slot& s = slots_[index];
  std::vector<RoutineHandle> waiters = std::move(s.waiters);
  s.waiters.clear();
  ReleaseSlot(index);
  // The end of a stopped routine lets its waiters go on at the next routine pass.
  for (const RoutineHandle& w : waiters) {
    Slot* ws = Find(w);
    if (ws && !ws->cancelled && ws->wait == WaitKind::End) {
      ws->nestedChild = {};
      QueueFrame(w.index, WaitKind::NextFrame);
      // Must follow QueueFrame, which stamps the current frame; ResumeFrameWaits skips its frame
      // test for 0.
      ws->queuedFrame = 0;  // due at the very next pass, even within this frame
    }
  }
}

void RoutineScheduler::ReleaseSlot(std::uint32_t index) {
  Slot& s = slots_[index];
  Routine::Handle frame = s.frame;
  s.frame = {};
  s.predicate = nullptr;
  s.live = false;
  // Releasing a slot at generation 5 makes it 6, so a handle {3, 5} to slot 3 stops matching
  // before the frame is destroyed.
  ++s.generation;
  --live_;
  free_.push_back(index);
  // Destroying the frame runs the destructors of the routine's locals, which may
  // begin or stop other routines; the slot is already released by then.
  if (frame) frame.destroy();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  Slot* s = Find(handle);
  if (!s || s->cancelled) return;
  // Marked before the child is stopped, so that the child's Discard does not queue this routine as
  // a waiter and a repeated Stop returns early.
  s->cancelled = true;
  const RoutineHandle child = s->nestedChild;
  if (!child.Empty()) Stop(child);
  // Looked up again, since stopping the child may run destructors that release this slot too. A
  // running routine is left for Resume to discard.
  s = Find(handle);
  if (s && !s->running) Discard(handle.index);
}

void RoutineScheduler::StopAll(Component* owner) {
  if (!owner) return;
  std::vector<RoutineHandle> handles = owner->TakeRoutines();
  for (const RoutineHandle& h : handles) Stop(h);
}

void RoutineScheduler::StopEverything() {
  // The size is read on every turn because destroying a frame may start routines and add slots.
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].live) Stop({i, slots_[i].generation});
  }
  // Cleared last, as stopping a routine may itself queue its waiters.
  frameQueue_.clear();
  endQueue_.clear();
  physicsQueue_.clear();
}

void RoutineScheduler::QueueFrame(std::uint32_t index, WaitKind kind) {
  Slot& s = slots_[index];
  s.wait = kind;
  s.queuedFrame = FrameNumber();
  frameQueue_.push_back({index, s.generation});
}

void RoutineScheduler::WaitNextFrame(std::uint32_t slot) { QueueFrame(slot, WaitKind::NextFrame); }

void RoutineScheduler::WaitSeconds(std::uint32_t slot, float seconds) {
  // At time 10.0 a wait of 0.5 wakes at 10.5. Zero seconds still goes through the queue and so
  // waits for a later pass.
  slots_[slot].wakeTime = clock_.Time() + static_cast<double>(seconds);
  QueueFrame(slot, WaitKind::Seconds);
}

void RoutineScheduler::WaitPredicate(std::uint32_t slot, std::function<bool()> predicate, bool until) {
  slots_[slot].predicate = std::move(predicate);
  QueueFrame(slot, until ? WaitKind::Until : WaitKind::While);
}

void RoutineScheduler::WaitFrameEnd(std::uint32_t slot) {
  Slot& s = slots_[slot];
  s.wait = WaitKind::FrameEnd;
  endQueue_.push_back({slot, s.generation});
}

void RoutineScheduler::WaitPhysicsStep(std::uint32_t slot) {
  Slot& s = slots_[slot];
  s.wait = WaitKind::PhysicsStep;
  physicsQueue_.push_back({slot, s.generation});
}

bool RoutineScheduler::Due(Slot& s, std::uint32_t index) {
  switch (s.wait) {
    case WaitKind::NextFrame:
      return true;
    // Ten steps of 0.1 add up to slightly less than 1.0, which the tolerance still accepts as one
    // second.
    case WaitKind::Seconds:
      // A small tolerance keeps sums of fixed frame times from missing by one frame.
      return clock_.Time() + 1e-9 >= s.wakeTime;
    case WaitKind::Until:
    case WaitKind::While: {
      try {
        const bool value = s.predicate();
        return s.wait == WaitKind::Until ? value : !value;
      } catch (const std::exception& e) {
        LogFailure(s, std::string("its wait condition threw: ") + e.what());
      } catch (...) {
        LogFailure(s, "its wait condition threw an exception of unknown type");
      }
      // A condition that throws ends its routine. The slot may be released here, which is why the
      // caller checks it again after a false result.
      Stop({index, s.generation});
      return false;
    }
    default:
      return false;
  }
}

void RoutineScheduler::ResumeFrameWaits() {
  const std::uint64_t frame = FrameNumber();
  frameScratch_.clear();
  // With the queue swapped out, waits begun during this pass land in the emptied queue and do not
  // disturb the loop.
  std::swap(frameScratch_, frameQueue_);
  frameKept_.clear();
  for (const Entry& e : frameScratch_) {
    Slot& s = slots_[e.slot];
    if (!s.live || s.generation != e.generation || s.cancelled) continue;
    if (s.wait == WaitKind::None || s.wait == WaitKind::FrameEnd || s.wait == WaitKind::PhysicsStep ||
        s.wait == WaitKind::End) {
      continue;  // a stale entry of a routine that has moved on
    }
    // A wait queued in frame 7 is kept during frame 7 and first looked at in frame 8.
    if (s.queuedFrame != 0 && s.queuedFrame >= frame) {
      frameKept_.push_back(e);  // waits begun in this frame resume from the next one
      continue;
    }
    if (Due(s, e.slot)) {
      // Cleared before resuming, because the routine may set a new predicate as it runs.
      s.predicate = nullptr;
      Resume(e.slot);
    } else if (s.live && s.generation == e.generation && !s.cancelled) {
      frameKept_.push_back(e);
    }
  }
  // Keep the waits still pending ahead of the ones queued during this pass.
  frameKept_.insert(frameKept_.end(), frameQueue_.begin(), frameQueue_.end());
  // If A and C are still pending and B resumed and waited again, the order becomes A, C, B.
  std::swap(frameQueue_, frameKept_);
}

void RoutineScheduler::ResumeFrameEnd() {
  endScratch_.clear();
  // A routine that waits for the frame end again while resumed here enters the emptied queue and
  // continues at the next call, not in this loop.
  std::swap(endScratch_, endQueue_);
  for (const Entry& e : endScratch_) {
    Slot& s = slots_[e.slot];
    if (!s.live || s.generation != e.generation || s.cancelled || s.wait != WaitKind::FrameEnd) continue;
    Resume(e.slot);
  }
}

void RoutineScheduler::ResumePhysicsStep() {
  physicsScratch_.clear();
  // Swapped for the same reason: a routine looping on physics steps advances once per call.
  std::swap(physicsScratch_, physicsQueue_);
  for (const Entry& e : physicsScratch_) {
    Slot& s = slots_[e.slot];
    if (!s.live || s.generation != e.generation || s.cancelled || s.wait != WaitKind::PhysicsStep) continue;
    Resume(e.slot);
  }
}

}  // namespace engine
