#include "engine/search/quicker_mate_probes.h"

#include <algorithm>
#include <cstdlib>

#include "core/heuristic_hooks.h"
#include "core/predicates.h"
#include "engine/search/find_mate.h"
#include "engine/search/heur_params.h"
#include "engine/search/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

constexpr std::uint32_t kEdgeAndSurround =
    SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLETFIGUREUNBLOCK | SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE;

[[nodiscard]] int WhiteOfficers(const TChessboard& n) noexcept {
    return n.m_nWhiteQueens + n.m_nWhiteRooks + n.m_nWhiteBishops + n.m_nWhiteKnights;
}
[[nodiscard]] int BlackOfficers(const TChessboard& n) noexcept {
    return n.m_nBlackQueens + n.m_nBlackRooks + n.m_nBlackBishops + n.m_nBlackKnights;
}
[[nodiscard]] int AllMen(const TChessboard& n) noexcept {
    return 2 + WhiteOfficers(n) + BlackOfficers(n) + n.m_nWhitePawns + n.m_nBlackPawns;
}

// The deepening common to both probes; nLimit as computed by the caller.
bool Deepen(TChessboard& node, int nLimit, TSearchStatePlain& td) {
    TChessProblem* const pProblem = node.m_pProblem;
    const int P = node.m_nMoves;
    const bool bOutermost = td.m_nQuickerMateNesting == 1;
    const std::uint64_t nSavedAnalysis = pProblem ? pProblem->m_nAnalysisCounter.load() : 0;
    const std::uint64_t nSavedNodes = pProblem ? pProblem->m_nNodeCounter.load() : 0;
    const std::int16_t nSavedExtra = td.m_nQuickerMateExtraMoves, nSavedShortening = td.m_nQuickerMateShortening;

    if (bOutermost) {
        td.m_nQuickerMateShortening = 0;
        td.m_nQuickerMateExtraMoves = 0;
        td.m_nQuickerMateStartPly = std::uint16_t(P);
        td.m_pQuickerMateStartNode = &node;
    }
    bool bMate = false;
    for (int i = 1; std::uint16_t(i) <= std::uint16_t(nLimit) && i <= P; i += 2) {
        const TChessboard saved = node;
        const std::int16_t d = std::int16_t((P - i) / 2);
        if (bOutermost) {
            td.m_nQuickerMateShortening = d;
            if (i + 6 == nLimit &&
                (!td.m_bNoQuickerMateExtraMoves || (WhiteOfficers(node) == 1 && BlackOfficers(node) == 0)) &&
                P - i > 14 && !(node.m_shPositionTraits & 0x800)) {
                td.m_nQuickerMateExtraMoves = d;
                td.m_bQuickerMateLonger = 0;
            } else if (i + 6 > nLimit && td.m_nQuickerMateExtraMoves != 0) {
                td.m_nQuickerMateExtraMoves = d;
            }
        } else {
            td.m_nQuickerMateShortening = std::int16_t(td.m_nQuickerMateShortening + d);
            if (td.m_nQuickerMateExtraMoves != 0) td.m_nQuickerMateExtraMoves = std::int16_t(td.m_nQuickerMateExtraMoves + d);
        }
        td.m_ashRepetitionPly[std::size_t(i)] = td.m_ashRepetitionPly[std::size_t(P)];
        node.m_nMoves = std::uint16_t(i);
        const TSearchResult r = FindMate<false, 2, false>(node, true);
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
        pProblem->m_nNodeCounter.exchange(nSavedNodes);
        pProblem->m_nAnalysisCounter.exchange(nSavedAnalysis);
    }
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
    // 7 and 8, the extensions after a captured queen and a promotion, need the trapped-piece
    // tests; without them the limit is not raised (a lower limit only probes less).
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
    return Deepen(node, L, td);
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
    return Deepen(node, L, td);
}

}  // namespace tarnwick
