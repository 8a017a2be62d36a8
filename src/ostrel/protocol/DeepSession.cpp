#include "ostrel/protocol/DeepSession.h"

#include <utility>

namespace ostrel {

DeepSession::DeepSession(std::unique_ptr<Strategy> deep, bool chosen)
    : chosen(chosen), deep(deep ? std::move(deep) : std::make_unique<DeepStrategy>()) {
    if (chosen) {
        this->deep->prepare();
    }
}

void DeepSession::choose(bool deepSearch) {
    chosen = deepSearch;
    // Its table is made now, while the GUI waits for the engine to be ready, not on the clock
    // of its first move.
    if (chosen) {
        deep->prepare();
    }
}

std::optional<bool> DeepSession::readChoice(std::string_view value) {
    if (value == DEEP) {
        return true;
    }
    if (value == CLASSIC) {
        return false;
    }
    return std::nullopt;
}

}  // namespace ostrel
