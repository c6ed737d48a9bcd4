// TWindowModel: moves played on the board and taken back, and the stored variants (shown,
// commented, saved, renamed and presented).
#include "ui/model/window_model.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/search/main/find_mate.h"
#include "platform/inline_edit.h"
#include "problem/fen_check.h"
#include "problem/text_utils.h"
#include "problem/theme_tags.h"
#include "problem/variant_commands.h"
#include "registers/temporary/temporary_register.h"
#include "solving/position_texts.h"
#include "solving/threats.h"
#include "solving/user_moves.h"
#include "tables/global_register.h"
#include "ui/model/shown_position_checks.h"
#include "ui/model/table_details.h"
#include "ui/model/window/internal.h"

namespace tarnwick::ui {

namespace {

// The text with its "%d" replaced by n.
std::wstring FormatNumber(std::wstring sText, int n) {
    if (const std::size_t i = sText.find(L"%d"); i != std::wstring::npos) sText.replace(i, 2, std::to_wstring(n));
    return sText;
}

}  // namespace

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
            sText = Text(TText::InvalidPosition) + FaultText(ex.GetText());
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
    // The status is said again in the new language after a switch.
    std::function<std::wstring()> fnThreat;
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
        if (!threats.empty()) fnThreat = [threats] { return Widen(ThreatsText(threats, false, GetLanguageIndex())); };
    }
    if (fnThreat && !fnThreat().empty())
        SetStatus(std::move(fnThreat));
    else if (shown.WhiteToMove())
        SetStatus(StatusAfterBlackMoveFromStores(shown));
    else
        SetStatus(std::function<std::wstring()>([after = shown] { return StatusAfterWhiteMove(after); }));
    UpdateMenuState();
    return e;
}

std::wstring TWindowModel::StatusAfterBlackMoveFromStores(const TChessboard& shown) {
    if (shown.m_nMoves == 0 || !shown.WhiteToMove()) return {};
    // An endgame table of the material answers first, and alone when there is one; it knows the
    // board only, so a castling right or an en-passant capture the line still holds keeps it out.
    if (tables::TGlobalRegisterMap* pMap = m_pView ? m_pView->TableMap() : nullptr;
        pMap && HasValidDerivedFields(shown) && HasNoCastlingOrEnPassantRights(shown)) {
        if (const std::shared_ptr<const tables::TGlobalRegister> pTable = DisplayRegister(shown, *pMap)) {
            const tables::TTableValue v = pTable->IsMateByIndex(shown);
            if (v.Kind() == tables::TTableValue::TKind::NoMate) return Text(TText::NoMateInPosition);
            if (v.Kind() == tables::TTableValue::TKind::Mate)
                return FormatNumber(Text(TText::MateInCurrentPosition), v.Plies() / 2 + 1);
            return {};
        }
    }
    if (std::wstring s = StatusAfterBlackMove(shown); !s.empty()) return s;
    // What this problem's searches left in its register: a mate, else a no-mate within the plies
    // left, both of the main store only (a no-mate proved under heuristics is no answer here).
    // The register keys boards: a board whose line holds other rights than its kings and rooks
    // show (a rook just back in its corner, an open en-passant capture) is not the one it stored.
    const TChessProblem* p = BoardIdentifiesPosition(shown) ? CurrentProblem() : nullptr;
    if (const TAggregatedTemporaryChessboardRegister* pRegister = p ? p->GetTempRegister() : nullptr) {
        const TBoardBytes board(shown.m_board, 64);
        const std::int16_t nMate = pRegister->FindShortestMate(601, board, 0, 0);
        if (nMate > 0) return FormatNumber(Text(TText::TempRegMateInPosition), nMate / 2 + 1);
        if (pRegister->FindResult(shown.m_nMoves, board, 0, 0) == 0)
            return FormatNumber(Text(TText::TempRegNoMateInPosition), shown.m_nMoves / 2 + 1);
    }
    return {};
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
    m_sVariantNote = replay.m_sStatus;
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
    if (!CurrentProblem() || AnalysisPending() || IsMoveCommentEditOpen()) return false;
    const auto target = CommentTargetAt(nPly);
    if (!target) {
        Inform(Text(TText::CommentsOnlyInVariants));
        return false;
    }
    CloseBoxes();
    return CreateInlineEdit(target->first, target->second);
}

bool TWindowModel::BeginLastMoveCommentEditing() {
    if (!CurrentProblem() || !m_bHasPosition || m_line.AtStart() || AnalysisPending() || IsMoveCommentEditOpen())
        return false;
    CloseBoxes();
    TForwardList forward;
    for (const TRedoEntry& e : m_line.RedoList()) forward.push_back({e.m_move, e.m_sText});
    BeginMoveCommentEdit(m_line.Shown(), forward);
    return IsMoveCommentEditOpen();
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
    // The start position stays on the board, the variant waiting in the forward list.
    return pMain && ShowVariant(pMain->GetName(), 0);
}

bool TWindowModel::PresentMainVariant(bool bForce) {
    const TChessProblem* p = CurrentProblem();
    if (!Options().m_bShowMainVariant || !p || !m_bHasPosition || AnalysisPending()) return false;
    // A regression run shows each problem to solve it: no replay waits on it, and a box about a
    // variant that cannot be played would hold the run until someone answered it.
    if (IsRegressionRunActive()) return false;
    if (!bForce && (!m_line.AtStart() || !m_line.RedoList().empty())) return false;
    const TVariant* pMain = p->FindMainVariant(GetLanguageIndex());
    if (!pMain || pMain->GetMoves().empty()) return false;
    // The status line keeps what it said: arriving at a problem is no replay the user asked for.
    std::wstring sStatus = m_sStatus, sSaid = m_sStatusSaid;
    std::function<std::wstring()> fnStatus = m_fnStatus;
    // What an earlier replay said of its own variant (too long) is no word on this one.
    if (!sStatus.empty() && sStatus == m_sVariantNote) sStatus.clear();
    if (!ShowVariant(pMain->GetName(), 0)) return false;
    // Unless the replay had something to say (the stored variant is longer than the stipulation).
    if (m_sStatus != pMain->GetName()) {
        Repaint();
        return true;
    }
    m_sStatus = std::move(sStatus);
    m_sStatusSaid = std::move(sSaid);
    m_fnStatus = std::move(fnStatus);
    Repaint();
    return true;
}

bool TWindowModel::StartVariantPresentation(const std::wstring& sName) {
    m_bPresenting = false;
    if (!ShowVariant(sName, 0)) return false;
    m_bPresenting = !m_line.RedoList().empty();
    m_bPresentationPaused = false;
    return m_bPresenting;
}

bool TWindowModel::StepVariantPresentation() {
    if (!m_bPresenting) return false;
    if (m_bPresentationPaused) return true;   // waits for the resume
    // The status line keeps what the start of the presentation said (the variant's name, or that
    // it is longer than the stipulation) while its moves are played.
    const std::wstring sStatus = m_sStatus;
    if (m_line.RedoList().empty() || !RedoMove()) {
        m_bPresenting = false;
        return false;
    }
    m_sStatus = sStatus;
    if (m_line.RedoList().empty()) m_bPresenting = false;
    return true;
}

bool TWindowModel::IsVariantBoxOpen() const { return WindowState().m_pVariantNameBox != nullptr; }

void TWindowModel::OpenVariantBox(TVariantCommand eCommand) {
    if (!CurrentProblem() || !m_bHasPosition) return;
    if ((eCommand == TVariantCommand::Save || eCommand == TVariantCommand::Remove || eCommand == TVariantCommand::Rename) &&
        RefuseEditDuringRegression())
        return;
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
    // A confirm that comes while this one's question is open would act on the variants under it.
    if (m_bVariantCommandRunning) return false;
    if (!state.m_pVariantNameBox || !p || state.m_nPendingVariantCommand < 0 || state.m_nPendingVariantCommand > 4)
        return false;
    struct TRunning {
        bool& m_b;
        explicit TRunning(bool& b) : m_b(b) { m_b = true; }
        ~TRunning() { m_b = false; }
    } running(m_bVariantCommandRunning);
    const auto eCommand = TVariantCommand(state.m_nPendingVariantCommand);
    const std::wstring sText = state.m_pVariantNameBox->GetText(512);
    // No name typed: the box stays for one, and the status says what it wants.
    if (sText.find_first_not_of(L" {}") == std::wstring::npos) {
        SetStatus([] { return Text(TText::NoVariantNameTyped); });
        return false;
    }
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
            (void)ShowVariant(sReplay, 0);   // shown from the start, its moves in the forward list
    }
    Repaint();
    UpdateMenuState();
    return r.m_bChanged || !sReplay.empty();
}

}  // namespace tarnwick::ui
