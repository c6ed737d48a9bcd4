#include "engine/heuristics/seasnake/sea_snake_seven_ply.h"

#include <algorithm>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

inline constexpr int kSevenPlies = 7;

// The light scorer (no node check; installed and switched on) puts the replies it rates likeliest
// to refute first. It only orders: any reply of the list it leaves out of its count follows in the
// generator's order, so every legal reply is still searched and a mate stays a mate whatever the
// scorer prunes. A negative answer is a verdict on the move: false.
bool OrderRepliesLight(TChessboard& child, std::uint8_t nReplies, TMove* pReplies) {
    const TBlackReplyScorer fnScore = child.m_pSearchData ? BlackReplyScorerForPlainCheck() : nullptr;
    if (!fnScore || nReplies == 0) return true;
    TMove aScored[kMaxMovesPerNode];
    std::copy(pReplies, pReplies + nReplies, aScored);
    const int nKept = fnScore(child, nReplies, aScored);
    if (nKept < 0) return false;
    TMove aOrdered[kMaxMovesPerNode];
    int n = 0;
    const auto Listed = [&](const TMove& m) {
        return std::any_of(aOrdered, aOrdered + n, [&](const TMove& o) { return IsSameMove(o, m); });
    };
    const auto Generated = [&](const TMove& m) {
        return std::any_of(pReplies, pReplies + nReplies, [&](const TMove& o) { return IsSameMove(o, m); });
    };
    for (int i = 0; i < std::min<int>(nKept, nReplies); ++i)
        if (!Listed(aScored[i]) && Generated(aScored[i])) aOrdered[n++] = aScored[i];
    for (std::uint8_t i = 0; i < nReplies; ++i)
        if (!Listed(pReplies[i])) aOrdered[n++] = pReplies[i];
    // The scorer's marker bits belong to its own moves: the search makes the replies plainly.
    for (int i = 0; i < n; ++i) {
        aOrdered[i].m_promotion = aOrdered[i].PromotionKind();
        pReplies[i] = aOrdered[i];
    }
    return true;
}

// The one level above the plain mate check. 1: mate (mateMove set), 0: no mate, -1: no mate found
// but a scorer's verdict left a White move unjudged.
int SearchOneLevel(TChessboard& node, TMove& mateMove) {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    TChessboard child, grand;
    bool bDoubt = false;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove aReplies[kMaxMovesPerNode];
        const std::uint8_t nReplies = GenerateBlackReplyList(child, aReplies);
        if (!OrderRepliesLight(child, nReplies, aReplies)) {
            bDoubt = true;
            continue;
        }
        bool bMates = true, bMade = false;
        for (std::uint8_t k = 0; k < nReplies && bMates; ++k) {
            CopyChild(grand, child);
            TMove r = aReplies[k];
            const std::int8_t v = MakeBlackMove(grand, r, 0);
            if (v == MAKE_REFUSED) continue;
            bMade = true;
            // A hopeless mark is no proof: the reply counts as an escape.
            if (v != MAKE_DONE || child.m_nMoves < 2 || !PlainMateCheck(grand)) bMates = false;
        }
        // Every reply refused and Black not in check: stalemate, no mate.
        if (bMates && (bMade || child.IsBlackInCheck())) {
            mateMove = aMoves[i];
            return 1;
        }
    }
    return bDoubt ? -1 : 0;
}

void RecordMate(TChessboard& node, const TMove& move, TMove& mateMove) noexcept {
    mateMove = move;
    if (node.m_pSearchData) ThreadState(node).m_MatingMove = move;
}

}  // namespace

bool FindMateWithinSevenPlies(TChessboard& node, TMove& mateMove) {
    if (node.m_nMoves < 1) return false;
    TMove found{};
    if (node.m_nMoves < kSevenPlies) {
        // The plain mate check decides (and keeps its own register entries); the level above it
        // only names the first move, searching as deep as the check did.
        if (!PlainMateCheck(node) || SearchOneLevel(node, found) != 1) return false;
        RecordMate(node, found, mateMove);
        return true;
    }
    // A plain "no mate within 7" holds under any heuristics too (they only narrow White's moves
    // and turn Black replies into escapes); a stored mate names no move, so the search runs.
    if (LookUpShortSearchResult(node, kSevenPlies) == 0) return false;
    const int r = SearchOneLevel(node, found);
    if (r < 0) return false;  // no verdict to store
    StoreShortSearchResult(node, kSevenPlies, r == 1);
    if (r == 0) return false;
    RecordMate(node, found, mateMove);
    return true;
}

}  // namespace tarnwick
