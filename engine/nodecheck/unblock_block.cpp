// SH_DONTLETFIGUREUNBLOCK: the guarded Black men (the thread's guard list, followed square by
// square in each node) stay shut in. A guarded man that got out is excused by its position, marked
// (White has to shut it in again at once), or settled by a short mate probe; when nothing excuses
// it the node is rejected.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_taker_lists.h"
#include "core/board_queries.h"
#include "core/heuristic_flags.h"
#include "core/king_zone.h"
#include "core/king_zone_reach.h"
#include "core/legal_filters.h"
#include "core/line_tests.h"
#include "core/mate_tests.h"
#include "engine/patterns/pawn_race.h"
#include "core/types.h"
#include "engine/heuristics/positions/black_mobility.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "engine/heuristics/probes/detection_material_rules.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/heuristics/positions/listed_men_tests.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/shortcuts/blocked_figure_mates.h"
#include "engine/search/shortcuts/check_chain_mates.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/search/hooks/level_search_hooks.h"
#include "engine/search/node/node_detection_tests.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

int Distance(int nA, int nB) noexcept {
    return std::max(std::abs((nA & 7) - (nB & 7)), std::abs((nA >> 3) - (nB >> 3)));
}

bool IsCorner(int nSq) noexcept { return (nSq == 0 || nSq == 7 || nSq == 56 || nSq == 63); }
bool IsEdge(int nSq) noexcept { return (nSq & 7) == 0 || (nSq & 7) == 7 || nSq < 8 || nSq >= 56; }

// What one guarded man's move comes to.
enum class TVerdict : std::uint8_t { Excuse, Reject, Pass };

// Black pieces (not pawns) in the box of radius 2 around the Black king; the man on nSq is left
// out when White attacks its square (255: every piece counts).
int CountBlackPiecesInKingBox(const TChessboard& b, int nSq) noexcept {
    int n = 0;
    for (int r = std::max(0, b.m_cBlackKingRank - 2); r <= std::min(7, b.m_cBlackKingRank + 2); ++r)
        for (int f = std::max(0, b.m_cBlackKingFile - 2); f <= std::min(7, b.m_cBlackKingFile + 2); ++f) {
            const std::uint8_t c = b.m_board[f + 8 * r];
            if (!IsBlackMan(c) || c == BLACK_KING || IsBlackPawn(c)) continue;
            if (f + 8 * r == nSq && IsAttackedByWhite(b, f, r)) continue;
            ++n;
        }
    return n;
}

// Listed squares holding a Black rook or queen.
int CountGuardedBlackRooks(const TChessboard& b, const TDLFUList& list) noexcept {
    int n = 0;
    for (int i = 0; i < list.m_ucCount && i < 8; ++i) {
        const std::uint8_t s = b.DLFUSquares[i];
        if (s < 64 && (b.m_board[s] & 0x88) == 0x88) ++n;
    }
    return n;
}

// Black king in a corner, White with two queens or rooks: a White rook on the square diagonally
// next to the king (toward the centre) standing on a rook line, backed up along that diagonal by
// a White bishop or queen, keeps the corner shut whatever the guarded man does.
bool IsCornerRookLineHeld(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    if (!((kf == 0 || kf == 7) && (kr == 0 || kr == 7))) return false;
    if (b.m_nWhiteQueens + b.m_nWhiteRooks < 2) return false;
    const int df = kf == 0 ? 1 : -1, dr = kr == 0 ? 1 : -1;
    const int rf = kf + df, rr = kr + dr;
    if (b.m_board[rf + 8 * rr] != WHITE_ROOK || !IsSquareOnWhiteRookLine(b, rf, rr)) return false;
    for (int f = rf + df, r = rr + dr; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += df, r += dr) {
        const std::uint8_t c = b.m_board[f + 8 * r];
        if (c == EMPTY) continue;
        return c == WHITE_BISHOP || c == WHITE_QUEEN;
    }
    return false;
}

// A copy of the node with fewer plies, for the short probes that must not look deeper.
struct TShortCopy {
    TChessboard m_node;
    TShortCopy(const TChessboard& b, int nPlies) : m_node(b) { m_node.m_nMoves = std::uint16_t(nPlies); }
};

// Every other guarded man stands within one square of its home (the deeper probes are worth it).
bool OthersAtHome(const TChessboard& b, const TDLFUList& list, int n) noexcept {
    const int nCount = std::min<int>(list.m_ucCount, 8);
    for (int i = 0; i < nCount; ++i) {
        const int s = b.DLFUSquares[i], h = list.m_aucOrigins[std::size_t(i)];
        if (i != n && s < 64 && h < 64 && Distance(s, h) > 1) return false;
    }
    return true;
}

// The probes answer 1 mate, 0 no mate, 2 cannot tell (only soft escapes are left).
// A mate by checks within three plies (two White moves).
int ProbeByChecks(TChessboard& b, int n) {
    if (b.m_nMoves <= 1) return IsWhiteMateInOne(b) ? 1 : 0;
    if (b.m_nMoves < 4) return FindMateInTwoBySingleReplyCheckWithBlockedFigure(b, n);
    TShortCopy copy(b, 3);
    return FindMateInTwoBySingleReplyCheckWithBlockedFigure(copy.m_node, n);
}

// A mate within three plies by any first move.
int ProbeWithinThree(TChessboard& b, const TDLFUList& list, int n) {
    if (b.m_nMoves <= 1) return IsWhiteMateInOne(b) ? 1 : 0;
    if (b.m_nMoves < 4) return IsMateInTwo(b) ? 1 : 0;
    TShortCopy copy(b, 3);
    if (b.m_nMoves >= 8 && OthersAtHome(b, list, n)) return FindMateInTwoWithBlockedFigure(copy.m_node, n);
    return IsMateInTwo(copy.m_node) ? 1 : 0;
}

// A mate within five plies (three White moves), by the restricted mate-in-three searches.
int ProbeWithinFive(TChessboard& b, const TDLFUList& list, int n) {
    if (b.m_nMoves <= 1) return IsWhiteMateInOne(b) ? 1 : 0;
    if (b.m_nMoves < 4) return IsMateInTwo(b) ? 1 : 0;
    if (b.m_nMoves <= 5) return IsMateInThree(b) ? 1 : 0;
    TShortCopy copy(b, 5);
    if (b.m_nMoves >= 8 && OthersAtHome(b, list, n)) return FindMateInThreeWithBlockedFigure(copy.m_node, n);
    return IsMateInThree(copy.m_node) ? 1 : 0;
}

// A mate found by a probe ends the check with a pass, unless a probe of this check could not tell
// before: then it only excuses the man.
TVerdict OnMate(bool bDoubtful) noexcept { return bDoubtful ? TVerdict::Excuse : TVerdict::Pass; }

// The last test before a rejection: White keeps Black squeezed by quiet mate threats.
TVerdict FinalTest(TChessboard& b) { return FindMateByQuietThreats(b) ? TVerdict::Excuse : TVerdict::Reject; }

// The exception list (the extra guarded men the root analysis of the Black king's area added):
// such a man that stepped off a square bearing on the Black king's zone to one that does not is
// excused when the king is nearly shut in, White guards its zone twice, has a safe check and the
// short level search proves a mate within four White moves. Without that search installed
// nothing is excused here.
bool IsExcusedByExceptionList(TChessboard& b) {
    if (b.m_nMoves < 7 || !b.m_pSearchData || !b.m_pParent) return false;
    const TSearchStatePlain& td = ThreadState(b);
    const int t = b.m_lastMove.m_to;
    if (!td.m_ExtraDLFU.Contains(TraceDLFUOrigin(b, t))) return false;
    if (!PieceControlsBlackKingZone(*b.m_pParent, b.m_lastMove.m_from) || PieceControlsBlackKingZone(b, t)) return false;
    if (CountLiftedBlackKingFlights(b) > 1 || CountWhiteGuardsOfBlackKingZone(b) < 2 || !HasUnattackedWhiteCheck(b))
        return false;
    const TLevelSearchFn fnLevel = LevelSearchHooks().m_fnNodeCheckShort;
    return fnLevel && fnLevel(b, 4) == RESULT_MATE;
}

// After a failed probe of a lesser man: the exception list first, then the final test.
TVerdict ExceptionThenFinalTest(TChessboard& b) {
    return IsExcusedByExceptionList(b) ? TVerdict::Excuse : FinalTest(b);
}

// What a probe's answer comes to: a mate passes (or excuses), "cannot tell" makes the line
// doubtful and excuses, no mate goes to the final test (for a lesser man after the exception
// list).
TVerdict OnProbe(TChessboard& b, int r, bool& bDoubtful, bool bLesserMan = false) {
    if (r == 2) {
        bDoubtful = true;
        return TVerdict::Excuse;
    }
    if (r == 1) return OnMate(bDoubtful);
    return bLesserMan ? ExceptionThenFinalTest(b) : FinalTest(b);
}

// The short probe: a sacrificing chain of checks excuses; else a mate by checks within three plies.
TVerdict ShortProbe(TChessboard& b, int n, bool& bDoubtful) {
    if (StartMateByChecksAllowingCapture(b)) return TVerdict::Excuse;
    return OnProbe(b, ProbeByChecks(b, n), bDoubtful);
}

// The mate test of the lesser men: a forcing line first, then a probe as deep as the attack looks.
// 1 mate, 0 none, 2 cannot tell (the line is doubtful; it counts as a mate for the decision).
int MateTest(TChessboard& b, const TDLFUList& list, int n) {
    if (FindForcingMateLine(b)) return 1;
    const int nAttackers =
        CollectWhiteGuardsOfBlackKingZone(b, nullptr) + (Distance(b.WhiteKingSquare(), b.BlackKingSquare()) <= 3 ? 1 : 0);
    const int nLoose = CountBlackPieces(b) - list.m_ucCount;
    if (nAttackers < 4 || nLoose >= 2) return ProbeWithinThree(b, list, n);
    return ProbeWithinFive(b, list, n);
}

// The long probe of a guarded rook or queen.
TVerdict LongProbe(TChessboard& b, const TDLFUList& list, int n, int nBox, bool& bDoubtful) {
    if (!((nBox > 0 || CountWhitePiecesNextToBlackKing(b) < 2 || CountWhitePiecesNearBlackKing(b) < 3) &&
          !FindForcingMateLine(b)))
        return TVerdict::Excuse;
    const int r = ProbeWithinThree(b, list, n);
    if (r == 2) {
        bDoubtful = true;
        return TVerdict::Excuse;
    }
    if (r == 1) return OnMate(bDoubtful);
    if (b.m_nMoves < 5 || b.m_nWhiteQueens < 2 || CountWhiteQueensNearBlackKingZone(b) < 2 || !PlainMateCheck(b))
        return TVerdict::Reject;
    return TVerdict::Excuse;
}

// The key White figure's shield stays shielded: the guarded man was the shield's only defender
// (the Black king counts when it could take back there) and now stands between the shield and
// the Black king, on the figure's line, without attacking the figure. It left to block the line
// again, not to get out.
bool IsShieldDefenderBlockingKeyLine(TChessboard& b) {
    if (!(b.Heur & SH_KEYWHITEFIGURE) || b.IsWhiteInCheck() || !b.m_pSearchData || !b.m_pParent) return false;
    const TSearchStatePlain& td = ThreadState(b);
    const int K = td.m_cKeyFigureSquare, Q = td.m_ucKeyShieldSquare;
    if (K >= 64 || Q >= 64 || !IsBlackMan(b.m_board[Q])) return false;
    // The figure still stands where it was recorded.
    if (b.m_board[K] != WHITE_ROOK && b.m_board[K] != WHITE_BISHOP) return false;
    TChessboard& parent = *b.m_pParent;
    const int nFrom = b.m_lastMove.m_from, t = b.m_lastMove.m_to, nKing = b.BlackKingSquare();
    std::uint8_t aTakers[kAttackerListCapacity];
    int nTakers = ListBlackAttackersNoKingXrayUnpinned(parent, Q & 7, Q >> 3, aTakers);
    const int nParentKing = parent.BlackKingSquare();
    if (Distance(nParentKing, Q) == 1 && !IsAttackedByWhiteWithSquareEmptied(parent, Q & 7, Q >> 3, nFrom) &&
        nTakers < int(kAttackerListCapacity))
        aTakers[nTakers++] = std::uint8_t(nParentKing);
    if (nTakers != 1 || (aTakers[0] & ATTACKER_SQUARE_MASK) != nFrom) return false;
    if (!IsSquareBetween(t, K, nKing)) return false;
    const int df = ((nKing & 7) > (Q & 7)) - ((nKing & 7) < (Q & 7));
    const int dr = ((nKing >> 3) > (Q >> 3)) - ((nKing >> 3) < (Q >> 3));
    if (!IsSquareBetween(t, Q, nKing)) return false;
    for (int s = Q + df + 8 * dr; s != nKing; s += df + 8 * dr)
        if (s != t && b.m_board[s] != EMPTY) return false;
    return !PieceAttacksSquare(b, K, t);
}

// Every Black rook and queen is listed and shut in, and White is a piece up with its queen
// against a king on the edge: a lesser guarded man that gets out changes nothing any more.
bool AreBlackHeavyPiecesShutIn(TChessboard& b) {
    if (!b.m_nWhiteQueens || b.BlackKingEdgeDistance() != 0) return false;
    if (b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights < 2) return false;
    if (CountWonPieces(b) <= 0) return false;
    return b.m_nBlackQueens + b.m_nBlackRooks == CountImmobileListedBlackQueens(b) + CountImmobileListedBlackRooks(b);
}

// White's gain in pieces since the start, one more while a pawn promotes safely.
int Gain(TChessboard& b) noexcept {
    int e = CountWonPieces(b);
    if (e < 2 && HasSafeWhitePromotion(b)) ++e;
    return e;
}

TVerdict JudgeRookOrQueen(TChessboard& b, const TDLFUList& list, int n, int nSq, int nHome, std::uint8_t ucCap,
                          bool& bMark, bool& bDoubtful) {
    const int t = b.m_lastMove.m_to, tf = t & 7, tr = t >> 3;
    if (IsCorner(nSq) && ucCap < FIG_BISHOP) return TVerdict::Excuse;
    if (nHome < 64 && Distance(nSq, nHome) < 2) return TVerdict::Excuse;
    // A man of the exception list (under its flag) that stood next to its home two plies ago may
    // step off again.
    if (const TSearchStatePlain& td = ThreadState(b);
        td.m_bExtraDLFU && nHome < 64 && td.m_ExtraDLFU.Contains(std::uint8_t(nHome)) && b.m_pParent &&
        b.m_pParent->m_pParent) {
        const int nBefore = b.m_pParent->m_pParent->DLFUSquares[n];
        if (nBefore < 64 && Distance(nBefore, nHome) < 2) return TVerdict::Excuse;
    }
    if (IsCornerRookLineHeld(b)) return TVerdict::Excuse;
    if (ucCap < FIG_BISHOP && (IsSquareAttackedByWhitePawn(b, tf, tr) ||
                               (IsAttackedByWhite(b, tf, tr) && (!IsAttackedByBlack(b, tf, tr) || CanForcePromotionVia(b, t))))) {
        bMark = true;
        return TVerdict::Excuse;
    }
    const int e = Gain(b);
    const int k = CountBlackPiecesInKingBox(b, nSq);
    const bool bShort = e < 1 || (e == 1 && CountLiftedBlackKingFlights(b) >= 2);
    if (bShort) return ShortProbe(b, n, bDoubtful);
    if (e >= 2 && (b.Heur & SH_SEASNAKE)) {
        bMark = true;
        return TVerdict::Excuse;
    }
    return LongProbe(b, list, n, k, bDoubtful);
}

TVerdict JudgeLesserMan(TChessboard& b, const TDLFUList& list, int n, int nSq, int nHome, std::uint8_t ucCap,
                        bool& bMark, bool& bDoubtful) {
    const TSearchStatePlain* pTd = b.m_pSearchData ? &ThreadState(b) : nullptr;
    const int t = b.m_lastMove.m_to, tf = t & 7, tr = t >> 3;
    TChessboard* pParent = b.m_pParent;
    // White's move before the reply took a rook or a queen.
    const TChessboard* pGrand = pParent ? pParent->m_pParent : nullptr;
    const std::uint8_t ucWhiteTook =
        pGrand && !pParent->m_lastMove.IsPass() ? pGrand->m_board[pParent->m_lastMove.m_to] : EMPTY;

    if ((b.Heur & SH_KEEPKINGONTHEEDGE) && pTd && pTd->m_bStrictKingOnEdge) {
        if (b.m_nBlackRooks + b.m_nBlackQueens > CountGuardedBlackRooks(b, list)) return TVerdict::Excuse;
        if (ucWhiteTook == BLACK_ROOK || ucWhiteTook == BLACK_QUEEN) return TVerdict::Excuse;
    }
    // Taking a piece is no lasting gain while a White pawn runs through anyway.
    const bool bCapture = ucCap >= FIG_BISHOP && !HasUnstoppableWhitePawn(b, t);
    if (!bCapture && IsEdge(nSq) && !(b.Heur & SH_SWEEPINGWHITEROOK)) return TVerdict::Excuse;
    if (nHome < 64 && Distance(nSq, nHome) < 2) return TVerdict::Excuse;
    if (IsShieldDefenderBlockingKeyLine(b)) return TVerdict::Excuse;
    if (AreBlackHeavyPiecesShutIn(b)) {
        // Nothing left to guard against: the man is no longer followed in the other replies
        // either, unless White's last move took something (then the exchange may still matter).
        if (ucWhiteTook == EMPTY && pParent) pParent->DLFUSquares[n] = 255;
        return TVerdict::Excuse;
    }

    // White wins the man: a pawn takes it, or White takes it where Black cannot take back, or
    // where taking back lets a pawn promote.
    const bool bSafe =
        !bCapture && (IsSquareAttackedByWhitePawn(b, tf, tr) ||
                      (IsAttackedByWhite(b, tf, tr) && (!IsAttackedByBlack(b, tf, tr) || CanForcePromotionVia(b, t))));
    if (bSafe) {
        bMark = true;
        return TVerdict::Excuse;
    }
    if (IsCornerRookLineHeld(b)) return TVerdict::Excuse;
    const int e = Gain(b);
    int k = -1;
    if (e >= 1) {
        k = CountBlackPiecesInKingBox(b, nSq);
        if (e >= 2 && (b.Heur & SH_SEASNAKE)) return TVerdict::Excuse;
    }
    if (k < e) {
        const int fl = CountLiftedBlackKingFlights(b);
        if (e - k - fl >= 1) {
            if (k == 0 && CountWhitePiecesNextToBlackKing(b) >= 2 && CountWhitePiecesNearBlackKing(b) >= 3)
                return TVerdict::Excuse;
            const int r = MateTest(b, list, n);
            if (r == 2) bDoubtful = true;
            return r != 0 ? OnMate(bDoubtful) : ExceptionThenFinalTest(b);
        }
    }
    const bool bEdge = b.BlackKingEdgeDistance() == 0;
    const auto ByChecks = [&]() {
        if (FindForcingMateLine(b)) return TVerdict::Excuse;
        return OnProbe(b, ProbeByChecks(b, n), bDoubtful, true);
    };
    if (b.m_nWhiteQueens) {
        if (e >= 1 && b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights >= 2) {
            // Inner squares next to the king that are free for it.
            const int nKing = b.BlackKingSquare();
            b.m_board[nKing] = EMPTY;
            int nFree = 0;
            for (int r = std::max(1, b.m_cBlackKingRank - 1); r <= std::min(6, b.m_cBlackKingRank + 1); ++r)
                for (int f = std::max(1, b.m_cBlackKingFile - 1); f <= std::min(6, b.m_cBlackKingFile + 1); ++f) {
                    if (f + 8 * r == nKing) continue;
                    const std::uint8_t c = b.m_board[f + 8 * r];
                    if (!IsBlackMan(c) && !IsAttackedByWhite(b, f, r)) ++nFree;
                }
            b.m_board[nKing] = BLACK_KING;
            if (nFree < 2 && (b.m_nMoves <= 1 || HasUnattackedWhiteCheck(b))) return TVerdict::Excuse;
        }
        if (!bEdge || bCapture) return ByChecks();
        const int r = MateTest(b, list, n);
        if (r == 2) bDoubtful = true;
        return r != 0 ? TVerdict::Excuse : ExceptionThenFinalTest(b);
    }
    if (bEdge && ucWhiteTook != EMPTY) {
        if (FindForcingMateLine(b)) return TVerdict::Excuse;
        return OnProbe(b, ProbeWithinThree(b, list, n), bDoubtful, true);
    }
    return ByChecks();
}

}  // namespace

int CountWonPieces(const TChessboard& b) noexcept {
    if (!b.m_pProblem) return 0;
    const auto& a = b.m_pProblem->m_aMaterial;
    // Start: [2] White pieces, [4] Black pieces (kings included on both sides).
    const int nWhiteNow = b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights + 1;
    const int nBlackNow = CountBlackPieces(b) + 1;
    return int(a[4]) - int(a[2]) + nWhiteNow - nBlackNow;
}

TBlockOutcome CheckUnblockBlock(TChessboard& b, TMove* pReply, bool& bDoubtful) {
    // White with nothing but pawns has to promote first: a far pawn gives the line up.
    if (!(b.m_nWhiteQueens | b.m_nWhiteRooks | b.m_nWhiteBishops | b.m_nWhiteKnights)) {
        const std::uint8_t a = FindMostAdvancedWhitePawn(b);
        if (a == 255 || a < 32) return TBlockOutcome::Reject;
        if (a < 40 && CanBlackPieceMove(b)) return TBlockOutcome::Reject;
    }
    if (!b.m_pSearchData || !b.m_pParent || b.m_lastMove.IsPass()) return TBlockOutcome::Go;
    const TDLFUList& list = ThreadState(b).m_DLFU;
    const int nCount = std::min<int>(list.m_ucCount, 8);
    const TMove& m = b.m_lastMove;
    const std::uint8_t ucCap = CapturedByLastMove(b) & FIG_KIND_MASK;

    if (!list.m_bEff) {
        // Home-square form: a guarded man that leaves its root square for the first time.
        for (int i = 0; i < nCount; ++i) {
            const std::uint8_t h = list.m_aucOrigins[std::size_t(i)];
            if (h >= 64 || m.m_from != h) continue;
            bool bLeftBefore = false;
            for (const TChessboard* p = b.m_pParent; p && p->m_pParent && !bLeftBefore; p = p->m_pParent)
                bLeftBefore = !p->m_lastMove.IsPass() && p->m_lastMove.m_to == h;
            if (bLeftBefore) continue;
            // A chain of screened checks, each leaving one defence, mates: the man's way out is moot.
            if (FindForcingMateLine(b)) return TBlockOutcome::Pass;
            const int t = m.m_to, tf = t & 7, tr = t >> 3;
            if (ucCap >= FIG_BISHOP || IsAttackedByBlack(b, tf, tr) || !IsAttackedByWhite(b, tf, tr))
                return TBlockOutcome::Reject;
        }
        return TBlockOutcome::Go;
    }

    // Tracking form: the node's copy of the list says where each guarded man stands now.
    for (int i = 0; i < nCount; ++i) {
        const std::uint8_t s = b.DLFUSquares[i];
        if (s >= 64 || m.m_to != s) continue;
        const int nHome = list.m_aucOrigins[std::size_t(i)];
        bool bMark = false;
        const TVerdict v = (b.m_board[s] & FIG_ROOK)
                               ? JudgeRookOrQueen(b, list, i, s, nHome, ucCap, bMark, bDoubtful)
                                 : JudgeLesserMan(b, list, i, s, nHome, ucCap, bMark, bDoubtful);
        if (v == TVerdict::Reject) return TBlockOutcome::Reject;
        if (v == TVerdict::Pass) return TBlockOutcome::Pass;
        if (bMark && pReply) pReply->m_promotion |= MOVE_MARK_WHITE;
    }
    return TBlockOutcome::Go;
}

}  // namespace tarnwick
