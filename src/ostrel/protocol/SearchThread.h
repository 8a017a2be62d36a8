#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace ostrel {

// Runs one search at a time on a thread of its own, so that the command loop goes on reading
// lines while the engine thinks: a driver answers "isready", "stop" or "?" at once. The search
// polls the stop flag; whatever it shares with the driver's own thread it guards itself.
class SearchThread final {
  public:
    SearchThread() = default;
    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;
    // Stops a search still running and waits for it; a failure it had is dropped.
    ~SearchThread();

    // Runs `search` on the thread, with the stop flag cleared. A search started before must be
    // over: waited for or stopped. Where no thread can be made, `search` runs here before
    // start() returns, and what it throws goes to the caller.
    //
    // Called by the running search itself, as it ends (a driver handling lines held for after
    // its move), it queues `search` to run next on the same thread: the flags are cleared now,
    // for the search queued, and the thread stays busy until that one has returned too.
    void start(std::function<void()> search);

    // Whether a search was started and has not been waited for.
    bool busy() const { return thread.joinable(); }
    // Whether the search started last has returned (it may still be waited for).
    bool finished() const { return done.load(std::memory_order_acquire); }

    // Asks the search to end as soon as it can and waits for it; nothing when none runs. A
    // failure of the search is thrown here, on the waiting thread, where the driver's one
    // handler catches it; so it is by wait().
    void stop();
    // Asks the search to end as soon as it can, without waiting for it.
    void requestStop() { stopping.store(true, std::memory_order_relaxed); }
    // The same, and the search's result is not to be used: a search that has not yet used it
    // sees abandoned() true. A driver sets this under the lock its search takes to use the
    // result, so that the result is either used before or not at all.
    void abandon() { abandoning.store(true, std::memory_order_relaxed); }
    bool abandoned() const { return abandoning.load(std::memory_order_relaxed); }
    // Waits for the search to end by itself.
    void wait();

    // The flag a search polls: set when it is to stop.
    const std::atomic<bool>& stopFlag() const { return stopping; }

  private:
    // Runs `search`, and then each search it queued, until none is queued or one fails.
    void runAll(std::function<void()> search);

    std::thread thread;
    // The search queued by the running one, touched only on the thread.
    std::function<void()> queued;
    // Set by the destructor: nothing queued runs any more.
    std::atomic<bool> closing = false;
    std::atomic<bool> stopping = false;
    std::atomic<bool> abandoning = false;
    std::atomic<bool> done = true;
    // What the search threw, if anything.
    std::exception_ptr failure;
};

}  // namespace ostrel
