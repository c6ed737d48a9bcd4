// TWindowModel: problem navigation (the problem box, the next, previous and numbered problem,
// the viewing history, a new problem) and the search for problems of the open file.
#include "ui/model/window_model.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/fen.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "platform/inline_edit.h"
#include "solving/problem_heuristics.h"
#include "problem/problem_file.h"
#include "problem/text_utils.h"
#include "problem/theme_tags.h"
#include "registers/temporary/temporary_register.h"
#include "ui/model/window/internal.h"

namespace tarnwick::ui {

// ---- problem box ----------------------------------------------------------------------------

void TWindowModel::OpenProblemBox(bool bWithDescriptions) {
    if (WindowState().m_pProblemBox) CloseBoxes();
    const std::optional<std::int32_t> nShown = WindowState().m_nCurrentProblem;
    ShowProblemComboBox(bWithDescriptions);
    // No to the question about a new problem's changes dropped it: the problem shown now is
    // another one, arrived at as by any change of problem.
    if (WindowState().m_nCurrentProblem != nShown) {
        m_sStatus.clear();
        AfterProblemChange();
    }
    // The number shown is selected, so that a number typed replaces it.
    if (platform::IInlineControl* pBox = WindowState().m_pProblemBox.get()) pBox->SelectAllText();
}

namespace {

// The problem number at the start of a box entry or a typed text: blanks, a sign, digits.
std::optional<std::int32_t> LeadingNumber(const std::wstring& s) {
    std::size_t i = s.find_first_not_of(L' ');
    if (i == std::wstring::npos) return std::nullopt;
    bool bNegative = false;
    if (s[i] == L'-' || s[i] == L'+') bNegative = s[i++] == L'-';
    std::int64_t n = 0;
    std::size_t nDigits = 0;
    while (i < s.size() && s[i] >= L'0' && s[i] <= L'9' && nDigits < 10) n = 10 * n + (s[i++] - L'0'), ++nDigits;
    if (nDigits == 0) return std::nullopt;
    return std::int32_t(bNegative ? -n : n);
}

}  // namespace

void TWindowModel::ProblemBoxChosen(int nIndex) {
    MainWindowState& state = WindowState();
    if (!state.m_pProblemBox) return;
    state.m_pProblemBox->SelectItem(std::size_t(nIndex));
    const std::optional<std::int32_t> n = LeadingNumber(state.m_pProblemBox->GetText(1023));
    // Shown before the box closes: a choice from the box keeps a run going without a question.
    if (n && OpenCollection().Find(*n) && n != state.m_nCurrentProblem) GoToProblem(*n, true, true);
    CloseBoxes();
}

void TWindowModel::ProblemBoxBrowsed(int nIndex) {
    MainWindowState& state = WindowState();
    if (!state.m_pProblemBox) return;
    state.m_pProblemBox->SelectItem(std::size_t(nIndex));
    const std::optional<std::int32_t> n = LeadingNumber(state.m_pProblemBox->GetText(1023));
    if (n && OpenCollection().Find(*n) && n != state.m_nCurrentProblem) GoToProblem(*n, true, true);
}

void TWindowModel::ProblemBoxTyped() {
    MainWindowState& state = WindowState();
    if (!state.m_pProblemBox) return;
    const std::wstring sTyped = state.m_pProblemBox->GetText(30);
    const std::optional<std::int32_t> n = LeadingNumber(sTyped);
    // An unknown number changes nothing: the box stays for another try, and the status says why.
    if (!n || !OpenCollection().Find(*n)) {
        SetStatus(n ? TextWith(TText::NoProblemOfNumber, {std::to_wstring(*n)})
                    : TextWith(TText::NotAProblemNumber, {TrimW(sTyped, L' ')}));
        return;
    }
    if (n != state.m_nCurrentProblem) GoToProblem(*n, true, true);
    CloseBoxes();
}

// ---- navigation -------------------------------------------------------------------------------

void TWindowModel::FreeDataOfStoppedRun() {
    if (!m_runs.m_bStoppedToLeave) return;
    m_runs.m_bStoppedToLeave = false;
    TChessProblem* p = CurrentProblem();
    if (!p) return;
    SetStatus(Text(TText::RemovingTemporaryData));
    DispatchPendingMessages();
    // The search reads the register until its threads have ended; the window stays painted
    // meanwhile but takes no input.
    while (SolveStateOf(p->m_nId) != TSolveState::Idle) {
        DispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    OnSolveFinished(p->m_nId);   // the stopped run's end, reported once
    if (TAggregatedTemporaryChessboardRegister* pRegister = p->GetTempRegister()) pRegister->Clear(0, true);
    p->ClearAnalysedPositions();
    if (GetRunningSearchCount() == 0 && m_pView && m_pView->TableMap()) (void)m_pView->TableMap()->UnloadUnused();
    SetStatus(std::wstring());
}

void TWindowModel::ForgetEditHistory() {
    m_history.Clear();
    UpdateMenuState();
}

void TWindowModel::AfterProblemChange() {
    m_bPresenting = false;   // a presentation belongs to the problem it started on
    m_runs.m_eMainVariantWalk = TMainVariantWalk::Off;   // so does the walk through the main variant
    m_selectedRow.reset();
    MainWindowState& state = WindowState();
    ForgetEditHistory();
    m_bPositionSetting = false;
    m_startupBoard.reset();
    m_ucPalettePiece = 0;
    CopyProblemToEditor();
    SyncShownLine();
    // The keys each problem's last run proved stay with it: shown whenever the user comes back
    // to it while its position and stipulation are the ones they were proved for.
    FollowShownRunProgress();
    KeepEngineDataWithinBudget(false);
    (void)state;
    (void)PresentMainVariant();
    Repaint();
    UpdateMenuState();
}

bool TWindowModel::GoToProblem(std::int32_t nTarget, bool bAbsolute, bool bRecord) {
    if (m_bNavigating) return false;
    m_bNavigating = true;
    struct TGuard {
        bool& b;
        ~TGuard() { b = false; }
    } guard{m_bNavigating};

    MainWindowState& state = WindowState();
    ProblemCollection& coll = OpenCollection();
    if (coll.Problems().empty()) return false;
    // During a regression run only the run moves on (a key, a Find, the list box reach here too).
    if (IsRegressionRunActive() && !m_regression.m_bNavigates) {
        SetStatus([] { return Text(TText::NavigationDuringRegression); });
        return false;
    }
    if (IsDescriptionEditOpen()) EndDescriptionEditing(false);
    if (IsMoveCommentEditOpen()) EndMoveCommentEditing(false);
    if (m_pView) m_pView->NavigationStarted();

    // From the problem box a run of the problem left goes on (browsing asks nothing).
    if (!state.m_pProblemBox && !AskToStopRunBeforeLeaving()) return false;
    FreeDataOfStoppedRun();
    m_bPositionSetting = false;
    const std::optional<std::int32_t> nShown = state.m_nCurrentProblem;
    const std::uint8_t nSave = AskToSaveChanges(GetRunningSearchCount() != 0);
    if (nSave == kCancelled) return false;

    // A new problem dropped by the answer No is gone from the collection (the window shows
    // another one already): the step goes from where it stood, so that none is skipped.
    const bool bFromDropped = nSave == kNewProblemDropped && nShown && !bAbsolute;
    const std::optional<std::int32_t> nCurrent = state.m_nCurrentProblem;
    auto& problems = coll.Problems();
    std::optional<std::int32_t> nNext;
    // A step to the previous or next problem closes the boxes opened on this one: what is typed
    // next must not land on the problem arrived at.
    if (!bAbsolute) CloseBoxes();
    if (bAbsolute) {
        if (problems.find(nTarget) == problems.end()) return false;
        nNext = nTarget;
    } else if (bFromDropped && problems.empty()) {
        return false;
    } else if (bFromDropped) {
        const auto itAbove = problems.upper_bound(*nShown);
        if (nTarget < 0)
            nNext = itAbove == problems.begin() ? problems.rbegin()->first : std::prev(itAbove)->first;
        else
            nNext = itAbove == problems.end() ? problems.begin()->first : itAbove->first;
    } else {
        auto it = nCurrent ? problems.find(*nCurrent) : problems.end();
        if (nTarget < 0) {
            if (it == problems.end() || it == problems.begin())
                nNext = problems.rbegin()->first;   // from the first one to the last
            else
                nNext = std::prev(it)->first;
        } else if (it == problems.end()) {
            nNext = problems.begin()->first;
        } else if (std::next(it) != problems.end()) {
            nNext = std::next(it)->first;
        } else {
            // A new problem is made only when asked for: Enter at the last problem stays there.
            const platform::TSafeDefault safe;
            if (Ask(TText::LastProblemNew, TText::Question, TPromptButtons::YesNo, TPromptIcon::Question) ==
                TPromptAnswer::Yes) {
                m_bNavigating = false;
                // The run and the changes were asked about already.
                return CreateNewProblem(false, false);
            }
            return false;
        }
    }
    state.m_nCurrentProblem = *nNext;
    state.m_bCurrentIsNew = false;
    if (bRecord) state.PushHistory(*nNext);
    // The status line spoke of the problem left (a run's result, its heuristics): the new one
    // starts with an empty line, unless a caller has a note for it.
    m_sStatus.clear();
    AfterProblemChange();
    return true;
}

bool TWindowModel::GoToFirstProblem() {
    const auto& problems = OpenCollection().Problems();
    return !problems.empty() && GoToProblem(problems.begin()->first, true, true);
}

bool TWindowModel::GoToLastProblem() {
    const auto& problems = OpenCollection().Problems();
    return !problems.empty() && GoToProblem(problems.rbegin()->first, true, true);
}

bool TWindowModel::HistoryBack() {
    MainWindowState& state = WindowState();
    if (state.m_nViewingHistoryIndex <= 0) return false;
    const int nIndex = state.m_nViewingHistoryIndex - 1;
    if (!GoToProblem(state.m_vViewingHistory[std::size_t(nIndex)], true, false)) return false;
    state.m_nViewingHistoryIndex = nIndex;
    return true;
}

bool TWindowModel::HistoryForward() {
    MainWindowState& state = WindowState();
    if (state.m_nViewingHistoryIndex + 1 >= int(state.m_vViewingHistory.size())) return false;
    const int nIndex = state.m_nViewingHistoryIndex + 1;
    if (!GoToProblem(state.m_vViewingHistory[std::size_t(nIndex)], true, false)) return false;
    state.m_nViewingHistoryIndex = nIndex;
    return true;
}

bool TWindowModel::CreateNewProblem(bool bWithoutStipulation, bool bAskFirst) {
    if (m_bNavigating) return false;
    m_bNavigating = true;
    struct TGuard {
        bool& b;
        ~TGuard() { b = false; }
    } guard{m_bNavigating};
    // The editors belong to the problem shown so far: what was typed stays with it.
    if (IsDescriptionEditOpen()) EndDescriptionEditing(false);
    if (IsMoveCommentEditOpen()) EndMoveCommentEditing(false);
    if (bAskFirst) {
        if (!AskToStopRunBeforeLeaving()) return false;
        FreeDataOfStoppedRun();
        if (AskToSaveChanges(GetRunningSearchCount() != 0) == kCancelled) return false;
    }

    ProblemCollection& coll = OpenCollection();
    // Numbered above every number of the file, read or not; with none left, nothing is added
    // (a number in use would replace that problem).
    const std::optional<std::int32_t> nAbove = coll.NumberAboveTheFile();
    if (!nAbove) {
        ShowNoFreeNumberMessage();
        return false;
    }
    auto p = std::make_unique<TChessProblem>();
    p->m_nId = std::max(*nAbove, 1);
    TChessboard& start = *p->GetPosition();
    if (bWithoutStipulation) {
        // The game's initial position, played on move by move (the engine answers each move).
        bool bCastlingMismatch = false, bEnPassant = false;
        (void)ParseFEN(start, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", bCastlingMismatch, bEnPassant);
        p->m_nKind = std::uint8_t(ProblemKind::NoStipulation);
        p->SetPlies(kNoStipulationPlies);
    } else {
        std::memset(start.m_board, 0, 64);
        start.m_board[4] = WHITE_KING;
        start.m_board[60] = BLACK_KING;
        p->SetPlies(3);
        (void)start.UpdateFromBoard(true);
    }
    const std::int32_t nId = p->m_nId;
    {
        std::lock_guard lock(coll.Mutex());
        coll.Problems()[nId] = std::move(p);
    }
    MainWindowState& state = WindowState();
    state.m_nCurrentProblem = nId;
    state.PushHistory(nId);
    m_sStatus.clear();   // the status line spoke of the problem left
    AfterProblemChange();
    state.m_bCurrentIsNew = true;
    CopyProblemToEditor();
    m_bPositionSetting = true;
    Repaint();
    UpdateMenuState();
    return true;
}

// ---- problem search ----------------------------------------------------------------------------

bool TWindowModel::RefuseHeuristicSearch(const TFindCriteria& criteria) {
    const bool bHeuristic = criteria.m_nHeuristicMask != 0 || criteria.m_bForcedSafeModeOnly;
    // Detection prepares problems with the solver's own structures: never beside a run.
    if (!bHeuristic || !IsAnyRunGoing()) return false;
    platform::AskUser(Text(TText::HeuristicSearchWhileSolving),
                      Text(TText::Information), TPromptButtons::Ok, TPromptIcon::None);
    return true;
}

bool TWindowModel::FindProblems(const TFindCriteria& criteria) {
    if (m_search.IsRunning() || m_tables.IsRunning()) return false;
    if (RefuseHeuristicSearch(criteria)) return false;
    TSearchHooks hooks;
    hooks.m_logFolder = m_tables.FailureFolder();
    // Each problem is prepared as a solve start would prepare it; only the one shown keeps its
    // engine memory afterwards.
    const TChessProblem* const pShown = CurrentProblem();
    hooks.m_fnDetect = [](TChessProblem& p) -> std::uint32_t { return DetectProblemHeuristics(p, false).m_uFlags; };
    hooks.m_fnSwitchToExtEdge = [](TChessProblem& p) { return SwitchProblemToExtEdge(p); };
    hooks.m_fnRelax = [](TChessProblem& p) { return RelaxProblemHeuristics(p); };
    hooks.m_fnVerifyAndStrictness = [](TChessProblem& p) { return ProblemVerifyAndStrictness(p); };
    hooks.m_fnHeuristicsText = [](TChessProblem& p) { return ProblemHeuristicsText(p); };
    hooks.m_fnDone = [pShown](TChessProblem& p) {
        if (&p != pShown) p.ReleaseEngineData();
    };
    m_search.Run(std::move(hooks), OpenCollection().Problems(), criteria, GetLanguageIndex(), [this] { UpdateMenuState(); },
                 [this](const std::function<void()>& fnWork) { RunInBackground(fnWork); });
    return true;
}

bool TWindowModel::GoToFoundProblem(TFindStep eStep, bool bQuietSimilar) {
    const TChessProblem* p = CurrentProblem();
    const TFindJump jump = m_search.Step(p ? p->m_nId : 0, eStep, bQuietSimilar, GetLanguageIndex());
    if (jump.m_bError) {
        Inform(jump.m_sText);
        return false;
    }
    if (jump.m_bAnnounceSimilar)
        Inform(Text(TText::OnlySimilarPositionsFound));
    if (!jump.m_nTarget) {
        SetStatus(L"");
        Inform(jump.m_sText);
        return false;
    }
    if (!GoToProblem(*jump.m_nTarget, true, true)) return false;
    SetStatus(jump.m_sText);
    return true;
}

bool TWindowModel::FindSimilarPositions() {
    if (!m_bHasPosition) return false;
    TFindCriteria c;
    c.m_sText = Widen(GetFENString(m_line.Shown(), true));
    c.m_bSimilarOnly = true;
    if (!FindProblems(c)) return false;
    return GoToFoundProblem(TFindStep::First, true);
}

}  // namespace tarnwick::ui
