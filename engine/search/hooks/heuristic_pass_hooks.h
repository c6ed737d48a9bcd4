// The special-heuristics detection as the searches see it. The detection itself lives above the
// search (engine/heuristics) and reaches it through this table, filled by InstallHeuristics() at
// start-up; with the table empty (or the switch off) every search runs without special
// heuristics, as a plain search.
#pragma once

#include <cstdint>
#include <utility>

#include "core/chessboard.h"
#include "core/heuristic_flags.h"

namespace tarnwick {

class TChessProblem;

struct TSpecialHeuristicsHooks {
    // Decides the root's Heur and HeurParams (and the thread data's parameters) and returns the
    // position-traits word.
    std::uint16_t (*fnDetect)(TChessboard& node) = nullptr;
    // One relaxation step after a pass without mate: 0 none left, 1 relaxed, 255 the
    // time-dependent extra stage.
    std::uint8_t (*fnTryRelax)(TChessboard& node) = nullptr;
    // The dry run of the relaxation: (steps, time-dependent steps); changes nothing.
    std::pair<std::uint64_t, std::uint64_t> (*fnCountRelaxationSteps)(TChessboard& node, bool bStopWhenEdgeFree) = nullptr;
    // White's candidates at a White node whose Heur holds SH_SEASNAKE (and not
    // SH_ZUGZWANGTRIANGLES): writes them into pMoves (kMoveListCapacity) and returns their count;
    // bMate set means a mate from the node is proven and the list is not read.
    int (*fnGenerateWhiteCandidates)(TChessboard& node, TMove* pMoves, std::uint8_t& bMate) = nullptr;
    // The shut-in Black officers round the Black king (up to eight squares into pOut; bExtend adds
    // the other officers after a forcing White move), for the move scorers and trials.
    int (*fnCollectBlackKingAreaMen)(TChessboard& node, std::uint8_t* pOut, bool bExtend) = nullptr;
    // The same count after a Black move made on a copy, the thread's guard list left as it was.
    int (*fnEvaluateAfterMoveKeepingDLFU)(TChessboard& node, const TMove& blackMove) = nullptr;
    // The White node while SH_SINGLEQUEENMATE is active: only the queen moves and the Black king
    // is driven to a target square. RESULT_MATE, RESULT_NO_MATE or RESULT_DOUBTFUL.
    std::uint8_t (*fnSingleQueenMateWhiteNode)(TChessboard& node) = nullptr;
    // The root of that search (White to move): every first move is tried towards the thread's
    // current target and the targets after it; each mating first move is added to the thread's
    // root-mates list. RESULT_MATE when the list holds a move, else RESULT_NO_MATE or
    // RESULT_DOUBTFUL.
    std::uint8_t (*fnQueenMateSquaresRoot)(TChessboard& node) = nullptr;
    // The queen-rook zugzwang pattern, kept in the thread's 72-byte m_ZugzwangPattern: fills
    // bytes 0 to 6 for the White queen on nQueenSquare (bytes 7 to 71 are the caller's).
    void (*fnSetupZugzwangPattern)(TChessboard& node, int nQueenSquare) = nullptr;
    // The node still shows the thread's pattern (queen and rook on pattern squares, the rest of
    // the board as recorded but for Black pawns).
    bool (*fnMatchesZugzwangPattern)(const TChessboard& node) = nullptr;
    // White's candidates while SH_ZUGZWANGTRIANGLES is on: the queen's moves to the pattern's
    // other squares, the sound ones first; 0 when the queen has none (the caller takes every move).
    int (*fnZugzwangTriangleMoves)(TChessboard& node, TMove* pMoves) = nullptr;
    // White's candidates while SH_KEYWHITEFIGURE is on, far enough from the end: when the key
    // figure still stands behind its screen, the checks that leave Black nothing but to step back
    // (written into pMoves, kMoveListCapacity; their count returned, 0 when none); -1 when the
    // figure is gone (the caller takes the ordinary list).
    int (*fnKeyFigureCheckingMoves)(TChessboard& node, TMove* pMoves) = nullptr;
    // The diagonal-rook shortcut's pawn-line and blocked-piece gates: true keeps it out.
    bool (*fnKeepsDiagonalRookShortcutOut)(TChessboard& node) = nullptr;
};

[[nodiscard]] TSpecialHeuristicsHooks& SpecialHeuristicsHooks() noexcept;

// The switch of the command line ("--heuristics on|off") and of the benchmarks. On by default.
void SetSpecialHeuristicsDetection(bool bOn) noexcept;
[[nodiscard]] bool IsSpecialHeuristicsDetectionOn() noexcept;
// The switch for the roots of a problem's searches: off also while the run lent to the problem
// asks for none (TRunSettingsOverride::m_nNoDetection), whatever other runs do meanwhile.
[[nodiscard]] bool IsSpecialHeuristicsDetectionOn(const TChessProblem* pProblem) noexcept;

// At a search root: runs the detection when it is installed and switched on and stores the traits
// word in the node (bit 0x800 as the node had it); otherwise Heur and HeurParams are left 0.
// Returns the node's Heur.
std::uint32_t DetectRootSpecialHeuristics(TChessboard& node);

// A pass under this set is not worth running: from mate in seven on, a set of nothing but the
// heuristics that only prune White's tree near its leaves (the three-moves rule and the promoted
// queen that stays) narrows the tree so little that its pass costs about as much as the pass
// without heuristics, and a "no mate" of it decides nothing, so the run goes to that pass at
// once. False when relaxation or the pass without heuristics is switched off (the user keeps the
// passes as set), or while the relaxation still holds a guard list to hand back.
[[nodiscard]] bool IsLightHeuristicPass(const TChessboard& node) noexcept;

// The relaxation as the passes see it. Without the relaxation installed, or at a node without
// heuristics, the step clears Heur and HeurParams and returns 0 (the pass without heuristics
// follows) and the dry run counts nothing. A step that leaves a light set (IsLightHeuristicPass)
// goes on to the pass without heuristics as well.
std::uint8_t TryRelaxRootHeuristics(TChessboard& node);
// Every relaxation step left, taken at once without a pass between them (the node and its thread
// state end as after the last step), then the root's heuristics cleared: the way to the pass
// without heuristics when the passes under them have nothing left to find.
void RelaxRootHeuristicsToTheEnd(TChessboard& node);
[[nodiscard]] std::pair<std::uint64_t, std::uint64_t> CountRootRelaxationSteps(TChessboard& node);

}  // namespace tarnwick
