// The capture exchange probe of the detection: when White has no safe check, White takes Black's
// only mobile piece of its most valuable kind with the only man that can take it, and Black's
// answer is forced because exactly one White piece then hangs. The probe plays both captures on
// the thread's node stack; the detection reads the king's flights, the key figure and the shut-in
// Black men from the position after them.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The position after White's key capture and Black's recapture (a node-stack slot, valid until
// the slot is written again), or null. Heur and HeurParams of the node are as they came.
[[nodiscard]] TChessboard* FindKeyMoveAfterSafeCheck(TChessboard& node);

// The Black queens that can move; failing those the rooks; failing those the bishops and knights.
void CollectMobileBlackPieces(TChessboard& node, TSquareList64& out);
// The untrapped White pieces of the most valuable kind (queens, else rooks, else bishops and
// knights).
void CollectUntrappedWhitePieces(TChessboard& node, TSquareList64& out);

// The lifted-king flights after the key capture and recapture; 255 without that line.
[[nodiscard]] std::uint8_t CountKeyMoveKingFlights(TChessboard& node);

// 1 per Black pawn plus the value of every Black piece that is not pinned (a knight also not
// hemmed in by its own men).
[[nodiscard]] int CountBlackMaterialSafe(const TChessboard& node) noexcept;

// The White man on nSq stands near the Black king by its kind: a pawn up to two ranks below it on
// its file or a neighbouring one, a knight within three king steps and five file-plus-rank steps,
// a rook or queen on or next to the king's file or rank, a bishop or queen on or next to one of its
// diagonals, the king within two steps.
[[nodiscard]] bool IsWhiteManInBlackKingZone(const TChessboard& node, int nSq) noexcept;

}  // namespace tarnwick
