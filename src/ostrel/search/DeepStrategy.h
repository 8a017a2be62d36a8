#pragma once

#include <cstddef>
#include <memory>

#include "ostrel/search/DeepSearch.h"
#include "ostrel/search/Strategy.h"
#include "ostrel/search/TranspositionTable.h"

namespace ostrel {

// The deep search as the drivers hold a strategy: searches to the request's depth, within the
// time its clock allows, its node limit and its stop flag, and reports every finished
// iteration and change of the best root move to the thinking output. The search and its table
// are made when the deep search is chosen or its size set, or else at the first search, so that
// a session that never searches deep never holds them.
class DeepStrategy final : public Strategy {
  public:
    explicit DeepStrategy(std::size_t tableMiB = TranspositionTable::DEFAULT_MIB)
        : tableMiB(tableMiB) {}

    SearchResult search(const Board& board, const SearchRequest& request) override;

    // The table's size in MiB, held within TranspositionTable's limits; a table already made
    // is made again, empty.
    void setMemory(std::size_t mib) override;
    std::size_t getTableSize() const { return tableMiB; }
    // Makes the search and its table, if not yet made.
    void prepare() override;
    // Forgets what earlier searches learnt.
    void newGame() override;

  private:
    class Progress;

    std::size_t tableMiB;
    std::unique_ptr<DeepSearch> deep;
};

}  // namespace ostrel
