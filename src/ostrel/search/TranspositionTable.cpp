#include "ostrel/search/TranspositionTable.h"

#include <algorithm>

namespace ostrel {

void TranspositionTable::resize(std::size_t requested) {
    mib = std::clamp(requested, MIN_MIB, MAX_MIB);
    // The old table goes first, so that the two are never held at once.
    entries = std::vector<Entry>();
    entries = std::vector<Entry>(mib * 1024 * 1024 / sizeof(Entry));
}

void TranspositionTable::clear() {
    std::fill(entries.begin(), entries.end(), Entry{});
}

void TranspositionTable::store(std::uint64_t key, double value, Bound bound, int depth,
                               std::uint16_t move) {
    Entry& e = entries[slot(key)];
    const bool sameSearch = e.bound != Bound::NONE && e.generation == generation;
    if (sameSearch && e.key != key && e.depth > depth) {
        return;
    }
    // A shallower result for the same position keeps the deeper one's move when it has none.
    if (move == 0 && e.key == key) {
        move = e.move;
    }
    e = Entry{key,   value,     move, static_cast<std::int8_t>(std::clamp(depth, -128, 127)),
              bound, generation};
}

}  // namespace ostrel
