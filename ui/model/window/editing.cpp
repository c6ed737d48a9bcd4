// TWindowModel: edits of the shown problem (its description, its start position and
// stipulation) with their undo and redo, and the transforms of the start position.
#include "ui/model/window_model.h"

#include <array>
#include <cstring>
#include <utility>

#include "engine/search/main/start_position.h"
#include "problem/fen_check.h"
#include "problem/text_utils.h"
#include "problem/theme_tags.h"
#include "ui/model/table_status.h"
#include "ui/model/window/internal.h"

namespace tarnwick::ui {

// ---- inline editors ---------------------------------------------------------------------------

bool TWindowModel::IsDescriptionEditOpen() const { return WindowState().m_pDescriptionEdit != nullptr; }

void TWindowModel::BeginDescriptionEditing() {
    if (!CurrentProblem() || IsDescriptionEditOpen() || RefuseEditDuringRegression()) return;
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

void TWindowModel::CloseBoxes() {
    CloseSidePanelBoxes();
    WindowState().m_bProblemBoxOpen = false;
    Repaint();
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

bool TWindowModel::TogglePositionSettingMode() {
    TChessProblem* p = CurrentProblem();
    if (!m_bHasPosition || !p) return false;
    const bool bLeaving = IsSettingPosition();
    // Neither way while the problem is solved: the search reads the start position.
    if (AnalysisPending()) {
        Inform(Text(TText::ToolUnavailableWhileSolving));
        return !bLeaving;
    }
    if (bLeaving) return LeavePositionSetting(*p, true);
    if (p->GetKind() == ProblemKind::NoStipulation && !m_line.AtStart()) {
        // A game played on from the start: editing goes on from the position reached, which
        // becomes the start position (one undo step); Cancel keeps the board where it is, in
        // normal mode (taking the moves back would end the mode anyway).
        m_line.ClearRedoList();
        StoreLineInProblem();
        if (Ask(TText::EditCurrentPositionQuestion, TText::Question, TPromptButtons::OkCancel, TPromptIcon::Question) ==
                TPromptAnswer::Ok &&
            (p = CurrentProblem()) != nullptr) {   // found again: the question's event loop may change the collection
            m_bPositionSetting = true;
            m_history.Push(*p);
            std::memcpy(p->GetPosition()->m_board, m_line.Shown().m_board, 64);
            (void)p->GetPosition()->UpdateFromBoard(true);
            m_line.TakeBackAll();
            m_line.ClearRedoList();
            StoreLineInProblem();
            SyncShownLine();
            ShowMaterialSummary();
        }
        Repaint();
        UpdateMenuState();
        return false;
    }
    if (!EnsureStartShown(true)) return false;
    m_bPositionSetting = true;
    m_line.ClearRedoList();
    StoreLineInProblem();
    ShowMaterialSummary();
    Repaint();
    UpdateMenuState();
    return false;
}

bool TWindowModel::LeavePositionSetting(TChessProblem& problem, bool bSayFault) {
    m_bPositionSetting = false;
    m_ucPalettePiece = 0;
    // The edited position is checked as a solve would start from it; the mode is left even
    // when it fails (the user was told why, unless the caller says it itself).
    bool bValid = true;
    std::string sFault;
    try {
        InitProblemStartPosition(*problem.GetPosition(), std::uint16_t(((problem.m_nPlies + 1) & ~1) - 1), true);
    } catch (const ChessException& e) {
        bValid = false;
        sFault = e.GetText();
    } catch (const std::exception& e) {
        bValid = false;
        sFault = e.what();
    }
    if (!bValid && bSayFault)
        platform::AskUser(FaultText(sFault), Text(TText::Error), TPromptButtons::Ok, TPromptIcon::Warning);
    (void)problem.GetPosition()->UpdateFromBoard(true);
    SyncShownLine();
    const auto startupBoard = std::exchange(m_startupBoard, std::nullopt);
    const bool bUnedited = startupBoard && std::memcmp(startupBoard->data(), problem.GetPosition()->m_board, 64) == 0;
    // The status line keeps saying what the edits said (the material and its table verdict).
    if (bValid)
        ShowMaterialSummary();
    else
        SetStatus(std::wstring());
    // Leaving the start-up mode without an edit is the arrival at the first problem.
    if (bValid && bUnedited) (void)PresentMainVariant();
    UpdateMenuState();
    return bValid;
}

void TWindowModel::EnterStartupPositionSetting() {
    // The start's own status text (the number of problems, the file's hint, a second instance's
    // warning) stays: entering the mode here is no edit whose material the line should show.
    if (!IsSettingPosition()) {
        std::wstring sStatus = m_sStatus, sSaid = m_sStatusSaid;
        std::function<std::wstring()> fnStatus = m_fnStatus;
        (void)TogglePositionSettingMode();
        m_sStatus = std::move(sStatus);
        m_sStatusSaid = std::move(sSaid);
        m_fnStatus = std::move(fnStatus);
        Repaint();
    }
    const TChessProblem* p = CurrentProblem();
    m_startupBoard.reset();
    if (!p || !IsSettingPosition()) return;
    m_startupBoard.emplace();
    std::memcpy(m_startupBoard->data(), p->GetPosition()->m_board, 64);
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
    if (!p) return false;
    // The commands and the arrows stay enabled: outside position setting they say where the tool is.
    if (!IsSettingPosition() || AnalysisPending()) {
        Inform(Text(TText::StipulationToolUnavailable));
        return false;
    }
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

bool TWindowModel::SetProblemKind(ProblemKind eKind) {
    TChessProblem* p = CurrentProblem();
    if (!p || AnalysisPending() || eKind == ProblemKind::NoStipulation) return false;
    TakeBackAllMoves();
    if (p->GetKind() != eKind && p->GetKind() != ProblemKind::NoStipulation) {
        const int nMoves = p->GetMoveCount();
        p->m_nKind = std::uint8_t(eKind);
        p->SetPlies(std::uint16_t(PliesForMoves(eKind, nMoves)));
        // Mates of the other kind are no answers of this one: the register and the loaded tables go.
        p->ReleaseEngineData();
        if (m_pView && m_pView->TableMap()) (void)m_pView->TableMap()->UnloadUnused();
        SyncShownLine();
    }
    Repaint();
    UpdateMenuState();
    return true;
}

void TWindowModel::ShowMaterialSummary() {
    // While the table is read (perhaps loaded first) the status line says so, drawn at once.
    if (const TChessProblem* p = CurrentProblem(); p && p->GetPosition())
        SetStatus(MaterialSummary(*p->GetPosition(), m_pView ? m_pView->TableMap() : nullptr, GetLanguageIndex(), [this] {
            SetStatus(ReadingTablesText(GetLanguageIndex()));
            if (m_pView) m_pView->RepaintNow();
        }));
}

// ---- undo, redo and transforms --------------------------------------------------------------

// Undo and redo of an edit: the played line is taken back first (unless a search runs on the
// problem), then the history step is applied and the shown line follows it.
bool TWindowModel::StepEditHistory(bool bUndo) {
    TChessProblem* p = CurrentProblem();
    // Nothing to undo (redo): the moves played stay on the board.
    if (!p || !(bUndo ? m_history.CanUndo() : m_history.CanRedo())) return false;
    const bool bSolving = AnalysisPending();
    if (!bSolving) {
        m_line.TakeBackAll();
        m_line.ClearRedoList();
        StoreLineInProblem();
    }
    const TVariantMap variantsBefore = p->m_mapVariants;
    std::array<std::uint8_t, 64> aBoardBefore{};
    if (p->GetPosition()) std::memcpy(aBoardBefore.data(), p->GetPosition()->m_board, 64);
    if (!(bUndo ? m_history.Undo(*p, bSolving) : m_history.Redo(*p, bSolving))) return false;
    if (!bSolving) SyncShownLine();
    // The status spoke of the men before the step: it counts those of the board brought back.
    if (!bSolving && p->GetPosition() && std::memcmp(aBoardBefore.data(), p->GetPosition()->m_board, 64) != 0) {
        if (IsSettingPosition()) ShowMaterialSummary();
        else SetStatus(std::wstring());
    }
    // A step that brought other variants shows the main variant it brought.
    if (!bSolving && !(p->m_mapVariants == variantsBefore)) (void)PresentMainVariant();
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
    // The status spoke of the position before (a shift's lost men, a run's keys): it speaks of
    // this one, as after any edit of the board.
    if (IsSettingPosition())
        ShowMaterialSummary();
    else
        SetStatus(std::wstring());
    Repaint();
    UpdateMenuState();
    return true;
}

bool TWindowModel::ShiftPosition(int nDelta) {
    std::wstring sDropped;
    if (!TransformPosition([&sDropped, nDelta](TChessProblem& p) { sDropped = ShiftBoard(p, nDelta); })) return false;
    if (!sDropped.empty()) {
        const std::wstring sBefore = m_sStatus;
        SetStatus([sBefore, sDropped] {
            const std::wstring sNote = TextWith(TText::ShiftedOffBoard, {sDropped});
            return sBefore.empty() ? sNote : sBefore + L"\n" + sNote;
        });
    }
    return true;
}

}  // namespace tarnwick::ui
