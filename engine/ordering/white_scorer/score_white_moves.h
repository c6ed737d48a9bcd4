// The scorer of White's candidate lists: every candidate is made once on the child slot, given
// an ordering key in its score byte (lower is tried first), and the list is sorted by that key.
// Refused moves get 127 and lie behind the returned count; every legal move stays in front of
// it (except for the SH_SKIPWORSTWHITEMOVES cut). Scores only order: nothing here proves or
// refutes a move.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Score bytes with a meaning of their own.
inline constexpr std::int8_t kWhiteScoreRefused = 127;
inline constexpr std::int8_t kWhiteScoreRepetition = 126;
inline constexpr std::int8_t kWhiteScoreWorstKept = 125;
inline constexpr std::int8_t kWhiteScoreBest = -127;

// node: White to move, with search data. pMateFound and pProvedCount are required and set to 0
// (no step of this scorer proves a mate); pDynamicDLFUApplied may be null, else its byte is set
// to 1 when the call installed dynamic guard squares that stand.
int ScoreWhiteMoves(TChessboard& node, int nCount, TMove* pMoves, int* pMateFound, std::uint8_t* pProvedCount,
                    bool bFewPliesLeft, std::uint8_t* pDynamicDLFUApplied);
// The plain form the preparations use.
int ScoreWhiteMoves(TChessboard& node, int nCount, TMove* pMoves);

// The kept count under SH_SKIPWORSTWHITEMOVES: from 25 kept moves on, the worst fifth is cut,
// never below 25.
[[nodiscard]] constexpr int SkipWorstWhiteMovesCount(int nKept) noexcept {
    if (nKept < 25) return nKept;
    const int nCut = 4 * nKept / 5;
    return nCut < 25 ? 25 : nCut;
}

// The first White queen, rook, bishop or knight (in that order of kinds, each kind from a1)
// that Black can win in node, or 255.
[[nodiscard]] std::uint8_t FindWhiteManEnPrise(const TChessboard& node) noexcept;

// The final key of a move from its two accumulators: the low byte of the fine score plus the
// offset wraps as a byte, four times the coarse score is added, an online answer's distance to
// zeroing of the move (kNoOnlineDtz none) adds itself less 5, and the result is clamped to the
// kept range -127 .. 125.
inline constexpr std::uint8_t kNoOnlineDtz = 255;
[[nodiscard]] std::int8_t CombineWhiteMoveScore(int nCoarse, int nFine, std::uint8_t ucOffset,
                                                std::uint8_t ucOnlineDtz = kNoOnlineDtz) noexcept;

// The key of a move a sort indication rated (1 a plain element, 255 a "~" element, else the
// letter count of the element's position pattern), given the most letters of any pattern: plain
// elements first, then patterns with more letters before those with fewer; "~" last of the kept.
[[nodiscard]] std::int8_t SortIndicationKey(std::uint8_t ucRating, std::uint8_t ucMaxLetters) noexcept;

// Installs the scorer into the search's hook (off unless the search's setting turns it on).
void InstallWhiteMoveScorer();

}  // namespace tarnwick
