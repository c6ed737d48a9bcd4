// A solve recorded in the solved-problems database: the problem's result and key move on disk,
// read back by the next record of the same position, nothing for runs that prove nothing.
#include "engine/search/main/solved_database.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"
#include "registers/temporary/chessboard_register.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

struct TEngineInstalled {
    TEngineInstalled() { InstallSearchEngine(); }
};

struct TSolved : TEngineInstalled {
    TChessProblem m_problem;
    TRootHistory m_history;
    TSolveOutcome m_outcome;
    TSolved(const char* szFen, int nMoves) {
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(m_problem, m_history, szFen, nMoves, sError)) << sError;
        m_outcome = SolveProblem(m_problem, TSolveRequest{});
    }
};

// The database of the position as the next solve would read it.
void Reload(TChessboardRegister<bool>& db, const TChessProblem& problem, const fs::path& folder) {
    std::array<std::uint8_t, 64> aBoard{};
    std::memcpy(aBoard.data(), problem.GetPosition()->m_board, 64);
    TChessboardRegister<bool>::SetDatabaseFolder(folder);
    db.SetPosition(TBoardBytes(aBoard), false);
    TChessboardRegister<bool>::SetDatabaseFolder("SolvedProblemsDB");
}

TEST(SolvedDatabase, RecordsCompleteRunsOfPositionsTheBoardNames) {
    const fs::path dir = fs::temp_directory_path() / ("tarnwick_solved_db_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    struct TRow {
        const char* m_szName;
        const char* m_szFen;
        int m_nMoves;
        bool m_bStop;                // record it as a stopped run
        TDatabaseRecord m_eRecord;
        std::uint8_t m_ucFound;      // Find (plies) after reloading: 1 mate, 0 no mate
        const char* m_szKey;         // key bytes from-to in the found solution, "" none
    };
    const TRow aRows[] = {
        {"mate in 5", "k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1", 5, false, TDatabaseRecord::Recorded, 1, "c6c7"},
        {"no mate", "8/8/8/8/8/8/8/k1K5 w - - 0 1", 2, false, TDatabaseRecord::Recorded, 0, ""},
        {"stopped", "8/8/8/8/8/8/8/k2K4 w - - 0 1", 2, true, TDatabaseRecord::NotComplete, 254, ""},
        // The board would allow castling, the position does not: the board alone says otherwise.
        {"castling withheld", "8/Q7/8/8/8/8/8/2k1K2R w - - 0 1", 2, false, TDatabaseRecord::NotIdentified, 254, ""},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szName);
        TSolved solved(r.m_szFen, r.m_nMoves);
        ASSERT_EQ(solved.m_outcome.m_eCompletion, TSearchCompletion::Complete);
        if (r.m_bStop) solved.m_outcome.m_eCompletion = TSearchCompletion::Stopped;
        std::string sError;
        EXPECT_EQ(RecordSolvedProblem(solved.m_problem, solved.m_outcome, dir, sError), r.m_eRecord) << sError;
        TChessboardRegister<bool> db;
        Reload(db, solved.m_problem, dir);
        const std::uint16_t nPlies = std::uint16_t(2 * r.m_nMoves - 1);
        std::array<std::uint8_t, 64> aBoard{};
        std::memcpy(aBoard.data(), solved.m_problem.GetPosition()->m_board, 64);
        EXPECT_EQ(db.Find(nPlies, TBoardBytes(aBoard)), r.m_ucFound);
        if (r.m_eRecord != TDatabaseRecord::Recorded) {
            EXPECT_FALSE(fs::exists(db.SolvedFile()));
            continue;
        }
        const auto& h = db.FoundSolution();
        EXPECT_EQ(h[0] | (h[1] << 8), nPlies);
        EXPECT_EQ(h[2], 1);
        const std::string sKey = h[20] ? MoveToLongAlgebraic(TMove{h[24], h[25], h[26], 0}) : "";
        EXPECT_EQ(sKey, r.m_szKey);
    }

    fs::remove_all(dir);
}

// A file that contradicts a complete run is damaged, however consistent it is in itself: the run
// is recorded, the file is named, kept as .BAK and written anew; the next run is not refused.
TEST(SolvedDatabase, AFileThatContradictsACompleteRunIsReplaced) {
    const fs::path dir = fs::temp_directory_path() / ("tarnwick_solved_db_flip_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    TSolved solved("k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1", 5);
    ASSERT_FALSE(solved.m_outcome.m_vKeys.empty());
    std::string sError;
    ASSERT_EQ(RecordSolvedProblem(solved.m_problem, solved.m_outcome, dir, sError), TDatabaseRecord::Recorded) << sError;
    TChessboardRegister<bool> db;
    Reload(db, solved.m_problem, dir);
    const fs::path file = db.SolvedFile();
    std::array<std::uint8_t, 64> aBoard{};
    std::memcpy(aBoard.data(), solved.m_problem.GetPosition()->m_board, 64);
    const TBoardBytes board(aBoard);
    constexpr std::uint16_t kPlies = 9;

    // The file as an older version would have it after one flipped byte: no check record, the
    // root's result "no mate", nothing else to tell it from a sound file.
    std::string sBytes;
    {
        std::ifstream in(file, std::ios::binary);
        sBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(sBytes.size(), 2u * 76u);
    sBytes.resize(76);
    ASSERT_EQ(sBytes[72], 1);
    sBytes[72] = 0;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << sBytes;
    fs::remove(file.string() + ".BAK");
    (void)db.LoadSolvedProblemsDB();
    ASSERT_TRUE(db.SolvedFileProblem().empty()) << db.SolvedFileProblem();
    ASSERT_EQ(db.Find(kPlies, board), 0);

    struct TRun {
        const char* m_szName;
        bool m_bMate;  // the run's proved result
    };
    // The flipped file meets the true result; then the file it left meets the opposite one.
    for (const TRun& r : {TRun{"true result over a flipped file", true}, TRun{"opposite result", false}}) {
        SCOPED_TRACE(r.m_szName);
        TSolveOutcome outcome = solved.m_outcome;
        if (!r.m_bMate) outcome.m_vKeys.clear();
        std::vector<std::string> vNotes;
        sError.clear();
        EXPECT_EQ(RecordSolvedProblem(solved.m_problem, outcome, dir, sError, &vNotes), TDatabaseRecord::Recorded)
            << sError;
        // The refused file is kept under a name of its own, a new one each time: no later write
        // replaces the copy (a .BAK would be replaced by the very next record).
        const std::string sKept = file.string() + (r.m_bMate ? ".refused" : ".refused-2");
        const auto itRefused = std::find_if(vNotes.begin(), vNotes.end(), [&](const std::string& s) {
            return s.find(file.string() + " was refused (it says") != std::string::npos;
        });
        ASSERT_NE(itRefused, vNotes.end()) << ::testing::PrintToString(vNotes);
        EXPECT_NE(itRefused->find("kept as " + sKept), std::string::npos) << *itRefused;
        EXPECT_TRUE(fs::is_regular_file(sKept));
        // The older file carried no check: that is said too, once, on the first record only.
        EXPECT_EQ(vNotes.size(), r.m_bMate ? 2u : 1u) << ::testing::PrintToString(vNotes);
        TChessboardRegister<bool> fresh;
        Reload(fresh, solved.m_problem, dir);
        EXPECT_TRUE(fresh.SolvedFileProblem().empty()) << fresh.SolvedFileProblem();
        EXPECT_TRUE(fresh.SolvedFileChecked());
        EXPECT_EQ(fresh.Find(kPlies, board), r.m_bMate ? 1 : 0);
        EXPECT_TRUE(fresh.FoundSolutionFileProblem().empty()) << fresh.FoundSolutionFileProblem();
    }
    // The first copy is still the flipped file.
    std::ifstream kept(file.string() + ".refused", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), sBytes);
    fs::remove_all(dir);
}

// Two processes recording one problem into one folder at the same moment (each its own result
// for the position: no mate in 2, mate in 5): both records are in the file afterwards, pair
// after pair.
TEST(SolvedDatabase, TwoProcessesRecordingAtOnceLoseNoRecord) {
    const fs::path dir = fs::temp_directory_path() / ("tarnwick_solved_db_two_" + std::to_string(::getpid()));
    const char* szFen = "k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1";
    TSolved five(szFen, 5);
    ASSERT_FALSE(five.m_outcome.m_vKeys.empty());
    TChessProblem two;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(two, history, szFen, 2, sError)) << sError;
    TSolveOutcome none;
    none.m_eCompletion = TSearchCompletion::Complete;
    std::array<std::uint8_t, 64> aBoard{};
    std::memcpy(aBoard.data(), five.m_problem.GetPosition()->m_board, 64);
    const TBoardBytes board(aBoard);
    int nLost = 0;
    for (int nPair = 0; nPair < 50; ++nPair) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        int aGo[2];
        ASSERT_EQ(::pipe(aGo), 0);
        pid_t aPid[2];
        for (int k = 0; k < 2; ++k) {
            aPid[k] = ::fork();
            ASSERT_GE(aPid[k], 0);
            if (aPid[k] == 0) {
                ::close(aGo[1]);
                char c;
                (void)!::read(aGo[0], &c, 1);  // both start when the pipe closes
                std::string sWhy;
                const TDatabaseRecord e = k == 0 ? RecordSolvedProblem(two, none, dir, sWhy)
                                                 : RecordSolvedProblem(five.m_problem, five.m_outcome, dir, sWhy);
                ::_exit(e == TDatabaseRecord::Recorded ? 0 : 1);
            }
        }
        ::close(aGo[0]);
        ::close(aGo[1]);
        for (const pid_t pid : aPid) {
            int nStatus = 0;
            ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
            EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
        }
        TChessboardRegister<bool> db;
        Reload(db, five.m_problem, dir);
        nLost += (db.Find(3, board) != 0) + (db.Find(9, board) != 1);
    }
    EXPECT_EQ(nLost, 0);
    fs::remove_all(dir);
}

// Files without a check (emptied, cut at a record's end, a .cpdb cut to its header) are taken
// and said; a backup name held by a folder is said and the record is still written.
TEST(SolvedDatabase, UncheckedFilesAndABackupNameThatIsNoFileAreSaid) {
    const fs::path dir = fs::temp_directory_path() / ("tarnwick_solved_db_notes_" + std::to_string(::getpid()));
    TSolved solved("k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1", 5);
    struct TRow {
        const char* m_szName;
        bool m_bSolved;          // the .cspdb (else the .cpdb)
        std::size_t m_nKeep;     // bytes kept of the file
    };
    for (const TRow& r : {TRow{"emptied .cspdb", true, 0}, TRow{".cspdb cut at a record's end", true, 76},
                          TRow{".cpdb cut to its header", false, 48}}) {
        SCOPED_TRACE(r.m_szName);
        fs::remove_all(dir);
        std::string sError;
        ASSERT_EQ(RecordSolvedProblem(solved.m_problem, solved.m_outcome, dir, sError), TDatabaseRecord::Recorded);
        TChessboardRegister<bool> db;
        Reload(db, solved.m_problem, dir);
        const fs::path file = r.m_bSolved ? db.SolvedFile() : db.FoundSolutionFile();
        fs::resize_file(file, r.m_nKeep);
        std::vector<std::string> vNotes;
        ASSERT_EQ(RecordSolvedProblem(solved.m_problem, solved.m_outcome, dir, sError, &vNotes), TDatabaseRecord::Recorded);
        ASSERT_EQ(vNotes.size(), 1u) << ::testing::PrintToString(vNotes);
        EXPECT_EQ(vNotes[0], file.string() + " carries no check (an older version wrote it): its records were taken unchecked");
    }

    fs::remove_all(dir);
    std::string sError;
    ASSERT_EQ(RecordSolvedProblem(solved.m_problem, solved.m_outcome, dir, sError), TDatabaseRecord::Recorded);
    TChessboardRegister<bool> db;
    Reload(db, solved.m_problem, dir);
    fs::remove(db.SolvedFile());
    fs::create_directories(db.SolvedFile().string() + ".BAK");
    std::vector<std::string> vNotes;
    TSolveOutcome none;
    none.m_eCompletion = TSearchCompletion::Complete;
    TChessProblem two;
    TRootHistory history;
    ASSERT_TRUE(SetUpProblemFromFen(two, history, "k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1", 2, sError)) << sError;
    // The second and third records write the .cspdb over the folder; the third finds its key
    // recorded already (the .cpdb is left as it is) and still says it once.
    for (int i = 0; i < 3; ++i) {
        vNotes.clear();
        ASSERT_EQ(RecordSolvedProblem(i == 0 ? two : solved.m_problem, i == 0 ? none : solved.m_outcome, dir, sError, &vNotes),
                  TDatabaseRecord::Recorded)
            << sError;
        EXPECT_EQ(std::count_if(vNotes.begin(), vNotes.end(),
                                [](const std::string& s) { return s.find(".BAK is not a regular file") != std::string::npos; }),
                  i == 0 ? 0 : 1)
            << ::testing::PrintToString(vNotes);
    }
    TChessboardRegister<bool> fresh;
    Reload(fresh, solved.m_problem, dir);
    EXPECT_TRUE(fresh.SolvedFileChecked());
    std::array<std::uint8_t, 64> aBoard{};
    std::memcpy(aBoard.data(), solved.m_problem.GetPosition()->m_board, 64);
    EXPECT_EQ(fresh.Find(3, TBoardBytes(aBoard)), 0);
    EXPECT_EQ(fresh.Find(9, TBoardBytes(aBoard)), 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tarnwick
