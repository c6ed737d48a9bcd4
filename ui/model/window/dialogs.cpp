// TWindowModel: what the register-file and options dialogs ask of the model.
#include "ui/model/window_model.h"

#include <algorithm>

#include "core/chessboard_id.h"

#include "engine/search/main/search_engine.h"
#include "engine/threads/processor_counts.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "registers/temporary/tmpreg_file.h"
#include "ui/model/tmpreg_files.h"
#include "ui/model/window/internal.h"

namespace tarnwick::ui {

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

std::filesystem::path TWindowModel::DefaultTempRegisterPath() const {
    const TChessProblem* p = CurrentProblem();
    if (!p || !p->GetPosition()) return {};
    TChessboardId id;
    try {
        id.SetBoard(p->GetPosition()->m_board);
    } catch (...) {
        return {};
    }
    const std::string sId = ToAlphanum6(id);
    return m_autoSave.m_folder / (sId + "." + GetLetterCaseCode(sId) + ".tmpReg");
}

bool TWindowModel::CanSaveTempRegister() {
    if (!CurrentProblem()) return false;
    if (IsSolvingCurrentProblem() && !ShownRun()->m_run.IsPaused()) {
        Inform(Text(TText::SaveTmpRegPending));
        return false;
    }
    return true;
}

bool TWindowModel::SaveTempRegisterFile(const std::filesystem::path& path, int nSizeLimitMB, bool bCompress) {
    TChessProblem* p = CurrentProblem();
    if (!p || !CanSaveTempRegister()) return false;
    // The judgement of the command line, before the question: a register goes over no file but a
    // register (the open problem file is named as such), and a smaller one cuts a register file
    // only when the user says so.
    std::error_code ec;
    std::string sWhy;
    TRegisterFileTarget target;
    const std::wstring& sProblemFile = OpenCollection().Path();
    if (!sProblemFile.empty() && std::filesystem::equivalent(path, std::filesystem::path(sProblemFile), ec))
        sWhy = "it is the problem file open in the window";
    else if (target.Prepare(path, sWhy) == TRegisterFileTarget::TReady::Ready)
        sWhy.clear();
    if (!sWhy.empty()) {
        (void)platform::AskUser(platform::Utf8ToWide(RegisterNotWrittenText(path, sWhy)), Text(TText::Information),
                                TPromptButtons::Ok, TPromptIcon::Information);
        return false;
    }
    if (std::filesystem::exists(path, ec) &&
        Ask(TText::FileExistsOverwrite, TText::Question, TPromptButtons::OkCancel, TPromptIcon::Question) != TPromptAnswer::Ok)
        return false;
    target.JudgeCuts([&path](std::uint64_t nHeld, std::uint64_t nWritten) {
        const platform::TSafeDefault safe;  // Enter keeps the fuller file
        return platform::AskUser(platform::Utf8ToWide(RegisterCutQuestionText(path, nHeld, nWritten)),
                                 Text(TText::Question), TPromptButtons::YesNo, TPromptIcon::Warning) == TPromptAnswer::Yes;
    });
    TAggregatedTemporaryChessboardRegister* pRegister = p->EnsureTempRegister();
    if (!pRegister) return false;
    return SaveTempRegisterToFile(*pRegister, p->GetPosition()->m_nRootMoves, path, bCompress, false,
                                  std::uint32_t(std::max(1, nSizeLimitMB)), nullptr, true, &target) != 0;
}

// ---- options dialog ---------------------------------------------------------------------------

TOptionsFields TWindowModel::OptionsFields() const {
    return FieldsFromOptions(m_runs.m_pendingOptions ? *m_runs.m_pendingOptions : Options(), m_nFirstMoveThreads);
}

TOptionsCheck TWindowModel::ApplyOptionsFields(const TOptionsFields& fields, bool bSave) {
    const TOptions& before = m_runs.m_pendingOptions ? *m_runs.m_pendingOptions : Options();
    TOptionsCheck check = CheckOptionsFields(fields, before, m_nFirstMoveThreads, platform::GetMemoryStatus().m_nTotalPhys);
    if (!check.m_bOk) return check;
    const int nLevelsBefore = before.m_nMultithreadingLevels;   // `before` may be the pending set, replaced next
    m_nFirstMoveThreads = check.m_nThreads;
    m_runs.m_pendingOptions = check.m_options;
    if (bSave) {
        // The levels are written with the rest; the thread count has no key in the options file.
        if (check.m_bThreadCountChanged) check.m_vNotices.push_back({Text(TText::OptThreadsNotSaved), false});
        // A machine of many cores starts over two levels whatever the file says: saved otherwise,
        // the levels would not be what the next start takes, and the note says so.
        const bool bMachineSetsLevels = StartupCoreRule(PhysicalCoreCountAtStart, LogicalProcessorCount).has_value();
        if (const std::optional<std::wstring> sNote =
                SavedLevelsNote(nLevelsBefore, check.m_options.m_nMultithreadingLevels, bMachineSetsLevels,
                                GetLanguageIndex()))
            check.m_vNotices.push_back({*sNote, false});
        if (!WriteOptions(check.m_options, OptionsFilePath()))
            check.m_vNotices.push_back({Text(TText::OptSaveFailed), true});
    }
    if (!IsAnyRunGoing()) ApplyPendingOptions();
    Repaint();
    return check;
}

void TWindowModel::ApplyPendingOptions() {
    if (!m_runs.m_pendingOptions) return;
    Options() = *m_runs.m_pendingOptions;
    m_runs.m_pendingOptions.reset();
    std::vector<TChessProblem*> vProblems;
    for (const auto& [nId, p] : OpenCollection().Problems()) vProblems.push_back(p.get());
    (void)ApplyMaxMemRatioForTempReg(platform::GetMemoryStatus().m_nTotalPhys, vProblems.data(), vProblems.size());
    // The registers' own copies (the limit a run takes, the autosave, the checks and the log),
    // as the start hands them over.
    PublishOptionsToRegisters();
}

}  // namespace tarnwick::ui
