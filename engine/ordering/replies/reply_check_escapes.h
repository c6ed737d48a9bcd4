// The check-escape tests the reply scorers ask. They live with the special heuristics, above the
// ordering, and are handed in at start-up: the program's start-up passes them in after the
// heuristics are installed. Without them (null entries) the tests answer false and the terms that
// need them leave the scores as they are; the scorers still only order.
#pragma once

#include "core/chessboard.h"

namespace tarnwick {

struct TReplyCheckEscapeTests {
    // Black has a checking move after which White can no longer mate, or whose checker White
    // cannot take (asked at a Black node, or at a White node after a White pass).
    bool (*fnHasBlackEscapeByCheck)(TChessboard& node) noexcept = nullptr;
    // White has a check Black cannot simply take off (at a Black node after a Black pass).
    bool (*fnHasUnattackedWhiteCheck)(TChessboard& node) noexcept = nullptr;
    // After a Black reply (White to move): Black keeps White from mating within nPlies.
    bool (*fnCanBlackAvoidMate)(TChessboard& node, int nPlies) noexcept = nullptr;
};

// Set once at start-up, before any search thread runs; read-only afterwards.
void SetReplyCheckEscapeTests(const TReplyCheckEscapeTests& tests) noexcept;

[[nodiscard]] bool ReplyHasBlackEscapeByCheck(TChessboard& node) noexcept;
[[nodiscard]] bool ReplyHasUnattackedWhiteCheck(TChessboard& node) noexcept;
[[nodiscard]] bool ReplyCanBlackAvoidMate(TChessboard& node, int nPlies) noexcept;

}  // namespace tarnwick
