/*
 * Keeps at most one run of the stored body alive; launch and destruction join the previous run
 * first.
 */
#include "common/WorkerThread.hpp"

#include <utility>

WorkerThread::WorkerThread(std::function<void()> body) : body(std::move(body)) {}

WorkerThread::~WorkerThread() { wait(); }

void WorkerThread::launch() {
    wait();
    thread = std::thread(body);
}

void WorkerThread::wait() {
    if (thread.joinable()) thread.join();
}
