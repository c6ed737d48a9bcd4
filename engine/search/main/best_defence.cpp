#include "engine/search/main/best_defence.h"

#include "engine/search/main/engine_run.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>

#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_rules.h"
#include "core/fen.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "engine/search/modes/move_stats.h"
#include "engine/state/move_lists.h"
#include "engine/state/heur_params.h"
#include "engine/search/main/solve.h"
#include "engine/search/main/start_position.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/search/run/moves_logger.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/stores/table_probe.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/state/run_control.h"
#include "engine/state/ordering_layers.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/state/road_budget.h"
#include "engine/state/run_poll.h"
#include "engine/state/search_thread_data.h"
#include "platform/threads.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

namespace {

constexpr std::size_t kDefenceThreadStackBytes = std::size_t(256) << 20;
constexpr int kRegisterRootPlies = 9;

// The problem's first-move list holds the replies refuted in an earlier pass (unmarked) and the
// ones a scheduler asked to search again (marked).
[[nodiscard]] int FindFirstMove(const TChessProblem& problem, const TMove& move) noexcept {
    for (std::size_t i = 0; i < problem.m_vFirstMoves.size(); ++i)
        if (IsSameMove(problem.m_vFirstMoves[i], move)) return int(i);
    return -1;
}

// A marked entry leaves the list (its reply is searched again); an unmarked one stays.
[[nodiscard]] bool IsFirstMoveMarked(TChessProblem& problem, int nIndex) {
    const std::size_t i = std::size_t(nIndex);
    const bool bMarked = i < problem.m_vFirstMoveMarks.size() && problem.m_vFirstMoveMarks[i];
    if (bMarked) {
        problem.m_vFirstMoves.erase(problem.m_vFirstMoves.begin() + nIndex);
        problem.m_vFirstMoveMarks.erase(problem.m_vFirstMoveMarks.begin() + nIndex);
    }
    return bMarked;
}

}  // namespace

void ReportRefutingReply(TChessProblem& problem, const TChessboard& node, const TMove& reply) {
    {
        std::lock_guard lock(problem.m_csProblem);
        SetFirstMoveMark(problem, reply, false);
    }
    if (!problem.Run().m_fnSolutions) return;
    const std::uint8_t ucMover = node.m_board[reply.m_from & 63];
    const bool bCapture = IsCaptureOnBoard(node.m_board, reply);  // en passant too
    const std::string sText = MoveToText(reply, ucMover, bCapture);
    problem.Run().m_fnSolutions(std::bit_cast<std::uint32_t>(reply), sText.c_str(), std::uint32_t(problem.m_nId),
                          problem.m_sDescription.c_str());
}

void InsertEscapingReply(TChessProblem& problem, const TMove& reply) {
    std::lock_guard lock(problem.m_csProblem);
    InsertFirstMove(problem, reply);
}

namespace {

// The passes of one best-defence run: the replies proved mated without heuristics (the later
// passes do not search them again) and the count of replies the current heuristic pass left open.
struct TDefencePasses {
    std::vector<TMove> m_vProvedMated;
    int m_nOpen = 0;
    // The road's budget gave up a search under heuristics: the passes under them end here.
    bool m_bGivenUp = false;
    // The pass without heuristics took the replies in the plain road's order (see
    // SearchDefenceRoot): the refutations are named in the default road's order after it.
    bool m_bPlainOrder = false;
    [[nodiscard]] bool IsProvedMated(const TMove& m) const noexcept {
        return std::any_of(m_vProvedMated.begin(), m_vProvedMated.end(), [&](const TMove& x) { return IsSameMove(x, m); });
    }
};
// Puts the moves [pFirst, pLast) in the order pOrder gives them (moves it lacks last, as they stood).
void PutInOrderOf(const TMove* pOrder, std::size_t nOrder, TMove* pFirst, TMove* pLast) {
    const auto Place = [&](const TMove& m) {
        return std::find_if(pOrder, pOrder + nOrder, [&](const TMove& o) { return IsSameMove(o, m); }) - pOrder;
    };
    std::stable_sort(pFirst, pLast, [&](const TMove& a, const TMove& b) { return Place(a) < Place(b); });
}

// Set by the best-defence thread for its run (only that thread searches the defence root).
thread_local TDefencePasses* t_pDefencePasses = nullptr;

// The root searched as plain chess for one reply: no heuristics, the pass without them; the
// node's heuristic state is put back on every way out.
class TPlainScope {
public:
    explicit TPlainScope(TChessboard& node) noexcept
        : m_node(node), m_uHeur(node.Heur), m_uParams(node.HeurParams), m_ucType(node.m_ucSearchType) {
        node.Heur = 0;
        node.HeurParams = 0;
        node.m_ucSearchType = 2;
    }
    ~TPlainScope() {
        m_node.Heur = m_uHeur;
        m_node.HeurParams = m_uParams;
        m_node.m_ucSearchType = m_ucType;
    }
    TPlainScope(const TPlainScope&) = delete;
    TPlainScope& operator=(const TPlainScope&) = delete;

private:
    TChessboard& m_node;
    std::uint32_t m_uHeur, m_uParams;
    std::uint8_t m_ucType;
};

enum class TReplyAnswer : std::uint8_t { NotMade, Mated, Refuted, Doubtful, Repetition, Interrupted };

// One reply of the root searched under the node's heuristics (none: as plain chess). Mated sets
// ucFlag to 1 when a register mate or a quicker-mate probe proved it.
template <bool bLogMoves>
TReplyAnswer SearchReplyOf(TChessboard& node, int k, const TMove& listed, std::uint8_t& ucFlag) {
    TSearchThreadData& data = *node.m_pSearchData;
    TSearchStatePlain& td = data.m_State.m_Plain;
    TChessProblem* const pProblem = node.m_pProblem;
    const int nPlies = node.m_nMoves;
    TChessboard& child = PrepareChild(node);
    TMove reply = listed;
    const std::uint8_t ucMade = std::uint8_t(MakeBlackMove(child, reply, 0));
    if (ucMade == 0) return TReplyAnswer::NotMade;
    if constexpr (bLogMoves) LogMove(child);
    td.m_aucPlyMoveIndex[std::size_t(nPlies)] = std::uint8_t(k);
    td.m_aucPlyMoveSlot[std::size_t(nPlies)] = std::uint8_t(k);
    // Rejected by the heuristics (or hopeless for White): no mate is proved after it.
    if (ucMade == 255) return TReplyAnswer::Refuted;

    // The register, then the mate-in-one probe, answer for the child when they can.
    // A register mate counts only with its analysed-position record (best-defence mode).
    if (nPlies > 2 && child.m_nRootMoves >= kRegisterRootPlies && BoardIdentifiesPosition(child) &&
        RegisterFindResult(child, child.m_nMoves) == RESULT_MATE &&
        (!pProblem || !pProblem->m_bDefenceRun || LookUpAnalysedPositionAndCount(*pProblem, child))) {
        if constexpr (bLogMoves) LogText(child, "Mate found (pos.in temp.reg.)");
        ucFlag = 1;
        return TReplyAnswer::Mated;
    }
    if (nPlies > 2 && ProbeQuickerMateLight(child)) {
        if constexpr (bLogMoves) LogResult(child, RESULT_MATE);
        ucFlag = 1;
        return TReplyAnswer::Mated;
    }

    // Every White node below the root searches in the light ordering.
    TSearchResult r = FindMate<bLogMoves, 2, false>(child, false);
    if (td.m_bSearchInterrupted) return TReplyAnswer::Interrupted;
    if (r >= 0x80) {
        // Doubtful or bound to a repetition of the line above: no verdict yet. Without
        // heuristics the reply is searched again as plain chess, where a repeated position is
        // searched like any other.
        if (node.Heur != 0) return r == RESULT_REPETITION ? TReplyAnswer::Repetition : TReplyAnswer::Doubtful;
        const std::uint8_t bBooking = td.m_bNoRepetitionBooking;
        td.m_bNoRepetitionBooking = 1;
        const TSearchResult rExact = FindMate<bLogMoves, 2, false>(child, false);
        td.m_bNoRepetitionBooking = bBooking;
        if (td.m_bSearchInterrupted) return TReplyAnswer::Interrupted;
        if (rExact >= 0x80) return r == RESULT_REPETITION ? TReplyAnswer::Repetition : TReplyAnswer::Doubtful;
        r = rExact;
    }
    return r == RESULT_NO_MATE ? TReplyAnswer::Refuted : TReplyAnswer::Mated;
}

// The replies of the best-defence root in the order its search takes them: every reply (the pass
// too, in one-colour play), ordered by the reporting scorer, which reports on the way the replies
// it finds refuting. nScored: the scorer's answer (the count of replies to search, or a verdict
// below 0), or the count when no scorer ran.
template <bool bLogMoves>
int ListDefenceRootReplies(TChessboard& node, TMove* aList, int& nScored) {
    int nCount = GenerateAllBlackReplies(node, aList);
    if (node.OneColorPlayState() != 0 && !node.IsBlackInCheck()) {
        const int nK = node.BlackKingSquare();
        aList[nCount++] = MakeMove(nK, nK);
    }
    nScored = nCount;
    if (const TBlackReplyScorer fnScorer = BlackReplyScorerForDefenceRoot(bLogMoves); fnScorer && nCount > 1)
        nScored = fnScorer(node, nCount, aList);
    return nCount;
}

// The road's budget ends the passes under heuristics: the reply in hand and those after it stay
// open for the pass without them.
TSearchResult GiveUpHeuristicPass(TDefencePasses& passes, std::optional<TMoveStatList>& olStats) {
    passes.m_bGivenUp = true;
    ++passes.m_nOpen;
    if (olStats) olStats->Clear();
    return RESULT_DOUBTFUL;
}

// The best-defence root, with or without the moves log (each made reply and each settled result
// a line; the White nodes below then search in the light ordering's moves-log form).
template <bool bLogMoves>
TSearchResult SearchDefenceRoot(TChessboard& node) {
    TSearchThreadData& data = *node.m_pSearchData;
    TSearchStatePlain& td = data.m_State.m_Plain;
    TChessProblem* const pProblem = node.m_pProblem;
    const int nPlies = node.m_nMoves;
    td.m_ashRepetitionPly[std::size_t(nPlies)] = 0;
    TDefencePasses* const pPasses = t_pDefencePasses;
    // A pass under heuristics: only exact answers are reported; the replies that escape stay open.
    const bool bHeuristicPass = pPasses && node.Heur != 0 && node.m_ucSearchType != 2;
    if (pPasses) pPasses->m_nOpen = 0;
    const auto SearchReply = [](TChessboard& n, int k, const TMove& m, std::uint8_t& ucFlag) {
        return SearchReplyOf<bLogMoves>(n, k, m, ucFlag);
    };
    // The work of the replies proved mated; on every way out the problem's scheduled move may be
    // chosen from it (a pass that refuted or left a reply undecided drops it first).
    std::optional<TMoveStatList> olStats;
    if (pProblem) olStats.emplace(*pProblem);
    struct TChoose {
        std::optional<TMoveStatList>& m_ol;
        ~TChoose() {
            if (m_ol) m_ol->ChooseScheduledMove();
        }
    } choose{olStats};
    auto DropStats = [&] {
        if (olStats) olStats->Clear();
    };

    if (nPlies == 0) return node.IsBlackInCheck() && !CanBlackDefendCheck(node) ? RESULT_MATE : RESULT_NO_MATE;

    bool bRefuted = false, bDoubtfulSeen = false, bRepetitionSeen = false, bMadeAny = false;
    auto Refute = [&](const TMove& reply) {
        bRefuted = true;
        DropStats();
        if (pProblem) ReportRefutingReply(*pProblem, node, reply);
    };

    // What the scorer lists on the way (replies that mate White, replies the register knows as
    // not mated) is exact; its verdicts do not end this node, which searches every reply.
    std::vector<TMove> vListedBefore;
    if (pProblem) {
        std::lock_guard lock(pProblem->m_csProblem);
        vListedBefore = pProblem->m_vFirstMoves;
    }
    TMove aList[kMoveListCapacity + 8];
    int nScored = 0;
    int nCount = ListDefenceRootReplies<bLogMoves>(node, aList, nScored);
    if (nScored >= 0 && nScored < nCount) {
        // Replies a scorer under heuristics leaves out are not decided by this pass.
        if (bHeuristicPass) pPasses->m_nOpen += nCount - nScored;
        nCount = nScored;
    }
    // The pass without heuristics on the road's budget, where the layers order it and every
    // refutation is wanted, takes the replies in the plain road's order: a reply searched with
    // the layers held off (as the plain road searches it) goes to its verdict, and the replies
    // the plain road searches first fill the register for the others. In the layers' order a
    // reply of two bishops, Black to move, mated in fourteen, was searched afresh turn after
    // turn for want of what the others store (139 s against 30 s plain). A run that wants one
    // refutation keeps the layers' order: its refutation is the first of that order.
    const bool bPlainOrder = !bHeuristicPass && pPasses && pProblem && !pProblem->m_bDefenceSingleSolution &&
                             IsRoadBudgetOn(pProblem->Run()) && AreOrderingLayersInUse() && nCount > 1;
    if (bPlainOrder) {
        TMove aPlain[kMoveListCapacity + 8];
        int nPlainScored = 0;
        int nPlain = 0;
        {
            const TOrderingLayersHeldOff held;
            nPlain = ListDefenceRootReplies<bLogMoves>(node, aPlain, nPlainScored);
        }
        PutInOrderOf(aPlain, std::size_t(std::max(nPlain, 0)), aList, aList + nCount);
        pPasses->m_bPlainOrder = true;
    }
    td.m_aucPlyMoveCount[std::size_t(nPlies)] = std::uint8_t(std::min(nCount, 255));
    td.m_apPlyMoveList[std::size_t(nPlies)] = aList;

    for (int k = 0; k < nCount; ++k) {
        if (PollRunStop(node)) {
            td.m_bSearchInterrupted = 1;
            DropStats();
            return RESULT_NO_MATE;
        }
        // A reply refuted in an earlier pass is not searched again unless it was marked; one the
        // scorer has just listed is reported (again: the receiver keeps each move once).
        if (pProblem) {
            bool bKnown = false, bNew = false;
            {
                std::lock_guard lock(pProblem->m_csProblem);
                const int nIndex = FindFirstMove(*pProblem, aList[k]);
                bKnown = nIndex >= 0 && !IsFirstMoveMarked(*pProblem, nIndex);
                bNew = bKnown && std::none_of(vListedBefore.begin(), vListedBefore.end(),
                                              [&](const TMove& m) { return IsSameMove(m, aList[k]); });
            }
            if (bKnown) {
                if (bNew) Refute(aList[k]);
                bRefuted = true;
                DropStats();
                bMadeAny = true;
                if (pProblem->m_bDefenceSingleSolution) return RESULT_NO_MATE;
                continue;
            }
        }
        if (pPasses && pPasses->IsProvedMated(aList[k])) {
            // Proved mated without heuristics in an earlier pass.
            bMadeAny = true;
            continue;
        }
        const std::uint64_t nCounterStart = pProblem ? pProblem->Run().m_nAnalysisCounter.load() : 0;
        const std::uint64_t nTickStart = platform::GetTickCount64();
        auto Record = [&](std::uint8_t ucFlag) {
            if (!olStats) return;
            TMoveStatRecord stat;
            stat.m_move = aList[k];
            stat.m_nNodes = std::int64_t(pProblem->Run().m_nAnalysisCounter.load() - nCounterStart);
            stat.m_nMilliseconds = std::uint32_t(platform::GetTickCount64() - nTickStart);
            stat.m_ucFlag = ucFlag;
            olStats->Add(stat);
        };
        std::uint8_t ucFlag = 0;
        // Under heuristics the road's budget may have them wait, or give the search up: the
        // passes under them end, and the pass without them searches what they left open.
        const bool bBudgeted = bHeuristicPass && pProblem && IsRoadBudgetOn(pProblem->Run());
        if (bBudgeted && HeuristicsAwaitPlainWork(pProblem->Run(), td)) return GiveUpHeuristicPass(*pPasses, olStats);
        // The pass without them that the road's ordering layers order is on that credit too: while
        // the credit is out the reply is searched with the layers held off (as the plain road
        // orders), and each kind's search is given up in its turn as the entry's are, until one
        // of them reaches the reply's verdict.
        const bool bLayered = !bHeuristicPass && pProblem && IsRoadBudgetOn(pProblem->Run()) && AreOrderingLayersInUse();
        if (bBudgeted) BeginBudgetedSearch(node, false);
        TReplyAnswer answer = TReplyAnswer::NotMade;
        for (;;) {
            const bool bHeldOff = bLayered && HeuristicsAwaitPlainWork(pProblem->Run(), td);
            if (bLayered && bHeldOff && bPlainOrder)
                BeginSearchToItsVerdict(node);
            else if (bLayered)
                BeginBudgetedSearch(node, bHeldOff);
            {
                const TOrderingLayersHeldOff held(bHeldOff);
                answer = SearchReply(node, k, aList[k], ucFlag);
            }
            if (!bLayered || !EndBudgetedSearch(node)) break;
            ucFlag = 0;
        }
        if (bBudgeted && EndBudgetedSearch(node)) return GiveUpHeuristicPass(*pPasses, olStats);
        if (answer == TReplyAnswer::NotMade) continue;
        bMadeAny = true;
        if (answer == TReplyAnswer::Interrupted) {
            DropStats();
            return RESULT_NO_MATE;
        }
        if (bHeuristicPass) {
            if (answer != TReplyAnswer::Mated) {
                // Escaped under the heuristics: no verdict yet; a later pass decides it.
                ++pPasses->m_nOpen;
                DropStats();
                continue;
            }
            // A mate under heuristics may rest on a reply a heuristic refused: proved again as
            // plain chess before it counts.
            const TPlainScope plain(node);
            ucFlag = 0;
            answer = SearchReply(node, k, aList[k], ucFlag);
            if (answer == TReplyAnswer::Interrupted) {
                DropStats();
                return RESULT_NO_MATE;
            }
        }
        switch (answer) {
        case TReplyAnswer::Mated:
            if (pPasses) pPasses->m_vProvedMated.push_back(aList[k]);
            Record(ucFlag);
            break;
        case TReplyAnswer::Refuted:
            Refute(aList[k]);
            // One refutation answers a run that wants a single one.
            if (pProblem && pProblem->m_bDefenceSingleSolution) return RESULT_NO_MATE;
            break;
        case TReplyAnswer::Doubtful:
            bDoubtfulSeen = true;
            DropStats();
            break;
        case TReplyAnswer::Repetition:
            bRepetitionSeen = true;
            DropStats();
            break;
        default:
            break;
        }
    }
    if (bHeuristicPass && !bRefuted && pPasses->m_nOpen != 0) return RESULT_DOUBTFUL;
    if (bRefuted) return RESULT_NO_MATE;
    if (bDoubtfulSeen) return RESULT_DOUBTFUL;
    if (bRepetitionSeen) return RESULT_REPETITION;
    if (bMadeAny) return RESULT_MATE;
    return node.IsBlackInCheck() ? RESULT_MATE : RESULT_NO_MATE;
}

// One relaxation step of the root's heuristics. The steps are made at White-to-move nodes (at a
// Black node on its parent), and the root of a defence has no parent: the step is made on the
// position with White to move one ply earlier, a stand-in for the move that led here, and its
// heuristics come back to the root. False when nothing is left to relax (the root then has none);
// with Black in check no White-to-move stand-in exists and the heuristics go at once.
bool RelaxDefenceRoot(TChessboard& node) {
    if (node.IsBlackInCheck() || node.m_nMoves + 1 >= kSearchStackSize) {
        node.Heur = 0;
        node.HeurParams = 0;
        return false;
    }
    TChessboard before = node;
    before.m_pParent = nullptr;
    before.m_nMoves = std::uint16_t(node.m_nMoves + 1);
    before.m_nRootMoves = before.m_nMoves;
    before.m_ucSearchType = 1;
    const std::uint8_t r = TryRelaxRootHeuristics(before);
    node.Heur = r != 0 ? before.Heur : 0;
    std::copy(std::begin(before.DLFUSquares), std::end(before.DLFUSquares), std::begin(node.DLFUSquares));
    node.HeurParams = node.Heur != 0 ? ComputeHeurParams(node) : 0;
    return node.Heur != 0;
}

}  // namespace

template <>
TSearchResult FindMateBlackReplies<false, 1>(TChessboard& node) {
    return SearchDefenceRoot<false>(node);
}

template <>
TSearchResult FindMateBlackReplies<true, 1>(TChessboard& node) {
    return SearchDefenceRoot<true>(node);
}

bool SetUpDefenceFromFen(TChessProblem& problem, TRootHistory& history, std::string_view sFen, int nMoves,
                         std::string& sError) {
    if (nMoves < 1 || 2 * nMoves >= kSearchStackSize) {
        sError = "the number of moves must be 1 to 299";
        return false;
    }
    TChessboard* pRoot = problem.GetPosition();
    if (!pRoot || !pRoot->m_pSearchData) {
        sError = "the problem's position has no search data";
        return false;
    }
    // The one reading of a FEN, as solve, perft and the tablebase query read it.
    std::string sRead;
    if (std::string sWrong = ReadFenPosition(*pRoot, sFen, sRead); !sWrong.empty()) {
        sError = std::move(sWrong);
        return false;
    }
    const std::vector<std::string_view> aFields = SplitFENFields(sRead);
    if (aFields.size() < 2 || aFields[1] != "b") {
        sError = "a best-defence position has Black to move";
        return false;
    }
    // The root itself has Black to move (even plies). It is not made by a White pass: a pass is
    // written as a move of the White king to its own square, which would take White's castling.
    pRoot->m_pParent = nullptr;
    pRoot->m_lastMove = TMove{};
    pRoot->m_nMoves = std::uint16_t(2 * nMoves);
    pRoot->m_nRootMoves = pRoot->m_nMoves;
    // The line the FEN tells of: White's double step that leaves an en-passant capture open, the
    // castling rights it withholds.
    const std::string_view sCastling = aFields.size() >= 3 ? aFields[2] : std::string_view("KQkq");
    const std::string_view sEnPassant = aFields.size() >= 4 ? aFields[3] : std::string_view("-");
    if (!history.Apply(*pRoot, sCastling, sEnPassant)) {
        sError = EnPassantFault(sEnPassant, false);
        return false;
    }
    pRoot->m_pProblem = &problem;
    problem.m_nKind = std::uint8_t(ProblemKind::Mate);
    problem.SetPlies(pRoot->m_nMoves);
    problem.m_bDefenceRun = 1;
    problem.m_nDefencePlies = std::int16_t(2 * nMoves);
    // A problem a run sets up for one of its steps reads the run's tables.
    AdoptRunTables(problem);
    return true;
}

bool SetUpDefenceFromFen(TChessProblem& problem, std::string_view sFen, int nMoves, std::string& sError) {
    TRootHistory history;
    if (!SetUpDefenceFromFen(problem, history, sFen, nMoves, sError)) return false;
    if (problem.GetPosition()->m_pParent) {
        // The history would not outlive this call.
        problem.GetPosition()->m_pParent = nullptr;
        problem.GetPosition()->m_lastMove = TMove{};
        sError = "the castling or en-passant field needs a line the set-up does not keep";
        return false;
    }
    return true;
}

std::uint32_t CopyProblemForDefence(const TChessProblem& problem, TSearchThreadData* pState,
                                    const TChessProblem* pRunning) noexcept {
    try {
        const TChessboard* pSourceRoot = problem.GetPosition();
        if (!pSourceRoot) return 0;
        TChessProblem copy(problem);
        TChessboard* pRoot = copy.GetPosition();
        if (!pRoot || !pRoot->m_pSearchData) return 0;
        // The copy only prepares: it asks nobody, reports nothing and stops nothing of the run.
        copy.Run().m_fnSolutions = nullptr;
        copy.Run().m_fnHeuristicsDialog = nullptr;
        copy.Run().m_fnRunEvent = nullptr;
        copy.Run().m_pRunOverride = nullptr;
        // ... but the run's stop and pause reach its preparation.
        if (pRunning) copy.Run().m_RunControl.FollowStopAndPauseOf(&pRunning->Run().m_RunControl);
        copy.m_vExpectedSortWhiteMoves.m_moves.clear();
        copy.m_bDefenceRun = 0;
        copy.m_bLaterPositionRun = 0;
        std::memcpy(pRoot->m_board, pSourceRoot->m_board, sizeof pRoot->m_board);
        // A start with Black to move is looked at with White to move, one ply more.
        const int nSourcePlies = pSourceRoot->m_nRootMoves != 0 ? pSourceRoot->m_nRootMoves : copy.m_nPlies;
        const int nPlies = (nSourcePlies & 1) != 0 ? nSourcePlies : nSourcePlies + 1;
        if (nPlies < 1 || nPlies >= kSearchStackSize) return 0;
        copy.SetPlies(std::uint16_t(nPlies));
        pRoot->m_pParent = nullptr;
        pRoot->m_lastMove = TMove{};
        pRoot->m_pProblem = &copy;
        InitProblemStartPosition(*pRoot, std::uint16_t(nPlies), true);
        TMoveList solutions;
        (void)FindMateEntry(pRoot, nPlies, &solutions, TFindMateEntryOptions{.m_bPrepareOnly = true});
        // A preparation the run's stop cut short chose nothing.
        if (pRoot->m_pSearchData->m_State.m_Plain.m_bSearchInterrupted || copy.Run().m_RunControl.IsStopRequestedForAll())
            return 0;
        const std::uint32_t uHeur = pRoot->Heur;
        if (pState && (uHeur & SH_KEYWHITEFIGURE) && pState->m_State.m_Plain.m_cKeyFigureSquare == 255) {
            const TSearchStatePlain& from = pRoot->m_pSearchData->m_State.m_Plain;
            TSearchStatePlain& to = pState->m_State.m_Plain;
            to.m_cKeyFigureSquare = from.m_cKeyFigureSquare;
            to.m_ucKeyShieldSquare = from.m_ucKeyShieldSquare;
            to.m_bKeyLineStraight = from.m_bKeyLineStraight;
        }
        return uHeur;
    } catch (...) {
        return 0;
    }
}

namespace {

// The passes of the best-defence root, on the search thread: under the heuristics of the
// problem's preliminary analysis (source's), relaxed step by step while some reply is still open,
// then the exhaustive pass. True when a stop interrupted them.
bool RunDefencePasses(TChessProblem& problem, const TChessProblem& source, TBestDefenceOutcome& outcome) {
    TChessboard* pRoot = problem.GetPosition();
    TSearchThreadData& data = *pRoot->m_pSearchData;
    data.m_State.Reset(true);
    TSearchStatePlain& td = data.m_State.m_Plain;
    MarkRoadWork(td);  // the preparation's clock
    td.m_pInitialNode = pRoot;
    pRoot->Heur = 0;
    pRoot->HeurParams = 0;
    td.m_nBestDefencePly = pRoot->m_nMoves;
    // The heuristics of the problem's preliminary analysis, for the passes before the
    // exhaustive one.
    pRoot->Heur = CopyProblemForDefence(source, &data, &problem);
    pRoot->HeurParams = pRoot->Heur != 0 ? ComputeHeurParams(*pRoot) : 0;
    outcome.m_uHeur = pRoot->Heur;
    TDefencePasses passes;
    struct TPassesScope {
        explicit TPassesScope(TDefencePasses& p) noexcept { t_pDefencePasses = &p; }
        ~TPassesScope() { t_pDefencePasses = nullptr; }
    } passesScope(passes);
    // The moves-log file of the thread is closed however the search ends.
    struct TLogClose {
        TSearchThreadData& m_data;
        bool m_bOn;
        ~TLogClose() {
            if (m_bOn) CloseMovesLogger(m_data);
        }
    } logClose{data, Options().m_bLogMoves && !problem.m_bNoMovesLog};
    auto SearchRoot = [&] {
        data.m_State.ResetPlyTables();
        td.m_nBestDefencePly = pRoot->m_nMoves;
        return logClose.m_bOn ? FindMateBlackReplies<true, 1>(*pRoot) : FindMateBlackReplies<false, 1>(*pRoot);
    };
    // A run that wants a single refutation has its answer with the first.
    const auto bOneRefutationFound = [&] {
        return problem.m_bDefenceSingleSolution && !outcome.m_vRefutations.empty();
    };
    // The passes under heuristics, each after one more relaxation step, while some
    // reply is still open, on the road's budget (engine/state/road_budget.h: the preparation
    // counts with them).
    pRoot->m_ucSearchType = 1;
    struct TBudgetScope {
        TEngineRun* m_pRun = nullptr;
        ~TBudgetScope() {
            if (m_pRun) EndRoadBudget(*m_pRun);
        }
    } budget;
    // A root the detection left without heuristics has no pass under them here: only the pass
    // without them, where the road's layers order it, is on credit.
    const bool bBudgetRoot = IsRoadBudgetRoot(*pRoot, problem) && (pRoot->Heur != 0 || AreOrderingLayersInUse());
    if (bBudgetRoot && !IsRoadBudgetOn(problem.Run())) {
        StartRoadBudget(problem.Run(), 1, AreOrderingLayersInUse());
        BookRoadWork(problem.Run(), td, false);
        budget.m_pRun = &problem.Run();
    }
    while (pRoot->Heur != 0) {
        ++outcome.m_nHeuristicPasses;
        outcome.m_ucResult = SearchRoot();
        if (td.m_bSearchInterrupted || passes.m_nOpen == 0 || bOneRefutationFound() || passes.m_bGivenUp) break;
        if (!RelaxDefenceRoot(*pRoot)) break;
    }
    // The exhaustive pass decides what is left (every reply when no heuristic applied).
    if (!td.m_bSearchInterrupted && !bOneRefutationFound() && (pRoot->Heur == 0 || passes.m_nOpen != 0)) {
        pRoot->Heur = 0;
        pRoot->HeurParams = 0;
        pRoot->m_ucSearchType = 2;
        outcome.m_bExhaustivePass = true;
        outcome.m_ucResult = SearchRoot();
    }
    pRoot->Heur = 0;
    pRoot->HeurParams = 0;
    pRoot->m_ucSearchType = 2;
    // Named in the order the default road's search names them, as the tables' answers are.
    if (passes.m_bPlainOrder && !td.m_bSearchInterrupted && outcome.m_vRefutations.size() > 1) {
        const std::vector<TMove> vOrder = DefenceSearchOrder(*pRoot);
        PutInOrderOf(vOrder.data(), vOrder.size(), outcome.m_vRefutations.data(),
                     outcome.m_vRefutations.data() + outcome.m_vRefutations.size());
    }
    return td.m_bSearchInterrupted != 0;
}

}  // namespace

std::vector<TMove> DefenceSearchOrder(const TChessboard& node) {
    // A problem of its own: the order is the search's on a fresh register, and reports nothing;
    // its scorer reads no tables, as the search without them orders its replies.
    const TNoTablesScope noTables;
    TChessProblem local;
    TChessboard* pRoot = local.GetPosition();
    if (!pRoot || !pRoot->m_pSearchData || node.WhiteToMove() || node.m_nMoves < 1) return {};
    TSearchThreadData& data = *pRoot->m_pSearchData;
    *pRoot = node;
    pRoot->m_pSearchData = &data;
    pRoot->m_pProblem = &local;
    // As the pass that decides every reply sees the root: no heuristic, the exhaustive search,
    // and no tables (the order asked for is the one the search takes without them).
    pRoot->Heur = 0;
    pRoot->HeurParams = 0;
    pRoot->m_ucSearchType = 2;
    pRoot->m_shPositionTraits &= std::uint16_t(~TRAIT_PRECALCULATED_DATA);
    local.m_nKind = std::uint8_t(ProblemKind::Mate);
    local.m_nPlies = node.m_pProblem ? node.m_pProblem->m_nPlies : node.m_nRootMoves;
    local.m_nSearchPlies = node.m_pProblem ? node.m_pProblem->m_nSearchPlies : std::int16_t(node.m_nRootMoves);
    local.m_bDefenceRun = 1;
    local.m_nDefencePlies = std::int16_t(node.m_nMoves);
    std::vector<TMove> vOrder;
    local.Run().m_fnSolutions = [&vOrder](std::uint32_t nMove, const char*, std::uint32_t, const wchar_t*) {
        const TMove move = std::bit_cast<TMove>(nMove);
        if (std::none_of(vOrder.begin(), vOrder.end(), [&](const TMove& m) { return IsSameMove(m, move); }))
            vOrder.push_back(move);
    };
    data.m_State.Reset(true);
    TSearchStatePlain& td = data.m_State.m_Plain;
    td.m_pInitialNode = pRoot;
    data.m_State.ResetPlyTables();
    td.m_nBestDefencePly = pRoot->m_nMoves;
    td.m_ashRepetitionPly[std::size_t(pRoot->m_nMoves)] = 0;
    TMove aList[kMoveListCapacity + 8];
    int nScored = 0;
    int nCount = ListDefenceRootReplies<false>(*pRoot, aList, nScored);
    if (nScored >= 0 && nScored < nCount) nCount = nScored;
    // The replies the scorer reported come first, as the search reports them before its loop;
    // then those its loop makes, in its order (a scorer that settled the root early leaves the
    // list uncut).
    for (int k = 0; k < nCount; ++k) {
        TChessboard& child = PrepareChild(*pRoot);
        TMove reply = aList[k];
        if (MakeBlackMove(child, reply, 0) != 0 &&
            std::none_of(vOrder.begin(), vOrder.end(), [&](const TMove& m) { return IsSameMove(m, aList[k]); }))
            vOrder.push_back(aList[k]);
    }
    return vOrder;
}

void SearchBestDefence(TChessProblem& problem, const TChessProblem* pSource, TBestDefenceOutcome& outcome) {
    // The analysed positions of the mate searches are no defence's.
    problem.Run().m_nAnalysisCounter.store(0);
    problem.ClearAnalysedPositions();
    problem.m_vFirstMoves.clear();
    problem.m_vFirstMoveMarks.clear();
    // The run's key report hears each refutation once, after the outcome took it; it has its own
    // report back however the search ends.
    TEngineRun& run = problem.Run();
    struct TReportBack {
        TEngineRun& m_run;
        TEngineRun::TSolutionsCallback m_fnUser;
        ~TReportBack() { m_run.m_fnSolutions = std::move(m_fnUser); }
    } reportBack{run, run.m_fnSolutions};
    run.m_fnSolutions = [&outcome, &fnUserReport = reportBack.m_fnUser](std::uint32_t nMove, const char* szText,
                                                                       std::uint32_t nId, const wchar_t* szDescription) {
        // A reply may be reported more than once (by the scorer and by the search): kept once.
        const TMove move = std::bit_cast<TMove>(nMove);
        if (std::any_of(outcome.m_vRefutations.begin(), outcome.m_vRefutations.end(),
                        [&](const TMove& m) { return IsSameMove(m, move); }))
            return;
        outcome.m_vRefutations.push_back(move);
        if (fnUserReport) fnUserReport(nMove, szText, nId, szDescription);
    };
    if (TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister()) {
        pRegister->Clear(0, true);
        pRegister->SetHashSize(0x80000, true);
    }
    platform::TThreadOptions options;
    options.m_nStackBytes = kDefenceThreadStackBytes;
    bool bInterrupted = false;
    platform::TThread thread([&] { bInterrupted = RunDefencePasses(problem, pSource ? *pSource : problem, outcome); },
                             options);
    thread.Join();
    if (std::exception_ptr p = thread.Exception()) std::rethrow_exception(p);
    if (bInterrupted) outcome.m_eCompletion = TSearchCompletion::Stopped;
}

}  // namespace tarnwick
