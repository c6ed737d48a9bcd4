// TWindowModel: the endgame tables of the window's runs and the table commands (verify,
// status on disk, generate), run on a worker thread while the window stays live.
#include "ui/model/window_model.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include "platform/log.h"
#include "platform/system_info.h"
#include "platform/threads.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "solving/table_generation.h"
#include "solving/table_use.h"
#include "solving/user_moves.h"
#include "tables/generator.h"
#include "tables/pos_type.h"
#include "ui/model/table_check.h"
#include "ui/model/tables_on_disk.h"
#include "ui/model/window/internal.h"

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
    // The window stays live (Stop included) while the job runs; its commands wait. A table job's
    // status line follows the job five times a second.
    std::uint64_t nLastPaint = 0;
    const auto fnTick = [&] {
        const std::uint64_t nNow = platform::GetTickCount64();
        if (m_bTableJob && nNow - nLastPaint >= 200) {
            nLastPaint = nNow;
            std::lock_guard lock(m_mxTableStatus);
            if (m_sTableStatus != m_sStatus) SetStatus(m_sTableStatus);
        }
    };
    if (m_pView) {
        m_pView->PumpUntil(bDone, fnTick);
    } else {
        while (!bDone.load(std::memory_order_acquire)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            fnTick();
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
                                                       TPromptIcon::None) == TPromptAnswer::Yes;
        }
        // Asked on the job's thread: the window shows the question on its own thread.
        settings.m_fnAskRepair = [] {
            return platform::AskUser(Text(TText::TryFixQuestion), Text(TText::Question), TPromptButtons::YesNo,
                                     TPromptIcon::Question) == TPromptAnswer::Yes;
        };
    }
    if (bPartial && !bAutomatic)
        settings.m_fnLongestMate = [](int nMoves) {
            platform::AskUser(Text(TText::MaxMatePartial) + std::to_wstring(nMoves), Text(TText::Information),
                              TPromptButtons::Ok, TPromptIcon::Information);
        };
    settings.m_fnProgress = [this, sType](std::uint64_t nDone, std::uint64_t nFaults, std::uint64_t nFixable, std::uint64_t nFixed) {
        std::wstring sProgress = TableCheckProgressText(sType, nDone, nFaults, nFixable, nFixed);
        std::lock_guard lock(m_mxTableStatus);
        m_sTableStatus = std::move(sProgress);
    };
    TTableCheckResult result;
    RunTableJob([&](const std::atomic<bool>& bStop) {
        settings.m_pbStop = &bStop;
        tables::TGlobalRegisterMap map(folders);
        result = CheckAndRepairTable(map, settings);
    });
    bStopped = result.m_bStopped;
    m_nLastVerificationFaults = result.m_nFaults;
    if (!result.m_bRan && !result.m_bStopped) {
        if (!bAutomatic) Inform(Text(TText::CheckFailedReason) + Widen(result.m_sError));
        SetStatus(Text(TText::Cancelled));
        return false;
    }
    if (result.m_bStopped) {
        if (!bAutomatic)
            (void)platform::AskUser(Text(TText::CheckFailedReason) + L"Cancelled by user", Text(TText::Error),
                                    TPromptButtons::Ok, TPromptIcon::Information);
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
        const std::string sType = *tables::CanonicalPosType(s);
        platform::WriteLog(VerificationStartLogLine(sType));
        bool bStopped = false;
        m_nLastVerificationFaults = 0;
        (void)RunTableCheck(sType, false, true, bStopped);
        platform::WriteLog(VerificationEndLogLine(sType, m_nLastVerificationFaults, bStopped));
        return !bStopped;
    };
    calls.m_fnShowMissing = [](const std::wstring& sText, bool bQuestion) {
        // A plain list: no icon, whether it asks or only informs.
        return platform::AskUser(sText, Text(TText::Information), bQuestion ? TPromptButtons::YesNo : TPromptButtons::Ok,
                                 TPromptIcon::None) == TPromptAnswer::Yes;
    };
    WalkTablesOnDisk(bVerify, sFrom, GetLanguageIndex(), calls);
    return true;
}

std::uint32_t TWindowModel::TableGenerationThreads() const {
    // One engine thread says nothing about the machine: the generation then takes one worker per
    // physical core, as the command line does. Another count is taken over every level,
    // threads^levels, at most one worker per core.
    if (m_nFirstMoveThreads <= 1) return TableGeneratorThreads(0);
    const std::uint64_t nCores = std::max<std::uint32_t>(platform::GetPhysicalCoreCount(), 1);
    const std::uint64_t nThreads = std::uint64_t(m_nFirstMoveThreads);
    std::uint64_t n = nThreads;
    for (int i = 1; i < int(Options().m_nMultithreadingLevels) && n < nCores; ++i) n *= nThreads;
    return TableGeneratorThreads(std::uint32_t(std::min(n, nCores)));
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
    const std::uint32_t nThreads = TableGenerationThreads();
    RunTableJob([&](const std::atomic<bool>& bStop) {
        tables::TGlobalRegisterMap map(folders);
        tables::TGeneratorOptions options;
        options.m_nThreads = nThreads;
        options.m_pbStop = &bStop;
        options.m_fnProgress = [this, nLanguage = GetLanguageIndex()](const tables::TGeneratorProgress& p) {
            std::wstring s = GeneratorProgressText(p, nLanguage);
            std::lock_guard lock(m_mxTableStatus);
            m_sTableStatus = std::move(s);
        };
        result = GenerateTables(map, *sType, options, tables::TContinuation::Resume);
    });
    if (result.m_bOk) {
        SetStatus(Text(TText::GenerationDone) + Widen(*sType + ", #" + std::to_string(int(result.m_nLongestMate))));
        Inform(SelectLangText(L"Sukces", L"Success", L"Успіх"));
        return true;
    }
    SetStatus(result.m_bStopped ? Text(TText::Cancelled) : Text(TText::GenerationFailed) + Widen(result.m_sError));
    return false;
}

}  // namespace tarnwick::ui
