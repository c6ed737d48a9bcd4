/*
 * Measures how the Black king stands to a square and what it or a Black knight can reach.
 * FindLastWhitePawn picks the square, RateSquareForBlackKing rates it and LastWhitePawnKingTerm
 * turns two ratings into a change. TestBlackKingBox is the negated answer of the recursive walk in
 * BlackKingCanReachWithin.
 */
#include "engine/ordering/replies/reply_king_square.h"

#include <algorithm>
#include <cstdlib>

#include "core/attacks.h"
#include "engine/search/node/node_flights.h"

namespace tarnwick {

int RateSquareForBlackKing(const TChessboard& b, int f, int r) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    // King e5 and square e8: three ranks up give 36.
    if (kr < r) return std::min((r - kr) * 12, 255);
    if (f == kf) return r == kr ? 255 : 0;
    const int d = kf - f;
    if ((kr == 6 || kr == 7) && (d == 1 || d == -1)) return 0;
    // King e4 and square b3: the file distance is 3, seven minus the king's rank index 3 is 4, so
    // the rating is 3 + 4 = 7.
    return std::abs(d) + std::max(std::abs(d), 7 - kr);
}

int FindLastWhitePawn(const TChessboard& b) noexcept {
    if (b.m_nWhitePawns == 0) return 255;
    for (int s = 63; s >= 0; --s)
        if (b.m_board[s] == WHITE_PAWN) return s;
    return 255;
}

int LastWhitePawnKingTerm(const TChessboard& child, int nPawn, int nNodeRating) noexcept {
    // The 255 that stands for no White pawn stops here, before it is split into file and rank.
    if (nPawn >= 64) return 0;
    return RateSquareForBlackKing(child, FileOf(nPawn), RankOf(nPawn)) - nNodeRating;
}

bool BlackKingCanReachWithin(TChessboard& b, int nSteps, int f, int r) noexcept {
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int x = f + df, y = r + dr;
            if ((df == 0 && dr == 0) || !IsFileRankOnBoard(x, y) || IsAttackedByWhite(b, x, y)) continue;
            // The last step asks for more than three flights; earlier ones recurse. Visited
            // squares are not remembered, so the work can grow up to eightfold per step.
            if (nSteps <= 1 ? CountKingNeighbourFlights(b, x, y) > 3 : BlackKingCanReachWithin(b, nSteps - 1, x, y))
                return true;
        }
    return false;
}

bool TestBlackKingBox(TChessboard& b, int nSteps) noexcept {
    return !BlackKingCanReachWithin(b, nSteps, b.m_cBlackKingFile, b.m_cBlackKingRank);
}

namespace {

[[nodiscard]] int ManhattanDistance(int a, int b) noexcept {
    return std::abs(FileOf(a) - FileOf(b)) + std::abs(RankOf(a) - RankOf(b));
}

[[nodiscard]] bool IsKnightJumpApart(int a, int b) noexcept {
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return df * df + dr * dr == 5;
}

}  // namespace

int ListBlackKnightCheckingMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    static constexpr int kJumps[8][2] = {{-1, -2}, {-1, 2}, {-2, -1}, {-2, 1}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    const int k = SquareOf(f, r), w = b.WhiteKingSquare();
    const int d = ManhattanDistance(k, w);
    // A knight's jump covers 3 in Manhattan distance, so two jumps, one to the checking square and
    // one to the king, span an even distance of at most 6.
    if ((d & 1) || d > 6) return 0;
    int n = 0;
    for (const auto& j : kJumps) {
        const int x = f + j[0], y = r + j[1];
        if (!IsFileRankOnBoard(x, y) || IsBlackMan(b.m_board[SquareOf(x, y)]) || !IsKnightJumpApart(SquareOf(x, y), w))
            continue;
        pOut[n].m_from = std::uint8_t(k);
        pOut[n].m_to = std::uint8_t(SquareOf(x, y));
        pOut[n].m_promotion = 0;
        ++n;
    }
    return n;
}

bool TestWhiteKingDistanceParity(const TChessboard& b, int nSq) noexcept {
    const int d = ManhattanDistance(nSq, b.WhiteKingSquare());
    if ((d & 1) || d > 6 || (b.m_board[nSq] & FIG_KIND_MASK) == FIG_KNIGHT) return false;
    TMove aMoves[8];
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == BLACK_KNIGHT && ListBlackKnightCheckingMoves(b, FileOf(s), RankOf(s), aMoves) > 0 &&
            IsKnightJumpApart(s, nSq) && !IsAttackedByWhite(b, FileOf(s), RankOf(s)))
            return true;
    return false;
}

}  // namespace tarnwick
