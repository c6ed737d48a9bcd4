#include "ui/model/window_model.h"

#include "ui/model/analysis_switch.h"
#include "ui/model/table_status.h"

#include <algorithm>
#include <set>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <cstring>
#include <thread>

#include "core/chessboard_id.h"
#include "core/fen.h"
#include "platform/log.h"
#include "platform/prompt.h"
#include "platform/system_info.h"
#include "platform/threads.h"
#include "platform/text.h"
#include "problem/autosave_hooks.h"
#include "problem/paste.h"
#include "problem/problem_file.h"
#include "problem/fen_check.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "problem/theme_tags.h"
#include "problem/variant_commands.h"
#include "platform/inline_edit.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/stores/table_probe.h"
#include "engine/threads/first_move_threads.h"
#include "online/lichess_lookup.h"
#include "solving/table_generation.h"
#include "solving/notation.h"
#include "solving/position_texts.h"
#include "solving/engine_reply.h"
#include "solving/progress_snapshot.h"
#include "solving/table_defence.h"
#include "solving/table_use.h"
#include "solving/threats.h"
#include "solving/user_moves.h"
#include "registers/temporary/tmpreg_file.h"
#include "tables/generator.h"
#include "tables/pos_type.h"
#include "ui/model/table_check.h"
#include "ui/model/tables_on_disk.h"
#include "ui/model/launchers.h"
#include "ui/model/tmpreg_files.h"
#include "ui/model/texts.h"

namespace tarnwick::ui {

using platform::TPromptAnswer;
using platform::TPromptButtons;
using platform::TPromptIcon;

namespace {

TPromptAnswer Ask(TText eText, TText eCaption, TPromptButtons eButtons, TPromptIcon eIcon) {
    return platform::AskUser(Text(eText), Text(eCaption), eButtons, eIcon);
}

void Inform(const std::wstring& sText) {
    platform::AskUser(sText, Text(TText::Information), TPromptButtons::Ok, TPromptIcon::Information);
}

std::wstring Widen(const std::string& s) { return platform::Utf8ToWide(s); }

// The message of whatever a reader threw.
std::wstring ExceptionText(const std::exception_ptr& p) {
    try {
        std::rethrow_exception(p);
    } catch (const std::wstring& s) {
        return s;
    } catch (const std::string& s) {
        return Widen(s);
    } catch (const ChessException& e) {
        return Widen(e.GetText());
    } catch (const std::exception& e) {
        return Widen(e.what());
    } catch (...) {
        return {};
    }
}

// The autosave of the window's run: one run at a time, so one problem and one mark.
std::atomic<const TChessProblem*> g_pAutoSaveProblem{nullptr};
std::atomic<std::uint64_t> g_nAutoSaveMark{0};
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
    Repaint();
}

void TWindowModel::Repaint() {
    if (m_pView) m_pView->Repaint();
}

void TWindowModel::UpdateMenuState() {
    if (m_pView) m_pView->MenusChanged();
}

void TWindowModel::DispatchPendingMessages() {
    if (m_pView) m_pView->PumpWithoutInput();
}

void TWindowModel::ShowPosition(TChessboard& /*node*/) {
    // The file commands show a problem's start position or the end of its stored line: both are
    // what SyncShownLine rebuilds from the current problem.
    SyncShownLine();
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
    if (m_nSolvingId) m_bRunForgotten = true;
    // A mirrored problem is put back before anything saves or frees it; the regression run ends.
    m_pMirror.reset();
    if (m_regressionCurrent || !m_regressionPasses.empty()) EndRegression();
}

// ---- inline editors ---------------------------------------------------------------------------

bool TWindowModel::IsDescriptionEditOpen() const { return WindowState().m_pDescriptionEdit != nullptr; }

void TWindowModel::BeginDescriptionEditing() {
    if (!CurrentProblem() || IsDescriptionEditOpen()) return;
    CloseBoxes();
    BeginDescriptionEdit();
}

void TWindowModel::EndDescriptionEditing(bool bRestore) {
    MainWindowState& state = WindowState();
    TChessProblem* p = CurrentProblem();
    if (!state.m_pDescriptionEdit || !p) return;
    TPositionSnapshot before = TPositionSnapshot::Of(*p);
    before.m_sDescription = state.m_sDescriptionBeforeEdit;
    EndDescriptionEdit(bRestore);
    if (!bRestore && p->m_sDescription != before.m_sDescription) m_history.Push(std::move(before));
    Repaint();
    UpdateMenuState();
}

void TWindowModel::OpenProblemBox(bool bWithDescriptions) {
    if (WindowState().m_pProblemBox) CloseBoxes();
    ShowProblemComboBox(bWithDescriptions);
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
    CloseBoxes();
    if (n && OpenCollection().Find(*n)) GoToProblem(*n, true, true);
}

void TWindowModel::ProblemBoxTyped() {
    MainWindowState& state = WindowState();
    if (!state.m_pProblemBox) return;
    const std::optional<std::int32_t> n = LeadingNumber(state.m_pProblemBox->GetText(30));
    // An unknown number does nothing: the box stays for another try.
    if (!n || !OpenCollection().Find(*n)) return;
    CloseBoxes();
    GoToProblem(*n, true, true);
}

void TWindowModel::CloseBoxes() {
    CloseSidePanelBoxes();
    WindowState().m_bProblemBoxOpen = false;
    Repaint();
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
    case ProblemKind::NoStipulation: s += L"-"; break;
    }
    return s;
}

void TWindowModel::ToggleRotation() {
    m_bRotated = !m_bRotated;
    Repaint();
}

bool TWindowModel::AnalysisPending() const { return IsSolvingCurrentProblem(); }

// ---- moves on the board ---------------------------------------------------------------------

// How long the status line may wait for the threat of a position the user reached.
constexpr int kThreatBudgetMs = 500;

TUserMoveResult TWindowModel::PlayUserMove(const TMove& move) {
    m_bPresenting = false;   // the user's own move ends a presentation
    TChessProblem* p = CurrentProblem();
    if (!p || !m_bHasPosition || IsSettingPosition()) return TUserMoveResult::Illegal;
    const TUserMoveResult e = m_line.Play(move);
    switch (e) {
    case TUserMoveResult::NoPliesLeft: {
        wchar_t sz[160];
        std::swprintf(sz, 160, Text(TText::NoMoreMovesStipulation).c_str(), m_line.Start().m_nRootMoves / 2 + 1);
        SetStatus(sz);
        return e;
    }
    case TUserMoveResult::InvalidStart: {
        TChessboard check = m_line.Start();
        std::wstring sText = Text(TText::BlackKingInCheck);
        try {
            check.InitFromBoard(false);
        } catch (const ChessException& ex) {
            sText = Text(TText::InvalidPosition) + Widen(ex.GetText());
        }
        SetStatus(sText);
        return e;
    }
    case TUserMoveResult::Illegal:
        return e;   // an illegal drop is ignored silently
    case TUserMoveResult::Made:
        break;
    }
    StoreLineInProblem();
    const TChessboard& shown = m_line.Shown();
    std::wstring sThreat;
    // After a White move of a mate problem the status names the threat, when one is found
    // quickly (the window does not wait long for it).
    if (!shown.WhiteToMove() && p->GetKind() == ProblemKind::Mate && !IsStalemated(shown)) {
        std::atomic<bool> bStop{false}, bDone{false};
        std::thread timer([&] {
            for (int i = 0; i < kThreatBudgetMs / 10 && !bDone.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            bStop = true;
        });
        TThreatMap threats;
        try {
            (void)FindThreats(shown, 7, threats, &bStop);
        } catch (...) {
            threats.clear();
        }
        bDone = true;
        timer.join();
        sThreat = Widen(ThreatsText(threats, false, GetLanguageIndex()));
    }
    SetStatus(!sThreat.empty() ? sThreat : shown.WhiteToMove() ? StatusAfterBlackMove(shown) : StatusAfterWhiteMove(shown));
    UpdateMenuState();
    return e;
}

bool TWindowModel::TakeBackMove() {
    m_bPresenting = false;
    if (!m_bHasPosition || AnalysisPending() || !m_line.TakeBack()) return false;
    StoreLineInProblem();
    m_sStatus.clear();
    Repaint();
    UpdateMenuState();
    return true;
}

void TWindowModel::TakeBackAllMoves() {
    m_bPresenting = false;
    while (!m_line.AtStart() && m_line.TakeBack()) {
    }
    StoreLineInProblem();
    Repaint();
    UpdateMenuState();
}

bool TWindowModel::RedoMove() {
    if (!m_bHasPosition || AnalysisPending() || m_line.RedoList().empty()) return false;
    if (!m_line.Redo()) {
        Inform(Text(TText::IllegalMove));
        return false;
    }
    StoreLineInProblem();
    m_sStatus.clear();
    Repaint();
    UpdateMenuState();
    return true;
}

void TWindowModel::JumpToPly(std::size_t nPly) {
    m_bPresenting = false;
    if (!m_bHasPosition || AnalysisPending()) return;
    while (m_line.Line().size() > nPly && m_line.TakeBack()) {
    }
    while (m_line.Line().size() < nPly && m_line.Redo()) {
    }
    StoreLineInProblem();
    Repaint();
    UpdateMenuState();
}

// ---- variants -------------------------------------------------------------------------------

bool TWindowModel::ShowVariant(const std::wstring& sName, std::optional<std::size_t> nPlies) {
    TChessProblem* p = CurrentProblem();
    if (!p || !m_bHasPosition || AnalysisPending()) return false;
    const auto it = p->m_mapVariants.find(sName);
    if (it == p->m_mapVariants.end()) return false;
    const TVariantReplay replay = ReplayVariant(*p, it->second, GetLanguageIndex());
    if (!replay.m_bOk) {
        Inform(replay.m_sMessage);
        return false;
    }
    m_bPositionSetting = false;
    m_line.Reset(*p->GetPosition(), replay.m_vPlayed);
    if (nPlies)
        while (m_line.Line().size() > *nPlies && m_line.TakeBack()) {
        }
    StoreLineInProblem();
    SetStatus(replay.m_sStatus.empty() ? sName : replay.m_sStatus);
    Repaint();
    UpdateMenuState();
    return true;
}

bool TWindowModel::RunVariantsMenuCommand(std::uint16_t nId) {
    if (nId < kCmdVariantMenuFirst || nId > kCmdVariantMenuLast) return false;
    const std::size_t i = nId - kCmdVariantMenuFirst;
    if (i >= m_vVariantsMenu.size() || m_vVariantsMenu[i].m_sName.empty()) return false;
    const TVariantMenuItem item = m_vVariantsMenu[i];
    if (item.m_sMoveText.empty()) return ShowVariant(item.m_sName);
    const std::optional<std::size_t> nPly = PlyOfNumberedMoveText(item.m_sMoveText, m_line.Start().WhiteToMove());
    if (!nPly) return false;
    return ShowVariant(item.m_sName, *nPly + 1);
}

std::optional<std::pair<std::wstring, std::size_t>> TWindowModel::CommentTargetAt(std::size_t nPly) const {
    const TChessProblem* p = CurrentProblem();
    if (!p || !m_bHasPosition) return std::nullopt;
    const TVariantMatch match = MatchShownLineWithVariants(*p, m_line, GetLanguageIndex());
    const TVariant* pVariant = nPly < match.m_nMain ? match.m_pMain : nPly < match.m_nAny ? match.m_pBest : nullptr;
    if (!pVariant || nPly >= pVariant->GetMoves().size()) return std::nullopt;
    return std::make_pair(pVariant->GetName(), nPly);
}

bool TWindowModel::IsMoveCommentEditOpen() const { return WindowState().m_pMoveCommentEdit != nullptr; }

bool TWindowModel::BeginMoveCommentEditing(std::size_t nPly) {
    TChessProblem* p = CurrentProblem();
    MainWindowState& state = WindowState();
    if (!p || AnalysisPending() || state.m_pMoveCommentEdit) return false;
    const auto target = CommentTargetAt(nPly);
    if (!target) {
        Inform(Text(TText::CommentsOnlyInVariants));
        return false;
    }
    CloseBoxes();
    state.m_pMoveCommentEdit =
        platform::GetInlineControlFactory().Create(kMoveCommentEditId, platform::TInlineControlKind::Edit, {50, 470, 620, 493});
    if (!state.m_pMoveCommentEdit) return false;
    state.m_sCommentVariant = target->first;
    state.m_nCommentMoveIndex = target->second;
    state.m_sCommentBeforeEdit = p->m_mapVariants.at(target->first).GetMoves()[target->second].m_sComment;
    state.m_mapVariantsBeforeComment = p->m_mapVariants;
    state.m_pMoveCommentEdit->SetText(state.m_sCommentBeforeEdit);
    state.m_pMoveCommentEdit->Show();
    state.m_pMoveCommentEdit->SetFocus();
    return true;
}

void TWindowModel::EndMoveCommentEditing(bool bRestore) {
    MainWindowState& state = WindowState();
    TChessProblem* p = CurrentProblem();
    if (!state.m_pMoveCommentEdit || !p) return;
    TPositionSnapshot before = TPositionSnapshot::Of(*p);
    before.m_mapVariants = state.m_mapVariantsBeforeComment;
    EndMoveCommentEdit(bRestore);
    if (!bRestore && !AreVariantMapsEqual(p->m_mapVariants, before.m_mapVariants)) m_history.Push(std::move(before));
    Repaint();
    UpdateMenuState();
}

bool TWindowModel::SaveMovesAsMainVariant() {
    TChessProblem* p = CurrentProblem();
    if (!p || !m_bHasPosition || m_line.AtStart() || AnalysisPending()) return false;
    TPositionSnapshot before = TPositionSnapshot::Of(*p);
    const TForwardList forward;   // the moves played only
    const TVariantCommandResult r = ApplyVariantNameCommand(*p, m_line.Shown(), forward, MainVariantName(GetLanguageIndex()),
                                                            TVariantCommand::Save, nullptr, GetLanguageIndex());
    if (!r.m_bChanged) return false;
    m_history.Push(std::move(before));
    Repaint();
    UpdateMenuState();
    return true;
}

bool TWindowModel::ShowMainVariant() {
    const TChessProblem* p = CurrentProblem();
    const TVariant* pMain = p ? p->FindMainVariant(GetLanguageIndex()) : nullptr;
    return pMain && ShowVariant(pMain->GetName());
}

bool TWindowModel::StartVariantPresentation(const std::wstring& sName) {
    m_bPresenting = false;
    if (!ShowVariant(sName, 0)) return false;
    m_bPresenting = !m_line.RedoList().empty();
    return m_bPresenting;
}

bool TWindowModel::StepVariantPresentation() {
    if (!m_bPresenting) return false;
    if (m_line.RedoList().empty() || !RedoMove()) {
        m_bPresenting = false;
        return false;
    }
    if (m_line.RedoList().empty()) m_bPresenting = false;
    return true;
}

bool TWindowModel::IsVariantBoxOpen() const { return WindowState().m_pVariantNameBox != nullptr; }

void TWindowModel::OpenVariantBox(TVariantCommand eCommand) {
    if (!CurrentProblem() || !m_bHasPosition) return;
    CloseBoxes();
    MainWindowState& state = WindowState();
    state.m_nPendingVariantCommand = int(eCommand);
    state.m_sVariantChosenForRename.reset();
    ShowVariantNameBox();
}

const TVariant* TWindowModel::VariantToRename() const {
    const TChessProblem* p = CurrentProblem();
    if (!p || !m_bHasPosition || m_bPresenting || p->m_mapVariants.empty()) return nullptr;
    const TVariantMatch match = MatchShownLineWithVariants(*p, m_line, GetLanguageIndex());
    return match.m_pBest && match.m_nAny > match.m_nMain ? match.m_pBest : nullptr;
}

bool TWindowModel::OpenRenameVariantBox() {
    const TVariant* pVariant = VariantToRename();
    if (!pVariant) return false;
    const std::wstring sName = pVariant->GetName();
    OpenVariantBox(TVariantCommand::Rename);
    MainWindowState& state = WindowState();
    state.m_sVariantChosenForRename = sName;
    // The box opened before the name was remembered: it shows the name to edit now.
    if (state.m_pVariantNameBox) {
        state.m_pVariantNameBox->SetText(sName);
        state.m_pVariantNameBox->SelectAllText();
    }
    return IsVariantBoxOpen();
}

bool TWindowModel::VariantBoxConfirmed() {
    MainWindowState& state = WindowState();
    TChessProblem* p = CurrentProblem();
    if (!state.m_pVariantNameBox || !p || state.m_nPendingVariantCommand < 0 || state.m_nPendingVariantCommand > 4)
        return false;
    const auto eCommand = TVariantCommand(state.m_nPendingVariantCommand);
    const std::wstring sText = state.m_pVariantNameBox->GetText(512);
    if (sText.find_first_not_of(L" {}") == std::wstring::npos) return false;   // no name typed
    // A rename acts on the variant remembered when the box opened (gone meanwhile: nothing).
    const TVariant* pChosen = nullptr;
    if (eCommand == TVariantCommand::Rename) {
        const auto it = state.m_sVariantChosenForRename ? p->m_mapVariants.find(*state.m_sVariantChosenForRename)
                                                        : p->m_mapVariants.end();
        if (it == p->m_mapVariants.end()) {
            state.m_nPendingVariantCommand = -1;
            CloseBoxes();
            return false;
        }
        pChosen = &it->second;
    }
    TPositionSnapshot before = TPositionSnapshot::Of(*p);
    const TVariantCommandResult r =
        ApplyVariantNameCommand(*p, m_line.Shown(), TForwardList{}, sText, eCommand, pChosen, GetLanguageIndex());
    if (r.m_bChanged) m_history.Push(std::move(before));
    const std::wstring sReplay = r.m_pToReplay ? r.m_pToReplay->GetName() : std::wstring();
    if (r.m_bCloseBox) {
        state.m_nPendingVariantCommand = -1;
        CloseBoxes();
    }
    if (!sReplay.empty()) {
        if (eCommand == TVariantCommand::Animate)
            (void)StartVariantPresentation(sReplay);
        else
            (void)ShowVariant(sReplay);
    }
    Repaint();
    UpdateMenuState();
    return r.m_bChanged || !sReplay.empty();
}

// ---- position setting -----------------------------------------------------------------------

bool TWindowModel::EnsureStartShown(bool bAsk) {
    if (m_line.AtStart()) return true;
    if (bAsk && Ask(TText::StartPositionOperation, TText::Question, TPromptButtons::OkCancel,
                    TPromptIcon::Question) != TPromptAnswer::Ok)
        return false;
    m_line.TakeBackAll();
    StoreLineInProblem();
    return true;
}

void TWindowModel::TogglePositionSettingMode() {
    if (!m_bHasPosition) return;
    if (!m_bPositionSetting) {
        if (AnalysisPending()) {
            Inform(Text(TText::AnalysisPendingModify));
            return;
        }
        if (!EnsureStartShown(true)) return;
        m_bPositionSetting = true;
    } else {
        m_bPositionSetting = false;
        m_ucPalettePiece = 0;
        if (TChessProblem* p = CurrentProblem(); p && p->GetPosition()) {
            try {
                p->GetPosition()->InitFromBoard(true);
                m_sStatus = MaterialSummary(*p->GetPosition(), m_pView ? m_pView->TableMap() : nullptr, GetLanguageIndex());
            } catch (const ChessException& e) {
                m_sStatus = Text(TText::InvalidPosition) + Widen(e.GetText());
            }
            SyncShownLine();
        }
    }
    Repaint();
    UpdateMenuState();
}

namespace {

// Writes a board edit into the start node and re-derives it without validating (a position in
// the making may be invalid).
void ApplyBoard(TChessProblem& p, int nSquare, std::uint8_t ucCode) {
    TChessboard& start = *p.GetPosition();
    start.m_board[nSquare] = ucCode;
    (void)start.UpdateFromBoard(true);
}

}  // namespace

bool TWindowModel::MoveStartMan(int nFrom, int nTo) {
    TChessProblem* p = CurrentProblem();
    if (!p || !IsSettingPosition() || AnalysisPending() || nFrom == nTo || !IsOnBoard(nFrom) || !IsOnBoard(nTo))
        return false;
    const std::uint8_t ucMan = p->GetPosition()->m_board[nFrom];
    if (ucMan == EMPTY) return false;
    m_history.Push(*p);
    ApplyBoard(*p, nFrom, EMPTY);
    ApplyBoard(*p, nTo, ucMan);
    SyncShownLine();
    ShowMaterialSummary();
    Repaint();
    UpdateMenuState();
    return true;
}

bool TWindowModel::RemoveStartMan(int nSquare) {
    TChessProblem* p = CurrentProblem();
    if (!p || !IsSettingPosition() || AnalysisPending() || !IsOnBoard(nSquare)) return false;
    if (p->GetPosition()->m_board[nSquare] == EMPTY) return false;
    m_history.Push(*p);
    ApplyBoard(*p, nSquare, EMPTY);
    SyncShownLine();
    ShowMaterialSummary();
    Repaint();
    UpdateMenuState();
    return true;
}

bool TWindowModel::PlaceStartMan(int nSquare, std::uint8_t ucMan) {
    TChessProblem* p = CurrentProblem();
    if (!p || !IsSettingPosition() || AnalysisPending() || !IsOnBoard(nSquare) || !IsValidFigureCode(ucMan) ||
        ucMan == EMPTY)
        return false;
    if (p->GetPosition()->m_board[nSquare] != EMPTY) return false;
    m_history.Push(*p);
    ApplyBoard(*p, nSquare, ucMan);
    SyncShownLine();
    ShowMaterialSummary();
    Repaint();
    UpdateMenuState();
    return true;
}

void TWindowModel::SetPalettePiece(std::uint8_t ucMan) {
    m_ucPalettePiece = ucMan;
    Repaint();
}

bool TWindowModel::ChangeStipulation(int nMoves) {
    TChessProblem* p = CurrentProblem();
    if (!p || !IsSettingPosition() || AnalysisPending()) return false;
    const std::uint16_t nBefore = p->m_nPlies;
    m_history.Push(*p);
    p->ChangeStipulation(nMoves);
    if (p->m_nPlies == nBefore) {
        m_history.DropLast();
        return false;
    }
    SyncShownLine();
    Repaint();
    UpdateMenuState();
    return true;
}

// ---- undo, redo and transforms --------------------------------------------------------------

// Undo and redo of an edit: the played line is taken back first (unless a search runs on the
// problem), then the history step is applied and the shown line follows it.
bool TWindowModel::StepEditHistory(bool bUndo) {
    TChessProblem* p = CurrentProblem();
    if (!p) return false;
    const bool bSolving = AnalysisPending();
    if (!bSolving) {
        m_line.TakeBackAll();
        m_line.ClearRedoList();
        StoreLineInProblem();
    }
    if (!(bUndo ? m_history.Undo(*p, bSolving) : m_history.Redo(*p, bSolving))) return false;
    if (!bSolving) SyncShownLine();
    Repaint();
    UpdateMenuState();
    return true;
}

bool TWindowModel::UndoEdit() { return StepEditHistory(true); }

bool TWindowModel::RedoEdit() { return StepEditHistory(false); }

bool TWindowModel::TransformPosition(const std::function<void(TChessProblem&)>& fnTransform) {
    TChessProblem* p = CurrentProblem();
    if (!p) return false;
    if (AnalysisPending()) {
        Inform(Text(TText::AnalysisPendingModify));
        return false;
    }
    if (!EnsureStartShown(true)) return false;
    m_line.ClearRedoList();
    StoreLineInProblem();
    m_history.Push(*p);
    fnTransform(*p);
    SyncShownLine();
    Repaint();
    UpdateMenuState();
    return true;
}

// ---- navigation -------------------------------------------------------------------------------

void TWindowModel::AfterProblemChange() {
    m_bPresenting = false;   // a presentation belongs to the problem it started on
    MainWindowState& state = WindowState();
    m_history.Clear();
    m_bPositionSetting = false;
    m_ucPalettePiece = 0;
    CopyProblemToEditor();
    SyncShownLine();
    if (const TChessProblem* p = CurrentProblem(); p && m_nSolutionProblem != p->m_nId) m_vSolutionTexts.clear();
    (void)state;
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
    if (IsDescriptionEditOpen()) EndDescriptionEditing(false);
    if (IsMoveCommentEditOpen()) EndMoveCommentEditing(false);

    if (IsSolvingCurrentProblem()) {
        const TPromptAnswer e =
            Ask(TText::SearchPendingStop, TText::NavigationCaption, TPromptButtons::YesNoCancel, TPromptIcon::Question);
        if (e == TPromptAnswer::Cancel) return false;
        if (e == TPromptAnswer::Yes) StopSolving();
    }
    m_bPositionSetting = false;
    const std::uint8_t nSave = AskToSaveChanges(GetRunningSearchCount() != 0);
    if (nSave == kCancelled) return false;

    const std::optional<std::int32_t> nCurrent = state.m_nCurrentProblem;
    auto& problems = coll.Problems();
    std::optional<std::int32_t> nNext;
    if (bAbsolute) {
        if (problems.find(nTarget) == problems.end()) return false;
        nNext = nTarget;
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
            if (Ask(TText::LastProblemNew, TText::Question, TPromptButtons::YesNo, TPromptIcon::Question) ==
                TPromptAnswer::Yes) {
                m_bNavigating = false;
                return CreateNewProblem();
            }
            return false;
        }
    }
    state.m_nCurrentProblem = *nNext;
    state.m_bCurrentIsNew = false;
    if (bRecord) state.PushHistory(*nNext);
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

bool TWindowModel::CreateNewProblem() {
    if (m_bNavigating) return false;
    m_bNavigating = true;
    struct TGuard {
        bool& b;
        ~TGuard() { b = false; }
    } guard{m_bNavigating};
    if (IsSolvingCurrentProblem()) {
        const TPromptAnswer e =
            Ask(TText::SearchPendingStop, TText::NavigationCaption, TPromptButtons::YesNoCancel, TPromptIcon::Question);
        if (e == TPromptAnswer::Cancel) return false;
        if (e == TPromptAnswer::Yes) StopSolving();
    }
    if (AskToSaveChanges(GetRunningSearchCount() != 0) == kCancelled) return false;

    ProblemCollection& coll = OpenCollection();
    auto p = std::make_unique<TChessProblem>();
    p->m_nId = coll.GetLargestProblemId() + 1;
    if (p->m_nId < 1) p->m_nId = 1;
    TChessboard& start = *p->GetPosition();
    std::memset(start.m_board, 0, 64);
    start.m_board[4] = WHITE_KING;
    start.m_board[60] = BLACK_KING;
    p->SetPlies(3);
    (void)start.UpdateFromBoard(true);
    const std::int32_t nId = p->m_nId;
    {
        std::lock_guard lock(coll.Mutex());
        coll.Problems()[nId] = std::move(p);
    }
    MainWindowState& state = WindowState();
    state.m_nCurrentProblem = nId;
    state.PushHistory(nId);
    AfterProblemChange();
    state.m_bCurrentIsNew = true;
    CopyProblemToEditor();
    m_bPositionSetting = true;
    Repaint();
    UpdateMenuState();
    return true;
}

// ---- clipboard --------------------------------------------------------------------------------

std::string TWindowModel::FenCopyText(bool bPlacementOnly) const {
    if (!m_bHasPosition) return {};
    return GetFENString(m_line.Shown(), bPlacementOnly);
}

std::string TWindowModel::MovesCopyText(bool bShort) const {
    if (!m_bHasPosition || IsSolvingCurrentProblem()) return {};
    std::string s;
    const std::size_t n = m_line.Line().size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 2 == 0) s += std::to_string(i / 2 + 1) + ". ";
        const TChessboard& after = m_line.Node(i + 1);
        s += bShort ? MoveToShortNotation(after) : m_line.Texts()[i];
        if (i + 1 == n && IsCheckmated(after))
            s += "x";
        else if (const int nCheck = GetCheckKind(after); nCheck > 0)
            s += nCheck == 2 ? "++" : "+";
        s += ' ';
    }
    return s;
}

std::wstring TWindowModel::PositionCopyText(bool bVariants, bool bTags) {
    TChessProblem* p = CurrentProblem();
    if (!p || !m_bHasPosition) return {};
    if (!m_line.AtStart()) {
        if (Ask(TText::NotStartPosition, TText::Question, TPromptButtons::OkCancel, TPromptIcon::Question) !=
            TPromptAnswer::Ok)
            return {};
        if (m_line.ReadsDifferentlyAlone() &&
            Ask(TText::ReadsDifferentlyAlone, TText::Question, TPromptButtons::OkCancel, TPromptIcon::Question) !=
                TPromptAnswer::Ok)
            return {};
    }
    const TChessboard& node = m_line.AtStart() ? *p->GetPosition() : m_line.Shown();
    return std::to_wstring(p->m_nId) + L" " + ProblemToText(*p, node, bVariants, 0, bTags);
}

namespace {

// The move text of a pasted move list without its move numbers: a digit 1 to 9 at the start or
// after a blank starts a number, dropped up to and including the next point or blank.
std::string DropMoveNumbers(const std::string& sText) {
    std::string s;
    for (std::size_t i = 0; i < sText.size();) {
        const bool bAtWordStart = i == 0 || sText[i - 1] == ' ';
        if (bAtWordStart && sText[i] >= '1' && sText[i] <= '9') {
            while (i < sText.size() && sText[i] != '.' && sText[i] != ' ') ++i;
            if (i < sText.size()) ++i;
            continue;
        }
        s += sText[i++];
    }
    return s;
}

}  // namespace

bool TWindowModel::PasteText(const std::wstring& sWide, bool bMirror) {
    TChessProblem* p = CurrentProblem();
    if (!p || !m_bHasPosition) return false;
    if (AnalysisPending()) {
        Inform(Text(TText::AnalysisPendingPaste));
        return false;
    }
    if (IsSettingPosition()) TogglePositionSettingMode();
    const std::string sText = Trim(platform::WideToUtf8(sWide));
    if (sText.empty()) {
        Inform(Text(TText::OperationFailed));
        return false;
    }

    // A move list plays from the shown position; the start position stays.
    if (!bMirror) {
        const std::vector<TMove> vMoves = ParseMoveList(m_line.Shown(), DropMoveNumbers(sText));
        if (!vMoves.empty()) {
            for (const TMove& m : vMoves) (void)m_line.Play(m);
            StoreLineInProblem();
            m_sStatus.clear();
            Repaint();
            UpdateMenuState();
            return true;
        }
    }

    // A position or a problem: everything the readers may change is kept so that a failure
    // leaves position, texts and histories exactly as they were.
    const TPositionSnapshot before = TPositionSnapshot::Of(*p);
    const std::uint32_t nOptionsBefore = p->m_nOptions;
    const std::uint8_t nKindBefore = p->m_nKind;
    const std::vector<TRedoEntry> vRedoBefore = m_line.RedoList();
    const std::vector<TMove> vLineBefore = m_line.Line();
    m_history.Push(*p);
    m_line.TakeBackAll();
    m_line.ClearRedoList();
    StoreLineInProblem();

    TChessboard& start = *p->GetPosition();
    bool bFenExtras = false;
    std::wstring sDescription;
    std::exception_ptr pFailure;
    bool bRead = false;
    try {
        bool bCastling = false, bEnPassant = false;
        const std::vector<std::string_view> vFields = SplitFENFields(sText);
        if (!vFields.empty() && ParseFEN(start, vFields[0], bCastling, bEnPassant)) {
            bRead = true;
            bFenExtras = (vFields.size() > 2 && vFields[2] != "-") || bEnPassant;
        } else if (sText.find_first_of(" \n") == std::string::npos && SetBoardFromAlphanum6(start, sText)) {
            bRead = true;
        } else {
            std::string sProblem = sText;
            const std::size_t nBlankHash = sProblem.find(" #");
            if (nBlankHash != std::string::npos && nBlankHash > 0 &&
                sProblem.find_first_not_of("0123456789") == nBlankHash)
                sProblem = sProblem.substr(nBlankHash + 1);
            try {
                sDescription = ParsePastedProblemText(start, sProblem);
                bRead = true;
            } catch (...) {
                const TAwardInfo info = ParseAwardText(sWide);
                if (!info.m_bRecognized) throw;
                ApplyAwardInfo(start, info);
                bRead = true;
            }
        }
        if (bRead && bMirror) {
            TChessboard& b = start;
            for (int r = 0; r < 8; ++r)
                for (int f = 0; f < 4; ++f) std::swap(b.m_board[SquareOf(f, r)], b.m_board[SquareOf(7 - f, r)]);
            (void)b.UpdateFromBoard(true);
            if (!sDescription.empty())
                sDescription = sDescription.rfind(L"Mirror: ", 0) == 0 ? sDescription.substr(8) : L"Mirror: " + sDescription;
        }
    } catch (...) {
        pFailure = std::current_exception();
    }
    if (!bRead || pFailure) {
        // Restore first, then drop the step: a reader that failed part-way may have written.
        RestoreSnapshot(*p, before);
        p->m_nOptions = nOptionsBefore;
        p->m_nKind = nKindBefore;
        m_history.DropLast();
        m_line.Reset(*p->GetPosition(), vLineBefore);
        m_line.SetRedoList(vRedoBefore);
        StoreLineInProblem();
        const std::wstring sWhy = pFailure ? ExceptionText(pFailure) : std::wstring{};
        m_sStatus.clear();
        Repaint();
        platform::AskUser(Text(TText::OperationFailedColon) + sWhy, Text(TText::Information), TPromptButtons::Ok,
                          TPromptIcon::Warning);
        return false;
    }
    if (!sDescription.empty()) p->m_sDescription = sDescription;
    try {
        start.InitFromBoard(true);
    } catch (...) {
        // An invalid pasted position stays on the board; it is reported when it is used.
    }
    SyncShownLine();
    ShowMaterialSummary();
    Repaint();
    UpdateMenuState();
    if (bFenExtras) Inform(Text(TText::CastlingNote));
    return true;
}

bool TWindowModel::PasteBoard(const std::array<std::uint8_t, 64>& aBoard, bool bMirror) {
    TChessProblem* p = CurrentProblem();
    if (!p || !m_bHasPosition) return false;
    if (AnalysisPending()) {
        Inform(Text(TText::AnalysisPendingPaste));
        return false;
    }
    if (IsSettingPosition()) TogglePositionSettingMode();
    m_history.Push(*p);
    m_line.TakeBackAll();
    m_line.ClearRedoList();
    StoreLineInProblem();
    TChessboard& start = *p->GetPosition();
    for (int sq = 0; sq < 64; ++sq) {
        const int nFrom = bMirror ? SquareOf(7 - FileOf(sq), RankOf(sq)) : sq;
        start.m_board[sq] = aBoard[std::size_t(nFrom)];
    }
    try {
        start.InitFromBoard(true);
    } catch (const ChessException& e) {
        // A picture may show an impossible position: it stays on the board and is reported.
        m_sStatus = Text(TText::InvalidPosition) + Widen(e.GetText());
    }
    SyncShownLine();
    Repaint();
    UpdateMenuState();
    return true;
}

std::filesystem::path TWindowModel::StartNewInstanceWithShownPosition(const std::filesystem::path& program,
                                                                    const std::filesystem::path& baseFolder) {
    const TChessProblem* p = CurrentProblem();
    if (!p || !m_bHasPosition) return {};
    const TChessboard& shown = m_line.Shown();
    const std::uint16_t nPlayed = std::uint16_t(m_line.Line().size());
    const std::wstring sText = CurrentPositionToProblemText(shown.m_board, nPlayed, m_line.Start().m_nRootMoves,
                                                            p->m_sDescription);
    if (sText.empty()) return {};
    const std::filesystem::path file =
        WriteTempProblemFile(baseFolder, std::to_string(p->m_nId) + "_", L"1 " + sText, Options().m_bCommentCompatibilityMode);
    if (file.empty() || !StartNewInstance(program, file)) return {};
    return file;
}

// ---- solving ----------------------------------------------------------------------------------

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

TSolveState TWindowModel::SolveState() const noexcept {
    if (!m_run.IsRunning()) return TSolveState::Idle;
    return m_run.Snapshot().m_bStopRequested ? TSolveState::Stopping : TSolveState::Running;
}

bool TWindowModel::IsSolvingCurrentProblem() const noexcept {
    const TChessProblem* p = CurrentProblem();
    return p && m_run.IsRunning() && m_run.Problem() == p;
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
    a.m_sInitialHeuristics = problem.m_sInitialHeuristics;
    return a;
}

}  // namespace

bool TWindowModel::StartSolving(bool bAllSolutions, TBruteForceMode eBrute, bool bAskHeuristics) {
    // A corner click counts for the start it asks for only.
    const bool bUseDatabase = std::exchange(m_bStartCornerClick, false);
    TChessProblem* p = CurrentProblem();
    if (m_bTableJob || m_bSearchRunning) return false;   // the job's Stop comes first
    if (!p || !m_bHasPosition) return false;
    if (IsSolvingCurrentProblem()) {
        Inform(Text(TText::SolutionPending));
        return false;
    }
    if (m_run.IsRunning()) return false;
    // A board without a stipulation is played on: the engine answers with one move.
    if (p->GetKind() == ProblemKind::NoStipulation) return PlayEngineReply();
    if (p->GetKind() != ProblemKind::Mate) {
        SetStatus(Text(TText::NotDirectmate));
        return false;
    }
    const TChessboard& shown = m_line.Shown();
    const std::optional<TRunKind> eKind =
        ChooseRunKind(m_line.AtStart() || m_bPositionSetting, shown.WhiteToMove(), int(shown.m_nMoves));
    if (!eKind) {
        SetStatus(Text(TText::NoPliesLeft));
        return false;
    }
    if (*eKind != TRunKind::StartPosition) return StartPositionRun(*p, *eKind, bAllSolutions);
    if (m_bPositionSetting) TogglePositionSettingMode();
    m_line.TakeBackAll();
    StoreLineInProblem();
    TChessboard check = *p->GetPosition();
    try {
        check.InitFromBoard(false);
    } catch (const ChessException& e) {
        SetStatus(Text(TText::InvalidPosition) + Widen(e.GetText()));
        return false;
    }
    if (!check.WhiteToMove() || check.IsBlackInCheck()) {
        SetStatus(Text(TText::BlackKingInCheck));
        return false;
    }
    m_run.Join();
    (void)SyncTableUse(*p);
    m_vSolutionTexts.clear();
    m_nSolutionProblem = p->m_nId;
    TSolveRequest request;
    request.m_bAllSolutions = (bAllSolutions || (p->m_nOptions & OPT_ALLSOLUTIONS) != 0) &&
                              !(IsRegressionRunActive() && m_bRegressionSingle);
    request.m_nThreads = m_nFirstMoveThreads;
    IWindowView* pView = m_pView;
    m_nSolvingId = p->m_nId;
    m_bRunForgotten = false;
    m_bIndicatorPaused = false;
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
        m_resumeOverride = TRunSettingsOverride{};
        m_resumeOverride.m_nClearRegister = 0;
        p->m_pRunOverride = &m_resumeOverride;
        m_pOverrideProblem = p;
        m_bResumeRun = false;
    }
    InstallProgressSnapshot();
    m_run.m_settings = SettingsOfRun(*p, request);
    m_run.m_eBruteForce = eBrute;
    m_run.m_bUseDatabase = bUseDatabase;
    // Asked on the run's thread; the prompt shows the box on the window's thread.
    m_run.m_fnAcceptThreads = [](int nThreads) {
        std::wstring sText = Text(TText::EngineWantsThreads);
        if (const std::size_t i = sText.find(L"%d"); i != std::wstring::npos) sText.replace(i, 2, std::to_wstring(nThreads));
        return platform::AskUser(sText, Text(TText::Question), TPromptButtons::YesNo, TPromptIcon::Question) ==
               TPromptAnswer::Yes;
    };
    m_run.m_fnHeuristicsDialog = nullptr;
    if ((bAskHeuristics || Options().m_bPromptHeuristics) && pView)
        m_run.m_fnHeuristicsDialog = [pView](TChessProblem& problem, TChessboard& node) {
            return pView->AskHeuristics(problem, node);
        };
    m_run.m_bRegressionPass = IsRegressionRunActive();
    {
        const TBruteForceMode eMode = BruteForceModeFor(*p, eBrute);
        m_run.m_settings.m_bHybrid = eMode == TBruteForceMode::Hybrid;
        if (eMode == TBruteForceMode::BruteForce) m_run.m_settings.m_bBruteForcePass = true;
    }
    if (!m_run.Start(*p, request, [pView] {
            if (pView) pView->PostSolveFinished();
        }))
        return false;
    const TIndicatorState eState = m_indicator.Update(TSolvingIndicator::Start);
    if (m_pView) m_pView->IndicatorChanged(eState);
    SetStatus(Text(TText::Solving));
    UpdateMenuState();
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
    const std::string sText = GuiMoveText(shown, *reply);
    if (PlayUserMove(*reply) != TUserMoveResult::Made) return false;
    SetStatus(Widen(sText));
    return true;
}

bool TWindowModel::StartBruteForceRun(bool bHybrid) {
    if (!CurrentProblem() || IsSolvingCurrentProblem() || m_run.IsRunning()) return false;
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
    std::string sError;
    std::unique_ptr<TPositionProblem> pWork = MakePositionProblem(m_line.Shown(), int(m_line.Shown().m_nMoves), sError);
    if (!pWork) {
        SetStatus(Text(TText::OperationFailedColon) + Widen(sError));
        return false;
    }
    m_run.Join();
    (void)SyncTableUse(problem);
    m_vSolutionTexts.clear();
    m_nSolutionProblem = problem.m_nId;
    TSolveRequest request;
    request.m_bAllSolutions = bAllSolutions || (problem.m_nOptions & OPT_ALLSOLUTIONS) != 0;
    request.m_nThreads = m_nFirstMoveThreads;
    IWindowView* pView = m_pView;
    m_nSolvingId = problem.m_nId;
    m_bRunForgotten = false;
    m_bIndicatorPaused = false;
    m_nRunLineLength = m_line.Line().size();
    InstallProgressSnapshot();
    m_run.m_settings = SettingsOfRun(problem, request);
    m_run.m_fnHeuristicsDialog = nullptr;
    if (!m_run.StartPosition(problem, std::move(pWork), eKind, request, [pView] {
            if (pView) pView->PostSolveFinished();
        })) {
        m_nSolvingId.reset();
        return false;
    }
    const TIndicatorState eState = m_indicator.Update(TSolvingIndicator::Start);
    if (m_pView) m_pView->IndicatorChanged(eState);
    SetStatus(Text(TText::Solving));
    UpdateMenuState();
    return true;
}

void TWindowModel::StopSolving() {
    if (m_bTableJob) m_bTableStop = true;
    m_bSearchRunning = false;
    // A stop ends a regression run as well; its pass is put back when the run reports its end.
    if (IsRegressionRunActive()) {
        WindowState().m_bRegressionRunActive = false;
        if (!m_run.IsRunning()) EndRegression();
    }
    // A run paused as a whole counts as running again on the indicator before it ends.
    if (m_bIndicatorPaused) {
        m_bIndicatorPaused = false;
        const TIndicatorState eState = m_indicator.Update(TSolvingIndicator::Resume);
        if (m_pView) m_pView->IndicatorChanged(eState);
    }
    m_run.RequestStop();
    Repaint();
}

bool TWindowModel::PauseSolving(bool bOneThread) {
    if (!IsSolvingCurrentProblem()) return false;
    const std::int32_t nThread = bOneThread ? m_nPeekedThread : kAllThreads;
    if (!m_run.Pause(nThread)) return false;
    if (nThread == kAllThreads && !m_bIndicatorPaused) {
        m_bIndicatorPaused = true;
        const TIndicatorState eState = m_indicator.Update(TSolvingIndicator::Pause);
        if (m_pView) m_pView->IndicatorChanged(eState);
        SetStatus(Text(TText::SearchPaused));
    }
    Repaint();
    UpdateMenuState();
    return true;
}

void TWindowModel::ShowMaterialSummary() {
    if (const TChessProblem* p = CurrentProblem(); p && p->GetPosition())
        SetStatus(MaterialSummary(*p->GetPosition(), m_pView ? m_pView->TableMap() : nullptr, GetLanguageIndex()));
}

bool TWindowModel::SwitchAnalysis(int nDepth, std::int32_t nSelector, std::uint8_t nMode, std::int8_t nCount) {
    if (!IsSolvingCurrentProblem()) return false;
    TMove move = MakeMove(0, 0);
    if (nCount <= 0) {
        const TChessboard* pRoot = m_run.SearchedPosition();
        if (!pRoot || !m_pView) return false;
        const TChessboard root = *pRoot;   // the dialog pumps events: never hold the run's node
        const std::optional<TMove> asked = m_pView->AskSwitchMove(root);
        if (!asked || asked->IsPass() || !IsSolvingCurrentProblem()) return false;
        move = *asked;
    }
    if (!m_run.RequestSwitch(MakeAnalysisSwitch(nDepth, nSelector, nMode, nCount, move))) return false;
    SetStatus(L"");
    Repaint();
    return true;
}

bool TWindowModel::ResumeSolving() {
    if (!IsSolvingCurrentProblem() || !m_run.Resume()) return false;
    if (m_bIndicatorPaused) {
        m_bIndicatorPaused = false;
        const TIndicatorState eState = m_indicator.Update(TSolvingIndicator::Resume);
        if (m_pView) m_pView->IndicatorChanged(eState);
        SetStatus(Text(TText::Solving));
    }
    Repaint();
    UpdateMenuState();
    return true;
}

namespace {

// A key with its mark: "x" mate, "++" double check, "+" check, "=" stalemate.
std::string KeyWithMark(const TChessboard& root, const TMove& key) {
    std::string s = GuiMoveText(root, key);
    TChessboard child;
    if (!MakeGuiMove(root, key, child)) return s;
    if (IsCheckmated(child))
        s += "x";
    else if (const int n = GetCheckKind(child); n > 0)
        s += n == 2 ? "++" : "+";
    else if (IsStalemated(child))
        s += "=";
    return s;
}

}  // namespace

void TWindowModel::OnSolveFinished() {
    if (m_run.IsRunning() || !m_nSolvingId) return;   // reported once per run
    m_run.Join();
    TChessProblem* pSolved = m_run.Problem();
    const TSolveOutcome outcome = m_run.Outcome();
    const std::int32_t nSolvedId = *m_nSolvingId;
    m_nSolvingId.reset();
    if (!pSolved) return;
    if (m_bIndicatorPaused) {
        m_bIndicatorPaused = false;
        (void)m_indicator.Update(TSolvingIndicator::Resume);
    }
    const TIndicatorState eState = m_indicator.Update(TSolvingIndicator::End);
    if (m_pView) m_pView->IndicatorChanged(eState);
    // Settings accepted while the run went on take effect now that no search reads them.
    ApplyPendingOptions();
    if (g_pAutoSaveProblem.load() == pSolved) {
        g_pAutoSaveProblem = nullptr;
        // A finished analysis leaves no live autosave behind.
        BackupAutoSave(m_autoSave, true);
    }
    // A file opened or reloaded meanwhile stopped the run and freed its problem: nothing to show.
    if (m_bRunForgotten || OpenCollection().Find(nSolvedId) != pSolved) {
        m_bRunForgotten = false;
        m_pMirror.reset();
        if (m_regressionCurrent) EndRegression();
        Repaint();
        UpdateMenuState();
        return;
    }
    if (pSolved->m_pRunOverride == &m_resumeOverride) pSolved->m_pRunOverride = nullptr;
    if (m_pOverrideProblem == pSolved) m_pOverrideProblem = nullptr;
    const bool bPositionRun = m_run.Kind() != TRunKind::StartPosition && m_run.SearchedPosition();
    const TChessboard root = PlainCopy(bPositionRun ? *m_run.SearchedPosition() : *pSolved->GetPosition());
    std::vector<std::string> vTexts;
    for (const TMove& m : outcome.m_vKeys) vTexts.push_back(KeyWithMark(root, m));
    std::string sKeys;
    for (const std::string& s : vTexts) sKeys += (sKeys.empty() ? "" : ", ") + s;
    // A later position's keys are grouped by the length of their mates.
    if (bPositionRun && m_run.Kind() == TRunKind::LaterPosition) sKeys = KeysByDepthText(vTexts, m_run.KeyMoves());
    std::wstring sStatus;
    std::vector<TMove> vDefence;   // a lost position's longest defences
    const bool bDefence = bPositionRun && m_run.Kind() == TRunKind::BestDefence;
    switch (outcome.m_eCompletion) {
    case TSearchCompletion::Complete:
        if (!bDefence) {
            sStatus = sKeys.empty() ? Text(TText::NoSolution) : Widen(sKeys);
            // No mate within the plies, yet the tables know longer ones: " >> #k ..." from the
            // problem's start.
            if (const std::vector<std::pair<TMove, int>> vLong = bPositionRun ? m_run.LongMates()
                                                                              : std::vector<std::pair<TMove, int>>{};
                sKeys.empty() && !vLong.empty()) {
                std::vector<std::string> vLongTexts;
                std::vector<int> vLongMoves;
                for (const auto& [m, n] : vLong) {
                    vLongTexts.push_back(KeyWithMark(root, m));
                    vLongMoves.push_back(n);
                }
                sStatus += Widen(LongMatesText(vLongTexts, vLongMoves, pSolved->m_nPlies, int(root.m_nMoves)));
            }
        }
        else if (const std::optional<TOnlyReply> only = m_run.OnlyReply()) {
            // Named without a search: Black's only move, or the only one no short mate follows.
            vDefence = {only->m_move};
            sStatus = (only->m_bShortMateEscape ? Text(TText::OnlyShortMateReply)
                       : only->m_bMateKnown     ? Text(TText::OnlyReplyNotDefence)
                                                : Text(TText::OnlyReply)) +
                      Widen(GuiMoveText(root, only->m_move));
        } else if (!sKeys.empty())
            sStatus = Text(TText::RefutationsFound) + Widen(sKeys);
        else if (m_run.DefenceResult() == RESULT_MATE) {
            // Lost: the reply that holds out longest is named (and played below).
            const TLongestDefence longest = m_run.LongestDefence();
            if (longest.m_bComplete && longest.m_nMateMoves > 0 && !longest.m_vBest.empty()) {
                vDefence = longest.m_vBest;
                // The one reply that escapes every short mate, when it is a best defence, comes first.
                const std::optional<TMove> escape = longest.m_onlyShortMateEscape;
                const auto itEscape = escape ? std::find_if(vDefence.begin(), vDefence.end(),
                                                            [&](const TMove& m) { return IsSameMove(m, *escape); })
                                             : vDefence.end();
                if (itEscape != vDefence.end()) std::rotate(vDefence.begin(), itEscape, itEscape + 1);
                std::wstring sFirst = Widen(GuiMoveText(root, vDefence.front()));
                sStatus = (longest.m_nLegalReplies == 1 ? Text(TText::OnlyReplyNotDefence)
                           : itEscape != vDefence.end() ? Text(TText::OnlyShortMateReplyNotDefence)
                                                        : Text(TText::MatesWhateverBlackDoes)) +
                          sFirst;
                for (std::size_t i = 1; i < vDefence.size(); ++i)
                    sStatus += (i == 1 ? Text(TText::EquivalentMoves) : L", ") + Widen(GuiMoveText(root, vDefence[i]));
            } else if (const std::optional<TEliminatedDefence> elim = m_run.EliminatedDefence(); elim && elim->m_move) {
                // The longest defence was not found: the reply left when those proved to lose
                // quickly are struck out is shown, as the best it looks.
                vDefence = {*elim->m_move};
                sStatus = Text(TText::MatesWhateverBlackDoes) + Widen(GuiMoveText(root, *elim->m_move));
                if (m_run.Snapshot().m_bStopRequested) sStatus += Text(TText::StoppedByUser);
                if (elim->m_bRegisterSilent && root.m_nMoves > 14 && pSolved == CurrentProblem())
                    (void)platform::AskUser(Text(TText::DefenceMayBeIncorrect), Text(TText::Warning), TPromptButtons::Ok,
                                            TPromptIcon::Warning);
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
        sStatus = Text(TText::SearchStopped) + (sKeys.empty() ? L"" : L": " + Widen(sKeys));
        break;
    case TSearchCompletion::Failed:
        sStatus = Text(TText::SearchFailed) + Widen(outcome.m_sError);
        break;
    }
    // A result from the position's record carries the record's date instead of a time.
    if (const std::optional<TStoredAnswer> stored = bPositionRun ? std::nullopt : m_run.StoredAnswer()) {
        sStatus += Widen(StoredAnswerSuffix(*stored));
    } else {
        sStatus += Widen(ElapsedTimeSuffix(std::uint64_t(std::llround(std::max(0.0, outcome.m_fSeconds) * 1000.0))));
    }
    if (!bPositionRun) sStatus += Widen(ThreatsText(m_run.Threats(), true, GetLanguageIndex()));
    if (bPositionRun && m_run.AnsweredFromTables()) sStatus += L" (from register)";
    m_vSolutionTexts = vTexts;
    m_nSolutionProblem = pSolved->m_nId;
    if (pSolved == CurrentProblem()) {
        // The key is played on the board, as the solver shows its result.
        // After a run from a later position its first key (or refutation) is played there, when
        // the board still shows that position.
        const bool bStillThere = bPositionRun ? m_line.Line().size() == m_nRunLineLength : m_line.AtStart();
        if (!outcome.m_vKeys.empty() && bStillThere && outcome.m_eCompletion != TSearchCompletion::Failed) {
            (void)m_line.Play(outcome.m_vKeys.front());
            StoreLineInProblem();
        } else if (!vDefence.empty() && bStillThere) {
            (void)m_line.Play(vDefence.front());
            StoreLineInProblem();
        }
        m_sStatus = sStatus;
    } else {
        Inform(std::to_wstring(pSolved->m_nId) + L": " + sStatus);
    }
    if (m_regressionCurrent && m_regressionCurrent->m_nId == nSolvedId) {
        FinishRegressionPass(*pSolved, outcome, IsRegressionRunActive());
        return;
    }
    Repaint();
    UpdateMenuState();
}

std::wstring TWindowModel::AnalysisSettings() const {
    if (!IsSolvingCurrentProblem()) return {};
    TAnalysisSettings a = m_run.m_settings;
    // A hybrid run names the phase it is in now.
    if (a.m_bHybrid) a.m_bBruteForcePass = m_run.Phase() == 2;
    return Widen(AnalysisSettingsText(a));
}

void TWindowModel::ShowAnalysisSettings() const {
    const std::wstring s = AnalysisSettings();
    if (!s.empty())
        (void)platform::AskUser(s, Text(TText::AnalysisSettingsCaption), TPromptButtons::Ok, TPromptIcon::Information);
}

// ---- register files -----------------------------------------------------------------------------

bool TWindowModel::LoadTempRegisterFile(const std::filesystem::path& path) {
    TChessProblem* p = CurrentProblem();
    if (!p) return false;
    if (IsSolvingCurrentProblem()) {
        Inform(Text(TText::AnalysisIsPending));
        return false;
    }
    SetStatus(Text(TText::LoadingFile));
    DispatchPendingMessages();
    const TTmpRegLoadReport r = LoadTempRegisterReport(*p, path, false);
    SetStatus(L"");
    if (r.m_bShow)
        (void)platform::AskUser(r.m_sText, Text(TText::Information), TPromptButtons::Ok,
                                r.m_bWarning ? TPromptIcon::Warning : TPromptIcon::Information);
    return r.m_bLoaded;
}

bool TWindowModel::CanSaveTempRegister() {
    if (!CurrentProblem()) return false;
    if (IsSolvingCurrentProblem() && !m_run.IsPaused()) {
        Inform(Text(TText::SaveTmpRegPending));
        return false;
    }
    return true;
}

bool TWindowModel::SaveTempRegisterFile(const std::filesystem::path& path, int nSizeLimitMB, bool bCompress) {
    TChessProblem* p = CurrentProblem();
    if (!p || !CanSaveTempRegister()) return false;
    std::error_code ec;
    if (std::filesystem::exists(path, ec) &&
        Ask(TText::FileExistsOverwrite, TText::Question, TPromptButtons::OkCancel, TPromptIcon::Question) != TPromptAnswer::Ok)
        return false;
    TAggregatedTemporaryChessboardRegister* pRegister = p->EnsureTempRegister();
    if (!pRegister) return false;
    return SaveTempRegisterToFile(*pRegister, p->GetPosition()->m_nRootMoves, path, bCompress, false,
                                  std::uint32_t(std::max(1, nSizeLimitMB))) != 0;
}

// ---- options dialog ---------------------------------------------------------------------------

TOptionsFields TWindowModel::OptionsFields() const {
    return FieldsFromOptions(m_pendingOptions ? *m_pendingOptions : Options(), m_nFirstMoveThreads);
}

TOptionsCheck TWindowModel::ApplyOptionsFields(const TOptionsFields& fields, bool bSave) {
    const TOptions& before = m_pendingOptions ? *m_pendingOptions : Options();
    TOptionsCheck check = CheckOptionsFields(fields, before, m_nFirstMoveThreads, platform::GetMemoryStatus().m_nTotalPhys);
    if (!check.m_bOk) return check;
    m_nFirstMoveThreads = check.m_nThreads;
    m_pendingOptions = check.m_options;
    if (bSave) {
        if (check.m_bThreadSettingsChanged) check.m_vNotices.push_back({Text(TText::OptThreadsNotSaved), false});
        WriteOptions(check.m_options, OptionsFilePath());
    }
    if (!m_run.IsRunning()) ApplyPendingOptions();
    Repaint();
    return check;
}

void TWindowModel::ApplyPendingOptions() {
    if (!m_pendingOptions) return;
    Options() = *m_pendingOptions;
    m_pendingOptions.reset();
    std::vector<TChessProblem*> vProblems;
    for (const auto& [nId, p] : OpenCollection().Problems()) vProblems.push_back(p.get());
    (void)ApplyMaxMemRatioForTempReg(platform::GetMemoryStatus().m_nTotalPhys, vProblems.data(), vProblems.size());
}

// ---- regression run ---------------------------------------------------------------------------

bool TWindowModel::IsRegressionRunActive() const noexcept { return WindowState().m_bRegressionRunActive.load(); }

bool TWindowModel::StartRegressionRun(bool bQuick) {
    if (m_run.IsRunning() || IsRegressionRunActive() || m_regressionCurrent) {
        Inform(Text(TText::SolvingIsPending));
        return false;
    }
    const TPromptAnswer e =
        Ask(TText::RegressionQuestion, TText::Question, TPromptButtons::YesNoCancel, TPromptIcon::Question);
    if (e == TPromptAnswer::Cancel) return false;
    std::vector<const TChessProblem*> vProblems;
    for (const auto& [nId, p] : OpenCollection().Problems()) vProblems.push_back(p.get());
    const std::vector<TRegressionPass> vPasses = PlanRegressionPasses(vProblems, e == TPromptAnswer::Yes);
    RotateRegressionLog(m_regressionLog);
    m_regressionPasses.assign(vPasses.begin(), vPasses.end());
    m_regressionRequirements.clear();
    m_bQuickRegression = bQuick;
    m_nTimeLimitBefore = SolveTimeLimitSeconds.load();
    if (bQuick) SolveTimeLimitSeconds.store(64);
    WindowState().m_bRegressionRunActive = true;
    AdvanceRegression();
    return true;
}

void TWindowModel::AdvanceRegression() {
    // Runs on the window's thread: each pass starts from the end of the one before.
    while (IsRegressionRunActive() && !m_regressionPasses.empty()) {
        const TRegressionPass pass = m_regressionPasses.front();
        m_regressionPasses.pop_front();
        TChessProblem* p = OpenCollection().Find(pass.m_nId);
        if (!p) continue;
        if (CurrentProblem() != p) (void)GoToProblem(pass.m_nId, true, false);
        if (CurrentProblem() != p) continue;
        // The problem's requirements are checked once, before its first pass.
        auto itRequirement = m_regressionRequirements.find(pass.m_nId);
        if (itRequirement == m_regressionRequirements.end())
            itRequirement = m_regressionRequirements.emplace(pass.m_nId, CheckRegressionRequirements(*p)).first;
        if (itRequirement->second == TRequirementVerdict::Skip) continue;
        m_bRegressionSingle = itRequirement->second == TRequirementVerdict::RunSingle;
        if (m_bPositionSetting) TogglePositionSettingMode();
        m_line.TakeBackAll();
        m_line.ClearRedoList();
        StoreLineInProblem();
        if (pass.m_bMirror) {
            m_pMirror = std::make_unique<TMirroredProblem>(*p);
            if (!m_pMirror->Ok()) {
                m_pMirror.reset();
                SyncShownLine();
                continue;
            }
            SyncShownLine();
        }
        m_regressionCurrent = pass;
        if (StartSolving((p->m_nOptions & OPT_ALLSOLUTIONS) != 0)) return;
        m_regressionCurrent.reset();
        m_pMirror.reset();
        SyncShownLine();
    }
    EndRegression();
}

void TWindowModel::FinishRegressionPass(TChessProblem& problem, const TSolveOutcome& outcome, bool bRegressionStillOn) {
    // A stop by the user (which ends the run) leaves no line for the problem; a stop by the time
    // limit of the quick run does, with its note. The checks' own runs write no result line.
    const bool bKeyRun = m_eRegressionStep == TRegressionStep::Key;
    if (bKeyRun) m_nRegressionIndex = 0;
    if (bKeyRun && bRegressionStillOn && outcome.m_eCompletion != TSearchCompletion::Failed) {
        const bool bAll = (problem.m_nOptions & OPT_ALLSOLUTIONS) != 0 && !m_bRegressionSingle;
        const std::string sTag =
            RegressionTag(bAll, m_nFirstMoveThreads, std::max<int>(1, Options().m_nMultithreadingLevels));
        std::string sLine = RegressionResultLine(problem, outcome.m_vKeys, std::llround(outcome.m_fSeconds * 1000.0),
                                                 sTag, m_pMirror != nullptr, GetLanguageIndex());
        if (outcome.m_eCompletion == TSearchCompletion::Stopped && m_bQuickRegression)
            sLine += "Solving time limit hit: 64 seconds\n";
        (void)AppendRegressionLog(m_regressionLog, sLine);
    }
    // The main variant is followed from the key the run played, when the problem asks for it.
    if (ContinueRegressionChecks(problem, outcome, bRegressionStillOn)) return;
    m_regressionCurrent.reset();
    // The mirror goes back before anything else may see the problem.
    m_pMirror.reset();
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
    // Odd places of the variant are Black's defences, even ones White's moves.
    (void)AppendRegressionLog(m_regressionLog, RegressionCheckFailureLine(nIndex % 2 == 1, m_line.Node(vLine.size() - 1),
                                                                         expected, found));
    return false;
}

bool TWindowModel::StartRegressionCheckRun(TRegressionStep eStep) {
    m_eRegressionStep = eStep;
    if (StartSolving(false)) return true;
    m_eRegressionStep = TRegressionStep::Key;
    return false;
}

bool TWindowModel::ContinueRegressionChecks(TChessProblem& problem, const TSolveOutcome& outcome,
                                            bool bRegressionStillOn) {
    // True while a check's run goes on; false when the pass's checks are over.
    const TRegressionStep eStep = std::exchange(m_eRegressionStep, TRegressionStep::Key);
    const std::uint32_t nBits = problem.m_nOptions & (OPT_GUICHECKBESTDEFENCE | OPT_GUICHECK);
    if (!bRegressionStillOn || !nBits || outcome.m_eCompletion == TSearchCompletion::Failed ||
        CurrentProblem() != &problem)
        return false;
    // Mirrored with the problem in a mirrored pass.
    const TVariant* pMain = problem.FindMainVariant(GetLanguageIndex());
    if (!pMain) return false;
    const std::size_t nMoves = pMain->GetMoves().size();
    const std::size_t nLast = 2 * std::size_t(std::max<int>(1, problem.m_nGuiCheckCount)) - 1;
    const bool bFollowUps = (nBits & OPT_GUICHECK) != 0;
    std::size_t& j = m_nRegressionIndex;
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
    if (!IsRegressionRunActive() && !m_pMirror && !m_regressionCurrent) return;
    WindowState().m_bRegressionRunActive = false;
    m_run.RequestStop();
    while (m_run.IsRunning()) {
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
            (void)AppendRegressionLog(m_regressionLog, "Requires clause not satisfied\n");
            return TRequirementVerdict::Skip;
        }
    TRequirementVerdict eVerdict = TRequirementVerdict::Run;
    if (problem.m_nOptions & OPT_ALLSOLUTIONS)
        for (const std::string& sMaterial : problem.m_setAllSolutionsRequires)
            if (!MaterialCoveredByTables(sMaterial)) {
                (void)AppendRegressionLog(m_regressionLog, "AllSolutionsRequires clause not satisfied\n");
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
                    (void)AppendRegressionLog(m_regressionLog, "RequiresSyzygy not satisfied\n");
                    return TRequirementVerdict::Skip;
                }
                (void)AppendRegressionLog(m_regressionLog, "AllSolutionsRequiresSyzygy not satisfied\n");
                eVerdict = TRequirementVerdict::RunSingle;
            }
        }
    }
    return eVerdict;
}

void TWindowModel::EndRegression() {
    m_bRegressionSingle = false;
    m_eRegressionStep = TRegressionStep::Key;
    m_regressionPasses.clear();
    m_regressionCurrent.reset();
    m_pMirror.reset();
    const bool bWasOn = WindowState().m_bRegressionRunActive.exchange(false);
    if (m_bQuickRegression) {
        SolveTimeLimitSeconds.store(m_nTimeLimitBefore);
        m_bQuickRegression = false;
    }
    if (bWasOn) SetStatus(Text(TText::RegressionFinished));
    Repaint();
    UpdateMenuState();
}

void TWindowModel::Shutdown() {
    m_bTableStop = true;
    m_bSearchRunning = false;
    m_run.RequestStop();
    // The window must not go away while a solver thread may still call into it: wait for the
    // thread, keeping the window painted without taking input.
    while (m_run.IsRunning()) {
        DispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_run.Join();
}

}  // namespace tarnwick::ui

namespace tarnwick::ui {

// ---- precalculated data ------------------------------------------------------------------------

std::optional<std::string> TWindowModel::ShownPosType() const {
    if (!m_bHasPosition) return std::nullopt;
    TChessboard b = PlainCopy(m_line.Shown());
    if (!b.UpdateFromBoard(false)) return std::nullopt;
    return tables::PosTypeFromKey(tables::GetPosTypeKey(b));
}

std::size_t TWindowModel::SyncTableUse(const TChessProblem& problem) {
    if (!TablesWantedFor(problem)) {
        DropTableUse();
        m_run.m_tableFolders.reset();
        return 0;
    }
    const tables::TTableFolders folders = TableFolders();
    // The problem's own memory limit, when it has one, instead of the options' share.
    const std::size_t n = UseTablesForRun(problem, folders);
    m_bUsesTables = true;
    m_run.m_tableFolders = folders;
    return n;
}

void TWindowModel::DropTableUse() {
    if (!m_bUsesTables) return;
    m_bUsesTables = false;
    DropTablesOfRuns();
}

tables::TTableFolders TWindowModel::TableFolders() const {
    if (m_tableFolders) return *m_tableFolders;
    std::error_code ec;
    return tables::TTableFolders{std::filesystem::current_path(ec), std::filesystem::path(Options().m_sPrecalcPath)};
}

void TWindowModel::RunInBackground(const std::function<void()>& fnWork) {
    std::atomic<bool> bDone{false};
    std::thread worker([&] {
        try {
            fnWork();
        } catch (...) {
            // The job reports its own failures; nothing may escape its thread.
        }
        bDone.store(true, std::memory_order_release);
    });
    // The window stays live (Stop included) while the job runs; its commands wait.
    std::uint64_t nLastPaint = 0;
    while (!bDone.load(std::memory_order_acquire)) {
        if (m_pView) m_pView->PumpWithInput();
        std::this_thread::sleep_for(std::chrono::milliseconds(m_pView ? 1 : 5));
        const std::uint64_t nNow = platform::GetTickCount64();
        if (m_bTableJob && nNow - nLastPaint >= 200) {
            nLastPaint = nNow;
            std::lock_guard lock(m_mxTableStatus);
            if (m_sTableStatus != m_sStatus) SetStatus(m_sTableStatus);
        }
    }
    worker.join();
}

bool TWindowModel::RunTableJob(const std::function<void(const std::atomic<bool>& bStop)>& fnWork) {
    if (m_bTableJob || m_bSearchRunning || m_run.IsRunning()) return false;
    // The job may rewrite or add tables: the runs take the set afresh afterwards.
    m_run.Join();
    DropTableUse();
    m_bTableJob = true;
    m_bTableStop = false;
    {
        std::lock_guard lock(m_mxTableStatus);
        m_sTableStatus = Text(TText::TableJobRunning);
    }
    SetStatus(Text(TText::TableJobRunning));
    UpdateMenuState();
    RunInBackground([&] { fnWork(m_bTableStop); });
    m_bTableJob = false;
    UpdateMenuState();
    Repaint();
    return true;
}

bool TWindowModel::RunTableCheck(const std::string& sType, bool bPartial, bool bAutomatic, bool& bStopped) {
    bStopped = false;
    TTableCheckSettings settings;
    settings.m_sPosType = sType;
    settings.m_bPartial = bPartial;
    std::error_code ec;
    settings.m_failureFolder = m_failureFolder.empty() ? std::filesystem::current_path(ec) : m_failureFolder;
    settings.m_nThreads = std::max<std::uint32_t>(1, platform::GetLogicalProcessorCount());
    settings.m_nRepair = 0;
    const tables::TTableFolders folders = TableFolders();
    if (!bAutomatic && !folders.m_additional.empty()) {
        const std::wstring sPath = folders.m_additional.wstring();
        const std::wstring sText = SelectLangText(L"Włączona jest dodatkowa PrecalcPath = " + sPath + L"\nCzy chcesz kontynuować?",
                                                  L"There is an additional PrecalcPath = " + sPath + L"\nDo you want to continue?",
                                                  L"Існує додатковий PrecalcPath = " + sPath + L"\nПродовжити?");
        if (platform::AskUser(sText, Text(TText::Question), TPromptButtons::YesNo, TPromptIcon::Question) != TPromptAnswer::Yes)
            return false;
    }
    if (!bAutomatic) {
        const TPromptAnswer eRepair = Ask(TText::RepairQuestion, TText::Question, TPromptButtons::YesNoCancel, TPromptIcon::Question);
        settings.m_nRepair = eRepair == TPromptAnswer::Yes ? 1 : eRepair == TPromptAnswer::No ? 0 : -1;
        const std::filesystem::path first = settings.m_failureFolder / FailureFileName(sType, false);
        if (std::filesystem::exists(first, ec) && std::filesystem::file_size(first, ec) > 0 && !ec) {
            wchar_t sz[512];
            std::swprintf(sz, 512, Text(TText::SecondPassQuestion).c_str(), first.filename().wstring().c_str());
            settings.m_bSecondPass = platform::AskUser(sz, Text(TText::Question), TPromptButtons::YesNo,
                                                       TPromptIcon::Question) == TPromptAnswer::Yes;
        }
        // Asked on the job's thread: the window shows the question on its own thread.
        settings.m_fnAskRepair = [] {
            return platform::AskUser(Text(TText::TryFixQuestion), Text(TText::Question), TPromptButtons::YesNo,
                                     TPromptIcon::Question) == TPromptAnswer::Yes;
        };
    }
    settings.m_fnProgress = [this, n = std::uint64_t(0)](std::uint64_t nDone, std::uint64_t nFaults, std::uint64_t nFixable,
                                                         std::uint64_t nFixed) mutable {
        (void)n;
        wchar_t sz[160];
        std::swprintf(sz, 160, L"%llu (%llu fault(s) found, %llu fixable, %llu fixed)", (unsigned long long)nDone,
                      (unsigned long long)nFaults, (unsigned long long)nFixable, (unsigned long long)nFixed);
        std::lock_guard lock(m_mxTableStatus);
        m_sTableStatus = sz;
    };
    TTableCheckResult result;
    RunTableJob([&](const std::atomic<bool>& bStop) {
        settings.m_pbStop = &bStop;
        tables::TGlobalRegisterMap map(folders);
        result = CheckAndRepairTable(map, settings);
    });
    bStopped = result.m_bStopped;
    if (!result.m_bRan && !result.m_bStopped) {
        if (!bAutomatic) Inform(Text(TText::CheckFailedReason) + Widen(result.m_sError));
        SetStatus(Text(TText::Cancelled));
        return false;
    }
    if (result.m_bStopped) {
        SetStatus(Text(TText::Cancelled));
        return false;
    }
    wchar_t sz[200];
    std::swprintf(sz, 200, Text(TText::VerificationComplete).c_str(), (unsigned long long)result.m_nFaults,
                  (unsigned long long)result.m_nFixable, (unsigned long long)result.m_nFixed);
    std::wstring sStatus = sz;
    if (bPartial) sStatus += L"; " + Text(TText::MaxMatePartial) + std::to_wstring(result.m_nLimit > 0 ? result.m_nLimit / 2 + 1 : 0);
    SetStatus(sStatus);
    if (!bAutomatic && !result.m_sNote.empty()) Inform(Widen(result.m_sNote));
    return true;
}

bool TWindowModel::VerifyShownTable(bool bPartial) {
    if (IsSolvingCurrentProblem() || m_run.IsRunning() || m_bTableJob) return false;
    const std::optional<std::string> sType = ShownPosType();
    if (!sType) {
        Inform(Text(TText::NoTablesOfType));
        return false;
    }
    bool bStopped = false;
    return RunTableCheck(*sType, bPartial, false, bStopped);
}

bool TWindowModel::ShowTablesOnDisk(bool bResume) {
    if (m_run.IsRunning() || m_bTableJob) return false;
    bool bVerify = true;
    std::optional<std::string> sFrom;
    if (bResume) {
        sFrom = ShownPosType();
        if (!sFrom) sFrom = std::string();   // no type: nothing is verified
    } else {
        bVerify = Ask(TText::TablesVerifyQuestion, TText::Question, TPromptButtons::YesNo, TPromptIcon::Question) ==
                  TPromptAnswer::Yes;
    }
    const tables::TTableFolders folders = TableFolders();
    std::set<std::string> setFound;
    for (const tables::TTableListing& t : tables::ListPrecalculatedData(folders)) setFound.insert(t.m_sPosType);
    TDiskStatusCalls calls;
    calls.m_fnHasTable = [&](const std::string& s) {
        const auto oType = tables::CanonicalPosType(s);
        return oType && setFound.count(*oType) != 0;
    };
    calls.m_fnVerify = [&](const std::string& s) {
        platform::WriteLog("Starting verification of precalculated data for position type " + s);
        bool bStopped = false;
        (void)RunTableCheck(*tables::CanonicalPosType(s), false, true, bStopped);
        platform::WriteLog("Verification of precalculated data for position type " + s +
                           (bStopped ? std::string(" but stopped by user.") : std::string(" complete")));
        return !bStopped;
    };
    calls.m_fnShowMissing = [](const std::wstring& sText, bool bQuestion) {
        return platform::AskUser(sText, Text(TText::Information), bQuestion ? TPromptButtons::YesNo : TPromptButtons::Ok,
                                 TPromptIcon::Information) == TPromptAnswer::Yes;
    };
    WalkTablesOnDisk(bVerify, sFrom, GetLanguageIndex(), calls);
    return true;
}

bool TWindowModel::GenerateShownTables() {
    if (IsSolvingCurrentProblem() || m_run.IsRunning() || m_bTableJob) return false;
    const std::optional<std::string> sType = ShownPosType();
    if (!sType) {
        Inform(Text(TText::NoTablesOfType));
        return false;
    }
    tables::TGeneratorResult result;
    const tables::TTableFolders folders = TableFolders();
    RunTableJob([&](const std::atomic<bool>& bStop) {
        tables::TGlobalRegisterMap map(folders);
        tables::TGeneratorOptions options;
        options.m_pbStop = &bStop;
        options.m_fnProgress = [this](const tables::TGeneratorProgress& p) {
            const std::string s = p.m_sPosType + ": #" + std::to_string(p.m_nLevel) + " " +
                                  std::to_string(p.m_nTotal ? p.m_nDone * 100 / p.m_nTotal : 0) + "%";
            std::lock_guard lock(m_mxTableStatus);
            m_sTableStatus = platform::Utf8ToWide(s);
        };
        result = GenerateTables(map, *sType, options, tables::TContinuation::Resume);
    });
    if (result.m_bOk) {
        SetStatus(Text(TText::GenerationDone) + Widen(*sType + ", #" + std::to_string(int(result.m_nLongestMate))));
        return true;
    }
    SetStatus(result.m_bStopped ? Text(TText::Cancelled) : Text(TText::GenerationFailed) + Widen(result.m_sError));
    return false;
}

}  // namespace tarnwick::ui

namespace tarnwick::ui {

// ---- problem search ----------------------------------------------------------------------------

bool TWindowModel::FindProblems(const TFindCriteria& criteria) {
    if (m_bSearchRunning || m_bTableJob) return false;
    const bool bHeuristic = criteria.m_nHeuristicMask != 0 || criteria.m_bForcedSafeModeOnly;
    // Detection prepares problems with the solver's own structures: never beside a run.
    if (bHeuristic && m_run.IsRunning()) {
        platform::AskUser(SelectLangText(L"Rozwiązywanie problemu w toku - do jego zakończenia przeszukiwanie problemów wg "
                                         L"heurystyk nie jest dostępne.",
                                         L"Problem solving is pending - search by heuristics is unavailable until solving is "
                                         L"complete.",
                                         L"Вирішення проблеми очікує на розгляд – пошук за евристичними методами недоступний до "
                                         L"завершення вирішення."),
                          Text(TText::Information), TPromptButtons::Ok, TPromptIcon::Information);
        return false;
    }
    TSearchHooks hooks;
    hooks.m_pbRunning = &m_bSearchRunning;
    std::error_code ec;
    hooks.m_logFolder = m_failureFolder.empty() ? std::filesystem::current_path(ec) : m_failureFolder;
    hooks.m_fnDetect = [](TChessProblem& p) -> std::uint32_t {
        TChessboard* pRoot = p.GetPosition();
        if (!pRoot || pRoot->m_nMoves <= 3 || !pRoot->m_pSearchData) return pRoot ? pRoot->Heur : 0;
        // The problem's position keeps the set it had; only the answer is wanted.
        const std::uint32_t uHeur = pRoot->Heur, uParams = pRoot->HeurParams;
        const std::uint32_t uFound = DetectRootSpecialHeuristics(*pRoot);
        pRoot->Heur = uHeur;
        pRoot->HeurParams = uParams;
        return uFound;
    };
    m_bSearchRunning = true;
    UpdateMenuState();
    const int nLanguage = GetLanguageIndex();
    TFoundProblems found;
    const TProblemMap& problems = OpenCollection().Problems();
    RunInBackground([&] { found = SearchProblems(problems, criteria, hooks, nLanguage); });
    m_bSearchRunning = false;
    m_found = std::move(found);
    UpdateMenuState();
    return true;
}

bool TWindowModel::GoToFoundProblem(TFindStep eStep, bool bQuietSimilar) {
    const TChessProblem* p = CurrentProblem();
    const TFindJump jump = StepFoundProblems(m_found, p ? p->m_nId : 0, eStep, bQuietSimilar, GetLanguageIndex());
    if (jump.m_bError) {
        Inform(jump.m_sText);
        return false;
    }
    if (jump.m_bAnnounceSimilar)
        Inform(SelectLangText(L"Znalezione jedynie podobne pozycje", L"Only similar positions found", L"Знайдено лише схожі позиції"));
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
