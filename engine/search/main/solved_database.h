// The solved-problems database of a start position, as a solve records it: the result of the
// whole problem (White mates within its plies, or not) among the position's results, and the key
// move found with the date, time and solving time. Both files live in one folder, named after
// the position, so that solving the same position again finds them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/search/main/solve.h"

namespace tarnwick {

class TChessProblem;

enum class TDatabaseRecord : std::uint8_t {
    Recorded,       // both files written
    NotComplete,    // a stopped or failed run proves nothing: nothing written
    NotIdentified,  // castling or en-passant rights: the board alone does not name the position
    Failed          // a file could not be written
};

// Records a finished run of the problem in the database under folder (created when missing).
// The files already there are read first; sError says why when Failed, naming the file. A file
// found damaged (or not a file), or one that contradicts the run's proved result, is replaced, and
// *pNotes says so, naming it.
[[nodiscard]] TDatabaseRecord RecordSolvedProblem(const TChessProblem& problem, const TSolveOutcome& outcome,
                                                  const std::filesystem::path& folder, std::string& sError,
                                                  std::vector<std::string>* pNotes = nullptr);

}  // namespace tarnwick
