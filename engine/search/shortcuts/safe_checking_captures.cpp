/*
 * Looks for a White check that captures and leaves the capturing man untakeable.
 * HasSafeCheckingCapture filters the candidates on the node's own board, lifting a man for a
 * moment and putting it back. DoesCheckingCaptureHoldSquare plays the capture on a copy and tries
 * the Black evasions, and is asked only when the capture does not land on the wanted square.
 */
#include "engine/search/shortcuts/safe_checking_captures.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsEdge(int n) noexcept { return n == 0 || n == 7; }

// The man on o shares a line with the White king and the capture leaves it, so a pin would hold
// it; men on an edge square are exempt unless the line runs along the king's own edge file or rank.
[[nodiscard]] bool MayBePinned(const TChessboard& b, int o, int t) noexcept {
    // A cheap geometric filter run before IsPinnedToWhiteKing; true means only that a pin is
    // possible.
    const int kf = b.m_cWhiteKingFile, kr = b.m_cWhiteKingRank;
    const int of = FileOf(o), orr = RankOf(o);
    const int dx = of - kf, dy = orr - kr;
    if (!(dx == 0 || dy == 0 || Abs(dx) == Abs(dy))) return false;
    const int tf = FileOf(t), tr = RankOf(t);
    // A man that stays on its ray from the king may move even when pinned. King on file 4, rank 0
    // and man on file 4, rank 3: a target on rank 6 of that file gives 0 == 0 and passes as free,
    // one on file 7, rank 3 gives 9 against 0.
    if ((tf - kf) * dy == (tr - kr) * dx && Sign(tf - kf) == Sign(dx) && Sign(tr - kr) == Sign(dy)) return false;
    // A ray from the king that meets the edge ends there, leaving no room for a pinning man
    // behind.
    if (IsEdge(of) || IsEdge(orr)) {
        const bool bAlongEdgeFile = dx == 0 && IsEdge(of);
        const bool bAlongEdgeRank = dy == 0 && IsEdge(orr);
        if (!bAlongEdgeFile && !bAlongEdgeRank) return false;
    }
    return true;
}

}  // namespace

bool HasSafeCheckingCapture(TChessboard& node, int nSq) {
    TMove aMoves[kCheckingMovesCapacity];
    std::uint8_t n = GenerateWhiteCheckingMoves(node, aMoves);
    n = FilterLegalWhiteMoves(node, aMoves, n);
    for (std::uint8_t i = 0; i < n; ++i) {
        const TMove& m = aMoves[i];
        const int o = m.m_from, t = m.m_to;
        // The target must hold a Black man, so an en passant capture, which lands on an empty
        // square, is passed over.
        if (!IsBlackMan(node.m_board[t])) continue;
        const int tf = FileOf(t), tr = RankOf(t);
        if (node.m_board[o] == WHITE_KING) {
            // Left in place, the king would hide an attack that runs through its old square to t.
            // It must be put back before the loop goes on.
            node.m_board[o] = EMPTY;
            const bool bAttacked = IsAttackedByBlack(node, tf, tr);
            node.m_board[o] = WHITE_KING;
            if (bAttacked) continue;
        } else {
            if (MayBePinned(node, o, t) && IsPinnedToWhiteKing(node, FileOf(o), RankOf(o))) continue;
            const std::uint8_t c = node.m_board[o];
            node.m_board[o] = EMPTY;
            const bool bTaken = IsAttackedByBlackExceptKing(node, tf, tr);
            node.m_board[o] = c;
            if (bTaken) continue;
            if (KingDistance(node.BlackKingSquare(), t) == 1) {
                std::uint8_t aList[kAttackerListCapacity];
                // The capturing man still stands on o and is one of the attackers counted, so a
                // guard for it needs a second.
                if (ListWhiteAttackersXray(node, tf, tr, aList) <= 1) continue;
            }
        }
        // The 255 test comes first, as that value is no board square and must not reach the hold
        // test.
        if (nSq == 255 || t == nSq || DoesCheckingCaptureHoldSquare(node, nSq, m)) return true;
    }
    return false;
}

bool DoesCheckingCaptureHoldSquare(TChessboard& node, int nSq, const TMove& move) {
    TChessboard child;
    CopyChild(child, node);
    TMove m = move;
    if (!MakeWhiteMove(child, m)) return false;
    const int o = m.m_from, t = m.m_to;
    const int sf = FileOf(nSq), sr = RankOf(nSq), tf = FileOf(t), tr = RankOf(t);
    if (!IsAttackedByWhite(child, sf, sr)) return false;
    if (IsAttackedByBlackExceptKing(child, tf, tr)) return false;
    // Here the man already stands on t and does not guard itself, so one White attacker is enough.
    if (KingDistance(child.BlackKingSquare(), t) == 1 && !IsAttackedByWhite(child, tf, tr)) return false;
    TMove aEvasions[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackCheckEvasions(child, aEvasions);
    TChessboard reply;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(reply, child);
        TMove e = aEvasions[i];
        const std::int8_t v = MakeBlackMove(reply, e, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        // The checking man taken: nothing holds the square through it any more.
        if (e.m_to == t) return false;
        if (o == nSq && IsAttackedByBlack(reply, tf, tr)) return false;
        if (IsAttackedByBlackExceptKing(reply, sf, sr)) return false;
        if (KingDistance(reply.BlackKingSquare(), nSq) == 1 && !IsAttackedByWhite(reply, sf, sr)) return false;
    }
    // When no evasion can be made, the loop raises no objection and the capture holds.
    return true;
}

}  // namespace tarnwick
