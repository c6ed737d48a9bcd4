// TWindowModel: what the register-file and options dialogs ask of the model.
#include "ui/model/window_model.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/chessboard_id.h"

#include "engine/search/main/search_engine.h"
#include "engine/threads/processor_counts.h"
#include "platform/file_io.h"
#include "platform/path_text.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "registers/temporary/tmpreg_file.h"
#include "ui/model/tmpreg_files.h"
#include "ui/model/window/internal.h"

namespace tarnwick::ui {

// ---- register files -----------------------------------------------------------------------------

bool TWindowModel::RunRegisterFileWork(TRegisterFileWork& work, const std::function<void(TRegisterFileWork& work)>& fnWork) {
    return m_registerFiles.Run(m_pView, m_reads, [this] { UpdateMenuState(); }, work, fnWork);
}

bool TWindowModel::LoadTempRegisterFile(const std::filesystem::path& path) {
    TChessProblem* p = CurrentProblem();
    if (!p) return false;
    if (IsSolvingCurrentProblem()) {
        Inform(Text(TText::AnalysisIsPending));
        return false;
    }
    if (m_registerFiles.IsGoing()) return false;
    SetStatus(Text(TText::LoadingFile));
    DispatchPendingMessages();
    TTmpRegLoadReport r;
    // The reader asks the process's read stop between its steps; the box's Stop is that stop
    // while the file loads.
    TRegisterFileWork work;
    const bool bStopped = RunRegisterFileWork(work, [&](TRegisterFileWork& w) {
        const std::atomic<bool>& bStop = w.m_bStop;
        const std::function<bool()> fnBefore = platform::ReadStopHook();
        platform::SetReadStopHook([&bStop, fnBefore] { return (fnBefore && fnBefore()) || bStop.load(std::memory_order_relaxed); });
        r = LoadTempRegisterReport(*p, path, false);
        platform::SetReadStopHook(fnBefore);
    });
    SetStatus(L"");
    if (bStopped) {
        // Refused before it stored anything, the register is as it was; stopped while it stored,
        // it holds the part read so far, which is said.
        r.m_bShow = true;
        r.m_bWarning = true;
        r.m_sText = r.m_bLoaded ? SelectLangText(L"Wczytywanie zostało zatrzymane. Rejestr zawiera wyniki wczytane z pliku " +
                                                     platform::PathWide(path) + L" przed zatrzymaniem: " +
                                                     std::to_wstring(r.m_nItems) + L".",
                                                 L"The loading was stopped. The register holds the results of " +
                                                     platform::PathWide(path) + L" read before the stop: " +
                                                     std::to_wstring(r.m_nItems) + L".",
                                                 L"Завантаження зупинено. Реєстр містить результати з файлу " +
                                                     platform::PathWide(path) + L", прочитані до зупинки: " +
                                                     std::to_wstring(r.m_nItems) + L".")
                                : SelectLangText(L"Wczytywanie zostało zatrzymane. Rejestr pozostał taki, jaki był.",
                                                 L"The loading was stopped. The register was left as it was.",
                                                 L"Завантаження зупинено. Реєстр залишився таким, яким був.");
    }
    if (r.m_bShow) {
        // A load a confirmed quit stopped says what it did in the log alone: the quit goes on.
        const platform::TQuietNoticesWhile quiet(work.m_bQuiet);
        (void)platform::AskUser(r.m_sText, Text(TText::Information), TPromptButtons::Ok,
                                r.m_bWarning ? TPromptIcon::Warning : TPromptIcon::Information);
    }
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
    return m_recovery.Paths().m_folder / (sId + "." + GetLetterCaseCode(sId) + ".tmpReg");
}

bool TWindowModel::CanSaveTempRegister() {
    if (!CurrentProblem()) return false;
    if (IsSolvingCurrentProblem() && !ShownRun()->m_run.IsPaused()) {
        Inform(Text(TText::SaveTmpRegPending));
        return false;
    }
    return true;
}

bool TWindowModel::SaveTempRegisterFile(const std::filesystem::path& path, std::uint32_t nSizeLimitMB, bool bCompress) {
    TChessProblem* p = CurrentProblem();
    if (!p || !CanSaveTempRegister()) return false;
    // The judgement of the command line, before the question: a register goes over no file but a
    // register (the open problem file is named as such), keeps the results of a register file it
    // replaces as far as they fit beside its own, and loses the rest only when the user says so.
    std::error_code ec;
    std::string sWhy;
    TRegisterFileTarget target;
    const std::wstring& sProblemFile = OpenCollection().Path();
    if (!sProblemFile.empty() && std::filesystem::equivalent(path, platform::PathOf(sProblemFile), ec))
        sWhy = "it is the problem file open in the window";
    else if (target.Prepare(path, sWhy) == TRegisterFileTarget::TReady::Ready)
        sWhy.clear();
    if (!sWhy.empty()) {
        (void)platform::AskUser(platform::Utf8ToWide(RegisterNotWrittenText(path, sWhy)), Text(TText::Information),
                                TPromptButtons::Ok, TPromptIcon::Information);
        return false;
    }
    if (std::filesystem::exists(path, ec)) {
        const platform::TSafeDefault safe;   // OK replaces the register file: Enter keeps it
        if (Ask(TText::FileExistsOverwrite, TText::Question, TPromptButtons::OkCancel, TPromptIcon::Question) != TPromptAnswer::Ok)
            return false;
    }
    const auto fnAsk = [](const std::string& sQuestion) {
        const platform::TSafeDefault safe;  // Enter keeps the file as it is
        return platform::AskUser(platform::Utf8ToWide(sQuestion), Text(TText::Question), TPromptButtons::YesNo,
                                 TPromptIcon::Warning) == TPromptAnswer::Yes;
    };
    target.JudgeCuts([&](std::uint64_t nHeld, std::uint64_t nLost) { return fnAsk(RegisterCutQuestionText(path, nHeld, nLost)); },
                     [&](const std::string& sDamage) { return fnAsk(RegisterDamagedQuestionText(path, sDamage)); });
    TAggregatedTemporaryChessboardRegister* pRegister = p->EnsureTempRegister();
    if (!pRegister) return false;
    const std::uint32_t nLimitMB = std::max(kLeastRegisterSaveMiB, nSizeLimitMB);
    // The bar's end: the records of every result, within the size (five times it while a packed
    // save buffers them), written and then, for a packed save, packed.
    const std::uint64_t nRecordMiB = (std::uint64_t(pRegister->ElementsIn()) * kTmpRegItemBytes >> 20) + 1;
    TRegisterFileWork work;
    work.m_bSave = true;
    work.m_bPacked = bCompress;
    work.m_nMiBTotal = std::min<std::uint64_t>(nRecordMiB, std::uint64_t(nLimitMB) * (bCompress ? 5 : 1));
    std::uint8_t nResult = 0;
    const std::uint16_t nPlies = p->GetPosition()->m_nRootMoves;
    (void)RunRegisterFileWork(work, [&](TRegisterFileWork& w) {
        const auto fnStop = [&w] { return w.m_bStop.load(std::memory_order_relaxed); };
        const auto fnProgress = [&w](const TRegisterSaveProgress& progress) {
            w.m_nMiBWritten.store(progress.m_nMiBWritten, std::memory_order_relaxed);
            w.m_nMiBPacked.store(progress.m_nMiBPacked, std::memory_order_relaxed);
        };
        target.ReportMerge([&w](TRegisterFileTarget::TMergeStep eStep, std::uint64_t nDone, std::uint64_t nTotal) {
            const std::uint64_t nPermille = nTotal != 0 ? std::min<std::uint64_t>(nDone, nTotal) * 1000 / nTotal : 0;
            w.m_nMergePermille.store(std::uint32_t(nPermille), std::memory_order_relaxed);
            w.m_nMergeStep.store(std::uint8_t(eStep), std::memory_order_relaxed);
        });
        nResult = SaveTempRegisterToFile(*pRegister, nPlies, path, bCompress, false, nLimitMB, nullptr, true, &target,
                                         fnStop, nullptr, fnProgress);
    });
    return nResult != 0;
}

// ---- options dialog ---------------------------------------------------------------------------

TOptionsFields TWindowModel::OptionsFields() const {
    return FieldsFromOptions(m_runs.m_pendingOptions ? *m_runs.m_pendingOptions : Options(), m_nFirstMoveThreads);
}

TOptionsCheck TWindowModel::ApplyOptionsFields(const TOptionsFields& fields, bool bSave) {
    const TOptions& before = m_runs.m_pendingOptions ? *m_runs.m_pendingOptions : Options();
    TOptionsCheck check = CheckOptionsFields(fields, before, m_nFirstMoveThreads, platform::GetMemoryStatus().m_nTotalPhys,
                                             int(std::min<std::uint32_t>(platform::GetPhysicalCoreCount(), 64)));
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
