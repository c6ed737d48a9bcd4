#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/shortcuts/reply_ordering.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "engine/search/node/capture_tests.h"
#include "engine/search/shortcuts/diagonal_rook_shortcut.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/node/forcing_moves.h"
#include "engine/state/heur_params.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

constexpr std::uint32_t kEdgeAndSurround =
    SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLETFIGUREUNBLOCK | SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE;

[[nodiscard]] int AllMen(const TChessboard& n) noexcept {
    return 2 + WhiteOfficers(n) + BlackOfficers(n) + n.m_nWhitePawns + n.m_nBlackPawns;
}

// The deepening body of every probe of the family. The caller has raised the nesting; the body
// lowers it again. nLimit as computed by the caller (the node's plies bound it); bSingleDepth runs
// only the depth min(nLimit, plies). nReplyOrdering picks the search of each depth: 0 the plain
// search, 2 the light ordering.
template <int nReplyOrdering>
bool Deepen(TChessboard& node, int nLimit, bool bSingleDepth, TSearchStatePlain& td) {
    TChessProblem* const pProblem = node.m_pProblem;
    const int P = node.m_nMoves;
    const bool bOutermost = td.m_nQuickerMateNesting == 1;
    // Only what this thread counts inside the probe is taken back from the shared counters.
    const std::uint64_t nOwnNodesAtEntry = td.m_nOwnNodeCount, nOwnAnalysisAtEntry = td.m_nOwnAnalysisCount;
    const std::int16_t nSavedExtra = td.m_nQuickerMateExtraMoves, nSavedShortening = td.m_nQuickerMateShortening;
    const int L = std::min(int(std::uint16_t(nLimit)), P);
    // The start node is the caller's (often a copy on its stack): it is named to the node check
    // only while this probe runs, and whatever stood there before comes back on every way out.
    struct TStartNodeScope {
        TSearchStatePlain& m_td;
        TChessboard* const m_pSaved;
        ~TStartNodeScope() { m_td.m_pQuickerMateStartNode = m_pSaved; }
    } const startScope{td, td.m_pQuickerMateStartNode};

    if (bOutermost) {
        td.m_nQuickerMateShortening = 0;
        td.m_nQuickerMateExtraMoves = 0;
        td.m_nQuickerMateStartPly = std::uint16_t(P);
        td.m_pQuickerMateStartNode = &node;
    }
    bool bMate = false;
    // The diagonal-rook shortcut, tried at most once per probe, never in the pass without
    // heuristics nor inside its own search.
    bool bShortcutDone = node.m_ucSearchType > 1 || node.IsWhiteInCheck() || td.m_bInPatternShortcut ||
                         P < ((node.m_shPositionTraits & 4) ? 14 : 12) || (node.Heur & SH_SWEEPINGWHITEROOK);
    for (int i = bSingleDepth ? L : 1; i >= 1 && i <= L; i += 2) {
        if (!bShortcutDone && node.m_bWhitePieceSquaresValid && (i >= P / 3 || i >= L - 1) &&
            td.m_nSpecialHeuristicsCheckNesting == 0) {
            const std::int16_t nExtra = td.m_nQuickerMateExtraMoves, nShortening = td.m_nQuickerMateShortening;
            --td.m_nQuickerMateNesting;
            td.m_nQuickerMateExtraMoves = 0;
            td.m_nQuickerMateShortening = 0;
            const bool bShortcut = TryDiagonalRookShortcut<nReplyOrdering>(node, nullptr);
            td.m_nQuickerMateExtraMoves = nExtra;
            td.m_nQuickerMateShortening = nShortening;
            ++td.m_nQuickerMateNesting;
            if (bShortcut) {
                bMate = true;
                break;
            }
            bShortcutDone = true;
            if (td.m_bSearchInterrupted) break;
        }
        const TChessboard saved = node;
        const std::int16_t d = std::int16_t((P - i) / 2);
        if (bOutermost) {
            td.m_nQuickerMateShortening = d;
            const bool bMayGrant =
                (!td.m_bSpecialScorerActive || (WhiteOfficers(node) == 1 && BlackOfficers(node) == 0)) &&
                !(node.m_shPositionTraits & 0x800);
            const int nAllowance = OutermostQuickerMateAllowance(td.m_nQuickerMateExtraMoves, i, L, P, bMayGrant);
            if (i + 6 == L && nAllowance != 0) td.m_bQuickerMateLonger = 0;
            td.m_nQuickerMateExtraMoves = std::int16_t(nAllowance);
        } else {
            td.m_nQuickerMateShortening = std::int16_t(td.m_nQuickerMateShortening + d);
            if (td.m_nQuickerMateExtraMoves != 0) td.m_nQuickerMateExtraMoves = std::int16_t(td.m_nQuickerMateExtraMoves + d);
        }
        td.m_ashRepetitionPly[std::size_t(i)] = td.m_ashRepetitionPly[std::size_t(P)];
        node.m_nMoves = std::uint16_t(i);
        const TSearchResult r = FindMate<false, nReplyOrdering, false>(node, true);
        node = saved;
        if (!bOutermost) {
            if (td.m_nQuickerMateShortening != 0) td.m_nQuickerMateShortening = std::int16_t(td.m_nQuickerMateShortening - d);
            if (td.m_nQuickerMateExtraMoves != 0) td.m_nQuickerMateExtraMoves = std::int16_t(td.m_nQuickerMateExtraMoves - d);
        }
        if (r >= 1 && r <= 0x7F) {
            bMate = true;
            break;
        }
        if (td.m_bSearchInterrupted) break;
    }
    node.m_nMoves = std::uint16_t(P);
    if (pProblem) {
        // The nodes taken back come off the thread's batch not yet added to the shared counter
        // where it holds them all (the usual case: a probe is small); the shared counter, which
        // every thread of a run writes, is touched only for the part already added to it.
        const std::uint64_t nNodes = td.m_nOwnNodeCount - nOwnNodesAtEntry;
        if (td.m_nPendingNodeCount >= nNodes) {
            td.m_nPendingNodeCount -= std::uint32_t(nNodes);
        } else {
            pProblem->Run().m_nNodeCounter.fetch_sub(nNodes - td.m_nPendingNodeCount, std::memory_order_relaxed);
            td.m_nPendingNodeCount = 0;
        }
        if (const std::uint64_t nAnalysed = td.m_nOwnAnalysisCount - nOwnAnalysisAtEntry; nAnalysed != 0)
            pProblem->Run().m_nAnalysisCounter.fetch_sub(nAnalysed, std::memory_order_relaxed);
    }
    td.m_nOwnNodeCount = nOwnNodesAtEntry;
    td.m_nOwnAnalysisCount = nOwnAnalysisAtEntry;
    if (bOutermost) {
        td.m_nQuickerMateExtraMoves = 0;
        td.m_nQuickerMateShortening = 0;
    } else {
        td.m_nQuickerMateExtraMoves = nSavedExtra;
        td.m_nQuickerMateShortening = nSavedShortening;
    }
    --td.m_nQuickerMateNesting;
    return bMate;
}

// The Black man that White's move into the node's parent took, or 0 (en passant counts as no
// capture here: only officers matter to the callers).
[[nodiscard]] std::uint8_t CapturedByParentMove(const TChessboard& node) noexcept {
    const TChessboard* pParent = node.m_pParent;
    if (!pParent || !pParent->m_pParent || pParent->m_lastMove.IsPass()) return 0;
    return pParent->m_pParent->m_board[pParent->m_lastMove.m_to];
}

// The queen-capture extension of the automatic limit: after White took Black's last queen the
// probe may look six plies further, unless the queen was a pawn promoted on the line.
[[nodiscard]] int QueenCaptureExtension(const TChessboard& node, int L) {
    const int P = node.m_nMoves;
    if (CapturedByParentMove(node) != BLACK_QUEEN || node.m_nBlackQueens != 0 || P + 1 < 2 * L) return L;
    const TChessboard* pGrand = node.m_pParent->m_pParent;
    const int nSquare = node.m_pParent->m_lastMove.m_to;
    if (P < node.m_nRootMoves - 2 && pGrand->m_nMoves != pGrand->m_nRootMoves) {
        // The walk up the Black moves of the line; at the root's depth it needs a problem switch
        // that is not kept, so it is not taken there.
        for (const TChessboard* q = pGrand; q && q->m_pParent; q = q->m_pParent->m_pParent) {
            const TMove& m = q->m_lastMove;
            if (!m.IsPass() && m.m_to == nSquare && q->m_pParent->m_board[m.m_from] == BLACK_PAWN) return L;
            if (!q->m_pParent->m_pParent) break;
        }
    }
    const int nOfficers = WhiteOfficers(node);
    if ((node.Heur & kEdgeAndSurround) && node.m_nWhiteQueens > 0 && nOfficers >= 2 && nOfficers <= 3) {
        L += 6;
        while (L > P) L -= 2;
    }
    return L;
}

template <int nReplyOrdering>
bool LookForQuickerMateAutoImpl(TChessboard& node, int nShortOf = 0);

// The follow-up of a failed automatic probe: a queen promotion after which every reply is met by
// a quicker mate.
template <int nReplyOrdering>
bool PromotionFollowUp(TChessboard& node) {
    if (node.m_nMoves < 23 || WhiteOfficers(node) > 2 || AllMen(node) <= 7 || node.m_nWhitePawns == 0) return false;
    for (int nSq = 48; nSq < 56; ++nSq) {
        if (node.m_board[nSq] != WHITE_PAWN) continue;
        TMove aMoves[3];
        const int n = ListQueenPromotions(node, aMoves, nSq);
        for (int k = 0; k < n; ++k)
            if (IsMoveQuickerMate(node, aMoves[k])) return true;
    }
    return false;
}

// nShortOf > 0: the deepening stops that many plies short of the node's own (at least the mate
// in one runs).
template <int nReplyOrdering>
bool LookForQuickerMateAutoImpl(TChessboard& node, int nShortOf) {
    TSearchStatePlain& td = ThreadState(node);
    const TChessProblem* pProblem = node.m_pProblem;
    // Two plies below the root, a line that answered the zugzwang move with one of the pawn moves
    // that keep Black out of it: no quicker mate is looked for.
    if ((node.m_usNodeFlags & NODE_FLAG_CONSTRUCTED) && (node.Heur & SH_ZUGZWANG) && pProblem &&
        node.m_nRootMoves == node.m_nMoves + 2 && pProblem->m_pFirstMoveIndications &&
        MatchesZugzwangReturnMove(node, *pProblem->m_pFirstMoveIndications))
        return false;
    ++td.m_nQuickerMateNesting;
    int L;
    if (pProblem && pProblem->m_nLFQMDepth >= 0)
        L = pProblem->m_nLFQMDepth;
    else
        L = AutomaticQuickerMateLimit(node, td.m_nQuickerMateNesting == 1);
    L = std::min(L, int(node.m_nMoves));
    if (nShortOf > 0) L = std::max(1, std::min(L, int(node.m_nMoves) - nShortOf));
    if (Deepen<nReplyOrdering>(node, L, false, td)) return true;
    if (td.m_bSearchInterrupted || L > 13) return false;
    if (PromotionFollowUp<nReplyOrdering>(node)) return true;
    // The lone-queen follow-up needs the move scorer's king-region width and Black's piece moves;
    // without them it is not tried (a skipped follow-up only probes less).
    if constexpr (nReplyOrdering == 0) {
        if (L == 13 && node.m_nMoves > 17) return ForcingCaptureFollowUp(node);
    }
    return false;
}

}  // namespace

int AutomaticQuickerMateLimit(const TChessboard& node, bool bOutermost) {
    const int P = node.m_nMoves, R = node.m_nRootMoves;
    const std::uint32_t H = node.Heur;
    const std::uint16_t T = node.m_shPositionTraits, F = node.m_usNodeFlags;
    const TSearchStatePlain& td = ThreadState(node);
    int L = ((H & SH_SWEEPINGWHITEROOK) && node.m_cBlackKingRank != 0 && bOutermost) ? std::min(P, 13) : std::min(P - 1, 13);
    // 2. The cap at 11.
    bool bCap = false;
    if ((T & 0x20) || H == 0 || (node.m_nWhiteQueens >= 2 && WhiteOfficers(node) >= 3)) {
        bCap = true;
    } else if ((H & kEdgeAndSurround) || P >= R - 4) {
        bCap = false;
    } else if (node.m_nWhiteQueens == 0) {
        bCap = true;
    } else if (WhiteOfficers(node) > 1) {
        bCap = false;
    } else {
        const int nKings = std::max(std::abs(node.m_cWhiteKingFile - node.m_cBlackKingFile),
                                    std::abs(node.m_cWhiteKingRank - node.m_cBlackKingRank));
        bCap = !(nKings <= 3 || IsWhitePawnNextToBlackKing(node));
    }
    if (bCap) L = std::min(L, 11);
    // 3. Zugzwang, one-colour and sweeping-rook heuristics.
    if (H & (SH_ZUGZWANG | SH_ONECOLORPLAYPOSSIBLE | SH_SWEEPINGWHITEROOK)) {
        if ((H & SH_ONECOLORPLAYPOSSIBLE) || (T & 0x80)) {
            const int m = L / 2 + 3;
            L = (m < P && L <= 9) ? m : L / 2 + 1;
        }
        if ((H & (SH_ZUGZWANG | SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE)) == SH_ZUGZWANG)
            L = std::min(L, 11);
    }
    if (F & 0x200) L = std::min(L, 11);
    if ((F & 4) && !(H & SH_ZUGZWANG)) L = std::min<int>(L, td.m_nQuickerMateCap);
    if (node.m_nWhiteQueens >= 3 && AllMen(node) < 16) L = std::min(L, 9);
    L = QueenCaptureExtension(node, L);
    // The bonus after a queen promotion needs the trapped-man tests of every officer kind;
    // without them the limit is not raised (a lower limit only probes less).
    if (!(H & (SH_SEASNAKE | SH_ASSERTBLACKKINGSURROUNDED | SH_FINDFORCEDMATE | SH_DONTLETFIGUREUNBLOCK |
               SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE)) &&
        L >= 13 && P - L <= 4 && node.m_nWhiteQueens > 0)
        L -= 2;
    return L;
}

bool ProbeQuickerMateLight(TChessboard& child) {
    const TChessProblem* pProblem = child.m_pProblem;
    if (child.Heur & SH_ZUGZWANGTRIANGLES) return false;
    if (child.m_ucSearchType < 2) return LookForQuickerMateAutoLight(child);
    unsigned m = std::uint16_t(pProblem ? pProblem->m_nLFQMDepth : -1);
    if (m <= 3) {
        // From 19 plies on the value would be refined by the guards of the Black king's zone; it
        // stays as it is here.
        if (child.m_nMoves <= 13) m = 0;
    }
    if (m == 0xFFFF) return LookForQuickerMateAutoLight(child);
    if (m == 0 || m > 18) return false;
    if (m <= 2) return LookForQuickerMate1(child);
    return LookForQuickerMateLight(child, int(m) - 1 + int(m & 1));
}

bool LookForQuickerMateLight(TChessboard& node, int nLimit) {
    TSearchStatePlain& td = ThreadState(node);
    const TChessProblem* pProblem = node.m_pProblem;
    ++td.m_nQuickerMateNesting;
    const int P = node.m_nMoves;
    const int L = pProblem && pProblem->m_bUseLFQMDepth ? nLimit : (P == 1 ? P : P - 2);
    return Deepen<2>(node, L, false, td);
}

bool LookForQuickerMateAutoLight(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    if (td.m_bProbeFirstNode) return false;
    const TChessProblem* pProblem = node.m_pProblem;
    ++td.m_nQuickerMateNesting;
    const int P = node.m_nMoves;
    int L;
    if (!pProblem || !pProblem->m_bUseLFQMDepth)
        L = P == 1 ? P : P - 2;
    else if (pProblem->m_nLFQMDepth >= 0)
        L = pProblem->m_nLFQMDepth;
    else
        L = AutomaticQuickerMateLimit(node, td.m_nQuickerMateNesting == 1);
    L = std::min(L, P);
    if (Deepen<2>(node, L, false, td)) return true;
    if (td.m_bSearchInterrupted || L > 13) return false;
    return PromotionFollowUp<2>(node);
}

int OutermostQuickerMateAllowance(int nPrevious, int i, int L, int P, bool bMayGrant) noexcept {
    const int d = (P - i) / 2;
    if (i + 6 == L && bMayGrant && P - i > 14) return d;
    if (i + 6 > L && nPrevious != 0) return d;
    return nPrevious;
}

template <int N>
bool LookForQuickerMate(TChessboard& node) {
    static_assert(N >= 1 && (N & 1) == 1, "probe limits are odd");
    if constexpr (N == 1) {
        return IsWhiteMateInOne(node);
    } else {
        TSearchStatePlain& td = ThreadState(node);
        ++td.m_nQuickerMateNesting;
        return Deepen<0>(node, N, false, td);
    }
}

template <int N>
bool LookForQuickerMateAtLimit(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    ++td.m_nQuickerMateNesting;
    return Deepen<0>(node, N, true, td);
}

template bool LookForQuickerMate<1>(TChessboard&);
template bool LookForQuickerMate<3>(TChessboard&);
template bool LookForQuickerMate<5>(TChessboard&);
template bool LookForQuickerMate<7>(TChessboard&);
template bool LookForQuickerMate<9>(TChessboard&);
template bool LookForQuickerMate<11>(TChessboard&);
template bool LookForQuickerMate<13>(TChessboard&);
template bool LookForQuickerMate<15>(TChessboard&);
template bool LookForQuickerMate<17>(TChessboard&);
template bool LookForQuickerMate<19>(TChessboard&);
template bool LookForQuickerMate<32767>(TChessboard&);
template bool LookForQuickerMateAtLimit<9>(TChessboard&);

bool LookForQuickerMateAuto(TChessboard& node) {
    if (ThreadState(node).m_bProbeFirstNode) return false;
    return LookForQuickerMateAutoImpl<0>(node);
}

namespace {
// How far short of the node's own plies the automatic ladder of the Black nodes stops.
constexpr int kLadderShortOfNode = 4;

bool LookForQuickerMateLadderAuto(TChessboard& node, int nShortOf) {
    if (ThreadState(node).m_bProbeFirstNode) return false;
    return LookForQuickerMateAutoImpl<0>(node, nShortOf);
}
}  // namespace

bool ProbeQuickerMateLadder(TChessboard& child) {
    if (!IsQuickerMateLadderEnabled()) return LookForQuickerMate<1>(child);
    if (child.Heur & SH_ZUGZWANGTRIANGLES) return false;
    // The automatic ladder stops four plies short of the node: the depths just below the node's
    // own cost nearly what the node's search does and seldom end it sooner. So it is in problems
    // of every length (all keys of the peers' five- and six-movers at 32 threads: a fifth less
    // processor time; the first keys of the long seven- to ten-movers: a third less time).
    const int nShortOf = kLadderShortOfNode;
    // Precalculated data would let the search answer from it; none is kept, so the probe runs.
    if (child.m_ucSearchType < 2) return LookForQuickerMateLadderAuto(child, nShortOf);
    const TChessProblem* pProblem = child.m_pProblem;
    unsigned m = std::uint16_t(pProblem ? pProblem->m_nLFQMDepth : -1);
    // From 19 plies on a small depth would be refined by the guards of the Black king's zone; it
    // stays as it is here.
    if (m <= 3 && child.m_nMoves <= 13) m = 0;
    if (m == 0xFFFF) return LookForQuickerMateLadderAuto(child, nShortOf);
    switch (m) {
        case 1: case 2: return LookForQuickerMate<1>(child);
        case 3: case 4: return LookForQuickerMate<3>(child);
        case 5: case 6: return LookForQuickerMate<5>(child);
        case 7: case 8: return LookForQuickerMate<7>(child);
        case 9: case 10: return LookForQuickerMate<9>(child);
        case 11: case 12: return LookForQuickerMate<11>(child);
        case 13: case 14: return LookForQuickerMate<13>(child);
        case 15: case 16: return LookForQuickerMate<15>(child);
        case 17: case 18: return LookForQuickerMate<17>(child);
        default: return false;
    }
}

int ListQueenPromotions(const TChessboard& node, TMove* pOut, int nSq) {
    if (nSq < 48 || nSq >= 56 || node.m_board[nSq] != WHITE_PAWN) return 0;
    const int f = nSq & 7;
    int aTargets[3];
    int n = 0;
    if (node.m_board[nSq + 8] == 0) aTargets[n++] = nSq + 8;
    if (f > 0 && IsBlackMan(node.m_board[nSq + 7]) && node.m_board[nSq + 7] != BLACK_KING) aTargets[n++] = nSq + 7;
    if (f < 7 && IsBlackMan(node.m_board[nSq + 9]) && node.m_board[nSq + 9] != BLACK_KING) aTargets[n++] = nSq + 9;
    int nOut = 0;
    for (int k = 0; k < n; ++k) {
        // Legal exactly when the White king is not attacked once the queen stands there: this
        // covers pins along any line and the evasion of a check (a double check has none).
        TChessboard copy = node;
        copy.m_board[nSq] = 0;
        copy.m_board[aTargets[k]] = WHITE_QUEEN;
        if (IsAttackedByBlack(copy, copy.m_cWhiteKingFile, copy.m_cWhiteKingRank)) continue;
        pOut[nOut++] = MakeMove(nSq, aTargets[k], 12);
    }
    return nOut;
}

bool IsMoveQuickerMate(TChessboard& node, const TMove& mv) {
    TChessboard& child = PrepareChild(node);
    TMove move = mv;
    if (!MakeWhiteMove(child, move)) return false;
    TMove aReplies[kMaxMovesPerNode];
    const int nReplies = GenerateLegalBlackMoves(child, aReplies);
    bool bMade = false;
    for (int k = 0; k < nReplies; ++k) {
        TChessboard& grand = PrepareChild(child);
        TMove reply = aReplies[k];
        const std::int8_t r = MakeBlackMove(grand, reply, 1);
        if (r == MAKE_REFUSED) continue;
        if (r == MAKE_HOPELESS) return false;
        if (!LookForQuickerMate<13>(grand)) return false;
        bMade = true;
    }
    return bMade || child.IsBlackInCheck();
}

bool HasWhiteKingMoveWithQuickerMate(TChessboard& node) {
    const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
    node.Heur &= ~SH_SEASNAKE;
    TMove aMoves[16];
    const int n = GenerateWhiteKingMoves(node, node.m_cWhiteKingFile, node.m_cWhiteKingRank, aMoves);
    bool bFound = false;
    try {
        for (int k = 0; k < n && !bFound; ++k)
            if (aMoves[k].m_to >= 8 && IsMoveQuickerMate(node, aMoves[k])) bFound = true;
    } catch (...) {
        node.Heur = uHeur;
        node.HeurParams = uParams;
        throw;
    }
    node.Heur = uHeur;
    node.HeurParams = uParams;
    return bFound;
}

namespace {

[[nodiscard]] int KingDistance(int f, int r, const TChessboard& node) noexcept {
    return std::max(std::abs(f - node.m_cBlackKingFile), std::abs(r - node.m_cBlackKingRank));
}

}  // namespace

int CountPathObstacleCost(const TChessboard& node, int ff, int fr, int tf, int tr) noexcept {
    const int sf = Sign(tf - ff), sr = Sign(tr - fr);
    if (sf == 0 && sr == 0) return 0;
    int nCost = 0;
    for (int f = ff + sf, r = fr + sr; (f != tf || r != tr) && f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr) {
        const std::uint8_t c = node.m_board[f + 8 * r];
        if (c == 0) continue;
        if (IsBlackMan(c)) {
            nCost += IsAttackedByBlack(node, f, r) ? 8 : 1;
        } else if (c == WHITE_PAWN && r < 7) {
            const bool bBlocked = IsBlackMan(node.m_board[f + 8 * (r + 1)]);
            const bool bLeft = f > 0 && IsBlackMan(node.m_board[f - 1 + 8 * (r + 1)]);
            const bool bRight = f < 7 && IsBlackMan(node.m_board[f + 1 + 8 * (r + 1)]);
            nCost += (bBlocked && !bLeft && !bRight) ? 8 : 1;
        } else {
            nCost += 1;
        }
    }
    return std::min(nCost, 255);
}

int PathCostFromBlackKing(const TChessboard& node, int f, int r) noexcept {
    if (KingDistance(f, r, node) <= 2) return 0;
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    if (std::abs(f - kf) <= 1) return CountPathObstacleCost(node, f, kr + 2 * Sign(r - kr), f, r);
    return CountPathObstacleCost(node, kf + 2 * Sign(f - kf), r, f, r);
}

bool IsNearBlackKingLine(const TChessboard& node, int f, int r) noexcept {
    if (std::abs(f - node.m_cBlackKingFile) > 1 && std::abs(r - node.m_cBlackKingRank) > 1) return false;
    return KingDistance(f, r, node) <= 3 || PathCostFromBlackKing(node, f, r) <= 2;
}

bool ThreatensPlainMateAfterBlackPass(TChessboard& node) {
    if (node.IsBlackInCheck()) return false;
    TChessboard& pass = node.m_pSearchData->StackNode(node.m_nMoves);
    MakeBlackPassChild(node, pass);
    return PlainMateCheckDeep(pass);
}

bool QuickerMateExtraProbe(TChessboard& node) {
    const int n = node.m_nMoves;
    if (n < 11) return false;
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    TMove aCandidates[kMaxMovesPerNode];
    int nCandidates = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const std::uint8_t c = node.m_board[sq];
        if (IsWhiteMan(c) && (c & 0x08) && nCandidates + 28 <= int(kMaxMovesPerNode))
            nCandidates += GenerateWhiteManMoves(node, sq, aCandidates + nCandidates);
    }
    for (int i = 0; i < nCandidates; ++i) {
        const int ff = aCandidates[i].m_from & 7, fr = aCandidates[i].m_from >> 3;
        const int tf = aCandidates[i].m_to & 7, tr = aCandidates[i].m_to >> 3;
        if (!((std::abs(tf - kf) <= 1 && tf != ff) || (std::abs(tr - kr) <= 1 && tr != fr))) continue;
        if (KingDistance(tf, tr, node) > 3 && PathCostFromBlackKing(node, tf, tr) > 2) continue;
        if (IsNearBlackKingLine(node, ff, fr)) continue;
        TChessboard& child = PrepareChild(node);
        TMove move = aCandidates[i];
        if (!MakeWhiteMove(child, move)) continue;
        if (!IsMovedManSafe(child, move.m_to)) continue;
        if (!child.IsBlackInCheck() && !ThreatensPlainMateAfterBlackPass(child)) continue;
        TMove aReplies[kMaxMovesPerNode];
        const int nReplies = GenerateBlackReplyList(child, aReplies);
        bool bMade = false, bFailed = false;
        for (int k = 0; k < nReplies && !bFailed; ++k) {
            TChessboard& pos = PrepareChild(child);
            TMove reply = aReplies[k];
            const std::int8_t r = MakeBlackMove(pos, reply, 0);
            if (r == MAKE_REFUSED) continue;
            if (r == MAKE_HOPELESS || !LookForQuickerMate<9>(pos)) bFailed = true;
            bMade = true;
        }
        if (bFailed) continue;
        if (bMade || child.IsBlackInCheck()) return true;
    }
    return false;
}

namespace {

[[nodiscard]] bool IsWhiteOfficerCode(std::uint8_t c) noexcept {
    return c == WHITE_BISHOP || c == WHITE_ROOK || c == WHITE_QUEEN || c == WHITE_KNIGHT;
}

// The man White's move into node m->m_pParent took (0 when there is no such move).
[[nodiscard]] std::uint8_t TakenByMoveInto(const TChessboard* p) noexcept {
    if (!p || !p->m_pParent || p->m_lastMove.IsPass()) return 0;
    return p->m_pParent->m_board[p->m_lastMove.m_to];
}

}  // namespace

int CollectForcingWhiteMoves(TChessboard& node, TMove* pOut) {
    TMove aMoves[kMaxMovesPerNode];
    const int nMoves = GenerateWhiteMoveList(node, aMoves);
    // Whether White could take a Black queen in the node: asked once, when needed.
    int nQueenTakeable = -1;
    int n = 0;
    for (int i = 0; i < nMoves; ++i) {
        const std::uint8_t ucCaptured = node.m_board[aMoves[i].m_to];
        const std::uint8_t ucMover = node.m_board[aMoves[i].m_from];
        TChessboard& child = PrepareChild(node);
        TMove move = aMoves[i];
        if (!MakeWhiteMove(child, move)) continue;
        if (child.IsBlackInCheck()) {
            pOut[n++] = move;
            continue;
        }
        const int nKind = ucCaptured & 0x1F;
        bool bOne = false;
        if ((nKind == 0x02 || nKind == 0x04 || nKind == 0x10) && node.m_nWhiteQueens + node.m_nWhiteRooks > 0 &&
            BlackOfficers(node) <= 4 && node.m_nBlackQueens > 0) {
            if (nQueenTakeable < 0) {
                nQueenTakeable = 0;
                for (int sq = 0; sq < 64 && nQueenTakeable == 0; ++sq)
                    if (node.m_board[sq] == BLACK_QUEEN && CanWhiteTakeQueenOn(node, sq)) nQueenTakeable = 1;
            }
            bOne = nQueenTakeable == 1;
        }
        if (!bOne) {
            // The moved man can be taken: next to the Black king unguarded, by another Black man,
            // or as a pawn that has just stepped past a Black pawn.
            const int nTo = move.m_to, f = nTo & 7, r = nTo >> 3;
            const bool bNextToKing = std::max(std::abs(f - child.m_cBlackKingFile), std::abs(r - child.m_cBlackKingRank)) == 1;
            std::uint8_t entry = 0;
            bOne = (bNextToKing && !IsAttackedByWhite(child, f, r)) || FindBlackAttackerNoKing(child, f, r, &entry);
            if (!bOne && ucMover == WHITE_PAWN && nTo - move.m_from == 16)
                bOne = (f > 0 && child.m_board[nTo - 1] == BLACK_PAWN) || (f < 7 && child.m_board[nTo + 1] == BLACK_PAWN);
        }
        if (bOne ? ThreatensMateInOne(child) : ThreatensMateInTwo(child)) pOut[n++] = move;
        // A move without the threat that squeezes the Black king would be kept too; that needs
        // Black's safe-move test and is left off.
    }
    return n;
}

int AddThreateningCapturesOnSquare(TChessboard& node, int nSq, int nCount, TMove* pList, int nCapacity) {
    if (node.IsWhiteInCheck() && node.m_cWhiteKingCheck != nSq) return nCount;
    std::uint8_t aAttackers[kAttackerListCapacity];
    const int nAttackers = ListWhiteAttackers(node, nSq & 7, nSq >> 3, aAttackers);
    const int nEntry = nCount;
    for (int i = 0; i < nAttackers && nCount < nCapacity; ++i) {
        const int nFrom = aAttackers[i] & ATTACKER_SQUARE_MASK;
        const std::uint8_t ucMan = node.m_board[nFrom];
        const TMove cand = MakeMove(nFrom, nSq, ucMan == WHITE_PAWN && nSq >= 56 ? 12 : 0);
        bool bListed = false;
        for (int k = 0; k < nEntry && !bListed; ++k) bListed = IsSameMove(pList[k], cand);
        if (bListed) continue;
        TChessboard& child = PrepareChild(node);
        TMove move = cand;
        if (!MakeWhiteMove(child, move)) continue;
        if (IsWhiteOfficerCode(ucMan) && !IsMovedManSafe(child, nSq)) continue;
        if (ThreatensMateInTwo(child)) pList[nCount++] = move;
    }
    return nCount;
}

bool ForcingCaptureFollowUp(TChessboard& node) {
    const int n = node.m_nMoves;
    if (n <= 17) return false;
    TMove aCandidates[kMaxMovesPerNode + 40];
    int nCandidates = CollectForcingWhiteMoves(node, aCandidates);
    const int nCapacity = int(kMaxMovesPerNode + 40);
    if (n > 21) {
        int nQueen = -1;
        if (node.m_nBlackQueens == 1)
            for (int sq = 0; sq < 64 && nQueen < 0; ++sq)
                if (node.m_board[sq] == BLACK_QUEEN) nQueen = sq;
        if (nQueen >= 0)
            nCandidates = AddThreateningCapturesOnSquare(node, nQueen, nCandidates, aCandidates, nCapacity);
        else if (node.m_nBlackQueens == 0 && node.m_pParent && !node.m_lastMove.IsPass() && node.m_lastMove.PromotionKind() != 0)
            nCandidates = AddThreateningCapturesOnSquare(node, node.m_lastMove.m_to, nCandidates, aCandidates, nCapacity);
    }
    // A queen trade on one of White's last three moves.
    bool bQueenTrade = false;
    const TChessboard* p = node.m_pParent;
    for (int k = 0; k < 3 && p && !bQueenTrade; ++k) {
        bQueenTrade = (TakenByMoveInto(p) & 0x8C) == 0x8C && IsBlackMan(TakenByMoveInto(p));
        p = p->m_pParent ? p->m_pParent->m_pParent : nullptr;
    }
    // With three White officers the trade counts only after the trapped-man counts, which are not
    // there: then it does not count (the only-reply shortcut is not tried).
    const bool bFewOfficers = bQueenTrade && WhiteOfficers(node) < 3;
    const bool bCorner = (node.m_cBlackKingFile == 0 || node.m_cBlackKingFile == 7) &&
                         (node.m_cBlackKingRank == 0 || node.m_cBlackKingRank == 7);
    const TSearchStatePlain& td = ThreadState(node);
    for (int i = 0; i < nCandidates; ++i) {
        const TMove cand = aCandidates[i];
        const int nTo = cand.m_to, nFrom = cand.m_from;
        const std::uint8_t ucCaptured = node.m_board[nTo];
        // 1. Only reply.
        if (bFewOfficers && n > 23 &&
            (BlackOfficers(node) > 0 || !bCorner ||
             BlackKingHasFlightSquare(node, node.m_cBlackKingFile, node.m_cBlackKingRank))) {
            TChessboard& child = PrepareChild(node);
            TMove move = cand;
            if (MakeWhiteMove(child, move)) {
                TMove aLegal[kMaxMovesPerNode];
                if (GenerateLegalBlackMoves(child, aLegal) == 1) {
                    TChessboard& pos = PrepareChild(child);
                    if (MakeBlackMove(pos, aLegal[0], 1) == MAKE_DONE && LookForQuickerMate<15>(pos)) return true;
                }
            }
        }
        // 2. Only captures go on.
        if (ucCaptured == 0) continue;
        TChessboard& child = PrepareChild(node);
        TMove move = cand;
        if (!MakeWhiteMove(child, move)) continue;
        if (IsWhiteOfficerCode(node.m_board[nFrom]) && !IsMovedManSafe(child, nTo)) continue;
        // 4. A capture that was there already at the root is judged in the root position.
        if (const TChessboard* pRoot = td.m_pRootNode;
            pRoot && pRoot->m_board[nTo] == node.m_board[nTo] && pRoot->m_board[nFrom] == node.m_board[nFrom]) {
            bool bTouched = false;
            for (const TChessboard* q = &node; q && q != pRoot && q->m_pParent && !bTouched; q = q->m_pParent)
                bTouched = !q->m_lastMove.IsPass() && (q->m_lastMove.m_to == nTo || q->m_lastMove.m_to == nFrom);
            if (!bTouched) {
                TChessboard root = *pRoot;
                const int f = nTo & 7, r = nTo >> 3;
                const bool bNext = std::max(std::abs(f - root.m_cBlackKingFile), std::abs(r - root.m_cBlackKingRank)) == 1;
                bool bKeep;
                if (!root.IsBlackInCheck() || root.m_cBlackKingCheck == nTo) {
                    std::uint8_t entry = 0;
                    bKeep = (bNext && !IsAttackedByWhite(root, f, r)) || FindBlackAttackerNoKing(root, f, r, &entry);
                } else {
                    root.m_board[root.BlackKingSquare()] = 0;
                    bKeep = bNext && !IsAttackedByWhiteScan(root, f, r);
                }
                if (!bKeep) continue;
            }
        }
        // 5. Depth of the answers: the automatic probe after a capture that leaves the king no
        // more flights than it allows, else the 13-ply probe.
        bool bAuto = false;
        if (n > 21 && WhiteOfficers(node) <= 3) {
            const bool bPromoted = node.m_pParent && !node.m_lastMove.IsPass() && node.m_lastMove.PromotionKind() != 0 &&
                                   node.m_lastMove.m_to == nTo;
            const int d = (bQueenTrade || (ucCaptured == BLACK_QUEEN && node.m_nBlackQueens == 1) || bPromoted) ? 1 : 0;
            const int nKing = child.BlackKingSquare();
            child.m_board[nKing] = 0;
            bAuto = CountBlackKingFlightSquares(child) <= d;
            child.m_board[nKing] = BLACK_KING;
        }
        // 6. Every reply answered.
        TMove aReplies[kMaxMovesPerNode];
        const int nReplies = GenerateBlackReplyList(child, aReplies);
        bool bMade = false, bFailed = false;
        for (int k = 0; k < nReplies && !bFailed; ++k) {
            TChessboard& pos = PrepareChild(child);
            TMove reply = aReplies[k];
            const std::int8_t r = MakeBlackMove(pos, reply, 0);
            if (r == MAKE_REFUSED) continue;
            bMade = true;
            if (r == MAKE_HOPELESS || !(bAuto ? LookForQuickerMateAuto(pos) : LookForQuickerMate<13>(pos))) bFailed = true;
        }
        if (bFailed) continue;
        if (bMade || child.IsBlackInCheck()) return true;
    }
    return false;
}

}  // namespace tarnwick
