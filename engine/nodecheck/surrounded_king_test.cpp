/*
 * Decides whether a Black reply breaks the heuristic by counting the king's flights before and
 * after it and then looking for a quick White mate. The flight counts come first, so the mate
 * search runs only when both positions leave the king at least five.
 */
#include "engine/nodecheck/surrounded_king_test.h"

#include <cstdint>

#include "core/heuristic_flags.h"
#include "core/mate_tests.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

template <bool bRecordReason>
bool CheckAssertBlackKingSurroundedT(TChessboard& node) {
    TSearchStatePlain& td = ThreadState(node);
    ++td.m_nSpecialHeuristicsCheckNesting;
    // Lowers the nesting count on each way out, the early returns included.
    struct TLower {
        TSearchStatePlain& td;
        ~TLower() { --td.m_nSpecialHeuristicsCheckNesting; }
    } lower{td};
    if (!(node.Heur & SH_ASSERTBLACKKINGSURROUNDED) || !node.m_pParent) return false;
    if (CountLiftedBlackKingFlights(node) < 5) return false;
    if (CountLiftedBlackKingFlights(*node.m_pParent) < 5) return false;
    bool bMate;
    if (node.m_nMoves <= 1) {
        bMate = IsWhiteMateInOne(node);
    } else if (node.m_nMoves <= 3) {
        bMate = IsMateInTwoWithCastling(node);
    } else {
        // The quick mate is looked for within two moves only, on a copy, so that the node keeps
        // its plies for the search that asked.
        TChessboard& copy = node.m_pSearchData->StackNode(node.m_nMoves);
        copy = node;
        // Set after the copy, which would otherwise bring back the node's full count.
        copy.m_nMoves = 3;
        copy.m_pParent = node.m_pParent;
        bMate = IsMateInTwoWithCastling(copy);
    }
    if (bMate) return false;
    if constexpr (bRecordReason) td.m_nDoubtfulReason = std::int32_t(SH_ASSERTBLACKKINGSURROUNDED);
    return true;
}

// The template's body is only in this source file, so both forms must be instantiated here for
// other files to link.
template bool CheckAssertBlackKingSurroundedT<false>(TChessboard&);
template bool CheckAssertBlackKingSurroundedT<true>(TChessboard&);

}  // namespace tarnwick
