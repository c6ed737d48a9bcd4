// TWindowModel: the endgame tables of the window's runs, the worker thread of a long command
// while the window stays live, and the table commands (TTableJobs does them).
#include "ui/model/window_model.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/threads.h"
#include "problem/options.h"
#include "solving/table_use.h"
#include "solving/user_moves.h"
#include "tables/pos_type.h"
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
        // (the tables of runs going on stay theirs)
        if (!IsAnyRunGoing()) DropTableUse();
        m_nextTableFolders.reset();
        return 0;
    }
    const tables::TTableFolders folders = TableFolders();
    // The problem's own memory limit, when it has one, instead of the options' share.
    const std::size_t n = UseTablesForRun(problem, folders);
    m_bUsesTables = true;
    m_nextTableFolders = folders;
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
    return TableFoldersOfOptions(std::filesystem::current_path(ec));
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
        if (m_tables.IsRunning() && nNow - nLastPaint >= 200) {
            nLastPaint = nNow;
            if (std::wstring s = m_tables.ProgressText(); s != m_sStatus) SetStatus(std::move(s));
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

bool TWindowModel::VerifyShownTable(bool bPartial) { return m_tables.VerifyShownTable(bPartial); }

bool TWindowModel::ShowTablesOnDisk(bool bResume) { return m_tables.ShowTablesOnDisk(bResume); }

bool TWindowModel::GenerateShownTables() { return m_tables.GenerateShownTables(); }

std::uint32_t TWindowModel::TableGenerationThreads() const { return m_tables.GenerationThreads(); }

}  // namespace tarnwick::ui
