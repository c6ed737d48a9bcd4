#include "tests/support/reference_solver.h"

#include "core/make_move.h"
#include "core/perft.h"

namespace tarnwick::test {

namespace {

// The positions a budgeted question may still make (null: no limit). Running out is thrown, so
// the walk itself stays the plain recursion.
struct TBudgetSpent {};
void Spend(std::uint64_t* pBudget) {
    if (pBudget == nullptr) return;
    if (*pBudget == 0) throw TBudgetSpent{};
    --*pBudget;
}

bool WhiteMatesWithin(TChessboard& node, int nMoves, std::uint64_t* pBudget);
bool BlackIsMatedWithin(TChessboard& node, int nMoves, std::uint64_t* pBudget);

// White's move has been made into child: does it force mate within nMoves - 1 further moves?
bool MoveForcesMate(TChessboard& node, TMove move, int nMoves, std::uint64_t* pBudget) {
    Spend(pBudget);
    TChessboard child = node;
    child.m_pParent = &node;
    if (!MakeWhiteMove(child, move)) return false;
    // With no White move left after this one, only a checking move can mate.
    if (nMoves == 1 && !child.IsBlackInCheck()) return false;
    return BlackIsMatedWithin(child, nMoves - 1, pBudget);
}

// Black to move: every reply loses to a mate within nMoves White moves (no reply at all: mate
// exactly when Black is in check).
bool BlackIsMatedWithin(TChessboard& node, int nMoves, std::uint64_t* pBudget) {
    const std::vector<TMove> replies = LegalMoves(node);
    if (replies.empty()) return node.IsBlackInCheck();
    if (nMoves == 0) return false;
    for (TMove reply : replies) {
        Spend(pBudget);
        TChessboard child = node;
        child.m_pParent = &node;
        MakeBlackMove(child, reply, 1);
        if (!WhiteMatesWithin(child, nMoves, pBudget)) return false;
    }
    return true;
}

bool WhiteMatesWithin(TChessboard& node, int nMoves, std::uint64_t* pBudget) {
    if (nMoves <= 0) return false;
    for (const TMove& move : LegalMoves(node))
        if (MoveForcesMate(node, move, nMoves, pBudget)) return true;
    return false;
}

}  // namespace

bool ReferenceWhiteMates(TChessboard& node, int nMoves) { return WhiteMatesWithin(node, nMoves, nullptr); }

std::vector<TMove> ReferenceMatingKeys(TChessboard& node, int nMoves) {
    std::vector<TMove> keys;
    if (nMoves <= 0) return keys;
    for (const TMove& move : LegalMoves(node))
        if (MoveForcesMate(node, move, nMoves, nullptr)) keys.push_back(move);
    return keys;
}

std::optional<bool> ReferenceMoveForcesMate(TChessboard& node, TMove move, int nMoves, std::uint64_t& nBudget) {
    if (nMoves <= 0) return false;
    try {
        return MoveForcesMate(node, move, nMoves, &nBudget);
    } catch (const TBudgetSpent&) {
        return std::nullopt;
    }
}

}  // namespace tarnwick::test
