// The parts of the worker loops that do not depend on the tuple: the level searches taken from
// the dispatch table, the run-control gate, the fallbacks, the repetition rule and the store.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/position_tests.h"
#include "engine/forcedmate/level_predicates.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/search/stores/register_access.h"
#include "engine/state/run_poll.h"
#include "engine/workers/worker_loop_body.h"
#include "platform/threads.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

std::atomic<TWorkerLoopObserver> g_fnObserver{nullptr};
std::atomic<TTopFallbackObserver> g_fnTopFallbackObserver{nullptr};

// The plain search in place of a level search whose tuple has no instance: only a proved mate
// counts (a doubtful or repetition-bound answer is no mate).
template <bool bLogMoves>
TSearchResult PlainLevelStandIn(TChessboard& node, std::uint16_t) {
    return FindMate<bLogMoves>(node, true) == RESULT_MATE ? RESULT_MATE : RESULT_NO_MATE;
}

[[nodiscard]] TLevelTuple LevelTuple(int nPass, int nVerify, int nLog, int nQuicker) noexcept {
    return TLevelTuple{std::uint8_t(nPass), std::int8_t(nVerify), std::uint8_t(nLog), 1, 0, std::int16_t(nQuicker)};
}

[[nodiscard]] constexpr bool IsBlackOfficer(std::uint8_t c) noexcept {
    return c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT;
}

[[nodiscard]] int FirstBlackOfficerSquare(const TChessboard& b) noexcept {
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackOfficer(b.m_board[sq])) return sq;
    return -1;
}

[[nodiscard]] int KingDistance(const TChessboard& b) noexcept {
    return std::max(std::abs(b.m_cWhiteKingFile - b.m_cBlackKingFile), std::abs(b.m_cWhiteKingRank - b.m_cBlackKingRank));
}

}  // namespace

namespace detail {

TWorkerLevelSearches ResolveWorkerLevelSearches(const TWorkerTuple& t) noexcept {
    TWorkerLevelSearches s;
    const int P = t.FFMPassLevel, V = t.VerifyHeuristics, L = t.bLogMoves, Q = t.m_shLookForQuickerMateDepth;
    s.m_fnMain = FindFindMateLevelInstance(LevelTuple(P, V, L, Q));
    if (!s.m_fnMain) s.m_fnMain = L ? &PlainLevelStandIn<true> : &PlainLevelStandIn<false>;
    if (P <= 2) s.m_fnRetry = FindFindMateLevelInstance(LevelTuple(3, V, L, Q));
    if (P >= 7) {
        // The top-node search of level 2 below the assigned move: its children are searched by
        // the level-2 instance of the positive bound, its retries by level 3.
        s.m_fnTopLevel2 = FindFindMateLevelInstance(LevelTuple(2, V, 0, Q));
        s.m_fnTopRetry = FindFindMateLevelInstance(LevelTuple(3, V, 0, Q));
    }
    return s;
}


bool TopFallbackApplies(const TChessboard& node) noexcept {
    if (!node.m_pSearchData || ThreadState(node).m_bHeuristicsFallback == 0) return false;
    return IsQueenCaptureProbeDue(node);
}

bool ReplyMatedByFallback(const TChessboard& node, const TMove& candidate, TChessboard& whiteChild,
                          TChessboard& reply, bool bLogMoves) {
    if (reply.m_nMoves < 2) return false;
    const bool bTookLastQueen = node.m_board[candidate.m_to & 63] == BLACK_QUEEN && whiteChild.m_nBlackQueens == 0;
    const bool bTookOfficer = IsBlackOfficer(node.m_board[candidate.m_to & 63]);
    const bool bOfficersGoneOrBlocked =
        bTookOfficer && (BlackOfficers(whiteChild) == 0 || !CanSomeBlackPieceMove(whiteChild));
    if (!bTookLastQueen && !bOfficersGoneOrBlocked) return false;
    if (std::int8_t(reply.m_nWhiteQueens + reply.m_nWhiteRooks) <= 0) return false;
    if (WhiteOfficers(reply) + (KingDistance(reply) <= 3 ? 1 : 0) < 3) return false;
    const int nBlackOfficers = BlackOfficers(reply);
    if (nBlackOfficers > 1 || (nBlackOfficers == 1 && CanSomeBlackPieceMove(reply))) return false;

    auto Search = [&] {
        reply.HeurParams = ComputeHeurParams(reply);
        return bLogMoves ? FindMate<true>(reply, true) : FindMate<false>(reply, true);
    };
    reply.Heur &= ~SH_FINDFORCEDMATE;
    if (reply.m_nWhiteQueens + reply.m_nWhiteRooks > 1 && node.m_nMoves > 13) reply.Heur |= SH_SKIPWORSTWHITEMOVES;
    if (Search() == RESULT_MATE) return true;
    if (reply.m_pSearchData && ThreadState(reply).m_bSearchInterrupted) return false;
    constexpr std::uint32_t kEdge = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    if (!(reply.Heur & kEdge)) return false;
    reply.Heur = (reply.Heur & ~kEdge) | SH_SAVEQUEENROOK | SH_DONTLETPROMOTEDFIGUREMOVE;
    std::uint8_t ucIndex = 255;
    if (const int sq = FirstBlackOfficerSquare(reply); sq >= 0) ucIndex = AddDLFUSquare(reply, sq);
    const bool bMate = Search() == RESULT_MATE;
    if (ucIndex != 255) RemoveDLFUSquare(reply, ucIndex);
    return bMate;
}

TWorkerCandidateCache& WorkerCandidateCache() noexcept {
    thread_local TWorkerCandidateCache s_cache;
    return s_cache;
}

bool WorkerCandidateCacheHolds(const TWorkerCandidateCache& c, const TChessboard& node, int nKey) noexcept {
    return c.m_pNode == &node && c.m_pParent == node.m_pParent && c.m_pProblem == node.m_pProblem &&
           c.m_nRootPlies == node.m_nRootMoves && c.m_nKey == nKey && c.m_uHeur == node.Heur && c.m_uHeurParams == node.HeurParams &&
           c.m_nPlies == node.m_nMoves && c.m_ucLineState == node.m_ucLineState &&
           c.m_bKingAreaCaptures == ThreadState(node).m_bFFMAddKingAreaCaptures &&
           std::memcmp(c.m_aucBoard.data(), node.m_board, 64) == 0 &&
           std::memcmp(c.m_aucDLFU.data(), node.DLFUSquares, 8) == 0;
}

void KeepWorkerCandidateCacheKey(TWorkerCandidateCache& c, const TChessboard& node, int nKey) noexcept {
    c.m_pNode = &node;
    c.m_pParent = node.m_pParent;
    c.m_pProblem = node.m_pProblem;
    c.m_nRootPlies = node.m_nRootMoves;
    c.m_nKey = nKey;
    c.m_uHeur = node.Heur;
    c.m_uHeurParams = node.HeurParams;
    c.m_nPlies = node.m_nMoves;
    c.m_ucLineState = node.m_ucLineState;
    c.m_bKingAreaCaptures = ThreadState(node).m_bFFMAddKingAreaCaptures;
    std::memcpy(c.m_aucBoard.data(), node.m_board, 64);
    std::memcpy(c.m_aucDLFU.data(), node.DLFUSquares, 8);
}

void NotifyWorkerLoopObserver(const TWorkerTuple& tuple) noexcept {
    if (const TWorkerLoopObserver fn = g_fnObserver.load(std::memory_order_acquire)) fn(tuple);
}

void NotifyTopFallbackObserver(const TWorkerTuple& tuple, bool bMate) noexcept {
    if (const TTopFallbackObserver fn = g_fnTopFallbackObserver.load(std::memory_order_acquire)) fn(tuple, bMate);
}

}  // namespace detail

void SetWorkerLoopObserver(TWorkerLoopObserver fn) noexcept { g_fnObserver.store(fn, std::memory_order_release); }
void SetTopFallbackObserver(TTopFallbackObserver fn) noexcept { g_fnTopFallbackObserver.store(fn, std::memory_order_release); }

bool IsRepetitionInLine(const TChessboard& x) noexcept {
    // The first earlier node with the same board and Black castling state decides.
    const TChessboard* pA = FindRepeatedAncestor(x, 0xFFFF);
    if (!pA) return false;
    const int nMax = x.m_pProblem ? int(x.m_pProblem->m_nPlies) : int(x.m_nRootMoves);
    return pA->m_nMoves != 0 && ((pA->m_nMoves ^ x.m_nMoves) & 1) == 0 && int(pA->m_nMoves) <= nMax;
}

void StoreProvedWorkerNode(TChessboard& node) {
    if (!node.m_pSearchData || node.m_nRootMoves <= 9 || node.m_nMoves < 3) return;
    const TSearchStatePlain& td = ThreadState(node);
    if (td.m_bNoRegisterStore || IsStoreBlockedByRunControl(node)) return;
    if (node.m_pSearchData->m_State.m_ucStopFlag.load(std::memory_order_relaxed) > 1) return;
    if (const TChessProblem* pProblem = node.m_pProblem) {
        const TRunStateValue v = pProblem->Run().m_RunControl.Load();
        if (v.m_eState != RunState::Run && v.m_eState != RunState::Pause && v.Concerns(td.m_nThreadNumber)) return;
    }
    if (!BoardIdentifiesPosition(node)) return;
    // The one-colour mode keeps a Black bishop off the board: such a board is not stored here.
    if (node.OneColorPlayState() != 0) return;
    // The node's own plies: a longer allowance of a running probe never belongs to a worker root.
    RegisterStoreResult(node, std::uint16_t(std::min<int>(node.m_nMoves, 0xFFFD)), true);
}

}  // namespace tarnwick
