/*
 * Judges whether White can keep the Black king on the edge, or win in another way, by a small
 * search over checks and replies. White nodes look for one move that works, by winning an officer
 * with the queen left secure or by a check; the nodes after a check demand an answer to each
 * reply. The depth falls only there, and at its end a mate in one or a last-move win by a pawn or
 * the queen must settle the line. Children are taken from the node stack, so the room for one is
 * tested before a move is made.
 */
#include "engine/ordering/white_scorer/edge_holding.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_reach.h"
#include "core/board_queries.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pawn_promotion_tests.h"
#include "engine/heuristics/positions/white_king_march.h"
#include "engine/ordering/heuristic_questions.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

constexpr int kListCapacity = 256;

[[nodiscard]] bool CanBlackManMove(const TChessboard& node, int sq) { return BlackManHasLegalMove(node, sq & 7, sq >> 3); }

// Room in the node stack for a child: a node with no plies left has none.
[[nodiscard]] bool HasChildRoom(const TChessboard& node) noexcept { return node.m_pSearchData && node.m_nMoves >= 1; }

[[nodiscard]] bool IsInnerSquare(int sq) noexcept {
    // Files b to g and ranks 2 to 7, which is where the Black king has left the edge.
    const int f = sq & 7, r = sq >> 3;
    return f >= 1 && f <= 6 && r >= 1 && r <= 6;
}

// Black can take on sq at once: its king beside it where White does not cover it, or another man.
[[nodiscard]] bool BlackCanTakeOn(const TChessboard& b, int sq) noexcept {
    // The king counts only where White does not cover sq, because it may not step into an attack;
    // another man counts even if White could take back.
    const int f = sq & 7, r = sq >> 3;
    if (KingDistance(b.BlackKingSquare(), sq) <= 1 && !IsAttackedByWhite(b, f, r)) return true;
    std::uint8_t ucEntry = 0;
    return FindBlackAttackerNoKing(b, f, r, &ucEntry);
}

// A White pawn on the seventh rank on s promotes or takes safely.
[[nodiscard]] bool SeventhRankPawnWins(TChessboard& c, int s) {
    const int f = s & 7;
    // In check only one answer is considered: the pawn takes the checker on the eighth rank. From
    // e7 (52) that is d8 (59) or f8 (61); a value of 64 or more names no square and fails.
    if (c.IsWhiteInCheck()) {
        const int t = c.m_cWhiteKingCheck;
        if (t >= 64 || (t >> 3) != 7 || ((t & 7) != f - 1 && (t & 7) != f + 1)) return false;
        bool bTaken;
        {
            // With the pawn lifted, lines through its square are open, as they will be after the
            // move. The block ends before BreaksWhitePin, so the pawn is back on s when the pin is
            // tested.
            const detail::TLift lifted(c, s);
            bTaken = BlackCanTakeOn(c, t);
        }
        return !bTaken && !BreaksWhitePin(c, s, t);
    }
    const int u = s + 8;
    // Straight promotion: the square ahead must be empty, not takeable by Black, and the step must
    // not expose White's king.
    if (c.m_board[u] == EMPTY) {
        bool bTaken;
        {
            const detail::TLift lifted(c, s);
            bTaken = BlackCanTakeOn(c, u);
        }
        if (!bTaken && !BreaksWhitePin(c, s, u)) return true;
    }
    for (const int df : {-1, 1}) {
        const int x = f + df;
        if (x < 0 || x > 7) continue;
        const int t = x + 56;
        if (!IsBlackMan(c.m_board[t])) continue;
        bool bTaken;
        {
            const detail::TLift lifted(c, s);
            bTaken = BlackCanTakeOn(c, t);
            if (bTaken && IsSquareAttackedByWhitePawn(c, x, 7)) {
                // The other pawn that covers t (two files beside, on the seventh rank) lifted too:
                // at most one Black man left to take back.
                const int nOther = s + 2 * df;
                const detail::TLift other(c, nOther);
                std::uint8_t aList[kAttackerListCapacity];
                // One Black man may take back, and the second pawn then retakes; two or more would
                // outnumber it.
                if (ListBlackAttackersXrayUnpinned(c, x, 7, aList) <= 1) return true;
            }
        }
        if (!bTaken && !BreaksWhitePin(c, s, t)) return true;
    }
    return false;
}

// A White pawn on the sixth rank on s gets through.
[[nodiscard]] bool SixthRankPawnWins(TChessboard& c, int s) {
    const int f = s & 7;
    const int bkf = c.m_cBlackKingFile, bkr = c.m_cBlackKingRank;
    // The Black king stands on the eighth rank beside the pawn's file, as d8 or f8 against e6.
    // White must cover both squares ahead with the pawn lifted, so that the king cannot take
    // there, and no other Black man may attack either of them.
    if (bkr == 7 && (bkf == f - 1 || bkf == f + 1)) {
        bool bThrough;
        {
            const detail::TLift lifted(c, s);
            std::uint8_t ucEntry = 0;
            bThrough = IsAttackedByWhite(c, f, 6) && IsAttackedByWhite(c, f, 7) &&
                       !FindBlackAttackerNoKingPinMarked(c, f, 6, &ucEntry) &&
                       !FindBlackAttackerNoKingPinMarked(c, f, 7, &ucEntry);
        }
        if (bThrough && !BreaksWhitePin(c, s, s + 8)) return true;
    }
    // Holds promotion squares, three at most: one behind a Black man that can be taken on each
    // side, and the one straight ahead when both squares of the file are empty.
    int aTargets[3];
    int nTargets = 0;
    for (const int x : {f - 1, f + 1})
        if (x >= 0 && x <= 7 && IsBlackMan(c.m_board[x + 48]) && c.m_board[x + 56] == EMPTY) aTargets[nTargets++] = x + 56;
    if (c.m_board[f + 48] == EMPTY && c.m_board[f + 56] == EMPTY) aTargets[nTargets++] = f + 56;
    for (int i = 0; i < nTargets; ++i) {
        // w is the seventh-rank square the pawn steps to now, u the one where it promotes next:
        // from e6 (44) straight on, u = 60 and w = 52. A w that Black attacks is dropped before a
        // move is made.
        const int u = aTargets[i], w = u - 8;
        if (IsAttackedByBlack(c, w & 7, w >> 3)) continue;
        TChessboard& n = PrepareChild(c);
        TMove m = MakeMove(s, w);
        if (!MakeWhiteMove(n, m)) continue;
        // Black has one move before the promotion, so it must not be able to attack u, put a man
        // on it, or gain time with a check.
        if (IsAttackedByBlack(n, u & 7, u >> 3) || CanAnotherBlackManReachSquare(n, u & 7, u >> 3) ||
            BlackHasCheckingMove(n))
            continue;
        return true;
    }
    return false;
}

// The queen side's last resort: the first movable Black piece is won.
[[nodiscard]] bool QueenWinsMaterial(TChessboard& c) {
    // Without a White queen this way out is closed.
    if (c.m_nWhiteQueens == 0) return false;
    for (int sq = 0; sq < 64; ++sq) {
        // The first movable Black man above the pawn code decides alone: its answer is returned
        // and later squares are not looked at. If none can move, the result is true.
        if (c.m_board[sq] <= BLACK_PAWN || !CanBlackManMove(c, sq)) continue;
        std::uint8_t aBuffer[40];
        return FindWhiteCaptureOn(c, sq & 7, sq >> 3, aBuffer);
    }
    return true;
}

// A king already on the edge ends the search with success, under bOpposition only if the kings are
// exactly two steps apart. Otherwise a single working move is enough.
[[nodiscard]] bool HoldAtWhiteNode(TChessboard& node, std::uint8_t ucDepth, bool bOpposition) {
    if (node.BlackKingEdgeDistance() == 0)
        return !bOpposition || KingDistance(node.WhiteKingSquare(), node.BlackKingSquare()) == 2;
    if (!HasChildRoom(node)) return false;
    TMove aMoves[kListCapacity];
    const int n = GenerateWhiteMoveList(node, aMoves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        // Read from the parent, because in the child the target square already holds White's man.
        const std::uint8_t ucTaken = node.m_board[m.m_to & 63];
        if (!MakeWhiteMove(child, m)) continue;
        if (IsBlackMan(ucTaken) && PieceKind(ucTaken) >= FIG_BISHOP && node.m_nWhiteQueens != 0) {
            // Uses the stored queen square when it is valid and scans the board otherwise; 64
            // means that no queen was found.
            int q = child.m_bWhitePieceSquaresValid ? child.m_whiteQueenSquare : 64;
            for (int sq = 0; sq < 64 && q >= 64; ++sq)
                if (child.m_board[sq] == WHITE_QUEEN) q = sq;
            if (q < 64) {
                std::uint8_t ucEntry = 0;
                // The queen must not be attacked by a Black man other than the king, and next to
                // the king it must be defended.
                if (!FindBlackAttackerNoKing(child, q & 7, q >> 3, &ucEntry) &&
                    (KingDistance(child.BlackKingSquare(), q) > 1 || FindWhiteAttackerPinMarked(child, q & 7, q >> 3, &ucEntry)))
                    return true;
            }
        }
        // Apart from such captures only checks are followed, since the next step examines replies
        // to a check.
        if (child.IsBlackInCheck() && CanHoldBlackKingOnEdgeAfterCheck(child, ucDepth, bOpposition)) return true;
    }
    return false;
}

[[nodiscard]] bool HoldAtBlackNode(TChessboard& node, std::uint8_t ucDepth, bool bOpposition) {
    // A Black check that lets the king escape spoils the hold before a king move is tried.
    if (ReplyHasBlackEscapeByCheck(node)) return false;
    if (!HasChildRoom(node)) return false;
    TMove aMoves[kListCapacity];
    const int n = GenerateBlackManMoves(node, node.BlackKingSquare(), aMoves);
    for (int i = 0; i < n; ++i) {
        // King moves along the edge keep what White wants and are skipped: from e8 only d7, e7 and
        // f7 are tested. Without a playable move to an inner square the hold stands.
        if (!IsInnerSquare(aMoves[i].m_to & 63)) continue;
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        const std::int8_t r = MakeBlackMove(child, m, 0);
        if (r == MAKE_REFUSED) continue;
        if (r == MAKE_HOPELESS || !CanHoldBlackKingOnEdge(child, ucDepth, bOpposition)) return false;
    }
    return true;
}

}  // namespace

bool CanHoldBlackKingOnEdge(TChessboard& node, std::uint8_t ucDepth, bool bOpposition) {
    // The depth is passed on unchanged for both sides; it goes down in
    // CanHoldBlackKingOnEdgeAfterCheck.
    return node.WhiteToMove() ? HoldAtWhiteNode(node, ucDepth, bOpposition) : HoldAtBlackNode(node, ucDepth, bOpposition);
}

// Each reply that can be made must leave the king held; the first that does not ends the test.
bool CanHoldBlackKingOnEdgeAfterCheck(TChessboard& node, std::uint8_t ucDepth, bool bOpposition) {
    if (!HasChildRoom(node)) return false;
    TMove aReplies[kListCapacity];
    const int n = GenerateBlackReplyList(node, aReplies);
    bool bMade = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aReplies[i];
        const std::int8_t r = MakeBlackMove(child, m, 0);
        if (r == MAKE_HOPELESS) return false;
        if (r == MAKE_REFUSED) continue;
        bMade = true;
        // After a reply a king on the edge counts as held; with bOpposition the kings may be at
        // most two steps apart, where the White node asks for exactly two.
        if (child.BlackKingEdgeDistance() == 0 &&
            (!bOpposition || KingDistance(child.WhiteKingSquare(), child.BlackKingSquare()) <= 2))
            continue;
        // Depths 0 and 1 both go to the final tests below, so the unsigned depth never wraps in
        // the subtraction.
        if (ucDepth >= 2) {
            if (!CanHoldBlackKingOnEdge(child, std::uint8_t(ucDepth - 1), bOpposition)) return false;
            continue;
        }
        if (IsWhiteMateInOne(child)) continue;
        if (!HasLastMoveWin(child)) return false;
    }
    // If no reply could be made, only check, and so mate, counts; stalemate returns false.
    return bMade || node.IsBlackInCheck();
}

// Tries pawns on the seventh rank first, then depending on check a promotable pawn or the sixth
// rank, and last the queen. The sixth-rank test plays a move on the node stack, hence its demand
// for more than one ply and for room.
bool HasLastMoveWin(TChessboard& node) {
    for (int s = 48; s < 56; ++s)
        if (node.m_board[s] == WHITE_PAWN && SeventhRankPawnWins(node, s)) return true;
    if (node.IsWhiteInCheck()) {
        if (HasPromotableWhitePawn(node)) return true;
    } else if (node.m_nMoves > 1 && HasChildRoom(node)) {
        for (int s = 40; s < 48; ++s)
            if (node.m_board[s] == WHITE_PAWN && SixthRankPawnWins(node, s)) return true;
    }
    return QueenWinsMaterial(node);
}

}  // namespace tarnwick
