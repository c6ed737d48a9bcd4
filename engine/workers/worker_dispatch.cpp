// Selection and dispatch of the worker loops, their table and the root drivers' hook.
#include <array>
#include <mutex>

#include "engine/search/hooks/forced_mate_worker_hooks.h"
#include "engine/state/search_thread_data.h"
#include "engine/workers/worker_loop.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

#define TARNWICK_WORKER_ROW(P, V, L, Q) TWorkerLoopRow{TWorkerTuple{P, V, L, Q}, &FindMateWithScheduler<P, V, L, Q>},
constexpr std::array<TWorkerLoopRow, 120> kWorkerLoops{{TARNWICK_FOR_EACH_WORKER_TUPLE(TARNWICK_WORKER_ROW)}};
#undef TARNWICK_WORKER_ROW

// [group +1, 0, -1][log][pass level][0 limited, 1 unlimited]
using TDispatchTable = std::array<std::array<std::array<std::array<TWorkerLoopFn, 2>, 10>, 2>, 3>;
constexpr TDispatchTable kDispatch = [] {
    TDispatchTable t{};
    for (const TWorkerLoopRow& row : kWorkerLoops) {
        const TWorkerTuple& w = row.m_tuple;
        const int g = w.VerifyHeuristics == 1 ? 0 : w.VerifyHeuristics == 0 ? 1 : 2;
        t[std::size_t(g)][w.bLogMoves][w.FFMPassLevel][w.m_shLookForQuickerMateDepth == 32767 ? 1 : 0] = row.m_fn;
    }
    return t;
}();

[[nodiscard]] constexpr std::size_t GroupIndex(std::int8_t cGroup) noexcept {
    return cGroup == 1 ? 0 : cGroup == 0 ? 1 : 2;
}

TSearchResult SelectForHook(TChessboard& node, bool bLogMoves) { return SelectFindMateWithScheduler(node, bLogMoves); }

}  // namespace

std::span<const TWorkerLoopRow> WorkerLoopInstances() noexcept { return kWorkerLoops; }

std::int8_t SelectWorkerGroup(std::int8_t cVerify, std::uint8_t bPreliminary, std::uint8_t bCustom) noexcept {
    if (cVerify == 1 || bPreliminary != 0 || bCustom != 0) return 1;
    return cVerify == 0 ? 0 : -1;
}

template <std::int8_t V, std::uint8_t L>
TSearchResult DispatchFindMateWithScheduler(TChessboard& node) {
    const std::uint8_t ucPass = ThreadState(node).FFMPassLevel;
    if (ucPass > 9) return RESULT_NO_MATE;
    const bool bUnlimited = node.m_pProblem && node.m_pProblem->m_nLFQMDepth >= 0;
    return kDispatch[GroupIndex(V)][L][ucPass][bUnlimited ? 1 : 0](node, 32767);
}

template TSearchResult DispatchFindMateWithScheduler<1, 0>(TChessboard&);
template TSearchResult DispatchFindMateWithScheduler<1, 1>(TChessboard&);
template TSearchResult DispatchFindMateWithScheduler<0, 0>(TChessboard&);
template TSearchResult DispatchFindMateWithScheduler<0, 1>(TChessboard&);
template TSearchResult DispatchFindMateWithScheduler<-1, 0>(TChessboard&);
template TSearchResult DispatchFindMateWithScheduler<-1, 1>(TChessboard&);

TSearchResult SelectFindMateWithScheduler(TChessboard& node, bool bLogMoves) {
    const TSearchStatePlain& td = ThreadState(node);
    switch (SelectWorkerGroup(td.VerifyHeuristics, td.m_bFFMPreliminary, td.m_bFFMCustom)) {
    case 1: return bLogMoves ? DispatchFindMateWithScheduler<1, 1>(node) : DispatchFindMateWithScheduler<1, 0>(node);
    case 0: return bLogMoves ? DispatchFindMateWithScheduler<0, 1>(node) : DispatchFindMateWithScheduler<0, 0>(node);
    default: return bLogMoves ? DispatchFindMateWithScheduler<-1, 1>(node) : DispatchFindMateWithScheduler<-1, 0>(node);
    }
}

void InstallWorkerLoops() {
    static std::once_flag s_once;
    std::call_once(s_once, [] { ForcedMateWorkerHooks().m_fnSelectWorkerLoop.store(&SelectForHook, std::memory_order_release); });
}

}  // namespace tarnwick
