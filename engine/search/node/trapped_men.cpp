/*
 * Judges whether White men are stuck from the squares Black's pawns deny, the guard list and the
 * safe-move tests. The bishop test looks along the four diagonals and ends with false at the first
 * way out. For a White man farther along a diagonal it asks CanWhiteManGetAway, and after a step
 * to the edge it calls itself with the bishop placed there. That trial edits the node and restores
 * it from a full copy.
 */
#include "engine/search/node/trapped_men.h"

#include <algorithm>
#include <array>

#include "core/attackers.h"
#include "engine/patterns/black_line_escapes.h"
#include "core/board_queries.h"
#include "core/line_tests.h"
#include "core/pins.h"
#include "core/square_lines.h"
#include "core/types.h"
#include "engine/search/node/node_mobility.h"
#include "engine/search/node/node_safe_moves.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

using lines::Collinear;

[[nodiscard]] constexpr bool OnEdge(int f, int r) noexcept { return f == 0 || f == 7 || r == 0 || r == 7; }

// The recursion along the edge moves the bishop at most a few squares; the bound only guards it.
constexpr int kMaxEdgeSteps = 6;

bool BishopTrapped(TChessboard& node, int nSq, int nDepth) noexcept {
    const int bf = FileOf(nSq), br = RankOf(nSq);
    for (const int df : {-1, 1})
        for (const int dr : {-1, 1}) {
            const int f1 = bf + df, r1 = br + dr;
            if (!IsFileRankOnBoard(f1, r1)) continue;
            const int q1 = SquareOf(f1, r1);
            if (IsSquareDeniedByBlackPawns(node, f1, r1)) {
                // A man on the denied first square closes the diagonal. If the square is empty,
                // the walk goes on over denied empty squares until a man or an undenied square
                // settles the matter.
                if (node.m_board[q1] != EMPTY) continue;
                for (int x = f1 + df, y = r1 + dr; IsFileRankOnBoard(x, y); x += df, y += dr) {
                    const int s = SquareOf(x, y);
                    const std::uint8_t c = node.m_board[s];
                    if (IsSquareDeniedByBlackPawns(node, x, y)) {
                        if (c == EMPTY) continue;
                        break;
                    }
                    // This square is not denied, so if it is empty or holds a Black man it counts
                    // as a way out.
                    if (!IsWhiteMan(c)) return false;
                    if (CanWhiteManGetAway(node, x, y)) return false;
                    break;
                }
                continue;
            }
            const bool bFileEdge = f1 == 0 || f1 == 7, bRankEdge = r1 == 0 || r1 == 7;
            // A corner offers no further step, so that diagonal is closed, while an undenied
            // square off the edge is a way out at once.
            if (bFileEdge && bRankEdge) continue;
            if (!bFileEdge && !bRankEdge) return false;
            // Along the edge: the next diagonal square with the step across the edge reversed.
            const int f2 = f1 + (bFileEdge ? -df : df), r2 = r1 + (bRankEdge ? -dr : dr);
            // From (6, 2) with step (1, 1) the edge square is (7, 3) and the next one is (6, 4).
            if (!IsFileRankOnBoard(f2, r2) || IsSquareDeniedByBlackPawns(node, f2, r2)) continue;
            if (!OnEdge(f2, r2)) return false;
            // At the depth limit the diagonal counts as closed.
            if (nDepth >= kMaxEdgeSteps) continue;
            // The copy is taken before the first change and put back before the result is used, so
            // board and piece counts are restored on either outcome.
            const TChessboard before = node;
            node.UncountPiece(nSq, WHITE_BISHOP);
            node.m_board[nSq] = EMPTY;
            if (node.m_board[q1] != EMPTY) {
                node.UncountPiece(q1, node.m_board[q1]);
                node.m_board[q1] = EMPTY;
            }
            node.PlacePiece(q1, WHITE_BISHOP);
            const bool bTrappedThere = BishopTrapped(node, q1, nDepth + 1);
            node = before;
            if (!bTrappedThere) return false;
        }
    return true;
}

}  // namespace

bool IsSquareReachedByDLFUMan(const TChessboard& node, int nSq) noexcept {
    if (!node.m_pSearchData) return false;
    const int nCount = std::min<int>(ThreadState(node).m_DLFU.m_ucCount, 8);
    const int k = node.BlackKingSquare();
    for (int i = 0; i < nCount; ++i) {
        const int s = node.DLFUSquares[i];
        // An entry counts only while a Black man stands on it. Values from 64 up are skipped
        // before they can index the board.
        if (s >= 64 || s == nSq || !IsBlackMan(node.m_board[s])) continue;
        if (!PieceAttacksSquare(node, nSq, s)) continue;
        // A pinned man may still go to nSq when king, man and nSq share one line, since he then
        // stays on the pin line.
        if (IsPinnedToBlackKing(node, FileOf(s), RankOf(s)) && !Collinear(k, s, nSq)) continue;
        return true;
    }
    return false;
}

bool CanWhiteManGetAway(TChessboard& node, int f, int r) noexcept {
    // The limit keeps the pawn's rank index at 6 or less: a Black pawn cannot stand on index 7,
    // and r = 7 would lead off the board.
    if (r < 6 && node.m_board[SquareOf(f, r + 1)] == BLACK_PAWN) {
        const int p = SquareOf(f, r + 1);
        if ((node.Heur & SH_DONTLETFIGUREUNBLOCK) && IsSquareReachedByDLFUMan(node, p)) return false;
        std::array<std::uint8_t, kAttackerListCapacity> list{};
        const int n = ListBlackAttackersNoKing(node, f, r + 1, list.data());
        for (int i = 0; i < n; ++i) {
            // The entries can carry more than the square, so they are masked before they index the
            // board.
            const int s = list[std::size_t(i)] & ATTACKER_SQUARE_MASK;
            const std::uint8_t c = node.m_board[s];
            if (c != BLACK_PAWN && IsBlackPieceWalledIn(node, s, true, true)) return false;
        }
    }
    const int nSq = SquareOf(f, r);
    if (node.m_board[nSq] == WHITE_KING) return WhiteKingHasFreeSquare(node);
    return WhitePieceHasSafeMove(node, nSq);
}

bool IsWhiteBishopTrapped(TChessboard& node, int nSq) noexcept { return BishopTrapped(node, nSq, 0); }

}  // namespace tarnwick
