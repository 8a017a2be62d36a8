// Micro benchmarks of the work done at every search node, on a few typical positions.
//
//   ostrel-microbench [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/rules/AttackDiagramBuilder.h"
#include "ostrel/rules/MoveGenerator.h"
#include "ostrel/search/AdvancedEvaluator.h"

namespace {

using ostrel::Board;

// The opening, a middle game and an ending, reached as the driver applies moves.
Board position(int index) {
    static const std::vector<std::string> games{
        "", "e2e4 d7d6 d2d4 g8f6 b1c3 c7c6 c1e3 c8e6 f1e2 d8a5 e2f3 b8d7 g1e2 e6g4 e1g1 g4f3",
        "d2d4 c7c5 d4d5 g8f6 b1c3 e7e5 e2e4 d7d6 g1f3 b8d7 c1d2 d8b6 b2b3 f8e7 f1d3 e8g8 "
        "e1g1 b6c7 a2a4 d7b6 a4a5 b6d7 d2e3 f6g4 e3g5 e7g5 f3g5 d7f6 h2h3 g4h6 c3e2 c8d7 "
        "f2f4 a8b8 f4e5 d6e5 g1h1 c7d6 d1c1 f8d8 f1d1 d6c7 g5f3 f6e8 e2g3 f7f6 a5a6 h6f7 "
        "a6b7 b8b7 c1b1 e8d6 b1c1 c5c4 b3c4 d6c4 a1a2 f7d6 f3d2 c4d2 c1d2 d7b5 d3b5 b7b5"};
    Board board;
    std::istringstream moves(games[static_cast<std::size_t>(index)]);
    for (std::string text; moves >> text;) {
        board = board.applyMove(ostrel::Move(text, board));
    }
    return board;
}

// What a search node asks of its diagram: a check flag, and at the horizon the two totals.
void BM_DiagramCheckAndTotals(benchmark::State& state) {
    const Board board = position(static_cast<int>(state.range(0)));
    const ostrel::AttackDiagramBuilder builder;
    for (auto _ : state) {
        const ostrel::AttackDiagram d = builder.buildAttackDiagram(board);
        benchmark::DoNotOptimize(d.isCheckToWhite());
        benchmark::DoNotOptimize(d.getWhiteTotal() + d.getBlackTotal());
    }
}
BENCHMARK(BM_DiagramCheckAndTotals)->DenseRange(0, 2);

// The full per-square counts, which only tests and tools read.
void BM_DiagramFullCounts(benchmark::State& state) {
    const Board board = position(static_cast<int>(state.range(0)));
    const ostrel::AttackDiagramBuilder builder;
    for (auto _ : state) {
        const ostrel::AttackDiagram d = builder.buildAttackDiagram(board);
        benchmark::DoNotOptimize(d.getWhiteAttacks());
        benchmark::DoNotOptimize(d.getBlackAttacks());
    }
}
BENCHMARK(BM_DiagramFullCounts)->DenseRange(0, 2);

void BM_GenerateMoves(benchmark::State& state) {
    const Board board = position(static_cast<int>(state.range(0)));
    const ostrel::MoveGenerator generator;
    const ostrel::AttackDiagram d = ostrel::AttackDiagramBuilder().buildAttackDiagram(board);
    for (auto _ : state) {
        const ostrel::MoveList moves = generator.generateMoves(board, d);
        benchmark::DoNotOptimize(moves.size());
    }
}
BENCHMARK(BM_GenerateMoves)->DenseRange(0, 2);

// Every generated move of the position applied in turn; the time is per move.
void BM_ApplyMove(benchmark::State& state) {
    const Board board = position(static_cast<int>(state.range(0)));
    const ostrel::MoveList moves = ostrel::MoveGenerator().generateMoves(board);
    for (auto _ : state) {
        for (const ostrel::Move m : moves) {
            const Board child = board.applyMove(m);
            benchmark::DoNotOptimize(child.getMaterial());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(moves.size()));
}
BENCHMARK(BM_ApplyMove)->DenseRange(0, 2);

void BM_Evaluate(benchmark::State& state) {
    const Board board = position(static_cast<int>(state.range(0)));
    ostrel::AdvancedEvaluator evaluator;
    const ostrel::AttackDiagram d = ostrel::AttackDiagramBuilder().buildAttackDiagram(board);
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluator.evaluate(board, d));
    }
}
BENCHMARK(BM_Evaluate)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
