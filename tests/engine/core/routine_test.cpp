/*
 * Exercises coroutine routines that components begin and the engine resumes frame by frame. Begin
 * runs a routine up to its first unfinished wait before returning; from then on each Step()
 * resumes whatever has become due, in the order physics step, next frame, end of frame. The helper
 * components log their progress into a trace, a list or a counter, and the tests compare that with
 * the frame at which each wait should end. The live count shows whether finished, stopped or
 * failed routines are really gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/context.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

// A component whose routines write what they do into a shared trace.
struct Tracer : Component {
  std::vector<std::string>* trace = nullptr;
  // Adds the current frame number, so an entry such as "a:first@0" shows both what ran and when.
  void Note(std::string s) { trace->push_back(std::move(s) + "@" + std::to_string(GetClock().FrameCount())); }

  Routine Steps(std::string name) {
    Note(name + ":first");
    co_await NextFrame{};
    Note(name + ":second");
  }
  Routine WaitEnd(std::string name) {
    Note(name + ":before");
    co_await FrameEnd{};
    Note(name + ":end");
  }
  Routine WaitStep(std::string name) {
    co_await PhysicsStep{};
    Note(name + ":step");
  }
  // Never ends by itself, so it shows exactly when something else stops it: the entries simply
  // cease.
  Routine Forever(std::string name) {
    while (true) {
      Note(name);
      co_await NextFrame{};
    }
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  std::vector<std::string> trace;
  HeadlessRunner run;
  Tracer& Make(const char* name = "tracer") {
    auto& t = run.GetWorld().Create(name).Add<Tracer>();
    // Must be set before a routine begins, because Note writes through the pointer without a
    // check.
    t.trace = &trace;
    return t;
  }
};

TEST_F(RoutineTest, FirstStepRunsBeforeTheStarterContinues) {
  Tracer& t = Make();
  t.Begin(t.Steps("a"));
  trace.push_back("starter");
  // No frame has run yet, hence the 0; "starter" comes second because the first part of the
  // routine ran inside Begin.
  EXPECT_EQ(trace, (std::vector<std::string>{"a:first@0", "starter"}));
  run.Step();
  EXPECT_EQ(trace.back(), "a:second@1");
}

// Physics steps come before the frame's routines, which come before the end
// of the frame; a wait begun in a frame never resumes in the same pass.
TEST_F(RoutineTest, WaitsResumeInFrameOrder) {
  run.SetFrameTime(0.02f);  // exactly one physics step per frame
  Tracer& t = Make();
  run.Step();
  trace.clear();
  // Begun in the order e, n, p but expected to resume as p, n, e, so the result depends on the
  // phase of the wait and not on the order of beginning.
  t.Begin(t.WaitEnd("e"));
  t.Begin(t.Steps("n"));
  t.Begin(t.WaitStep("p"));
  run.Step();  // frame 2
  EXPECT_EQ(trace, (std::vector<std::string>{"e:before@1", "n:first@1", "p:step@2", "n:second@2", "e:end@2"}));
}

struct OrderProbe : Component {
  std::vector<std::string>* trace = nullptr;
  bool begun = false;
  Routine Probe() {
    trace->push_back("tick-started");
    co_await FrameEnd{};
    trace->push_back("frame-end");
    co_await PhysicsStep{};
    trace->push_back("physics");
    co_await NextFrame{};
    trace->push_back("next-frame");
  }
  void Tick() override {
    trace->push_back("tick");
    // Tick runs every frame; without this guard each one would begin another Probe and mix its
    // entries into the trace.
    if (!begun) {
      begun = true;
      Begin(Probe());
    }
  }
  void LateTick() override { trace->push_back("late"); }
};

TEST_F(RoutineTest, WaitsBegunDuringATickFollowTheDocumentedPhases) {
  run.SetFrameTime(0.02f);
  auto& probe = run.GetWorld().Create("probe").Add<OrderProbe>();
  probe.trace = &trace;
  run.RunFrames(2);
  // Frame 1: tick begins it, late tick, end of frame. Frame 2: physics step
  // before the tick, then the next-frame wait must wait for frame 3.
  EXPECT_EQ(trace, (std::vector<std::string>{"tick", "tick-started", "late", "frame-end", "physics", "tick",
                                             "late"}));
  run.Step();
  // The first seven entries (0 to 6) belong to frames 1 and 2. The wait begun in the physics step
  // of frame 2 ends only here, after the tick of frame 3.
  EXPECT_EQ(trace[7], "tick");
  EXPECT_EQ(trace[8], "next-frame");
}

struct Waiter : Component {
  // The negative start values mean "not resumed yet"; the tests check resumedFrame for being below
  // 0.
  double resumedAt = -1.0;
  int resumedFrame = -1;
  bool flag = false;
  std::vector<int> seen;
  Routine Sleep(float s) {
    co_await Seconds{s};
    resumedAt = GetClock().Time();
    resumedFrame = static_cast<int>(GetClock().FrameCount());
  }
  // The numbers pushed to seen mark how far the routine has come: 1 on entry, 2 once the flag is
  // up, 3 once it is down again.
  Routine WaitFlag() {
    seen.push_back(1);
    co_await Until{[this] { return flag; }};
    seen.push_back(2);
    co_await While{[this] { return flag; }};
    seen.push_back(3);
  }
  // Predicates that own state, named first as the routine notes ask.
  Routine WaitOwned(std::shared_ptr<int> token) {
    // The predicate owns a weak handle and a share of the token. Testing self first keeps it from
    // reading flag through an emptied handle.
    auto raised = [self = Ref<Waiter>(this), token] { return self && self->flag && *token == 7; };
    co_await Until{raised};
    seen.push_back(4);
    auto stillRaised = [self = Ref<Waiter>(this), token] { return self && self->flag; };
    co_await While{stillRaised};
    seen.push_back(5);
  }
};

TEST_F(RoutineTest, PredicatesThatOwnStateAreReleasedOnce) {
  auto& w = run.GetWorld().Create("w").Add<Waiter>();
  auto token = std::make_shared<int>(7);
  w.Begin(w.WaitOwned(token));
  run.Step();
  EXPECT_TRUE(w.seen.empty());
  w.flag = true;
  // The first wait ends and 4 is recorded, but the second wait holds because the flag is still up;
  // lowering it lets the next frame record 5.
  run.Step();
  w.flag = false;
  run.Step();
  EXPECT_EQ(w.seen, (std::vector<int>{4, 5}));
  // Only the local token is left: the routine's parameter and the copies captured by both
  // predicates have gone with the finished routine.
  EXPECT_EQ(token.use_count(), 1);  // every copy released, none twice (the sanitizer build checks that)
}

TEST_F(RoutineTest, SecondsCountFrameTime) {
  auto& w = run.GetWorld().Create("w").Add<Waiter>();
  run.Step();                  // clock at 1/60
  w.Begin(w.Sleep(1.0f));      // due at 61/60
  // Brings the clock to frame 60, or 60/60 s, one frame short of the due time.
  run.RunFrames(59);
  EXPECT_LT(w.resumedFrame, 0);
  run.Step();
  EXPECT_EQ(w.resumedFrame, 61);
  EXPECT_NEAR(w.resumedAt, 61.0 / 60.0, 1e-6);
}

TEST_F(RoutineTest, ZeroSecondsStillWaitsForTheNextFrame) {
  auto& w = run.GetWorld().Create("w").Add<Waiter>();
  w.Begin(w.Sleep(0.0f));
  EXPECT_LT(w.resumedFrame, 0);
  run.Step();
  EXPECT_EQ(w.resumedFrame, 1);
}

TEST_F(RoutineTest, UntilAndWhileTestOncePerFrameAndPassAtOnceWhenAlreadyTrue) {
  auto& w = run.GetWorld().Create("w").Add<Waiter>();
  w.flag = true;  // Until passes at once; While then waits
  w.Begin(w.WaitFlag());
  // Both entries are there before any Step: the flag was already up, so Until did not suspend and
  // the routine ran on to While.
  EXPECT_EQ(w.seen, (std::vector<int>{1, 2}));
  run.RunFrames(3);
  EXPECT_EQ(w.seen.size(), 2u);
  w.flag = false;
  run.Step();
  EXPECT_EQ(w.seen, (std::vector<int>{1, 2, 3}));
}

struct Nester : Component {
  std::vector<std::string> log;
  // Has to hold a begun routine before WaitOther starts, since that routine waits on whatever
  // handle is stored here.
  RoutineHandle childHandle;
  Routine Child(int frames) {
    log.push_back("child-start");
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    log.push_back("child-end");
  }
  Routine Parent(int frames) {
    log.push_back("parent-start");
    // Begins the child and waits for it in one expression; the child's first part runs before the
    // parent is suspended.
    co_await Run(Child(frames));
    log.push_back("parent-after");
  }
  Routine WaitOther() {
    co_await childHandle;
    log.push_back("waiter-done");
  }
};

TEST_F(RoutineTest, RunWaitsForTheChildAndResumesWhenItEnds) {
  auto& n = run.GetWorld().Create("n").Add<Nester>();
  n.Begin(n.Parent(2));
  EXPECT_EQ(n.log, (std::vector<std::string>{"parent-start", "child-start"}));
  run.Step();
  EXPECT_EQ(n.log.size(), 2u);
  run.Step();
  // The child ends in the second frame and the parent goes on within that same frame, not one
  // later.
  EXPECT_EQ(n.log, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-after"}));
}

TEST_F(RoutineTest, RunOfAChildThatEndsAtOnceDoesNotSuspend) {
  auto& n = run.GetWorld().Create("n").Add<Nester>();
  // With 0 frames the child's loop never waits, so parent and child both finish inside Begin and
  // nothing stays live.
  n.Begin(n.Parent(0));
  EXPECT_EQ(n.log, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-after"}));
  EXPECT_EQ(run.Ctx().GetRoutines().LiveCount(), 0u);
}

TEST_F(RoutineTest, StoppingTheParentStopsTheChildItRuns) {
  auto& n = run.GetWorld().Create("n").Add<Nester>();
  RoutineHandle parent = n.Begin(n.Parent(5));
  // A parent waiting in Run and its child count as two live routines, so a drop to 0 after one
  // Stop shows that both went.
  EXPECT_EQ(run.Ctx().GetRoutines().LiveCount(), 2u);
  n.Stop(parent);
  EXPECT_EQ(run.Ctx().GetRoutines().LiveCount(), 0u);
  run.RunFrames(6);
  EXPECT_EQ(n.log, (std::vector<std::string>{"parent-start", "child-start"}));
}

TEST_F(RoutineTest, AWaiterOnAStoppedRoutineGoesOn) {
  auto& n = run.GetWorld().Create("n").Add<Nester>();
  n.childHandle = n.Begin(n.Child(100));
  n.Begin(n.WaitOther());
  run.Step();
  // Stopping counts as ending for whoever waits: the waiter goes on in the next frame, although
  // "child-end" is never logged.
  n.Stop(n.childHandle);
  run.Step();
  EXPECT_EQ(n.log, (std::vector<std::string>{"child-start", "waiter-done"}));
}

struct SelfStopper : Component {
  std::vector<std::string> log;
  Routine Other() {
    co_await Seconds{10.0f};
    log.push_back("other resumed");
  }
  Routine Stopper() {
    log.push_back("before");
    StopAllRoutines();           // stops itself too ...
    log.push_back("after stop");  // ... but it runs on to its next wait
    Begin(Other());               // and what it begins now survives
    co_await NextFrame{};
    log.push_back("never");
  }
};

TEST_F(RoutineTest, StopAllFromInsideARoutineTakesEffectAtItsNextWait) {
  auto& s = run.GetWorld().Create("s").Add<SelfStopper>();
  s.Begin(s.Other());
  s.Begin(s.Stopper());
  // Stopper has ended both the first Other and itself by now, and only the Other it began after
  // the stop is left.
  EXPECT_EQ(run.Ctx().GetRoutines().LiveCount(), 1u);  // the new Other only
  // Two frames are far short of the 10 seconds, so the surviving Other logs nothing; Stopper would
  // have logged "never" by now if it were still alive.
  run.RunFrames(2);
  EXPECT_EQ(s.log, (std::vector<std::string>{"before", "after stop"}));
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsItsRoutinesAndItsChildrens) {
  World& world = run.GetWorld();
  SceneObject& parent = world.Create("parent");
  SceneObject& child = world.Create("child", &parent);
  Tracer& a = child.Add<Tracer>();
  a.trace = &trace;
  a.Begin(a.Forever("loop"));
  run.Step();
  // Only the parent is switched off, yet the child's routine stops because the child is no longer
  // active in the hierarchy.
  parent.SetActive(false);
  EXPECT_EQ(run.Ctx().GetRoutines().LiveCount(), 0u);
  parent.SetActive(true);
  // Activating again does not revive stopped routines: three more frames add nothing to the trace.
  run.RunFrames(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"loop@0", "loop@1"}));
  // Disabling a component does not stop its routines.
  a.Begin(a.Forever("again"));
  a.SetEnabled(false);
  run.Step();
  // The routine was begun at frame 4, after 1 + 3 steps, and resumed in frame 5 despite the
  // disabled component.
  EXPECT_EQ(trace.back(), "again@5");
}

TEST_F(RoutineTest, BeginningOnAnInactiveObjectRunsNothing) {
  SceneObject& o = run.GetWorld().Create("sleeping");
  Tracer& t = o.Add<Tracer>();
  t.trace = &trace;
  o.SetActive(false);
  // The refusal shows as an empty handle; not even the part before the first wait runs, so the
  // trace stays empty too.
  EXPECT_TRUE(t.Begin(t.Steps("x")).Empty());
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(run.Logged().Contains("not active"));
}

struct Thrower : Component {
  int after = 0;
  Routine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }
  Routine Keeps() {
    while (true) {
      ++after;
      co_await NextFrame{};
    }
  }
};

TEST_F(RoutineTest, AnEscapingExceptionIsLoggedWithTheObjectNameAndTheLoopGoesOn) {
  auto& t = run.GetWorld().Create("volcano").Add<Thrower>();
  t.Begin(t.Throws());
  t.Begin(t.Keeps());
  run.RunFrames(3);
  // One count inside Begin plus one for each of the three frames, so the other routine's exception
  // cost this one nothing.
  EXPECT_EQ(t.after, 4);
  EXPECT_TRUE(run.Logged().Contains("'volcano'"));
  EXPECT_TRUE(run.Logged().Contains("boom"));
  // The failed routine has been removed and only Keeps is left.
  EXPECT_EQ(run.Ctx().GetRoutines().LiveCount(), 1u);
}

TEST_F(RoutineTest, DestroyingTheComponentStopsItsRoutinesAtTheEndOfTheFrame) {
  SceneObject& o = run.GetWorld().Create("doomed");
  Tracer& t = o.Add<Tracer>();
  t.trace = &trace;
  t.Begin(t.Forever("f"));
  // Destruction waits for the end of the next frame, so the loop gets one more turn and records
  // "f@1".
  run.GetWorld().Destroy(o);
  run.Step();  // still runs this frame, destroyed at its end
  run.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"f@0", "f@1"}));
  EXPECT_EQ(run.Ctx().GetRoutines().LiveCount(), 0u);
}

// The counter pattern of searches spread over frames: each node is a routine
// that begins its children; the first step of each raises the counter before
// its parent can end, so the counter reaches 0 only when all are done.
struct Counter : Component {
  int running = 0;
  int nodes = 0;
  Routine Node(int depth) {
    // Runs inside the parent's Begin, before the parent can reach its own decrement. With a parent
    // and one new child the counter goes 1, 2, and falls to 1 when either ends.
    ++running;
    ++nodes;
    if (depth > 0) {
      for (int i = 0; i < 3; ++i) {
        Begin(Node(depth - 1));
        // Waiting after each child spreads the search: a node begins at most one direct child per
        // frame end.
        co_await FrameEnd{};
      }
    } else {
      co_await FrameEnd{};
    }
    --running;
  }
};

TEST_F(RoutineTest, ACounterOfNestedRoutinesReachesZeroOnlyWhenAllAreDone) {
  auto& c = run.GetWorld().Create("search").Add<Counter>();
  c.Begin(c.Node(4));
  int frames = 0;
  // The frame limit turns a counter that never reaches 0 into a failed check rather than an
  // endless loop.
  while (c.running > 0 && frames < 1000) {
    run.Step();
    ++frames;
  }
  EXPECT_EQ(c.running, 0);
  // Each level has three times the nodes of the one above, 121 in all for depth 4.
  EXPECT_EQ(c.nodes, 1 + 3 + 9 + 27 + 81);
  EXPECT_EQ(run.Ctx().GetRoutines().LiveCount(), 0u);
}

}  // namespace
}  // namespace engine
