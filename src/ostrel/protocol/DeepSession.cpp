#include "ostrel/protocol/DeepSession.h"

#include <utility>

namespace ostrel {

DeepSession::DeepSession(std::unique_ptr<Strategy> deep, bool chosen)
    : chosen(chosen), deep(deep ? std::move(deep) : std::make_unique<DeepStrategy>()) {}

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
