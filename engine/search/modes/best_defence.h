// The best-defence analysis of a position with Black to move: which Black replies refute White's
// mate (White no longer mates within the plies after them). The root searches every reply instead
// of stopping at the first refutation, reports each refutation once, and keeps per-reply work
// statistics from which a later pass may choose the reply to search first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/main/find_mate_entry.h"

namespace tarnwick {

class TChessProblem;

// The work one searched reply of the root cost.
struct TMoveStat {
    TMove m_move{};
    std::uint64_t m_nCounterGrowth = 0;  // growth of the problem's analysis counter
    std::uint32_t m_nMilliseconds = 0;
    std::uint8_t m_ucFlags = 0;          // 1: proved mated by the register or a quicker-mate probe
};
static_assert(sizeof(TMoveStat) == 24);

// The best-defence root: Black to move at the thread's m_nBestDefencePly. Every reply is searched;
// a refuted reply is marked in the problem's first-move list and reported through its solutions
// callback (move, text, problem id, description). Returns 1 when every reply is mated (1 also
// when Black is checkmated), 0 when some reply refutes (or Black is stalemated), 0xFF or 0xFD
// only when an answer stays doubtful or bound to a repetition. The White nodes below the root
// search in the light ordering (they count the analysis work and record it per board); an answer
// that a repetition of the line above bound is searched again without repetition booking, so
// that a reported refutation is exact.
template <>
[[nodiscard]] TSearchResult FindMateBlackReplies<false, 1>(TChessboard& node);
// The same with the moves log: a line for each made reply and each result settled, the White
// nodes below in the light ordering's moves-log form, the reporting scorer's moves-log twin.
template <>
[[nodiscard]] TSearchResult FindMateBlackReplies<true, 1>(TChessboard& node);

// A reply of the best-defence root proved to refute (exactly): under the record's lock its entry
// in the first-move list gets a clear mark (appended when unlisted); then the solutions callback,
// when set, gets the move, its text, the problem id and the description. A receiver may get one
// move more than once.
void ReportRefutingReply(TChessProblem& problem, const TChessboard& node, const TMove& reply);
// Under the record's lock: a reply the register knows as not mated goes to the front of the
// first-move list (InsertFirstMove).
void InsertEscapingReply(TChessProblem& problem, const TMove& reply);

// What a best-defence run found.
struct TBestDefenceOutcome {
    TSearchResult m_ucResult = RESULT_NO_MATE;
    std::vector<TMove> m_vRefutations;   // in the order found
    std::vector<TMoveStat> m_vStats;     // the replies proved mated, with their cost
    TSearchCompletion m_eCompletion = TSearchCompletion::Complete;
    std::string m_sError;
    double m_fSeconds = 0.0;
};

// Sets the problem up for a best-defence run from a FEN with Black to move: White mates in nMoves
// moves after Black's reply (the root has 2 x nMoves plies). The FEN's side field must be "b";
// an en-passant field is refused (the line that made it is not known). The problem's root node
// must have search data. Returns false with the reason in sError.
bool SetUpDefenceFromFen(TChessProblem& problem, std::string_view sFen, int nMoves, std::string& sError);

// Runs the best-defence root on a search thread with a deep stack (the moves-log form while the
// option LogMoves is on). Never throws.
[[nodiscard]] TBestDefenceOutcome SolveBestDefence(TChessProblem& problem);

}  // namespace tarnwick
