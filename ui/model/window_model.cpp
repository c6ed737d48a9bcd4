// TWindowModel: construction and start-up with the autosave, the calls of the file commands
// (IProblemWindow) and the shown line. The other concerns of the model have their own files in
// ui/model/window: navigation, editing, moves and variants, clipboard, solving, regression,
// tables, dialogs.
#include "ui/model/window_model.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/threads.h"
#include "problem/autosave_hooks.h"
#include "ui/model/window/internal.h"

namespace tarnwick::ui {

namespace {

// The folder the autosave hooks write into, set by the window.
std::mutex g_autoSaveMutex;
TAutoSavePaths g_autoSavePaths;

TAutoSavePaths CurrentAutoSavePaths() {
    std::lock_guard lock(g_autoSaveMutex);
    return g_autoSavePaths;
}

void InstallAutoSaveHooks() {
    TAutoSaveHooks hooks;
    hooks.fnEnabled = [](const TChessProblem& problem) {
        return g_pAutoSaveProblem.load() == &problem && !CurrentAutoSavePaths().m_folder.empty();
    };
    hooks.fnMark = [](const TChessProblem&) { return g_nAutoSaveMark.load(); };
    hooks.fnPendingPath = [] { return CurrentAutoSavePaths().Pending(); };
    hooks.fnComplete = [](TChessProblem& problem, bool bWritten) {
        CompleteAutoSave(problem, CurrentAutoSavePaths(), bWritten);
        g_nAutoSaveMark = platform::GetTickCount64();
    };
    SetAutoSaveHooks(hooks);
}

}  // namespace

TWindowModel::TWindowModel(IWindowView* pView) : m_pView(pView) {}

void TWindowModel::SetAutoSaveBase(const std::filesystem::path& baseFolder) {
    m_autoSave = AutoSavePathsIn(baseFolder);
    {
        std::lock_guard lock(g_autoSaveMutex);
        g_autoSavePaths = m_autoSave;
    }
    InstallAutoSaveHooks();
}

bool TWindowModel::OpenAtStart(const std::wstring& sFile, bool bOfferRecovery) {
    bool bResume = false;
    if (bOfferRecovery && !m_autoSave.m_folder.empty())
        bResume = OfferRecovery(m_autoSave, CheckInterruptedAnalysis(m_autoSave));
    const std::wstring sPath = bResume ? m_autoSave.Problem().wstring() : sFile;
    OpenProblemFile(&sPath, false);
    MainWindowState& state = WindowState();
    state.ClearHistory();
    if (const TChessProblem* p = CurrentProblem()) state.PushHistory(p->m_nId);
    SyncShownLine();
    (void)PresentMainVariant();
    // The start's own summary: a second instance's warning first (when the option puts it in the
    // status line), then the number of problems and the file's hints.
    if (!bResume && !OpenCollection().Problems().empty()) {
        const bool bWarn = m_bSecondInstanceLine;
        SetStatus(std::function<std::wstring()>([bWarn] {
            const std::wstring sSummary = OpenedFileSummaryText();
            const std::size_t nEnd = sSummary.find(L'\n');
            std::wstring s = bWarn ? Text(TText::SecondInstanceStatus) + L"\n" : std::wstring();
            s += Text(TText::ProblemsInThisFile) + std::to_wstring(OpenCollection().Problems().size());
            // A file with problems it could not read says so in its own line.
            if (OpenCollection().UnreadProblemCount() != 0) s += L"\n" + sSummary.substr(0, nEnd);
            if (nEnd != std::wstring::npos) s += sSummary.substr(nEnd);
            return s;
        }));
    }
    if (!bResume) return false;
    TChessProblem* p = CurrentProblem();
    if (!p || OpenCollection().Path() != sPath) return false;   // AutoSave.cp did not read
    ResumeInterruptedAnalysis(*p, m_autoSave);
    CopyProblemToEditor();
    // The first run keeps both the loaded register and its file.
    m_bSkipNextBackup = true;
    m_bResumeRun = true;
    Repaint();
    return true;
}

TWindowModel::~TWindowModel() {
    m_run.RequestStop();
    m_run.Join();
    // The lent settings go back, unless a file command has freed the problem meanwhile.
    if (m_pOverrideProblem) {
        for (const auto& [nId, p] : OpenCollection().Problems())
            if (p.get() == m_pOverrideProblem && p->m_pRunOverride == &m_resumeOverride) p->m_pRunOverride = nullptr;
    }
    g_pAutoSaveProblem = nullptr;
    DropTableUse();
    Uninstall();
}

void TWindowModel::Install() { SetProblemWindow(this); }

void TWindowModel::Uninstall() {
    if (&GetProblemWindow() == this) SetProblemWindow(nullptr);
}

// ---- IProblemWindow -------------------------------------------------------------------------

void TWindowModel::SetWindowTitle(const std::wstring& sTitle) {
    m_sTitle = sTitle;
    if (m_pView) m_pView->SetTitle(sTitle);
}

void TWindowModel::SetStatusText(const std::wstring& sText) { SetStatus(sText); }

void TWindowModel::SetStatus(std::wstring sText) {
    m_sStatus = std::move(sText);
    m_fnStatus = nullptr;
    Repaint();
}

void TWindowModel::SetStatus(std::function<std::wstring()> fnText) {
    m_fnStatus = std::move(fnText);
    m_sStatus = m_sStatusSaid = m_fnStatus ? m_fnStatus() : std::wstring();
    Repaint();
}

void TWindowModel::RetranslateStatus() {
    // A text written since (an edit's, a file command's) stays as it is.
    if (!m_fnStatus || m_sStatus != m_sStatusSaid) return;
    m_sStatus = m_sStatusSaid = m_fnStatus();
    Repaint();
}

void TWindowModel::Repaint() {
    if (m_pView) m_pView->Repaint();
}

void TWindowModel::UpdateMenuState() {
    if (m_pView) m_pView->MenusChanged();
}

void IWindowView::PumpUntil(const std::atomic<bool>& bDone, const std::function<void()>& fnTick) {
    while (!bDone.load(std::memory_order_acquire)) {
        PumpWithInput();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fnTick) fnTick();
    }
}

void TWindowModel::DispatchPendingMessages() {
    if (m_pView) m_pView->PumpWithoutInput();
}

void TWindowModel::ShowPosition(TChessboard& /*node*/) {
    // The file commands show a problem's start position or the end of its stored line: both are
    // what SyncShownLine rebuilds from the current problem.
    SyncShownLine();
    (void)PresentMainVariant();
    Repaint();
}

void TWindowModel::PushUndoSnapshot() {
    if (TChessProblem* p = CurrentProblem()) m_history.Push(*p);
    UpdateMenuState();
}

std::size_t TWindowModel::GetRunningSearchCount() { return m_run.IsRunning() ? 1 : 0; }

void TWindowModel::ClearRunningSearches() {
    // The file commands stopped every search and are about to free the problems: the run's end,
    // still to be reported, must not reach its problem any more.
    if (m_nSolvingId) {
        m_bRunForgotten = true;
        SayRunStoppedByFileCommand();   // the command may yet be cancelled: the line says what became of the run
    }
    // A mirrored problem is put back before anything saves or frees it; the regression run ends.
    m_pMirror.reset();
    if (m_regressionCurrent || !m_regressionPasses.empty()) EndRegression();
}

// ---- shown position -------------------------------------------------------------------------

void TWindowModel::SyncShownLine() {
    TChessProblem* p = CurrentProblem();
    if (!p || !p->GetPosition()) {
        m_bHasPosition = false;
        return;
    }
    m_line.Reset(*p->GetPosition(), p->GetShownLine());
    if (auto it = m_mapRedoLists.find(p->m_nId); it != m_mapRedoLists.end()) m_line.SetRedoList(it->second);
    m_bHasPosition = true;
}

void TWindowModel::StoreLineInProblem() {
    TChessProblem* p = CurrentProblem();
    if (!p) return;
    m_mapRedoLists[p->m_nId] = m_line.RedoList();
    if (m_line.AtStart())
        p->ClearShownLine();
    else
        p->SetShownLine(m_line.Line(), m_line.CopyLineNodes());
}

std::wstring TWindowModel::ProblemTitle() const {
    const TChessProblem* p = CurrentProblem();
    if (!p) return {};
    std::wstring s = std::to_wstring(p->m_nId) + L". ";
    switch (p->GetKind()) {
    case ProblemKind::Mate: s += L"#" + std::to_wstring(p->GetMoveCount()); break;
    case ProblemKind::Selfmate: s += L"s#" + std::to_wstring(p->GetMoveCount()); break;
    case ProblemKind::NoStipulation: break;   // no stipulation to name
    }
    return s;
}

void TWindowModel::ToggleRotation() {
    m_bRotated = !m_bRotated;
    Repaint();
}

bool TWindowModel::AnalysisPending() const { return IsSolvingCurrentProblem(); }

void TWindowModel::RecordSolutionProblem(const TChessProblem& problem, const std::vector<TMove>& vLine) {
    m_nSolutionProblem = problem.m_nId;
    m_vSolutionLine = vLine;
    m_pSolutionProblem = &problem;
    if (const TChessboard* pStart = problem.GetPosition()) std::memcpy(m_aSolutionBoard.data(), pStart->m_board, 64);
    m_nSolutionPlies = problem.m_nPlies;
}

const std::vector<std::string>& TWindowModel::SolutionTexts() const noexcept {
    // The keys stay with what they were found for: another file's problem of the same number, a
    // pasted or edited start position, or another stipulation shows none.
    static const std::vector<std::string> s_vNone;
    const TChessProblem* p = CurrentProblem();
    const TChessboard* pStart = p ? p->GetPosition() : nullptr;
    if (!pStart || p != m_pSolutionProblem || p->m_nId != m_nSolutionProblem || p->m_nPlies != m_nSolutionPlies ||
        std::memcmp(pStart->m_board, m_aSolutionBoard.data(), 64) != 0)
        return s_vNone;
    // A later position's keys go with the line they were found on: shown while the board's line
    // passes through that position, not after other moves were played instead.
    const std::vector<TMove>& vShown = m_line.Line();
    if (vShown.size() < m_vSolutionLine.size() ||
        !std::equal(m_vSolutionLine.begin(), m_vSolutionLine.end(), vShown.begin(),
                    [](const TMove& a, const TMove& b) { return IsSameMove(a, b); }))
        return s_vNone;
    return m_vSolutionTexts;
}

}  // namespace tarnwick::ui
