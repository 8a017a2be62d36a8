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
