#pragma once

// Stands in for GoogleTest's own custom/gtest-port.h, which is there to be
// replaced, in the MinGW builds. Their compilers' win32 thread model has no
// std::mutex or std::condition_variable, which GoogleTest's Notification is
// built on. Only GoogleTest's own thread tests use it; this one waits by
// yielding.

#include <atomic>
#include <thread>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { notified_.store(true); }
    void WaitForNotification() {
        while (!notified_.load()) std::this_thread::yield();
    }

private:
    std::atomic<bool> notified_{false};
};

}  // namespace testing::internal
