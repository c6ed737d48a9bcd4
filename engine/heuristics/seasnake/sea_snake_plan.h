// The jobs of White's other men in the sea snake: each White piece either alone guards squares a
// frozen but mobile Black man could use, or (one bishop at most) keeps a Black rook pinned while
// the White king walks to the shuttling piece. A White man without a job means the position is no
// sea snake.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/sea_snake_record.h"

namespace tarnwick {

// One White man's duties: Black man's square -> the squares this White man alone guards against it.
using TGuardDuties = std::map<std::uint8_t, TSquareList>;
// White man's square -> its duties.
using TGuardDutiesMap = std::map<std::uint8_t, TGuardDuties>;

// One step of the White king's walk while a bishop keeps a pin: the square and the bishop squares
// that keep the pin with the king there (empty: any of the squares tried will do).
struct TSeaSnakeRouteItem {
    std::uint8_t m_nSquare = 255;
    TSquareList m_bishopSquares;
};
using TSeaSnakeRoute = std::vector<TSeaSnakeRouteItem>;

// False: the position is no sea snake. Fills the record's pinned rook and keeper squares when one
// bishop keeps a pin (and the route), the duties of the White men and the blocked White pawns.
[[nodiscard]] bool PlanSeaSnakeMen(TChessboard& node, TSeaSnakeState& record, const TSquareList& guards,
                                   const TSquareList& watchers, TSquareList& blockedPawns,
                                   const TSquareList& frozenMobile, TGuardDutiesMap& duties, TSeaSnakeRoute& route);

// A pinned Black rook (its pinner a White bishop or queen that Black cannot simply take) that
// stands in the White king's way to the shuttling piece; 0 for none.
[[nodiscard]] std::uint8_t FindBreakablePinnedBlackRook(TChessboard& node, const TSeaSnakeState& record);

// From (f, r) stepping by (df, dr) over empty squares: the first man when it is a White bishop or
// queen, else 255.
[[nodiscard]] std::uint8_t FindWhiteBishopOrQueenOnRay(const TChessboard& node, int f, int r, int df, int dr) noexcept;

// The White king cannot reach the shuttling piece on nPiece unless the rook on nRook were gone.
[[nodiscard]] bool DoesRookBlockKingRoute(TChessboard& node, int nRook, int nPiece, int nOther);

// The White bishop on nBishop can keep the rook on nRook pinned on every square of a White king
// route to the shuttling piece; the route goes into route.
[[nodiscard]] bool PlanBishopKeepingPin(TChessboard& node, int nBishop, int nRook, const TSeaSnakeState& record,
                                        TSeaSnakeRoute& route);

// The White pawn on nPawn has something to do: a Black man to take, or no Black pawn ahead on its
// file. *pbFlag: a capture square next to the Black king that no other White man covers.
[[nodiscard]] bool IsActiveWhitePawn(const TChessboard& node, int nPawn, bool* pbFlag) noexcept;

// The squares the White man on nWhite alone guards against the men of frozenMobile; true when
// there are any, or when one of those men attacks the White man (its duties then empty).
[[nodiscard]] bool CollectGuardSquares(const TChessboard& node, int nWhite, const TSquareList& frozenMobile,
                                       TGuardDuties& duties);

// The squares the man on nSq attacks (slider lines up to the first man, the lines a pin allows).
void ListControlledSquares(const TChessboard& node, int nSq, TSquareList64& out) noexcept;

}  // namespace tarnwick
