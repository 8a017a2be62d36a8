// The thread a search runs on while the command loop reads: stopping it, waiting for it, and
// refusing a second search while one runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "ostrel/protocol/SearchThread.h"

namespace ostrel::test {
namespace {

TEST(SearchThread, StopEndsASearchThatPollsTheFlag) {
    SearchThread thread;
    std::atomic<int> polls = 0;
    thread.start([&] {
        while (!thread.stopFlag().load()) {
            ++polls;
            std::this_thread::yield();
        }
    });
    EXPECT_TRUE(thread.busy());
    while (polls.load() == 0) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(thread.finished());
    thread.stop();
    EXPECT_TRUE(thread.finished());
    EXPECT_FALSE(thread.busy());
    // A new search starts with the flag cleared.
    bool sawStop = true;
    thread.start([&] { sawStop = thread.stopFlag().load(); });
    thread.wait();
    EXPECT_FALSE(sawStop);
}

TEST(SearchThread, AnAbandonedSearchKnowsItsResultIsNotWanted) {
    SearchThread thread;
    bool used = false;
    thread.start([&] {
        while (!thread.stopFlag().load()) {
            std::this_thread::yield();
        }
        used = !thread.abandoned();
    });
    thread.abandon();
    thread.stop();
    EXPECT_FALSE(used);
    // The next search's result is wanted again.
    thread.start([&] { used = !thread.abandoned(); });
    thread.wait();
    EXPECT_TRUE(used);
}

TEST(SearchThread, AFailureIsThrownToTheThreadThatWaits) {
    SearchThread thread;
    thread.start([] { throw std::runtime_error("the search broke"); });
    EXPECT_THROW(thread.wait(), std::runtime_error);
    // Thrown once: the thread is ready for the next search.
    EXPECT_NO_THROW(thread.stop());
    thread.start([] {});
    EXPECT_NO_THROW(thread.wait());
}

TEST(SearchThread, RefusesASecondSearchWhileOneRuns) {
    SearchThread thread;
    std::atomic<bool> release = false;
    thread.start([&] {
        while (!release.load()) {
            std::this_thread::yield();
        }
    });
    EXPECT_THROW(thread.start([] {}), std::logic_error);
    release = true;
    thread.wait();
    // Stopping with nothing running does nothing.
    thread.stop();
    EXPECT_FALSE(thread.busy());
}

// A search that starts another as it ends (a driver handling a line held for after its move)
// has it run next on the same thread, with the flags cleared for it: a stop asked of the first
// does not stop the second, and the thread is busy until both have returned.
TEST(SearchThread, ASearchStartedByTheRunningOneRunsNext) {
    SearchThread thread;
    std::atomic<bool> secondRuns = false;
    std::atomic<bool> secondSawStop = true;
    std::atomic<bool> release = false;
    thread.start([&] {
        while (!thread.stopFlag().load()) {
            std::this_thread::yield();
        }
        thread.abandon();
        thread.start([&] {
            secondSawStop = thread.stopFlag().load() || thread.abandoned();
            secondRuns = true;
            while (!release.load()) {
                std::this_thread::yield();
            }
        });
        // Only one can be queued.
        EXPECT_THROW(thread.start([] {}), std::logic_error);
    });
    thread.requestStop();
    while (!secondRuns.load()) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(secondSawStop.load());
    EXPECT_TRUE(thread.busy());
    EXPECT_FALSE(thread.finished());
    release = true;
    thread.wait();
    EXPECT_TRUE(thread.finished());
    EXPECT_FALSE(thread.busy());
}

// One queued as the thread is destroyed does not run: the engine is ending.
TEST(SearchThread, NothingQueuedRunsOnceItIsDestroyed) {
    std::atomic<bool> queuedRan = false;
    {
        SearchThread thread;
        thread.start([&] {
            while (!thread.stopFlag().load()) {
                std::this_thread::yield();
            }
            thread.start([&] { queuedRan = true; });
        });
    }
    EXPECT_FALSE(queuedRan.load());
}

TEST(SearchThread, DestructorStopsTheSearch) {
    std::atomic<bool> ended = false;
    {
        SearchThread thread;
        thread.start([&] {
            while (!thread.stopFlag().load()) {
                std::this_thread::yield();
            }
            ended = true;
        });
    }
    EXPECT_TRUE(ended.load());
}

}  // namespace
}  // namespace ostrel::test
