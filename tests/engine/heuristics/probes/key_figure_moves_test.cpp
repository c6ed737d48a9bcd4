// White's list under the key-figure heuristic: the checks that leave Black only the step back.
#include "engine/heuristics/probes/key_figure_moves.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using TRoot = test_heuristics::TSearchRoot;

std::string Uci(const TMove& m) {
    std::string s;
    for (const int sq : {int(m.m_from), int(m.m_to)}) {
        s += char('a' + (sq & 7));
        s += char('1' + (sq >> 3));
    }
    return s;
}

// Black's king has just stepped g8-h8; White's rook on a7 holds the seventh rank. The bishop's
// check on the long diagonal leaves only Kg8, the step back, unless a Black knight can take the
// bishop or block; the rook's checks let the king out to h7 or take the rook, unless h7 is guarded.
TEST(KeyFigureCheckingMoves, ChecksThatLeaveOnlyTheStepBack) {
    struct TRow {
        const char* m_szFen;  // Black to move, before Kg8-h8
        std::set<std::string> m_kept;
    };
    const TRow aRows[] = {
        {"6k1/R7/8/8/8/8/3B4/K7 b - - 0 1", {"d2c3"}},
        // Rh7+ guarded by the bishop on e4: Kg8 only.
        {"6k1/R7/8/8/4B3/8/8/K7 b - - 0 1", {"a7h7"}},
        // The knight on b5 takes on c3 or blocks on d4.
        {"6k1/R7/8/1n6/8/8/3B4/K7 b - - 0 1", {}},
    };
    for (const TRow& r : aRows) {
        TRoot root(r.m_szFen, 14);
        TChessboard& node = PrepareChild(root.m_node);
        TMove step = MakeMove(String2Square("g8"), String2Square("h8"));
        ASSERT_NE(MakeBlackMove(node, step, 0), MAKE_REFUSED) << r.m_szFen;
        TMove aMoves[kMoveListCapacity];
        const int n = GenerateKeyFigureCheckingMoves(node, aMoves);
        std::set<std::string> kept;
        for (int i = 0; i < n; ++i) kept.insert(Uci(aMoves[i]));
        EXPECT_EQ(kept, r.m_kept) << r.m_szFen;
    }
}

// Without a key figure behind its screen the hook hands the node back to the ordinary list.
TEST(KeyFigureCheckingMoves, NoKeyFigureMeansTheOrdinaryList) {
    InstallKeyFigureHooks();
    ASSERT_NE(SpecialHeuristicsHooks().fnKeyFigureCheckingMoves, nullptr);
    TRoot root("6k1/R7/8/8/8/8/3B4/K7 b - - 0 1", 14);
    TChessboard& node = PrepareChild(root.m_node);
    TMove step = MakeMove(String2Square("g8"), String2Square("h8"));
    ASSERT_NE(MakeBlackMove(node, step, 0), MAKE_REFUSED);
    node.Heur |= SH_KEYWHITEFIGURE;
    ThreadState(node).m_cKeyFigureSquare = 255;
    TMove aMoves[kMoveListCapacity];
    EXPECT_EQ(SpecialHeuristicsHooks().fnKeyFigureCheckingMoves(node, aMoves), -1);
}

}  // namespace
}  // namespace tarnwick
