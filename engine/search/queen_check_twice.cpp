#include "engine/search/queen_check_twice.h"

#include <algorithm>
#include <cstdlib>

#include "core/king_zone.h"
#include "core/position_tests.h"
#include "core/predicates.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool SharesLine(int a, int b) noexcept {
    const int df = std::abs((a & 7) - (b & 7)), dr = std::abs((a >> 3) - (b >> 3));
    return df == 0 || dr == 0 || df == dr;
}

}  // namespace

bool IsQueenCheckTwiceHeuristicNeeded(const TChessboard& node) noexcept {
    if (node.m_nBlackQueens == 0) return false;
    const int nBlackPieces = node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens + node.m_nBlackKnights;
    if (nBlackPieces >= 2 && WhiteMaterial(node) > 2 * (BlackMaterial(node) - 9)) return false;
    if (node.m_nMoves < 17) return true;

    int nQueen = 0;
    while (nQueen < 64 && node.m_board[nQueen] != BLACK_QUEEN) ++nQueen;
    const int K = node.BlackKingSquare();
    TChessboard lifted = node;
    lifted.m_board[K] = EMPTY;
    const int nFlights = CountBlackKingFlightSquares(lifted);
    if (nFlights >= 2) return true;
    if (nFlights == 1 && (nQueen == 64 || !SharesLine(node.WhiteKingSquare(), nQueen))) return true;
    if (CountWhitePiecesNearBlackKing(node) == 0) return true;

    // Black's pieces in the 5 x 5 box round its king.
    int nBoxQueens = 0, nBoxPieces = 0;
    const int kf = K & 7, kr = K >> 3;
    for (int r = std::max(0, kr - 2); r <= std::min(7, kr + 2); ++r)
        for (int f = std::max(0, kf - 2); f <= std::min(7, kf + 2); ++f) {
            const std::uint8_t c = node.m_board[r * 8 + f];
            if (c == BLACK_QUEEN) ++nBoxQueens;
            if (c == BLACK_QUEEN || c == BLACK_ROOK || c == BLACK_BISHOP || c == BLACK_KNIGHT) ++nBoxPieces;
        }
    if (nBoxPieces > (nBoxQueens > 0 ? 1 : 0)) {
        if (!node.m_bWhitePieceSquaresValid) {
            int q = 0;
            while (q < 64 && node.m_board[q] != WHITE_QUEEN) ++q;
            const bool bNext = q < 64 && std::max(std::abs((q & 7) - kf), std::abs((q >> 3) - kr)) == 1;
            if (!bNext) return true;
        } else {
            const int q = node.m_whiteQueenSquare;
            if (node.m_nWhiteQueens == 0 || q >= 64 || std::max(std::abs((q & 7) - kf), std::abs((q >> 3) - kr)) > 2)
                return true;
        }
    }
    // Left open: the probe that searches with the repeated queen checks cut would decide; the
    // heuristic stays.
    return true;
}

}  // namespace tarnwick
