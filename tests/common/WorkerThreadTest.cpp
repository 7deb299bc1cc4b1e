#include "common/WorkerThread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A body that counts its runs and notes whether two of them ever overlapped.
struct CountingBody {
    std::atomic<int> running{0};
    std::atomic<int> finished{0};
    std::atomic<bool> overlapped{false};
    void operator()() {
        if (running.fetch_add(1, std::memory_order_acq_rel) != 0) overlapped.store(true, std::memory_order_release);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        running.fetch_sub(1, std::memory_order_acq_rel);
        finished.fetch_add(1, std::memory_order_acq_rel);
    }
};

TEST(WorkerThread, LaunchWaitsForThePreviousRunAndWaitJoinsTheLast) {
    CountingBody body;
    WorkerThread thread([&body] { body(); });
    thread.wait();  // nothing launched yet: returns at once
    EXPECT_EQ(body.finished.load(), 0);
    for (int i = 0; i < 3; ++i) thread.launch();
    thread.wait();
    EXPECT_EQ(body.finished.load(), 3);
    EXPECT_FALSE(body.overlapped.load());
    thread.wait();  // a second wait is harmless
    thread.launch();  // and the thread can run again afterwards
    thread.wait();
    EXPECT_EQ(body.finished.load(), 4);
}

TEST(WorkerThread, DestructionWaitsForTheRunningBody) {
    CountingBody body;
    {
        WorkerThread thread([&body] { body(); });
        thread.launch();
    }
    EXPECT_EQ(body.finished.load(), 1);
}
}  // namespace
