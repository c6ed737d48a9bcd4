// Runs the reference solver on the rows of the peer problem table with a given n and compares
// the key sets (every key, the no-solution rows included).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/perft.h"
#include "tests/support/directmates.h"
#include "tests/support/reference_solver.h"

namespace tarnwick::testing {

// The number of rows checked; throws when the table cannot be read. Failures are reported per row.
inline int CheckPeerRows(int nMoves) {
    int nRows = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves != nMoves) continue;
        ++nRows;
        TFenPosition position(row.m_sFen, row.m_nMoves);
        std::vector<std::string> keys;
        for (const TMove& m : test::ReferenceMatingKeys(position.Node(), row.m_nMoves)) keys.push_back(MoveToUci(m));
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, row.m_keysUci) << row.m_sId << " " << row.m_sFen;
    }
    return nRows;
}

}  // namespace tarnwick::testing
