/*
 * Tests the pool that runs search jobs on threads: launching, pausing, waiting and destruction.
 * Jobs report through atomics or shared pointers, which the test reads once the pool has joined
 * its threads.
 */
#include "connect4/search_workers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace sobremesa::connect4 {
namespace {

TEST(SearchWorkers, WaitAllJoinsEveryLaunchedJob) {
    SearchWorkers workers;
    std::atomic<std::int32_t> done{0};
    for (std::int32_t i = 0; i < 8; ++i) {
        workers.Launch([&done] { done.fetch_add(1); });
    }
    // Needed before the scope ends: done is declared after workers and so destroyed first, while
    // the jobs hold a reference to it.
    workers.WaitAll();
    EXPECT_EQ(done.load(), 8);
    EXPECT_EQ(workers.Outstanding(), 0u);
}

TEST(SearchWorkers, PausedJobsDoNotStartUntilResumed) {
    SearchWorkers workers;
    std::atomic<bool> ran{false};
    workers.Pause();
    workers.Launch([&ran] { ran = true; });
    // Gives a job that wrongly started a chance to show itself; it cannot prove that none would.
    std::this_thread::yield();
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(workers.Outstanding(), 1u);
    workers.Resume();
    workers.WaitAll();
    EXPECT_TRUE(ran.load());
}

TEST(SearchWorkers, DestroyingThePoolFinishesItsJobs) {
    auto done = std::make_shared<std::atomic<std::int32_t>>(0);
    {
        SearchWorkers workers;
        // Still paused at the closing brace, so the destructor itself has to let the held jobs
        // run.
        workers.Pause();
        for (std::int32_t i = 0; i < 3; ++i) {
            workers.Launch([done] { done->fetch_add(1); });
        }
    }
    EXPECT_EQ(done->load(), 3);
}

TEST(SearchWorkers, JobCapturesAreReleasedWhenTheJobEnds) {
    SearchWorkers workers;
    auto state = std::make_shared<std::int32_t>(0);
    std::weak_ptr<std::int32_t> watch = state;
    // The move leaves the job as sole owner, so watch expires only when the callable is destroyed,
    // not merely finished.
    workers.Launch([state = std::move(state)] { *state = 1; });
    workers.WaitAll();
    EXPECT_TRUE(watch.expired());
}

TEST(SearchWorkers, FinishedThreadsAreJoinedByLaterLaunches) {
    SearchWorkers workers;
    for (std::int32_t i = 0; i < 50; ++i) {
        workers.Launch([] {});
    }
    // Each launch joins the threads that have finished by then, so the
    // number held drops back once the jobs are done.
    std::int32_t launches = 0;
    // The launch limit turns a pool that never joins into a failed check instead of an endless
    // loop.
    while (workers.Outstanding() > 2 && launches < 1000000) {
        std::this_thread::yield();
        workers.Launch([] {});
        ++launches;
    }
    EXPECT_LE(workers.Outstanding(), 2u);
}

}  // namespace
}  // namespace sobremesa::connect4
