#include "tests/support/reference_solver.h"

#include "core/make_move.h"
#include "core/perft.h"

namespace tarnwick::test {

namespace {

bool BlackIsMatedWithin(TChessboard& node, int nMoves);

// White's move has been made into child: does it force mate within nMoves - 1 further moves?
bool MoveForcesMate(TChessboard& node, TMove move, int nMoves) {
    TChessboard child = node;
    child.m_pParent = &node;
    if (!MakeWhiteMove(child, move)) return false;
    // With no White move left after this one, only a checking move can mate.
    if (nMoves == 1 && !child.IsBlackInCheck()) return false;
    return BlackIsMatedWithin(child, nMoves - 1);
}

// Black to move: every reply loses to a mate within nMoves White moves (no reply at all: mate
// exactly when Black is in check).
bool BlackIsMatedWithin(TChessboard& node, int nMoves) {
    const std::vector<TMove> replies = LegalMoves(node);
    if (replies.empty()) return node.IsBlackInCheck();
    if (nMoves == 0) return false;
    for (TMove reply : replies) {
        TChessboard child = node;
        child.m_pParent = &node;
        MakeBlackMove(child, reply, 1);
        if (!ReferenceWhiteMates(child, nMoves)) return false;
    }
    return true;
}

}  // namespace

bool ReferenceWhiteMates(TChessboard& node, int nMoves) {
    if (nMoves <= 0) return false;
    for (const TMove& move : LegalMoves(node))
        if (MoveForcesMate(node, move, nMoves)) return true;
    return false;
}

std::vector<TMove> ReferenceMatingKeys(TChessboard& node, int nMoves) {
    std::vector<TMove> keys;
    if (nMoves <= 0) return keys;
    for (const TMove& move : LegalMoves(node))
        if (MoveForcesMate(node, move, nMoves)) keys.push_back(move);
    return keys;
}

}  // namespace tarnwick::test
