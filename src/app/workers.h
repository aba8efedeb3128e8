#pragma once
// Threads kept for the program's life: starting threads costs more than the work of a small selection.
// The numeric loops hand them work only where the result is the one thread's, bit for bit.

#include <cstdint>
#include <functional>

// Starts `job` on n threads of the pool (the calling thread not included); wait() returns once each has
// returned. One caller at a time, from the windows' thread.
class Workers {
public:
    ~Workers();
    void start(int n, std::function<void()> job);
    void wait();

private:
    struct State;
    State* s_ = nullptr;
};
Workers& workerPool();

// Runs job(i) for i = 0 .. n - 1 on up to `threads` threads (this one included), each i once; an
// exception thrown by a job is thrown again here once every thread has stopped.
void parallelFor(int32_t n, int threads, const std::function<void(int32_t)>& job);
