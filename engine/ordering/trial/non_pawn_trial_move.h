// Whether a White candidate that moves a piece (not a pawn) gives material away, and whether an
// attack on the Black king pays for it. The trial writes both answers into its record; the
// scorers only read them to order candidates, so no answer here can drop a move.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/white_move_trial_record.h"

namespace tarnwick {

// child: the position after White's move (Black to move). The rank (PieceRankTable) of the White
// man Black can win now, 0 when none; its square is noted in the thread's m_ucWinnableSquare (255
// when none). Only the man that moved is judged: it is won when Black can take it (in a check by
// another man only the king can, on an undefended square) and the cheapest-first exchange on its
// square gains Black material. What the man protects is not looked at.
[[nodiscard]] int WinnableMoverRank(TChessboard& child) noexcept;

// node: White to move. No White guard below (f, r) holds the file: on the first rank, the White
// king stands more than one step away; otherwise, on the ranks below and the files f - 1 to
// f + 1, there is no White king or pawn, no Black man on file f pinned to its king (unless on the
// king's own file), and no trapped White piece that covers file f below the square.
[[nodiscard]] bool IsFileBelowFreeOfWhiteGuards(TChessboard& node, int f, int r) noexcept;

// The White bishops, rooks, queens and knights that cannot get out, in square order; their
// squares go to pOut when it is not null. Returns the count.
std::uint8_t ListTrappedWhitePieces(TChessboard& node, std::uint8_t* pOut) noexcept;

// child: Black to move, with search data. A White man lost on nSq is paid back: White keeps enough
// officers (a rook or queen among them), Black has at most one piece that can move, and every
// Black move onto nSq lets White take back there safely, keeping its grip on the Black king's
// surroundings, after which no Black piece can move.
[[nodiscard]] bool IsRecaptureAnswered(TChessboard& child, int nSq);

// The candidate record.m_Move (not a pawn move) took node (White to move) to child: sets or clears
// record.m_bMaterialLoss and m_bLossCompensated.
void EvaluateNonPawnTrialMove(TChessboard& node, TWhiteMoveTrialRecord& record, TChessboard& child);

}  // namespace tarnwick
