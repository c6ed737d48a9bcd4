/*
 * Tries White's first moves and Black's replies on child copies and sorts the replies into mated,
 * soft and failing ones. A failing reply drops the first move, a soft one lowers its result to 2,
 * and a first move whose replies are all mated returns 1 at once. What counts as soft rests on
 * HasBlockedFigureEscaped, which compares the figure's current square in the node with its listed
 * square in the thread's search data. The two full searches share one frame, while the third
 * follows checks alone.
 */
#include "engine/search/shortcuts/blocked_figure_mates.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/node/guarded_figure_tests.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// Counts king steps: squares one file and two ranks apart are at distance 2.
int Distance(int a, int b) noexcept {
    return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
}

int FigureValue(std::uint8_t c) noexcept {
    switch (PieceKind(c)) {
    case FIG_KING: return 10;
    case FIG_PAWN: return 1;
    case FIG_ROOK: return 5;
    case FIG_QUEEN: return 9;
    case FIG_BISHOP:
    case FIG_KNIGHT: return 3;
    default: return 0;
    }
}

// The value of figure n: the man on its current square, or, when it is gone, the man that stood
// on its listed square at the root.
int ValueOfFigure(const TChessboard& node, int n) noexcept {
    // A square of 64 or more means the figure has left the board, so its worth is read from the
    // root position.
    const int s = node.DLFUSquares[n];
    if (s < 64) return FigureValue(node.m_board[s]);
    const TSearchStatePlain& td = ThreadState(node);
    const int h = td.m_DLFU.m_aucSquares[std::size_t(n)];
    return h < 64 && td.m_pRootNode ? FigureValue(td.m_pRootNode->m_board[h]) : 0;
}

// The flag decides ties: next to a listed rook, another rook (5 against 5) passes the "not lower"
// test but fails the strict one.
template <bool bStrictlyHigher>
bool HasValuedPieceNear(const TChessboard& node, int n) noexcept {
    // The guard list has eight slots at most, and without search data there is no list to read, so
    // the answer is no.
    if (!node.m_pSearchData || n < 0 || n > 7) return false;
    const TDLFUList& list = ThreadState(node).m_DLFU;
    const int nCount = std::min<int>(list.m_ucCount, 8);
    const int v = ValueOfFigure(node, n);
    const int nCur = node.DLFUSquares[n], nListed = list.m_aucSquares[std::size_t(n)];
    for (int i = 0; i < nCount; ++i) {
        const int s = node.DLFUSquares[i];
        if (i == n || s >= 64) continue;
        const int w = FigureValue(node.m_board[s]);
        if (bStrictlyHigher ? w <= v : w < v) continue;
        // Either square is enough. When figure n is gone, nCur is out of range and the listed
        // square alone is measured.
        const bool bNear = (nCur < 64 && Distance(s, nCur) <= 2) || (nListed < 64 && Distance(s, nListed) <= 2);
        if (bNear && DidLastMoveUnblockFigure(node, i, n)) return true;
    }
    return false;
}

// The reply just made on r (from its parent, White's child) is a soft escape: it took nothing
// and figure n has not escaped.
bool IsSoftEscape(TChessboard& r, int n) {
    // The parent link is followed without a test, so r has to be a child made by CopyChild.
    const TChessboard& before = *r.m_pParent;
    const TMove& m = r.m_lastMove;
    // The target square is looked up on the parent's board, because on r's board the moved man
    // already stands there.
    if (!m.IsPass() && before.m_board[m.m_to] != EMPTY) return false;
    return !HasBlockedFigureEscaped(r, n);
}

// A second-stage check refutes the reply on r: Black, in check, has at most two legal replies,
// each mated in one (none: mate).
bool IsReplyRefutedByCheck(TChessboard& r) {
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t nChecks = GenerateWhiteCheckingMoves(r, aChecks);
    TChessboard c;
    TChessboard d;
    for (std::uint8_t i = 0; i < nChecks; ++i) {
        CopyChild(c, r);
        TMove m = aChecks[i];
        if (!MakeWhiteMove(c, m) || !c.IsBlackInCheck()) continue;
        TMove aReplies[kMaxMovesPerNode];
        const std::uint8_t k = GenerateLegalBlackMoves(c, aReplies);
        // A check that leaves three or more replies is dropped unsearched, which keeps this stage
        // narrow.
        if (k > 2) continue;
        if (k == 0) return true;  // in check without a move: mate
        bool bAll = true;
        for (std::uint8_t j = 0; j < k && bAll; ++j) {
            CopyChild(d, c);
            TMove x = aReplies[j];
            const std::int8_t v = MakeBlackMove(d, x, 0);
            // A refused reply does not count against the check. If both were refused, bAll stays
            // true, which is right because Black is in check here.
            if (v == MAKE_REFUSED) continue;
            bAll = v == MAKE_DONE && IsWhiteMateInOne(d);
        }
        if (bAll) return true;
    }
    return false;
}

// The frame of the two full searches; bSecondStage adds the checks that refute a reply.
std::uint8_t FullWidthSearch(TChessboard& node, int n, int nCap, bool bSecondStage) {
    // Any answer other than a proven mate lets the search run, since a stored "no mate" says
    // nothing about soft escapes.
    if (LookUpShortSearchResult(node, std::min<int>(node.m_nMoves, nCap)) == 1) return 1;
    TMove aFirst[kMaxMovesPerNode];
    const std::uint8_t nFirst = GenerateWhiteMoveList(node, aFirst);
    TChessboard child;
    TChessboard reply;
    bool bSoft = false;
    for (std::uint8_t i = 0; i < nFirst; ++i) {
        CopyChild(child, node);
        TMove m = aFirst[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove aReplies[kMaxMovesPerNode];
        const std::uint8_t nReplies = GenerateBlackReplyList(child, aReplies);
        bool bMade = false, bFailed = false, bSoftMove = false;
        for (std::uint8_t j = 0; j < nReplies && !bFailed; ++j) {
            CopyChild(reply, child);
            TMove r = aReplies[j];
            const std::int8_t v = MakeBlackMove(reply, r, 0);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS) {
                bFailed = true;
                break;
            }
            bMade = true;
            if (IsWhiteMateInOne(reply)) continue;
            if (bSecondStage && reply.m_nMoves > 1 && IsReplyRefutedByCheck(reply)) continue;
            // A soft escape does not end the reply loop: a later reply may still fail and cost
            // White this first move altogether.
            if (IsSoftEscape(reply, n)) bSoftMove = true;
            else bFailed = true;
        }
        if (bFailed) continue;
        // The soft result is only remembered, because a later first move may still mate and answer
        // 1 outranks 2.
        if (bSoftMove) {
            bSoft = true;
            continue;
        }
        // Reached when no reply got away. If no reply could be made either, the check tells mate
        // from stalemate, and after a stalemate the next first move is tried.
        if (bMade || child.IsBlackInCheck()) return 1;
    }
    if (bSoft) return 2;
    // The entry claims three plies even for the five-ply search: its second stage tries nothing
    // but checks, so a failure there does not rule out a longer mate.
    StoreShortSearchResult(node, 3, false);
    return 0;
}

}  // namespace

bool HasHigherValuedPieceNear(const TChessboard& node, int n) noexcept { return HasValuedPieceNear<true>(node, n); }
bool HasNotLowerValuedPieceNear(const TChessboard& node, int n) noexcept { return HasValuedPieceNear<false>(node, n); }

bool HasBlockedFigureEscaped(TChessboard& node, int n) {
    if (!node.m_pSearchData || n < 0 || n > 7) return false;
    const int s = node.DLFUSquares[n];
    // A captured figure counts as escaped only if its loss opened the way for a more valuable one
    // nearby.
    if (s >= 64) return HasHigherValuedPieceNear(node, n);
    const int nListed = ThreadState(node).m_DLFU.m_aucSquares[std::size_t(n)];
    const TMove& last = node.m_lastMove;
    // The last move is quiet if its target was empty on the parent's board. A node without a
    // parent is treated as quiet too.
    const bool bQuiet = !node.m_pParent || last.IsPass() || node.m_pParent->m_board[last.m_to] == EMPTY;
    // A figure listed on h1 that steps quietly to g1 is at distance 1 and still counts as shut in,
    // unless White is in check and a figure of no lower value has been freed near it.
    if (nListed < 64 && Distance(s, nListed) <= 1 && bQuiet &&
        (!node.IsWhiteInCheck() || !HasNotLowerValuedPieceNear(node, n)))
        return false;
    // Further away, or after a capture, the figure is still held only if White can take it and no
    // figure of equal or higher value was freed near it.
    return !CanWhiteCaptureOn(node, FileOf(s), RankOf(s)) || HasNotLowerValuedPieceNear(node, n);
}

// Cap 3 covers White, Black, White; the search below uses 5 for one more pair of plies.
std::uint8_t FindMateInTwoWithBlockedFigure(TChessboard& node, int n) { return FullWidthSearch(node, n, 3, false); }

std::uint8_t FindMateInThreeWithBlockedFigure(TChessboard& node, int n) { return FullWidthSearch(node, n, 5, true); }

std::uint8_t FindMateInTwoBySingleReplyCheckWithBlockedFigure(TChessboard& node, int n) {
    if (LookUpShortSearchResult(node, std::min<int>(node.m_nMoves, 3)) == 1) return 1;
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t nChecks = GenerateWhiteCheckingMoves(node, aChecks);
    TChessboard child;
    TChessboard reply;
    bool bSoft = false;
    for (std::uint8_t i = 0; i < nChecks; ++i) {
        CopyChild(child, node);
        TMove m = aChecks[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove aReplies[kMaxMovesPerNode];
        const std::uint8_t k = GenerateLegalBlackMoves(child, aReplies);
        // The move came from the list of checks, so Black having no legal reply means mate.
        if (k == 0) return 1;
        if (k >= 2) continue;
        const TMove& r = aReplies[0];
        const bool bQuiet = r.IsPass() || child.m_board[r.m_to] == EMPTY;
        const bool bKing = !r.IsPass() && child.m_board[r.m_from] == BLACK_KING;
        // Files and ranks run from 0 to 7, so a king going to h8 (7, 7) is followed and one going
        // to e8 (4, 7) is not.
        const bool bCorner = (FileOf(r.m_to) == 0 || FileOf(r.m_to) == 7) && (RankOf(r.m_to) == 0 || RankOf(r.m_to) == 7);
        if (!bQuiet || (bKing && !bCorner)) continue;
        CopyChild(reply, child);
        TMove x = r;
        const std::int8_t v = MakeBlackMove(reply, x, 0);
        if (v == MAKE_HOPELESS) continue;
        // The only legal reply was refused, so Black has nothing left and the check makes it mate.
        if (v == MAKE_REFUSED) {
            if (child.IsBlackInCheck()) return 1;
            continue;
        }
        if (IsWhiteMateInOne(reply)) return 1;
        // The loop goes on after a soft line, since a later check may still give mate and return
        // 1.
        if (!HasBlockedFigureEscaped(reply, n)) bSoft = true;
    }
    return bSoft ? 2 : 0;
}

}  // namespace tarnwick
