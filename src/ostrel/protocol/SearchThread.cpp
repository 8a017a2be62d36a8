#include "ostrel/protocol/SearchThread.h"

#include <stdexcept>
#include <system_error>
#include <utility>

namespace ostrel {

void SearchThread::start(std::function<void()> search) {
    if (thread.joinable()) {
        throw std::logic_error("a search was started while another one runs");
    }
    stopping.store(false, std::memory_order_relaxed);
    abandoning.store(false, std::memory_order_relaxed);
    done.store(false, std::memory_order_relaxed);
    failure = nullptr;
    try {
        thread = std::thread([this, search] {
            try {
                search();
            } catch (...) {
                failure = std::current_exception();
            }
            done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // A platform without threads searches on the driver's own: the lines that come
        // meanwhile wait, as with the four-ply search.
        search();
    }
}

SearchThread::~SearchThread() {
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
    if (failure) {
        std::exception_ptr thrown = std::exchange(failure, nullptr);
        std::rethrow_exception(thrown);
    }
}

}  // namespace ostrel
