/*
 * Finds White's moves onto one square by looking outward from that square instead of generating
 * moves man by man. A check is dealt with first, because it can cut the answer down to the king's
 * step; otherwise knights, sliders, pawns and the king are asked in turn. The parts share the
 * output array and the count n, which the local helpers advance, and both exits go through the
 * king helper, so its entry comes last.
 */
#include "core/white_moves_to_square.h"

#include "core/legal_filters.h"

namespace tarnwick {
namespace {

constexpr int kDiagonals[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr int kStraights[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int kKnightSteps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
constexpr std::uint8_t kPromotionKinds[4] = {FIG_QUEEN, FIG_ROOK, FIG_BISHOP, FIG_KNIGHT};

// The first man from nSq in direction (df, dr), or -1.
[[nodiscard]] int FirstMan(const TChessboard& node, int nSq, int df, int dr) noexcept {
    // The walk starts one step away from nSq, so a man standing on nSq itself is not seen.
    for (int g = FileOf(nSq) + df, q = RankOf(nSq) + dr; IsFileRankOnBoard(g, q); g += df, q += dr)
        if (node.m_board[SquareOf(g, q)] != EMPTY) return SquareOf(g, q);
    return -1;
}

}  // namespace

std::uint8_t ListWhiteMovesToSquare(const TChessboard& node, int nSq, TMove* pOut) noexcept {
    std::uint8_t n = 0;
    const int k = node.WhiteKingSquare();
    auto AddKingStep = [&]() {
        if (KingDistance(k, nSq) == 1) pOut[n++] = MakeMove(k, nSq);
        return n;
    };
    // A move onto a single checker's own square skips this filter, since taking the checker
    // answers the check.
    if (node.IsWhiteInCheck() && nSq != node.m_cWhiteKingCheck) {
        if (node.m_cWhiteKingCheck == CHECK_DOUBLE || !IsSquareBetween(nSq, node.m_cWhiteKingCheck, k))
            return AddKingStep();
    }
    const int f = FileOf(nSq), r = RankOf(nSq);
    auto AddPawnMove = [&](int nFrom) {
        if (r == 7) {
            for (const std::uint8_t ucKind : kPromotionKinds) pOut[n++] = MakeMove(nFrom, nSq, ucKind);
        } else {
            pOut[n++] = MakeMove(nFrom, nSq);
        }
    };
    if (node.m_nWhiteKnights > 0)
        for (const auto& j : kKnightSteps)
            if (IsFileRankOnBoard(f + j[0], r + j[1]) && node.m_board[SquareOf(f + j[0], r + j[1])] == WHITE_KNIGHT)
                pOut[n++] = MakeMove(SquareOf(f + j[0], r + j[1]), nSq);
    if (node.m_nWhiteBishops > 0 || node.m_nWhiteQueens > 0)
        for (const auto& d : kDiagonals) {
            const int s = FirstMan(node, nSq, d[0], d[1]);
            if (s >= 0 && IsWhiteDiagonalSlider(node.m_board[s])) pOut[n++] = MakeMove(s, nSq);
        }
    if (node.m_nWhiteRooks > 0 || node.m_nWhiteQueens > 0)
        for (const auto& d : kStraights) {
            const int s = FirstMan(node, nSq, d[0], d[1]);
            if (s >= 0 && IsWhiteLineSlider(node.m_board[s])) pOut[n++] = MakeMove(s, nSq);
        }
    // White pawns never arrive on the first two ranks, and the bound also keeps nSq - 16 on the
    // board.
    if (nSq > 15 && node.m_nWhitePawns > 0) {
        const std::uint8_t c = node.m_board[nSq];
        if (c == EMPTY) {
            if (node.m_board[nSq - 8] == WHITE_PAWN) AddPawnMove(nSq - 8);
            // En passant onto the sixth rank after a Black double step past it.
            const TMove& last = node.m_lastMove;
            // With nSq 44, Black's step from 52 to 36 allows captures from 35 and 37.
            if (r == 5 && last.m_from == nSq + 8 && last.m_to == nSq - 8 && IsBlackPawn(node.m_board[nSq - 8])) {
                if (f > 0 && node.m_board[nSq - 9] == WHITE_PAWN) pOut[n++] = MakeMove(nSq - 9, nSq);
                if (f < 7 && node.m_board[nSq - 7] == WHITE_PAWN) pOut[n++] = MakeMove(nSq - 7, nSq);
            }
            if (r == 3 && node.m_board[nSq - 8] == EMPTY && node.m_board[nSq - 16] == WHITE_PAWN)
                pOut[n++] = MakeMove(nSq - 16, nSq);
        } else if (IsBlackMan(c)) {
            // The file tests stop wrapping: for nSq 40, 40 - 9 is 31, on the opposite edge.
            if (f > 0 && node.m_board[nSq - 9] == WHITE_PAWN) AddPawnMove(nSq - 9);
            if (f < 7 && node.m_board[nSq - 7] == WHITE_PAWN) AddPawnMove(nSq - 7);
        }
    }
    return AddKingStep();
}

}  // namespace tarnwick
