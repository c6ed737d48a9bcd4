// After a Black man of a sea-snake position checks the White king: does one of White's evasions
// leave Black without a way out? The escape tests below look at Black's replies after one evasion
// and accept a few winning patterns for White (a quicker-mate probe, a check that leaves Black only
// the checking man's retreat, a budgeted search that follows the checking man, a safe promotion).
//
// They pass over Black's pawn moves onto empty squares and the checking man's straight retreat, so
// "no escape" is an estimate, not a proof: the generator uses it to order White's evasions only.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/sea_snake_record.h"

namespace tarnwick {

// Black to move after a White evasion that took the checking man: true when some reply escapes
// (a reply the make-move rejects, a promotion White cannot take, a reply no quicker-mate probe
// mates). Pawn moves onto empty squares are passed over.
[[nodiscard]] bool CanBlackEscapeAfterCheckerCaptured(TChessboard& node, const TSeaSnakeState& record);

// Black to move after any other White evasion; the parent's last move is Black's check (V to U).
// True when some reply escapes (see the source for the patterns that answer a reply).
[[nodiscard]] bool CanBlackEscapeAfterCheckEvasion(TChessboard& node, const TSeaSnakeState& record);

// White to move: a White check after which Black's one legal reply that White does not mate at
// once (IsMateInTwoCapped or PlainMateCheck) is the move nFrom to nTo; a check that mates at
// once counts too.
[[nodiscard]] bool HasCheckForcingRetreat(TChessboard& node, int nFrom, int nTo);

// Black to move: removes the replies that are refused or rejected and those after which White
// mates quickly; the rest keep their order at the start of the list. Returns the new count.
[[nodiscard]] int RemoveMatedBlackReplies(TChessboard& node, TMove* pReplies, int nCount);

// White to move: a White pawn on the seventh rank can promote to a queen on a square that passes
// the landing-square test (the pawn not pinned for that move), or capture-promote onto a square
// another White pawn covers and, that pawn lifted, at most one Black man attacks. In check, only
// the capture of a single checker diagonally in front of the pawn counts. (The node check's
// promotion test counts Black's takers of a queen instead.)
[[nodiscard]] bool HasSafePromotionOnLandingSquare(TChessboard& node);

// White to move. By the node's plies: 1, 3, 5 to 11: a mate within them (the probes with the sea
// snake off). Any other count (White in check): when the man that checked stood pinned before or
// is pinned now, the first White evasion after which Black has no escape; pEvasion (may be null)
// receives it. The evasions are tried in the order of pOrder (nOrder of them) when given, else as
// GenerateWhiteCheckEvasions lists them. True only orders: the evasion is not proved.
[[nodiscard]] bool IsShortMateAtRemainingPlies(TChessboard& node, const TSeaSnakeState& record,
                                               TMove* pEvasion = nullptr, const TMove* pOrder = nullptr,
                                               int nOrder = 0);

}  // namespace tarnwick
