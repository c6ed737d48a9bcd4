#include "engine/heuristics/probes/forced_mate_params.h"

#include <algorithm>
#include <atomic>

#include "engine/patterns/detection_patterns.h"
#include "core/heuristic_flags.h"
#include "core/king_zone.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "engine/heuristics/positions/black_escapes.h"
#include "engine/heuristics/probes/forced_mate_choice.h"
#include "engine/heuristics/probes/forced_mate_veto.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/shortcuts/plain_mate_check.h"

namespace tarnwick {

namespace {

// The escape test of the forced-mate choice searches four White moves deep after every Black
// piece move until one escapes; where most of them are mated it took seconds on the one thread
// of the root's preparation (peers of six moves, before any first move was searched). Past this
// many White moves the test takes an escape as found, as the choice does when one is shown.
// A spent bound and a found escape give the same answer, so the bound only matters where every
// piece move is mated: such a proof took at most 45 White moves on the long problems (none of
// the peers has one), while a bound of 500 cost 10-100 ms before the first move's search.
constexpr std::uint64_t kEscapeTestWhiteMoves = 100;

// Whether a man of the given kind (colour-blind test) stands in the 5x5 box around the Black
// king, the king's own square left out.
template <typename TPredicate>
[[nodiscard]] bool AnyInBlackKingBox(const TChessboard& b, TPredicate pred) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    for (int r = std::max(0, kr - 2); r <= std::min(7, kr + 2); ++r)
        for (int f = std::max(0, kf - 2); f <= std::min(7, kf + 2); ++f)
            if ((f != kf || r != kr) && pred(b.m_board[8 * r + f])) return true;
    return false;
}

std::atomic<TForcedMateCodeChooser> g_fnChooser{nullptr};

}  // namespace

void SetForcedMateCodeChooser(TForcedMateCodeChooser fn) noexcept { g_fnChooser.store(fn); }
TForcedMateCodeChooser GetForcedMateCodeChooser() noexcept { return g_fnChooser.load(); }

bool IsBlackKingExposed(TChessboard& node) {
    if (node.m_nWhiteQueens > 0 &&
        !AnyInBlackKingBox(node, [](std::uint8_t c) { return IsBlackMan(c); }))
        return true;
    return CountWhitePiecesNearBlackKing(node) >= 4 &&
           AnyInBlackKingBox(node, [](std::uint8_t c) { return c == WHITE_ROOK || c == WHITE_QUEEN; });
}

void ApplyFindForcedMateParams(TChessboard& node, std::uint16_t usCode) {
    TSearchStatePlain& td = ThreadState(node);
    const int lo = usCode & 0xFF, hi = usCode >> 8;
    td.m_bFFMAddKingAreaCaptures = 1;
    td.VerifyHeuristics = -1;
    int nDepth = 0, nBase = kForcedMateStageChecksOnly;
    if (lo > 1) {
        nDepth = (lo == 2 && hi == 0) ? lo - 1 : lo;
        nBase = IsBlackKingExposed(node) ? kForcedMateStageChecksOnly + 1 : kForcedMateStageChecksOnly;
    }
    const int nStage = nBase + hi;
    td.FFMPassLevel = std::uint8_t(nStage);
    td.m_ucFFMStartPassLevel = std::uint8_t(nStage);
    if (nStage == 3 && nDepth == 4) nDepth = 3;
    if (nStage + nDepth > kForcedMateLastStage) nDepth = std::max(0, kForcedMateLastStage - nStage);
    td.m_ucFFMDepth = std::uint8_t(nDepth);
}

void ChooseRootFindForcedMate(TChessboard& node, int W, int B, int nFlights, int nMobile) {
    TSearchStatePlain& td = ThreadState(node);
    td.m_bFFMCustom = 0;
    td.m_bFFMPreliminary = 0;
    if (node.m_nMoves < 11 || nMobile == 0) return;
    // The escape test searches; it is asked only when a setting would follow.
    const bool bVerified = IsVerifiedFindForcedMateCase(node, W, B, nFlights);
    const std::uint16_t usCode = bVerified ? 0 : ChooseFindForcedMateParams(node, W, B, nFlights);
    if (!bVerified && usCode == 0) return;
    {
        TPlainMateCheckBudget budget(kEscapeTestWhiteMoves);
        const bool bEscape = HasBlackPieceEscapingPlainMate(node);
        if (!bEscape) return;
    }
    if (bVerified) {
        td.VerifyHeuristics = 1;
        td.m_ucFFMDepth = 0;
        const int nKings = KingDistance(node.WhiteKingSquare(), node.BlackKingSquare());
        if (B / 2 >= W) {
            if (node.m_nWhiteQueens == 0 && node.m_nWhiteRooks == 0 && nKings == 2 && 2 * W + W / 2 < B) {
                const TTemporaryPieceRemoval lifted(node, node.BlackKingSquare());
                if (CountBlackKingFlightSquares(node) == 0) td.m_ucFFMDepth = 3;
            }
            if (td.m_ucFFMDepth == 0 && WhiteOfficers(node) == 1 && CountBlackMenNearBlackKing(node) >= 2 &&
                CountBlackMenNearBlackKing5x5(node) >= 4)
                td.m_ucFFMDepth = 1;
        } else if (B >= W + W / 2 && WhiteOfficers(node) <= 2 && nKings == 2) {
            td.m_ucFFMDepth = 2;
        }
        td.FFMPassLevel = 3;
        td.m_ucFFMStartPassLevel = 3;
        node.Heur |= SH_FINDFORCEDMATE;
    } else {
        // A vulnerable Black queen or rook on a long problem vetoes the code when the probe with
        // the king kept surrounded needed the guard list switched on dynamically.
        if (node.m_nMoves >= 24 && td.m_bDLFUDynamic && IsBlackMajorPieceVulnerable(node) &&
            ProbeMateWithBlackKingSurrounded(node, 5, true) != 0)
            return;
        ApplyFindForcedMateParams(node, usCode);
        node.Heur |= SH_FINDFORCEDMATE;
    }
    if ((node.Heur & SH_FINDFORCEDMATE) && td.VerifyHeuristics == -1 && node.m_nMoves >= 61 && node.BlackKingEdgeDistance() <= 1)
        td.m_bFFMPreliminary = 1;
}

}  // namespace tarnwick
