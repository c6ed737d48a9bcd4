// The position tests the relaxation of the special heuristics decides on, and its two operations
// on the edge heuristic: lowering the strict forms, and removing it (with the extended edge or
// the surround in its place when the position asks for them).
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/pawn_promotion_tests.h"
#include "core/position_tests.h"

namespace tarnwick {

[[nodiscard]] bool IsBlackKingInCorner(const TChessboard& node) noexcept;
// The Black king's flight squares counted with the king lifted (put back before returning).
[[nodiscard]] int CountLiftedBlackKingFlights(TChessboard& node) noexcept;

// A White pawn on the seventh rank (on nSq) promotes now to a square Black cannot take back (in
// check: by taking the checker on the last rank), the move free of pins.
[[nodiscard]] bool IsSafeWhitePromotion(TChessboard& node, int nSq) noexcept;
// A sixth-rank pawn runs through: covered squares beside the Black king on the last rank, or a
// step to the seventh rank after which no other Black man reaches the promotion square (and, with
// bStrict, Black has no check). Moves are made in the node's child slot. False with one ply left.
[[nodiscard]] bool SixthRankPromotionRace(TChessboard& node, bool bStrict) noexcept;
// A White pawn can promote safely soon: a seventh-rank pawn at once, in check any promotable pawn,
// else the sixth-rank race.
[[nodiscard]] bool HasWhitePromotionInSight(TChessboard& node, bool bStrict) noexcept;
// One White queen and no other officer, no promotion in sight, the Black king on the edge and no
// Black officer lost since the root.
[[nodiscard]] bool IsLoneQueenWithoutPromotion(TChessboard& node) noexcept;
[[nodiscard]] bool ShouldKeepKingWithinExtEdge(TChessboard& node) noexcept;
[[nodiscard]] bool SetInclCornerIfQuadrantClosed(TChessboard& node) noexcept;
[[nodiscard]] std::uint8_t SumDLFUFigureValueNear(const TChessboard& node, int nSq) noexcept;
[[nodiscard]] std::uint8_t CountWhiteGuardsOfBlackKingZone(const TChessboard& node) noexcept;
[[nodiscard]] bool IsBlackKingCutOffByWhiteRook(const TChessboard& node) noexcept;
[[nodiscard]] std::uint8_t CountWhitePiecesWithin4OfBlackKing(const TChessboard& node) noexcept;

// White has a move (check evasions when in check) after which a Black pass allows mate in one.
// Moves are made in the node's child slot.
[[nodiscard]] bool HasWhiteMoveThreateningMateInOne(TChessboard& node) noexcept;
// The White men with a legal move, leaving out men that can only free a guarded Black figure (see
// the definition); in check, counted after the first king move that can be made and a Black pass.
// With Black to move, after a Black pass; Black in check: the node's own White men.
[[nodiscard]] std::uint8_t CountMobileWhiteMen(TChessboard& node) noexcept;
[[nodiscard]] std::uint8_t CountMobileWhiteMenAfterBlackPass(TChessboard& node) noexcept;
// A White rook or queen stands on or next to the Black king's file or rank with a free line to the
// king's ring, or a queen near the king or on a free diagonal run to its ring.
[[nodiscard]] bool IsWhiteHeavyPieceNearBlackKing(const TChessboard& node) noexcept;

// The guard list: drop the squares set aside around the Black king (true when some went and the
// list is not empty), or keep only the non-minor men when a queen is listed with minor pieces.
bool RemoveKingAreaMenFromDLFU(TChessboard& node) noexcept;
bool DropMinorPiecesFromDLFU(TChessboard& node) noexcept;

// The strict edge forms lowered one at a time; true when it acted (the step's result in ucResult).
bool RelaxStrictEdgeForm(TChessboard& node, bool bDLFUPutBack, std::uint8_t& ucResult);
// The edge heuristic taken away; its result is the step's.
std::uint8_t RemoveEdgeHeuristic(TChessboard& node);

}  // namespace tarnwick
