// The engine's reply on a board without a stipulation: the static look and the move it picks.
#include "solving/engine_reply.h"

#include <gtest/gtest.h>

#include "core/attackers.h"
#include "tests/support/fen_root.h"
#include "engine/search/main/best_defence.h"
#include "solving/user_moves.h"

namespace tarnwick {
namespace {

TEST(EngineReply, EffectiveAttackerCounts) {
    constexpr std::uint8_t P = ATTACKER_PINNED, X = ATTACKER_XRAY;
    const struct {
        std::vector<std::uint8_t> m_vList;
        int m_nExpected;
    } rows[] = {
        {{}, 0},
        {{10}, 1},
        {{10, 11}, 2},
        {{std::uint8_t(10 | P)}, 0},                                  // a pinned man does not count
        {{std::uint8_t(10 | P), std::uint8_t(11 | X)}, 1},            // the man behind it does
        {{10, std::uint8_t(11 | X)}, 2},                              // a battery counts whole
        // A pinned man that stands behind another starts a chain: while the entry before is an
        // x-ray one, the next does not count either.
        {{std::uint8_t(10 | P | X), 11}, 0},
        {{std::uint8_t(10 | P | X), std::uint8_t(11 | X), 12}, 0},
        {{std::uint8_t(10 | P | X), 11, 12}, 1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(EffectiveAttackerCount(r.m_vList.data(), int(r.m_vList.size())), r.m_nExpected) << r.m_vList.size();
}

TEST(EngineReply, SafetyAndCaptureGain) {
    // Black's knight on d5 is attacked by a pawn: unsafe, and White wins it (3).
    TFenRoot hanging("4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", 100);
    EXPECT_FALSE(AreAllMenSafe(*hanging.m_pNode, FIG_BLACK));
    EXPECT_TRUE(AreAllMenSafe(*hanging.m_pNode, FIG_WHITE));
    EXPECT_EQ(CaptureGain(*hanging.m_pNode), 3);
    // Defended by a pawn and attacked by a bishop (no cheaper): safe, nothing won.
    TFenRoot defended("4k3/2p5/3n4/8/1B6/8/8/4K3 w - - 0 1", 100);
    EXPECT_TRUE(AreAllMenSafe(*defended.m_pNode, FIG_BLACK));
    EXPECT_EQ(CaptureGain(*defended.m_pNode), 0);
    // A rook defended once but attacked twice (knight and bishop): the exchange wins 5 - 3.
    TFenRoot twice("4k3/8/3p4/4r3/8/3N4/6B1/4K3 w - - 0 1", 100);
    EXPECT_EQ(CaptureGain(*twice.m_pNode), 2);
}

TEST(EngineReply, PicksMaterialAndAvoidsLosingIt) {
    const struct {
        const char* m_szFen;
        const char* m_szExpected;   // long algebraic, "" for no move
    } rows[] = {
        {"4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", "d2d5"},       // a free queen
        {"4k3/8/2p5/3q4/8/8/3R4/3RK3 w - - 0 1", "d2d5"},    // defended, yet the rook wins 9 - 5
        {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", ""},                // stalemate: no move
        {"7k/6Q1/8/8/8/8/8/K7 b - - 0 1", "h8g7"},             // the only move takes the queen
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", ""},               // checkmate: no move
        {"4k2r/8/8/8/8/8/8/4K2R w - - 0 1", "h1h8"},          // takes the rook rather than be taken
    };
    for (const auto& r : rows) {
        TSearchEngineInstalled engine;
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        const bool bWhite = std::string(r.m_szFen).find(" w ") != std::string::npos;
        ASSERT_TRUE(bWhite ? SetUpProblemFromFen(problem, history, r.m_szFen, 100, sError)
                           : SetUpDefenceFromFen(problem, r.m_szFen, 100, sError))
            << sError;
        const std::optional<TMove> reply = ChooseEngineReply(*problem.GetPosition());
        EXPECT_EQ(reply ? MoveToLongAlgebraic(*reply) : std::string(), r.m_szExpected) << r.m_szFen;
    }
}

TEST(EngineReply, PositionalTermOnlyEarlyInThePlay) {
    // A knight to the centre scores higher with 236 plies left than with 235, by its central
    // control; a rook brought forward loses by the heavy-man term.
    TFenRoot root("4k3/8/8/8/8/8/8/RN2K3 w - - 0 1", 100);
    const auto Score = [&](const char* sz, int nPlies) {
        const TMove m = MakeMove((sz[0] - 'a') + 8 * (sz[1] - '1'), (sz[2] - 'a') + 8 * (sz[3] - '1'));
        TChessboard child;
        EXPECT_TRUE(MakeGuiMove(*root.m_pNode, m, child)) << sz;
        child.m_nMoves = std::uint16_t(nPlies);
        return EvaluateAfterMove(child, m);
    };
    EXPECT_EQ(Score("b1c3", 235), Score("a1a5", 235));   // material alone: equal
    EXPECT_GT(Score("b1c3", 236), Score("b1c3", 235));
    EXPECT_LT(Score("a1a5", 236), Score("a1a5", 235) + 5 * 4);
    EXPECT_GT(Score("b1c3", 236), Score("a1a5", 236));
}

}  // namespace
}  // namespace tarnwick
