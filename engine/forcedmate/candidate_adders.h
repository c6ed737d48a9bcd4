// The categories of White's candidate lists in the forced-mate passes. Every adder takes a node
// with White to move, the list's count and the list with its capacity, appends behind the count
// the moves of its kind (never changing the entries below it, never writing past the capacity: a
// full list stops adding) and returns the new count. Trial moves are made on the node's child slot
// of the thread's node stack and left there as scratch; the node itself is left as it was.
//
// A list that is full can only cost a candidate, never a wrong answer: a forced-mate pass is
// incomplete by design and its keys are searched again by the exact search.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/forcedmate/indicated_move.h"

namespace tarnwick {

// Checks, single-reply moves (bVerify), and moves after which White threatens mate at the strength
// of ThreatLevel (1, 3, 4, 5, 7, 8, 9): a clean capture is judged by the lighter probe of the level,
// every other move by its general probe. bFirstOnly: only the first qualifying move is stored.
template <int ThreatLevel, bool bVerify = false, bool bFirstOnly = false>
[[nodiscard]] std::uint8_t AddForcingWhiteMoves(TChessboard& node, std::uint8_t nCount, TMove* pList,
                                                std::size_t nCapacity = kFFMListCapacity);

// Black to move after a White move: exactly one Black reply escapes a short mate (mate in one, a
// mate in two or three within the plies, or a forcing line of checks); that reply goes to *pOut.
// False at once when the active heuristics reject a reply.
[[nodiscard]] bool HasBlackSingleEscape(TChessboard& node, TMove* pOut);
// White moves that leave Black a single escape and threaten mate.
[[nodiscard]] std::uint8_t AddSingleEscapeMoves(TChessboard& node, std::uint8_t nCount, TMove* pList,
                                                std::size_t nCapacity = kFFMListCapacity);

// Captures (onto a square Black does not guard, unless by a pawn), pawn pushes and bishop moves
// onto empty squares (not guarded by Black) that threaten mate in one. The bishop adder does not
// look at the list: a move listed before may be appended again.
template <bool bFirstOnly = false>
[[nodiscard]] std::uint8_t AddMateThreatCaptures(TChessboard& node, std::uint8_t nCount, TMove* pList,
                                                 std::size_t nCapacity = kFFMListCapacity);
template <bool bFirstOnly = false>
[[nodiscard]] std::uint8_t AddMateThreatPawnMoves(TChessboard& node, std::uint8_t nCount, TMove* pList,
                                                  std::size_t nCapacity = kFFMListCapacity);
template <bool bFirstOnly = false>
[[nodiscard]] std::uint8_t AddMateThreatBishopMoves(TChessboard& node, std::uint8_t nCount, TMove* pList,
                                                    std::size_t nCapacity = kFFMListCapacity);
// Captures of a Black queen or of the man checking the White king (in double check only queen
// captures) that give no check.
template <bool bFirstOnly = false>
[[nodiscard]] std::uint8_t AddQueenOrCheckerCaptures(TChessboard& node, std::uint8_t nCount, TMove* pList,
                                                     std::size_t nCapacity = kFFMListCapacity);

// The Black officer on (f, r) can reach the squares around its king.
[[nodiscard]] bool CanBlackPieceReachKingZone(const TChessboard& node, int f, int r) noexcept;
// White pawn moves onto undefended Black officers near the Black king that could join its defence.
[[nodiscard]] std::uint8_t AddPawnCapturesOfKingDefenders(TChessboard& node, std::uint8_t nCount, TMove* pList,
                                                          std::size_t nCapacity = kFFMListCapacity);
// White pawn moves onto Black's only queen (when Black has no rook).
[[nodiscard]] std::uint8_t AddPawnCapturesOfLoneQueen(TChessboard& node, std::uint8_t nCount, TMove* pList,
                                                      std::size_t nCapacity = kFFMListCapacity);

// Black to move after a White move: every Black reply leaves White a move that threatens mate at
// the strength of ThreatLevel (3 to 9). True when Black has no reply.
template <int ThreatLevel>
[[nodiscard]] bool AllBlackRepliesAllowThreat(TChessboard& node);
// Pushes and captures of the pawns on the 6th and 7th ranks (queen promotions from the 7th; from
// the 6th only when the square ahead on the 8th rank is free and not guarded) after which every
// reply leaves a threat of the level. Nothing with 3 plies or fewer.
template <int ThreatLevel>
[[nodiscard]] std::uint8_t AddAdvancingPawnMoves(TChessboard& node, std::uint8_t nCount, TMove* pList,
                                                 std::size_t nCapacity = kFFMListCapacity);

}  // namespace tarnwick
