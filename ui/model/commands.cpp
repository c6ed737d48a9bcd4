#include "ui/model/commands.h"

namespace tarnwick::ui {

bool IsCommandEnabled(std::uint16_t nId, const TMenuContext& c) noexcept {
    const bool bIdle = !c.m_bBusy;
    const bool bMoved = bIdle && c.m_bMoved;
    const bool bRedo = bIdle && c.m_bRedo;
    switch (nId) {
    case kCmdSave: return c.m_bModified;
    case kCmdUndo: return c.m_bUndoAvailable;
    case kCmdRedo: return c.m_bRedoAvailable;
    case kCmdPositionSetting:
    case kCmdStipulationPlus:
    case kCmdStipulationMinus:
    case kCmdStipulationPlus10:
    case kCmdStipulationMinus10: return c.m_bHasProblem && bIdle;
    case kCmdCopyMovesFull:
    case kCmdCopyMovesShort:
    case kCmdTakeBack: return bMoved;
    case kCmdRedoMove: return bRedo;
    // The shown position decides the run: the start position, a later one with White to move
    // (its mates), or one with Black to move (its best defence).
    case kCmdSolve:
    case kCmdSolveAll:
    case kCmdSolveHeuristics:
    case kCmdSolveAllHeuristics: return c.m_bHasProblem && bIdle && c.m_bPliesLeft;
    // Brute force solves the problem from its start position.
    // The table commands work on the shown position's type; none while anything is solved.
    case kCmdVerifyTable:
    case kCmdVerifyPartialTable:
    case kCmdTablesOnDiskResume:
    case kCmdGenerateTables: return c.m_bHasProblem && bIdle;
    case kCmdTablesOnDisk: return bIdle;
    case kCmdSortIndications: return c.m_bHasProblem && bIdle;
    case kCmdFindNext:
    case kCmdFindPrevious: return c.m_bHasFound;
    case kCmdFindSimilar: return c.m_bHasProblem;
    case kCmdBruteForce:
    case kCmdHybridBruteForce: return c.m_bHasProblem && bIdle;
    // Stop reaches the run of a problem left behind as well: it is the one search going on. It
    // ends a variant's presentation too.
    case kCmdStop: return c.m_bBusy || c.m_bWalking || c.m_bPresenting;
    case kCmdMainVariantRun: return c.m_bHasProblem && bIdle && c.m_bPliesLeft && !c.m_bWalking && !c.m_bPresenting;
    case kCmdCommentLastMove: return bMoved && !c.m_bWalking && !c.m_bPresenting;
    case kCmdCopyRowPosition:
    case kCmdCopyRowFen:
    case kCmdNewInstance: return c.m_bRowSelected;
    case kCmdPause: return (c.m_bBusy && !c.m_bPaused) || (c.m_bPresenting && !c.m_bPresentationPaused);
    case kCmdPauseThread: return c.m_bBusy && !c.m_bPaused;
    case kCmdResume: return (c.m_bBusy && c.m_bPaused) || (c.m_bPresenting && c.m_bPresentationPaused);
    case kCmdAnalysisSettings: return c.m_bBusy;
    // Steering by hand only while the shown problem is solved and the option allows it.
    case kCmdSkipMove:
    case kCmdSwitchSkip:
    case kCmdSwitchSkipFive:
    case kCmdSwitchGoTo: return c.m_bBusy && c.m_bManualControl;
    case kCmdSwitchSwap:
    case kCmdSwitchToEnd: return c.m_bBusy && c.m_bManualControl && !c.m_bSingleMove;
    case kCmdLoadTmpReg:
    case kCmdLoadTmpRegDefault:
    case kCmdClearTmpReg: return c.m_bHasProblem && !c.m_bBusy;
    case kCmdCopyVariantsFull:
    case kCmdCopyVariantsShort: return c.m_bHasVariants;
    case kCmdSaveTmpReg:
    case kCmdSaveTmpRegDefault: return c.m_bHasProblem && (!c.m_bBusy || c.m_bPaused);
    case kCmdPrevious: return c.m_bHasProblem && !c.m_bFirstProblem;
    case kCmdHistoryBack: return c.m_nHistoryCursor >= 1;
    case kCmdHistoryForward: return c.m_nHistoryCursor + 1 < c.m_nHistorySize;
    default: return true;
    }
}

}  // namespace tarnwick::ui
