// Check evasions and the quick defence questions of the mate tests: evasion lists of both colours,
// CanBlackDefendCheck (false = checkmate), flight-square and mobility tests of single men, and
// whether Black has exactly one legal move.
//
// "May leave its square along a move" (the pin rule): the man is not on a line of its own king,
// or the edge pre-test rules a pin out, or the move stays on the line through the king, or the
// man is not pinned (core/legal_filters.h, BreaksWhitePin / BreaksBlackPin).
//
// Lists of (file, rank) pairs are caller-owned; kInterposerListBytes is enough for either side.
// The tests that lift a king or a man write the node's board and put the code back before
// returning.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/board_sets.h"
#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

inline constexpr std::size_t kInterposerListBytes = 2 * 16;

// White in check: king moves, captures of a single checker (promotions onto rank 8),
// interpositions (promotions onto rank 8), en passant against a checking pawn that has just
// double-stepped. Not filtered: White's make-move refuses the illegal ones.
std::uint8_t GenerateWhiteCheckEvasions(TChessboard& b, TMove* pOut) noexcept;
// The Black twin; not filtered here (GenerateLegalBlackMoves filters).
std::uint8_t GenerateBlackCheckEvasions(TChessboard& b, TMove* pOut) noexcept;

// The men of the side that can move onto the empty square (f, r): a pawn push or double step,
// knights, the first man on each diagonal when a bishop or queen, the first man down, up, left and
// right when a rook or queen. Pairs written to pList; returns their number.
std::uint8_t ListWhiteInterposers(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;
std::uint8_t ListBlackInterposers(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept;

// The first Black man that may legally move onto the empty square (f, r): true and its square.
[[nodiscard]] bool FindLegalBlackInterposer(const TChessboard& b, int f, int r, int* pFile, int* pRank) noexcept;

// The moves of the White pawn on (f, r) that end a single check (nothing in double check).
std::uint8_t GenerateWhitePawnEvasions(TChessboard& b, int f, int r, TMove* pOut) noexcept;

// Black in check has a legal reply; false means checkmate. Stops at the first defence.
[[nodiscard]] bool CanBlackDefendCheck(TChessboard& b) noexcept;
// The same answer when the caller knows that White attacks the squares of uAttacked (one bit per
// square) with the Black king lifted: the king's flight test passes over them.
[[nodiscard]] bool CanBlackDefendCheckKnowingAttacked(TChessboard& b, std::uint64_t uAttacked) noexcept;
// The same with the board's sets given (as ReadBoardSets would read them), so that a caller that
// has them from the board before a move does not read the board again.
[[nodiscard]] bool CanBlackDefendCheckKnowingAttacked(TChessboard& b, std::uint64_t uAttacked, const TBoardSets& sets) noexcept;
// The White king has a neighbour square without a White man that Black does not attack (king
// lifted for the test).
[[nodiscard]] bool CanWhiteKingEscape(TChessboard& b) noexcept;
// The Black king on (f, r) has a neighbour square without a Black man that White does not attack
// (the man on (f, r) lifted for the test).
[[nodiscard]] bool BlackKingHasFlightSquare(TChessboard& b, int f, int r) noexcept;

// The Black man on (f, r) has a move by its local geometry (pins and checks ignored).
[[nodiscard]] bool CanBlackManMove(TChessboard& b, int f, int r) noexcept;
// The Black man on (f, r) has no move by its local geometry.
[[nodiscard]] bool IsBlackManBlocked(const TChessboard& b, int f, int r) noexcept;

// Black, not in check, has exactly one legal move (the pass not counted).
[[nodiscard]] bool HasBlackExactlyOneLegalMove(TChessboard& b) noexcept;

}  // namespace tarnwick
