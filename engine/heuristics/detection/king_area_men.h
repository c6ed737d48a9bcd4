// The Black officers around the Black king that are shut in and that White must not set free:
// the men the guard list of SH_DONTLETFIGUREUNBLOCK holds. The analysis judges every Black queen,
// rook, bishop and knight (free or blocked), then collects the blocked ones that matter, at most
// eight. At the root it also leaves per-kind counts of the blocked men, the blocked officers list,
// the rooks its rook rule accepted and the trapped White pieces in the thread data, and adds the
// extra men of the queen endings (king_area_extra.h).
//
// Every routine needs search data on the node; the node is left as it came (moves are made on
// copies, men lifted for a test are put back).
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Collects up to eight squares of blocked Black officers into pOut (which may be the thread's
// guard-list squares) and returns the count. bExtend: when the collected men all stand within a
// king step of the Black king and a forcing White move leaves Black one escaping reply, every
// other Black officer but that reply's man is listed as well.
int CollectBlackKingAreaMen(TChessboard& node, std::uint8_t* pOut, bool bExtend);

// Makes the Black move on a copy and counts the king-area men there, leaving the thread's guard
// list as it was; 0 when the move is refused or hopeless.
int EvaluateAfterMoveKeepingDLFU(TChessboard& node, const TMove& blackMove);

// ---- the small tests of the analysis (file and rank 0..7) --------------------------------------

// Some square flagged in aucBlocked next to (f, r) holds a man that could step onto (f, r): a
// bishop-moving man diagonally, a rook-moving man orthogonally, a Black knight a jump away.
[[nodiscard]] bool IsNextToBlockedOfficer(const TChessboard& node, int f, int r, const std::uint8_t* aucBlocked) noexcept;
// Under SH_KEYWHITEFIGURE: the Black man on (f, r) screens the key line, standing strictly between
// the key square and the Black king on the line's kind (a knight or bishop on the king's file or
// rank for a straight line, a knight or rook on a king's diagonal for a diagonal one).
[[nodiscard]] bool IsScreeningKeyLine(const TChessboard& node, int f, int r) noexcept;
// The Black rook on (f, r) has no White man beside it, at most one empty orthogonal neighbour, and
// beyond that one the board ends or a Black man stands.
[[nodiscard]] bool IsBlackRookCramped(const TChessboard& node, int f, int r) noexcept;
// Another flagged square holds a man worth at least the man on nSq that could step onto nSq.
[[nodiscard]] bool HasBlockedOfficerBehind(const TChessboard& node, int nSq, const std::uint8_t* aucBlocked) noexcept;
// The Black knight's jump from nFrom to nTo keeps its pin line and does not land on a square White
// holds that no other Black man covers. The knight is lifted for the count and put back.
[[nodiscard]] bool IsKnightJumpUsable(TChessboard& node, int nFrom, int nTo) noexcept;
// Every jump of the Black knight on (f, r) lands on a Black man or is unusable; a jump onto the
// Black king gives false.
[[nodiscard]] bool IsBlackKnightStuck(TChessboard& node, int f, int r) noexcept;
// Black to move: some move of the man on nSq (only captures and pawn diagonals with
// bCapturesOnly) is refused by the heuristics or not answered by a mate in one.
[[nodiscard]] bool BlackManMoveAvoidsMateInOne(TChessboard& node, int nSq, bool bCapturesOnly);
// The distinct target squares of the moves of the Black man on nSq that Black's make-move accepts
// (White to move: after a pass, or after the first White check evasion that can be made).
void CollectBlackManTargets(TChessboard& node, TSquareList64& out, int nSq);
// Black's replies that escape every White mate within the remaining plies (up to three moves):
// 1 with exactly one (written to out), 0 with two or more or with a reply the heuristics refuse,
// 2 with none when Black was not in check or a reply was made. The second form also requires
// that no forcing White line mates within seven plies.
int CountEscapingBlackReplies(TChessboard& node, TMove& out);
int CountEscapingBlackRepliesNoForcingLine(TChessboard& node, TMove& out);
// A White move after which Black has no escaping reply, or one that is a king move, or (after a
// check) one that leads on to such a move again without repeating a position.
bool FindForcingWhiteMove(TChessboard& node, TMove& out);
// Takes the listed Black knight farthest from the Black king off the list (the first of equals).
// With the thread's guard-list squares as pSquares, the origins and the node's copy follow.
void DropFarthestBlackKnight(TChessboard& node, std::uint8_t* pSquares, int& nCount);

}  // namespace tarnwick
