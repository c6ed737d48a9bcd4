// The position tests of the special heuristics that the move ordering asks and a test of the
// ordering may want to answer itself: the check escapes of both sides, the White king's approach
// step and Black's piece mobility. Each asks the heuristics' own test, which lies below the
// ordering; the ordering's other questions to the heuristics are plain calls.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// Black has a checking move after which White can no longer mate, or whose checker White cannot
// take (asked at a Black node, or at a White node after a White pass).
[[nodiscard]] bool ReplyHasBlackEscapeByCheck(TChessboard& node) noexcept;
// White has a check Black cannot simply take off (at a Black node after a Black pass).
[[nodiscard]] bool ReplyHasUnattackedWhiteCheck(TChessboard& node) noexcept;
// White to move: the square of the White king's next step toward the Black king, 255 for none.
[[nodiscard]] std::uint8_t OrderingWhiteKingApproachStep(TChessboard& node);
// Some Black man other than a pawn (the king included) has a legal move.
[[nodiscard]] bool OrderingCanBlackPieceMove(TChessboard& node) noexcept;

// Stand-ins for the tests above, for tests of the ordering that need a fixed answer. A null entry
// is the real test, so the product, which sets none, always asks the real ones.
struct TOrderingQuestionStandIns {
    bool (*fnHasBlackEscapeByCheck)(TChessboard& node) noexcept = nullptr;
    bool (*fnHasUnattackedWhiteCheck)(TChessboard& node) noexcept = nullptr;
    std::uint8_t (*fnFindWhiteKingApproachStep)(TChessboard& node) = nullptr;
    bool (*fnCanBlackPieceMove)(TChessboard& node) noexcept = nullptr;
};

// Puts stand-ins in place for its own lifetime and gives the previous ones back after. Made and
// ended while no search runs.
class TOrderingStandInScope {
public:
    explicit TOrderingStandInScope(const TOrderingQuestionStandIns& standIns) noexcept;
    ~TOrderingStandInScope();
    TOrderingStandInScope(const TOrderingStandInScope&) = delete;
    TOrderingStandInScope& operator=(const TOrderingStandInScope&) = delete;

private:
    TOrderingQuestionStandIns m_Previous;
};

}  // namespace tarnwick
