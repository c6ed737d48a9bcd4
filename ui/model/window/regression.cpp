// TWindowModel: the regression run over the open file, its passes and main-variant checks.
#include "ui/model/window_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/threads/first_move_threads.h"
#include "online/lichess_lookup.h"
#include "platform/text.h"
#include "problem/options.h"
#include "problem/sort_matching.h"
#include "registers/temporary/temporary_register.h"
#include "problem/text_utils.h"
#include "solving/table_use.h"
#include "solving/user_moves.h"
#include "ui/model/window/internal.h"

namespace tarnwick::ui {

// ---- regression run ---------------------------------------------------------------------------

bool TWindowModel::IsRegressionRunActive() const noexcept { return WindowState().m_bRegressionRunActive.load(); }

bool TWindowModel::StartRegressionRun(bool bQuick) {
    if (IsAnyRunGoing() || IsRegressionRunActive() || m_regression.m_current) {
        Inform(Text(TText::SolvingIsPending));
        return false;
    }
    // The run shows every problem in turn and drops changes without asking as it goes: the
    // shown problem's changes are asked about first, as a step to another problem asks.
    if (AskToSaveChanges(false) == kCancelled) return false;
    const TPromptAnswer e =
        Ask(TText::RegressionQuestion, TText::Question, TPromptButtons::YesNoCancel, TPromptIcon::Question);
    if (e == TPromptAnswer::Cancel) return false;
    std::vector<const TChessProblem*> vProblems;
    for (const auto& [nId, p] : OpenCollection().Problems()) vProblems.push_back(p.get());
    const std::vector<TRegressionPass> vPasses = PlanRegressionPasses(vProblems, e == TPromptAnswer::Yes);
    RotateRegressionLog(m_regression.m_log);
    m_regression.Begin(vPasses, bQuick);
    WindowState().m_bRegressionRunActive = true;
    AdvanceRegression();
    return true;
}

void TWindowModel::AdvanceRegression() {
    // Runs on the window's thread: each pass starts from the end of the one before.
    while (IsRegressionRunActive() && !m_regression.m_passes.empty()) {
        const TRegressionPass pass = m_regression.m_passes.front();
        m_regression.m_passes.pop_front();
        TChessProblem* p = OpenCollection().Find(pass.m_nId);
        if (!p) continue;
        if (CurrentProblem() != p) {
            m_regression.m_bNavigates = true;
            (void)GoToProblem(pass.m_nId, true, false);
            m_regression.m_bNavigates = false;
        }
        if (CurrentProblem() != p) {
            // Not shown, so not solved: the summary counts it with what the run did not reach.
            ++m_regression.m_counts.m_nNotRun;
            continue;
        }
        // The problem's requirements are checked once, before its first pass.
        auto itRequirement = m_regression.m_requirements.find(pass.m_nId);
        if (itRequirement == m_regression.m_requirements.end()) {
            itRequirement = m_regression.m_requirements.emplace(pass.m_nId, CheckRegressionRequirements(*p)).first;
            if (itRequirement->second == TRequirementVerdict::Skip) ++m_regression.m_counts.m_nNotSolved;
        }
        if (itRequirement->second == TRequirementVerdict::Skip) continue;
        m_regression.m_bSingle = itRequirement->second == TRequirementVerdict::RunSingle;
        if (m_bPositionSetting) TogglePositionSettingMode();
        m_line.TakeBackAll();
        m_line.ClearRedoList();
        StoreLineInProblem();
        if (pass.m_bMirror) {
            m_regression.m_pMirror = std::make_unique<TMirroredProblem>(*p);
            if (!m_regression.m_pMirror->Ok()) {
                m_regression.m_pMirror.reset();
                SyncShownLine();
                ++m_regression.m_counts.m_nNotSolved;
                continue;
            }
            SyncShownLine();
        }
        m_regression.m_current = pass;
        if (StartRegressionSolve(RegressionWantsAllKeys(*p))) return;
        ++m_regression.m_counts.m_nNotSolved;
        m_regression.m_current.reset();
        m_regression.m_pMirror.reset();
        SyncShownLine();
    }
    EndRegression();
}

void TWindowModel::FinishRegressionPass(TChessProblem& problem, const TSolveOutcome& outcome, bool bRegressionStillOn) {
    // A stop by the user (which ends the run) leaves no line for the problem; a stop by the time
    // limit of the quick run does, with its note. The checks' own runs write no result line. A
    // problem the run leaves out (a brute-force one: nothing searched, not solved) has a line that
    // says so, never a verdict.
    const bool bKeyRun = m_regression.m_eStep == TRegressionStep::Key;
    if (bKeyRun) m_regression.m_nIndex = 0;
    const bool bNoResult = outcome.m_eCompletion == TSearchCompletion::Failed || outcome.m_bNotSearched;
    // The key run's log line is tagged with its mode (every solution or one) and its threads.
    const bool bAll = RegressionWantsAllKeys(problem) && !m_regression.m_bSingle;
    // (one key where the problem asks for all: a requirement of that run was not met)
    const bool bNarrowed = RegressionWantsAllKeys(problem) && m_regression.m_bSingle;
    const std::string sTag = RegressionTag(bAll, m_nFirstMoveThreads, std::max<int>(1, Options().m_nMultithreadingLevels));
    if (bKeyRun && bRegressionStillOn && outcome.m_bNotSearched)
        (void)m_regression.Log("[" + sTag + "] Prob.#" + std::to_string(problem.m_nId) + (m_regression.m_pMirror ? " M1" : " M0") +
                               " not searched: brute-force problems are not solved in a regression run.\n");
    if (bKeyRun && bRegressionStillOn && !bNoResult) {
        // A first-move order that differs from the expected one fails the problem before its keys count.
        const std::string sOrderFailure =
            (problem.m_nOptions & OPT_EXPECTEDSORTWHITEMOVES) ? CheckExpectedSortWhiteMoves(problem) : std::string();
        std::string sLine = RegressionResultLine(problem, outcome.m_vKeys, std::llround(outcome.m_fSeconds * 1000.0),
                                                 sTag, m_regression.m_pMirror != nullptr, GetLanguageIndex(), sOrderFailure,
                                                 bNarrowed);
        const bool bTimeLimit = outcome.m_eCompletion == TSearchCompletion::Stopped && m_regression.m_bQuick;
        if (bTimeLimit)
            sLine += "Solving time limit hit: 64 seconds\n";
        (void)m_regression.Log(sLine);
        // A run the time limit stopped has no verdict of its own: not solved.
        if (!sOrderFailure.empty())
            m_regression.m_passVerdict = TRegressionVerdict::Failed;
        else if (!bTimeLimit)
            m_regression.m_passVerdict = RegressionVerdict(problem, outcome.m_vKeys, GetLanguageIndex(), bNarrowed);
    }
    if (bKeyRun && bRegressionStillOn && bNoResult) m_regression.m_passVerdict.reset();
    // The main variant is followed from the key the run played, when the problem asks for it.
    if (ContinueRegressionChecks(problem, outcome, bRegressionStillOn)) return;
    if (bRegressionStillOn)
        m_regression.CountPass();
    else
        ++m_regression.m_counts.m_nNotRun;   // the pass the stop cut short has no line, no verdict
    m_regression.m_passVerdict.reset();
    m_regression.m_current.reset();
    // The mirror goes back before anything else may see the problem.
    m_regression.m_pMirror.reset();
    // What this pass proved is not carried into the next one: each pass is solved afresh, and the
    // tables no pass holds any more leave memory.
    if (TAggregatedTemporaryChessboardRegister* pRegister = problem.GetTempRegister()) pRegister->Clear(0, true);
    problem.m_mateHints.Clear();
    if (m_pView && m_pView->TableMap()) (void)m_pView->TableMap()->UnloadUnused();
    if (CurrentProblem() == &problem) {
        m_line.TakeBackAll();
        m_line.ClearRedoList();
        StoreLineInProblem();
        SyncShownLine();
    }
    if (bRegressionStillOn)
        AdvanceRegression();
    else
        EndRegression();
}

bool TWindowModel::ShownMoveIsVariantMove(const TVariant& variant, std::size_t nIndex) {
    const std::vector<TMove>& vLine = m_line.Line();
    const std::vector<TVariantMove>& vMoves = variant.GetMoves();
    if (vLine.empty() || nIndex >= vMoves.size()) return false;
    const TMove& found = vLine.back();
    const TMove& expected = vMoves[nIndex].m_Move;
    if (IsSameMove(found, expected)) return true;
    m_regression.m_passVerdict = TRegressionVerdict::Failed;
    // Odd places of the variant are Black's defences, even ones White's moves.
    (void)m_regression.Log(RegressionCheckFailureLine(nIndex % 2 == 1, m_line.Node(vLine.size() - 1),
                                                                         expected, found));
    return false;
}

bool TWindowModel::StartRegressionSolve(bool bAllSolutions) {
    m_regression.m_bStartsRun = true;
    const bool bStarted = StartSolving(bAllSolutions);
    m_regression.m_bStartsRun = false;
    return bStarted;
}

bool TWindowModel::StartRegressionCheckRun(TRegressionStep eStep) {
    m_regression.m_eStep = eStep;
    if (StartRegressionSolve(false)) return true;
    m_regression.m_eStep = TRegressionStep::Key;
    return false;
}

bool TWindowModel::ContinueRegressionChecks(TChessProblem& problem, const TSolveOutcome& outcome,
                                            bool bRegressionStillOn) {
    // True while a check's run goes on; false when the pass's checks are over.
    const TRegressionStep eStep = std::exchange(m_regression.m_eStep, TRegressionStep::Key);
    const std::uint32_t nBits = problem.m_nOptions & (OPT_GUICHECKBESTDEFENCE | OPT_GUICHECK);
    if (!bRegressionStillOn || !nBits || outcome.m_eCompletion == TSearchCompletion::Failed || outcome.m_bNotSearched ||
        CurrentProblem() != &problem)
        return false;
    // Mirrored with the problem in a mirrored pass.
    const TVariant* pMain = problem.FindMainVariant(GetLanguageIndex());
    if (!pMain) return false;
    const std::size_t nMoves = pMain->GetMoves().size();
    const std::size_t nLast = 2 * std::size_t(std::max<int>(1, problem.m_nGuiCheckCount)) - 1;
    const bool bFollowUps = (nBits & OPT_GUICHECK) != 0;
    std::size_t& j = m_regression.m_nIndex;
    if (eStep == TRegressionStep::Defence) {
        if (!ShownMoveIsVariantMove(*pMain, j + 1)) return false;
        if (bFollowUps) {
            // White's follow-up after the defence, while the count allows and the variant has one.
            j += 2;
            if (j - 1 > nLast || nMoves <= 2 || j >= nMoves) return false;
            return StartRegressionCheckRun(TRegressionStep::FollowUp);
        }
        // Defences alone: each round checks the next move the run plays, whichever side moves.
        j += 1;
    } else if (eStep == TRegressionStep::FollowUp) {
        if (!ShownMoveIsVariantMove(*pMain, j)) return false;
    }
    // The next round: a search from the shown position (the key, or the last move checked, is
    // on the board), compared with the variant's next move.
    if (j > nLast || m_line.AtStart() || j + 1 >= nMoves) return false;
    return StartRegressionCheckRun(TRegressionStep::Defence);
}

void TWindowModel::EndRegressionNow() {
    if (!IsRegressionRunActive() && !m_regression.m_pMirror && !m_regression.m_current) return;
    WindowState().m_bRegressionRunActive = false;
    StopAllRuns();
    while (IsAnyRunGoing()) {
        DispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    OnSolveFinished();
    EndRegression();
}

TWindowModel::TRequirementVerdict TWindowModel::CheckRegressionRequirements(TChessProblem& problem) {
    // The tables the problem's runs will read.
    (void)SyncTableUse(problem);
    for (const std::string& sMaterial : problem.m_setRequires)
        if (!MaterialCoveredByTables(sMaterial)) {
            (void)m_regression.Log("Requires clause not satisfied\n");
            return TRequirementVerdict::Skip;
        }
    TRequirementVerdict eVerdict = TRequirementVerdict::Run;
    if (problem.m_nOptions & OPT_ALLSOLUTIONS)
        for (const std::string& sMaterial : problem.m_setAllSolutionsRequires)
            if (!MaterialCoveredByTables(sMaterial)) {
                (void)m_regression.Log("AllSolutionsRequires clause not satisfied\n");
                eVerdict = TRequirementVerdict::RunSingle;
                break;
            }
    const bool bSyzygy = (problem.m_nOptions & OPT_REQUIRESSYZYGY) != 0;
    const bool bAllSyzygy = (problem.m_nOptions & OPT_ALLSOLUTIONSREQUIRESSYZYGY) != 0;
    const int nLevels = std::max<int>(Options().m_nLichessLevels, problem.m_nLichessLevelsOption);
    if ((bSyzygy || bAllSyzygy) && nLevels > 0 && problem.GetPosition()) {
        // The start position must be covered: by the tables in use, or else (few men) by an
        // online answer already in the cache.
        TChessboard start = PlainCopy(*problem.GetPosition());
        start.m_pParent = nullptr;
        const int nPlies = problem.m_nPlies;
        if (!AdmitPrecalculatedData(start, nPlies, false) && CountMenOnBoard(start) <= 7) {
            (void)WaitForLiChessIdle(10000);
            if (!FindCachedLiChessAnswer(start)) {
                if (bSyzygy) {
                    (void)m_regression.Log("RequiresSyzygy not satisfied\n");
                    return TRequirementVerdict::Skip;
                }
                (void)m_regression.Log("AllSolutionsRequiresSyzygy not satisfied\n");
                eVerdict = TRequirementVerdict::RunSingle;
            }
        }
    }
    return eVerdict;
}

void TWindowModel::EndRegression() {
    const std::optional<TRegressionSession::TCounts> counts = m_regression.End();
    const bool bWasOn = WindowState().m_bRegressionRunActive.exchange(false);
    // Every run says how it ended, complete or stopped (a stop clears the flag before this), in
    // the status line and as the last line of the log.
    if (counts) {
        const TRegressionSession::TCounts c = *counts;
        const bool bStopped = !bWasOn || c.m_nNotRun > 0;
        const auto Summary = [c, bStopped](int nLanguage) {
            const std::wstring sHead =
                bStopped ? Text(TText::RegressionStopped, nLanguage)
                         : Text(TText::RegressionFinished, nLanguage);
            return sHead + L": " +
                   RegressionCountsText(c.m_nPassed, c.m_nFailed, c.m_nNotSolved, c.m_nNotChecked, c.m_nNotRun, nLanguage);
        };
        (void)m_regression.Log(platform::WideToUtf8(Summary(kLanguageEnglish)) + "\n");
        // The results were promised in the log: a log that could not be written is said with them.
        const std::wstring sLogFailure = platform::Utf8ToWide(RegressionLogFailure(m_regression.m_log));
        SetStatus([Summary, sLogFailure] {
            return sLogFailure.empty() ? Summary(GetLanguageIndex()) : Summary(GetLanguageIndex()) + L". " + sLogFailure;
        });
    }
    Repaint();
    UpdateMenuState();
}

}  // namespace tarnwick::ui
