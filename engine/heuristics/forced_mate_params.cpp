/*
 * Keeps a replaceable callback in an atomic and turns a 16-bit code into the start stage and depth
 * of the forced-mate search, written to the thread's search state. The depth comes from the low
 * byte and the stage from a base plus the high byte; an exposed Black king raises the base by one
 * when the low byte is above 1.
 */
#include "engine/heuristics/forced_mate_params.h"

#include <algorithm>
#include <atomic>

#include "core/king_zone.h"
#include "engine/search/search_thread_data.h"

namespace tarnwick {

namespace {

// Whether a man of the given kind (colour-blind test) stands in the 5x5 box around the Black
// king, the king's own square left out.
template <typename TPredicate>
[[nodiscard]] bool AnyInBlackKingBox(const TChessboard& b, TPredicate pred) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    // The box is clipped at the board's edge: for a king on h8 it covers files f to h and ranks 6
    // to 8.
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
        // Code 0x0002 gives depth 1, while 0x0102 keeps depth 2 and adds 1 to the stage.
        nDepth = (lo == 2 && hi == 0) ? lo - 1 : lo;
        nBase = IsBlackKingExposed(node) ? kForcedMateStageChecksOnly + 1 : kForcedMateStageChecksOnly;
    }
    const int nStage = nBase + hi;
    td.FFMPassLevel = std::uint8_t(nStage);
    td.m_ucFFMStartPassLevel = std::uint8_t(nStage);
    if (nStage == 3 && nDepth == 4) nDepth = 3;
    // Stage plus depth may not pass the last stage; a stage already beyond it gets depth 0.
    if (nStage + nDepth > kForcedMateLastStage) nDepth = std::max(0, kForcedMateLastStage - nStage);
    td.m_ucFFMDepth = std::uint8_t(nDepth);
}

}  // namespace tarnwick
