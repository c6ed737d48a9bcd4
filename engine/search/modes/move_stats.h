// First-move statistics of a Black-reply search and the scheduled move chosen from them. The
// best-defence root (best_defence.h) records, per reply it proved mated, the analysis work and
// the time of the reply's sub-search; when it ends while the problem's scheduled-move list is
// empty, the list gets one reply chosen from these records.
#pragma once

#include <cstdint>
#include <vector>

#include "core/chessboard.h"

namespace tarnwick {

class TChessProblem;

struct TMoveStatRecord {
    TMove m_move{};
    std::int64_t m_nNodes = 0;       // node-count delta of the reply's sub-search
    std::uint32_t m_nMilliseconds = 0;
    std::uint8_t m_ucFlag = 0;       // set: the reply was answered by a short mate (best-defence runs)
};

class TMoveStatList {
public:
    explicit TMoveStatList(TChessProblem& problem, bool bUnique = false) noexcept
        : m_pProblem(&problem), m_bUnique(bUnique) {}

    // Appends a record (skipped for a move already listed when the list is unique).
    void Add(const TMoveStatRecord& record);
    [[nodiscard]] const std::vector<TMoveStatRecord>& Records() const noexcept { return m_vRecords; }
    // Drops the records: a pass that refuted a reply, or left one doubtful, chooses nothing.
    void Clear() noexcept { m_vRecords.clear(); }

    // Called once when the owning search ends. With records and an empty scheduled-move list:
    // rebuilds the problem's statistics map from the records and schedules the reply with the
    // most nodes, or the slowest one when the counts are small (at most 32) and the best took
    // less than a third of the slowest (over 50 ms). A first later record with its flag clear is
    // preferred once. Leaves the list empty. The problem's list and map are changed under the
    // problem's own lock.
    void ChooseScheduledMove();

private:
    TChessProblem* m_pProblem;
    bool m_bUnique;
    std::vector<TMoveStatRecord> m_vRecords;
};

}  // namespace tarnwick
