// The sea snake one move deep: the root shows no shuttling piece, a White first move brings it
// about, and the moves that do are kept to lead the root's list.
#include "engine/heuristics/sea_snake_key_move.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/heuristic_flags.h"
#include "core/movegen.h"
#include "engine/heuristics/sea_snake_detection.h"
#include "engine/search/solve.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using test_heuristics::TSearchRoot;

std::string KeptMoves(TSearchRoot& r) {
    std::string s;
    for (int i = 0; i < r.Td().m_nSeaSnakeKeyMoves; ++i) s += MoveToLongAlgebraic(r.Td().m_aSeaSnakeKeyMoves[std::size_t(i)]) + " ";
    return s;
}

TEST(SeaSnakeKeyMoveScratch, Probe) {
    for (const char* fen : {"6k1/b7/4KP1P/2Pp4/8/3P4/8/8 w - -", "6k1/b7/4KP1P/2Pp4/8/8/3P4/8 w - -",
                            "6k1/b7/4KP2/2Pp3P/3P4/8/8/8 w - -", "6k1/b7/4K2P/2Pp1P2/3P4/8/8/8 w - -", "1b2k3/8/3P4/2P2P2/2K5/8/8/8 w - -", "1b2k3/8/5P2/2PP4/2K5/8/8/8 w - -", "1b2k3/8/3P1P2/8/2PK4/8/8/8 w - -"}) {
        TSearchRoot r(fen, 17);
        const TSeaSnakeDetection d0 = DetectSeaSnake(r.m_node);
        TMove aMoves[kMaxMovesPerNode];
        const int n = GenerateWhiteMoveList(r.m_node, aMoves);
        const bool b = FindSeaSnakeKeyMove(r.m_node, n, aMoves);
        std::printf("%s root=%d found=%d kept=%s\n", fen, int(!d0.m_record.IsVoid()), int(b), KeptMoves(r).c_str());
    }
}

}  // namespace
}  // namespace tarnwick
