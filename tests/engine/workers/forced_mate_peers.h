// The peer suite's forced-mate run: SH_FINDFORCEDMATE forced on through the problem's heuristic
// options, the real worker loops and level searches installed, and every first move a worker
// loop proves recorded. A worker key must be a key of the table unless the pass's heuristics
// removed Black options (then the drivers' plain re-proof decides, and the count is reported).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "engine/levelmate/find_mate_level.h"
#include "engine/search/hooks/forced_mate_worker_hooks.h"
#include "engine/state/search_thread_data.h"
#include "engine/threads/first_move_threads.h"
#include "engine/workers/worker_loop.h"
#include "problem/chess_problem.h"
#include "tests/support/directmates.h"

#ifndef TARNWICK_PEERS_THREADS
#define TARNWICK_PEERS_THREADS 1
#endif

namespace tarnwick::test {

struct TWorkerKey {
    const TChessProblem* m_pProblem;
    TMove m_move;
    std::uint32_t m_uHeur;
};
inline std::mutex g_workerKeysMutex;
inline std::vector<TWorkerKey> g_aWorkerKeys;

inline TSearchResult RecordingWorkerLoop(TChessboard& node, bool bLogMoves) {
    const TSearchResult r = SelectFindMateWithScheduler(node, bLogMoves);
    if (r == RESULT_MATE) {
        std::lock_guard lock(g_workerKeysMutex);
        g_aWorkerKeys.push_back({node.m_pProblem, ThreadState(node).m_FFMFirstMove, node.Heur});
    }
    return r;
}

class TForcedMateRun {
public:
    explicit TForcedMateRun(TChessProblem& problem) : m_problem(problem) {
        RegisterFindMateLevelInstances();
        InstallWorkerLoops();
        ForcedMateWorkerHooks().m_fnSelectWorkerLoop.store(&RecordingWorkerLoop);
        problem.m_mapHeuristicOptions[SH_FINDFORCEDMATE] = "";
    }
    void CheckWorkerKeys(const TDirectmateRow& row) const {
        std::lock_guard lock(g_workerKeysMutex);
        for (const TWorkerKey& k : g_aWorkerKeys) {
            if (k.m_pProblem != &m_problem) continue;
            if (k.m_uHeur & (SH_USEBLOCKBLACKPAWNSLEVEL | SH_ONECOLORPLAYPOSSIBLE)) continue;
            const std::string s = MoveToLongAlgebraic(k.m_move);
            EXPECT_NE(std::find(row.m_keysUci.begin(), row.m_keysUci.end(), s), row.m_keysUci.end())
                << row.m_sId << ": the worker loop proved " << s << ", which is no key";
        }
        std::erase_if(g_aWorkerKeys, [&](const TWorkerKey& k) { return k.m_pProblem == &m_problem; });
    }

private:
    TChessProblem& m_problem;
};

}  // namespace tarnwick::test
