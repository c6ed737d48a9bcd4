// The trial-based scorer of White's candidate lists. Every candidate is played through the White
// move trial (a look at all of Black's replies with short mate probes) and ordered by how many
// replies the trial could not answer, corrected by the trial's counters. The entry tree of
// ScoreWhiteMoves chooses it for endings with few officers; everything else keeps the general
// scorer.
//
// The score byte is read unsigned, lower first: computed keys are 0 .. 252, then three marks: 253
// a move a "~" sort indication rejects, 254 a move sent to the back (a repetition, a stalemate),
// 255 a dropped move. Only moves the trial refuses are dropped (and, under SH_KEYWHITEFIGURE below
// the root, moves that abandon the key figure's line; at the root those get 127 and stay), so with
// Heur 0 every legal candidate stays within the returned count. The kept count is the number of
// moves not marked 255, counted after the final adjustments, never a difference of counters.
//
// Scores only order. A move marked as "proved" (bit MOVE_MARK_WHITE of its third byte, the trial
// found at most one unanswered reply) is searched like any other.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

class TSortIndications;

// Whether ScoreWhiteMoves may take the trial-based route (the engine setting; tests and
// benchmarks compare both). On by default. A layer of its own: with the general scorer off the
// search still calls the scorer, which then orders only the endings the route takes.
inline constexpr bool kCandidateScorerDefault = true;
void SetCandidateScorerEnabled(bool bOn) noexcept;
[[nodiscard]] bool IsCandidateScorerEnabled() noexcept;

inline constexpr std::uint8_t kCandidateRejected = 253;
inline constexpr std::uint8_t kCandidateToBack = 254;
inline constexpr std::uint8_t kCandidateDropped = 255;
inline constexpr std::uint8_t kCandidateRootKeyFigure = 127;

// What the frame of ScoreWhiteMoves has prepared for the node.
struct TCandidateScorerInput {
    const TSortIndications* m_pSortIndications = nullptr;  // set when they apply at this move number
    std::int16_t m_nMoveNumber = 1;
    std::uint8_t m_ucSortIndicationOffset = 0;
    bool m_bRepetitionTestEnabled = false;
    // Per move (by index in the incoming list) the online distance to zeroing, 255 none; null when
    // no online answer was applied to the node.
    const std::uint8_t* m_pOnlineDtz = nullptr;
    // What the scorer's entry steps found at the node: the key White figure (255 none) and whether
    // Black attacks it, the king's march (its next approach step, 255 none) and whether the dynamic
    // guard squares stand.
    std::uint8_t m_ucKeyFigureSquare = 255;
    bool m_bKeyFigureAttacked = false;
    bool m_bKingMarchMode = false;
    std::uint8_t m_ucKingApproachStep = 255;
    // Without an approach step: the move of a trapped White figure that frees the king's way.
    bool m_bHasBlockingMove = false;
    TMove m_BlockingFigureMove{};
    bool m_bDynamicDLFU = false;
    // The problem's cache of island analyses holds entries (HasCachedIslandAnalyses).
    bool m_bAnalysisCacheFilled = false;
};

// The entry tree: whether the trial-based route scores the node (White to move).
[[nodiscard]] bool IsCandidateScorerChosen(TChessboard& node, bool bFewPliesLeft);

// Scores and orders the node's list and returns the kept count (SH_SKIPWORSTWHITEMOVES applied);
// -1 when the root fallback hands the node back to the general scorer (the scores written are
// then meaningless). Raises the byte behind pProvedCount once per marked move. Sets the thread's
// m_bSpecialScorerActive. The node is as it was on return.
[[nodiscard]] int ScoreCandidatesByTrial(TChessboard& node, int nCount, TMove* pMoves, std::uint8_t* pProvedCount,
                                         const TCandidateScorerInput& in);

// ---- the arithmetic of the final order --------------------------------------------------------------
// The stored byte of a working score: the offset added, scaled by the online factor
// ((dtz + 1) / 4, integer division; ucDtz 255: none), clamped to 0 .. 253. A negative key is 0.
[[nodiscard]] std::uint8_t CandidateScoreByte(int nScore, std::uint8_t ucOffset, std::uint8_t ucDtz) noexcept;
// No sort indication matched although the offset reserved room for them: every computed key moves
// one down (0 stays 0); the marks 127, 253, 254 and 255 keep their meaning.
void LowerUnmatchedCandidateScores(TMove* pMoves, int nCount) noexcept;
// The moves not marked dropped.
[[nodiscard]] int CountKeptCandidates(const TMove* pMoves, int nCount) noexcept;
// Stable ascending sort by the unsigned score byte.
void SortCandidatesByScore(TMove* pMoves, int nCount);

// The squares along the stepped line from (f, r) (the start excluded, up to the board's edge, men in
// the way not stopping it) that no Black man controls, a Black pawn that no other Black man but the
// king defends not counting as control. A step of (0, 0) counts nothing.
[[nodiscard]] std::uint8_t CountFreeSquaresOnRay(const TChessboard& node, int f, int r, int df, int dr) noexcept;

}  // namespace tarnwick
