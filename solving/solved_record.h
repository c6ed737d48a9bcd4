// The solved-problem record of a start position (its ".cpdb" file in the solved-problems folder):
// the last single-solution run's key (or that it found none) and the last all-solutions run's
// keys, with date, time and program version. A finished run of a long problem from the window is
// recorded; a start asked to use the record is answered from it without a search.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "engine/search/main/solve.h"

namespace tarnwick {

struct TStoredAnswer {
    std::vector<TMove> m_vKeys;     // the recorded keys (none: the recorded run found none)
    bool m_bAllSolutions = false;   // from the all-solutions part
    std::uint32_t m_nDate = 0;      // yyyymmdd
    std::uint32_t m_nTime = 0;      // hhmmss
    std::uint32_t m_nVersion = 0;
    // Keys checked to mate at once (the rest are the record's word only, not searched).
    std::size_t m_nConfirmedKeys = 0;
};

// What the record of the root's board says about a run of nPlies plies: an all-solutions run
// only by the all-solutions part of the same plies; a single-solution run by that part too, or
// by the single part (a key within fewer plies is one within more, no key within more plies
// means none within fewer). Nothing when the board does not name the position (castling or
// en-passant rights) or the record does not answer.
// The record is outside input: a key that is no legal move of the root, or a recorded "none"
// where a move mates at once, refuses the record (psRefused says why) and the run searches; so
// does a record file that does not read (damaged, a FIFO), psRefused naming it and why.
[[nodiscard]] std::optional<TStoredAnswer> StoredAnswerFor(const TChessboard& root, int nPlies, bool bAllSolutions,
                                                           std::string* psRefused = nullptr);

// Records a run of nPlies plies of the problem's start position: only runs of more than 12 plies,
// and only what is proved (a complete run, or a stopped single-solution run with its key).
// False when nothing was recorded. A record file there that does not read is kept under a name of
// its own and written anew, or, when it is no regular file, left as it is: psNote says which.
bool RecordFinishedRun(const TChessProblem& problem, int nPlies, bool bAllSolutions, const TSolveOutcome& outcome,
                       std::string* psNote = nullptr);

// What a problem's solved-problems file keeps of a position of its line with Black to move and
// at least 13 plies left: whether the mate was refuted there, and the move the run named (the
// refutation, or the defence that holds out longest).
struct TStoredDefence {
    bool m_bRefuted = false;
    TMove m_move{};
};

// The stored defence of node (Black to move) in the file of the problem whose start is start;
// nothing when the file holds none, either board does not name its position (castling or
// en-passant rights), or the stored move is no legal move of node (outside input: refused).
[[nodiscard]] std::optional<TStoredDefence> StoredDefenceFor(const TChessboard& start, const TChessboard& node);

// Stores what a complete defence run proved at node in the problem's file: only positions of 13
// or more plies that their board names, and never over a file that could not be read or that
// says otherwise. False when nothing was stored.
bool RecordDefenceRun(const TChessboard& start, const TChessboard& node, const TStoredDefence& defence);
// The same for a later position with White to move (more than 12 plies left, named by its board):
// whether White mates within its plies, with the first key.
bool RecordLaterPositionRun(const TChessboard& start, const TChessboard& node, const std::vector<TMove>& vKeys);

// " (2026-12-18, 08:02)" and ", version: n" when not this program's: the date of a stored answer.
[[nodiscard]] std::string StoredAnswerSuffix(const TStoredAnswer& answer);

}  // namespace tarnwick
