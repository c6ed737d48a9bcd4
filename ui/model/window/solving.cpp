// TWindowModel: the F5 runs, one a problem and several problems at once (start, pause, resume,
// steer, stop), their report on the board and in the status line (or, for a problem left behind,
// in a box and on that problem's own line), and the stop of every run when the window closes.
#include "ui/model/window_model.h"

#include "problem/fen_check.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "core/fen.h"
#include "engine/state/search_thread_data.h"
#include "platform/log.h"
#include "platform/threads.h"
#include "problem/heuristic_options.h"
#include "online/lichess_lookup.h"
#include "problem/options.h"
#include "problem/run_sort_indications.h"
#include "tables/table_files.h"
#include "problem/text_utils.h"
#include "registers/temporary/temporary_register.h"
#include "solving/engine_reply.h"
#include "solving/notation.h"
#include "solving/position_texts.h"
#include "solving/progress_snapshot.h"
#include "solving/solved_record.h"
#include "solving/table_defence.h"
#include "solving/threats.h"
#include "solving/user_moves.h"
#include "ui/model/analysis_switch.h"
#include "ui/model/stop_pending.h"
#include "ui/model/window/internal.h"

namespace tarnwick::ui {

// ---- solving ----------------------------------------------------------------------------------

namespace {

// A status text said again in whatever language the window speaks when it is asked for.
std::function<std::wstring()> Said(TText eText, std::wstring sTail = {}) {
    return [eText, sTail = std::move(sTail)] { return Text(eText) + sTail; };
}

}  // namespace

TWindowModel::TWindowRun* TWindowModel::RunOf(std::int32_t nId) const noexcept {
    const auto it = m_runs.find(nId);
    return it == m_runs.end() ? nullptr : it->second.get();
}

TWindowModel::TWindowRun* TWindowModel::ShownRun() const noexcept {
    const TChessProblem* p = CurrentProblem();
    return p ? RunOf(p->m_nId) : nullptr;
}

bool TWindowModel::IsAnyRunGoing() const noexcept {
    return std::ranges::any_of(m_runs, [](const auto& kv) { return kv.second->m_run.IsRunning(); });
}

std::size_t TWindowModel::GetRunningSearchCount() {
    return std::size_t(std::ranges::count_if(m_runs, [](const auto& kv) { return kv.second->m_run.IsRunning(); }));
}

TSolveSnapshot TWindowModel::SolveSnapshot() const {
    const TWindowRun* pRun = ShownRun();
    return pRun ? pRun->m_run.Snapshot() : TSolveSnapshot{};
}

bool TWindowModel::ShownRunStopsEveryThread() const noexcept {
    const TWindowRun* pRun = ShownRun();
    const TChessProblem* pWork = pRun && pRun->m_run.IsRunning() ? pRun->m_run.WorkProblem() : nullptr;
    return pWork && pWork->m_RunControl.IsStopRequestedForAll();
}

bool TWindowModel::RunUsesDatabase() const noexcept {
    const TWindowRun* pRun = ShownRun();
    return pRun && pRun->m_run.m_bUseDatabase;
}

TSolveState TWindowModel::SolveStateOf(std::int32_t nProblemId) const noexcept {
    const TWindowRun* pRun = RunOf(nProblemId);
    if (!pRun || !pRun->m_run.IsRunning()) return TSolveState::Idle;
    return pRun->m_run.Snapshot().m_bStopRequested ? TSolveState::Stopping : TSolveState::Running;
}

void TWindowModel::FollowShownRunProgress() {
    // The panel follows the problem the shown run's engine searches (a later position's or a
    // defence's own problem); without a run, the shown problem itself, which reports nothing.
    const TWindowRun* pRun = ShownRun();
    const TChessProblem* pWork = pRun ? pRun->m_run.WorkProblem() : nullptr;
    const void* pFollow = pWork ? static_cast<const void*>(pWork) : static_cast<const void*>(CurrentProblem());
    if (pFollow == nullptr) pFollow = this;   // no problem shown: nothing reports as this
    if (FollowProgressOf(pFollow)) DropRunsSelectedRow();   // the rows were the other run's
}

bool TWindowModel::StepThreadCount(bool bUp) {
    // Only for the start position of a problem with White to move, and not while it is solved.
    if (!m_bHasPosition || IsSolvingCurrentProblem() || !m_line.AtStart() || !m_line.Start().WhiteToMove()) return false;
    int n = m_nFirstMoveThreads;
    if (!bUp) {
        n = std::max(1, n - 1);
    } else {
        const int nLevels = std::max<int>(1, Options().m_nMultithreadingLevels);
        std::int64_t nSum = 0, nPower = 1;
        bool bFits = true;
        for (int i = 0; i < nLevels && bFits; ++i) {
            nPower *= n + 1;
            nSum += nPower;
            bFits = nSum < 32767;
        }
        if (bFits) n = std::min(64, n + 1);
    }
    if (n == m_nFirstMoveThreads) return false;
    m_nFirstMoveThreads = n;
    Repaint();
    return true;
}

std::wstring TWindowModel::KeysSoFarText() const {
    if (!IsSolvingCurrentProblem()) return {};
    const TSolveRun& run = ShownRun()->m_run;
    const TChessboard* pRoot = run.SearchedPosition();
    const std::vector<TMove> vKeys = run.Snapshot().m_vKeys;
    if (!pRoot || vKeys.empty()) return {};
    // A later position's keys are moves of that position, not of the problem's start.
    const bool bDefence = run.Kind() == TRunKind::BestDefence;
    std::string sKeys;
    for (const TMove& m : vKeys)
        sKeys += (sKeys.empty() ? "" : ", ") + (bDefence ? BoardMoveText(*pRoot, m) : GuiMoveText(*pRoot, m));
    const std::wstring sHead =
        bDefence
            ? SelectLangText(L"Dotychczas znalezione odparcia: ", L"Refutations found so far: ",
                             L"\u0417\u043d\u0430\u0439\u0434\u0435\u043d\u0456 \u0441\u043f\u0440\u043e\u0441\u0442\u0443\u0432\u0430\u043d\u043d\u044f: ")
            : Text(TText::SolutionsSoFar);
    return sHead + Widen(sKeys);
}

void TWindowModel::HoldIndicatorForDialog(bool bHold) {
    if (bHold == m_bIndicatorHeldForDialog) return;
    // A run the user paused already shows as held; only a running one changes.
    const TWindowRun* pRun = ShownRun();
    if (bHold && (!pRun || !pRun->m_run.IsRunning() || pRun->m_bIndicatorPaused)) return;
    m_bIndicatorHeldForDialog = bHold;
    const TIndicatorState eState = m_indicator.Update(bHold ? TSolvingIndicator::Pause : TSolvingIndicator::Resume);
    if (m_pView) m_pView->IndicatorChanged(eState);
}

std::wstring TWindowModel::RunStateText(const TSolveSnapshot& s) const {
    if (s.m_bStopRequested) return StopPendingText();
    if (s.m_bPaused) return Text(TText::SearchPaused);
    if (s.m_nNodes == 0)
        return SelectLangText(L"Sprawdzanie typu pozycji pocz\u0105tkowej...", L"Initial position type check...",
                              L"\u041f\u0435\u0440\u0435\u0432\u0456\u0440\u043a\u0430 \u0442\u0438\u043f\u0443 \u043f\u043e\u0447\u0430\u0442\u043a\u043e\u0432\u043e\u0457 \u043f\u043e\u0437\u0438\u0446\u0456\u0457...");
    return Text(TText::Solving);
}

TSolveState TWindowModel::SolveState() const noexcept {
    bool bRunning = false, bStopping = false;
    for (const auto& [nId, pRun] : m_runs) {
        if (!pRun->m_run.IsRunning()) continue;
        (pRun->m_run.Snapshot().m_bStopRequested ? bStopping : bRunning) = true;
    }
    return bRunning ? TSolveState::Running : bStopping ? TSolveState::Stopping : TSolveState::Idle;
}

bool TWindowModel::IsSolvingCurrentProblem() const noexcept {
    const TChessProblem* p = CurrentProblem();
    const TWindowRun* pRun = ShownRun();
    return p && pRun && pRun->m_run.IsRunning() && pRun->m_run.Problem() == p;
}

namespace {

TAnalysisSettings SettingsOfRun(const TChessProblem& problem, const TSolveRequest& request) {
    TAnalysisSettings a;
    a.m_bHybrid = (problem.m_nOptions & OPT_HYBRIDBRUTEFORCE) != 0;
    a.m_bSingleSolution = !request.m_bAllSolutions;
    a.m_nOptions = problem.m_nOptions;
    a.m_bSafeMode = (problem.m_nOptions & OPT_SAFEMODE) != 0 || !Options().m_bQuickMode;
    a.m_nQuickerMatePlies = problem.m_nLFQMDepth;
    a.m_nThreads = a.m_nForcedThreads = request.m_nThreads;
    a.m_nLevels = std::max<int>(1, Options().m_nMultithreadingLevels);
    a.m_nSchedulerLevels = Options().m_nSchedulerLevels;
    a.m_bCustomScheduler = Options().m_bCustomScheduler;
    return a;
}

}  // namespace

bool TWindowModel::StartSolving(bool bAllSolutions, TBruteForceMode eBrute, bool bAskHeuristics) {
    // A corner click counts for the start it asks for only.
    const bool bUseDatabase = std::exchange(m_bStartCornerClick, false);
    // Start on a paused presentation goes on with it.
    if (m_bPresenting && m_bPresentationPaused && m_nMainVariantRun == 0) {
        m_bPresentationPaused = false;
        UpdateMenuState();
        Repaint();
        return false;
    }
    // A variant presented move by move ends here: the run is of the position it has reached, and
    // no presented move may take the board from under the run's result.
    m_bPresenting = false;
    TChessProblem* p = CurrentProblem();
    if (m_bTableJob || m_bSearchRunning) return false;   // the job's Stop comes first
    // While a regression runs only the run starts solves: a press in the moment between two of
    // its problems, when nothing is solved, is not a start of its own.
    if (IsRegressionRunActive() && !m_bRegressionStartsRun) return false;
    if (!p || !m_bHasPosition) return false;
    if (IsSolvingCurrentProblem()) {
        // Nothing starts while an earlier stop of this problem's run is still being carried out;
        // a run going on is said to be pending. Runs of other problems go on beside a new one.
        if (!ShownRun()->m_run.Snapshot().m_bStopRequested) Inform(Text(TText::SolutionPending));
        return false;
    }
    // A board without a stipulation is played on: the engine answers with one move.
    if (p->GetKind() == ProblemKind::NoStipulation) return PlayEngineReply();
    if (p->GetKind() != ProblemKind::Mate) {
        SetStatus(Said(TText::NotDirectmate));
        return false;
    }
    const TChessboard& shown = m_line.Shown();
    const std::optional<TRunKind> eKind =
        ChooseRunKind(m_line.AtStart() || m_bPositionSetting, shown.WhiteToMove(), int(shown.m_nMoves));
    if (!eKind) {
        SetStatus(Said(TText::NoPliesLeft));
        return false;
    }
    // More than 9 queens and pawns of one colour: the user decides whether to go on (a regression
    // run does not ask).
    if (!IsRegressionRunActive() && !WarnTooManyQueensAndPawns(*p, true)) return false;
    if (*eKind != TRunKind::StartPosition) {
        // A corner click asks a defence run, too, for what the problem's file keeps.
        m_bNextRunUsesDatabase = bUseDatabase;
        return StartPositionRun(*p, *eKind, bAllSolutions);
    }
    if (m_bPositionSetting) TogglePositionSettingMode();
    m_line.TakeBackAll();
    StoreLineInProblem();
    TChessboard check = *p->GetPosition();
    try {
        check.InitFromBoard(false);
    } catch (const ChessException& e) {
        SetStatus(Said(TText::InvalidPosition, Widen(e.GetText())));
        return false;
    }
    if (!check.WhiteToMove() || check.IsBlackInCheck()) {
        SetStatus(Said(TText::BlackKingInCheck));
        return false;
    }
    (void)SyncTableUse(*p);
    // The run orders its first moves by the problem's variants and indications, as the options
    // and the problem ask.
    if (const std::optional<std::string> os = BuildRunSortIndications(*p))
        platform::WriteLog("Sort indications not used: %s", *os);
    RecordSolutionProblem(*p);
    TWindowRun& entry = NewRunFor(*p);
    TSolveRun& run = entry.m_run;
    TSolveRequest request;
    request.m_bAllSolutions = (bAllSolutions || (p->m_nOptions & OPT_ALLSOLUTIONS) != 0) &&
                              !(IsRegressionRunActive() && m_bRegressionSingle);
    request.m_nThreads = m_nFirstMoveThreads;
    IWindowView* pView = m_pView;
    const std::int32_t nId = p->m_nId;
    // Autosave: a set this process left from an earlier run is moved aside, then the new run
    // saves its register now and then.
    if (!m_autoSave.m_folder.empty()) {
        if (!m_bSkipNextBackup) BackupAutoSave(m_autoSave, true);
        m_bSkipNextBackup = false;
        g_nAutoSaveMark = platform::GetTickCount64();
        g_pAutoSaveProblem = p;
    }
    if (m_bResumeRun) {
        // The register loaded from the set stays when the run starts.
        entry.m_override = TRunSettingsOverride{};
        entry.m_override.m_nClearRegister = 0;
        p->m_pRunOverride = &entry.m_override;
        entry.m_pOverrideProblem = p;
        m_bResumeRun = false;
    }
    if (Options().m_bClearRegisterOnStartSolving) {
        if (bUseDatabase) {
            // A click in the button's corner keeps what the register holds, the option
            // notwithstanding.
            if (p->m_pRunOverride == nullptr) {
                entry.m_override = TRunSettingsOverride{};
                p->m_pRunOverride = &entry.m_override;
                entry.m_pOverrideProblem = p;
            }
            if (p->m_pRunOverride == &entry.m_override) entry.m_override.m_nClearRegister = 0;
        } else if (TAggregatedTemporaryChessboardRegister* pRegister = p->GetTempRegister();
                   pRegister && p->m_pRunOverride == nullptr) {
            SetStatus([] {
                return SelectLangText(L"Usuwanie danych tymczasowych z pami\u0119ci...\n(opcja czyszczenia tych danych przy starcie jest w\u0142\u0105czona)",
                                      L"Removing temporary data from memory...\n(the option to clear this data on start solving is on)",
                                      L"\u0412\u0438\u0434\u0430\u043b\u0435\u043d\u043d\u044f \u0442\u0438\u043c\u0447\u0430\u0441\u043e\u0432\u0438\u0445 \u0434\u0430\u043d\u0438\u0445 \u0437 \u043f\u0430\u043c'\u044f\u0442\u0456...\n(\u043e\u043f\u0446\u0456\u044e \u043e\u0447\u0438\u0449\u0435\u043d\u043d\u044f \u0446\u0438\u0445 \u0434\u0430\u043d\u0438\u0445 \u043f\u0440\u0438 \u0441\u0442\u0430\u0440\u0442\u0456 \u0443\u0432\u0456\u043c\u043a\u043d\u0435\u043d\u043e)");
            });
            Repaint();
            DispatchPendingMessages();
            pRegister->Clear(0, false);
            p->m_mateHints.Clear();
        }
    }
    InstallProgressSnapshot();
    InstallProgressRows();
    DropRunsSelectedRow();
    run.m_tableFolders = m_nextTableFolders;
    run.m_settings = SettingsOfRun(*p, request);
    run.m_eBruteForce = eBrute;
    run.m_bUseDatabase = bUseDatabase;
    // Asked on the run's thread; the prompt shows the box on the window's thread.
    run.m_fnAcceptThreads = [](int nThreads) {
        std::wstring sText = Text(TText::EngineWantsThreads);
        if (const std::size_t i = sText.find(L"%d"); i != std::wstring::npos) sText.replace(i, 2, std::to_wstring(nThreads));
        return platform::AskUser(sText, Text(TText::Question), TPromptButtons::YesNo, TPromptIcon::Question) ==
               TPromptAnswer::Yes;
    };
    run.m_fnHeuristicsDialog = nullptr;
    if ((bAskHeuristics || Options().m_bPromptHeuristics) && pView)
        run.m_fnHeuristicsDialog = [pEntry = &entry, pView](TChessProblem& problem, TChessboard& node) {
            const bool bOk = pView->AskHeuristics(problem, node);
            // A "no solution" box says when the user's choice left passes out.
            if (bOk && node.m_pSearchData) {
                const TSearchStatePlain& t = ThreadState(node);
                pEntry->m_bRelaxationOff = t.m_bRelaxHeuristics == 0;
                pEntry->m_bPassWithoutHeuristicsOff = t.m_bSecondPass == 0;
            }
            return bOk;
        };
    run.m_bRegressionPass = IsRegressionRunActive();
    {
        const TBruteForceMode eMode = BruteForceModeFor(*p, eBrute);
        run.m_settings.m_bHybrid = eMode == TBruteForceMode::Hybrid;
        if (eMode == TBruteForceMode::BruteForce) run.m_settings.m_bBruteForcePass = true;
    }
    BeginLiChessRun();  // a service found unusable by an earlier run is tried again
    KeepEngineDataWithinBudget(true);
    if (!run.Start(*p, request, [pView, nId] {
            if (pView) pView->PostSolveFinished(nId);
        })) {
        DropRun(nId);
        return false;
    }
    NoteEngineDataUse(*p);
    FollowShownRunProgress();
    // Four runs of the problems' start positions for every solution may go on at once; a fifth
    // goes on all the same, once the user has been told. (Said last: the box lets the window
    // handle its events, the end of this very run among them.)
    const auto HoldsSlot = [](const auto& kv) { return kv.second->m_bAllSolutionsSlot && kv.second->m_run.IsRunning(); };
    entry.m_bAllSolutionsSlot = request.m_bAllSolutions && std::ranges::count_if(m_runs, HoldsSlot) < kAllSolutionsSlots;
    const bool bNoSlot = request.m_bAllSolutions && !entry.m_bAllSolutionsSlot;
    const TIndicatorState eState = m_indicator.Update(TSolvingIndicator::Start);
    if (m_pView) m_pView->IndicatorChanged(eState);
    SetStatus(Said(TText::Solving));
    UpdateMenuState();
    if (bNoSlot)
        (void)platform::AskUser(
            SelectLangText(L"Zbyt wiele problem\u00f3w rozwi\u0105zywanych jednocze\u015bnie.", L"Too many problems being solved at the same time.",
                           L"\u0417\u0430\u0431\u0430\u0433\u0430\u0442\u043e \u0437\u0430\u0434\u0430\u0447 \u0440\u043e\u0437\u0432'\u044f\u0437\u0443\u0454\u0442\u044c\u0441\u044f \u043e\u0434\u043d\u043e\u0447\u0430\u0441\u043d\u043e."),
            Text(TText::Warning), TPromptButtons::Ok, TPromptIcon::Information);
    return true;
}

bool TWindowModel::PlayEngineReply() {
    if (!m_bHasPosition || m_bPositionSetting) return false;
    const TChessboard shown = m_line.Shown();
    std::optional<TMove> reply;
    try {
        reply = ChooseEngineReply(shown);
    } catch (const ChessException& e) {
        SetStatus(L"");
        Inform(Text(TText::ErrorOccurred) + L": " + Widen(e.GetText()));
        return false;
    }
    if (!reply) {
        SetStatus(L"");
        return false;
    }
    const std::string sText = BoardMoveText(shown, *reply);
    if (PlayUserMove(*reply) != TUserMoveResult::Made) return false;
    SetStatus(Widen(sText));
    return true;
}

bool TWindowModel::StartBruteForceRun(bool bHybrid) {
    if (!CurrentProblem() || IsSolvingCurrentProblem()) return false;
    if (!bHybrid) {
        if (Ask(TText::BruteForceQuestion, TText::Question, TPromptButtons::OkCancel, TPromptIcon::Question) !=
            TPromptAnswer::Ok)
            return false;
        return StartSolving(true, TBruteForceMode::BruteForce);
    }
    const TPromptAnswer e =
        Ask(TText::HybridBruteForceQuestion, TText::Question, TPromptButtons::YesNoCancel, TPromptIcon::Question);
    if (e == TPromptAnswer::Cancel) return false;
    // No: the heuristics of the first phase are chosen in the heuristics dialog.
    return StartSolving(false, TBruteForceMode::Hybrid, e == TPromptAnswer::No);
}

bool TWindowModel::StartPositionRun(TChessProblem& problem, TRunKind eKind, bool bAllSolutions) {
    const bool bUseDatabase = std::exchange(m_bNextRunUsesDatabase, false);
    std::string sError;
    std::unique_ptr<TPositionProblem> pWork = MakePositionProblem(m_line.Shown(), int(m_line.Shown().m_nMoves), sError);
    if (!pWork) {
        SetStatus(Said(TText::OperationFailedColon, Widen(sError)));
        return false;
    }
    (void)SyncTableUse(problem);
    RecordSolutionProblem(problem);
    TWindowRun& entry = NewRunFor(problem);
    TSolveRun& run = entry.m_run;
    TSolveRequest request;
    request.m_bAllSolutions = bAllSolutions || (problem.m_nOptions & OPT_ALLSOLUTIONS) != 0;
    request.m_nThreads = m_nFirstMoveThreads;
    IWindowView* pView = m_pView;
    const std::int32_t nId = problem.m_nId;
    entry.m_vRunLine = m_line.Line();
    InstallProgressSnapshot();
    InstallProgressRows();
    DropRunsSelectedRow();
    run.m_tableFolders = m_nextTableFolders;
    run.m_bUseDatabase = bUseDatabase;
    run.m_settings = SettingsOfRun(problem, request);
    run.m_fnHeuristicsDialog = nullptr;
    BeginLiChessRun();
    KeepEngineDataWithinBudget(true);
    if (!run.StartPosition(problem, std::move(pWork), eKind, request, [pView, nId] {
            if (pView) pView->PostSolveFinished(nId);
        })) {
        DropRun(nId);
        return false;
    }
    FollowShownRunProgress();
    const TIndicatorState eState = m_indicator.Update(TSolvingIndicator::Start);
    if (m_pView) m_pView->IndicatorChanged(eState);
    SetStatus(Said(TText::Solving));
    UpdateMenuState();
    return true;
}

bool TWindowModel::StartMainVariantRun(bool bAllSolutions) {
    if (IsSolvingCurrentProblem() || m_nMainVariantRun != 0) return false;
    m_nMainVariantRun = 1;
    if (StartSolving(bAllSolutions)) return true;
    m_nMainVariantRun = 0;
    UpdateMenuState();
    return false;
}

void TWindowModel::StopSolving() {
    m_nMainVariantRun = 0;
    m_bPresenting = false;   // a presentation stops with the rest
    if (m_bTableJob) {
        m_bTableStop = true;
        m_bTablePause = false;
    }
    m_bSearchRunning = false;
    // A stop ends a regression run as well; its pass is put back when the run reports its end.
    // The run's solve may be of a problem other than the one shown by now: it stops too.
    if (IsRegressionRunActive()) {
        WindowState().m_bRegressionRunActive = false;
        if (!IsAnyRunGoing()) EndRegression();
        for (auto& [nId, pRun] : m_runs) StopRun(*pRun);
        Repaint();
        return;
    }
    // Only the shown problem's run stops; the runs of other problems go on.
    if (TWindowRun* pRun = ShownRun()) StopRun(*pRun);
    Repaint();
}

void TWindowModel::StopRun(TWindowRun& run) {
    if (!run.m_run.IsRunning()) return;
    // A run paused as a whole counts as running again on the indicator before it ends.
    if (run.m_bIndicatorPaused) {
        run.m_bIndicatorPaused = false;
        const TIndicatorState eState = m_indicator.Update(TSolvingIndicator::Resume);
        if (m_pView) m_pView->IndicatorChanged(eState);
    }
    run.m_run.RequestStop();
}

void TWindowModel::StopAllRuns() {
    for (auto& [nId, pRun] : m_runs) StopRun(*pRun);
}

TWindowModel::TWindowRun& TWindowModel::NewRunFor(const TChessProblem& problem) {
    // A run that ended without its end reported yet gives way to the new one (its report is
    // dropped, as the new run answers the same question).
    DropRun(problem.m_nId);
    auto pRun = std::make_unique<TWindowRun>();
    pRun->m_nProblemId = problem.m_nId;
    pRun->m_nSerial = ++m_nRunsStarted;
    pRun->m_run.m_nTimeLimitSeconds = m_bRegressionStartsRun && m_bQuickRegression ? 64 : kProcessTimeLimit;
    TWindowRun& run = *pRun;
    m_runs.emplace(problem.m_nId, std::move(pRun));
    return run;
}

void TWindowModel::DropRun(std::int32_t nId) {
    const auto it = m_runs.find(nId);
    if (it == m_runs.end()) return;
    TWindowRun& run = *it->second;
    run.m_run.Join();
    // A run started counts on the indicator until its end (an unstarted one never counted).
    if (run.m_run.HasRun()) {
        if (std::exchange(run.m_bIndicatorPaused, false)) (void)m_indicator.Update(TSolvingIndicator::Resume);
        const TIndicatorState eState = m_indicator.Update(TSolvingIndicator::End);
        if (m_pView) m_pView->IndicatorChanged(eState);
    }
    ReturnLentSettings(run);
    m_runs.erase(it);
}

void TWindowModel::ReturnLentSettings(TWindowRun& run) {
    if (!run.m_pOverrideProblem) return;
    // Unless a file command has freed the problem meanwhile.
    for (const auto& [nId, p] : OpenCollection().Problems())
        if (p.get() == run.m_pOverrideProblem && p->m_pRunOverride == &run.m_override) p->m_pRunOverride = nullptr;
    run.m_pOverrideProblem = nullptr;
}

bool TWindowModel::AskToStopRunBeforeLeaving() {
    if (!IsSolvingCurrentProblem()) return true;
    const std::uint64_t nAsked = ShownRun()->m_nSerial;
    m_bAskingToStopRun = true;
    const TPromptAnswer e =
        Ask(TText::SearchPendingStop, TText::NavigationCaption, TPromptButtons::YesNoCancel, TPromptIcon::Question);
    m_bAskingToStopRun = false;
    if (e == TPromptAnswer::Cancel) return false;
    // The run asked about may have ended while the question was open (the window then closes
    // it): Yes stops nothing then, least of all a run begun since.
    if (e == TPromptAnswer::Yes && IsSolvingCurrentProblem() && ShownRun()->m_nSerial == nAsked) {
        StopSolving();
        m_bStoppedToLeave = true;
    }
    return true;
}

bool TWindowModel::PauseSolving(bool bOneThread) {
    if (m_bTableJob) {
        // A generation holds its workers between pieces of work (one thread or all alike).
        if (m_bTablePause.exchange(true)) return false;
        {
            std::lock_guard lock(m_mxTableStatus);
            m_sTableStatus = Text(TText::SearchPaused);
        }
        SetStatus(Text(TText::SearchPaused));
        UpdateMenuState();
        return true;
    }
    // A variant presented move by move pauses first (no run goes on beside it).
    if (m_bPresenting && m_nMainVariantRun == 0) {
        if (m_bPresentationPaused) return false;
        m_bPresentationPaused = true;
        UpdateMenuState();
        Repaint();
        return true;
    }
    if (!IsSolvingCurrentProblem()) return false;
    // The walk pauses as a whole: every thread, and no next run once this one ends.
    if (m_nMainVariantRun != 0) {
        m_nMainVariantRun = 2;
        bOneThread = false;
    }
    TWindowRun& run = *ShownRun();
    std::int32_t nThread = kAllThreads;
    if (!WriteRunRequest(bOneThread ? kPeekedThreadSelector : kAllThreads, [&](std::int32_t n) {
            nThread = n;
            return run.m_run.Pause(n);
        }))
        return false;
    if (nThread == kAllThreads && !run.m_bIndicatorPaused) {
        run.m_bIndicatorPaused = true;
        const TIndicatorState eState = m_indicator.Update(TSolvingIndicator::Pause);
        if (m_pView) m_pView->IndicatorChanged(eState);
        SetStatus(Said(TText::SearchPaused));
    }
    Repaint();
    UpdateMenuState();
    return true;
}

bool TWindowModel::SwitchAnalysis(int nDepth, std::int32_t nSelector, std::uint8_t nMode, std::int8_t nCount) {
    if (!IsSolvingCurrentProblem()) return false;
    TMove move = MakeMove(0, 0);
    if (nCount <= 0) {
        const TChessboard* pRoot = ShownRun()->m_run.SearchedPosition();
        if (!pRoot || !m_pView) return false;
        const TChessboard root = *pRoot;   // the dialog pumps events: never hold the run's node
        const std::optional<TMove> asked = m_pView->AskSwitchMove(root);
        if (!asked || asked->IsPass() || !IsSolvingCurrentProblem()) return false;
        move = *asked;
    }
    if (!WriteRunRequest(nSelector, [&](std::int32_t n) {
            TWindowRun* pRun = ShownRun();
            return pRun && pRun->m_run.RequestSwitch(MakeAnalysisSwitch(nDepth, n, nMode, nCount, move));
        }))
        return false;
    SetStatus(L"");
    Repaint();
    return true;
}

bool TWindowModel::ResumeSolving() {
    if (m_bTableJob) {
        if (!m_bTablePause.exchange(false)) return false;
        UpdateMenuState();
        return true;
    }
    if (m_bPresenting && m_bPresentationPaused && m_nMainVariantRun == 0) {
        m_bPresentationPaused = false;
        UpdateMenuState();
        Repaint();
        return true;
    }
    if (m_nMainVariantRun == 2) {
        m_nMainVariantRun = 1;
        // Its run ended during the pause: the walk goes on with the next one.
        if (!IsSolvingCurrentProblem()) {
            if (!m_bHasPosition || m_line.Shown().m_nMoves == 0 || !StartSolving(false)) m_nMainVariantRun = 0;
            Repaint();
            UpdateMenuState();
            return true;
        }
    }
    if (!IsSolvingCurrentProblem() || !ShownRun()->m_run.Resume()) return false;
    if (TWindowRun& run = *ShownRun(); run.m_bIndicatorPaused) {
        run.m_bIndicatorPaused = false;
        const TIndicatorState eState = m_indicator.Update(TSolvingIndicator::Resume);
        if (m_pView) m_pView->IndicatorChanged(eState);
        SetStatus(Said(TText::Solving));
    }
    Repaint();
    UpdateMenuState();
    return true;
}

namespace {

// A key with its mark: "x" mate (with " model mate" or " ideal mate" when it is one), "++" double
// check, "+" check, "=" stalemate.
std::string KeyWithMark(const TChessboard& root, const TMove& key) {
    std::string s = GuiMoveText(root, key);
    TChessboard child;
    if (!MakeGuiMove(root, key, child)) return s;
    if (IsCheckmated(child))
        s += "x" + platform::WideToUtf8(MateQualitySuffix(GetMateQuality(child)));
    else if (const int n = GetCheckKind(child); n > 0)
        s += n == 2 ? "++" : "+";
    else if (IsStalemated(child))
        s += "=";
    return s;
}

// The words the status line adds to a result, in the user's language; the heuristics keep the
// names the command line and the files use.
std::wstring ReplacedWord(const std::string& sText, std::string_view sEnglish, const std::wstring& sLocal) {
    std::wstring s = Widen(sText);
    const std::wstring sFind = Widen(std::string(sEnglish));
    if (const std::size_t n = s.rfind(sFind); n != std::wstring::npos) s.replace(n, sFind.size(), sLocal);
    return s;
}

std::wstring ElapsedTimeWords(std::uint64_t nMilliseconds) {
    return ReplacedWord(ElapsedTimeSuffix(nMilliseconds), " sec.)", SelectLangText(L" sek.)", L" sec.)", L" \u0441\u0435\u043a.)"));
}

std::wstring StoredAnswerWords(const TStoredAnswer& stored) {
    return ReplacedWord(StoredAnswerSuffix(stored), ", version: ",
                        SelectLangText(L", wersja: ", L", version: ", L", \u0432\u0435\u0440\u0441\u0456\u044f: "));
}

std::wstring HeuristicsWords(std::uint32_t uHeur) {
    return SelectLangText(L" heurystyki: ", L" heuristics: ", L" \u0435\u0432\u0440\u0438\u0441\u0442\u0438\u043a\u0438: ") +
           (uHeur == 0 ? SelectLangText(L"brak", L"none", L"\u043d\u0435\u043c\u0430\u0454") : Widen(SpecialHeuristicsText(uHeur)));
}


// What a run found, kept for its status line (said again after a change of language).
struct TRunReport {
    TSolveOutcome m_outcome;
    TRunKind m_eKind = TRunKind::StartPosition;
    bool m_bPositionRun = false;
    TChessboard m_root{};
    std::vector<int> m_vKeyMoves;
    std::vector<std::pair<TMove, int>> m_vLongMates;
    std::optional<TOnlyReply> m_onlyReply;
    TSearchResult m_ucDefence = RESULT_NO_MATE;
    TLongestDefence m_longest;
    std::optional<TEliminatedDefence> m_eliminated;
    bool m_bStopRequested = false;
    std::optional<TStoredAnswer> m_stored;
    std::optional<TStoredDefence> m_storedDefence;
    std::string m_sStoredRefused;
    std::vector<std::string> m_vNotes;   // what the online lookups and the tables left to say
    TThreatMap m_threats;
    bool m_bFromTables = false;
    bool m_bRegisterKeys = false;   // a later position's keys include some the register proved
    int m_nPlies = 0;
    std::uint32_t m_nOptions = 0;   // the problem's, for the limit of keys that ended the run
};

// The status line of a finished run in the window's language; pvDefence receives a lost
// position's defences to play (first the one to play), pbRegisterSilent whether the defence shown
// instead of the longest had no register data behind it.
std::wstring RunReportText(const TRunReport& r, std::vector<TMove>* pvDefence, bool* pbRegisterSilent) {
    const TSolveOutcome& outcome = r.m_outcome;
    const bool bPositionRun = r.m_bPositionRun;
    const TChessboard& root = r.m_root;
    const bool bDefence = bPositionRun && r.m_eKind == TRunKind::BestDefence;
    // Black's moves are named as they stand on the board, without marks (an en-passant capture
    // as a plain move); White's keys carry their marks.
    const auto MoveText = [&](const TMove& m) { return bDefence ? BoardMoveText(root, m) : GuiMoveText(root, m); };
    std::vector<std::string> vTexts;
    for (const TMove& m : outcome.m_vKeys) vTexts.push_back(bDefence ? BoardMoveText(root, m) : KeyWithMark(root, m));
    std::string sKeys;
    for (const std::string& s : vTexts) sKeys += (sKeys.empty() ? "" : ", ") + s;
    // A later position's keys are grouped by the length of their mates.
    if (bPositionRun && r.m_eKind == TRunKind::LaterPosition)
        sKeys = KeysByDepthText(vTexts, r.m_vKeyMoves,
                                r.m_bFromTables     ? TKeyGroupLabels::None
                                : r.m_bRegisterKeys ? TKeyGroupLabels::Register
                                                    : TKeyGroupLabels::Searched);
    std::wstring sStatus;
    std::vector<TMove> vDefence;   // a lost position's longest defences
    // Left out on purpose (a brute-force problem in a regression run): said so, never "no solution".
    if (outcome.m_bNotSearched) {
        if (pvDefence) pvDefence->clear();
        return SelectLangText(L"Nie szukano: problemów brute force nie rozwiązuje się w teście regresyjnym",
                              L"Not searched: brute-force problems are not solved in a regression run",
                              L"Не шукали: задачі brute force не розв'язуються в регресійному тесті");
    }
    if (const std::optional<TStoredDefence>& stored = r.m_storedDefence; bDefence && stored) {
        // Never shown as found: said as the file's word, and not played.
        sStatus =
            SelectLangText(L"Zapisana odpowied\u017a, bez szukania: ", L"Stored answer, not searched: ",
                           L"\u0417\u0431\u0435\u0440\u0435\u0436\u0435\u043d\u0430 \u0432\u0456\u0434\u043f\u043e\u0432\u0456\u0434\u044c, \u0431\u0435\u0437 \u043f\u043e\u0448\u0443\u043a\u0443: ") +
            (stored->m_bRefuted ? Text(TText::RefutationsFound) : Text(TText::MatesWhateverBlackDoes)) +
            Widen(MoveText(stored->m_move)) +
            SelectLangText(L" (z rejestru)", L" (from register)", L" (\u0437 \u0440\u0435\u0454\u0441\u0442\u0440\u0443)");
        if (pvDefence) pvDefence->clear();
        return sStatus;
    }
    switch (outcome.m_eCompletion) {
    case TSearchCompletion::Complete:
        if (!bDefence) {
            sStatus = sKeys.empty() ? Text(TText::NoSolution) : Widen(sKeys);
            // A run the problem's limit of keys ended is no complete run: it says which option.
            if (const std::string sLimit = bPositionRun ? "" : KeyLimitReached(r.m_nOptions, outcome.m_vKeys.size()); !sLimit.empty())
                sStatus += SelectLangText(L" (zatrzymano: ", L" (stopped: ", L" (\u0437\u0443\u043f\u0438\u043d\u0435\u043d\u043e: ") +
                           Widen(sLimit) + L")";
            // The mates the tables know beyond the plies follow the keys (or stand alone when
            // there is none): " >> #k ..." counted from the problem's start.
            if (const std::vector<std::pair<TMove, int>>& vLong = r.m_vLongMates; !vLong.empty()) {
                std::vector<std::string> vLongTexts;
                std::vector<int> vLongMoves;
                for (const auto& [m, n] : vLong) {
                    vLongTexts.push_back(KeyWithMark(root, m));
                    vLongMoves.push_back(n);
                }
                sStatus += Widen(LongMatesText(vLongTexts, vLongMoves, r.m_nPlies, int(root.m_nMoves)));
            }
        }
        else if (const std::optional<TOnlyReply>& only = r.m_onlyReply) {
            // Named without a search: Black's only move, or the only one no short mate follows.
            vDefence = {only->m_move};
            sStatus = (only->m_bShortMateEscape ? Text(TText::OnlyShortMateReply)
                       : only->m_bMateKnown     ? Text(TText::OnlyReplyNotDefence)
                                                : Text(TText::OnlyReply)) +
                      Widen(MoveText(only->m_move));
        } else if (!sKeys.empty())
            sStatus = Text(TText::RefutationsFound) + Widen(sKeys);
        else if (r.m_ucDefence == RESULT_MATE) {
            // Lost: the reply that holds out longest is named (and played below).
            const TLongestDefence& longest = r.m_longest;
            if (longest.m_bComplete && longest.m_nMateMoves > 0 && !longest.m_vBest.empty()) {
                vDefence = longest.m_vBest;
                // The one reply that escapes every short mate, when it is a best defence, comes first.
                const std::optional<TMove> escape = longest.m_onlyShortMateEscape;
                const auto itEscape = escape ? std::find_if(vDefence.begin(), vDefence.end(),
                                                            [&](const TMove& m) { return IsSameMove(m, *escape); })
                                             : vDefence.end();
                if (itEscape != vDefence.end())
                    std::rotate(vDefence.begin(), itEscape, itEscape + 1);
                else
                    PreferQueenPromotion(vDefence);
                std::wstring sFirst = Widen(MoveText(vDefence.front()));
                sStatus = (longest.m_nLegalReplies == 1 ? Text(TText::OnlyReplyNotDefence)
                           : itEscape != vDefence.end() ? Text(TText::OnlyShortMateReplyNotDefence)
                                                        : Text(TText::MatesWhateverBlackDoes)) +
                          sFirst;
                for (std::size_t i = 1; i < vDefence.size(); ++i)
                    sStatus += (i == 1 ? Text(TText::EquivalentMoves) : L", ") + Widen(MoveText(vDefence[i]));
            } else if (const std::optional<TEliminatedDefence>& elim = r.m_eliminated; elim && elim->m_move) {
                // The longest defence was not found: the reply left when those proved to lose
                // quickly are struck out is shown, as the best it looks.
                vDefence = {*elim->m_move};
                sStatus = Text(TText::MatesWhateverBlackDoes) + Widen(MoveText(*elim->m_move));
                if (r.m_bStopRequested) sStatus += Text(TText::StoppedByUser);
                if (pbRegisterSilent) *pbRegisterSilent = elim->m_bRegisterSilent;
            } else {
                sStatus = Text(TText::MatesWhateverBlackDoes);
                sStatus.erase(sStatus.find_last_not_of(L": ") + 1);
            }
        }
        else
            // Neither proved mated nor refuted: an undecided answer is never shown as either.
            sStatus = Text(TText::DefenceUndecided);
        break;
    case TSearchCompletion::Stopped:
        if (bDefence)
            // A defence run stopped: the refutations found so far, or that the analysis was stopped.
            sStatus = sKeys.empty() ? Text(TText::AnalysisStoppedByUser)
                                    : Text(TText::RefutationsFound) + Widen(sKeys) + Text(TText::StoppedByUser);
        else
            sStatus = Text(TText::SearchStopped) + (sKeys.empty() ? L"" : L": " + Widen(sKeys));
        break;
    case TSearchCompletion::Failed:
        sStatus = Text(TText::SearchFailed) + Widen(outcome.m_sError);
        break;
    }
    // A result from the position's record carries the record's date instead of a time.
    if (const std::optional<TStoredAnswer>& stored = r.m_stored) {
        // Never shown as found: the record's word, its date, and that nothing was searched (keys
        // that mate at once were checked; the others were not).
        const bool bChecked = stored->m_nConfirmedKeys == stored->m_vKeys.size() && !stored->m_vKeys.empty();
        sStatus = SelectLangText(L"Zapisana odpowied\u017a", L"Stored answer", L"\u0417\u0431\u0435\u0440\u0435\u0436\u0435\u043d\u0430 \u0432\u0456\u0434\u043f\u043e\u0432\u0456\u0434\u044c") +
                  StoredAnswerWords(*stored) +
                  (bChecked ? SelectLangText(L", sprawdzona: ", L", checked: ", L", \u043f\u0435\u0440\u0435\u0432\u0456\u0440\u0435\u043d\u0430: ")
                            : SelectLangText(L", bez szukania: ", L", not searched: ", L", \u0431\u0435\u0437 \u043f\u043e\u0448\u0443\u043a\u0443: ")) +
                  sStatus;
    } else {
        sStatus += ElapsedTimeWords(std::uint64_t(std::llround(std::max(0.0, outcome.m_fSeconds) * 1000.0)));
        // The special heuristics the run started under (chosen at the root), as the command line names them.
        if (!bPositionRun && outcome.m_eCompletion != TSearchCompletion::Failed) sStatus += HeuristicsWords(outcome.m_uRootHeur);
    }
    if (!bPositionRun) sStatus += Widen(ThreatsText(r.m_threats, true, GetLanguageIndex()));
    if (!r.m_sStoredRefused.empty()) sStatus += L" \u2014 " + Widen(r.m_sStoredRefused);
    for (const std::string& sNote : r.m_vNotes) sStatus += L" \u2014 " + Widen(sNote);
    if (bPositionRun && r.m_bFromTables)
        sStatus += SelectLangText(L" (z rejestru)", L" (from register)", L" (\u0437 \u0440\u0435\u0454\u0441\u0442\u0440\u0443)");
    if (pvDefence) *pvDefence = std::move(vDefence);
    return sStatus;
}

// The engine's line of the program log: the start position's placement, the stipulation, how the
// run searched, then "Engine has completed: " or "Engine stopped: " and the result.
void LogEngineResult(const TChessboard& root, int nPlies, const TAnalysisSettings& a, bool bStopped,
                     const std::string& sText) {
    const char* szMode = a.m_bHybrid           ? " (HybridBruteForce) "
                         : a.m_bBruteForcePass ? " (BruteForce) "
                         : !a.m_bSingleSolution ? " (AllSolutions) "
                                                : "";
    platform::WriteLog(GetFENString(root, true) + " #" + std::to_string(nPlies / 2 + 1) + szMode + ": " +
                       (bStopped ? "Engine stopped: " : "Engine has completed: ") + sText);
}

// The box after a start-position run with several keys: why the search ended there, by the
// problem's limit of keys, else how many were found.
std::wstring SeveralKeysText(std::uint32_t nOptions, std::size_t nKeys) {
    const std::string_view sLimit = KeyLimitReached(nOptions, nKeys);
    if (sLimit == "StopOnDual")
        return SelectLangText(L"Poszukiwanie rozwi\u0105za\u0144 zosta\u0142o przerwane po wykryciu dualu.",
                              L"Search for solutions has been stopped after detection of dual.",
                              L"\u041f\u043e\u0448\u0443\u043a \u0440\u043e\u0437\u0432'\u044f\u0437\u043a\u0456\u0432 \u0437\u0443\u043f\u0438\u043d\u0435\u043d\u043e \u043f\u0456\u0441\u043b\u044f \u0432\u0438\u044f\u0432\u043b\u0435\u043d\u043d\u044f \u0434\u0443\u0430\u043b\u0456.");
    if (sLimit == "StopOn3Sol")
        return SelectLangText(L"Poszukiwanie rozwi\u0105za\u0144 zosta\u0142o przerwane po znalezieniu 3 rozwi\u0105za\u0144",
                              L"Search for solutions has been stopped after finding 3 solutions",
                              L"\u041f\u043e\u0448\u0443\u043a \u0440\u043e\u0437\u0432'\u044f\u0437\u043a\u0456\u0432 \u0437\u0443\u043f\u0438\u043d\u0435\u043d\u043e \u043f\u0456\u0441\u043b\u044f \u0437\u043d\u0430\u0445\u043e\u0434\u0436\u0435\u043d\u043d\u044f 3 \u0440\u043e\u0437\u0432'\u044f\u0437\u043a\u0456\u0432");
    if (sLimit == "StopOn4Sol")
        return SelectLangText(L"Poszukiwanie rozwi\u0105za\u0144 zosta\u0142o przerwane po znalezieniu 4 rozwi\u0105za\u0144",
                              L"Search for solutions has been stopped after finding 4 solutions",
                              L"\u041f\u043e\u0448\u0443\u043a \u0440\u043e\u0437\u0432'\u044f\u0437\u043a\u0456\u0432 \u0437\u0443\u043f\u0438\u043d\u0435\u043d\u043e \u043f\u0456\u0441\u043b\u044f \u0437\u043d\u0430\u0445\u043e\u0434\u0436\u0435\u043d\u043d\u044f 4 \u0440\u043e\u0437\u0432'\u044f\u0437\u043a\u0456\u0432");
    return SelectLangText(L"Znaleziono wi\u0119cej ni\u017c jedno rozwi\u0105zanie: ", L"More than one solution found: ",
                          L"\u0417\u043d\u0430\u0439\u0434\u0435\u043d\u043e \u0431\u0456\u043b\u044c\u0448\u0435 \u043d\u0456\u0436 \u043e\u0434\u0438\u043d \u0440\u043e\u0437\u0432'\u044f\u0437\u043e\u043a: ") +
           std::to_wstring(nKeys);
}

std::wstring MateSearchResultCaption() {
    return SelectLangText(L"Wynik poszukiwania mata", L"Mate search result",
                          L"\u0420\u0435\u0437\u0443\u043b\u044c\u0442\u0430\u0442 \u043f\u043e\u0448\u0443\u043a\u0443 \u043c\u0430\u0442\u0443");
}

void InformWithCaption(const std::wstring& sText, const std::wstring& sCaption,
                       TPromptIcon eIcon = TPromptIcon::Information) {
    (void)platform::AskUser(sText, sCaption, TPromptButtons::Ok, eIcon);
}

}  // namespace

void TWindowModel::OnSolveFinished() {
    // Every run that has ended, in the order of its problems.
    std::vector<std::int32_t> vEnded;
    for (const auto& [nId, pRun] : m_runs)
        if (!pRun->m_run.IsRunning() && pRun->m_run.HasRun()) vEnded.push_back(nId);
    for (const std::int32_t nId : vEnded) OnSolveFinished(nId);
}

void TWindowModel::OnSolveFinished(std::int32_t nSolvedId) {
    const auto itRun = m_runs.find(nSolvedId);
    // Reported once per run, and not before it has run: a run being set up (its start pumps the
    // window's events) is no earlier run's end.
    if (itRun == m_runs.end() || itRun->second->m_run.IsRunning() || !itRun->second->m_run.HasRun()) return;
    // The run leaves the set of runs before anything is reported: what the report starts next
    // (the walk's next run, a regression's next pass) is a run of its own.
    const std::unique_ptr<TWindowRun> pEntry = std::move(itRun->second);
    m_runs.erase(itRun);
    TWindowRun& entry = *pEntry;
    TSolveRun& run = entry.m_run;
    ++m_nRunsEnded;
    run.Join();
    TChessProblem* pSolved = run.Problem();
    const TSolveOutcome outcome = run.Outcome();
    m_nLastRunProblem = nSolvedId;
    KeepEngineDataWithinBudget(false);
    // The panel's rows were the run's when it was the one followed.
    if (pSolved && pSolved == CurrentProblem()) DropRunsSelectedRow();
    FollowShownRunProgress();
    if (!pSolved) return;
    if (entry.m_bIndicatorPaused) {
        entry.m_bIndicatorPaused = false;
        (void)m_indicator.Update(TSolvingIndicator::Resume);
    }
    if (m_bIndicatorHeldForDialog && (pSolved == CurrentProblem() || m_runs.empty())) {
        m_bIndicatorHeldForDialog = false;
        (void)m_indicator.Update(TSolvingIndicator::Resume);
    }
    const TIndicatorState eState = m_indicator.Update(TSolvingIndicator::End);
    if (m_pView) m_pView->IndicatorChanged(eState);
    // Settings accepted while runs went on take effect once no search reads them.
    if (!IsAnyRunGoing()) ApplyPendingOptions();
    if (g_pAutoSaveProblem.load() == pSolved) {
        g_pAutoSaveProblem = nullptr;
        // A finished analysis leaves no live autosave behind.
        BackupAutoSave(m_autoSave, true);
        // The analysis of another problem still going (the latest begun) is saved again: its set
        // gave way to this run's when this run began.
        const TWindowRun* pHeir = nullptr;
        for (const auto& [nId, pRun] : m_runs)
            if (pRun->m_run.IsRunning() && pRun->m_run.Kind() == TRunKind::StartPosition && pRun->m_run.Problem() &&
                !pRun->m_bForgotten && (!pHeir || pRun->m_nSerial > pHeir->m_nSerial))
                pHeir = pRun.get();
        if (pHeir && !m_autoSave.m_folder.empty()) g_pAutoSaveProblem = pHeir->m_run.Problem();
    }
    // A file opened or reloaded meanwhile stopped the run and freed its problem: nothing to show.
    if (entry.m_bForgotten || OpenCollection().Find(nSolvedId) != pSolved) {
        entry.m_pOverrideProblem = nullptr;
        m_pMirror.reset();
        if (m_regressionCurrent) EndRegression();
        Repaint();
        UpdateMenuState();
        return;
    }
    ReturnLentSettings(entry);
    const bool bPositionRun = run.Kind() != TRunKind::StartPosition && run.SearchedPosition();
    TRunReport report;
    report.m_outcome = outcome;
    report.m_eKind = run.Kind();
    report.m_bPositionRun = bPositionRun;
    report.m_root = PlainCopy(bPositionRun ? *run.SearchedPosition() : *pSolved->GetPosition());
    report.m_vKeyMoves = run.KeyMoves();
    if (bPositionRun) report.m_vLongMates = run.LongMates();
    report.m_onlyReply = run.OnlyReply();
    if (bPositionRun) report.m_storedDefence = run.StoredDefence();
    report.m_ucDefence = run.DefenceResult();
    report.m_longest = run.LongestDefence();
    report.m_eliminated = run.EliminatedDefence();
    report.m_bStopRequested = run.Snapshot().m_bStopRequested;
    if (!bPositionRun) {
        report.m_stored = run.StoredAnswer();
        report.m_sStoredRefused = run.StoredAnswerRefusal();
    }
    report.m_vNotes = TakeLiChessNotices();
    for (const std::string& sNote : report.m_vNotes) platform::WriteLog("Online tablebase: %s", sNote);
    // A table found changed on disk was dropped from the run: said with its result.
    for (std::string& sNote : tables::TakeTableNotices()) {
        platform::WriteLog("Tables: %s", sNote);
        report.m_vNotes.push_back(std::move(sNote));
    }
    report.m_threats = run.Threats();
    report.m_bFromTables = run.AnsweredFromTables();
    report.m_bRegisterKeys = run.HadRegisterKeys();
    report.m_nPlies = pSolved->m_nPlies;
    report.m_nOptions = pSolved->m_nOptions;
    const TChessboard& root = report.m_root;
    std::vector<std::string> vTexts;
    for (const TMove& m : outcome.m_vKeys) vTexts.push_back(KeyWithMark(root, m));
    std::vector<TMove> vDefence;   // a lost position's longest defences
    bool bRegisterSilent = false;
    const std::wstring sStatus = RunReportText(report, &vDefence, &bRegisterSilent);
    if (bRegisterSilent && root.m_nMoves > 14 && pSolved == CurrentProblem())
        (void)platform::AskUser(Text(TText::DefenceMayBeIncorrect), Text(TText::Warning), TPromptButtons::Ok,
                                TPromptIcon::Warning);
    // A stored answer is no solution found: it is said, not listed or played.
    const bool bStored = report.m_stored.has_value();
    RecordSolutionProblem(*pSolved, bPositionRun ? entry.m_vRunLine : std::vector<TMove>{}).m_vTexts =
        bStored ? std::vector<std::string>{} : vTexts;
    const bool bStopped = outcome.m_eCompletion == TSearchCompletion::Stopped;
    const bool bFailed = outcome.m_eCompletion == TSearchCompletion::Failed;
    // (a run that searched nothing claims nothing: no log line, no box)
    const bool bNotSearched = outcome.m_bNotSearched;
    const bool bRegression = IsRegressionRunActive();
    const bool bCurrent = pSolved == CurrentProblem();
    // A run stopped before its end (not by the problem's limit of keys, which completes it).
    const bool bStoppedEarly = bStopped && (report.m_bStopRequested || outcome.m_vKeys.empty());
    // The program log keeps what each run of a start position found (a stop before any key says
    // nothing); a run that completed behind another problem is logged once, with its box below.
    if (!bPositionRun && !bFailed && !bNotSearched && !(bStopped && outcome.m_vKeys.empty()) &&
        (bCurrent || bStoppedEarly)) {
        std::string sKeys;
        for (const std::string& t : vTexts) sKeys += (sKeys.empty() ? "" : ", ") + t;
        if (sKeys.empty()) sKeys = "no solution";
        const std::string sTail = report.m_stored ? StoredAnswerSuffix(*report.m_stored)
                                                  : ElapsedTimeSuffix(std::uint64_t(std::llround(std::max(0.0, outcome.m_fSeconds) * 1000.0)));
        // (a run the problem's limit of keys ended is logged as stopped, with the option)
        const std::string sLimit = bStopped ? "" : KeyLimitReached(pSolved->m_nOptions, outcome.m_vKeys.size());
        LogEngineResult(root, int(pSolved->m_nPlies), run.m_settings, bStopped || !sLimit.empty(),
                        sKeys + sTail + ThreatsText(report.m_threats, true, kLanguageEnglish) +
                            (sLimit.empty() ? std::string() : " (" + sLimit + ")"));
    }
    // The boxes of the result: a regression run shows none, and a run of a problem left behind
    // reports in its own box below.
    if (bCurrent && !bRegression && !bStored && !bNotSearched) {
        if (bFailed) {
            InformWithCaption(Widen(outcome.m_sError), Text(TText::ErrorOccurred), TPromptIcon::Warning);
        } else if (!bPositionRun) {
            if (outcome.m_vKeys.size() >= 2)
                InformWithCaption(SeveralKeysText(pSolved->m_nOptions, outcome.m_vKeys.size()), MateSearchResultCaption());
            else if (outcome.m_vKeys.empty() &&
                     (!bStopped || (entry.m_bPassWithoutHeuristicsOff && !report.m_bStopRequested))) {
                // (A run whose pass without heuristics the user left out ends as stopped: the box
                // says why nothing was found.)
                std::wstring sText =
                    SelectLangText(L"Nie znaleziono \u017cadnych rozwi\u0105za\u0144 dla #", L"Not found any solutions for #",
                                   L"\u041d\u0435 \u0437\u043d\u0430\u0439\u0434\u0435\u043d\u043e \u0436\u043e\u0434\u043d\u043e\u0433\u043e \u0440\u043e\u0437\u0432'\u044f\u0437\u043a\u0443 \u0434\u043b\u044f #") +
                    std::to_wstring(pSolved->m_nPlies / 2 + 1);
                // A "no solution" that no exhaustive pass stands behind says so.
                std::wstring sNotes;
                if (entry.m_bRelaxationOff)
                    sNotes += L"\t* there was only one pass with heuristcs (relaxation of heuristics was switched off by "
                              L"user's request)\n";
                if (entry.m_bPassWithoutHeuristicsOff) sNotes += L"\t* pass without heuristics has been skipped (on user's request)\n";
                if (!sNotes.empty()) sText += L"\n\nNote:\n" + sNotes;
                InformWithCaption(sText, MateSearchResultCaption());
            }
        } else if (report.m_eKind == TRunKind::LaterPosition && outcome.m_vKeys.empty() && !bStopped) {
            // Mates beyond the plies left, when the tables know them, are named in the box too.
            std::vector<std::string> vLongTexts;
            std::vector<int> vLongMoves;
            for (const auto& [m, n] : report.m_vLongMates) {
                vLongTexts.push_back(KeyWithMark(root, m));
                vLongMoves.push_back(n);
            }
            const std::string sLong =
                vLongTexts.empty() ? std::string() : LongMatesText(vLongTexts, vLongMoves, report.m_nPlies, int(root.m_nMoves));
            const std::wstring sNone = SelectLangText(L"Nie znaleziono rozwi\u0105zania", L"No solution found",
                                                      L"\u0420\u043e\u0437\u0432'\u044f\u0437\u043e\u043a \u043d\u0435 \u0437\u043d\u0430\u0439\u0434\u0435\u043d\u043e");
            InformWithCaption(sLong.empty() ? sNone : sNone + L" (" + Widen(sLong) + L")",
                              SelectLangText(L"Wynik analizy", L"Result of analysis",
                                             L"\u0420\u0435\u0437\u0443\u043b\u044c\u0442\u0430\u0442 \u0430\u043d\u0430\u043b\u0456\u0437\u0443"));
        } else if (report.m_eKind == TRunKind::BestDefence && !bStopped && outcome.m_vKeys.empty() && vDefence.empty() &&
                   report.m_ucDefence == RESULT_MATE) {
            // Lost, and no defence could be named to play.
            InformWithCaption(Text(TText::NoValidMoveFound), Text(TText::Information));
        }
    }
    // A problem left behind keeps the result on its own line: its first move is played there, when
    // the line is still the one the run was started on, so that going back to the problem shows
    // the position after it.
    const auto PlayOnProblemLeft = [&](const TMove& move) {
        if (!pSolved->GetPosition() || !std::ranges::equal(pSolved->GetShownLine(), entry.m_vRunLine,
                                                           [](const TMove& a, const TMove& b) { return IsSameMove(a, b); }))
            return;
        TShownLine line;
        line.Reset(*pSolved->GetPosition(), entry.m_vRunLine);
        if (auto it = m_mapRedoLists.find(pSolved->m_nId); it != m_mapRedoLists.end()) line.SetRedoList(it->second);
        if (line.Line().size() == entry.m_vRunLine.size() && line.Play(move) == TUserMoveResult::Made) {
            m_mapRedoLists[pSolved->m_nId] = line.RedoList();
            pSolved->SetShownLine(line.Line(), line.CopyLineNodes());
        }
    };
    bool bPlayed = false;
    if (bCurrent) {
        // The key is played on the board, as the solver shows its result.
        // After a run from a later position its first key (or refutation) is played there, when
        // the board still shows that position: the line the run was started on, not merely one
        // as long.
        const bool bStillThere =
            bPositionRun ? std::ranges::equal(m_line.Line(), entry.m_vRunLine, [](const TMove& a, const TMove& b) { return IsSameMove(a, b); })
                         : m_line.AtStart();
        std::optional<TMove> shown;
        if (!bStored && !outcome.m_vKeys.empty() && bStillThere && outcome.m_eCompletion != TSearchCompletion::Failed) {
            bPlayed = m_line.Play(outcome.m_vKeys.front()) == TUserMoveResult::Made;
            StoreLineInProblem();
            shown = outcome.m_vKeys.front();
        } else if (!vDefence.empty() && bStillThere) {
            bPlayed = m_line.Play(vDefence.front()) == TUserMoveResult::Made;
            StoreLineInProblem();
            shown = vDefence.front();
        }
        // The move played is shown from its from-square to its to-square, each for a moment
        // (briefly in a regression run).
        if (bPlayed && shown) BeginResultShowing(*shown, bRegression ? 100 : 800);
        // Said again in the new language after a switch.
        SetStatus([pReport = std::make_shared<const TRunReport>(std::move(report))] {
            return RunReportText(*pReport, nullptr, nullptr);
        });
    } else if (bNotSearched) {
        // A problem left behind that was not searched has nothing to report.
    } else if (bFailed) {
        const std::wstring sId = std::to_wstring(pSolved->m_nId);
        InformWithCaption(L"Thread solving problem " + sId + L". \"" + pSolved->GetDescription() + L"\" completed with error:\n\n" +
                              Widen(outcome.m_sError),
                          L"Thread solving problem " + sId + L" completed with error.", TPromptIcon::Warning);
    } else if (report.m_eKind == TRunKind::BestDefence && bPositionRun) {
        // The user has moved on from a defence run: the moves it found are said in a box of its own.
        const bool bStoredDefence = report.m_storedDefence.has_value();
        std::vector<TMove> vFound = bStoredDefence ? std::vector<TMove>{} : outcome.m_vKeys.empty() ? vDefence : outcome.m_vKeys;
        if (!vFound.empty()) PlayOnProblemLeft(vFound.front());
        std::string sMoves;
        for (const TMove& m : vFound) sMoves += (sMoves.empty() ? "" : ", ") + BoardMoveText(root, m);
        // A run that found no move to name (stopped, or undecided) ends without a box.
        if (bStoredDefence || !vFound.empty()) {
            InformWithCaption(
                bStoredDefence ? sStatus
                               : SelectLangText(L"Znaleziono nast\u0119puj\u0105ce posuni\u0119cia:", L"The following moves have been found:",
                                                L"\u0417\u043d\u0430\u0439\u0434\u0435\u043d\u043e \u0442\u0430\u043a\u0456 \u0445\u043e\u0434\u0438:") +
                                     Widen(sMoves),
                SelectLangText(L"W\u0105tek szukaj\u0105cy obrony czarnych w problemie ", L"Thread looking for black's defence in problem ",
                               L"\u041f\u043e\u0442\u0456\u043a \u043f\u043e\u0448\u0443\u043a\u0443 \u0437\u0430\u0445\u0438\u0441\u0442\u0443 \u0447\u043e\u0440\u043d\u0438\u0445 \u0443 \u0437\u0430\u0434\u0430\u0447\u0456 ") +
                    std::to_wstring(pSolved->m_nId) +
                    SelectLangText(L" zako\u0144czy\u0142 si\u0119 pomy\u015blnie.", L" has completed successfully.",
                                   L" \u0443\u0441\u043f\u0456\u0448\u043d\u043e \u0437\u0430\u0432\u0435\u0440\u0448\u0438\u0432\u0441\u044f."));
        }
    } else {
        // The user has moved on: the problem left behind reports in a box of its own, and keeps
        // its key played on its line (or a later position's first key there).
        if (!bStored && !outcome.m_vKeys.empty()) PlayOnProblemLeft(outcome.m_vKeys.front());
        const std::wstring sId = std::to_wstring(pSolved->m_nId);
        const std::wstring sThread = SelectLangText(L"W\u0105tek rozwi\u0105zuj\u0105cy problem ", L"Thread solving problem ",
                                                    L"\u041f\u043e\u0442\u0456\u043a, \u0449\u043e \u0440\u043e\u0437\u0432'\u044f\u0437\u0443\u0454 \u0437\u0430\u0434\u0430\u0447\u0443 ");
        // A run stopped before its end (by the user, who then went on to another problem) is
        // neither "completed" nor a "no solution": its box says it was stopped, with what it had
        // found, as its own status line would. (A limit of keys that ended it is a completion.)
        if (bStoppedEarly) {
            InformWithCaption(sId + L". " + pSolved->GetDescription() + L": " + sStatus,
                              sThread + sId +
                                  SelectLangText(L" zosta\u0142 zatrzymany.", L" has been stopped.",
                                                 L" \u0437\u0443\u043f\u0438\u043d\u0435\u043d\u043e."));
        } else {
            std::wstring sText;
            if (!outcome.m_vKeys.empty()) {
                std::string sKeys;
                for (const TMove& m : outcome.m_vKeys) sKeys += (sKeys.empty() ? "" : ", ") + GuiMoveText(root, m);
                sText = std::to_wstring(outcome.m_vKeys.size()) + L" solution(s) found of the problem " + sId + L". " +
                        pSolved->GetDescription() + L": " + Widen(sKeys);
            } else {
                sText = SelectLangText(L"Nie znaleziono rozwi\u0105zania problemu ", L"No solution found of the problem ",
                                       L"\u041d\u0435 \u0437\u043d\u0430\u0439\u0434\u0435\u043d\u043e \u0440\u043e\u0437\u0432'\u044f\u0437\u043a\u0443 \u0437\u0430\u0434\u0430\u0447\u0456 ") +
                        sId + L". " + pSolved->GetDescription();
            }
            if (!bPositionRun) LogEngineResult(root, int(pSolved->m_nPlies), run.m_settings, false, platform::WideToUtf8(sText));
            InformWithCaption(sText, sThread + sId +
                                         SelectLangText(L" zako\u0144czy\u0142 si\u0119 pomy\u015blnie.", L" has completed successfully.",
                                                        L" \u0443\u0441\u043f\u0456\u0448\u043d\u043e \u0437\u0430\u0432\u0435\u0440\u0448\u0438\u0432\u0441\u044f."));
        }
    }
    if (m_regressionCurrent && m_regressionCurrent->m_nId == nSolvedId) {
        FinishRegressionPass(*pSolved, outcome, IsRegressionRunActive());
        return;
    }
    // The walk through the main variant goes on from the position just reached; a paused walk
    // waits for the resume. (A walk is the shown problem's: the end of a run left behind has no
    // say in one begun on another problem since.)
    if (m_nMainVariantRun != 0 && bCurrent) {
        const bool bGoOn = bPlayed && outcome.m_eCompletion == TSearchCompletion::Complete && m_line.Shown().m_nMoves > 0;
        if (!bGoOn)
            m_nMainVariantRun = 0;
        else if (m_nMainVariantRun == 1 && !StartSolving(false))
            m_nMainVariantRun = 0;
    }
    Repaint();
    UpdateMenuState();
}

std::wstring TWindowModel::AnalysisSettings() const {
    if (!IsSolvingCurrentProblem()) return {};
    const TSolveRun& run = ShownRun()->m_run;
    TAnalysisSettings a = run.m_settings;
    // What the engine names while the run goes on: pending, then the root's set.
    a.m_sInitialHeuristics = run.InitialHeuristics();
    // A hybrid run names the phase it is in now.
    if (a.m_bHybrid) a.m_bBruteForcePass = run.Phase() == 2;
    return Widen(AnalysisSettingsText(a));
}

void TWindowModel::ShowAnalysisSettings() const {
    const std::wstring s = AnalysisSettings();
    if (!s.empty())
        (void)platform::AskUser(s, Text(TText::AnalysisSettingsCaption), TPromptButtons::Ok, TPromptIcon::Information);
}

void TWindowModel::SayRunStoppedByFileCommand() {
    // The run has ended (the command waited for it); its problem may be freed next, so the text
    // keeps only its time.
    // (the shown problem's run, else the one the command found going)
    const TWindowRun* pRun = ShownRun();
    if (!pRun && !m_runs.empty()) pRun = m_runs.begin()->second.get();
    const double fSeconds = pRun ? pRun->m_run.Outcome().m_fSeconds : 0.0;
    SetStatus([fSeconds] {
        return Text(TText::SearchStopped) + ElapsedTimeWords(std::uint64_t(std::llround(std::max(0.0, fSeconds) * 1000.0)));
    });
}

void TWindowModel::Shutdown() {
    m_bTableStop = true;
    m_bSearchRunning = false;
    StopAllRuns();
    // The window must not go away while a solver thread may still call into it: wait for every
    // run's thread, keeping the window painted without taking input.
    while (IsAnyRunGoing()) {
        DispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (auto& [nId, pRun] : m_runs) pRun->m_run.Join();
}

}  // namespace tarnwick::ui
