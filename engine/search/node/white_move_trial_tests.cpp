/*
 * Holds a recursive search for a mate by checks that leave Black one reply, and a count of White's
 * rooks and queens bearing on the Black king's surroundings. The search tries White's checks in
 * turn, drops those whose checking man can be taken, and asks FindSingleBlackDefence about the
 * rest. A sole reply is played on a further board and the search goes on from there. The count
 * only reads the node.
 */
#include "engine/search/node/white_move_trial_tests.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/make_move.h"
#include "core/pins.h"
#include "core/predicates.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

[[nodiscard]] int KingDistance(int a, int b) noexcept {
    return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3)));
}

// The checking man on q can be taken: by the Black king when it stands next to q and q is not
// covered, by another Black man, or en passant after a White double step to q.
[[nodiscard]] bool CheckerCanBeTaken(TChessboard& c, int q) noexcept {
    const int f = q & 7, r = q >> 3;
    if (KingDistance(c.BlackKingSquare(), q) == 1 && !IsAttackedByWhite(c, f, r)) return true;
    std::uint8_t ucEntry = 0;
    if (FindBlackAttackerNoKing(c, f, r, &ucEntry)) return true;
    const TMove& last = c.m_lastMove;
    // A double step adds 16 to the index: e2 to e4 is 12 to 28. A Black pawn on 27 or 29 then
    // takes by moving to q - 8 = 20.
    if (c.m_board[q] == WHITE_PAWN && last.m_to == q && r == 3 && int(last.m_to) - int(last.m_from) == 16 &&
        !c.WhiteToMove()) {
        // The file tests stop q - 1 and q + 1 from wrapping onto another rank: q = 24 on the
        // a-file has no left neighbour.
        const int aSides[2] = {f > 0 ? q - 1 : -1, f < 7 ? q + 1 : -1};
        for (int nSq : aSides) {
            if (nSq < 0 || c.m_board[nSq] != BLACK_PAWN) continue;
            TMove ep = MakeMove(nSq, q - 8);
            if (!IsBlackMoveExposingKing(c, &ep)) return true;
        }
    }
    return false;
}

}  // namespace

bool IsForcedCheckingMate(TChessboard& node, std::uint8_t ucExcluded) {
    if (node.m_nMoves <= 1) return false;
    TMove aChecks[kMoveListCapacity + 8];
    const int nCount = GenerateWhiteCheckingMoves(node, aChecks);
    const int nBound = node.m_nRootMoves;
    for (int i = 0; i < nCount; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove move = aChecks[i];
        if (!MakeWhiteMove(child, move)) continue;
        const std::uint8_t q = child.m_cBlackKingCheck;
        // Values below 64 are used as the checker's square. Any other value skips the capture test
        // and leaves the decision to the defence search.
        if (q < 64 && CheckerCanBeTaken(child, q)) continue;
        TMove reply{};
        const std::uint8_t r = FindSingleBlackDefence(child, reply, ucExcluded);
        // A result of 2 proves the mate and 0 rejects this check; any other result goes on with
        // the move in reply.
        if (r == 2) return true;
        if (r == 0) continue;
        TChessboard& grandchild = PrepareChild(child);
        const std::uint8_t ucMade = std::uint8_t(MakeBlackMove(grandchild, reply, 0));
        if (ucMade == 0 || ucMade == 255) continue;
        // A line that returns to an earlier position is dropped. The ancestors are searched only
        // when the node has at least two above it.
        if (node.m_pParent && node.m_pParent->m_pParent && FindRepeatedAncestor(grandchild, nBound)) continue;
        // One successful check is enough, and since Black has a single defence there is no second
        // reply to try.
        if (IsForcedCheckingMate(grandchild, ucExcluded)) return true;
    }
    return false;
}

std::uint8_t CountWhiteRookPlacement(const TChessboard& node) noexcept {
    const int nRooks = node.m_nWhiteRooks, nQueens = node.m_nWhiteQueens;
    if (nRooks + nQueens == 0) return 0;
    int aRooks[16], aQueens[16];
    int nR = 0, nQ = 0;
    const bool bCache = node.m_bWhitePieceSquaresValid != 0;
    if (nRooks > 0) {
        if (bCache) {
            aRooks[nR++] = node.m_whiteRookSquares[0];
            if (nRooks != 1) aRooks[nR++] = node.m_whiteRookSquares[1];
        } else {
            for (int sq = 0; sq < 64 && nR < 16; ++sq)
                if (node.m_board[sq] == WHITE_ROOK) aRooks[nR++] = sq;
        }
    }
    if (nQueens > 0) {
        if (bCache) {
            aQueens[nQ++] = node.m_whiteQueenSquare;
        } else {
            for (int sq = 0; sq < 64 && nQ < 16; ++sq)
                if (node.m_board[sq] == WHITE_QUEEN) aQueens[nQ++] = sq;
        }
    }
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    auto Empty = [&](int f, int r) { return node.m_board[f + 8 * r] == EMPTY; };
    // Along the man's file toward the king's rank (or rank toward the king's file): the squares
    // between, less the one next to the man and the one next to the king, are empty.
    auto LineRule = [&](int sq) -> bool {
        const int f = sq & 7, r = sq >> 3;
        if (std::abs(f - kf) <= 1) {
            // This exit also protects the loop below: at a distance of 2 or less its start would
            // already lie past its end value, and it would never meet it. At distance 3 the two
            // coincide and nothing is tested.
            if (std::abs(kr - r) <= 2) return true;
            const int s = kr > r ? 1 : -1;
            bool bClear = true;
            // For a man on rank 0 and the king on rank 7, ranks 2 to 5 must be empty, while men on
            // ranks 1 and 6 do not matter.
            for (int y = r + 2 * s; y != kr - s; y += s)
                if (!Empty(f, y)) bClear = false;
            if (bClear) return true;
        }
        // After a blocked file the ranks are at least 3 apart, so this test cannot succeed and the
        // man is not counted.
        if (std::abs(r - kr) <= 1) {
            if (std::abs(kf - f) <= 2) return true;
            const int t = kf > f ? 1 : -1;
            for (int x = f + 2 * t; x != kf - t; x += t)
                if (!Empty(x, r)) return false;
            return true;
        }
        return false;
    };
    unsigned nCount = 0;
    for (int i = 0; i < nR; ++i) nCount += LineRule(aRooks[i]) ? 1 : 0;
    for (int i = 0; i < nQ; ++i) nCount += LineRule(aQueens[i]) ? 1 : 0;
    // Queens get a second test here on top of the line rule, so a single queen can add 2 to the
    // count.
    for (int i = 0; i < nQ; ++i) {
        const int f = aQueens[i] & 7, r = aQueens[i] >> 3;
        const int dx = kf - f, dy = kr - r;
        if (std::max(std::abs(dx), std::abs(dy)) <= 2) {
            ++nCount;
            continue;
        }
        // The larger distance is at least 3 here, so a difference of at most 2 leaves both dx and
        // dy nonzero and the walk below is diagonal.
        if (std::abs(std::abs(dx) - std::abs(dy)) > 2) continue;
        const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
        for (int x = f + sx, y = r + sy; x >= 0 && x < 8 && y >= 0 && y < 8; x += sx, y += sy) {
            // Tested before the square's emptiness, so a man next to the king does not spoil the
            // line. A queen on (0, 0) with the king on (5, 4) needs (1, 1), (2, 2) and (3, 3)
            // empty and is counted on reaching (4, 4).
            if (std::max(std::abs(kf - x), std::abs(kr - y)) == 1) {
                ++nCount;
                break;
            }
            if (!Empty(x, y)) break;
            if (sx == 0 && sy == 0) break;
        }
    }
    return std::uint8_t(nCount);
}

}  // namespace tarnwick
