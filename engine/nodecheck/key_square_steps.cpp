// The make-move side of SH_KEYSQUARE: the key square (the thread's m_cKeySquare) is held by the
// Black rook or queen beside it; once that man leaves its square or is taken, the key square says
// nothing more and the heuristic ends for the rest of the line, with the node's key-square mark.
#include <cstdint>

#include "core/chessboard.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_hooks.h"
#include "core/types.h"
#include "engine/nodecheck/node_check.h"
#include "engine/state/heur_params.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// The key square stands next to nSq.
bool IsNextToKeySquare(const TChessboard& b, int nSq) noexcept {
    if (!b.m_pSearchData) return false;
    const int k = ThreadState(b).m_cKeySquare;
    return k >= 0 && k < 64 && nSq >= 0 && nSq < 64 && KingDistance(k, nSq) == 1;
}

void EndKeySquare(TChessboard& b) {
    b.Heur &= ~SH_KEYSQUARE;
    b.m_usNodeFlags = std::uint16_t(b.m_usNodeFlags & ~NODE_FLAG_WHITE_KING_MARCH);
    b.HeurParams = ComputeHeurParams(b);
}

// A Black rook or queen moved off a square next to the key square.
void BlackKeySquareStep(TChessboard& child, const TMove& move) {
    if ((child.m_board[move.m_to] & FIG_ROOK) && IsBlackMan(child.m_board[move.m_to]) &&
        IsNextToKeySquare(child, move.m_from))
        EndKeySquare(child);
}

// White took a guarded Black rook or queen next to the key square.
void WhiteKeySquareStep(TChessboard& child, const TMove& move, TPieceCode ucCaptured) {
    if ((ucCaptured & FIG_ROOK) && IsBlackMan(ucCaptured) && IsNextToKeySquare(child, move.m_to)) EndKeySquare(child);
}

}  // namespace

void InstallKeySquareMakeMoveSteps() noexcept {
    if (!g_heuristicHooks.fnBlackKeySquareStep) g_heuristicHooks.fnBlackKeySquareStep = &BlackKeySquareStep;
    if (!g_heuristicHooks.fnWhiteKeySquareStep) g_heuristicHooks.fnWhiteKeySquareStep = &WhiteKeySquareStep;
}

}  // namespace tarnwick
