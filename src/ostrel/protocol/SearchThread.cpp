/*
 * Runs a search on one thread and carries what it throws to whoever waits for it. The thread's
 * loop runs the search and then whatever was queued from inside it; stop() or wait() must join the
 * thread before another can be started.
 */
#include "ostrel/protocol/SearchThread.h"

#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace ostrel {

void SearchThread::start(std::function<void()> search) {
    const bool fromItsOwn = thread.joinable() && thread.get_id() == std::this_thread::get_id();
    // A second search queued by the same run falls through to the throw below, as the thread is
    // still joinable.
    if (fromItsOwn && !queued) {
        stopping.store(false, std::memory_order_relaxed);
        abandoning.store(false, std::memory_order_relaxed);
        queued = std::move(search);
        return;
    }
    if (thread.joinable()) {
        throw std::logic_error("a search was started while another one runs");
    }
    stopping.store(false, std::memory_order_relaxed);
    abandoning.store(false, std::memory_order_relaxed);
    done.store(false, std::memory_order_relaxed);
    failure = nullptr;
    try {
        thread = std::thread([this, search] {
            runAll(search);
            done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // A platform without threads searches on the driver's own: the lines that come
        // meanwhile wait, as with the four-ply search.
        search();
    }
}

void SearchThread::runAll(std::function<void()> search) {
    while (search) {
        try {
            search();
        } catch (...) {
            failure = std::current_exception();
            queued = nullptr;
        }
        // queued is emptied before the next search runs, so that search can queue one in its turn.
        search = closing.load(std::memory_order_relaxed) ? nullptr : std::exchange(queued, nullptr);
    }
}

SearchThread::~SearchThread() {
    closing.store(true, std::memory_order_relaxed);
    stopping.store(true, std::memory_order_relaxed);
    if (thread.joinable()) {
        thread.join();
    }
}

void SearchThread::stop() {
    stopping.store(true, std::memory_order_relaxed);
    wait();
}

void SearchThread::wait() {
    if (thread.joinable()) {
        thread.join();
    }
    // Read only after the join, when the thread can no longer write it, and cleared so that it is
    // thrown once.
    if (failure) {
        std::exception_ptr thrown = std::exchange(failure, nullptr);
        std::rethrow_exception(thrown);
    }
}

}  // namespace ostrel
