#pragma once
// One body run on a thread of its own, again and again: launch waits for the previous run to end
// and then starts a new one; wait joins the current run, if any. Launch and wait are called by the
// owner's thread (one thread at a time), never by the body itself. Destroying it waits.
#include <functional>
#include <thread>

class WorkerThread {
public:
    explicit WorkerThread(std::function<void()> body);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void launch();
    void wait();

private:
    std::function<void()> body;
    std::thread thread;
};
