// The moves log: a plain-text trace of the search tree, one file per problem and thread
// (".\MovesLogger_problem<id>_thread<n>.log" in the working directory, appended to in whole
// lines, a link or FIFO at the name refused; a run writes a file of its own beside it while
// another run writes that one), written
// while the option LogMoves is on. One line per move made and per result settled, indented by
// depth: White's first move after one tab ("1.e2-e4 <position id> Pass 2"), Black's reply after
// two ("1 ... e7-e5 <id>"), the result of the node reached by a move at the depth of that move
// ("1 ...mate"). All writers of all threads take one global lock for a whole line.
#pragma once

#include <cstdint>
#include <string>

#include "core/chessboard.h"

namespace tarnwick {

struct TSearchThreadData;

// "MovesLogger_problem<id>_thread<n>.log" (the working directory is the folder).
[[nodiscard]] std::string MovesLogFileName(std::int32_t nProblemId, std::int32_t nThread);
// The name this run writes instead while another run writes sName in the same folder:
// "MovesLogger_problem<id>_thread<n>_run<process id>.log".
[[nodiscard]] std::string RunMovesLogFileName(const std::string& sName);

// Opens the thread's file unless a file of the same thread number is open already. A file that
// was open under another thread number (a cloned thread data) is left open for its owner, and the
// new file starts with the separator and "NextMultithreadingLevel analysis...". Failure to open
// leaves no file and is said once (platform::ReportWriteFailure), as is a failure to write; the
// search goes on without the log, and the next move line tries to open it again.
void OpenMovesLogger(TSearchThreadData& data);
// Lets the thread data's file go: the entry calls it at every exit of a logged search, and the
// thread data's end does. The file is closed once no thread data writes to it any more.
void CloseMovesLogger(const TSearchThreadData& data) noexcept;

// The line of the move that led to node (opens the file when needed).
void LogMove(const TChessboard& node);
// A free text line at the node's depth (no file is opened for it).
void LogText(const TChessboard& node, const char* szText);
// The result line of the node: 0 no mate, 1 mate, 0xFC, 0xFD, 0xFF doubtful with its reason
// (m_nDoubtfulReason), anything else "result error".
void LogResult(const TChessboard& node, std::uint8_t ucResult);

}  // namespace tarnwick
