/*
 * Scores how a Black reply affects Black figures that have fewer than two free directions. The
 * thread state holds two square lists, guarded figures and blocked officers, and each node carries
 * its own copy of the guarded squares, matched to the list by index. Questions about the square a
 * reply leaves are put to the node before the move, and questions about the square it lands on to
 * the child after it. The rating functions at the end turn the answers into ordering terms, where
 * a lower value puts the reply earlier.
 */
#include "engine/ordering/replies/reply_blocked_figures.h"

#include <algorithm>
#include <cstdlib>

#include "core/types.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {
namespace {

constexpr int kKnightJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
// The first four entries must stay the diagonals: the direction count tells diagonals from
// straight lines by the index alone.
constexpr int kLines[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};

[[nodiscard]] constexpr bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Free directions of the figure on s, counted up to two: a knight's jump to a square without a
// Black man, a line whose next two squares are empty. Any other man counts as hemmed in (0).
int CountFreeDirections(const TChessboard& b, int s) noexcept {
    const std::uint8_t c = b.m_board[s];
    const int f = FileOf(s), r = RankOf(s);
    int n = 0;
    if (c == BLACK_KNIGHT) {
        for (const auto& j : kKnightJumps) {
            // The increment stands last in the condition, so it runs only for a usable jump.
            // Counting stops at two because the caller only asks whether there are fewer.
            if (OnBoard(f + j[0], r + j[1]) && !IsBlackMan(b.m_board[f + j[0] + 8 * (r + j[1])]) && ++n == 2) return n;
        }
        return n;
    }
    if (c != BLACK_BISHOP && c != BLACK_ROOK && c != BLACK_QUEEN) return 0;
    for (int d = 0; d < 8; ++d) {
        const bool bDiagonal = d < 4;
        if ((bDiagonal && c == BLACK_ROOK) || (!bDiagonal && c == BLACK_BISHOP)) continue;
        const int df = kLines[d][0], dr = kLines[d][1];
        // Both squares must be on the board, so the edge costs directions even when nothing stands
        // in the way: a bishop on a1 has one line at most and always counts as hemmed in, while a
        // rook there can still reach two.
        if (!OnBoard(f + 2 * df, r + 2 * dr)) continue;
        if (b.m_board[f + df + 8 * (r + dr)] == EMPTY && b.m_board[f + 2 * df + 8 * (r + 2 * dr)] == EMPTY && ++n == 2)
            return n;
    }
    return n;
}

// Also true for an empty square, a pawn or a king, whose count is 0, so the kind of man has to be
// checked separately.
[[nodiscard]] bool IsHemmedIn(const TChessboard& b, int s) noexcept { return CountFreeDirections(b, s) < 2; }

[[nodiscard]] bool OnDiagonal(int a, int b) noexcept {
    return a != b && std::abs(FileOf(a) - FileOf(b)) == std::abs(RankOf(a) - RankOf(b));
}
[[nodiscard]] bool OnRankOrFile(int a, int b) noexcept {
    return a != b && (FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b));
}

// The figure on h stood there at the root and no move of the line ended on its square.
bool IsRootFigureUntouched(const TChessboard& node, const TSearchStatePlain& td, int h) noexcept {
    const std::uint8_t m = node.m_board[h];
    if (!IsBlackMan(m)) return false;
    if (td.m_pRootNode && td.m_pRootNode->m_board[h] != m) return false;
    // The same man on the square at the root is not proof enough, as it may have left and come
    // back, or been replaced by one of its kind. Any move that landed on h therefore rules the
    // figure out. The root's own last move is not looked at; without a root node the walk ends at
    // the node that has no parent.
    for (const TChessboard* p = &node; p && p != td.m_pRootNode && p->m_pParent; p = p->m_pParent)
        if ((p->m_lastMove.m_to & 63) == h) return false;
    return true;
}

// Entry i of the guarded list on node (its square c already brought up to date).
bool GuardedFigureReachesTarget(const TChessboard& node, const TSearchStatePlain& td, int i, int t) noexcept {
    const int c = node.DLFUSquares[i];
    if (c >= 64 || c == t) return false;
    // The current square c decides whether the figure is hemmed in and what it reaches, while the
    // distance limit of two steps below is measured from its listed square.
    if (!IsHemmedIn(node, c)) return false;
    const int nListed = td.m_DLFU.m_aucSquares[std::size_t(i)];
    if (nListed >= 64 || KingDistance(nListed, t) > 2) return false;
    const std::uint8_t m = node.m_board[c];
    const int df = FileOf(t) - FileOf(c), dr = RankOf(t) - RankOf(c);
    if (m == BLACK_KNIGHT) return std::abs(df * dr) == 2;
    if (m & (FIG_PAWN | FIG_KNIGHT)) return t == c - 8;  // a pawn: the square in front of it
    const bool bLine = m == BLACK_BISHOP ? OnDiagonal(c, t)
                       : m == BLACK_ROOK ? OnRankOrFile(c, t)
                                         : OnDiagonal(c, t) || OnRankOrFile(c, t);
    // The walk below depends on this test: only when t lies on a line from c does the step arrive
    // at t; otherwise it would run off the board.
    if (!bLine) return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int s = c + sf + 8 * sr; s != t; s += sf + 8 * sr)
        if (node.m_board[s] != EMPTY) return false;
    // The square just past the target. For a rook on a1 and a target on a3 it is a4; if no Black
    // man stands there, the line matters beyond the landing square and the answer is true.
    const int fb = FileOf(t) + sf, rb = RankOf(t) + sr;
    if (OnBoard(fb, rb) && !IsBlackMan(node.m_board[fb + 8 * rb])) return true;
    // Beyond the target the line ends: the figure may still get out around the landing square
    // (the target itself along a rank, else the square diagonally next to it against the rank step).
    const int fc = FileOf(t) - sr, rc = RankOf(t) + sr;
    for (const auto& d : kLines) {
        const int f = fc + d[0], r = rc + d[1];
        if (OnBoard(f, r) && f + 8 * r != c && !IsBlackMan(node.m_board[f + 8 * r])) return true;
    }
    return false;
}

}  // namespace

// Asks on the board before the reply whether vacating nFrom gives a guarded figure room: 2 for a
// way that leads on or a knight's jump, 1 when only the vacated square is gained, 0 for nothing.
// The first listed figure that fits settles the answer, so list order matters.
std::uint8_t HasMobileDLFUFigure(const TChessboard& node, int nFrom, int nTo) noexcept {
    if (!node.m_pSearchData) return 0;
    const TSearchStatePlain& td = ThreadState(node);
    const int n = std::min<int>(td.m_DLFU.m_ucCount, 8);
    const bool bEff = td.m_DLFU.m_bEff != 0;
    const int c = nFrom;
    for (int i = 0; i < n; ++i) {
        const int h = td.m_DLFU.m_aucSquares[std::size_t(i)];
        const int o = bEff ? node.DLFUSquares[i] : h;
        // Squares of 64 and above are no board squares and must not index the board. A figure that
        // is itself making the reply is passed over, as it cannot clear its own way.
        if (h >= 64 || o >= 64 || o == c) continue;
        if (!IsHemmedIn(node, o)) continue;
        const std::uint8_t m = node.m_board[o];
        if (m == BLACK_KNIGHT) {
            if (std::abs((FileOf(c) - FileOf(h)) * (RankOf(c) - RankOf(h))) == 2) return 2;
            continue;
        }
        if (m != BLACK_BISHOP && m != BLACK_ROOK && m != BLACK_QUEEN) continue;
        const int nDist = KingDistance(c, h);
        if (bEff && o != h) {
            // The figure has left its listed square: a reply from its line, nearer to it than the
            // reply's target, opens that line.
            if (nDist > 2) continue;
            const bool bLine = ((m & FIG_BISHOP) && OnDiagonal(o, c)) || ((m & FIG_ROOK) && OnRankOrFile(o, c));
            if (!bLine) continue;
            const int sf = (FileOf(c) > FileOf(o)) - (FileOf(c) < FileOf(o));
            const int sr = (RankOf(c) > RankOf(o)) - (RankOf(c) < RankOf(o));
            bool bClear = true;
            for (int s = o + sf + 8 * sr; s != c && bClear; s += sf + 8 * sr) bClear = node.m_board[s] == EMPTY;
            // Both distances are taken from the figure's present square. A bishop on f8 with e7
            // empty and a pawn going d6-d5 gives file distances 2 and 2 but rank distances 2 and
            // 3, so the line opens and the answer is 2, provided d6 is within two steps of the
            // listed square.
            if (bClear && (std::abs(FileOf(c) - FileOf(o)) < std::abs(FileOf(nTo) - FileOf(o)) ||
                           std::abs(RankOf(c) - RankOf(o)) < std::abs(RankOf(nTo) - RankOf(o))))
                return 2;
            continue;
        }
        const bool bDiagonalNeighbour = nDist == 1 && OnDiagonal(c, h);
        const bool bStraightNeighbour = nDist == 1 && OnRankOrFile(c, h);
        if (((m & FIG_BISHOP) && bDiagonalNeighbour) || ((m & FIG_ROOK) && bStraightNeighbour)) {
            // Mirrors h through the vacated square to get the next square on the line. With a
            // bishop on c8 and a reply leaving b7 this is a6: 2 if no Black man stands there, 1 if
            // one does.
            const int fx = 2 * FileOf(c) - FileOf(h), rx = 2 * RankOf(c) - RankOf(h);
            return OnBoard(fx, rx) && !IsBlackMan(node.m_board[fx + 8 * rx]) ? 2 : 1;
        }
        if (bEff && nDist == 2) {
            // On a line at distance 2 the mean of the two square numbers is exactly the square
            // between: c8 (58) and e6 (44) give 51, which is d7. Off a line the mean has no
            // meaning, so the line test comes first. A reply landing on that square would shut the
            // line again.
            const int nMiddle = (h + c) / 2;
            const bool bLine = ((m & FIG_BISHOP) && OnDiagonal(h, c)) || ((m & FIG_ROOK) && OnRankOrFile(h, c));
            if (bLine && node.m_board[nMiddle] == EMPTY && nMiddle != nTo) return 2;
        }
    }
    return 0;
}

// The same question for blocked officers that are not on the guarded list, with the same scale of
// 0 to 2. Unless there are more blocked officers than guarded figures it answers 0 without
// comparing any squares.
std::uint8_t CheckMoveAgainstBlockedFigureList(const TChessboard& node, int nFrom, int nTo) noexcept {
    if (!node.m_pSearchData) return 0;
    const TSearchStatePlain& td = ThreadState(node);
    const int nGuarded = std::min<int>(td.m_DLFU.m_ucCount, 8);
    const int nBlocked = std::min<int>(td.m_nBlockedOfficers, int(td.m_aucBlockedOfficers.size()));
    if (nBlocked <= nGuarded) return 0;
    const bool bEff = td.m_DLFU.m_bEff != 0;
    for (int k = 0; k < nBlocked; ++k) {
        const int h = td.m_aucBlockedOfficers[std::size_t(k)];
        if (h >= 64) continue;
        const auto itGuarded = td.m_DLFU.m_aucSquares.begin();
        // Guarded figures are judged by HasMobileDLFUFigure; skipping them here keeps the rating
        // from counting one figure twice.
        if (std::find(itGuarded, itGuarded + nGuarded, std::uint8_t(h)) != itGuarded + nGuarded) continue;
        // This list has no per-node copy to follow moves, so when the copies are in use a square
        // counts only while its root figure has not been disturbed.
        if (bEff && !IsRootFigureUntouched(node, td, h)) continue;
        if (h == nFrom || !IsHemmedIn(node, h)) continue;
        const std::uint8_t m = node.m_board[h];
        const int df = std::abs(FileOf(nFrom) - FileOf(h)), dr = std::abs(RankOf(nFrom) - RankOf(h));
        if (m == BLACK_KNIGHT) {
            if (df * dr == 2) return 2;
            continue;
        }
        const bool bDiagonal = (m & FIG_BISHOP) && OnDiagonal(nFrom, h);
        const bool bStraight = (m & FIG_ROOK) && OnRankOrFile(nFrom, h);
        if (!(m & 0x80) || !(bDiagonal || bStraight)) continue;
        const int d = KingDistance(nFrom, h);
        if (d == 2 && bEff) {
            const int nMiddle = (nFrom + h) / 2;
            if (node.m_board[nMiddle] == EMPTY && nMiddle != nTo) return 2;
            continue;
        }
        // Distance 2 counts only in the branch above, when the copies are in use; otherwise just a
        // direct neighbour of the vacated square matters.
        if (d != 1) continue;
        // The figure steps onto nFrom; it gains more when the line goes on beyond.
        const int fx = 2 * FileOf(nFrom) - FileOf(h), rx = 2 * RankOf(nFrom) - RankOf(h);
        return OnBoard(fx, rx) && !IsBlackMan(node.m_board[fx + 8 * rx]) ? 2 : 1;
    }
    return 0;
}

// Meant for the board after the reply, where nTo holds the man that has just landed. It reads the
// node's copied squares as they stand, so they must already reflect the last move.
bool CheckBoardAgainstDLFUList(const TChessboard& node, int /*nFrom*/, int nTo) noexcept {
    if (!node.m_pSearchData) return false;
    const TSearchStatePlain& td = ThreadState(node);
    const int n = std::min<int>(td.m_DLFU.m_ucCount, 8);
    for (int i = 0; i < n; ++i)
        if (GuardedFigureReachesTarget(node, td, i, nTo)) return true;
    return false;
}

std::uint8_t CheckBoardAgainstDLFUListAfterMove(TChessboard& node, int /*nFrom*/, int nTo) noexcept {
    if (!node.m_pSearchData) return 0;
    const TSearchStatePlain& td = ThreadState(node);
    const int n = std::min<int>(td.m_DLFU.m_ucCount, 8);
    const int nMovedFrom = node.m_lastMove.m_from & 63, nMovedTo = node.m_lastMove.m_to & 63;
    for (int i = 0; i < n; ++i) {
        // The copy is moved along before the test, because the test reads the figure's square from
        // it. This writes to the node, which is why it is not const here.
        if (node.DLFUSquares[i] < 64 && node.DLFUSquares[i] == nMovedFrom) node.DLFUSquares[i] = std::uint8_t(nMovedTo);
        if (GuardedFigureReachesTarget(node, td, i, nTo)) return 1;
    }
    return 0;
}

}  // namespace tarnwick

#include "core/attacks.h"
#include "core/position_tests.h"
#include "engine/ordering/replies/reply_king_square.h"
#include "engine/ordering/heuristic_questions.h"

namespace tarnwick {

// The node is the position before the reply and the child the one after it. Openings created by
// the reply lower the score, and landing in the way of a guarded figure raises it by 1, so the
// result is never above 1.
int RateGuardedFigureReply(const TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucCaptured,
                           std::uint32_t uHeur, bool bFollowLastMove) noexcept {
    if (!(uHeur & SH_DONTLETFIGUREUNBLOCK) || node.m_nMoves <= 2 || !node.m_pSearchData) return 0;
    const int nFrom = reply.m_from & 63, nTo = reply.m_to & 63;
    int d = 0;
    if (const int h = HasMobileDLFUFigure(node, nFrom, nTo); h != 0) {
        const std::uint8_t ucPromotion = reply.PromotionKind();
        // An opening of 2 gives -4 for an ordinary move or a queen promotion, -2 for a rook and -1
        // for the other promotions. An opening of 1 gives -2, -1 and 0, the last through integer
        // division.
        d = ucPromotion == 0 || ucPromotion == FIG_QUEEN ? -(h * 2) : ucPromotion == FIG_ROOK ? -h : -(h / 2);
    }
    if (node.m_nRootMoves - node.m_nMoves < 9) d -= CheckMoveAgainstBlockedFigureList(node, nFrom, nTo);
    // The following variant updates the child's copied squares from its last move, so the child
    // must have been reached by this very reply.
    int p = d + (bFollowLastMove ? CheckBoardAgainstDLFUListAfterMove(child, nFrom, nTo)
                                 : int(CheckBoardAgainstDLFUList(child, nFrom, nTo)));
    // The blocked squares: the master list's, or the node's own copy when the thread compares
    // the copies.
    const TSearchStatePlain& td = ThreadState(node);
    const int n = std::min<int>(td.m_DLFU.m_ucCount, 8);
    bool bFromBlocked = false;
    for (int i = 0; i < n && !bFromBlocked; ++i)
        bFromBlocked = (td.m_bDLFUFlag ? node.DLFUSquares[i] : td.m_DLFU.m_aucSquares[std::size_t(i)]) == nFrom;
    // Here the mover is itself a guarded figure. If it is still nearly immobile on the child the
    // reply gains 2, or 3 when it captured and White does not attack the landing square.
    if (bFromBlocked && IsBlackPieceNearlyImmobile(child, reply))
        p -= ucCaptured != 0 && !IsAttackedByWhite(child, FileOf(nTo), RankOf(nTo)) ? 3 : 2;
    return p;
}

int KeySquareGuardedFigureTerm(const TChessboard& node, const TMove& reply, std::uint32_t uHeur,
                               bool bReduced) noexcept {
    if (bReduced || !node.m_pSearchData || !(uHeur & SH_DONTLETFIGUREUNBLOCK) || !(uHeur & SH_KEYSQUARE) ||
        node.m_nMoves <= 2 || !(node.m_usNodeFlags & NODE_FLAG_WHITE_KING_MARCH))
        return 0;
    const int nFrom = reply.m_from & 63;
    const std::uint8_t ucMover = node.m_board[nFrom];
    // The mover is looked up before the reply is made. A king, a man on a guarded square or a pawn
    // within three king steps of its king gets the flat -6; the reply's target plays no part.
    const bool bKeyMan = ucMover == BLACK_KING || IsDLFUSquare(node, nFrom) ||
                         (ucMover == BLACK_PAWN && KingDistance(nFrom, node.BlackKingSquare()) <= 3);
    return bKeyMan ? -6 : 0;
}

int KingApproachGuardedFigureTerm(const TChessboard& node, TChessboard& child, std::uint32_t uHeur, bool bReduced) {
    if (bReduced || !node.m_pSearchData || !(uHeur & SH_DONTLETFIGUREUNBLOCK) || node.m_nMoves <= 2 ||
        !(node.m_usNodeFlags & NODE_FLAG_WHITE_KING_MARCH))
        return 0;
    // Both parts can apply at once, so the term is -4, -2, 0 or 2: an approach step with the king
    // boxed in gives -4 + 2 = -2.
    int nTerm = (OrderingWhiteKingApproachStep(child) & 0x80) != 0 ? -4 : 0;
    // A reply that leaves the Black king boxed in goes later.
    if (TestBlackKingBox(child, 3)) nTerm += 2;
    return nTerm;
}

}  // namespace tarnwick
