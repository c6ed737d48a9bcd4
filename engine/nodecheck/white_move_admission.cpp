// Whether a White move, just made, may be searched under the child's active special heuristics
// (the reply-mate probe skips a move that fails and calls its answer conditional).
#include <cstdint>
#include <cstdlib>

#include "core/heuristic_flags.h"
#include "core/types.h"
#include "engine/nodecheck/node_check.h"
#include "engine/search/node_flights.h"
#include "engine/search/search_thread_data.h"

namespace tarnwick {

namespace {

bool OnDiagonalOf(int s, int kf, int kr) noexcept { return std::abs((s & 7) - kf) == std::abs((s >> 3) - kr); }

// A White bishop that stood on a diagonal through the Black king leaves all of them.
bool LeavesKingDiagonal(const TChessboard& c, const TChessboard& p) noexcept {
    const TMove& m = c.m_lastMove;
    if (m.IsPass() || p.m_board[m.m_from & 63] != WHITE_BISHOP) return false;
    const int kf = c.m_cBlackKingFile, kr = c.m_cBlackKingRank;
    return OnDiagonalOf(m.m_from, kf, kr) && !OnDiagonalOf(m.m_to, kf, kr);
}

// After a reply the node check marked, the strict promoted-man option asks White to restore the
// guarded men and to take a promoted piece the reply moved.
bool RefusedAfterMarkedReply(const TChessboard& c, const TChessboard& p, const TSearchStatePlain& td) {
    const TMove& reply = p.m_lastMove;
    if (!td.m_bPromotedMoveStrict || reply.IsPass()) return false;
    if (p.Heur & SH_DONTLETFIGUREUNBLOCK) {
        for (int i = 0; i < 8; ++i)
            if (c.DLFUSquares[i] != 255 && c.DLFUSquares[i] != td.m_DLFU.m_aucSquares[std::size_t(i)]) return true;
    }
    if ((c.m_usNodeFlags & 0x0003) == 0) return false;
    const int t = reply.m_to & 63;
    if (!c.m_lastMove.IsPass() && c.m_lastMove.m_to == t) return false;  // White takes the man
    const std::uint8_t ucMan = p.m_board[t];
    const bool bByPromotion = reply.PromotionKind() != 0;
    if ((p.Heur & SH_DONTLETPROMOTEDQUEENMOVE) && ucMan == BLACK_QUEEN && !bByPromotion && IsPromotedPiece(p, t))
        return true;
    return (p.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) && !bByPromotion && ucMan != BLACK_KING && ucMan != BLACK_PAWN &&
           IsBlackMan(ucMan) && IsPromotedPiece(p, t);
}

}  // namespace

bool IsWhiteMoveAdmittedByHeuristics(TChessboard& c) {
    if (!c.m_pParent || !c.m_pSearchData || c.Heur == 0) return true;
    const TChessboard& p = *c.m_pParent;
    const TSearchStatePlain& td = ThreadState(c);
    if ((c.Heur & SH_KEEPKINGONTHEEDGE) && (c.Heur & SH_DONTLEAVEMAINDIAGONAL) && td.m_bStrictKingOnEdge &&
        LeavesKingDiagonal(c, p))
        return false;
    if (p.m_lastMove.m_promotion & MOVE_MARK_WHITE) {
        if (RefusedAfterMarkedReply(c, p, td)) return false;
        if ((c.Heur & SH_DONTLOSEANYFIGURES) && !p.m_lastMove.IsPass() && p.m_pParent) {
            const std::uint8_t ucTaken = p.m_pParent->m_board[p.m_lastMove.m_to & 63];
            if (IsWhiteMan(ucTaken) && PieceKind(ucTaken) >= FIG_BISHOP) c.m_usNodeFlags |= 0x2000;
        }
    }
    return true;
}

}  // namespace tarnwick
