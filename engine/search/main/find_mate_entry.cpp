#include "engine/search/main/find_mate_entry.h"
#include "engine/search/shortcuts/reply_ordering.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <vector>

#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/shortcuts/diagonal_rook_shortcut.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/state/heuristic_texts.h"
#include "engine/state/move_lists.h"
#include "engine/state/ordering_layers.h"
#include "engine/search/node/node_predicates.h"
#include "engine/search/run/moves_logger.h"
#include "engine/search/modes/one_colour_mode.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/run/progress.h"
#include "engine/search/stores/register_access.h"
#include "engine/state/road_budget.h"
#include "engine/state/run_poll.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/root_shortcuts.h"
#include "engine/search/shortcuts/single_queen_mate.h"
#include "engine/search/stores/table_coverage.h"
#include "engine/state/run_control.h"
#include "engine/search/stores/table_probe.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/main/white_node_side.h"
#include "engine/search/hooks/forced_mate_worker_hooks.h"
#include "platform/threads.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "problem/sort_matching.h"
#include "registers/temporary/register_budget.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

namespace {

constexpr int kMaxFirstMoves = kMoveListCapacity;
constexpr std::uint8_t kUndecided = 0xFF;
constexpr std::uint8_t kRefused = 0xFE;
// A first move's byte is a verdict when it says mate or no mate (below 0x80); undecided, refused,
// a repetition or a forced-mate depth end (0x80 and up) is none.
[[nodiscard]] constexpr bool IsVerdict(std::uint8_t ucResult) noexcept { return ucResult < 0x80; }
static_assert(IsVerdict(RESULT_NO_MATE) && IsVerdict(RESULT_MATE) && !IsVerdict(kUndecided) && !IsVerdict(kRefused) &&
              !IsVerdict(RESULT_REPETITION) && !IsVerdict(RESULT_FFM_DEPTH_END));
// All-keys searches of fewer plies than this (up to mate in six) take no relaxed pass.
constexpr int kShortSearchPlies = 13;

struct TRootCounters {
    TRootCounters() {
        ActiveRootSearches.fetch_add(1);
        RunningSearchThreads.fetch_add(1);
    }
    ~TRootCounters() {
        ActiveRootSearches.fetch_sub(1);
        RunningSearchThreads.fetch_sub(1);
    }
    TRootCounters(const TRootCounters&) = delete;
    TRootCounters& operator=(const TRootCounters&) = delete;
};

[[nodiscard]] bool IsAllSolutionsMode(const TChessProblem& problem) noexcept {
    return (problem.m_nEngineMode & ENGINE_ALL_SOLUTIONS) != 0;
}
[[nodiscard]] bool IsSingleSolutionMode(const TChessProblem& problem) noexcept {
    return (problem.m_nEngineMode & ENGINE_ONE_SOLUTION) != 0;
}
[[nodiscard]] bool SolutionLimitReached(const TChessProblem& problem, const TMoveList& solutions) noexcept {
    const std::size_t n = solutions.m_moves.size();
    const std::uint32_t uFlags = problem.m_nOptions;
    return ((uFlags & OPT_STOPONDUAL) && n >= 2) || ((uFlags & OPT_STOPON3SOL) && n >= 3) ||
           ((uFlags & OPT_STOPON4SOL) && n >= 4);
}

[[nodiscard]] std::uint32_t PackMove(const TMove& m) noexcept {
    return std::bit_cast<std::uint32_t>(m);
}

void ReportSolution(TChessProblem& problem, const TChessboard& node, const TMove& move, bool bWithDescription) {
    problem.AddSolutionMove(move);
    if (!problem.Run().m_fnSolutions) return;
    const std::uint8_t ucMover = node.m_board[move.m_from & 63];
    const bool bCapture = IsCaptureOnBoard(node.m_board, move);  // en passant too
    const std::string sText = MoveToText(move, ucMover, bCapture);
    problem.Run().m_fnSolutions(PackMove(move), sText.c_str(), std::uint32_t(problem.m_nId),
                          bWithDescription ? problem.m_sDescription.c_str() : nullptr);
}


[[nodiscard]] bool KeepRegisterAllowsClear(const TChessProblem& problem) noexcept {
    return problem.Run().m_pRunOverride == nullptr || problem.Run().m_pRunOverride->m_nClearRegister != 0;
}

[[nodiscard]] int GenerateFirstMoves(TChessboard& node, int nPlies, TMove* pMoves) {
    if (nPlies == 1) return GenerateWhiteCheckingMoves(node, pMoves);
    return GenerateAllWhiteMoves(node, pMoves);
}

// The order in which the first moves are searched: those that give check first, the others in
// generation order. Refused moves stay in the list (each pass marks them).
void OrderFirstMovesChecksFirst(TChessboard& node, TMove* pMoves, int nCount) {
    std::array<TMove, kMaxFirstMoves + 1> aQuiet;
    int nChecks = 0, nQuiet = 0;
    for (int i = 0; i < nCount; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove move = pMoves[i];
        if (MakeWhiteMove(child, move) && child.IsBlackInCheck())
            pMoves[nChecks++] = pMoves[i];
        else
            aQuiet[std::size_t(nQuiet++)] = pMoves[i];
    }
    std::copy(aQuiet.begin(), aQuiet.begin() + nQuiet, pMoves + nChecks);
}

// A later position's first moves in the scorer's order (checks first while no scorer is in use).
// Every move stays: the scorer's cut and its refused moves may hold a key of the pass without
// heuristics, and the moves it counts as mating are proved by the passes like any other.
void OrderLaterRootByScorer(TChessboard& node, TMove* pMoves, int nCount) {
    const TWhiteMoveScorer fnScore = WhiteMoveScorerInUse();
    if (!fnScore) {
        OrderFirstMovesChecksFirst(node, pMoves, nCount);
        return;
    }
    int nMateFound = 0;
    std::uint8_t ucProved = 0;
    (void)fnScore(node, nCount, pMoves, &nMateFound, &ucProved, false, nullptr);
}

// The node's register holds mates of its main store (a register read from a file holds none).
[[nodiscard]] bool RegisterHoldsMates(const TChessboard& node) noexcept {
    const TAggregatedTemporaryChessboardRegister* pRegister = NodeRegister(node);
    return pRegister && pRegister->MainElementsIn() > 0 && pRegister->MainMayHoldMates();
}

// The quick pass of one first move (the register was not freshly cleared): mate is recorded only
// when every Black reply is shown mated cheaply, by the register or the short mate tests.
[[nodiscard]] bool QuickPassProvesMate(TChessboard& child) {
    TMove aReplies[kMoveListCapacity + 1];
    int nReplies = GenerateAllBlackReplies(child, aReplies);
    if (!child.IsBlackInCheck() && child.OneColorPlayState() != 0)
        aReplies[nReplies++] = MakeMove(child.BlackKingSquare(), child.BlackKingSquare());
    bool bAnyReply = false;
    for (int k = 0; k < nReplies; ++k) {
        // A stop leaves the move undecided; each reply's tests cost far more than the read.
        if (PollRunStop(child)) return false;
        TChessboard& reply = PrepareChild(child);
        TMove m = aReplies[k];
        const std::uint8_t ucMade = std::uint8_t(MakeBlackMove(reply, m, 0));
        if (ucMade == 0) continue;
        if (ucMade == 255) return false;
        bAnyReply = true;
        const TSearchStatePlain& td = ThreadState(reply);
        const bool bRegister = (reply.m_nMoves >= 3 || (td.m_nQuickerMateNesting && td.m_nQuickerMateExtraMoves)) &&
                               ((reply.m_pProblem && reply.m_pProblem->m_bLaterPositionRun) || reply.m_nRootMoves >= 10) &&
                               BoardIdentifiesPosition(reply);
        if (bRegister) {
            if (RegisterFindResult(reply, reply.m_nMoves) == kRegisterMate) continue;
            // A White move after which every Black reply is a known mate proves the reply too.
            // Only while the register holds mates to prove it with: without them (a problem's
            // first run, or a register read from a file, which keeps no mates) the probe's only
            // proofs are its mate-in-two tests over every White move and Black reply, which cost
            // a six-mover of the peer set (mt0591) two thirds of its one-thread time and proved
            // no first move.
            if (RegisterHoldsMates(reply)) {
                const TMove proven = FindMoveProvenByRegisters(reply);
                if (proven.m_from != proven.m_to) continue;
            }
            return false;
        }
        if (IsWhiteMateInOne(reply)) continue;
        if (reply.m_nMoves >= 3) {
            // Mate in two, asked (and stored) at three plies whatever the reply's plies.
            const TPliesFor plies(reply, 3);
            if (IsMateInTwo(reply)) continue;
        }
        // No plain mate check within five plies here: one full-width search per first move made
        // the four-movers of the peer set about four times slower in one thread.
        return false;
    }
    return bAnyReply || child.IsBlackInCheck();
}

// With the option LogMoves on, the search of this entry runs the moves-log instances; the entry
// closes the thread's log file on every way out.
class TMovesLogCharge {
public:
    TMovesLogCharge(TSearchThreadData& data, bool bLog) noexcept : m_data(data), m_bLog(bLog) {}
    ~TMovesLogCharge() {
        if (m_bLog) CloseMovesLogger(m_data);
    }
    TMovesLogCharge(const TMovesLogCharge&) = delete;
    TMovesLogCharge& operator=(const TMovesLogCharge&) = delete;
    [[nodiscard]] bool On() const noexcept { return m_bLog; }

private:
    TSearchThreadData& m_data;
    bool m_bLog;
};

}  // namespace

TSearchResult SearchFirstMoveReplies(TChessboard& child, bool bLogMoves) {
    if (const TFirstMoveReplySearch fnStandIn = FirstMoveReplySearchStandIn.load(std::memory_order_acquire))
        return fnStandIn(child);
    return bLogMoves ? FindMateBlackReplies<true, 0>(child) : FindMateBlackReplies<false, 0>(child);
}

TSearchResult ProveFirstMoveWithoutHeuristics(TChessboard& node, const TMove& move, bool bLogMoves) {
    const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
    const std::uint8_t ucType = node.m_ucSearchType;
    node.Heur = 0;
    node.HeurParams = 0;
    node.m_ucSearchType = 2;
    TChessboard& again = PrepareChild(node);
    TMove made = move;
    TSearchResult r = RESULT_NO_MATE;
    if (MakeWhiteMove(again, made)) r = SearchFirstMoveReplies(again, bLogMoves);
    node.Heur = uHeur;
    node.HeurParams = uParams;
    node.m_ucSearchType = ucType;
    return r;
}

TSearchResult SearchUndecidedFirstMoveAgain(TChessboard& node, const TMove& move, int nIndex, bool bLogMoves) {
    TSearchStatePlain& td = ThreadState(node);
    TChessboard& child = PrepareChild(node);
    TMove made = move;
    if (!MakeWhiteMove(child, made)) return RESULT_NO_MATE;
    const std::size_t nPly = node.m_nMoves;
    td.m_FirstMove = move;
    td.m_aucPlyMoveSlot[nPly] = std::uint8_t(nIndex);
    td.m_aucPlyMoveIndex[nPly] = std::uint8_t(nIndex);
    if (bLogMoves) LogMove(child);
    // Restored on every way out: an exception of the search must not leave the thread unbooked.
    struct TBookingOff {
        std::uint8_t& m_b;
        explicit TBookingOff(std::uint8_t& b) noexcept : m_b(b) { m_b = 1; }
        ~TBookingOff() { m_b = 0; }
        TBookingOff(const TBookingOff&) = delete;
        TBookingOff& operator=(const TBookingOff&) = delete;
    } bookingOff(td.m_bNoRepetitionBooking);
    return SearchFirstMoveReplies(child, bLogMoves);
}

int RemoveSolutionMoves(const TChessboard&, int nCount, TMove* pMoves, const TMoveList& solutions) {
    if (solutions.m_moves.empty()) return nCount;
    int nOut = 0;
    for (int i = 0; i < nCount; ++i) {
        const bool bSolution = std::any_of(solutions.m_moves.begin(), solutions.m_moves.end(),
                                           [&](const TMove& s) { return IsSameMove(s, pMoves[i]); });
        if (!bSolution) pMoves[nOut++] = pMoves[i];
    }
    return nOut;
}

std::uint8_t CountFewAnswerMoves(const TChessboard&, int nCount, const TMove* pMoves) {
    int n = 0;
    for (int i = 0; i < nCount; ++i)
        if ((pMoves[i].m_promotion & MOVE_MARK_WHITE) && pMoves[i].m_score != 0) ++n;
    return std::uint8_t(std::min(n, 255));
}

namespace {

// The root's node, in a one-colour mode with Black's bishop lifted while the passes under
// special heuristics search it; put back for the pass without them, for every confirmation of a
// key and on every way out.
struct TLiftedBishop {
    TChessboard& m_node;
    int m_nSquare = -1;
    std::uint8_t m_ucMode = 0;
    ~TLiftedBishop() { PutBack(); }
    void PutBack() noexcept {
        if (m_nSquare >= 0) SwitchOffOneColourMode(m_node, m_nSquare);
        m_nSquare = -1;
    }
};

// What the steps of one entry search share: the caller's arguments, the first moves with their
// answers so far, and the state of the passes over them.
struct TEntrySearch {
    TEntrySearch(TChessboard& node, TSearchThreadData& data, const TMovesLogCharge& movesLog, std::int32_t nPlies,
                 TMoveList* pSolutions, bool bMayHandOver, bool bFreshRegister, bool bPrepareOnly, bool bReportEnd,
                 std::uint8_t ucFirstPass) noexcept
        : m_node(node), m_problem(*node.m_pProblem), m_data(data), m_td(data.m_State.m_Plain), m_movesLog(movesLog),
          m_nPlies(nPlies), m_pSolutions(pSolutions), m_bMayHandOver(bMayHandOver), m_bFreshRegister(bFreshRegister),
          m_bPrepareOnly(bPrepareOnly), m_bReportEnd(bReportEnd), m_ucFirstPass(ucFirstPass), m_lifted{node} {}
    TEntrySearch(const TEntrySearch&) = delete;
    TEntrySearch& operator=(const TEntrySearch&) = delete;

    TChessboard& m_node;
    TChessProblem& m_problem;
    TSearchThreadData& m_data;
    TSearchStatePlain& m_td;
    const TMovesLogCharge& m_movesLog;
    const std::int32_t m_nPlies;
    TMoveList* const m_pSolutions;
    const bool m_bMayHandOver;
    const bool m_bFreshRegister;
    const bool m_bPrepareOnly;
    const bool m_bReportEnd;
    const std::uint8_t m_ucFirstPass;

    TFindMateEntryResult m_result;
    TAggregatedTemporaryChessboardRegister* m_pRegister = nullptr;
    bool m_bClearOption = false;
    bool m_bLater = false;  // a later position of a game, not the run's start
    bool m_bRoot = false;   // the node is the root of the run's search
    // The display of a run follows the root search only.
    bool m_bShowProgress = false;
    int m_nPassesStarted = 0;   // the passes of the run's plan begun on the root's first moves

    std::array<TMove, kMaxFirstMoves + 1> m_aMoves{};
    TMove* const m_pMoves = m_aMoves.data();
    int m_nCount = 0;
    std::array<std::uint8_t, kMaxFirstMoves + 1> m_aResults;
    int m_nUndecided = 0;

    TMove m_shortcutKey{};
    bool m_bShortcutKey = false;
    std::vector<TMove> m_vQueenMateKeys;

    bool m_bStopped = false;
    // A stop came while the root was prepared: the detection it cut short chose nothing.
    bool m_bPreparationStopped = false;
    // All keys wanted and one proved: the pass without heuristics searches every first move that
    // is not a key yet, whatever the passes before it found, so the passes under heuristics end
    // here (they were for a key soon) and no relaxed pass follows.
    bool m_bHeuristicsDone = false;
    // All keys wanted in a short search: see RunPasses.
    bool m_bFirstMoveUnderHeuristics = false;

    TLiftedBishop m_lifted;

    // The default road's budget (engine/state/road_budget.h), when the passes under heuristics
    // share the work with the search without them: the first moves whose verdict a search without
    // heuristics gave already (final: no pass searches them again), and the budget this entry
    // started (ended on every way out).
    bool m_bRoadBudget = false;
    std::array<bool, kMaxFirstMoves + 1> m_aPlainDone{};
    // The indices of the first moves in the order of the road without heuristics, which the
    // searches without them take (empty: list order); see OrderFirstMovesWithoutHeuristics.
    std::vector<int> m_vPlainOrder;
    // A run that wants one key: the key named is the first in the list's order (the order of the
    // passes under heuristics, which the tables' answers follow) of those the searches without
    // heuristics prove, whatever order they take; a key they prove waits until every first move
    // before it in the list has its verdict. Each move's place in that list moves with the move.
    bool m_bKeyInListOrder = false;
    std::array<std::uint16_t, kMaxFirstMoves + 1> m_aListPlace{};
    struct TRoadBudgetScope {
        TEngineRun* m_pRun = nullptr;
        ~TRoadBudgetScope() {
            if (m_pRun) EndRoadBudget(*m_pRun);
        }
    } m_roadBudget;
};

// Where the move loop of a pass goes after one first move: Again searches the same move again
// (the budget gave its search under heuristics up).
enum class TFirstMoveStep : std::uint8_t { Next, EndPass, Return, Again };

[[nodiscard]] TSearchCompletion CompletionSoFar(const TEntrySearch& s) noexcept {
    return s.m_bStopped ? TSearchCompletion::Stopped : TSearchCompletion::Complete;
}

void CountDecided(const TEntrySearch& s) {
    if (s.m_bShowProgress) s.m_problem.Run().m_nDecidedFirstMoves.fetch_add(1, std::memory_order_relaxed);
}

[[nodiscard]] int FindFirstMove(const TEntrySearch& s, const TMove& move) {
    return int(std::find_if(s.m_pMoves, s.m_pMoves + s.m_nCount, [&](const TMove& m) { return IsSameMove(m, move); }) -
               s.m_pMoves);
}

// A mate proved under special heuristics may rest on Black replies a heuristic refused: the
// move is searched again without them and counts as a key only when proved so. The answer
// of the plain search is kept for the move (a failed re-proof is logged).
// bAlways: the mate came from a search narrowed apart from the root's Heur (the shortcut).
void ConfirmWithoutHeuristics(TEntrySearch& s, int i, bool bAlways = false) {
    TChessboard& node = s.m_node;
    TLiftedBishop& lifted = s.m_lifted;
    if ((node.Heur == 0 && !bAlways) || s.m_aResults[std::size_t(i)] != RESULT_MATE) return;
    // The proof is made with the lifted bishop back on the board.
    const int nLifted = lifted.m_nSquare;
    lifted.PutBack();
    std::uint8_t r = ProveFirstMoveWithoutHeuristics(node, s.m_pMoves[i], s.m_movesLog.On());
    if (nLifted >= 0) {
        LiftBishopForOneColourMode(node, nLifted, lifted.m_ucMode);
        lifted.m_nSquare = nLifted;
    }
    if (s.m_td.m_bSearchInterrupted) {
        r = kUndecided;
        s.m_bStopped = true;
    }
    if (r != RESULT_MATE) {
        if (s.m_movesLog.On()) LogText(node, "key under special heuristics not confirmed without them");
        ++s.m_problem.Run().m_nUnconfirmedHeuristicKeys;
    }
    s.m_aResults[std::size_t(i)] = r == RESULT_NO_MATE || r == RESULT_MATE ? r : kUndecided;
}

// Records the key at index i and reports it once. true: enough keys, the call returns now.
[[nodiscard]] bool RecordMate(TEntrySearch& s, int i) {
    TMoveList* const pSolutions = s.m_pSolutions;
    TChessProblem& problem = s.m_problem;
    const TMove* const pMoves = s.m_pMoves;
    s.m_result.m_ucResult = kEntryKeyFound;
    if (!pSolutions) return false;
    const bool bKnown = std::any_of(pSolutions->m_moves.begin(), pSolutions->m_moves.end(),
                                    [&](const TMove& m) { return IsSameMove(m, pMoves[i]); });
    if (bKnown) return false;
    AddMoveIfAbsent(*pSolutions, pMoves[i]);
    if (IsSingleSolutionMode(problem) && !IsAllSolutionsMode(problem)) return true;
    if (problem.m_bStopRelaxOnFirstSolution) problem.Run().m_bMateFound.store(1);
    ReportSolution(problem, s.m_node, pMoves[i], true);
    return SolutionLimitReached(problem, *pSolutions);
}

// The first move at index j has a verdict no later search changes: a key (proved without
// heuristics), or searched to its verdict without them (a catch-up, or the pass without them).
[[nodiscard]] bool HasFinalVerdict(const TEntrySearch& s, int j) noexcept {
    const std::uint8_t r = s.m_aResults[std::size_t(j)];
    if (r == RESULT_MATE || s.m_aPlainDone[std::size_t(j)]) return true;
    return s.m_node.m_ucSearchType == 2 && s.m_node.Heur == 0 && IsVerdict(r);
}

// Of the keys proved so far, the first in the list's order (see m_bKeyInListOrder); -1: none.
[[nodiscard]] int FirstProvedKey(const TEntrySearch& s) noexcept {
    int k = -1;
    for (int j = 0; j < s.m_nCount; ++j)
        if (s.m_aResults[std::size_t(j)] == RESULT_MATE &&
            (k < 0 || s.m_aListPlace[std::size_t(j)] < s.m_aListPlace[std::size_t(k)]))
            k = j;
    return k;
}

// A first move before the one at index k in the list's order has no final verdict yet.
[[nodiscard]] bool IsOpenBefore(const TEntrySearch& s, int k) noexcept {
    for (int j = 0; j < s.m_nCount; ++j)
        if (s.m_aListPlace[std::size_t(j)] < s.m_aListPlace[std::size_t(k)] && !HasFinalVerdict(s, j)) return true;
    return false;
}

// A move the search without heuristics need not take while a key waits: it comes after that key
// in the list's order, so it is not the key to name.
[[nodiscard]] bool IsAfterWaitingKey(const TEntrySearch& s, int j) noexcept {
    if (!s.m_bKeyInListOrder) return false;
    const int k = FirstProvedKey(s);
    return k >= 0 && s.m_aListPlace[std::size_t(j)] > s.m_aListPlace[std::size_t(k)];
}

// A run that wants one key in the list's order names the first proved key once no move before it
// is open. true: the call returns now.
[[nodiscard]] bool RecordKeyInListOrder(TEntrySearch& s) {
    const int k = FirstProvedKey(s);
    if (k < 0 || IsOpenBefore(s, k)) return false;
    if (RecordMate(s, k)) {
        s.m_result.m_eCompletion = CompletionSoFar(s);
        return true;
    }
    return false;
}

// The thread's state starts afresh at the root of a search.
void ResetThreadStateAtRoot(TEntrySearch& s) {
    TSearchStatePlain& td = s.m_td;
    s.m_bLater = s.m_problem.m_bLaterPositionRun != 0;
    if (s.m_node.m_nMoves == s.m_node.m_nRootMoves && !s.m_bLater) s.m_data.m_State.Reset(true);
    td.m_pInitialNode = &s.m_node;
    td.m_bSearchInterrupted = 0;
    td.m_bNoRepetitionBooking = 0;
    // Only a mating move that a recording search of this call writes may be reported from here.
    td.m_RecordedMatingMove = TMove{};
}

// The register: cleared when asked, sized by the depth of the problem. The problem's lists of
// first moves start empty.
void PrepareRegister(TEntrySearch& s) {
    TChessProblem& problem = s.m_problem;
    s.m_pRegister = problem.EnsureTempRegister();
    s.m_bClearOption = Options().m_bClearRegisterOnStartSolving;
    if (s.m_pRegister) {
        if (s.m_bClearOption && s.m_bFreshRegister && KeepRegisterAllowsClear(problem)) {
            s.m_pRegister->Clear(0, false);
            problem.m_mateHints.Clear();
        }
        s.m_pRegister->SetHashSize(RegisterBucketCount(problem), true);
    }
    problem.m_vFirstMoves.clear();
    problem.m_vFirstMoveMarks.clear();
}

void SetRootPliesAndThread(TEntrySearch& s) {
    TSearchStatePlain& td = s.m_td;
    td.m_ucFirstRelaxationByte = 0;
    s.m_node.m_nMoves = std::uint16_t(s.m_nPlies);
    s.m_node.m_ucSearchType = s.m_ucFirstPass;
    // The run-control word is not reset here: the run's owner resets it between runs, before a
    // stop can be asked for, so a stop asked for while this thread starts is never lost.
    s.m_problem.Run().m_nFinishedThreads.store(0);
    td.m_nThreadNumber = 0;
    td.m_ucThreadBudget = 1;
}

// Precalculated coverage: while verified tables are in use the caller's decision for the node
// stands (the window makes it before the run); without them nothing is covered.
void DropCoverageWithoutTables(TEntrySearch& s) {
    if (!TableProbesEnabled(s.m_node)) s.m_node.m_shPositionTraits &= std::uint16_t(~0x800u);
}

// Hand-over of a known deep problem to the first-move threads. true: the call returns now.
[[nodiscard]] bool HandsOverKnownDeepProblem(TEntrySearch& s) {
    const TMoveList* const pSolutions = s.m_pSolutions;
    if (s.m_bMayHandOver && s.m_nPlies > 12 && (s.m_node.m_shPositionTraits & 0x20) && pSolutions &&
        pSolutions->m_moves.size() >= 4 && !(pSolutions->m_moves[0].m_promotion & 0x40)) {
        s.m_result.m_ucResult = kEntryHandOverDeep;
        return true;
    }
    return false;
}

void GenerateRootFirstMoves(TEntrySearch& s) {
    s.m_nCount = GenerateFirstMoves(s.m_node, s.m_nPlies, s.m_pMoves);
    s.m_bRoot = s.m_node.m_nMoves == s.m_node.m_nRootMoves;
}

void StartRunClocks(TEntrySearch& s) {
    if (s.m_bLater) return;
    TChessProblem& problem = s.m_problem;
    problem.Run().m_nRunStartTick.store(platform::GetTickCount64());
    problem.Run().m_nPassStartTick.store(problem.Run().m_nRunStartTick.load());
}

// The preparation orders the first moves (from six plies on; shorter searches take the plain
// order). The relaxation plan joins with its subsystem (no relaxation step is planned while none
// exists). A later position keeps the heuristics its run brought along and is ordered by the
// scorer of White's moves.
void OrderRootFirstMoves(TEntrySearch& s) {
    TChessboard& node = s.m_node;
    // Ordered as without tables: the passes take the first moves, and come to the first key, as
    // they do without tables on the disk.
    const TOrderWithoutTables withoutTables(node);
    if (s.m_nPlies >= 6 && !s.m_bLater) {
        // A root whose passes run on the road's budget: the order its searches without
        // heuristics take, before the heuristics are chosen.
        std::vector<TMove> vPlainOrder;
        if (s.m_bRoot && !s.m_bPrepareOnly && TakesOrderWithoutHeuristics(node)) {
            const TOrderingLayersHeldOff held;
            vPlainOrder = OrderFirstMovesWithoutHeuristics(node, s.m_nCount, s.m_pMoves);
        }
        // Moves the preparation proved to mate stay at the front of the list: the passes
        // search them first and report them like any key.
        int nProvenKeys = 0;
        s.m_nCount = PrepareFirstMoves(node, s.m_nCount, s.m_pMoves, &nProvenKeys);
        if (!vPlainOrder.empty() && node.Heur != 0) {
            s.m_vPlainOrder = IndicesInOrder(vPlainOrder, s.m_pMoves, s.m_nCount);
            s.m_bKeyInListOrder = IsSingleSolutionMode(s.m_problem) && !IsAllSolutionsMode(s.m_problem);
            for (int i = 0; i < s.m_nCount; ++i) s.m_aListPlace[std::size_t(i)] = std::uint16_t(i);
        }
    } else {
        if (!s.m_bLater) (void)DetectRootSpecialHeuristics(node);
        TRootProofProbeScope rootProbe(node);
        rootProbe.Run();
        if (s.m_bLater)
            OrderLaterRootByScorer(node, s.m_pMoves, s.m_nCount);
        else
            OrderFirstMovesChecksFirst(node, s.m_pMoves, s.m_nCount);
        rootProbe.PutProvenFirst(s.m_pMoves, s.m_nCount);
    }
}

// A run without heuristics (the brute-force phase) takes the plain search at once; otherwise the
// user may change the root's heuristics before its first moves are searched (a cancelled dialog
// stops the run).
void LetRunOrUserSetHeuristics(TEntrySearch& s) {
    TChessboard& node = s.m_node;
    TChessProblem& problem = s.m_problem;
    if (problem.Run().m_pRunOverride && problem.Run().m_pRunOverride->m_nNoHeuristics >= 1) {
        node.Heur = 0;
        node.HeurParams = 0;
        s.m_td.m_uHeldBackHeur = 0;
    }
    if (!s.m_bLater && problem.Run().m_fnHeuristicsDialog) {
        if (!problem.Run().m_fnHeuristicsDialog(problem, node))
            problem.RequestStop();
        else  // the sea snake's first moves as the dialog left them lead the list
            (void)PutSeaSnakeFirstMovesInFront(node, s.m_pMoves, s.m_nCount);
    }
}

// The planned passes: the relaxation's dry run counts the steps ahead (its time-dependent steps
// are counted when they are taken).
void PlanRootPasses(TEntrySearch& s) {
    TChessboard& node = s.m_node;
    const auto plan = CountRootRelaxationSteps(node);
    s.m_problem.Run().m_nProgressTotal =
        (s.m_td.m_bSecondPass ? 1u : 0u) + (node.Heur != 0 ? 1u : 0u) + (plan.first - plan.second);
    if (node.Heur == 0 && !s.m_bMayHandOver) node.m_ucSearchType = 2;
}

// The problem demands heuristics the detection did not find, or the caller asked for the
// preparation alone. true: the call returns now.
[[nodiscard]] bool EndsBeforeTheSearch(TEntrySearch& s) {
    if ((s.m_node.Heur & s.m_problem.m_nRequiredHeuristics) != s.m_problem.m_nRequiredHeuristics) {
        s.m_result.m_ucResult = kEntryMissingHeuristics;
        return true;
    }
    if (s.m_bPrepareOnly) {
        s.m_result.m_ucResult = kEntryPrepared;
        return true;
    }
    return false;
}

// The forcing-move hand-over to the first-move threads needs the few-answers marks of the
// preparation and the problem's hand-over byte; without the preparation no move is marked (the
// count is 0) and the search stays in this thread. true: the call returns now.
[[nodiscard]] bool HandsOverForcingMoves(TEntrySearch& s) {
    const std::uint8_t nFew = CountFewAnswerMoves(s.m_node, s.m_nCount, s.m_pMoves);
    if (s.m_nPlies > 13 && nFew > 1 && s.m_bMayHandOver && !s.m_td.m_bNoForcingMoveSplit) {
        s.m_result.m_ucResult = EntryHandOverOfMarked(nFew);
        return true;
    }
    return false;
}

void SetUpRootShortcuts(TEntrySearch& s) {
    TChessboard& node = s.m_node;
    TSearchStatePlain& td = s.m_td;
    s.m_problem.Run().m_nStartTick = platform::GetTickCount64();
    // A queen-rook pattern recorded by an earlier run of the shortcut on this thread puts
    // the queen's triangle moves first while the root still shows it.
    MoveZugzwangTriangleMovesToFront(node, s.m_pMoves, s.m_nCount);
    // The heuristics the passes search under, as the run's summary names them: none when a stop
    // cut the preparation short, as the detection then chose nothing a pass searched under (a
    // stop after it, a cancelled dialog among them, names the set).
    td.m_uRootHeur = s.m_bPreparationStopped ? 0 : node.Heur | td.m_uHeldBackHeur;
    td.m_ucRootEdgeForm = EdgeHeuristicForm(td.m_uRootHeur, td);
    // The preliminary pass of a long forced-mate problem widens the edge heuristic; the
    // relaxation gives the saved set back when the pass ends.
    (void)SwitchToKeepKingWithinExtEdge(node);
    td.m_MatingMove.m_from = 0;
    td.m_MatingMove.m_to = 0;
    // The diagonal-rook shortcut of long problems: its key is proved again below
    // before it is reported.
    if (s.m_nPlies > 20 && TryDiagonalRookShortcut(node, &s.m_shortcutKey)) s.m_bShortcutKey = true;
}

// The root of the run: its first moves ordered, its heuristics and passes planned, its
// pre-passes and shortcuts run. true: the call returns now.
[[nodiscard]] bool PrepareRootSearch(TEntrySearch& s) {
    StartRunClocks(s);
    OrderRootFirstMoves(s);
    s.m_bPreparationStopped = IsStoreBlockedByRunControl(s.m_node);
    LetRunOrUserSetHeuristics(s);
    PlanRootPasses(s);
    if (EndsBeforeTheSearch(s)) return true;
    // The single-queen-mate pre-pass: its mates go first; those the plain search proved
    // again are keys (recorded once the passes are set up).
    s.m_vQueenMateKeys = TryQueenMateSquaresAtRoot(s.m_node, s.m_pMoves, s.m_nCount, s.m_movesLog.On());
    if (HandsOverForcingMoves(s)) return true;
    SetUpRootShortcuts(s);
    return false;
}

// Searches of more than three plies prepare the root, or the heuristic parameters of a node
// below it. true: the call returns now.
[[nodiscard]] bool PrepareFirstMoveSearch(TEntrySearch& s) {
    if (s.m_nPlies <= 3) return false;
    if (s.m_bRoot) return PrepareRootSearch(s);
    s.m_node.HeurParams = ComputeHeurParams(s.m_node);
    return false;
}

// The order check of a regression run: White's first moves of the start position, in the
// order they are searched, against the order the problem expects (a mismatch stops the run).
void CheckExpectedFirstMoveOrder(TEntrySearch& s) {
    if (&s.m_node == s.m_problem.GetPosition() && !s.m_bLater)
        MatchExpectedSortWhiteMoves(s.m_problem, s.m_pMoves, std::uint8_t(std::min(s.m_nCount, 255)), &s.m_node);
}

// Every first move undecided; the pass counter, the one-colour mode, a fresh register and the
// root ply's list as the passes start with them.
void SetUpPasses(TEntrySearch& s) {
    TChessboard& node = s.m_node;
    TChessProblem& problem = s.m_problem;
    TSearchStatePlain& td = s.m_td;
    s.m_aResults.fill(kUndecided);
    s.m_nUndecided = s.m_nCount;
    const std::uint8_t ucPass = (s.m_bClearOption && s.m_bFreshRegister) ? s.m_ucFirstPass : 0;

    // A node below the run's start (or a later position of a game) that qualifies is searched
    // in a one-colour mode by the passes under special heuristics, Black's bishop lifted.
    if (node.Heur & SH_ONECOLORPLAYPOSSIBLE) {
        s.m_lifted.m_nSquare = SwitchOnOneColourMode(node, s.m_bLater);
        s.m_lifted.m_ucMode = node.OneColorPlayState();
    }

    // A fresh register for this search.
    if (s.m_bFreshRegister && s.m_pRegister && KeepRegisterAllowsClear(problem)) {
        s.m_pRegister->Clear(0, false);
        s.m_pRegister->SetHashSize(RegisterBucketCount(problem), true);
    }

    // The root ply's list.
    td.m_aucPlyMoveCount[std::size_t(s.m_nPlies)] = std::uint8_t(std::min(s.m_nCount, 255));
    td.m_apPlyMoveList[std::size_t(s.m_nPlies)] = s.m_pMoves;
    if (!s.m_bLater) problem.Run().m_nProgressFactor = std::uint8_t(std::min(s.m_nCount, 255));
    s.m_bShowProgress = s.m_bRoot && !s.m_bLater;
    if (s.m_bShowProgress) problem.Run().m_nRootFirstMoves.store(std::uint32_t(s.m_nCount), std::memory_order_relaxed);

    // The pass counter.
    if (!(ucPass == 1 && node.Heur == 0 && node.m_ucSearchType == 2)) node.m_ucSearchType = ucPass;
}

// The single-queen-mate keys are proved already: recorded, and not searched by the passes.
// true: the call returns now.
[[nodiscard]] bool RecordQueenMateKeys(TEntrySearch& s) {
    for (const TMove& key : s.m_vQueenMateKeys) {
        const int nKey = FindFirstMove(s, key);
        if (nKey >= s.m_nCount || s.m_aResults[std::size_t(nKey)] == RESULT_MATE) continue;
        s.m_aResults[std::size_t(nKey)] = RESULT_MATE;
        CountDecided(s);
        --s.m_nUndecided;
        if (s.m_movesLog.On()) LogText(s.m_node, "key of the single-queen mate proved");
        if (RecordMate(s, nKey)) {
            s.m_result.m_eCompletion = TSearchCompletion::Complete;
            return true;
        }
    }
    return false;
}

// The shortcut's key counts once the plain search proves it; otherwise the passes decide it.
// true: the call returns now.
[[nodiscard]] bool ProveShortcutKey(TEntrySearch& s) {
    if (!s.m_bShortcutKey) return false;
    const int nKey = FindFirstMove(s, s.m_shortcutKey);
    if (nKey >= s.m_nCount) return false;
    s.m_aResults[std::size_t(nKey)] = RESULT_MATE;
    ConfirmWithoutHeuristics(s, nKey, true);
    if (IsVerdict(s.m_aResults[std::size_t(nKey)])) {
        CountDecided(s);
        --s.m_nUndecided;
    }
    if (s.m_aResults[std::size_t(nKey)] == RESULT_MATE) {
        if (s.m_movesLog.On()) LogText(s.m_node, "key of the diagonal-rook shortcut proved");
        if (RecordMate(s, nKey)) {
            s.m_result.m_eCompletion = CompletionSoFar(s);
            return true;
        }
    }
    return false;
}

// The heuristics are relaxed one step and the pass runs again; once nothing is left to relax (or
// relaxation is off) the pass without them follows. Returns the relaxation's answer (0: none).
[[nodiscard]] std::uint8_t RelaxOrDropRootHeuristics(TEntrySearch& s) {
    TChessboard& node = s.m_node;
    std::uint8_t ucRelaxed = 0;
    if (s.m_ucFirstPass != 2 && s.m_nPlies > 1 && !s.m_bHeuristicsDone &&
        (IsAllSolutionsMode(s.m_problem) || !s.m_pSolutions || s.m_pSolutions->m_moves.empty()))
        ucRelaxed = TryRelaxRootHeuristics(node);
    if (s.m_bHeuristicsDone) {
        RelaxRootHeuristicsToTheEnd(node);
    } else if (ucRelaxed != 0) {
        node.m_ucSearchType = 1;
        if (ucRelaxed == 255 && s.m_bShowProgress) ++s.m_problem.Run().m_nProgressTotal;
    } else {
        node.Heur = 0;
        node.HeurParams = 0;
    }
    return ucRelaxed;
}

// Only a key is final under heuristics: a "no mate" there may come from a refused Black reply
// alone. Every first move not proved a key is searched again.
void ReopenFirstMovesNotProved(TEntrySearch& s) {
    s.m_nUndecided = 0;
    for (int i = 0; i < s.m_nCount; ++i) {
        if (s.m_aResults[std::size_t(i)] == RESULT_MATE || s.m_aPlainDone[std::size_t(i)]) continue;
        // A move the heuristics refused is tried again: the pass ahead may make it.
        if (s.m_aResults[std::size_t(i)] != kRefused) s.m_aResults[std::size_t(i)] = kUndecided;
        ++s.m_nUndecided;
    }
}

// The pass after one under heuristics: the doubtful results of that pass go, and the heuristics
// are relaxed or dropped. false: the passes end (no exhaustive pass can follow).
[[nodiscard]] bool LeaveHeuristicPass(TEntrySearch& s) {
    TChessboard& node = s.m_node;
    if (s.m_pRegister) s.m_pRegister->RemoveDoubtful(node.Heur, node.HeurParams);
    const std::uint8_t ucRelaxed = RelaxOrDropRootHeuristics(s);
    ReopenFirstMovesNotProved(s);
    // Without the pass that has no heuristics, no answer but a key is exhaustive.
    if (ucRelaxed == 0 && !s.m_td.m_bSecondPass) {
        s.m_bStopped = true;
        return false;
    }
    return true;
}

// The next open first move for the search without heuristics: the first of the road's order
// without them (list order without it); m_nCount when none is open.
[[nodiscard]] int NextMoveWithoutHeuristics(const TEntrySearch& s) noexcept {
    const bool bOrdered = s.m_vPlainOrder.size() == std::size_t(s.m_nCount);
    for (int k = 0; k < s.m_nCount; ++k) {
        const int j = bOrdered ? s.m_vPlainOrder[std::size_t(k)] : k;
        if (!IsVerdict(s.m_aResults[std::size_t(j)]) && !s.m_aPlainDone[std::size_t(j)] && !IsAfterWaitingKey(s, j))
            return j;
    }
    return s.m_nCount;
}

// The pass without heuristics after those under them takes the first moves in the road's order
// without them: the list (with each move's answer so far) is put in that order once.
void TakeOrderWithoutHeuristics(TEntrySearch& s) {
    if (s.m_vPlainOrder.size() != std::size_t(s.m_nCount)) return;
    const std::array<TMove, kMaxFirstMoves + 1> aMoves = s.m_aMoves;
    const std::array<std::uint8_t, kMaxFirstMoves + 1> aResults = s.m_aResults;
    const std::array<bool, kMaxFirstMoves + 1> aPlainDone = s.m_aPlainDone;
    const std::array<std::uint16_t, kMaxFirstMoves + 1> aListPlace = s.m_aListPlace;
    for (int i = 0; i < s.m_nCount; ++i) {
        const std::size_t k = std::size_t(s.m_vPlainOrder[std::size_t(i)]);
        s.m_aMoves[std::size_t(i)] = aMoves[k];
        s.m_aResults[std::size_t(i)] = aResults[k];
        s.m_aPlainDone[std::size_t(i)] = aPlainDone[k];
        s.m_aListPlace[std::size_t(i)] = aListPlace[k];
    }
    s.m_vPlainOrder.clear();
}

// The start of one pass. false: the passes end.
[[nodiscard]] bool StartPass(TEntrySearch& s) {
    TChessboard& node = s.m_node;
    if (s.m_ucFirstPass == 2 && node.m_ucSearchType == 1) node.m_ucSearchType = 2;
    if (node.m_ucSearchType == 2) s.m_lifted.PutBack();
    if (node.m_ucSearchType == 2 && node.Heur != 0 && !LeaveHeuristicPass(s)) return false;
    if (node.m_ucSearchType == 2) TakeOrderWithoutHeuristics(s);
    if (node.Heur != 0 && s.m_pRegister) s.m_pRegister->KeepSubRegister(node.Heur, node.HeurParams);
    if (s.m_nUndecided == 0) return false;
    if (node.m_ucSearchType != 0) s.m_nUndecided = 0;
    if (s.m_bShowProgress) s.m_problem.Run().m_nPassStartTick.store(platform::GetTickCount64());
    ++s.m_nPassesStarted;
    return true;
}

// Run control between first moves: waits out a pause, applies a switch (which may move the
// first moves and the index i), and ends the pass on a stop. true: the pass ends.
[[nodiscard]] bool FollowRunControl(TEntrySearch& s, int& i) {
    TChessProblem& problem = s.m_problem;
    TMove* const pMoves = s.m_pMoves;
    const int nCount = s.m_nCount;
    for (;;) {
        const TRunStateValue v = problem.Run().m_RunControl.Load();
        if (!v.Concerns(s.m_td.m_nThreadNumber) || v.m_eState == RunState::Run) return false;
        if (v.m_eState == RunState::Stop) {
            s.m_bStopped = true;
            return true;
        }
        if (v.m_eState == RunState::Switch) {
            const TSwitchRequest req = problem.Run().m_RunControl.GetSwitchRequest();
            if (req.m_nMode != 0 && i > 0) {
                // Each move keeps what is known of it.
                if (req.m_nMode == 1) {
                    std::swap(pMoves[i - 1], pMoves[i]);
                    std::swap(s.m_aResults[std::size_t(i - 1)], s.m_aResults[std::size_t(i)]);
                    std::swap(s.m_aPlainDone[std::size_t(i - 1)], s.m_aPlainDone[std::size_t(i)]);
                    std::swap(s.m_aListPlace[std::size_t(i - 1)], s.m_aListPlace[std::size_t(i)]);
                } else {
                    std::rotate(pMoves + i - 1, pMoves + i, pMoves + nCount);
                    std::rotate(s.m_aResults.begin() + i - 1, s.m_aResults.begin() + i, s.m_aResults.begin() + nCount);
                    std::rotate(s.m_aPlainDone.begin() + i - 1, s.m_aPlainDone.begin() + i, s.m_aPlainDone.begin() + nCount);
                    std::rotate(s.m_aListPlace.begin() + i - 1, s.m_aListPlace.begin() + i, s.m_aListPlace.begin() + nCount);
                }
                --i;
            }
            // The switch ends under the selector it was asked with: one asked for all
            // threads would otherwise stay in force and be applied again and again.
            problem.Run().m_RunControl.FinishSwitch(req.m_nThread);
            const int nFrom = i;
            if (req.m_nArgument == 0) {
                const TMove want = std::bit_cast<TMove>(req.m_nMove);
                for (int j = i + 1; j < nCount; ++j)
                    if (IsSameMove(pMoves[j], want)) {
                        i = j;
                        break;
                    }
            } else if (req.m_nArgument >= 2) {
                i = std::min(i + req.m_nArgument - 1, nCount - 1);
            }
            // The moves jumped over stay open: the passes after this one, and the plain search of
            // open moves after the last, still answer them.
            for (int j = nFrom; j < i; ++j)
                if (std::int8_t(s.m_aResults[std::size_t(j)]) < 0 && s.m_aResults[std::size_t(j)] != kRefused) ++s.m_nUndecided;
            continue;
        }
        platform::SleepMs(100);  // pause
    }
}

// The passes of the run's plan a first move searched in the pass at hand went through: the
// passes begun so far, or every pass once the pass without heuristics searches it.
[[nodiscard]] int PassesOfShare(const TEntrySearch& s) noexcept {
    return s.m_node.m_ucSearchType == 2 ? TEngineRun::kShareMoveDecided : s.m_nPassesStarted;
}

// The move loop's bookkeeping of the first move at index i, made on child: the display, the
// thread's first move and the root ply's slot, the moves log.
void BookFirstMove(TEntrySearch& s, TChessboard& child, int i) {
    TSearchStatePlain& td = s.m_td;
    if (s.m_bShowProgress) s.m_problem.Run().m_nSearchedFirstMove.store(PackMove(s.m_pMoves[i]), std::memory_order_relaxed);
    td.m_FirstMove = s.m_pMoves[i];
    td.m_aucPlyMoveSlot[std::size_t(s.m_nPlies)] = std::uint8_t(i);
    td.m_aucPlyMoveIndex[std::size_t(s.m_nPlies)] = std::uint8_t(i);
    if (s.m_movesLog.On()) LogMove(child);
}

// The answer of this pass for the first move at index i, made on child.
[[nodiscard]] std::uint8_t SearchFirstMoveInPass(TEntrySearch& s, TChessboard& child, int i) {
    TChessboard& node = s.m_node;
    if (node.m_ucSearchType != 0 && UsesForcedMateWorker(node, 3)) {
        // The forced-mate pass: the worker loop's 1 is a key under the pass's heuristics
        // (confirmed below without them); its 0 leaves the move open.
        return RunForcedMateWorker(node, s.m_pMoves[i], i, s.m_movesLog.On());
    }
    if (node.m_ucSearchType != 0 || s.m_nPlies <= 1) {
        // A later position's first move may open the one-colour mode itself.
        if (node.m_ucSearchType == 1 && s.m_bLater && (child.Heur & SH_ONECOLORPLAYPOSSIBLE))
            (void)SwitchOnOneColourMode(child, true);
        if (child.Heur & SH_SEASNAKE) ClearKeyFigureAndForcedMateHeuristics(child);
        return SearchFirstMoveReplies(child, s.m_movesLog.On());
    }
    return QuickPassProvesMate(child) ? RESULT_MATE : kUndecided;
}

// A key of a pass: its heuristics kept for the dialog, the key recorded. true: the call returns
// now.
[[nodiscard]] bool RecordPassKey(TEntrySearch& s, int i) {
    TChessboard& node = s.m_node;
    if (s.m_bKeyInListOrder) {
        // A key of the pass without heuristics waits for the moves before it; one of a pass under
        // them ends the run at once, as the first key proved in the list's order.
        const bool bWithout = node.m_ucSearchType == 2 && node.Heur == 0;
        i = FirstProvedKey(s);
        if (bWithout && IsOpenBefore(s, i)) return false;
    }
    if (node.m_ucSearchType != 0 && s.m_bRoot) {
        // The dialog shows the position with Black's bishop, lifted or not.
        TChessboard shown = node;
        if (s.m_lifted.m_nSquare >= 0) shown.m_board[s.m_lifted.m_nSquare] = BLACK_BISHOP;
        s.m_problem.StoreHeuristicsSnapshot(shown);
    }
    if (RecordMate(s, i)) {
        s.m_result.m_eCompletion = CompletionSoFar(s);
        return true;
    }
    if (s.m_bRoot && !s.m_bLater && node.m_ucSearchType == 1 && node.Heur != 0 && s.m_td.m_bSecondPass &&
        IsAllSolutionsMode(s.m_problem))
        s.m_bHeuristicsDone = true;
    return false;
}

// The thread's nesting counts as the root holds them: a search given up from deep inside is
// left at the root's counts whatever it had entered.
struct TNestingAtRoot {
    explicit TNestingAtRoot(const TSearchStatePlain& td)
        : m_nSpecial(td.m_nSpecialHeuristicsCheckNesting), m_nQuicker(td.m_nQuickerMateNesting),
          m_nShortening(td.m_nQuickerMateShortening), m_nExtra(td.m_nQuickerMateExtraMoves),
          m_nScorer(td.m_nWhiteScorerNesting), m_nProbe(td.m_nReplyProbeNesting) {}
    void PutBack(TSearchStatePlain& td) const {
        td.m_nSpecialHeuristicsCheckNesting = m_nSpecial;
        td.m_nQuickerMateNesting = m_nQuicker;
        td.m_nQuickerMateShortening = m_nShortening;
        td.m_nQuickerMateExtraMoves = m_nExtra;
        td.m_nWhiteScorerNesting = m_nScorer;
        td.m_nReplyProbeNesting = m_nProbe;
    }
    std::uint8_t m_nSpecial, m_nQuicker;
    std::int16_t m_nShortening, m_nExtra;
    std::uint8_t m_nScorer, m_nProbe;
};

// A search that returned interrupted while the user's switch at the root is in force for this
// thread (and nothing stops it): the move in hand was given up for the switch.
[[nodiscard]] bool IsGivenUpForRootSwitch(const TEntrySearch& s) {
    if (!s.m_bRoot || !s.m_td.m_bRootSwitchGivesUp) return false;
    if (s.m_node.m_pSearchData->m_State.m_ucStopFlag.load(std::memory_order_relaxed) >= 2) return false;
    return s.m_problem.Run().m_RunControl.StateFor(s.m_td.m_nThreadNumber) == RunState::Switch;
}

// The default road's budget: a run of the root whose passes under heuristics are followed by
// the pass without them shares its work between them (the preparation counts with the passes
// under heuristics). A run of the first-move threads brings its own.
void StartEntryRoadBudget(TEntrySearch& s) {
    TEngineRun& run = s.m_problem.Run();
    if (!s.m_bRoot || s.m_bPrepareOnly || !s.m_td.m_bSecondPass || !IsRoadBudgetRoot(s.m_node, s.m_problem)) return;
    if (!IsRoadBudgetOn(run)) {
        StartRoadBudget(run, 1, AreOrderingLayersInUse());
        s.m_roadBudget.m_pRun = &run;
    }
    s.m_bRoadBudget = true;
    BookRoadWork(run, s.m_td, false);
}

// A pass whose searches the budget may give up: one under heuristics, or the pass without them
// ordered by the road's layers (the plain road's order stands for the search without them).
[[nodiscard]] bool UnderRoadBudget(const TEntrySearch& s) noexcept {
    const TChessboard& node = s.m_node;
    return s.m_bRoadBudget && (node.m_ucSearchType == 1 ||
                               (node.m_ucSearchType == 2 && node.Heur == 0 && AreOrderingLayersInUse()));
}

// The search of the first move at index j without heuristics, to its verdict, as the pass
// without them searches it (a repetition-bound answer once more without booking repetitions; what
// stays undecided then is no key); kUndecided when the budget gave it up (bGivenUp) or a stop
// came. The root's bishop is back on the board meanwhile.
[[nodiscard]] std::uint8_t PlainVerdictOfFirstMove(TEntrySearch& s, int j, bool& bGivenUp) {
    TChessboard& node = s.m_node;
    TLiftedBishop& lifted = s.m_lifted;
    const int nLifted = lifted.m_nSquare;
    lifted.PutBack();
    s.m_td.m_FirstMove = s.m_pMoves[j];
    // Ordered as the plain road orders: the budget's measure of the search without heuristics.
    const TOrderingLayersHeldOff held;
    BeginBudgetedSearch(node, true);
    std::uint8_t r = ProveFirstMoveWithoutHeuristics(node, s.m_pMoves[j], s.m_movesLog.On());
    bGivenUp = EndBudgetedSearch(node);
    if (!IsVerdict(r) && !bGivenUp && !s.m_td.m_bSearchInterrupted) {
        const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
        const std::uint8_t ucType = node.m_ucSearchType;
        node.Heur = 0;
        node.HeurParams = 0;
        node.m_ucSearchType = 2;
        r = SearchUndecidedFirstMoveAgain(node, s.m_pMoves[j], j, s.m_movesLog.On());
        node.Heur = uHeur;
        node.HeurParams = uParams;
        node.m_ucSearchType = ucType;
    }
    if (nLifted >= 0) {
        LiftBishopForOneColourMode(node, nLifted, lifted.m_ucMode);
        lifted.m_nSquare = nLifted;
    }
    if (bGivenUp || s.m_td.m_bSearchInterrupted) return kUndecided;
    return IsVerdict(r) ? r : RESULT_NO_MATE;
}

// While the searches under heuristics wait for the budget, the open first moves are searched
// without them in the road's order without them, each to its final verdict or until the budget
// gives the search up (i: the move the pass is at; the moves before it were counted open in this
// pass). Return: a key that ends the call, the end of the pass (a stop, or all keys wanted and one
// proved), else Next.
[[nodiscard]] TFirstMoveStep CatchUpWithoutHeuristics(TEntrySearch& s, int i) {
    TEngineRun& run = s.m_problem.Run();
    while (HeuristicsAwaitPlainWork(run, s.m_td)) {
        const int j = NextMoveWithoutHeuristics(s);
        if (j >= s.m_nCount) break;
        if (s.m_bShowProgress) run.m_nSearchedFirstMove.store(PackMove(s.m_pMoves[j]), std::memory_order_relaxed);
        bool bGivenUp = false;
        const std::uint8_t r = PlainVerdictOfFirstMove(s, j, bGivenUp);
        if (bGivenUp) break;  // the passes under heuristics go on; the move stays open
        if (s.m_td.m_bSearchInterrupted) {
            s.m_bStopped = true;
            return TFirstMoveStep::EndPass;
        }
        if (j < i) --s.m_nUndecided;
        s.m_aResults[std::size_t(j)] = r;
        s.m_aPlainDone[std::size_t(j)] = true;
        CountDecided(s);
        if (s.m_bKeyInListOrder) {
            if (RecordKeyInListOrder(s)) return TFirstMoveStep::Return;
            continue;
        }
        if (r != RESULT_MATE) continue;
        if (s.m_movesLog.On()) LogText(s.m_node, "key proved without heuristics while the passes under them waited");
        if (RecordMate(s, j)) {
            s.m_result.m_eCompletion = CompletionSoFar(s);
            return TFirstMoveStep::Return;
        }
        // All keys wanted: the passes under heuristics were for a key soon (the pass without them
        // goes on with its open moves).
        if (!s.m_bLater && IsAllSolutionsMode(s.m_problem) && s.m_node.m_ucSearchType != 2) {
            s.m_bHeuristicsDone = true;
            return TFirstMoveStep::EndPass;
        }
    }
    return TFirstMoveStep::Next;
}

// The first move at index i in the pass under way.
[[nodiscard]] TFirstMoveStep SearchOneFirstMove(TEntrySearch& s, int i) {
    TChessboard& node = s.m_node;
    TChessProblem& problem = s.m_problem;
    TSearchStatePlain& td = s.m_td;
    std::uint8_t& ucResult = s.m_aResults[std::size_t(i)];
    if (IsVerdict(ucResult)) return TFirstMoveStep::Next;
    if (node.m_ucSearchType == 2 && node.Heur == 0 && IsAfterWaitingKey(s, i)) {
        ++s.m_nUndecided;
        return TFirstMoveStep::Next;
    }
    // Under the zugzwang heuristic only the moves into the named positions are searched;
    // the others stay open for the passes after this one.
    if (IsOutsideZugzwangReturnMoves(node, s.m_pMoves[i]) && !UsesForcedMateWorker(node, 3)) {
        ++s.m_nUndecided;
        return TFirstMoveStep::Next;
    }

    TChessboard& child = PrepareChild(node);
    TMove move = s.m_pMoves[i];
    if (!MakeWhiteMove(child, move)) {
        if (ucResult != kRefused) CountDecided(s);
        ucResult = kRefused;
        ++s.m_nUndecided;
        if (node.m_ucSearchType != 0) CountProgress(problem, i, PassesOfShare(s), node.Heur == 0);
        return TFirstMoveStep::Next;
    }
    BookFirstMove(s, child, i);
    const TNestingAtRoot nesting(td);
    const bool bBudgeted = UnderRoadBudget(s);
    if (bBudgeted) BeginBudgetedSearch(node, false);
    ucResult = SearchFirstMoveInPass(s, child, i);
    if (bBudgeted && EndBudgetedSearch(node)) {
        // The budget gave the search up: no verdict; the move is searched again once the search
        // without heuristics has caught up.
        nesting.PutBack(td);
        ucResult = kUndecided;
        return TFirstMoveStep::Again;
    }
    if (td.m_bSearchInterrupted && IsGivenUpForRootSwitch(s)) {
        // The user's switch gave the move up: no verdict, so it stays open (searched again in a
        // later pass, or once more as plain chess after the last one), and the loop goes on as
        // the request says.
        td.m_bSearchInterrupted = 0;
        nesting.PutBack(td);
        ucResult = kUndecided;
    } else if (td.m_bSearchInterrupted) {
        // The answer of an interrupted search is no verdict.
        ucResult = kUndecided;
        s.m_bStopped = true;
    }
    ConfirmWithoutHeuristics(s, i);
    if (IsVerdict(ucResult)) CountDecided(s);
    if (ucResult == RESULT_MATE && RecordPassKey(s, i)) return TFirstMoveStep::Return;
    if (node.m_ucSearchType != 0) CountProgress(problem, i, PassesOfShare(s), IsVerdict(ucResult));
    if (!IsVerdict(ucResult)) ++s.m_nUndecided;
    if (s.m_pSolutions) {
        if (const TProgressLineCallback fn = ProgressLineCallback.load(std::memory_order_acquire)) fn(&node, nullptr);
        td.m_nLastProgressTick = platform::GetTickCount64();
    }
    if (s.m_bFirstMoveUnderHeuristics && node.m_ucSearchType == 1) s.m_bHeuristicsDone = true;
    if (s.m_bStopped || (s.m_bHeuristicsDone && node.m_ucSearchType == 1)) return TFirstMoveStep::EndPass;
    return TFirstMoveStep::Next;
}

// The move loop of one pass. true: the call returns now.
[[nodiscard]] bool SearchFirstMovesOfPass(TEntrySearch& s) {
    // The root's first moves are the user's to steer: a switch there gives up the one in hand.
    struct TGiveUpOnSwitch {
        TSearchStatePlain& m_td;
        TGiveUpOnSwitch(TSearchStatePlain& td, bool bOn) : m_td(td) { m_td.m_bRootSwitchGivesUp = bOn ? 1 : 0; }
        ~TGiveUpOnSwitch() { m_td.m_bRootSwitchGivesUp = 0; }
    } giveUp(s.m_td, s.m_bRoot);
    for (int i = 0; i < s.m_nCount; ++i) {
        if (FollowRunControl(s, i)) break;
        if (UnderRoadBudget(s)) {
            const TFirstMoveStep eCatchUp = CatchUpWithoutHeuristics(s, i);
            if (eCatchUp == TFirstMoveStep::Return) return true;
            if (eCatchUp == TFirstMoveStep::EndPass) break;
        }
        const TFirstMoveStep eStep = SearchOneFirstMove(s, i);
        if (eStep == TFirstMoveStep::Return) return true;
        if (eStep == TFirstMoveStep::EndPass) break;
        if (eStep == TFirstMoveStep::Again) --i;
        // A refutation without heuristics may free the key that waited for it.
        if (s.m_bKeyInListOrder && s.m_node.m_ucSearchType == 2 && s.m_node.Heur == 0 && RecordKeyInListOrder(s))
            return true;
    }
    return false;
}

// The end of one pass. false: the passes end.
[[nodiscard]] bool FinishPass(TEntrySearch& s) {
    TChessboard& node = s.m_node;
    if (s.m_problem.Run().m_RunControl.Load().m_eState == RunState::Switch) s.m_problem.Run().m_RunControl.ClearSwitchRequest();
    if (s.m_bStopped) return false;
    // All keys wanted in a short search (up to mate in six): the first pass under heuristics
    // ran over every first move without a key. A relaxed pass could only give a key the pass
    // without heuristics proves anyway, and its "no mate" would be no more final: that pass
    // follows at once. Longer searches keep their relaxed passes, whose mates the register
    // keeps for a plain pass that may not end in time.
    if (s.m_bRoot && !s.m_bLater && s.m_nPlies < kShortSearchPlies && node.m_ucSearchType == 1 && node.Heur != 0 &&
        s.m_td.m_bSecondPass && IsAllSolutionsMode(s.m_problem))
        s.m_bHeuristicsDone = true;
    ++node.m_ucSearchType;
    return true;
}

// The passes: under the special heuristics, relaxed step by step, then without them.
// true: the call returns now.
[[nodiscard]] bool RunPasses(TEntrySearch& s) {
    TChessboard& node = s.m_node;
    // All keys wanted in a short search: a key of the passes under heuristics counts only once a
    // search without them proves it again, and their "no mate" is never final, so the pass without
    // heuristics repeats all their work. The pass under them takes the first move searched alone
    // (the preparation's likeliest key: a key soon where it is one), and the pass without
    // heuristics follows. The first-move threads keep a share of their workers on it alike.
    s.m_bFirstMoveUnderHeuristics = s.m_bRoot && !s.m_bLater && s.m_nPlies < kShortSearchPlies && node.Heur != 0 &&
                                    s.m_td.m_bSecondPass && IsAllSolutionsMode(s.m_problem);
    StartEntryRoadBudget(s);
    while (node.m_ucSearchType <= 2) {
        if (!StartPass(s)) break;
        if (SearchFirstMovesOfPass(s)) return true;
        if (!FinishPass(s)) break;
    }
    return false;
}

// A first move left doubtful or repetition-bound by the last pass is neither a key nor
// refuted. Such answers come from lines that repeat a position of the line above (or from
// heuristics): search those moves once more as plain chess, without booking repetitions, so
// that "no key" and "all keys" rest on exhaustive answers. true: the call returns now.
[[nodiscard]] bool SearchUndecidedFirstMovesAgain(TEntrySearch& s) {
    TChessboard& node = s.m_node;
    if (s.m_bStopped || node.m_ucSearchType < 2 || node.Heur != 0) return false;
    for (int i = 0; i < s.m_nCount; ++i) {
        if (IsVerdict(s.m_aResults[std::size_t(i)]) || s.m_aResults[std::size_t(i)] == kRefused) continue;
        if (IsAfterWaitingKey(s, i)) continue;
        if (PollRunStop(node)) {
            s.m_bStopped = true;
            break;
        }
        if (s.m_bShowProgress)
            s.m_problem.Run().m_nSearchedFirstMove.store(PackMove(s.m_pMoves[i]), std::memory_order_relaxed);
        s.m_aResults[std::size_t(i)] = SearchUndecidedFirstMoveAgain(node, s.m_pMoves[i], i, s.m_movesLog.On());
        if (s.m_td.m_bSearchInterrupted) {
            s.m_bStopped = true;
            break;
        }
        CountDecided(s);
        if (s.m_bKeyInListOrder) {
            if (RecordKeyInListOrder(s)) return true;
        } else if (s.m_aResults[std::size_t(i)] == RESULT_MATE && RecordMate(s, i)) {
            return true;
        }
    }
    return false;
}

void FinishEntry(TEntrySearch& s) {
    TChessboard& node = s.m_node;
    TChessProblem& problem = s.m_problem;
    if (node.m_ucSearchType > 2) node.m_ucSearchType = 2;
    // A key that waited for moves a stop left open is a key all the same.
    if (s.m_bKeyInListOrder && s.m_pSolutions && s.m_pSolutions->m_moves.empty())
        if (const int k = FirstProvedKey(s); k >= 0) (void)RecordMate(s, k);
    if (s.m_bReportEnd && problem.Run().m_fnSolutions) {
        const TMove first = s.m_pSolutions && !s.m_pSolutions->m_moves.empty() ? s.m_pSolutions->m_moves.front() : TMove{};
        problem.Run().m_fnSolutions(PackMove(first), nullptr, std::uint32_t(problem.m_nId), nullptr);
    }
    // A stop that ended the passes, or an undecided first move left by the last pass, means
    // that not every first move was refuted: the search is incomplete.
    if (s.m_bStopped || IsStoreBlockedByRunControl(node)) s.m_result.m_eCompletion = TSearchCompletion::Stopped;
}

}  // namespace

TFindMateEntryResult FindMateEntry(TChessboard* pNode, std::int32_t nPlies, TMoveList* pSolutions,
                                   const TFindMateEntryOptions& options) {
    TChessboard& node = *pNode;
    TSearchThreadData& data = *node.m_pSearchData;
    TRootCounters counters;
    // The counts this search keeps back reach the problem's counter on every way out.
    struct TNodeCountFlush {
        TChessboard& m_node;
        ~TNodeCountFlush() { FlushNodeCount(m_node); }
    } flushCounts{node};
    const TMovesLogCharge movesLog(data, Options().m_bLogMoves && !node.m_pProblem->m_bNoMovesLog);
    // Declared last: the node gets its bishop back before the log closes and the counts flush.
    TEntrySearch s(node, data, movesLog, nPlies, pSolutions, options.m_bMayHandOver, options.m_bFreshRegister,
                   options.m_bPrepareOnly, options.m_bReportEnd, options.m_ucFirstPass);

    ResetThreadStateAtRoot(s);
    // The thread's clock for the budget starts with the preparation (a run of the first-move
    // threads keeps the clocks it started).
    if (!IsRoadBudgetOn(s.m_problem.Run())) MarkRoadWork(s.m_td);
    PrepareRegister(s);
    SetRootPliesAndThread(s);
    DropCoverageWithoutTables(s);
    if (HandsOverKnownDeepProblem(s)) return s.m_result;
    GenerateRootFirstMoves(s);
    if (PrepareFirstMoveSearch(s)) return s.m_result;
    CheckExpectedFirstMoveOrder(s);
    SetUpPasses(s);
    if (RecordQueenMateKeys(s)) return s.m_result;
    if (ProveShortcutKey(s)) return s.m_result;
    if (RunPasses(s)) return s.m_result;
    if (SearchUndecidedFirstMovesAgain(s)) return s.m_result;
    FinishEntry(s);
    return s.m_result;
}

std::uint32_t RegisterBucketCount(const TChessProblem& problem) noexcept {
    const TChessboard* pRootPosition = problem.GetPosition();
    const int nRootPlies = pRootPosition ? pRootPosition->m_nRootMoves : problem.m_nPlies;
    const std::uint32_t nDepthCount =
        TChessProblem::BucketsForPlies(nRootPlies, RegisterSettings().m_nTempRegMemoryLimitMB.load());
    return nRootPlies >= 7 ? std::max<std::uint32_t>(0x80000, nDepthCount) : nDepthCount;
}

}  // namespace tarnwick
