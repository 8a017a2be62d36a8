#pragma once

// Random boards for the cross-checks against the reference implementations, the same on every
// run and every platform: mt19937's output is fixed, and no library distribution is used.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ostrel/board/Board.h"
#include "ostrel/rules/AdvancedMoveValidator.h"
#include "ostrel/rules/MoveGenerator.h"
#include "support/Boards.h"

namespace ostrel::test {

struct Sample {
    std::string origin;
    Board board;
};

class RandomBoards {
  public:
    explicit RandomBoards(std::uint32_t seed) : rng(seed) {}

    // Positions along games of generated moves chosen at random, legal or not, so that kings
    // are taken, pieces promote and rights are spent as the engine's own play allows.
    std::vector<Sample> games(int count, int plies) {
        std::vector<Sample> samples;
        for (int game = 0; game < count; ++game) {
            Board board;
            std::string line;
            for (int ply = 0; ply < plies && generatedStep(board, line); ++ply) {
                samples.push_back({"game" + line, board});
            }
        }
        return samples;
    }

    // The position after `plies` generated moves chosen at random, valid or not (kings may be
    // left in check or taken), or earlier when the side to move has none.
    Board generatedGame(int plies) {
        Board board;
        std::string line;
        for (int ply = 0; ply < plies; ++ply) {
            if (!generatedStep(board, line)) {
                break;
            }
        }
        return board;
    }

    // The position after `plies` moves chosen at random among the valid ones, or earlier when
    // the side to move has none.
    Board validGame(int plies) {
        Board board;
        for (int ply = 0; ply < plies; ++ply) {
            const std::optional<Move> m = validMove(board);
            if (!m) {
                break;
            }
            board = board.applyMove(*m);
        }
        return board;
    }

    // One of the side to move's valid moves chosen at random, or none when it has none.
    std::optional<Move> validMove(const Board& board) {
        std::vector<Move> valid;
        AdvancedMoveValidator validator;
        for (const Move m : MoveGenerator().generateMoves(board)) {
            if (validator.isValid(board, m)) {
                valid.push_back(m);
            }
        }
        if (valid.empty()) {
            return std::nullopt;
        }
        return valid[below(valid.size())];
    }

    // Positions after moves that no rule allows: any square to any square, as text with an
    // occasional promotion letter, or with a castling kind of its own. The driver applies the
    // opponent's moves unchecked, so such boards can arise.
    std::vector<Sample> scrambles(int count, int plies) {
        std::vector<Sample> samples;
        for (int n = 0; n < count; ++n) {
            Board board;
            std::string line;
            for (int ply = 0; ply < plies; ++ply) {
                const int from = static_cast<int>(below(64));
                const int to = static_cast<int>(below(64));
                Move m(from, to);
                const std::size_t kind = below(8);
                if (kind < 3) {
                    m = Move(from, to, static_cast<int>(kind));
                } else {
                    const std::string letters = "qrbnx";
                    std::string text = Move(from, to).toString();
                    if (kind < 5) {
                        text += letters[below(letters.size())];
                    }
                    m = Move(text, board);
                }
                line += ' ';
                line += m.toString();
                line += '/';
                line += std::to_string(m.getCastling());
                board = board.applyMove(m);
                samples.push_back({"scramble" + line, board});
            }
        }
        return samples;
    }

    // Placements with piece sets no game reaches: many rooks, pawns on the first and last rows,
    // no kings, two kings, crowded and nearly empty boards; random side and history.
    std::vector<Sample> placements(int perKind) {
        std::vector<Sample> samples;
        const std::string all = "KQBNRPkqbnrp";
        for (int n = 0; n < perKind; ++n) {
            add(samples, "mixed", fill(0.4, all));
            add(samples, "crowded", fill(0.9, all));
            add(samples, "sparse", fill(0.05, all));
            add(samples, "rooks", withKings(fill(0.45, "RRRRrrrrQq")));
            add(samples, "sliders", fill(0.3, "RBQrbq"));
            std::string edge = fill(0.3, "NBRQnbrqKk");
            for (std::size_t i = 0; i < 64; ++i) {
                // Rank 8 and rank 1 of the text: pawns of either colour.
                if ((i < 8 || i >= 56) && below(2) == 0) {
                    edge[i] = below(2) == 0 ? 'P' : 'p';
                }
            }
            add(samples, "edge pawns", edge);
            std::string kingless = fill(0.4, all);
            for (char& c : kingless) {
                if (c == 'K' || c == 'k') {
                    c = '.';
                }
            }
            add(samples, "no kings", kingless);
            add(samples, "two kings", withKings(withKings(fill(0.3, "QBNRPqbnrp"))));
            // Kings at home with rights, so that castling is tested in crowded surroundings.
            std::string home = fill(0.25, "QBNRPqbnrp");
            home[60] = 'K';
            home[4] = 'k';
            home[56] = home[63] = 'R';
            home[0] = home[7] = 'r';
            add(samples, "kings at home", home);
        }
        return samples;
    }

    // Both kings and up to `extra` other pieces on random squares; pawns stay off the first and
    // last rows, so every piece reaches some square. Random side to move and castling flags.
    Board placement(int extra) {
        std::string letters(64, '.');
        const std::string pieces = "QBNRPqbnrp";
        letters[below(64)] = 'K';
        std::size_t blackKing = below(64);
        while (letters[blackKing] != '.') {
            blackKing = below(64);
        }
        letters[blackKing] = 'k';
        const int count = static_cast<int>(below(static_cast<std::size_t>(extra) + 1));
        for (int i = 0; i < count; ++i) {
            const std::size_t sq = below(64);
            const char piece = pieces[below(pieces.size())];
            const bool lastRows = sq < 8 || sq >= 56;
            if (letters[sq] == '.' && !((piece == 'P' || piece == 'p') && lastRows)) {
                letters[sq] = piece;
            }
        }
        const CastlingHistory h = history(2);
        return Board(letters, below(2) == 1, h);
    }

    // A number from 0 to n - 1.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(rng() % n); }

    // A history whose every flag is set with a chance of one in `oneIn`.
    CastlingHistory history(std::size_t oneIn) {
        CastlingHistory h;
        for (const auto& flag : HISTORY_FLAGS) {
            h.*flag.second = below(oneIn) == 0;
        }
        return h;
    }

  private:
    // Plays one generated move chosen at random, noting it in `line`; false when there is none.
    bool generatedStep(Board& board, std::string& line) {
        const MoveList moves = MoveGenerator().generateMoves(board);
        if (moves.empty()) {
            return false;
        }
        const Move m = moves[below(moves.size())];
        line += ' ';
        line += m.toString();
        board = board.applyMove(m);
        return true;
    }

    std::string fill(double density, const std::string& letters) {
        std::string text(64, '.');
        for (char& c : text) {
            if (static_cast<double>(rng() % 1000) < density * 1000) {
                c = letters[below(letters.size())];
            }
        }
        return text;
    }

    std::string withKings(std::string text) {
        text[below(64)] = 'K';
        text[below(64)] = 'k';
        return text;
    }

    void add(std::vector<Sample>& samples, const std::string& kind, const std::string& text) {
        const CastlingHistory h = history(3);
        samples.push_back({kind + " " + text, Board(text, below(2) == 0, h)});
    }

    std::mt19937 rng;
};

}  // namespace ostrel::test
