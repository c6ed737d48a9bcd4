// The special-heuristic rules woven into the make-moves, as far as they read only the node: the
// one-colour modes and the material rules of White's make-move, the hopeless-material verdicts of
// Black's make-move, and the upkeep of the precalculated-data flag.
//
// These rules are heuristics: a refusal or a "hopeless" verdict may lose a real mate (K+N against
// K+B: White Kf8, Ng5, Black Kh8, Bh7 is mate by Nf7). They therefore decide nothing while no
// special heuristic is active: the make-moves call them only when Heur != 0, and every rule here
// answers Go on a node whose Heur is 0 as well. Results found under them are stored only under
// the heuristics' key of the register.
//
// InstallCoreHeuristicRules puts them into g_heuristicHooks (once, before searches start). The
// rule steps that read the thread's search data (mode 3 of the one-colour play, the single-queen
// freeze and activation, key squares and the key figure, the Black pawn block, automatic
// relaxation, the checking-queen relaxation) belong to the search and are installed from there
// (engine/search/node/make_move_steps.h).
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/heuristic_hooks.h"
#include "core/types.h"

namespace tarnwick {

// Bits used here.
inline constexpr std::uint16_t TRAIT_BLACK_ONLY_KING = 0x0400;       // m_shPositionTraits bit 10
inline constexpr std::uint16_t TRAIT_PRECALCULATED_DATA = 0x0800;    // m_shPositionTraits bit 11
inline constexpr std::uint16_t NODE_MATERIAL_WATCHED = 0x0400;       // m_usNodeFlags bit 10

// ---- White's make-move ------------------------------------------------------------------------------
// One-colour modes 1 and 2: moves onto the other square colour and pawn double steps are refused.
// State 3, the separated Black bishop: a move made from the run's root lifts the bishop (when the
// root's Heur still holds SH_ONECOLORPLAYPOSSIBLE and the thread has the bishop's squares; else
// the child leaves the state and is played as plain chess), then SeparatedBishopStep decides.
THookVerdict WhiteOneColorStep(TChessboard& child, const TMove& move) noexcept;
// The refusals of state 3, in order: a target on the wall or in the region; any move after a
// Black move that started on the wall (unless the parent is the top of its chain); a line move of
// any man but a king or knight that passes a region square on its way.
THookVerdict SeparatedBishopStep(TChessboard& child, const TMove& move, const TSquareList& wall,
                                 const TSquareList64& region) noexcept;
// Takes the first Black bishop standing in the region off the board (counter lowered); false
// when none stands there.
bool LiftSeparatedBishop(TChessboard& child, const TSquareList64& region) noexcept;
// A bishop or knight promotion clears the unhemmed-king trait once the king is no longer unhemmed.
void WhitePromotionTraitsStep(TChessboard& child, const TMove& move) noexcept;
// After a capture: promoted-men count, bare Black king (king and same-coloured bishops cannot
// mate: refused), wrong-coloured bishop flag.
THookVerdict WhiteCaptureStep(TChessboard& child, const TMove& move, TPieceCode ucCaptured) noexcept;
// After a capture, move stored: knights only against pieces (refused unless it mates or nearly).
THookVerdict WhiteAfterCaptureStep(TChessboard& child, const TMove& move, TPieceCode ucCaptured) noexcept;

// ---- Black's make-move ------------------------------------------------------------------------------
// Verdict A after a Black king move: king and pawn (and wrong bishop) draws.
THookVerdict BlackKingMoveStep(TChessboard& child, const TMove& move) noexcept;
// Black took a White piece (Heur != 0): the unhemmed-king trait is set once the king is unhemmed.
void BlackPieceCaptureStep(TChessboard& child, const TMove& move, TPieceCode ucCaptured) noexcept;
// Verdicts B and C after captures, promotions and while the material is watched.
THookVerdict BlackMaterialStep(TChessboard& child, const TMove& move, TPieceCode ucCaptured) noexcept;

[[nodiscard]] bool KingPawnDrawTest(const TChessboard& b) noexcept;
[[nodiscard]] bool WrongBishopDrawTest(const TChessboard& b) noexcept;

// Sets NODE_FLAG_WRONG_BISHOP when White has only bishops (all on one colour) and pawns, every pawn
// on one rook file, and the bishops miss the colour of that file's promotion square; clears it
// otherwise.
void UpdateWrongBishopRookPawnFlag(TChessboard& b) noexcept;
[[nodiscard]] bool BlackPawnRaceTest(const TChessboard& b, int nWhitePawn) noexcept;

// ---- both ---------------------------------------------------------------------------------------------
// Bit 11 of m_shPositionTraits after a capture or promotion, where no tables are known: the bit is
// cleared. The search engine replaces it with the rule that asks the enabled tables.
void ClearPrecalculatedDataFlag(TChessboard& child) noexcept;

// Installs the rules above into g_heuristicHooks (idempotent). Entries already set are kept.
void InstallCoreHeuristicRules() noexcept;

}  // namespace tarnwick
