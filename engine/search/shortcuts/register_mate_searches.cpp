#include "engine/search/shortcuts/register_mate_searches.h"

#include <algorithm>

#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

constexpr int kListSize = int(kMaxMovesPerNode);

// A node with more plies than nPlies asked on a copy that has exactly nPlies (same parent).
template <class F>
bool WithinPlies(TChessboard& node, int nPlies, F&& fn) {
    if (node.m_nMoves <= nPlies) return fn(node);
    TChessboard copy = node;
    copy.m_nMoves = std::uint16_t(nPlies);
    return fn(copy);
}

// White to move, plies r: mate within min(3, r) plies.
bool MateWithinThreePlies(TChessboard& node) {
    if (node.m_nMoves < 3) return IsWhiteMateInOne(node);
    return WithinPlies(node, 3, [](TChessboard& c) { return IsMateInTwo(c); });
}

// True once the thread's search is being stopped (a cancelled or abandoned worker, a split's
// helper no longer needed). A mate in four below a scorer runs for tens of milliseconds without
// reaching the search's own poll: a stopped frame gives up at once, proving nothing and storing
// nothing.
[[nodiscard]] bool SearchStopped(const TChessboard& node) noexcept {
    return node.m_pSearchData && node.m_pSearchData->m_State.m_ucStopFlag.load(std::memory_order_relaxed) >= 2;
}

// The shared frame: White to move with at least nPlies plies. Every White move, every Black reply
// the light scorer keeps answered by fnAnswered on the grandchild. Looked up and stored as nPlies.
template <class FAnswered>
bool MateFrame(TChessboard& node, int nPlies, FAnswered&& fnAnswered) {
    const int nKnown = LookUpShortSearchResult(node, nPlies);
    if (nKnown >= 0) return nKnown == 1;
    TMove aWhite[kListSize];
    TMove aBlack[kListSize];
    const std::uint8_t nWhite = GenerateWhiteMoveList(node, aWhite, kListSize);
    const TBlackReplyScorer fnScorer = node.m_pSearchData ? BlackReplyScorerFor(true, false) : nullptr;
    bool bUndecided = false;
    TChessboard child;
    TChessboard grandchild;
    for (std::uint8_t i = 0; i < nWhite; ++i) {
        if (SearchStopped(node)) return false;
        CopyChild(child, node);
        TMove m = aWhite[i];
        if (!MakeWhiteMove(child, m)) continue;
        int nBlack = GenerateBlackReplyList(child, aBlack, kListSize);
        if (nBlack != 0 && fnScorer) {
            // The light scorer keeps every legal reply in front of its count; a verdict leaves this
            // White move unproved and the node's failure unproved too.
            const int k = fnScorer(child, nBlack, aBlack);
            if (k < 0) {
                bUndecided = true;
                continue;
            }
            nBlack = std::min(k, nBlack);
        }
        bool bMade = false, bFails = false;
        for (int j = 0; j < nBlack && !bFails; ++j) {
            CopyChild(grandchild, child);
            TMove r = aBlack[j];
            const std::int8_t v = MakeBlackMove(grandchild, r, 0);
            if (v == MAKE_REFUSED) continue;
            bMade = true;
            if (v == MAKE_HOPELESS || !fnAnswered(grandchild)) bFails = true;
        }
        if (bFails) continue;
        // Stalemate is no mate.
        if (!bMade && !child.IsBlackInCheck()) continue;
        StoreShortSearchResult(node, std::uint16_t(nPlies), true);
        return true;
    }
    // (A frame below that was stopped answered "no" without proving it.)
    if (!bUndecided && !SearchStopped(node)) StoreShortSearchResult(node, std::uint16_t(nPlies), false);
    return false;
}

}  // namespace

bool IsMateInThreeWithRegister(TChessboard& node) {
    if (!node.WhiteToMove()) return false;
    if (node.m_nMoves < 5) return MateWithinThreePlies(node);
    return WithinPlies(node, 5, [](TChessboard& n5) {
        return MateFrame(n5, 5, [](TChessboard& g) { return IsWhiteMateInOne(g) || MateWithinThreePlies(g); });
    });
}

bool IsMateInFourWithRegister(TChessboard& node) {
    if (!node.WhiteToMove()) return false;
    if (node.m_nMoves < 7) return IsMateInThreeWithRegister(node);
    return WithinPlies(node, 7, [](TChessboard& n7) {
        return MateFrame(n7, 7, [](TChessboard& g) { return IsMateInThreeWithRegister(g); });
    });
}

bool AllRepliesMateInThree(TChessboard& node) {
    if (node.WhiteToMove()) return false;
    TMove aBlack[kListSize];
    const std::uint8_t nBlack = GenerateBlackReplyList(node, aBlack, kListSize);
    TChessboard child;
    for (std::uint8_t j = 0; j < nBlack; ++j) {
        CopyChild(child, node);
        TMove r = aBlack[j];
        const std::int8_t v = MakeBlackMove(child, r, 0);
        if (v == MAKE_HOPELESS) return false;
        if (v == MAKE_REFUSED) continue;
        if (IsWhiteMateInOne(child)) continue;
        if (child.m_nMoves < 3) return false;
        if (!MateWithinThreePlies(child) && !IsMateInThreeWithRegister(child)) return false;
    }
    return true;
}

}  // namespace tarnwick
