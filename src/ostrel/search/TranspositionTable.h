#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel {

// What a search learnt of positions by their keys: a value with the kind of bound it is, the
// depth it was searched to and the best move found. Its memory is allocated when it is made
// or resized, never during a search; a new entry replaces an older one of its slot unless that
// one is of the same search and deeper.
class TranspositionTable final {
  public:
    // How a stored value bounds the position's value.
    enum class Bound : std::uint8_t { NONE, EXACT, LOWER, UPPER };

    struct Entry {
        std::uint64_t key = 0;
        double value = 0;
        // The best move as the search's 16-bit move code; 0 for none.
        std::uint16_t move = 0;
        std::int8_t depth = 0;
        Bound bound = Bound::NONE;
        std::uint8_t generation = 0;
    };

    // The default size and the limits of a size asked for, in MiB.
    static constexpr std::size_t DEFAULT_MIB = 16;
    static constexpr std::size_t MIN_MIB = 1;
    static constexpr std::size_t MAX_MIB = 1024;

    explicit TranspositionTable(std::size_t mib = DEFAULT_MIB) { resize(mib); }

    // Allocates a table of about `mib` MiB (held within MIN_MIB..MAX_MIB), empty.
    void resize(std::size_t mib);
    // Forgets every entry, keeping the memory.
    void clear();
    // Marks the entries stored from now on as the new search's.
    void newSearch() { ++generation; }

    // The entry stored for the key, or null.
    const Entry* probe(std::uint64_t key) const {
        const Entry& e = entries[slot(key)];
        return e.bound != Bound::NONE && e.key == key ? &e : nullptr;
    }
    void store(std::uint64_t key, double value, Bound bound, int depth, std::uint16_t move);

    std::size_t size() const { return entries.size(); }
    std::size_t sizeMiB() const { return mib; }

  private:
    std::size_t slot(std::uint64_t key) const {
        // The key's high 32 bits scaled to the table, which never holds 2^32 entries: every
        // slot count serves, not only powers of 2.
        return static_cast<std::size_t>(((key >> 32) * entries.size()) >> 32);
    }

    std::vector<Entry> entries;
    std::size_t mib = 0;
    std::uint8_t generation = 0;
};

}  // namespace ostrel
