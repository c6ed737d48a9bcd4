/*
 * Each test splits a capture into two parts: the king's, allowed from an adjoining square that the
 * enemy does not guard, and that of the other men, found by an attacker search. Where a check may
 * run through the king, it is lifted for the guard test and put back before the return.
 */
#include "engine/search/node/capture_tests.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"

namespace tarnwick {

namespace {

// Counts king steps, so 1 means adjoining: a1 (0) and b2 (9) give 1, while h1 (7) and a2 (8) give
// 7 although their numbers are neighbours.
[[nodiscard]] int Distance(int a, int b) noexcept {
    return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3)));
}

}  // namespace

bool CanBlackRecaptureOn(const TChessboard& child, int nSq) noexcept {
    const int f = nSq & 7, r = nSq >> 3;
    // The king can stay on the board here: with Black not in check, no White line runs through it
    // to the square.
    if (Distance(nSq, child.BlackKingSquare()) == 1 && !IsAttackedByWhite(child, f, r)) return true;
    std::uint8_t entry = 0;
    return FindBlackAttackerNoKing(child, f, r, &entry);
}

bool CanWhiteTakeQueenOn(TChessboard& node, int nSq) noexcept {
    const int f = nSq & 7, r = nSq >> 3;
    const int nKing = node.WhiteKingSquare();
    bool bKingTakes = false;
    if (Distance(nSq, nKing) == 1) {
        const std::uint8_t ucKing = node.m_board[nKing];
        // With a Black rook on a1, the White king on e1 and the queen on f1, the rook guards f1
        // only once e1 is empty.
        node.m_board[nKing] = 0;
        bKingTakes = !IsAttackedByBlack(node, f, r);
        node.m_board[nKing] = ucKing;
    }
    if (!node.IsWhiteInCheck() || node.m_cWhiteKingCheck == nSq) {
        std::uint8_t entry = 0;
        return bKingTakes || FindWhiteAttackerNoKing(node, f, r, &entry);
    }
    return bKingTakes;
}

bool IsMovedManSafe(TChessboard& child, int nSq) noexcept {
    const int f = nSq & 7, r = nSq >> 3;
    const bool bNextToKing = Distance(nSq, child.BlackKingSquare()) == 1;
    // A check from the moved man itself may be answered by any taker, a check from elsewhere only
    // by the king.
    if (!child.IsBlackInCheck() || child.m_cBlackKingCheck == nSq) {
        if (bNextToKing && !IsAttackedByWhite(child, f, r)) return false;
        std::uint8_t entry = 0;
        return !FindBlackAttackerNoKing(child, f, r, &entry);
    }
    // Out of the king's reach nothing else can take, since the other check would remain.
    if (!bNextToKing) return true;
    const int nKing = child.BlackKingSquare();
    const std::uint8_t ucKing = child.m_board[nKing];
    child.m_board[nKing] = 0;
    const bool bCovered = IsAttackedByWhiteScan(child, f, r);
    child.m_board[nKing] = ucKing;
    return bCovered;
}

}  // namespace tarnwick
