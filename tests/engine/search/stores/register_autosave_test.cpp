// The periodic autosave of a solving problem's temporary register: off until a folder is set,
// written there once due (and only while solving), and a failed save is logged, not lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <chrono>

#include <unistd.h>

#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "platform/log.h"
#include "platform/threads.h"
#include "problem/chess_problem.h"
#include "registers/temporary/register_budget.h"
#include "registers/temporary/temporary_register.h"
#include "registers/temporary/tmpreg_file.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RegisterAutoSave, WrittenToItsFolderOnlyWhenDueAndLoggedWhenItFails) {
    InstallSearchEngine();
    const fs::path dir = fs::temp_directory_path() / ("tarnwick_autosave_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path blocker = dir / "not_a_folder";
    std::ofstream(blocker) << "x";
    const platform::TScopedLogPath log(dir / "program.log");
    const std::uint32_t nOldMinutes = RegisterSettings().m_nAutoSaveMinutes.load();
    RegisterSettings().m_nAutoSaveMinutes.store(1);

    struct TRow {
        const char* m_szName;
        fs::path m_folder;     // empty: none set
        bool m_bSolving;
        bool m_bFile;          // AutoSave.tmpReg appears
        bool m_bLogged;        // a failure line in the program log
    };
    const TRow aRows[] = {
        {"no folder set", {}, true, false, false},
        {"not solving", dir / "idle", false, false, false},
        {"due while solving", dir / "saved", true, true, false},
        {"folder cannot be made", blocker / "sub", true, false, true},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szName);
        fs::remove(dir / "program.log");
        SetRegisterAutoSaveFolder(r.m_folder);
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        // A mate in 5: nine plies, so the search fills the register.
        ASSERT_TRUE(SetUpProblemFromFen(problem, history, "k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1", 5, sError)) << sError;
        ASSERT_EQ(SolveProblem(problem, TSolveRequest{}).m_eCompletion, TSearchCompletion::Complete);
        TAggregatedTemporaryChessboardRegister* pRegister = problem.GetTempRegister();
        ASSERT_NE(pRegister, nullptr);
        ASSERT_GT(pRegister->ElementsIn(), 0u);
        // Solving for more than the interval.
        problem.Run().m_bSolving.store(r.m_bSolving ? 1 : 0);
        problem.Run().m_nStartTick = platform::GetTickCount64() - 2 * 60'000;
        pRegister->EmptySomeDataWhenRegisterFull(false);
        problem.Run().m_bSolving.store(0);

        const fs::path saved = r.m_folder.empty() ? fs::path() : r.m_folder / "AutoSave.tmpReg";
        EXPECT_EQ(!saved.empty() && fs::exists(saved), r.m_bFile);
        EXPECT_EQ(ReadText(dir / "program.log").find("Autosave of the temporary register") != std::string::npos,
                  r.m_bLogged)
            << ReadText(dir / "program.log");
        if (r.m_bFile) {
            EXPECT_FALSE(fs::exists(r.m_folder / "AutoSavePending.tmp"));
            // The file loads back into a register of the same problem.
            TChessProblem again;
            ASSERT_TRUE(SetUpProblemFromFen(again, history, "k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1", 5, sError));
            TTmpRegLoadStats stats;
            EXPECT_TRUE(LoadTempRegisterFromFile(*again.EnsureTempRegister(), saved, 0x4000, &stats));
            EXPECT_GT(stats.m_nItems, 0u);
            // Just saved: the next clean-up (past its own 64 ms spacing) waits a full interval.
            const auto tWritten = fs::last_write_time(saved);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            problem.Run().m_bSolving.store(1);
            pRegister->EmptySomeDataWhenRegisterFull(false);
            problem.Run().m_bSolving.store(0);
            EXPECT_EQ(fs::last_write_time(saved), tWritten);
            EXPECT_FALSE(fs::exists(r.m_folder / "AutoSave.tmpReg.BAK"));
        }
    }
    SetRegisterAutoSaveFolder({});
    RegisterSettings().m_nAutoSaveMinutes.store(nOldMinutes);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tarnwick
