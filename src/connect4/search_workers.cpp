/*
 * Runs each job on a thread of its own and keeps the threads in a list until they are joined. One
 * mutex guards the list, the paused flag and the finished flag of each thread. Launch also clears
 * out threads that have reported, and the destructor waits for the rest.
 */
#include "connect4/search_workers.hpp"

#include <utility>

namespace sobremesa::connect4 {

SearchWorkers::~SearchWorkers() { WaitAll(); }

SearchWorkers& SearchWorkers::Shared() {
    static SearchWorkers pool;
    return pool;
}

void SearchWorkers::Launch(std::function<void()> job) {
    std::list<Worker> reaped;
    {
        std::lock_guard lock(mutex);
        ReapFinishedLocked(reaped);
        auto finished = std::make_shared<bool>(false);
        std::thread thread([this, finished, work = std::move(job)]() mutable {
            {
                std::unique_lock gate(mutex);
                // Pausing holds back only jobs that have not passed this point; running ones carry
                // on.
                resumed.wait(gate, [this] { return !paused; });
            }
            work();
            work = nullptr;  // the job's captures end on this thread, before it reports
            std::lock_guard done(mutex);
            *finished = true;
        });
        workers.push_back(Worker{std::move(thread), std::move(finished)});
    }
    // Joining threads that have already reported costs next to nothing, but
    // it is done outside the lock all the same.
    for (Worker& worker : reaped) {
        worker.thread.join();
    }
}

void SearchWorkers::ReapFinishedLocked(std::list<Worker>& reaped) {
    for (auto it = workers.begin(); it != workers.end();) {
        // The splice moves the node into reaped, so its successor in workers is taken first.
        auto next = std::next(it);
        if (*it->finished) {
            reaped.splice(reaped.end(), workers, it);
        }
        it = next;
    }
}

void SearchWorkers::WaitAll() {
    std::list<Worker> all;
    {
        std::lock_guard lock(mutex);
        // Held jobs must be let go, or the joins below would never return. Those joins run without
        // the lock because each worker needs it to report.
        paused = false;
        all.swap(workers);
    }
    resumed.notify_all();
    for (Worker& worker : all) {
        worker.thread.join();
    }
}

std::size_t SearchWorkers::Outstanding() const {
    std::lock_guard lock(mutex);
    return workers.size();
}

void SearchWorkers::Pause() {
    std::lock_guard lock(mutex);
    paused = true;
}

void SearchWorkers::Resume() {
    {
        std::lock_guard lock(mutex);
        paused = false;
    }
    resumed.notify_all();
}

}  // namespace sobremesa::connect4
