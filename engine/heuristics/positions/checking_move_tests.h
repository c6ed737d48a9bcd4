// Can a side give check? White answering a check with a check of its own, a White en-passant
// capture that opens a line onto the Black king, a White queen with a checking move, and a Black
// bishop, rook, queen or knight with a checking move. The moving man's legality is judged only by
// whether the move breaks a pin to its own king.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

// White (to move) has a legal move that checks the Black king, found without making moves: in
// check WhiteCanParryCheckWithCheck; otherwise pawn checks beside the king, an en-passant capture
// onto a square below it, each man's direct checks (WhiteQueenHasCheckingMove for a queen),
// castling with check, discovered checks (WhiteManHasMoveOffLine) and en-passant discoveries.
// Legality is judged by the pin tests.
[[nodiscard]] bool WhiteHasCheckingMove(TChessboard& node) noexcept;
// White, in check, has a move that checks the Black king: a capture of a single checker by a man
// that then checks (directly or by opening a line), an en-passant capture of a checking pawn that
// checks, an interposition that checks, or a king step that uncovers a battery.
[[nodiscard]] bool WhiteCanParryCheckWithCheck(TChessboard& node) noexcept;
// The White pawn on (f, r), taking en passant the Black pawn that has just double-stepped beside
// it, opens a White slider's line onto the Black king.
[[nodiscard]] bool WhiteEnPassantUncoversCheck(TChessboard& node, int f, int r) noexcept;
// The White queen on nSq can move (to an empty square or a capture) so that it checks.
[[nodiscard]] bool WhiteQueenHasCheckingMove(const TChessboard& node, int nSq) noexcept;
// A Black bishop, rook, queen or knight can move so that it checks the White king (discovered
// checks and the king's and pawns' moves are not looked at).
[[nodiscard]] bool BlackPieceHasCheckingMove(const TChessboard& node) noexcept;

}  // namespace tarnwick
