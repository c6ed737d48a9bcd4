#include "engine/search/main/solved_database.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <system_error>

#include "engine/search/main/find_mate.h"
#include "problem/chess_problem.h"
#include "registers/temporary/chessboard_register.h"

namespace tarnwick {

TDatabaseRecord RecordSolvedProblem(const TChessProblem& problem, const TSolveOutcome& outcome,
                                    const std::filesystem::path& folder, std::string& sError,
                                    std::vector<std::string>* pNotes) {
    if (outcome.m_eCompletion != TSearchCompletion::Complete) return TDatabaseRecord::NotComplete;
    const TChessboard* pRoot = problem.GetPosition();
    if (!pRoot || !BoardIdentifiesPosition(*pRoot)) return TDatabaseRecord::NotIdentified;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        sError = "cannot make the folder " + folder.string() + ": " + ec.message();
        return TDatabaseRecord::Failed;
    }
    // Every writer of the folder reads, merges and writes a problem's files under the folder's
    // lock: two processes recording at once both keep their records.
    const TDatabaseWriteLock lock(folder);
    if (!lock.Held()) {
        sError = lock.Error();
        return TDatabaseRecord::Failed;
    }
    // The database names its files under its process-wide folder when bound to a board.
    const std::filesystem::path previous = TChessboardRegister<bool>::DatabaseFolder();
    TChessboardRegister<bool>::SetDatabaseFolder(folder);
    TChessboardRegister<bool> database;
    std::array<std::uint8_t, 64> aBoard{};
    std::memcpy(aBoard.data(), pRoot->m_board, 64);
    const TBoardBytes board(aBoard);
    database.SetPosition(board, false);
    TChessboardRegister<bool>::SetDatabaseFolder(previous);
    if (database.SolvedFile().empty()) {
        sError = "the position has no name in the database";
        return TDatabaseRecord::Failed;
    }
    auto fnSay = [&](std::string s) {
        if (pNotes != nullptr) pNotes->push_back(std::move(s));
    };
    // What was wrong with the files found there is said before they are replaced, and a refused
    // file is first copied under a name of its own, which no later write replaces; what is no
    // regular file (a FIFO, a device, a link) is not written over: the record fails with why.
    const std::string sSolvedProblem = database.SolvedFileProblem();
    const std::string sSolutionProblem = database.FoundSolutionFileProblem();
    bool bWritable = true;
    auto fnKeep = [&](const std::filesystem::path& file, const std::string& sProblem) {
        return RefusedDatabaseFileNote(file, sProblem, bWritable);
    };
    // Files of older versions carry no check: taken as they are, and said.
    auto fnUnchecked = [&](const std::filesystem::path& file, const std::string& sProblem, bool bChecked) {
        if (sProblem.empty() && !bChecked && std::filesystem::is_regular_file(file, ec))
            fnSay(file.string() + " carries no check (an older version wrote it): its records were taken unchecked");
    };
    fnUnchecked(database.SolvedFile(), sSolvedProblem, database.SolvedFileChecked());
    fnUnchecked(database.FoundSolutionFile(), sSolutionProblem, database.FoundSolutionFileChecked());
    const std::uint16_t nPlies = pRoot->m_nRootMoves;
    const bool bMate = !outcome.m_vKeys.empty();
    std::string sSolvedWhy = sSolvedProblem;
    try {
        database.Insert(nPlies, board, bMate, nullptr, false);
    } catch (const std::exception&) {
        // The run is complete, so its result is proved: a file that says the opposite is damaged
        // however consistent it is in itself (an older file has no check to tell). Kept as it is,
        // it would refuse every later run of the problem; none of its records is trusted.
        sSolvedWhy = std::string("it says ") + (bMate ? "no mate" : "mate") + " where this complete run proved " +
                     (bMate ? "a mate" : "none");
        database.ClearResults();
        database.Insert(nPlies, board, bMate, nullptr, false);
    }
    const std::string sSolvedKept = fnKeep(database.SolvedFile(), sSolvedWhy);
    if (!bWritable) {
        sError = sSolvedKept;
        return TDatabaseRecord::Failed;
    }
    if (!database.SaveSolvedProblemsDB()) {
        sError = "cannot write " + database.SolvedFile().string() + " (" + database.LastWriteError() + ")";
        return TDatabaseRecord::Failed;
    }
    if (!database.LastWriteNote().empty()) fnSay(database.LastWriteNote());
    if (!sSolvedKept.empty()) fnSay(sSolvedKept);
    const std::string sSolutionKept = fnKeep(database.FoundSolutionFile(), sSolutionProblem);
    if (!bWritable) {
        sError = sSolutionKept;
        return TDatabaseRecord::Failed;
    }
    const double fMs = std::clamp(outcome.m_fSeconds * 1000.0, 0.0, 4.0e9);
    if (outcome.m_vKeys.empty()) {
        database.RecordKeyMove(nullptr, nPlies, std::uint32_t(std::lround(fMs)));
    } else {
        const auto aKey = std::bit_cast<std::array<std::uint8_t, 4>>(outcome.m_vKeys.front());
        database.RecordKeyMove(aKey.data(), nPlies, std::uint32_t(std::lround(fMs)));
    }
    if (!database.LastWriteError().empty() || !std::filesystem::exists(database.FoundSolutionFile(), ec)) {
        sError = "cannot write " + database.FoundSolutionFile().string() + " (" +
                 (database.LastWriteError().empty() ? std::string("not written") : database.LastWriteError()) + ")";
        return TDatabaseRecord::Failed;
    }
    if (!database.LastWriteNote().empty()) fnSay(database.LastWriteNote());
    if (!sSolutionKept.empty()) fnSay(sSolutionKept);
    return TDatabaseRecord::Recorded;
}

}  // namespace tarnwick
