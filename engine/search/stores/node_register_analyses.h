// Register analyses of the user interface: known mates of solved positions, walked one ply at a
// time without searching again, and the Black man a White slider pins.
//
// The register keys boards only: nodes whose en-passant or castling state the board does not show
// are never looked up (BoardIdentifiesPosition), and the move searches run only where the short
// searches may use the register (root plies above 9, more than 2 plies left or a quicker-mate
// probe with extra moves).
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

struct TSearchState;

// The temporary register answers "mate" for the node's board, plies remaining and heuristic key.
[[nodiscard]] bool IsMateKnownToTemporaryRegister(TChessboard& node);
// White to move: the first White move (generation order) that mates at once or after which every
// Black reply is a known mate within n - 2 plies (n 0: the node's plies remaining). A cleared move
// (all bytes 0) when there is none; the result is also written to *pOut.
TMove FindWhiteMoveMatingByRegisters(TChessboard& node, TMove* pOut, std::uint16_t n);
// As FindWhiteMoveMatingByRegisters with n the plies remaining, only when the register knows the
// node itself as a mate; with pList every qualifying move is collected (*pCount), the first also in
// *pOut; without, the first is written to *pOut (cleared when none).
void CollectWhiteMovesMatingByRegisters(TChessboard& node, TMove* pOut, TMove* pList, std::uint8_t* pCount);
// The Black man that the White slider on nSq pins against the Black king (a man that is not a
// slider of the line's kind, with nothing else between); 0 when none.
[[nodiscard]] int FindBlackManPinnedBy(const TChessboard& node, int nSq) noexcept;
// Prepares a thread's search state before the later-position solver searches from a position: the
// reset of TSearchState::Reset with the root pointers kept.
void ResetSearchState(TSearchState& state);

}  // namespace tarnwick
