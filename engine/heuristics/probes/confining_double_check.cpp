#include "engine/heuristics/probes/confining_double_check.h"

#include <array>

#include "core/attacks.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/predicates.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

constexpr std::uint8_t kDoubleCheck = 64;

[[nodiscard]] int LiftedKingFlights(TChessboard& b) {
    const TTemporaryPieceRemoval lifted(b, b.BlackKingSquare());
    return CountBlackKingFlightSquares(b);
}

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The front men of the White batteries aimed at the Black king that can open a double check:
// knights, rooks and queens; bishops on the king's colour; pawns on the seventh rank; and a pawn
// two ranks below the king on its file or a diagonal that can take a Black man diagonally next
// to the king.
TSquareList CollectFrontMen(const TChessboard& b) {
    TSquareList list;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int nKingColour = (kf + kr) & 1;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const bool bDiagonal = df != 0 && dr != 0;
            int f = kf + df, r = kr + dr, nFront = -1;
            for (; OnBoard(f, r); f += df, r += dr) {
                const std::uint8_t c = b.m_board[8 * r + f];
                if (c == EMPTY) continue;
                if (nFront < 0) {
                    if (!IsWhiteMan(c) || c == WHITE_KING) break;
                    nFront = 8 * r + f;
                    continue;
                }
                const bool bRear = bDiagonal ? (c == WHITE_BISHOP || c == WHITE_QUEEN) : (c == WHITE_ROOK || c == WHITE_QUEEN);
                if (!bRear) nFront = -1;
                break;
            }
            if (nFront < 0 || !OnBoard(f, r)) continue;
            const std::uint8_t m = b.m_board[nFront];
            const int ff = nFront & 7, fr = nFront >> 3;
            bool bTake = m == WHITE_KNIGHT || m == WHITE_ROOK || m == WHITE_QUEEN;
            if (m == WHITE_BISHOP) bTake = ((ff + fr) & 1) == nKingColour;
            if (m == WHITE_PAWN) {
                bTake = fr == 6;
                // Along the file or a diagonal, two ranks below: a capture next to the king.
                if (!bTake && dr == -1 && fr == kr - 2)
                    for (const int side : {-1, 1}) {
                        const int tf = ff + side, tr = fr + 1;
                        if (!OnBoard(tf, tr) || std::abs(tf - kf) != 1 || tr != kr - 1) continue;
                        if (IsBlackMan(b.m_board[8 * tr + tf]) && b.m_board[8 * tr + tf] != BLACK_KING) bTake = true;
                    }
            }
            if (bTake) list.Add(std::uint8_t(nFront));
        }
    return list;
}

}  // namespace

bool HasConfiningDoubleCheck(TChessboard& node) {
    if (node.m_cWhiteKingCheck == kDoubleCheck) return false;
    if (node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops == 0) return false;
    const TSquareList front = CollectFrontMen(node);
    if (front.Size() == 0) return false;

    // The king's neighbours that were empty and not attacked by White before the move.
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    std::array<int, 8> aSteps{};
    int nSteps = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((df == 0 && dr == 0) || !OnBoard(f, r)) continue;
            if (node.m_board[8 * r + f] == EMPTY && !IsAttackedByWhite(node, f, r)) aSteps[std::size_t(nSteps++)] = 8 * r + f;
        }

    TMove aMoves[kMoveListCapacity + 8];
    const int nCount = GenerateAllWhiteMoves(node, aMoves);
    for (int i = 0; i < nCount; ++i) {
        if (!front.Contains(aMoves[i].m_from)) continue;
        TChessboard& child = PrepareChild(node);
        TMove move = aMoves[i];
        if (!MakeWhiteMove(child, move) || child.m_cBlackKingCheck != kDoubleCheck) continue;
        if (LiftedKingFlights(child) >= 3) continue;
        bool bSpoiled = false;
        for (int k = 0; k < nSteps && !bSpoiled; ++k) {
            TChessboard& reply = PrepareChild(child);
            TMove step = MakeMove(child.BlackKingSquare(), aSteps[std::size_t(k)]);
            if (MakeBlackMove(reply, step, 0) == MAKE_REFUSED) continue;
            if (LiftedKingFlights(reply) >= 3) bSpoiled = true;
        }
        if (!bSpoiled) return true;
    }
    return false;
}

}  // namespace tarnwick
