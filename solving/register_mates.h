// The register pass of a run from a later position: before any search, the White moves that the
// solved problem's temporary register already proves to mate, each at the least depth of the
// ladder it is proved at. The register is asked through the engine's node analysis
// (CollectWhiteMovesMatingByRegisters), and only its mates count: a "no mate" decides nothing here.
#pragma once

#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "problem/chess_problem.h"

namespace tarnwick {

struct TRegisterKeys {
    std::vector<TMove> m_vKeys;   // ordered by mate length
    std::vector<int> m_vMoves;    // each key's mate length bound (moves): "#n or less"
};

// White to move at root with Q plies left. For each depth d = 3, 5, ... up to Q, the position is
// taken as a search of d plies from itself (its root plies d as well) and, when subject's register
// knows it as a mate within d, the White moves that mate at once or after which every Black reply
// is a known mate within d - 2 plies are keys of bound (d + 1) / 2 moves; a key keeps the first
// depth it is found at. The register is only asked by searches of more than 9 plies, so the pass
// finds keys from d = 11 on.
[[nodiscard]] TRegisterKeys MatingMovesFromRegister(const TChessboard& root, TChessProblem& subject);

}  // namespace tarnwick
