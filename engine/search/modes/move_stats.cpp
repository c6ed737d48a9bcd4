/*
 * Collects one record per searched reply and turns the collection into a single scheduled first
 * move plus a map of node counts. Records are gathered without a lock; the problem is locked only
 * for the final choice, from the test for an empty list to the insertion, so no other holder of
 * that lock can fill the list in between.
 */
#include "engine/search/modes/move_stats.h"

#include <algorithm>
#include <bit>
#include <mutex>

#include "problem/chess_problem.h"

namespace tarnwick {

void TMoveStatList::Add(const TMoveStatRecord& record) {
    if (m_bUnique && std::any_of(m_vRecords.begin(), m_vRecords.end(),
                                 [&](const TMoveStatRecord& r) { return IsSameMove(r.m_move, record.m_move); }))
        return;
    m_vRecords.push_back(record);
}

void TMoveStatList::ChooseScheduledMove() {
    std::vector<TMoveStatRecord> vRecords;
    vRecords.swap(m_vRecords);  // the list is left empty whatever happens below
    if (vRecords.empty()) return;
    TChessProblem& problem = *m_pProblem;
    std::lock_guard lock(problem.m_csProblem);
    if (!problem.m_vFirstMoves.empty()) return;
    problem.m_mapFirstMoveStats.clear();

    std::size_t b = 0, m = 0;
    std::int64_t B = vRecords[0].m_nNodes;
    std::uint32_t T = 0, M = vRecords[0].m_nMilliseconds;
    bool bPrefer = true;
    for (std::size_t i = 0; i < vRecords.size(); ++i) {
        const TMoveStatRecord& r = vRecords[i];
        if (r.m_nNodes != 0) problem.m_mapFirstMoveStats[std::bit_cast<std::uint32_t>(r.m_move)] = std::uint64_t(r.m_nNodes);
        if (i == 0) continue;
        // The first later record with a clear flag takes the lead even with fewer nodes than the
        // leader; after that only a larger count wins.
        if (bPrefer && r.m_ucFlag == 0) {
            b = i;
            B = r.m_nNodes;
            bPrefer = false;
        } else if (r.m_nNodes > B) {
            b = i;
            B = r.m_nNodes;
            T = r.m_nMilliseconds;
        }
        if (r.m_nMilliseconds > M) {
            M = r.m_nMilliseconds;
            m = i;
        }
    }
    if (B <= 0) return;
    // For example, with B at 20, T at 10 ms and M at 90 ms, 10 is below 30 and the slowest reply
    // is chosen.
    const std::size_t nChosen = (B <= 32 && M > 50 && T < M / 3) ? m : b;
    // The list is empty: the move goes in with its mark set.
    problem.m_vFirstMoves.push_back(vRecords[nChosen].m_move);
    problem.m_vFirstMoveMarks.push_back(true);
}

}  // namespace tarnwick
