// Can Black, to move, take one of White's pieces (queen, rook, bishop or knight)? One capture rule
// serves all four tests: with the Black king not in check, or in check from the man itself, the
// king takes an undefended man next to it or another Black man takes without breaking a pin; in
// check from elsewhere only the king takes, a man next to it that White does not cover once the
// king has left its square. Every test leaves the node as it found it.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// The capture rule for the White man on nSq.
[[nodiscard]] bool CanBlackTakeWhiteManOn(TChessboard& node, int nSq) noexcept;
// Some White piece can be taken now.
[[nodiscard]] bool CanBlackCaptureWhitePiece(TChessboard& node) noexcept;
// The same with the piece on nSkip left out.
[[nodiscard]] bool CanBlackCaptureWhitePieceExcept(TChessboard& node, int nSkip) noexcept;
// After the White move nFrom -> nTo, played on the board for the test: some White piece can be
// taken. A pawn reaching the last rank stands there as a queen, which is itself left out.
[[nodiscard]] bool CanBlackCaptureWhitePieceAfterMove(TChessboard& node, int nFrom, int nTo) noexcept;
// A White queen (a rook when White has no queen) other than the man on nSkip (255: none skipped)
// can be taken.
[[nodiscard]] bool CanBlackCaptureWhiteHeavyPiece(TChessboard& node, int nSkip) noexcept;

}  // namespace tarnwick
