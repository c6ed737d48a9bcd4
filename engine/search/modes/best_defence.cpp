#include "engine/search/modes/best_defence.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <exception>
#include <mutex>

#include "core/evasions.h"
#include "core/fen.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "engine/search/main/move_lists.h"
#include "engine/search/run/moves_logger.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/run/run_control.h"
#include "engine/search/run/run_poll.h"
#include "engine/search/main/search_thread_data.h"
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
    if (!problem.m_fnSolutions) return;
    const std::uint8_t ucMover = node.m_board[reply.m_from & 63];
    const bool bCapture = reply.m_from != reply.m_to && node.m_board[reply.m_to & 63] != EMPTY;
    const std::string sText = MoveToText(reply, ucMover, bCapture);
    problem.m_fnSolutions(std::bit_cast<std::uint32_t>(reply), sText.c_str(), std::uint32_t(problem.m_nId),
                          problem.m_sDescription.c_str());
}

void InsertEscapingReply(TChessProblem& problem, const TMove& reply) {
    std::lock_guard lock(problem.m_csProblem);
    InsertFirstMove(problem, reply);
}

namespace {

// The best-defence root, with or without the moves log (each made reply and each settled result
// a line; the White nodes below then search in the light ordering's moves-log form).
template <bool bLogMoves>
TSearchResult SearchDefenceRoot(TChessboard& node) {
    TSearchThreadData& data = *node.m_pSearchData;
    TSearchStatePlain& td = data.m_State.m_Plain;
    TChessProblem* const pProblem = node.m_pProblem;
    const int nPlies = node.m_nMoves;
    td.m_ashRepetitionPly[std::size_t(nPlies)] = 0;
    std::vector<TMoveStat> vStats;

    if (nPlies == 0) return node.IsBlackInCheck() && !CanBlackDefendCheck(node) ? RESULT_MATE : RESULT_NO_MATE;

    bool bRefuted = false, bDoubtfulSeen = false, bRepetitionSeen = false, bMadeAny = false;
    auto Refute = [&](const TMove& reply) {
        bRefuted = true;
        if (pProblem) ReportRefutingReply(*pProblem, node, reply);
    };

    TMove aList[kMoveListCapacity + 8];
    int nCount = GenerateAllBlackReplies(node, aList);
    if (node.OneColorPlayState() != 0 && !node.IsBlackInCheck()) {
        const int nK = node.BlackKingSquare();
        aList[nCount++] = MakeMove(nK, nK);
    }
    // The reporting scorer orders the replies. What it lists on the way (replies that mate White,
    // replies the register knows as not mated) is exact; its verdicts do not end this node,
    // which searches every reply.
    std::vector<TMove> vListedBefore;
    if (pProblem) {
        std::lock_guard lock(pProblem->m_csProblem);
        vListedBefore = pProblem->m_vFirstMoves;
    }
    if (const TBlackReplyScorer fnScorer = BlackReplyScorerForDefenceRoot(bLogMoves); fnScorer && nCount > 1) {
        const int nScored = fnScorer(node, nCount, aList);
        if (nScored >= 0) nCount = std::min(nScored, nCount);
    }
    td.m_aucPlyMoveCount[std::size_t(nPlies)] = std::uint8_t(std::min(nCount, 255));
    td.m_apPlyMoveList[std::size_t(nPlies)] = aList;

    for (int k = 0; k < nCount; ++k) {
        if (PollRunStop(node)) {
            td.m_bSearchInterrupted = 1;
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
                bMadeAny = true;
                continue;
            }
        }
        TChessboard& child = PrepareChild(node);
        TMove reply = aList[k];
        const std::uint8_t ucMade = std::uint8_t(MakeBlackMove(child, reply, 0));
        if (ucMade == 0) continue;
        bMadeAny = true;
        if constexpr (bLogMoves) LogMove(child);
        td.m_aucPlyMoveIndex[std::size_t(nPlies)] = std::uint8_t(k);
        td.m_aucPlyMoveSlot[std::size_t(nPlies)] = std::uint8_t(k);
        const std::uint64_t nCounterStart = pProblem ? pProblem->m_nAnalysisCounter.load() : 0;
        const std::uint64_t nTickStart = platform::GetTickCount64();
        auto Record = [&](std::uint8_t ucFlags) {
            TMoveStat stat;
            stat.m_move = aList[k];
            stat.m_nCounterGrowth = (pProblem ? pProblem->m_nAnalysisCounter.load() : 0) - nCounterStart;
            stat.m_nMilliseconds = std::uint32_t(platform::GetTickCount64() - nTickStart);
            stat.m_ucFlags = ucFlags;
            vStats.push_back(stat);
        };
        if (ucMade == 255) {
            // Rejected by the heuristics: no mate is proved after it.
            Refute(aList[k]);
            continue;
        }

        // The register, then the mate-in-one probe, answer for the child when they can.
        // A register mate counts only with its analysed-position record (best-defence mode).
        if (nPlies > 2 && child.m_nRootMoves >= kRegisterRootPlies && BoardIdentifiesPosition(child) &&
            RegisterFindResult(child, child.m_nMoves) == RESULT_MATE &&
            (!pProblem || !pProblem->m_bDefenceRun || LookUpAnalysedPositionAndCount(*pProblem, child))) {
            if constexpr (bLogMoves) LogText(child, "Mate found (pos.in temp.reg.)");
            Record(1);
            continue;
        }
        if (nPlies > 2 && ProbeQuickerMateLight(child)) {
            if constexpr (bLogMoves) LogResult(child, RESULT_MATE);
            Record(1);
            continue;
        }

        // Every White node below the root searches in the light ordering.
        TSearchResult r = FindMate<bLogMoves, 2, false>(child, false);
        if (td.m_bSearchInterrupted) return RESULT_NO_MATE;
        if (r >= 0x80) {
            // Doubtful or bound to a repetition of the line above: no verdict yet. Search the
            // reply again as plain chess, where a repeated position is searched like any other.
            const std::uint8_t bBooking = td.m_bNoRepetitionBooking;
            td.m_bNoRepetitionBooking = 1;
            const TSearchResult rExact = node.Heur == 0 ? FindMate<bLogMoves, 2, false>(child, false) : r;
            td.m_bNoRepetitionBooking = bBooking;
            if (td.m_bSearchInterrupted) return RESULT_NO_MATE;
            if (rExact < 0x80) {
                r = rExact;
            } else {
                (r == RESULT_REPETITION ? bRepetitionSeen : bDoubtfulSeen) = true;
                continue;
            }
        }
        if (r == RESULT_NO_MATE) {
            Refute(aList[k]);
            continue;
        }
        Record(0);
    }
    if (pProblem) {
        // Only the statistics of a pass that refuted nothing and left nothing doubtful choose the
        // next pass's order.
        pProblem->m_mapFirstMoveStats.clear();
        if (!bRefuted && !bDoubtfulSeen && !bRepetitionSeen)
            for (const TMoveStat& s : vStats)
                pProblem->m_mapFirstMoveStats[std::bit_cast<std::uint32_t>(s.m_move)] = s.m_nCounterGrowth;
    }
    if (bRefuted) return RESULT_NO_MATE;
    if (bDoubtfulSeen) return RESULT_DOUBTFUL;
    if (bRepetitionSeen) return RESULT_REPETITION;
    if (bMadeAny) return RESULT_MATE;
    return node.IsBlackInCheck() ? RESULT_MATE : RESULT_NO_MATE;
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

bool SetUpDefenceFromFen(TChessProblem& problem, std::string_view sFen, int nMoves, std::string& sError) {
    if (nMoves < 1 || 2 * nMoves >= kSearchStackSize) {
        sError = "the number of moves must be 1 to 299";
        return false;
    }
    const std::vector<std::string_view> aFields = SplitFENFields(sFen);
    if (aFields.size() < 2 || aFields[1] != "b") {
        sError = "a best-defence position has Black to move";
        return false;
    }
    if (aFields.size() >= 4 && aFields[3] != "-") {
        sError = "an en-passant field is not supported in a best-defence position";
        return false;
    }
    TChessboard* pRoot = problem.GetPosition();
    if (!pRoot || !pRoot->m_pSearchData) {
        sError = "the problem's position has no search data";
        return false;
    }
    bool bMismatch = false, bEnPassant = false;
    try {
        if (!ParseFEN(*pRoot, sFen, bMismatch, bEnPassant)) {
            sError = "malformed FEN placement";
            return false;
        }
    } catch (const ChessException& e) {
        sError = e.GetText();
        return false;
    } catch (const std::string& s) {
        sError = s;
        return false;
    }
    if (pRoot->IsWhiteInCheck()) {
        sError = "White is in check with Black to move";
        return false;
    }
    // The root itself has Black to move (even plies). It is not made by a White pass: a pass is
    // written as a move of the White king to its own square, which would take White's castling.
    pRoot->m_pParent = nullptr;
    pRoot->m_lastMove = TMove{};
    pRoot->m_nMoves = std::uint16_t(2 * nMoves);
    pRoot->m_nRootMoves = pRoot->m_nMoves;
    pRoot->m_pProblem = &problem;
    problem.m_nKind = std::uint8_t(ProblemKind::Mate);
    problem.SetPlies(pRoot->m_nMoves);
    problem.m_bDefenceRun = 1;
    problem.m_nDefencePlies = std::int16_t(2 * nMoves);
    return true;
}

TBestDefenceOutcome SolveBestDefence(TChessProblem& problem) {
    TBestDefenceOutcome outcome;
    TChessboard* pRoot = problem.GetPosition();
    if (!pRoot || !pRoot->m_pSearchData || !problem.m_bDefenceRun || problem.m_nDefencePlies < 2 ||
        pRoot->m_nMoves != problem.m_nDefencePlies) {
        outcome.m_eCompletion = TSearchCompletion::Failed;
        outcome.m_sError = "the problem is not set up for a best-defence run";
        return outcome;
    }
    problem.m_nNodeCounter.store(0);
    problem.m_nAnalysisCounter.store(0);
    problem.ClearAnalysedPositions();
    problem.m_bSolving.store(1);
    problem.m_nStartTick = platform::GetTickCount64();  // the register's autosave interval starts now
    // A stop for all threads asked for while the run was set up (Ctrl-C at once) stays in force.
    problem.m_RunControl.ResetUnlessStoppedForAll();
    problem.m_vFirstMoves.clear();
    problem.m_vFirstMoveMarks.clear();
    auto fnUserReport = problem.m_fnSolutions;
    problem.m_fnSolutions = [&](std::uint32_t nMove, const char* szText, std::uint32_t nId, const wchar_t* szDescription) {
        // A reply may be reported more than once (by the scorer and by the search): kept once.
        const TMove move = std::bit_cast<TMove>(nMove);
        if (std::any_of(outcome.m_vRefutations.begin(), outcome.m_vRefutations.end(),
                        [&](const TMove& m) { return IsSameMove(m, move); }))
            return;
        outcome.m_vRefutations.push_back(move);
        if (fnUserReport) fnUserReport(nMove, szText, nId, szDescription);
    };
    const auto tStart = std::chrono::steady_clock::now();
    try {
        if (TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister()) {
            pRegister->Clear(0, true);
            pRegister->SetHashSize(0x80000, true);
        }
        platform::TThreadOptions options;
        options.m_nStackBytes = kDefenceThreadStackBytes;
        bool bInterrupted = false;
        platform::TThread thread(
            [&] {
                TSearchThreadData& data = *pRoot->m_pSearchData;
                data.m_State.Reset(true);
                TSearchStatePlain& td = data.m_State.m_Plain;
                td.m_pInitialNode = pRoot;
                pRoot->m_ucSearchType = 2;
                pRoot->Heur = 0;
                pRoot->HeurParams = 0;
                td.m_nBestDefencePly = pRoot->m_nMoves;
                if (Options().m_bLogMoves) {
                    // The thread's moves-log file is closed however the search ends.
                    struct TLogClose {
                        TSearchThreadData& m_data;
                        ~TLogClose() { CloseMovesLogger(m_data); }
                    } logClose{data};
                    outcome.m_ucResult = FindMateBlackReplies<true, 1>(*pRoot);
                } else {
                    outcome.m_ucResult = FindMateBlackReplies<false, 1>(*pRoot);
                }
                bInterrupted = td.m_bSearchInterrupted != 0;
            },
            options);
        thread.Join();
        if (std::exception_ptr p = thread.Exception()) std::rethrow_exception(p);
        if (bInterrupted) outcome.m_eCompletion = TSearchCompletion::Stopped;
    } catch (const ChessException& e) {
        outcome.m_eCompletion = TSearchCompletion::Failed;
        outcome.m_sError = e.GetText();
    } catch (const std::exception& e) {
        outcome.m_eCompletion = TSearchCompletion::Failed;
        outcome.m_sError = e.what();
    } catch (...) {
        outcome.m_eCompletion = TSearchCompletion::Failed;
        outcome.m_sError = "unknown failure";
    }
    problem.m_fnSolutions = fnUserReport;
    outcome.m_fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    problem.m_bSolving.store(0);
    return outcome;
}

}  // namespace tarnwick
