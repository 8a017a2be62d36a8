#include "ostrel/search/DeepSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ostrel/board/PositionKey.h"
#include "ostrel/rules/MoveList.h"

namespace ostrel {

namespace {

// Bounds wider than any value.
constexpr double INFINITE_VALUE = 2 * DeepSearch::MATE;
// The nodes between two looks at the clock and the stop flag.
constexpr std::uint64_t POLL_INTERVAL = 1024;

// What a capture past the horizon may gain beside its victim's worth, in pawns.
constexpr double DELTA_MARGIN = 2;

// The ordering classes of the moves, highest first.
constexpr int LINE_MOVE = 1 << 30;
constexpr int TABLE_MOVE = 1 << 29;
constexpr int CAPTURE = 1 << 24;
constexpr int KILLER = 1 << 23;
constexpr int HISTORY_LIMIT = 1 << 22;
constexpr int UNDERPROMOTION = -(1 << 20);

// The material of each piece code for ordering, the king's taken as small as an attacker.
constexpr std::array<int, Figure::COUNT> ORDER_VALUES = [] {
    std::array<int, Figure::COUNT> values{};
    for (std::size_t figure = 0; figure < values.size(); ++figure) {
        const int value =
            Figure::VALUES[figure] < 0 ? -Figure::VALUES[figure] : Figure::VALUES[figure];
        values[figure] = value > 100 ? 20 : value;
    }
    return values;
}();
int orderValue(int figure) {
    return ORDER_VALUES[static_cast<std::size_t>(figure)];
}

// The next double after `value` towards +infinity, or towards -infinity: what std::nextafter
// gives for the finite values of a search, without its call. The bits are copied, not cast,
// as some standard libraries the engine builds with have no std::bit_cast.
double nextUp(double value) {
    if (value == 0) {
        return std::numeric_limits<double>::denorm_min();
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    bits = value > 0 ? bits + 1 : bits - 1;
    double next = 0;
    std::memcpy(&next, &bits, sizeof next);
    return next;
}
double nextDown(double value) {
    return -nextUp(-value);
}

// The smallest window above `value`: a search in it tells whether a move does better. The
// values searched lie within the infinite bounds, which stay as they are.
double above(double value) {
    return value < INFINITE_VALUE   ? nextUp(value)
           : value > INFINITE_VALUE ? nextDown(value)
                                    : value;
}
double below(double value) {
    return value > -INFINITE_VALUE   ? nextDown(value)
           : value < -INFINITE_VALUE ? nextUp(value)
                                     : value;
}

// The place of each promotion letter in FullRules::PROMOTIONS plus 1, and 0 for none.
constexpr std::array<std::uint8_t, 128> PROMOTION_CODES = [] {
    std::array<std::uint8_t, 128> codes{};
    for (std::size_t i = 0; i < FullRules::PROMOTIONS.size(); ++i) {
        codes[static_cast<std::size_t>(FullRules::PROMOTIONS[i])] =
            static_cast<std::uint8_t>(i + 1);
    }
    return codes;
}();

// Mate values are stored in the table as distances from the node, not from the root.
double toTable(double value, int ply) {
    if (value > DeepSearch::MATE_BOUND) {
        return value + ply;
    }
    return value < -DeepSearch::MATE_BOUND ? value - ply : value;
}
double fromTable(double value, int ply) {
    if (value > DeepSearch::MATE_BOUND) {
        return value - ply;
    }
    return value < -DeepSearch::MATE_BOUND ? value + ply : value;
}

// Whether a move from `before` to `after` can never be undone: a capture, a promotion or a
// pawn's move.
bool irreversible(const Board& before, const Board& after) {
    return before.getMaterial() != after.getMaterial() ||
           before.pieces(Figure::WP) != after.pieces(Figure::WP) ||
           before.pieces(Figure::BP) != after.pieces(Figure::BP);
}

}  // namespace

DeepSearch::Listener::~Listener() = default;

// The moves of one ply with their ordering scores, the killers of the ply and the line found
// from it.
struct DeepSearch::Frame {
    static constexpr std::size_t CAPACITY = MoveList::CAPACITY + 2;
    std::array<std::uint16_t, CAPACITY> moves;
    std::array<int, CAPACITY> scores;
    std::size_t count = 0;
    std::array<std::uint16_t, 2> killers{};
    Line line;
    // Whether the moves that led here are the previous iteration's line.
    bool onLine = false;

    // Moves the best scored of the moves from the i-th on to the i-th place.
    void bringBest(std::size_t i) {
        std::size_t pick = i;
        for (std::size_t j = i + 1; j < count; ++j) {
            pick = scores[j] > scores[pick] ? j : pick;
        }
        std::swap(moves[i], moves[pick]);
        std::swap(scores[i], scores[pick]);
    }
};

struct DeepSearch::Frames {
    std::array<Frame, MAX_PLY + 2> plies;
    // The game's positions before the root, then the root and the line's: keys and the count
    // of moves since the last capture or pawn move.
    std::array<std::uint64_t, GAME_POSITIONS + MAX_PLY + 2> keys;
    std::array<int, GAME_POSITIONS + MAX_PLY + 2> clocks;
    // How often a quiet move of a piece to a square caused a cut-off, weighted by depth.
    std::array<std::array<int, 64>, Figure::COUNT> history;
};

DeepSearch::DeepSearch(std::size_t tableMiB) : table(tableMiB), frames(std::make_unique<Frames>()) {
    clear();
}

DeepSearch::~DeepSearch() = default;

void DeepSearch::clear() {
    table.clear();
    for (auto& row : frames->history) {
        row.fill(0);
    }
    for (Frame& f : frames->plies) {
        f.killers.fill(0);
    }
}

std::uint16_t DeepSearch::code(const Move& move) {
    // Letters outside the table are no promotion of these rules.
    const auto letter = static_cast<unsigned char>(move.getPromotion());
    const int promotion = letter < PROMOTION_CODES.size() ? PROMOTION_CODES[letter] : 0;
    return static_cast<std::uint16_t>(move.getFrom() | move.getTo() << 6 |
                                      (move.getCastling() != Move::NO_CASTLING ? 1 << 12 : 0) |
                                      promotion << 13);
}

Move DeepSearch::decode(std::uint16_t c) {
    const int from = c & 63;
    const int to = (c >> 6) & 63;
    const int castling = (c & (1 << 12)) == 0 ? Move::NO_CASTLING
                         : to > from          ? Move::CASTLING_SHORT
                                              : Move::CASTLING_LONG;
    const Move move(from, to, castling);
    const int promotion = c >> 13;
    return promotion == 0
               ? move
               : move.withPromotion(FullRules::PROMOTIONS[static_cast<std::size_t>(promotion - 1)]);
}

int DeepSearch::mateMoves(double value) {
    const int plies = static_cast<int>(std::lround(MATE - std::abs(value)));
    return value > 0 ? (plies + 1) / 2 : -(plies / 2);
}

std::chrono::milliseconds DeepSearch::elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

bool DeepSearch::ponders() {
    if (limits.pondering == nullptr || !limits.pondering->load(std::memory_order_relaxed)) {
        return false;
    }
    clockStart = std::chrono::steady_clock::now();
    return true;
}

std::chrono::milliseconds DeepSearch::onClock() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 clockStart);
}

bool DeepSearch::mustStop() {
    if (stopped) {
        return true;
    }
    // The first iteration always finishes, so that there is a move to play.
    if (depthInProgress <= 1) {
        return false;
    }
    if (limits.nodes != 0 && nodes >= limits.nodes) {
        stopped = true;
    } else if (--untilPoll == 0) {
        untilPoll = POLL_INTERVAL;
        stopped = stopRequested() || (limits.hard && !ponders() && onClock() >= *limits.hard);
    }
    return stopped;
}

// Kept out of line: inlined where the compiler would choose, it made the nodes about 1% more
// instructions.
[[gnu::noinline]] double DeepSearch::evaluate(const Board& board) {
    // The evaluator's own score of the board, read from its sets without a diagram.
    return AdvancedEvaluator::score(board.getSets(), board.getHistoryBits(),
                                    board.getWhiteToMove());
}

bool DeepSearch::repeats(int ply) const {
    const std::size_t i = gameKeys + static_cast<std::size_t>(ply);
    const std::uint64_t key = frames->keys[i];
    const auto reach = static_cast<std::size_t>(frames->clocks[i]);
    for (std::size_t back = 2; back <= reach && back <= i; back += 2) {
        if (frames->keys[i - back] == key) {
            return true;
        }
    }
    return false;
}

DeepSearch::Result DeepSearch::search(const Board& root, std::span<const Board> earlier,
                                      int rootClock, const Limits& given, Listener* listener) {
    limits = given;
    start = std::chrono::steady_clock::now();
    clockStart = start;
    nodes = 0;
    untilPoll = POLL_INTERVAL;
    depthInProgress = 0;
    stopped = false;
    selectiveDepth = 0;
    best = Result{};
    rootLine = Line{};
    table.newSearch();

    // The game's positions: the last GAME_POSITIONS of them, with their clocks.
    if (earlier.size() > GAME_POSITIONS) {
        earlier = earlier.subspan(earlier.size() - GAME_POSITIONS);
    }
    gameKeys = earlier.size();
    int clock = std::max(0, rootClock);
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        if (i > 0) {
            clock = irreversible(earlier[i - 1], earlier[i]) ? 0 : clock + 1;
        }
        frames->keys[i] = PositionKey::of(earlier[i]);
        frames->clocks[i] = clock;
    }
    const std::uint64_t key = PositionKey::of(root);
    frames->keys[gameKeys] = key;
    frames->clocks[gameKeys] =
        earlier.empty() ? clock : (irreversible(earlier.back(), root) ? 0 : clock + 1);

    // The legal root moves, in the rules' order.
    Frame& f = frames->plies[0];
    f.count = 0;
    auto collect = [&](const Move& m) {
        const bool allowed = limits.rootMoves == nullptr || limits.rootMoves->contains(m);
        if (allowed && FullRules::isLegalAfter(FullRules::apply(root, m))) {
            f.moves[f.count++] = code(m);
        }
        return true;
    };
    rules.visitMoves(root, collect);
    if (f.count == 0) {
        // No legal move: mate or stalemate, unless the moves allowed were none of the legal ones.
        best.value = FullRules::inCheck(root) && !rules.hasLegalMove(root) ? -MATE : 0;
        return best;
    }
    // Before any iteration the first legal move stands, so that there is always one to play.
    best.move = decode(f.moves[0]);
    for (int depth = 1; depth <= std::max(1, limits.depth); ++depth) {
        depthInProgress = depth;
        if (depth > 1 && stopRequested()) {
            break;
        }
        if (!searchRoot(root, key, depth, listener) || stopped) {
            break;
        }
        // An iteration takes several times the one before: one begun after most of the planned
        // time would rarely finish.
        if (limits.soft && !ponders() && (onClock() >= *limits.soft * 6 / 10 || f.count == 1)) {
            break;
        }
        if (isMate(best.value) && MATE - std::abs(best.value) <= depth) {
            break;
        }
    }
    best.nodes = nodes;
    return best;
}

bool DeepSearch::searchRoot(const Board& root, std::uint64_t key, int depth, Listener* listener) {
    Frame& f = frames->plies[0];
    // The previous iteration's best move first, the others in their order.
    const std::uint16_t first = code(*best.move);
    const auto at = std::find(f.moves.begin(), f.moves.begin() + static_cast<long>(f.count), first);
    std::rotate(f.moves.begin(), at, at + 1);
    frames->plies[0].onLine = true;

    double alpha = -INFINITE_VALUE;
    const double beta = INFINITE_VALUE;
    double bestValue = -INFINITE_VALUE;
    std::uint16_t bestCode = 0;
    Line line;
    for (std::size_t i = 0; i < f.count; ++i) {
        const Move move = decode(f.moves[i]);
        const Board child = FullRules::apply(root, move);
        const std::uint64_t childKey = PositionKey::after(key, root, move, child);
        frames->keys[gameKeys + 1] = childKey;
        frames->clocks[gameKeys + 1] = irreversible(root, child) ? 0 : frames->clocks[gameKeys] + 1;
        frames->plies[1].onLine = rootLine.length > 0 && code(rootLine.moves[0]) == f.moves[i];
        const bool givesCheck = FullRules::inCheck(child);
        const int extension = switches.pruning && givesCheck ? 1 : 0;
        double value;
        if (i == 0) {
            value = -searchNode(child, childKey, depth - 1 + extension, 1, -beta, -alpha, true,
                                givesCheck);
        } else {
            value = -searchNode(child, childKey, depth - 1 + extension, 1, -above(alpha), -alpha,
                                true, givesCheck);
            if (value > alpha && !stopped) {
                value = -searchNode(child, childKey, depth - 1 + extension, 1, -beta, -alpha, true,
                                    givesCheck);
            }
        }
        if (stopped && depth > 1) {
            break;
        }
        if (value > bestValue) {
            bestValue = value;
            bestCode = f.moves[i];
            line.moves[0] = move;
            const Line& below = frames->plies[1].line;
            std::copy(below.moves.begin(), below.moves.begin() + below.length,
                      line.moves.begin() + 1);
            line.length = below.length + 1;
            alpha = std::max(alpha, value);
            if (i > 0 && listener != nullptr && depth > 1) {
                listener->report({depth, selectiveDepth, value, nodes, elapsed(), &line, false});
            }
        }
    }
    if (bestCode == 0) {
        return false;
    }
    best.move = decode(bestCode);
    best.value = bestValue;
    best.line = line;
    rootLine = line;
    if (!stopped || depth == 1) {
        best.depth = depth;
        if (switches.table) {
            table.store(key, bestValue, TranspositionTable::Bound::EXACT, depth, bestCode);
        }
        if (listener != nullptr) {
            listener->report(
                {depth, selectiveDepth, bestValue, nodes, elapsed(), &best.line, true});
        }
    }
    return true;
}

double DeepSearch::searchNode(const Board& board, std::uint64_t key, int depth, int ply,
                              double alpha, double beta, bool nullAllowed, bool inCheck) {
    Frame& f = frames->plies[static_cast<std::size_t>(ply)];
    f.line.length = 0;
    const std::size_t here = gameKeys + static_cast<std::size_t>(ply);
    // Draws by the rules: a repeated position, or fifty moves without a capture or pawn move
    // (unless the last of them mates).
    if (repeats(ply)) {
        ++nodes;
        return 0;
    }
    if (frames->clocks[here] >= 100 && !(inCheck && !rules.hasLegalMove(board))) {
        ++nodes;
        return 0;
    }
    if (depth <= 0 || ply >= MAX_PLY) {
        if (switches.quiescence && ply < MAX_PLY) {
            return quiescence(board, ply, alpha, beta, inCheck);
        }
        ++nodes;
        selectiveDepth = std::max(selectiveDepth, ply);
        return evaluate(board);
    }
    ++nodes;
    if (mustStop()) {
        return 0;
    }
    selectiveDepth = std::max(selectiveDepth, ply);
    const bool pvNode = beta > above(alpha);

    std::uint16_t tableMove = 0;
    if (switches.table) {
        if (const TranspositionTable::Entry* e = table.probe(key)) {
            tableMove = e->move;
            const double v = fromTable(e->value, ply);
            using Bound = TranspositionTable::Bound;
            if (!pvNode && e->depth >= depth &&
                (e->bound == Bound::EXACT || (e->bound == Bound::LOWER && v >= beta) ||
                 (e->bound == Bound::UPPER && v <= alpha))) {
                return v;
            }
        }
    }

    // A pass that still reaches beta: the side to move is doing so well that a search of its
    // moves to a lower depth would surely do as well. Not tried in check, nor with pawns and
    // king alone, where passing may be the best move there is (zugzwang).
    const Color own = board.sideToMove();
    const PieceSets& sets = board.getSets();
    const bool pieces = (sets.of(own, PieceKind::QUEEN) | sets.of(own, PieceKind::ROOK) |
                         sets.of(own, PieceKind::BISHOP) | sets.of(own, PieceKind::KNIGHT)) != 0;
    if (switches.pruning && nullAllowed && !pvNode && !inCheck && depth >= 3 && pieces &&
        evaluate(board) >= beta) {
        const Board passed = board.passed();
        frames->keys[here + 1] = PositionKey::of(passed);
        frames->clocks[here + 1] = 0;
        frames->plies[static_cast<std::size_t>(ply) + 1].onLine = false;
        const int reduction = 2 + depth / 6;
        const double value =
            -searchNode(passed, frames->keys[here + 1], depth - 1 - reduction, ply + 1, -beta,
                        -below(beta), false, FullRules::inCheck(passed));
        if (stopped) {
            return 0;
        }
        if (value >= beta) {
            return isMate(value) ? beta : value;
        }
    }

    // The moves with their ordering scores.
    const std::uint16_t lineMove =
        f.onLine && rootLine.length > ply ? code(rootLine.moves[static_cast<std::size_t>(ply)]) : 0;
    f.count = 0;
    auto collect = [&](const Move& m) {
        const std::uint16_t c = code(m);
        const int piece = board.figureAt(m.getFrom());
        const int victim = board.figureAt(m.getTo());
        int score;
        if (c == lineMove) {
            score = LINE_MOVE;
        } else if (c == tableMove) {
            score = TABLE_MOVE;
        } else if (m.getPromotion() != 0 && m.getPromotion() != 'q') {
            score = UNDERPROMOTION;
        } else if (victim != Figure::NONE || m.getPromotion() == 'q') {
            score = CAPTURE + (victim == Figure::NONE ? 9 : orderValue(victim)) * 64 -
                    orderValue(piece);
        } else if (c == f.killers[0]) {
            score = KILLER;
        } else if (c == f.killers[1]) {
            score = KILLER - 1;
        } else {
            score =
                frames
                    ->history[static_cast<std::size_t>(piece)][static_cast<std::size_t>(m.getTo())];
        }
        f.moves[f.count] = c;
        f.scores[f.count] = score;
        ++f.count;
        return true;
    };
    rules.visitMoves(board, collect);

    const double alphaBefore = alpha;
    const FullRules::Safety safety = FullRules::safety(board, inCheck);
    const std::uint64_t boardState = PositionKey::state(board);
    double bestValue = -INFINITE_VALUE;
    std::uint16_t bestCode = 0;
    int legal = 0;
    Frame& next = frames->plies[static_cast<std::size_t>(ply) + 1];
    for (std::size_t i = 0; i < f.count; ++i) {
        // The best of the moves left comes next.
        f.bringBest(i);
        const std::uint16_t c = f.moves[i];
        const Move move = decode(c);
        if (FullRules::isKnownIllegal(board, move, safety)) {
            continue;
        }
        const Board child = FullRules::apply(board, move);
        if (!FullRules::isLegal(board, move, child, safety.unsafe)) {
            continue;
        }
        ++legal;
        const bool quiet = f.scores[i] < CAPTURE && f.scores[i] > UNDERPROMOTION;
        const bool givesCheck = FullRules::inCheck(child);
        frames->keys[here + 1] = PositionKey::after(key, board, move, child, boardState);
        frames->clocks[here + 1] = irreversible(board, child) ? 0 : frames->clocks[here] + 1;
        next.onLine = f.onLine && c == lineMove;
        const int extension = switches.pruning && givesCheck && ply < MAX_PLY / 2 ? 1 : 0;
        const int childDepth = depth - 1 + extension;
        const std::uint64_t childKey = frames->keys[here + 1];
        double value;
        if (legal == 1) {
            value =
                -searchNode(child, childKey, childDepth, ply + 1, -beta, -alpha, true, givesCheck);
        } else {
            // Late quiet moves are first searched less deep, and only searched fully when
            // they seem to do better than the best so far.
            const bool reduce = switches.pruning && depth >= 3 && legal > 3 && quiet && !inCheck &&
                                !givesCheck && f.scores[i] < KILLER - 1;
            value = -searchNode(child, childKey, childDepth - (reduce ? 1 : 0), ply + 1,
                                -above(alpha), -alpha, true, givesCheck);
            if (value > alpha && !stopped && (reduce || value < beta)) {
                value = -searchNode(child, childKey, childDepth, ply + 1, -beta, -alpha, true,
                                    givesCheck);
            }
        }
        if (stopped) {
            return 0;
        }
        if (value > bestValue) {
            bestValue = value;
            bestCode = c;
            if (value > alpha) {
                alpha = value;
                f.line.moves[0] = move;
                std::copy(next.line.moves.begin(), next.line.moves.begin() + next.line.length,
                          f.line.moves.begin() + 1);
                f.line.length = next.line.length + 1;
            }
        }
        if (bestValue >= beta) {
            if (quiet) {
                if (f.killers[0] != c) {
                    f.killers[1] = f.killers[0];
                    f.killers[0] = c;
                }
                int& h = frames->history[static_cast<std::size_t>(board.figureAt(move.getFrom()))]
                                        [static_cast<std::size_t>(move.getTo())];
                h = std::min(HISTORY_LIMIT, h + depth * depth);
            }
            break;
        }
    }
    if (legal == 0) {
        return inCheck ? -(MATE - ply) : 0;
    }
    if (switches.table) {
        using Bound = TranspositionTable::Bound;
        const Bound bound = bestValue >= beta         ? Bound::LOWER
                            : bestValue > alphaBefore ? Bound::EXACT
                                                      : Bound::UPPER;
        table.store(key, toTable(bestValue, ply), bound, depth,
                    bound == Bound::UPPER ? std::uint16_t{0} : bestCode);
    }
    return bestValue;
}

double DeepSearch::quiescence(const Board& board, int ply, double alpha, double beta,
                              bool inCheck) {
    ++nodes;
    selectiveDepth = std::max(selectiveDepth, ply);
    // The deepest line ends here, in check or not: the frames hold no deeper ply.
    if (ply >= MAX_PLY) {
        return evaluate(board);
    }
    if (mustStop()) {
        return 0;
    }
    double bestValue = -INFINITE_VALUE;
    if (!inCheck) {
        bestValue = evaluate(board);
        if (bestValue >= beta) {
            return bestValue;
        }
        alpha = std::max(alpha, bestValue);
    }
    // In check every move is tried, so that a mate is seen; else the captures and the queen
    // promotions, the most valuable victim first and the least valuable attacker.
    Frame& f = frames->plies[static_cast<std::size_t>(ply)];
    f.count = 0;
    auto collect = [&](const Move& m) {
        const int victim = board.figureAt(m.getTo());
        const bool capture = victim != Figure::NONE || FullRules::isEnPassant(board, m);
        if (inCheck || m.getPromotion() == 0 || m.getPromotion() == 'q') {
            f.moves[f.count] = code(m);
            f.scores[f.count] =
                (victim == Figure::NONE ? (capture ? 1 : 9) : orderValue(victim)) * 64 -
                orderValue(board.figureAt(m.getFrom())) + (capture ? CAPTURE : 0);
            ++f.count;
        }
        return true;
    };
    if (inCheck) {
        rules.visitMoves(board, collect);
    } else {
        rules.visitCaptures(board, collect);
    }
    int legal = 0;
    const FullRules::Safety safety = FullRules::safety(board, inCheck);
    const double standPat = bestValue;
    for (std::size_t i = 0; i < f.count; ++i) {
        f.bringBest(i);
        const Move move = decode(f.moves[i]);
        // A capture that would not bring the value near alpha even with the victim's whole
        // worth and a margin for the other terms is not worth a look.
        if (switches.pruning && !inCheck && move.getPromotion() == 0 &&
            standPat + orderValue(board.figureAt(move.getTo())) + DELTA_MARGIN < alpha) {
            continue;
        }
        if (FullRules::isKnownIllegal(board, move, safety)) {
            continue;
        }
        const Board child = FullRules::apply(board, move);
        if (!FullRules::isLegal(board, move, child, safety.unsafe)) {
            continue;
        }
        ++legal;
        const double value = -quiescence(child, ply + 1, -beta, -alpha, FullRules::inCheck(child));
        if (stopped) {
            return 0;
        }
        if (value > bestValue) {
            bestValue = value;
            alpha = std::max(alpha, value);
            if (value >= beta) {
                break;
            }
        }
    }
    if (inCheck && legal == 0) {
        return -(MATE - ply);
    }
    return bestValue;
}

}  // namespace ostrel
