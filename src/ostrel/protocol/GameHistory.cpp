/*
 * Keeps past boards in a vector used as a ring: recording fills the slot after the newest kept
 * board, and taking back only lowers the count.
 */
#include "ostrel/protocol/GameHistory.h"

namespace ostrel {

void GameHistory::clear() {
    oldest = 0;
    count = 0;
}

void GameHistory::record(const Board& before) {
    if (count == LIMIT) {
        boards[oldest] = before;
        oldest = (oldest + 1) % LIMIT;
        return;
    }
    const std::size_t slot = (oldest + count) % LIMIT;
    // Clearing and taking back leave old boards in the vector, so their slots are reused before it
    // grows.
    if (slot < boards.size()) {
        boards[slot] = before;
    } else {
        boards.push_back(before);
    }
    ++count;
}

std::vector<Board> GameHistory::boardsKept() const {
    std::vector<Board> kept;
    kept.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        kept.push_back(boards[(oldest + i) % LIMIT]);
    }
    return kept;
}

std::optional<Board> GameHistory::takeBack(std::size_t n) {
    if (n > count) {
        return std::nullopt;
    }
    count -= n;
    return boards[(oldest + count) % LIMIT];
}

}  // namespace ostrel
