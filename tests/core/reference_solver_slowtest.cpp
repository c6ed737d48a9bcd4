// The reference solver against the peer key sets of the three- and four-movers.
#include <gtest/gtest.h>

#include "tests/core/reference_solver_rows.h"

namespace tarnwick {
namespace {

TEST(ReferenceSolverSlow, AgreesWithThePeerKeysOfTheThreeMovers) {
    const int nRows = testing::CheckPeerRows(3);
    EXPECT_GE(nRows, 40);
}

TEST(ReferenceSolverSlow, AgreesWithThePeerKeysOfTheFourMovers) {
    const int nRows = testing::CheckPeerRows(4);
    EXPECT_GE(nRows, 20);
}

}  // namespace
}  // namespace tarnwick
