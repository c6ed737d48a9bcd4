#include "engine/ordering/white_scorer/white_scorer_entry.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_taker_lists.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_rules.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/predicates.h"
#include "core/promotion_threat.h"
#include "engine/ordering/white_scorer/score_white_moves_online.h"
#include "engine/ordering/white_scorer/white_scorer_endings.h"
#include "engine/state/heur_params.h"
#include "engine/search/node/node_make_moves.h"
#include "engine/ordering/heuristic_questions.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/stores/table_coverage.h"
#include "engine/state/move_lists.h"

namespace tarnwick {

namespace {

[[nodiscard]] int Chebyshev(int a, int b) noexcept {
    return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3)));
}

// The man the node's last move took: the parent's board held one on the destination.
[[nodiscard]] std::uint8_t CapturedByLastMove(const TChessboard& node) noexcept {
    const TChessboard* pParent = node.m_pParent;
    if (!pParent || node.m_lastMove.IsPass()) return EMPTY;
    return pParent->m_board[node.m_lastMove.m_to & 63];
}

[[nodiscard]] int MenOnBoard(const TChessboard& b) noexcept {
    return 2 + b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights + b.m_nWhitePawns +
           b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights + b.m_nBlackPawns;
}

[[nodiscard]] std::uint8_t ApproachStep(TChessboard& node) { return OrderingWhiteKingApproachStep(node); }

}  // namespace

std::uint8_t FindSafeSquareInBox(const TChessboard& node, int nA, int nB) noexcept {
    int f0 = std::min(nA & 7, nB & 7), f1 = std::max(nA & 7, nB & 7);
    int r0 = std::min(nA >> 3, nB >> 3), r1 = std::max(nA >> 3, nB >> 3);
    if (f0 == f1) { --f0; ++f1; }
    if (r0 == r1) { --r0; ++r1; }
    for (int f = std::max(f0, 0); f <= std::min(f1, 7); ++f)
        for (int r = std::max(r0, 0); r <= std::min(r1, 7); ++r) {
            const int s = f + 8 * r;
            if (s == nA || s == nB) continue;
            if (!IsAttackedByBlack(node, f, r)) return std::uint8_t(s);
        }
    return 255;
}

bool ApplyPromotedQueenSwitch(TChessboard& node) {
    // A plain pass stays exact chess: the switch only sharpens a heuristic pass.
    if (node.Heur == 0 || (node.Heur & SH_SAVEQUEENROOK) || node.m_ucSearchType >= 2) return false;
    if (node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights != 1) return false;
    const TChessboard* pParent = node.m_pParent;
    if (!pParent || !pParent->m_pParent) return false;
    const TMove promo = pParent->m_lastMove;
    if (promo.PromotionKind() != FIG_QUEEN) return false;
    const int nPromo = promo.m_to & 63;
    if ((node.m_lastMove.m_to & 63) == nPromo) return false;
    const int nKing = node.BlackKingSquare();
    node.m_board[nKing] = EMPTY;
    const int nFlights = CountBlackKingFlightSquares(node);
    node.m_board[nKing] = BLACK_KING;
    if (!(nFlights >= 2 || (nFlights == 1 && HasMobileBlackPawn(node)))) return false;
    std::uint8_t aList[kAttackerListCapacity];
    if (ListBlackAttackersNoKingXrayUnpinned(node, nPromo & 7, nPromo >> 3, aList) != 0) return false;
    node.Heur |= SH_SAVEQUEENROOK;
    node.HeurParams = ComputeHeurParams(node);
    return true;
}

bool TestPrecalculatedCoverage(TChessboard& node) {
    const bool bCovered = DecidePrecalculatedDataUse(node, node.m_nMoves, false);
    if (bCovered)
        node.m_shPositionTraits |= TRAIT_PRECALCULATED_DATA;
    else
        node.m_shPositionTraits &= std::uint16_t(~TRAIT_PRECALCULATED_DATA);
    return bCovered;
}

bool MarkPromotionChance(TChessboard& node) {
    if ((node.m_shPositionTraits & 0x2) || !node.m_pParent || node.IsSearchRoot()) return false;
    const std::uint8_t ucBlackTook = CapturedByLastMove(node);
    const std::uint8_t ucWhiteTook = CapturedByLastMove(*node.m_pParent);
    if (ucBlackTook == EMPTY && ucWhiteTook == EMPTY) return false;
    const int nMen = MenOnBoard(node);
    if (nMen > 7) {
        const bool bFigureTaken = PieceKind(ucBlackTook) >= FIG_BISHOP || PieceKind(ucWhiteTook) >= FIG_BISHOP;
        const int nWhiteFigures = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights;
        const int nBlackFigures = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
        const bool bHeavy = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nBlackQueens + node.m_nBlackRooks > 0;
        if (!bFigureTaken || nMen > 12 || nWhiteFigures > 2 || nBlackFigures > 2 || bHeavy) return false;
    }
    if (!BlackKingHasFlightSquare(node, node.m_cBlackKingFile, node.m_cBlackKingRank)) return false;
    if (HasWhitePromotionThreat(node)) return false;
    node.m_shPositionTraits |= 0x2;
    return true;
}

bool IsApproachBlockedBy(const TChessboard& node, int nSq) {
    const std::uint8_t c = node.m_board[nSq];
    if (c == EMPTY) return false;
    TChessboard lifted = node;
    lifted.UncountPiece(nSq, c);
    lifted.m_board[nSq] = EMPTY;
    lifted.RefreshWhitePieceSquares();
    return ApproachStep(lifted) == nSq;
}

bool FindApproachFreeingMove(TChessboard& node, int nSq, TMove& out) {
    if (!node.m_pSearchData) return false;
    TMove aMoves[kMoveListCapacity];
    const int n = GenerateWhiteManMoves(node, nSq, aMoves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        if (ApproachStep(child) != 255) {
            out = aMoves[i];
            return true;
        }
    }
    return false;
}

TKingMarchStep RunKingMarchStep(TChessboard& node) {
    TKingMarchStep step;
    if (!(node.m_usNodeFlags & NODE_FLAG_WHITE_KING_MARCH) || !node.m_pSearchData) return step;
    step.m_bKingMarchMode = true;
    const TSearchStatePlain& td = ThreadState(node);
    if ((node.Heur & SH_KEYSQUARE) && td.m_cKeySquare >= 0 && td.m_cKeySquare != node.BlackKingSquare()) return step;
    if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK) && !node.IsSearchRoot()) return step;
    const TChessboard* pParent = node.m_pParent;
    if (pParent && (pParent->Heur & SH_DONTLETFIGUREUNBLOCK) && pParent->m_pParent &&
        CapturedByLastMove(*pParent) != EMPTY) {
        const TChessboard& grand = *pParent->m_pParent;
        const int nTo = pParent->m_lastMove.m_to & 63;
        const int nCount = std::min<int>(td.m_DLFU.m_ucCount, 8);
        for (int i = 0; i < nCount; ++i)
            if (grand.DLFUSquares[i] == nTo) {
                node.m_usNodeFlags &= std::uint16_t(~NODE_FLAG_WHITE_KING_MARCH);
                return step;
            }
    }
    step.m_ucApproachStep = ApproachStep(node);
    if (step.m_ucApproachStep != 255) return step;
    std::uint8_t aTrapped[64];
    const int nTrapped = ListTrappedWhiteOfficers(node, aTrapped);
    const int k = node.WhiteKingSquare();
    for (int i = 0; i < nTrapped; ++i) {
        const int s = aTrapped[i];
        if (Chebyshev(k, s) <= 1 && PieceAttacksSquare(node, k, s)) {
            const std::uint8_t t = FindSafeSquareInBox(node, k, s);
            if (t != 255 && IsApproachBlockedBy(node, s)) {
                step.m_ucApproachStep = t;
                return step;
            }
        }
        TMove m{};
        if (FindApproachFreeingMove(node, s, m)) {
            step.m_bHasBlockingMove = true;
            step.m_BlockingFigureMove = m;
            return step;
        }
    }
    return step;
}

TWhiteScorerEntry RunWhiteScorerEntrySteps(TChessboard& node) {
    TWhiteScorerEntry e;
    (void)ApplyPromotedQueenSwitch(node);
    // The gate the online lookup shares: few men, enough plies, the levels of the options.
    e.m_bCovered = IsWhiteScorerOnlineLookupDue(node) && TestPrecalculatedCoverage(node);
    (void)MarkPromotionChance(node);
    if (node.Heur & SH_KEYWHITEFIGURE) {
        e.m_KeyFigure = FindKeyWhiteFigure(node);
        if (e.m_KeyFigure.m_ucSquare != 255)
            e.m_bKeyFigureAttacked =
                IsAttackedByBlack(node, e.m_KeyFigure.m_ucSquare & 7, e.m_KeyFigure.m_ucSquare >> 3);
    }
    e.m_KingMarch = RunKingMarchStep(node);
    return e;
}

}  // namespace tarnwick
