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
#include "engine/search/main/heur_params.h"
#include "engine/search/main/move_lists.h"
#include "engine/search/node/node_predicates.h"
#include "engine/search/run/moves_logger.h"
#include "engine/search/modes/one_colour_mode.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/run/progress.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/run/run_poll.h"
#include "engine/search/main/search_thread_data.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/root_shortcuts.h"
#include "engine/search/shortcuts/single_queen_mate.h"
#include "engine/search/stores/table_coverage.h"
#include "engine/search/run/run_control.h"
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
    if (!problem.m_fnSolutions) return;
    const std::uint8_t ucMover = node.m_board[move.m_from & 63];
    const bool bCapture = node.m_board[move.m_to & 63] != EMPTY;
    const std::string sText = MoveToText(move, ucMover, bCapture);
    problem.m_fnSolutions(PackMove(move), sText.c_str(), std::uint32_t(problem.m_nId),
                          bWithDescription ? problem.m_sDescription.c_str() : nullptr);
}


[[nodiscard]] bool KeepRegisterAllowsClear(const TChessProblem& problem) noexcept {
    return problem.m_pRunOverride == nullptr || problem.m_pRunOverride->m_nClearRegister != 0;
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

TFindMateEntryResult FindMateEntry(TChessboard* pNode, std::int32_t nPlies, TMoveList* pSolutions, bool,
                                   bool bMayHandOver, bool bFreshRegister, bool bPrepareOnly, bool bReportEnd,
                                   std::uint8_t ucFirstPass) {
    TChessboard& node = *pNode;
    TChessProblem& problem = *node.m_pProblem;
    TSearchThreadData& data = *node.m_pSearchData;
    TSearchStatePlain& td = data.m_State.m_Plain;
    TRootCounters counters;
    // The counts this search keeps back reach the problem's counter on every way out.
    struct TNodeCountFlush {
        TChessboard& m_node;
        ~TNodeCountFlush() { FlushNodeCount(m_node); }
    } flushCounts{node};
    TFindMateEntryResult result;
    const TMovesLogCharge movesLog(data, Options().m_bLogMoves);
    auto SearchBlackNode = [&](TChessboard& child) -> TSearchResult { return SearchFirstMoveReplies(child, movesLog.On()); };

    // 1. The thread's state starts afresh at the root of a search.
    const bool bLater = problem.m_bLaterPositionRun != 0;
    if (node.m_nMoves == node.m_nRootMoves && !bLater) data.m_State.Reset(true);
    td.m_pInitialNode = &node;
    td.m_bSearchInterrupted = 0;
    td.m_bNoRepetitionBooking = 0;
    // Only a mating move that a recording search of this call writes may be reported from here.
    td.m_RecordedMatingMove = TMove{};

    // 2, 3. The register: cleared when asked, sized by the depth of the problem.
    TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister();
    const bool bClearOption = Options().m_bClearRegisterOnStartSolving;
    if (pRegister) {
        if (bClearOption && bFreshRegister && KeepRegisterAllowsClear(problem)) pRegister->Clear(0, false);
        pRegister->SetHashSize(RegisterBucketCount(problem), true);
    }
    problem.m_vFirstMoves.clear();
    problem.m_vFirstMoveMarks.clear();

    // 4.
    td.m_ucFirstRelaxationByte = 0;
    node.m_nMoves = std::uint16_t(nPlies);
    node.m_ucSearchType = ucFirstPass;
    // The run-control word is not reset here: the run's owner resets it between runs, before a
    // stop can be asked for, so a stop asked for while this thread starts is never lost.
    problem.m_nFinishedThreads.store(0);
    td.m_nThreadNumber = 0;
    td.m_ucThreadBudget = 1;

    // 5. Precalculated coverage: while verified tables are in use the caller's decision for the
    // node stands (the window makes it before the run); without them nothing is covered.
    if (!TableProbesEnabled()) node.m_shPositionTraits &= std::uint16_t(~0x800u);

    // 6. Hand-over of a known deep problem.
    if (bMayHandOver && nPlies > 12 && (node.m_shPositionTraits & 0x20) && pSolutions &&
        pSolutions->m_moves.size() >= 4 && !(pSolutions->m_moves[0].m_promotion & 0x40)) {
        result.m_ucResult = kEntryHandOverDeep;
        return result;
    }

    // 7. First moves.
    std::array<TMove, kMaxFirstMoves + 1> aMoves{};
    TMove* const pMoves = aMoves.data();
    int nCount = GenerateFirstMoves(node, nPlies, pMoves);

    const bool bRoot = node.m_nMoves == node.m_nRootMoves;
    TMove shortcutKey{};
    bool bShortcutKey = false;
    std::vector<TMove> vQueenMateKeys;
    if (nPlies > 3) {
        if (bRoot) {
            if (!bLater) {
                problem.m_nRunStartTick.store(platform::GetTickCount64());
                problem.m_nPassStartTick.store(problem.m_nRunStartTick.load());
            }
            // 8. The preparation orders the first moves (from six plies on; shorter searches
            // take the plain order). The relaxation plan joins with its subsystem (no relaxation
            // step is planned while none exists). A later position keeps the heuristics its run
            // brought along and is ordered by the scorer of White's moves.
            if (nPlies >= 6 && !bLater) {
                // Moves the preparation proved to mate stay at the front of the list: the passes
                // search them first and report them like any key.
                int nProvenKeys = 0;
                nCount = PrepareFirstMoves(node, nCount, pMoves, &nProvenKeys);
            } else {
                if (!bLater) (void)DetectRootSpecialHeuristics(node);
                TRootProofProbeScope rootProbe(node);
                rootProbe.Run();
                if (bLater)
                    OrderLaterRootByScorer(node, pMoves, nCount);
                else
                    OrderFirstMovesChecksFirst(node, pMoves, nCount);
                rootProbe.PutProvenFirst(pMoves, nCount);
            }
            // A run without heuristics (the brute-force phase) takes the plain search at once.
            if (problem.m_pRunOverride && problem.m_pRunOverride->m_nNoHeuristics >= 1) {
                node.Heur = 0;
                node.HeurParams = 0;
                td.m_uHeldBackHeur = 0;
            }
            // The user may change the root's heuristics before its first moves are searched; a
            // cancelled dialog stops the run.
            if (!bLater && problem.m_fnHeuristicsDialog) {
                if (!problem.m_fnHeuristicsDialog(problem, node))
                    problem.RequestStop();
                else  // the sea snake's first moves as the dialog left them lead the list
                    (void)PutSeaSnakeFirstMovesInFront(node, pMoves, nCount);
            }
            // The planned passes: the relaxation's dry run counts the steps ahead (its
            // time-dependent steps are counted when they are taken).
            const auto plan = CountRootRelaxationSteps(node);
            problem.m_nProgressTotal =
                (td.m_bSecondPass ? 1u : 0u) + (node.Heur != 0 ? 1u : 0u) + (plan.first - plan.second);
            if (node.Heur == 0 && !bMayHandOver) node.m_ucSearchType = 2;
            if ((node.Heur & problem.m_nRequiredHeuristics) != problem.m_nRequiredHeuristics) {
                result.m_ucResult = kEntryMissingHeuristics;
                return result;
            }
            if (bPrepareOnly) {
                result.m_ucResult = kEntryPrepared;
                return result;
            }
            // The single-queen-mate pre-pass: its mates go first; those the plain search proved
            // again are keys (recorded once the passes are set up).
            vQueenMateKeys = TryQueenMateSquaresAtRoot(node, pMoves, nCount, movesLog.On());
            // The forcing-move hand-over to the first-move threads needs the few-answers marks of
            // the preparation and the problem's hand-over byte; without the preparation no move is
            // marked (the count is 0) and the search stays in this thread.
            const std::uint8_t nFew = CountFewAnswerMoves(node, nCount, pMoves);
            if (nPlies > 13 && nFew > 1 && bMayHandOver && !td.m_bNoForcingMoveSplit) {
                result.m_ucResult = std::uint8_t(-std::min<int>(nFew, 127));
                return result;
            }
            problem.m_nStartTick = platform::GetTickCount64();
            // A queen-rook pattern recorded by an earlier run of the shortcut on this thread puts
            // the queen's triangle moves first while the root still shows it.
            MoveZugzwangTriangleMovesToFront(node, pMoves, nCount);
            td.m_uRootHeur = node.Heur | td.m_uHeldBackHeur;
            // The preliminary pass of a long forced-mate problem widens the edge heuristic; the
            // relaxation gives the saved set back when the pass ends.
            (void)SwitchToKeepKingWithinExtEdge(node);
            td.m_MatingMove.m_from = 0;
            td.m_MatingMove.m_to = 0;
            // The diagonal-rook shortcut of long problems: its key is proved again below
            // before it is reported.
            if (nPlies > 20 && TryDiagonalRookShortcut(node, &shortcutKey)) bShortcutKey = true;
        } else {
            node.HeurParams = ComputeHeurParams(node);
        }
    }

    // The order check of a regression run: White's first moves of the start position, in the
    // order they are searched, against the order the problem expects (a mismatch stops the run).
    if (pNode == problem.GetPosition() && !bLater)
        MatchExpectedSortWhiteMoves(problem, pMoves, std::uint8_t(std::min(nCount, 255)), &node);

    // 9. Pass set-up.
    std::array<std::uint8_t, kMaxFirstMoves + 1> aResults;
    aResults.fill(kUndecided);
    int nUndecided = nCount;
    std::uint8_t ucPass = (bClearOption && bFreshRegister) ? ucFirstPass : 0;

    // 10. A node below the run's start (or a later position of a game) that qualifies is searched
    // in a one-colour mode by the passes under special heuristics, Black's bishop lifted; the
    // pass without them, every confirmation of a key and the caller get the node back as it was.
    struct TLiftedBishop {
        TChessboard& m_node;
        int m_nSquare = -1;
        std::uint8_t m_ucMode = 0;
        ~TLiftedBishop() { PutBack(); }
        void PutBack() noexcept {
            if (m_nSquare >= 0) SwitchOffOneColourMode(m_node, m_nSquare);
            m_nSquare = -1;
        }
    } lifted{node};
    if (node.Heur & SH_ONECOLORPLAYPOSSIBLE) {
        lifted.m_nSquare = SwitchOnOneColourMode(node, bLater);
        lifted.m_ucMode = node.OneColorPlayState();
    }

    // 11. A fresh register for this search.
    if (bFreshRegister && pRegister) {
        pRegister->Clear(0, false);
        pRegister->SetHashSize(RegisterBucketCount(problem), true);
    }

    // 12. The root ply's list.
    td.m_aucPlyMoveCount[std::size_t(nPlies)] = std::uint8_t(std::min(nCount, 255));
    td.m_apPlyMoveList[std::size_t(nPlies)] = pMoves;
    if (!bLater) problem.m_nProgressFactor = std::uint8_t(std::min(nCount, 255));
    // The display of a run follows the root search only.
    const bool bShowProgress = bRoot && !bLater;
    if (bShowProgress) problem.m_nRootFirstMoves.store(std::uint32_t(nCount), std::memory_order_relaxed);
    auto CountDecided = [&] {
        if (bShowProgress) problem.m_nDecidedFirstMoves.fetch_add(1, std::memory_order_relaxed);
    };

    // 13. The pass counter.
    if (!(ucPass == 1 && node.Heur == 0 && node.m_ucSearchType == 2)) node.m_ucSearchType = ucPass;

    bool bStopped = false;
    // All keys wanted and one proved: the pass without heuristics searches every first move that
    // is not a key yet, whatever the passes before it found, so the passes under heuristics end
    // here (they were for a key soon) and no relaxed pass follows.
    bool bHeuristicsDone = false;
    // A mate proved under special heuristics may rest on Black replies a heuristic refused: the
    // move is searched again without them and counts as a key only when proved so. The answer
    // of the plain search is kept for the move (a failed re-proof is logged).
    // bAlways: the mate came from a search narrowed apart from the root's Heur (the shortcut).
    auto ConfirmWithoutHeuristics = [&](int i, bool bAlways = false) {
        if ((node.Heur == 0 && !bAlways) || aResults[std::size_t(i)] != RESULT_MATE) return;
        // The proof is made with the lifted bishop back on the board.
        const int nLifted = lifted.m_nSquare;
        lifted.PutBack();
        std::uint8_t r = ProveFirstMoveWithoutHeuristics(node, pMoves[i], movesLog.On());
        if (nLifted >= 0) {
            LiftBishopForOneColourMode(node, nLifted, lifted.m_ucMode);
            lifted.m_nSquare = nLifted;
        }
        if (td.m_bSearchInterrupted) {
            r = kUndecided;
            bStopped = true;
        }
        if (r != RESULT_MATE) {
            if (movesLog.On()) LogText(node, "key under special heuristics not confirmed without them");
            ++problem.m_nUnconfirmedHeuristicKeys;
        }
        aResults[std::size_t(i)] = r == RESULT_NO_MATE || r == RESULT_MATE ? r : kUndecided;
    };
    auto RecordMate = [&](int i) -> bool {  // true: the call returns now
        result.m_ucResult = kEntryKeyFound;
        if (!pSolutions) return false;
        const bool bKnown = std::any_of(pSolutions->m_moves.begin(), pSolutions->m_moves.end(),
                                        [&](const TMove& s) { return IsSameMove(s, pMoves[i]); });
        if (bKnown) return false;
        AddMoveIfAbsent(*pSolutions, pMoves[i]);
        if (IsSingleSolutionMode(problem) && !IsAllSolutionsMode(problem)) return true;
        if (problem.m_bStopRelaxOnFirstSolution) problem.m_bMateFound.store(1);
        ReportSolution(problem, node, pMoves[i], true);
        return SolutionLimitReached(problem, *pSolutions);
    };

    // The single-queen-mate keys are proved already: recorded, and not searched by the passes.
    for (const TMove& key : vQueenMateKeys) {
        const int nKey = int(std::find_if(pMoves, pMoves + nCount, [&](const TMove& m) { return IsSameMove(m, key); }) -
                             pMoves);
        if (nKey >= nCount || aResults[std::size_t(nKey)] == RESULT_MATE) continue;
        aResults[std::size_t(nKey)] = RESULT_MATE;
        CountDecided();
        --nUndecided;
        if (movesLog.On()) LogText(node, "key of the single-queen mate proved");
        if (RecordMate(nKey)) {
            result.m_eCompletion = TSearchCompletion::Complete;
            return result;
        }
    }

    // The shortcut's key counts once the plain search proves it; otherwise the passes decide it.
    if (bShortcutKey) {
        const int nKey = int(std::find_if(pMoves, pMoves + nCount, [&](const TMove& m) { return IsSameMove(m, shortcutKey); }) -
                             pMoves);
        if (nKey < nCount) {
            aResults[std::size_t(nKey)] = RESULT_MATE;
            ConfirmWithoutHeuristics(nKey, true);
            if (std::int8_t(aResults[std::size_t(nKey)]) >= 0) {
                CountDecided();
                --nUndecided;
            }
            if (aResults[std::size_t(nKey)] == RESULT_MATE) {
                if (movesLog.On()) LogText(node, "key of the diagonal-rook shortcut proved");
                if (RecordMate(nKey)) {
                    result.m_eCompletion = bStopped ? TSearchCompletion::Stopped : TSearchCompletion::Complete;
                    return result;
                }
            }
        }
    }

    // All keys wanted in a short search: a key of the passes under heuristics counts only once a
    // search without them proves it again, and their "no mate" is never final, so the pass without
    // heuristics repeats all their work. The pass under them takes the first move searched alone
    // (the preparation's likeliest key: a key soon where it is one), and the pass without
    // heuristics follows. The first-move threads keep a share of their workers on it alike.
    const bool bFirstMoveUnderHeuristics = bRoot && !bLater && nPlies < kShortSearchPlies && node.Heur != 0 &&
                                           td.m_bSecondPass && IsAllSolutionsMode(problem);

    // 14. The passes.
    while (node.m_ucSearchType <= 2) {
        // 14.1
        if (ucFirstPass == 2 && node.m_ucSearchType == 1) node.m_ucSearchType = 2;
        if (node.m_ucSearchType == 2) lifted.PutBack();
        // 14.2 The pass without heuristics: the doubtful results of the heuristic pass go.
        if (node.m_ucSearchType == 2 && node.Heur != 0) {
            if (pRegister) pRegister->RemoveDoubtful(node.Heur, node.HeurParams);
            // The heuristics are relaxed one step and the pass runs again; once nothing is left
            // to relax (or relaxation is off) the pass without them follows.
            std::uint8_t ucRelaxed = 0;
            if (ucFirstPass != 2 && nPlies > 1 && !bHeuristicsDone &&
                (IsAllSolutionsMode(problem) || !pSolutions || pSolutions->m_moves.empty()))
                ucRelaxed = TryRelaxRootHeuristics(node);
            if (bHeuristicsDone) {
                RelaxRootHeuristicsToTheEnd(node);
            } else if (ucRelaxed != 0) {
                node.m_ucSearchType = 1;
                if (ucRelaxed == 255 && bShowProgress) ++problem.m_nProgressTotal;
            } else {
                node.Heur = 0;
                node.HeurParams = 0;
            }
            // Only a key is final under heuristics: a "no mate" there may come from a refused
            // Black reply alone. Every first move not proved a key is searched again.
            nUndecided = 0;
            for (int i = 0; i < nCount; ++i) {
                if (aResults[std::size_t(i)] == RESULT_MATE) continue;
                // A move the heuristics refused is tried again: the pass ahead may make it.
                if (aResults[std::size_t(i)] != kRefused) aResults[std::size_t(i)] = kUndecided;
                ++nUndecided;
            }
            // Without the pass that has no heuristics, no answer but a key is exhaustive.
            if (ucRelaxed == 0 && !td.m_bSecondPass) {
                bStopped = true;
                break;
            }
        }
        // 14.3
        if (node.Heur != 0 && pRegister) pRegister->KeepSubRegister(node.Heur, node.HeurParams);
        // 14.4
        if (nUndecided == 0) break;
        // 14.5
        if (node.m_ucSearchType != 0) nUndecided = 0;

        if (bShowProgress) problem.m_nPassStartTick.store(platform::GetTickCount64());
        // 14.6 The move loop.
        for (int i = 0; i < nCount; ++i) {
            // Run control between first moves.
            bool bEndPass = false;
            for (;;) {
                const TRunStateValue v = problem.m_RunControl.Load();
                if (!v.Concerns(td.m_nThreadNumber) || v.m_eState == RunState::Run) break;
                if (v.m_eState == RunState::Stop) {
                    bEndPass = true;
                    bStopped = true;
                    break;
                }
                if (v.m_eState == RunState::Switch) {
                    const TSwitchRequest req = problem.m_RunControl.GetSwitchRequest();
                    if (req.m_nMode != 0 && i > 0) {
                        if (req.m_nMode == 1) {
                            std::swap(pMoves[i - 1], pMoves[i]);
                            std::swap(aResults[std::size_t(i - 1)], aResults[std::size_t(i)]);
                        } else {
                            std::rotate(pMoves + i - 1, pMoves + i, pMoves + nCount);
                            std::rotate(aResults.begin() + i - 1, aResults.begin() + i, aResults.begin() + nCount);
                        }
                        --i;
                    }
                    // The switch ends under the selector it was asked with: one asked for all
                    // threads would otherwise stay in force and be applied again and again.
                    problem.m_RunControl.FinishSwitch(req.m_nThread);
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
                    continue;
                }
                platform::SleepMs(100);  // pause
            }
            if (bEndPass) break;

            if (std::int8_t(aResults[std::size_t(i)]) >= 0) continue;
            // Under the zugzwang heuristic only the moves into the named positions are searched;
            // the others stay open for the passes after this one.
            if (IsOutsideZugzwangReturnMoves(node, pMoves[i]) && !UsesForcedMateWorker(node, 3)) {
                ++nUndecided;
                continue;
            }

            TChessboard& child = PrepareChild(node);
            TMove move = pMoves[i];
            if (!MakeWhiteMove(child, move)) {
                if (aResults[std::size_t(i)] != kRefused) CountDecided();
                aResults[std::size_t(i)] = kRefused;
                ++nUndecided;
                continue;
            }
            if (bShowProgress) problem.m_nSearchedFirstMove.store(PackMove(pMoves[i]), std::memory_order_relaxed);
            td.m_FirstMove = pMoves[i];
            td.m_aucPlyMoveSlot[std::size_t(nPlies)] = std::uint8_t(i);
            td.m_aucPlyMoveIndex[std::size_t(nPlies)] = std::uint8_t(i);
            if (movesLog.On()) LogMove(child);

            if (node.m_ucSearchType != 0 && UsesForcedMateWorker(node, 3)) {
                // The forced-mate pass: the worker loop's 1 is a key under the pass's heuristics
                // (confirmed below without them); its 0 leaves the move open.
                aResults[std::size_t(i)] = RunForcedMateWorker(node, pMoves[i], i, movesLog.On());
            } else if (node.m_ucSearchType != 0 || nPlies <= 1) {
                // A later position's first move may open the one-colour mode itself.
                if (node.m_ucSearchType == 1 && bLater && (child.Heur & SH_ONECOLORPLAYPOSSIBLE))
                    (void)SwitchOnOneColourMode(child, true);
                if (child.Heur & SH_SEASNAKE) ClearKeyFigureAndForcedMateHeuristics(child);
                aResults[std::size_t(i)] = SearchBlackNode(child);
            } else {
                aResults[std::size_t(i)] = QuickPassProvesMate(child) ? RESULT_MATE : kUndecided;
            }
            if (td.m_bSearchInterrupted) {
                // The answer of an interrupted search is no verdict.
                aResults[std::size_t(i)] = kUndecided;
                bStopped = true;
            }
            ConfirmWithoutHeuristics(i);
            if (std::int8_t(aResults[std::size_t(i)]) >= 0) CountDecided();
            if (aResults[std::size_t(i)] == RESULT_MATE) {
                if (node.m_ucSearchType != 0 && bRoot) {
                    // The dialog shows the position with Black's bishop, lifted or not.
                    TChessboard shown = node;
                    if (lifted.m_nSquare >= 0) shown.m_board[lifted.m_nSquare] = BLACK_BISHOP;
                    problem.StoreHeuristicsSnapshot(shown);
                }
                if (RecordMate(i)) {
                    result.m_eCompletion = bStopped ? TSearchCompletion::Stopped : TSearchCompletion::Complete;
                    return result;
                }
                if (bRoot && !bLater && node.m_ucSearchType == 1 && node.Heur != 0 && td.m_bSecondPass &&
                    IsAllSolutionsMode(problem))
                    bHeuristicsDone = true;
            }
            if (node.m_ucSearchType != 0) CountProgress(problem);
            if (std::int8_t(aResults[std::size_t(i)]) < 0) ++nUndecided;
            if (pSolutions) {
                if (const TProgressLineCallback fn = ProgressLineCallback.load(std::memory_order_acquire)) fn(&node, nullptr);
                td.m_nLastProgressTick = platform::GetTickCount64();
            }
            if (bFirstMoveUnderHeuristics && node.m_ucSearchType == 1) bHeuristicsDone = true;
            if (bStopped || (bHeuristicsDone && node.m_ucSearchType == 1)) break;
        }
        // 14.7
        if (problem.m_RunControl.Load().m_eState == RunState::Switch) problem.m_RunControl.ClearSwitchRequest();
        if (bStopped) break;
        // All keys wanted in a short search (up to mate in six): the first pass under heuristics
        // ran over every first move without a key. A relaxed pass could only give a key the pass
        // without heuristics proves anyway, and its "no mate" would be no more final: that pass
        // follows at once. Longer searches keep their relaxed passes, whose mates the register
        // keeps for a plain pass that may not end in time.
        if (bRoot && !bLater && nPlies < kShortSearchPlies && node.m_ucSearchType == 1 && node.Heur != 0 &&
            td.m_bSecondPass && IsAllSolutionsMode(problem))
            bHeuristicsDone = true;
        // 14.8
        ++node.m_ucSearchType;
    }

    // A first move left doubtful or repetition-bound by the last pass is neither a key nor
    // refuted. Such answers come from lines that repeat a position of the line above (or from
    // heuristics): search those moves once more as plain chess, without booking repetitions, so
    // that "no key" and "all keys" rest on exhaustive answers.
    if (!bStopped && node.m_ucSearchType >= 2 && node.Heur == 0) {
        for (int i = 0; i < nCount; ++i) {
            const std::int8_t r = std::int8_t(aResults[std::size_t(i)]);
            if (r >= 0 || aResults[std::size_t(i)] == kRefused) continue;
            if (PollRunStop(node)) {
                bStopped = true;
                break;
            }
            if (bShowProgress) problem.m_nSearchedFirstMove.store(PackMove(pMoves[i]), std::memory_order_relaxed);
            aResults[std::size_t(i)] = SearchUndecidedFirstMoveAgain(node, pMoves[i], i, movesLog.On());
            if (td.m_bSearchInterrupted) {
                bStopped = true;
                break;
            }
            CountDecided();
            if (aResults[std::size_t(i)] == RESULT_MATE && RecordMate(i)) return result;
        }
    }

    // 17. End.
    if (node.m_ucSearchType > 2) node.m_ucSearchType = 2;
    if (bReportEnd && problem.m_fnSolutions) {
        const TMove first = pSolutions && !pSolutions->m_moves.empty() ? pSolutions->m_moves.front() : TMove{};
        problem.m_fnSolutions(PackMove(first), nullptr, std::uint32_t(problem.m_nId), nullptr);
    }
    // A stop that ended the passes, or an undecided first move left by the last pass, means
    // that not every first move was refuted: the search is incomplete.
    if (bStopped || IsStoreBlockedByRunControl(node)) result.m_eCompletion = TSearchCompletion::Stopped;
    return result;
}

std::uint32_t RegisterBucketCount(const TChessProblem& problem) noexcept {
    const TChessboard* pRootPosition = problem.GetPosition();
    const int nRootPlies = pRootPosition ? pRootPosition->m_nRootMoves : problem.m_nPlies;
    const std::uint32_t nDepthCount =
        TChessProblem::BucketsForPlies(nRootPlies, RegisterSettings().m_nTempRegMemoryLimitMB.load());
    return nRootPlies >= 7 ? std::max<std::uint32_t>(0x80000, nDepthCount) : nDepthCount;
}

}  // namespace tarnwick
