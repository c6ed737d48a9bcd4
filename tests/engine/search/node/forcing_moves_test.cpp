// Threat tests and the forcing first moves of a position.
#include <gtest/gtest.h>

#include <string>

#include "core/make_move.h"
#include "engine/search/node/forcing_moves.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"

namespace tarnwick {
namespace {

TEST(ForcingMoves, CountsChecksAndThreats) {
    InstallSearchEngine();
    TChessboard root;
    TRootHistory history;
    std::string sError;
    // Black king a8, White king b6, rook h1: Rh8 checks (and mates); Rh7 threatens Rh8 mate.
    ASSERT_TRUE(SetUpRootFromFen(root, history, "k7/8/1K6/8/8/8/8/7R w - - 0 1", 3, sError)) << sError;
    AttachSearchData(root);
    const TMove aMoves[3] = {MakeMove(7, 63), MakeMove(7, 15), MakeMove(7, 6)};
    EXPECT_EQ(CountForcingFirstMoves(root, 0, aMoves), 0);
    // h1-h8 checks; h1-h2 threatens Rh8 mate; h1-g1 threatens Rg8 mate.
    EXPECT_EQ(CountForcingFirstMoves(root, 3, aMoves), 3);
    // Kb6-c6 gives a7 back to the Black king: no mate in one is threatened any more.
    TChessboard child = root;
    child.m_pParent = &root;
    TMove kc6 = MakeMove(41, 42);
    ASSERT_TRUE(MakeWhiteMove(child, kc6));
    EXPECT_FALSE(ThreatensMateInOne(child));
    // Kb6-a6 keeps the watch: Rh8 mate is threatened.
    TChessboard child2 = root;
    child2.m_pParent = &root;
    TMove ka6 = MakeMove(41, 40);
    ASSERT_TRUE(MakeWhiteMove(child2, ka6));
    EXPECT_TRUE(ThreatensMateInOne(child2));
    EXPECT_TRUE(ThreatensMateInTwo(child2));
    FreeSearchData(root);
}

}  // namespace
}  // namespace tarnwick
