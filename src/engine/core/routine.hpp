#pragma once
// Resumable routines: C++20 coroutines resumed by the frame loop.
//
//   Routine Blink(Ref<Lamp> lamp) {       // parameters by value
//     while (true) {
//       lamp->Toggle();
//       co_await Seconds{0.5f};
//     }
//   }
//   handle = Begin(Blink(lamp));          // from a component
//
// - Beginning a routine runs its first step at once, before the caller goes on.
// - Waits: `co_await NextFrame{}`, `FrameEnd{}`, `PhysicsStep{}`, `Seconds{s}`,
//   `Until{pred}`, `While{pred}`, `Run(other())` (begin another routine and wait
//   for its end) and `co_await handle` (wait for an already running routine).
// - Until/While test their predicate at once; when it already lets the routine
//   through, there is no wait. Otherwise it is tested once per frame.
// - A routine is owned by the component that began it (or by nobody, for
//   free routines begun on the scheduler directly). It is stopped by handle,
//   with all the routines of its component, and when its component's object
//   is deactivated or destroyed. Stopping a routine that is running (it stops
//   itself, or a routine it began stops it) takes effect at its next wait.
// - A routine begun with Run belongs to the routine that waits for it and is
//   stopped with it. A routine that ends or is stopped lets its waiters go on.
// - An exception that escapes a routine ends it and is logged with the name of
//   its component's object; the frame loop goes on.
// - A predicate written in place (`co_await Until{[this] {...}}`) may capture
//   only trivially destructible values (`this`, pointers, numbers): GCC 12
//   destroys the temporaries of a co_await expression twice. A predicate that
//   owns state (a Ref, a shared_ptr, a string) is named first:
//     auto ready = [table = tableRef] { return !table || table->isInit; };
//     co_await Until{ready};
//   The constructors of Until and While reject the unsafe form at compile time.
// - Do not write capturing lambdas as routines: their captures die with the
//   lambda object, before the routine has finished.
//
// See docs/engine.md for where in the frame each wait resumes.

#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <type_traits>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Clock;
class Log;
class RoutineScheduler;

// Identifies one begun routine; empty or stale handles are harmless.
struct RoutineHandle {
  static constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t index = NONE;
  std::uint32_t generation = 0;
  bool Empty() const { return index == NONE; }
  friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    std::uint32_t slot = RoutineHandle::NONE;
    std::exception_ptr error;

    Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();  // never begun
  }

  bool Valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_{};
};

class RoutineScheduler {
 public:
  RoutineScheduler(Clock& clock, Log& log);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Begins `routine` for `owner` (may be null) and runs its first step.
  RoutineHandle Start(Routine routine, Component* owner = nullptr);
  void Stop(RoutineHandle handle);
  void StopAll(Component* owner);
  // Stops and discards every routine (used when the context shuts down).
  void StopEverything();

  bool IsRunning(RoutineHandle handle) const;
  std::size_t LiveCount() const { return live_; }

  // Frame loop entry points, see docs/engine.md.
  void ResumeFrameWaits();
  void ResumeFrameEnd();
  void ResumePhysicsStep();

  // Used by the wait objects below.
  void WaitNextFrame(std::uint32_t slot);
  void WaitSeconds(std::uint32_t slot, float seconds);
  void WaitPredicate(std::uint32_t slot, std::function<bool()> predicate, bool until);
  void WaitFrameEnd(std::uint32_t slot);
  void WaitPhysicsStep(std::uint32_t slot);
  RoutineHandle StartNested(Routine routine, std::uint32_t parentSlot);
  // Registers `slot` as waiting for `target`'s end; false when it has ended already.
  bool WaitEnd(std::uint32_t slot, RoutineHandle target, bool nested);

 private:
  enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, Until, While, FrameEnd, PhysicsStep, End };
  struct Slot {
    Routine::Handle frame{};
    Component* owner = nullptr;
    std::uint32_t generation = 1;
    bool live = false;
    bool running = false;
    bool cancelled = false;
    WaitKind wait = WaitKind::None;
    std::uint64_t queuedFrame = 0;
    double wakeTime = 0.0;
    std::function<bool()> predicate;
    RoutineHandle nestedChild;
    std::vector<RoutineHandle> waiters;
  };
  struct Entry {
    std::uint32_t slot;
    std::uint32_t generation;
  };

  RoutineHandle Allocate(Routine::Handle frame, Component* owner);
  Slot* Find(RoutineHandle handle);
  const Slot* Find(RoutineHandle handle) const;
  void Resume(std::uint32_t index);
  void Finish(std::uint32_t index);
  void Discard(std::uint32_t index);
  void ReleaseSlot(std::uint32_t index);
  void QueueFrame(std::uint32_t index, WaitKind kind);
  bool Due(Slot& slot, std::uint32_t index);
  void LogFailure(const Slot& slot, std::string_view what);
  std::uint64_t FrameNumber() const;

  Clock& clock_;
  Log& log_;
  std::deque<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
  std::vector<Entry> frameQueue_, frameScratch_, frameKept_;
  std::vector<Entry> endQueue_, endScratch_;
  std::vector<Entry> physicsQueue_, physicsScratch_;
};

// ---- Wait objects -------------------------------------------------------------

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().scheduler->WaitNextFrame(h.promise().slot); }
  void await_resume() const noexcept {}
};

struct FrameEnd {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().scheduler->WaitFrameEnd(h.promise().slot); }
  void await_resume() const noexcept {}
};

struct PhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().scheduler->WaitPhysicsStep(h.promise().slot); }
  void await_resume() const noexcept {}
};

// Frame time in seconds; resumes on the first frame whose clock has reached
// the start time plus `seconds` (never in the frame the wait began).
struct Seconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().scheduler->WaitSeconds(h.promise().slot, seconds); }
  void await_resume() const noexcept {}
};

struct Until {
  template <class F>
  explicit Until(F&& f) : predicate(std::forward<F>(f)) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "a predicate that owns state (handles, smart pointers, strings) must be a named local: "
                  "GCC 12 destroys the temporaries of a co_await expression twice");
  }
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h) { h.promise().scheduler->WaitPredicate(h.promise().slot, std::move(predicate), true); }
  void await_resume() const noexcept {}
};

struct While {
  template <class F>
  explicit While(F&& f) : predicate(std::forward<F>(f)) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "a predicate that owns state (handles, smart pointers, strings) must be a named local: "
                  "GCC 12 destroys the temporaries of a co_await expression twice");
  }
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate(); }
  void await_suspend(Routine::Handle h) { h.promise().scheduler->WaitPredicate(h.promise().slot, std::move(predicate), false); }
  void await_resume() const noexcept {}
};

// Begins `routine` (its first step runs at once) and waits for its end.
class RunAwaiter {
 public:
  explicit RunAwaiter(Routine routine) : routine_(std::move(routine)) {}
  bool await_ready() const noexcept { return !routine_.Valid(); }
  bool await_suspend(Routine::Handle h) {
    auto& scheduler = *h.promise().scheduler;
    const std::uint32_t slot = h.promise().slot;
    const RoutineHandle child = scheduler.StartNested(std::move(routine_), slot);
    return scheduler.WaitEnd(slot, child, true);
  }
  void await_resume() const noexcept {}

 private:
  Routine routine_;
};
inline RunAwaiter Run(Routine routine) { return RunAwaiter(std::move(routine)); }

// `co_await handle`: waits for an already begun routine to end.
struct EndAwaiter {
  RoutineHandle target;
  bool await_ready() const noexcept { return target.Empty(); }
  bool await_suspend(Routine::Handle h) const {
    return h.promise().scheduler->WaitEnd(h.promise().slot, target, false);
  }
  void await_resume() const noexcept {}
};
inline EndAwaiter operator co_await(RoutineHandle handle) { return EndAwaiter{handle}; }

}  // namespace engine
