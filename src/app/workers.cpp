/*
 * Runs numbered jobs on threads that sleep between uses. parallelFor hands one closure to the
 * pool, runs it on the calling thread too, then waits; all of them draw indices from a shared
 * atomic counter. start publishes job, count and a new generation under the mutex, and wait must
 * follow before the next start, which overwrites them.
 */
#include "app/workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/vector_registers.h"

struct Workers::State {
    std::mutex m;
    std::condition_variable wake, done;
    std::vector<std::thread> threads;
    std::function<void()> job;
    uint64_t generation = 0;
    int wanted = 0, finished = 0;
    bool stop = false;

    void loop(int i, uint64_t seen) {
        std::unique_lock lock(m);
        for (;;) {
            // Comparing generations makes a thread take a job at most once, whatever wakes it.
            wake.wait(lock, [&] { return stop || generation != seen; });
            if (stop) return;
            seen = generation;
            // Surplus threads from an earlier, larger start sit this one out uncounted.
            if (i >= wanted) continue;
            lock.unlock();
            // A thread starts with the registers of the one that made it.
            vector_registers::clearUpperHalves();
            job();
            lock.lock();
            if (++finished == wanted) done.notify_one();
        }
    }
};

Workers::~Workers() {
    if (!s_) return;
    {
        std::lock_guard lock(s_->m);
        s_->stop = true;
    }
    s_->wake.notify_all();
    for (std::thread& t : s_->threads) t.join();
    delete s_;
}

void Workers::start(int n, std::function<void()> job) {
    if (!s_) s_ = new State;
    State& s = *s_;
    std::lock_guard lock(s.m);
    while (static_cast<int>(s.threads.size()) < n)
        s.threads.emplace_back(
            [&s, i = static_cast<int>(s.threads.size()), seen = s.generation] { s.loop(i, seen); });
    s.job = std::move(job);
    s.wanted = n;
    s.finished = 0;
    ++s.generation;
    s.wake.notify_all();
}

void Workers::wait() {
    if (!s_) return;
    std::unique_lock lock(s_->m);
    s_->done.wait(lock, [this] { return s_->finished == s_->wanted; });
}

Workers& workerPool() {
    static Workers pool;
    return pool;
}

void parallelFor(int32_t n, int threads, const std::function<void(int32_t)>& job) {
    vector_registers::clearUpperHalves();
    // The caller works too: threads 8 and n 3 give min(7, 2) = 2 helpers.
    const int helpers = std::min<int32_t>(std::max(threads, 1) - 1, n - 1);
    if (helpers <= 0) {
        for (int32_t i = 0; i < n; ++i) job(i);
        return;
    }
    std::atomic<int32_t> next{0};
    std::mutex errorLock;
    std::exception_ptr error;
    auto work = [&] {
        try {
            for (int32_t i = next++; i < n; i = next++) job(i);
        } catch (...) {
            std::lock_guard lock(errorLock);
            if (!error) error = std::current_exception();
            // Leaves no index to draw, so the others stop after their current job.
            next = n;
        }
    };
    Workers& pool = workerPool();
    pool.start(helpers, work);
    // Exceptions are caught inside, so wait is reached before the locals the helpers refer to are
    // destroyed.
    work();
    pool.wait();
    if (error) std::rethrow_exception(error);
}
