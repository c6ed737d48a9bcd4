// The best-defence analysis of a position with Black to move: which Black replies refute White's
// mate (White no longer mates within the plies after them). The root searches every reply instead
// of stopping at the first refutation, reports each refutation once, and keeps per-reply work
// statistics from which the reply to search first is scheduled (move_stats.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/main/find_mate_entry.h"
#include "engine/search/main/solve.h"

namespace tarnwick {

class TChessProblem;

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

// The order in which the best-defence search of node (Black to move, its problem's plies) takes
// Black's replies in the pass that decides every reply, and so reports its refutations: those its
// reply scorer reports on the way first, then the others in the scorer's order. The search runs
// on a problem of its own (nothing is reported, no register is read); every legal reply is
// listed once (a pass too, in one-colour play). A road that finds the refutations otherwise (the
// endgame tables) names them in this order, so that the answer and the move played do not depend
// on which road found them.
[[nodiscard]] std::vector<TMove> DefenceSearchOrder(const TChessboard& node);

// What a best-defence run found.
struct TBestDefenceOutcome {
    TSearchResult m_ucResult = RESULT_NO_MATE;
    std::vector<TMove> m_vRefutations;   // in the order found
    TSearchCompletion m_eCompletion = TSearchCompletion::Complete;
    std::string m_sError;
    double m_fSeconds = 0.0;
    std::uint32_t m_uHeur = 0;          // the heuristics the run started with (0: none applied)
    int m_nHeuristicPasses = 0;         // passes of the root under heuristics
    bool m_bExhaustivePass = false;     // the pass without heuristics ran
};

// Sets the problem up for a best-defence run from a FEN with Black to move: White mates in nMoves
// moves after Black's reply (the root has 2 x nMoves plies). The FEN's side field must be "b".
// Its castling and en-passant fields are the position's: history gives the root the line they
// tell of (White's double step just made, castling rights withheld) and must outlive the root; an
// en-passant square without the White pawn that could have just passed it is refused. The
// problem's root node must have search data. Returns false with the reason in sError.
bool SetUpDefenceFromFen(TChessProblem& problem, TRootHistory& history, std::string_view sFen, int nMoves,
                         std::string& sError);
// The same for a FEN whose castling and en-passant fields the board alone tells (every right the
// board allows declared, no en-passant capture open); any other is refused with the reason.
bool SetUpDefenceFromFen(TChessProblem& problem, std::string_view sFen, int nMoves, std::string& sError);

// The special heuristics a preliminary analysis finds for a problem: a copy of it is set up from
// its start position with White to move (a problem whose start has Black to move, as a defence
// set up from a FEN, is looked at with White to move on the same board and one ply more) and the
// entry prepares its first moves (detection only, nothing searched, no dialog, no report). Returns
// the copy root's Heur. With pState given, the word holding SH_KEYWHITEFIGURE and the state's
// key-figure square unset, the copy's key-figure square and its two companion bytes are copied
// into pState. With pRunning given, the copy's searches stop and pause with pRunning's run. 0 when
// the analysis fails in any way, a stop included.
[[nodiscard]] std::uint32_t CopyProblemForDefence(const TChessProblem& problem, TSearchThreadData* pState,
                                                  const TChessProblem* pRunning = nullptr) noexcept;

// The best-defence run itself is RunEngine's (engine/threads/engine_entry.h), SolveBestDefence.

}  // namespace tarnwick
