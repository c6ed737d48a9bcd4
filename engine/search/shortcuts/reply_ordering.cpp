/*
 * Matches played moves against zugzwang maps, reorders root moves and finds Black pawns whose
 * moves escape a quick mate. The map tests share one template that only reads the last moves of a
 * node and its parent. The pawn record alone plays moves, passing each surviving child to the
 * 11-ply probe.
 */
#include "engine/search/shortcuts/reply_ordering.h"

#include <algorithm>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"

namespace tarnwick {

namespace {

const TSquareList& SquaresOf(const TZugzwangReturnEntry& e) noexcept { return e.m_squares; }
const TSquareList& SquaresOf(const TFirstMoveIndication& e) noexcept { return e.m_Squares; }

template <class TMap>
bool Matches(const TChessboard& node, const TMap& map) noexcept {
    if (map.empty() || !node.m_pParent) return false;
    const TMove& white = node.m_pParent->m_lastMove;
    const TMove& black = node.m_lastMove;
    // A key that matches without listing the square does not end the scan; a later entry may still
    // match.
    for (const auto& [key, entry] : map) {
        if (!IsSameMove(key, white)) continue;
        const TSquareList& squares = SquaresOf(entry);
        // The clamp keeps an oversized count from reading past the array.
        const std::size_t n = std::min<std::size_t>(squares.m_count, squares.m_squares.size());
        for (std::size_t i = 0; i < n; ++i)
            if (squares.m_squares[i] == black.m_from) return true;
    }
    return false;
}

}  // namespace

bool MatchesZugzwangReturnMove(const TChessboard& node, const TZugzwangReturnMap& map) noexcept { return Matches(node, map); }
bool MatchesZugzwangReturnMove(const TChessboard& node, const TFirstMoveIndications& map) noexcept {
    return Matches(node, map);
}

bool IsOutsideZugzwangReturnMoves(const TChessboard& root, const TMove& move) noexcept {
    const TChessProblem* p = root.m_pProblem;
    if (!(root.Heur & SH_ZUGZWANG) || root.m_ucSearchType == 0 || !p || !p->m_pFirstMoveIndications ||
        p->m_pFirstMoveIndications->empty())
        return false;
    return !p->IsFirstMoveSelected(move) && !p->AreAllFirstMovesSelected();
}

int PutSeaSnakeFirstMovesInFront(const TChessboard& root, TMove* pMoves, int nCount) noexcept {
    if (!(root.Heur & SH_SEASNAKE) || !root.m_pSearchData) return 0;
    const TSearchStatePlain& td = ThreadState(root);
    int k = 0;
    for (int c = 0; c < std::min<int>(td.m_nSeaSnakeKeyMoves, int(td.m_aSeaSnakeKeyMoves.size())); ++c)
        for (int i = k; i < nCount; ++i)
            if (IsSameMove(pMoves[i], td.m_aSeaSnakeKeyMoves[std::size_t(c)])) {
                // Rotating instead of swapping keeps the order of the moves passed over.
                std::rotate(pMoves + k, pMoves + i, pMoves + i + 1);
                ++k;
                break;
            }
    return k;
}

TSquareList ComputeZugzwangPawnRecord(TChessboard& node) {
    TSquareList squares;
    if (node.WhiteToMove() || !node.m_pSearchData) return squares;
    TMove aReplies[kMoveListCapacity + 8];
    const int n = GenerateAllBlackReplies(node, aReplies);
    for (int i = 0; i < n; ++i) {
        const std::uint8_t ucFrom = aReplies[i].m_from;
        // The range test must precede the board lookup. One escaping move is enough, so a recorded
        // pawn is not probed again.
        if (ucFrom > 63 || node.m_board[ucFrom] != BLACK_PAWN || squares.Contains(ucFrom)) continue;
        if (squares.m_count >= 23) break;
        TChessboard& child = PrepareChild(node);
        TMove reply = aReplies[i];
        const std::int8_t r = MakeBlackMove(child, reply, 0);
        if (r == MAKE_REFUSED) continue;
        // A hopeless mark counts as an escape without running the probe, whereas a refused move
        // proves nothing about its pawn.
        if (r == MAKE_HOPELESS || !LookForQuickerMate<11>(child)) squares.Add(ucFrom);
    }
    return squares;
}

}  // namespace tarnwick
