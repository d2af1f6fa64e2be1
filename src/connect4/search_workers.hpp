#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace sobremesa::connect4 {

// Owns the worker threads of the computer searches. Launching never waits
// for an earlier search: threads that have finished are joined the next time
// a search is launched, and the rest when WaitAll is called or the pool is
// destroyed, so no thread outlives its pool and nobody who launches a search
// ever blocks on it.
//
// Pause holds newly started and not yet started jobs at their start until
// Resume; tests use it to keep a search running for as long as they need.
class SearchWorkers {
public:
    SearchWorkers() = default;
    ~SearchWorkers();

    SearchWorkers(const SearchWorkers&) = delete;
    SearchWorkers& operator=(const SearchWorkers&) = delete;

    // The process-wide pool; joined at exit.
    static SearchWorkers& Shared();

    // Runs job on a new thread.
    void Launch(std::function<void()> job);

    // Resumes paused jobs and joins every thread launched so far.
    void WaitAll();

    // Threads launched and not yet joined (finished ones included until the
    // next Launch or WaitAll).
    std::size_t Outstanding() const;

    void Pause();
    void Resume();

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<bool> finished;  // guarded by mutex
    };

    void ReapFinishedLocked(std::list<Worker>& reaped);

    mutable std::mutex mutex;
    std::condition_variable resumed;
    bool paused = false;
    std::list<Worker> workers;
};

}  // namespace sobremesa::connect4
