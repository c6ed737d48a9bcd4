// The pattern blocks: the sea-snake queen, the sweeping White rook against a Black bishop,
// one-colour play, and the strict form of the surrounded Black king.
#include <cstdint>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/mate_tests.h"
#include "core/types.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/shortcuts/short_forced_mates.h"

namespace tarnwick {

namespace {

bool SquareColour(int nSq) noexcept { return ((nSq & 7) + (nSq >> 3)) & 1; }

bool ShareDiagonal(int nA, int nB) noexcept {
    return std::abs((nA & 7) - (nB & 7)) == std::abs((nA >> 3) - (nB >> 3));
}

TBlockOutcome MateInOneVerdict(TChessboard& b) {
    return IsWhiteMateInOne(b) ? TBlockOutcome::Pass : TBlockOutcome::Reject;
}

}  // namespace

TBlockOutcome TwoMoveLadderVerdict(TChessboard& b) {
    const int p = b.m_nMoves;
    bool bMate;
    if (p <= 1) {
        bMate = IsWhiteMateInOne(b);
    } else if (p <= 3) {
        bMate = IsMateInTwo(b);
    } else {
        TChessboard copy = b;
        copy.m_nMoves = 3;
        bMate = IsMateInTwo(copy);
    }
    return bMate ? TBlockOutcome::Pass : TBlockOutcome::Reject;
}

TBlockOutcome CheckSeaSnakeBlock(TChessboard& b) {
    if (b.m_pSearchData && ThreadState(b).m_nQuickerMateNesting != 0) return TBlockOutcome::Pass;
    if (!b.m_pParent || b.m_lastMove.IsPass()) return TBlockOutcome::Go;
    const int t = b.m_lastMove.m_to;
    if (b.m_board[t] != BLACK_QUEEN || IsAttackedByWhite(b, t & 7, t >> 3)) return TBlockOutcome::Go;
    const int nLevel = b.m_pSearchData ? ThreadState(b).m_cSeaSnakeLevel : 0;
    if (nLevel == 0) return MateInOneVerdict(b);
    if (IsWhiteMateInOne(b)) return TBlockOutcome::Pass;
    return TwoMoveLadderVerdict(b);
}

TBlockOutcome CheckSweepingRookBlock(TChessboard& b) {
    if (!b.m_pParent || b.m_lastMove.IsPass()) return TBlockOutcome::Go;
    const int t = b.m_lastMove.m_to;
    if (b.m_board[t] != BLACK_BISHOP || SquareColour(t) == SquareColour(b.BlackKingSquare())) return TBlockOutcome::Go;
    const int r = TraceDLFUOrigin(b, t);
    const TChessboard* pRoot = &b;
    while (pRoot->m_pParent) pRoot = pRoot->m_pParent;
    if (pRoot->m_board[r] == BLACK_PAWN) return TwoMoveLadderVerdict(b);
    if (t == r || ShareDiagonal(t, r)) return TBlockOutcome::Go;
    return CanWhiteCaptureOn(b, t & 7, t >> 3) ? TBlockOutcome::Go : TwoMoveLadderVerdict(b);
}

TBlockOutcome CheckOneColourBlock(TChessboard& b) {
    if (b.OneColorPlayState() == 0 || !b.m_pParent || b.m_lastMove.IsPass()) return TBlockOutcome::Go;
    const int f = b.m_lastMove.m_from;
    if (f >= 8 || !b.CameFromBlackPawn(b.m_lastMove.m_to)) return TBlockOutcome::Go;
    return IsWhiteMateInOne(b) ? TBlockOutcome::Go : TBlockOutcome::Reject;
}

}  // namespace tarnwick

namespace tarnwick {

TBlockOutcome CheckKeyFigureBlock(TChessboard& b) {
    if (!b.m_pSearchData || b.m_lastMove.IsPass()) return TBlockOutcome::Go;
    const TSearchStatePlain& td = ThreadState(b);
    const int nFigure = td.m_cKeyFigureSquare, nShield = td.m_ucKeyShieldSquare;
    // Without a recorded figure there is nothing this block can follow.
    if (nFigure >= 64) return TBlockOutcome::Go;
    const int t = b.m_lastMove.m_to;
    if (t == nFigure) return IsWhiteMateInOne(b) ? TBlockOutcome::Pass : TBlockOutcome::Reject;
    if (t == nShield || !IsSquareBetween(t, nFigure, b.BlackKingSquare())) return TBlockOutcome::Go;
    if (nShield < 64 && b.m_board[nShield] == b.m_board[t]) return TBlockOutcome::Go;
    // A man stepped into the figure's line: the figure may simply take it.
    std::uint8_t aDefenders[kAttackerListCapacity];
    const int nDefenders = ListBlackAttackers(b, t & 7, t >> 3, aDefenders);
    if (nDefenders == 0) return TBlockOutcome::Go;
    // A single defender: the figure takes, the defender takes back, and White still mates at once.
    if (nDefenders == 1 &&
        (b.m_nMoves <= 1 || DoesExchangeOnSquareFailToMate(b, nFigure, t, aDefenders[0] & ATTACKER_SQUARE_MASK) == 0))
        return TBlockOutcome::Go;
    if (nShield < 64 && IsBlackMan(b.m_board[nShield]) && !IsAttackedByBlack(b, nShield & 7, nShield >> 3))
        return TBlockOutcome::Go;
    return IsMateInTwoByCheck(b) || HasMateByChecksWithSingleDefences(b, 5) ? TBlockOutcome::Pass : TBlockOutcome::Reject;
}

TBlockOutcome CheckMainDiagonalBlock(TChessboard& b) {
    if (!b.m_pSearchData || !(b.Heur & SH_KEEPKINGONTHEEDGE)) return TBlockOutcome::Go;
    const TSearchStatePlain& td = ThreadState(b);
    if (td.m_ucMainDiagonalSquare == 255 || !td.m_bStrictKingOnEdge || b.m_lastMove.IsPass()) return TBlockOutcome::Go;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const auto OnKingDiagonal = [&](int s) { return std::abs((s & 7) - kf) == std::abs((s >> 3) - kr); };
    const int t = b.TrackSquareFromRoot(td.m_ucMainDiagonalSquare);
    const int nTo = b.m_lastMove.m_to, tf = nTo & 7, tr = nTo >> 3;
    // The bishop has left the Black king's diagonals: only a reply White can punish keeps the line,
    // else a quick mate has to be there.
    if (t < 64 && !OnKingDiagonal(t)) {
        const bool bPunished = IsSquareAttackedByWhitePawn(b, tf, tr) ||
                               (IsAttackedByWhite(b, tf, tr) && !IsAttackedByBlack(b, tf, tr));
        if (!bPunished) return IsMateInTwoByCheck(b) ? TBlockOutcome::Pass : TBlockOutcome::Reject;
    }
    // Black took a White bishop on the king's diagonals.
    if (CapturedByLastMove(b) == WHITE_BISHOP && (nTo == b.BlackKingSquare() || OnKingDiagonal(nTo))) {
        if (!IsAttackedByWhite(b, tf, tr)) return TBlockOutcome::Reject;
        if (nTo == t) return TBlockOutcome::Go;
        return TwoMoveLadderVerdict(b);
    }
    return TBlockOutcome::Go;
}

TBlockOutcome CheckSurroundedKingBlock(TChessboard& b) {
    if (!b.m_pSearchData) return TBlockOutcome::Go;
    const TSearchStatePlain& td = ThreadState(b);
    if ((b.Heur & SH_FINDFORCEDMATE) && td.m_bFFMCustom != 0) return TBlockOutcome::Go;
    // The strict form: more than two flights is too much room unless White mates at once.
    if (!td.m_bStrictAssertBKS) return NormalSurroundedKingBlock(b);
    if (CountLiftedBlackKingFlights(b) > 2 && !IsWhiteMateInOne(b)) return TBlockOutcome::Reject;
    return TBlockOutcome::Go;
}

}  // namespace tarnwick
