/*
 * Lets Black pass after a White move and asks whether White then has a mate. The probes share one
 * pattern: refuse when Black is in check, write the pass position into the stack, try mate in one,
 * then look further if that fails. The pass copy is scratch, so the next probe on the same node
 * overwrites it.
 */
#include "engine/forcedmate/threat_probes.h"

#include "core/mate_tests.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

TChessboard& MakePassCopy(TChessboard& node) {
    TChessboard& copy = node.m_pSearchData->StackNode(node.m_nMoves);
    MakeBlackPassChild(node, copy);
    return copy;
}

bool ThreatensMate(TChessboard& node) {
    if (node.IsBlackInCheck()) return false;
    TChessboard& c = MakePassCopy(node);
    return IsWhiteMateInOne(c) || PlainMateCheckDeep(c);
}

bool ThreatensMateInTwoByCheck(TChessboard& node) {
    if (node.IsBlackInCheck()) return false;
    TChessboard& c = MakePassCopy(node);
    return IsWhiteMateInOne(c) || IsMateInTwoByCheck(c);
}

bool ThreatensPlainMate(TChessboard& node) {
    if (node.IsBlackInCheck()) return false;
    TChessboard& c = MakePassCopy(node);
    return IsWhiteMateInOne(c) || PlainMateCheck(c);
}

bool ThreatensQuickerMate(TChessboard& node) {
    if (node.IsBlackInCheck()) return false;
    TChessboard& c = MakePassCopy(node);
    return IsWhiteMateInOne(c) || LookForQuickerMateAtLimit<9>(c);
}

bool ThreatensMateInThree(TChessboard& node) {
    if (node.IsBlackInCheck()) return false;
    TChessboard& c = MakePassCopy(node);
    if (IsWhiteMateInOne(c)) return true;
    // A mate in n moves takes 2n - 1 plies: one ply fits just the mate already tested, three fit
    // two moves, five fit three.
    const int p = c.m_nMoves;
    if (p <= 1) return false;
    if (p <= 3) return IsMateInTwo(c);
    if (p <= 5) return IsMateInThree(c);
    // No mate longer than three moves is looked for: a copy of five plies in the copy's own
    // child slot, hung from the copy's parent.
    TChessboard& capped = c.m_pSearchData->StackNode(c.m_nMoves);
    // The slot is picked before the plies are cut to 5; afterwards the copy's own child slot is 5,
    // below the one it occupies.
    capped = c;
    capped.m_nMoves = 5;
    capped.m_pParent = c.m_pParent;
    return IsMateInThree(capped);
}

}  // namespace tarnwick
