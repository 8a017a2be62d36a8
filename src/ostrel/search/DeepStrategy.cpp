#include "ostrel/search/DeepStrategy.h"

#include <algorithm>

namespace ostrel {

namespace {

// A search result from the deep search's line, value and counts.
SearchResult resultOf(const DeepSearch::Line& line, double value, std::uint64_t nodes,
                      std::chrono::steady_clock::duration elapsed, int depth) {
    SearchResult result;
    for (const Move& move : line.view()) {
        result.pv.push(move);
    }
    if (!result.pv.empty()) {
        result.move = result.pv[0];
    }
    result.value = value;
    result.nodes = nodes;
    result.elapsed = elapsed;
    result.depth = depth;
    return result;
}

}  // namespace

// Hands the deep search's reports on to the thinking output.
class DeepStrategy::Progress final : public DeepSearch::Listener {
  public:
    explicit Progress(const DeepStrategy& strategy) : strategy(strategy) {}

    void report(const DeepSearch::Report& r) override {
        strategy.reportProgress(resultOf(*r.line, r.value, r.nodes, r.elapsed, r.depth));
    }

  private:
    const DeepStrategy& strategy;
};

void DeepStrategy::setMemory(std::size_t mib) {
    tableMiB = std::clamp(mib, TranspositionTable::MIN_MIB, TranspositionTable::MAX_MIB);
    // The table is made now, while the GUI waits for the engine to be ready, so that no search
    // spends its clock on making and touching it.
    if (deep) {
        deep->setTableSize(tableMiB);
    } else {
        deep = std::make_unique<DeepSearch>(tableMiB);
    }
}

void DeepStrategy::prepare() {
    if (!deep) {
        deep = std::make_unique<DeepSearch>(tableMiB);
    }
}

void DeepStrategy::newGame() {
    if (deep) {
        deep->clear();
    }
}

SearchResult DeepStrategy::search(const Board& board, const SearchRequest& request) {
    prepare();
    DeepSearch::Limits limits;
    limits.depth = std::clamp(request.depth, 1, DeepSearch::MAX_DEPTH);
    limits.nodes = request.nodes;
    limits.stop = request.stop;
    limits.pondering = request.pondering;
    if (request.rootMoves) {
        limits.rootMoves = &*request.rootMoves;
    }
    if (request.clock) {
        const TimeRules::Plan plan = TimeRules::plan(*request.clock);
        limits.soft = std::chrono::milliseconds(plan.soft);
        limits.hard = std::chrono::milliseconds(plan.hard);
    }
    const auto start = std::chrono::steady_clock::now();
    Progress progress(*this);
    const DeepSearch::Result found = deep->search(board, request.earlier, request.halfmoveClock,
                                                  limits, thinking() ? &progress : nullptr);
    SearchResult result = resultOf(found.line, found.value, found.nodes,
                                   std::chrono::steady_clock::now() - start, found.depth);
    result.move = found.move;
    return result;
}

}  // namespace ostrel
