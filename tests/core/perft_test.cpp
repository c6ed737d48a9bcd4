// Perft counts of the standard positions (castling, en passant, promotions, pins, checks): the
// generators and make-moves together against published leaf counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/perft.h"

namespace tarnwick {
namespace {

struct TPerftRow {
    const char* szName;
    const char* szFen;
    int nDepth;
    std::uint64_t nNodes;
};

// Every row runs in well under a second in the release build.
constexpr TPerftRow kPerftRows[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4'865'609},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4'085'603},
    {"rook ending, en passant pins", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6, 11'030'083},
    {"promotions and castling", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5, 15'833'292},
    {"promotion with check", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 1", 4, 2'103'487},
    {"middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 1", 4, 3'894'594},
    // Black to move: the e2-e4 branch of the start position's depth-4 tree.
    {"after e2-e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 3, 13'160},
};

class PerftTable : public ::testing::TestWithParam<TPerftRow> {};

TEST_P(PerftTable, MatchesPublishedCount) {
    const TPerftRow& row = GetParam();
    TFenPosition position(row.szFen, row.nDepth);
    EXPECT_EQ(Perft(position.Node(), row.nDepth), row.nNodes) << row.szName;
}

INSTANTIATE_TEST_SUITE_P(Standard, PerftTable, ::testing::ValuesIn(kPerftRows),
                         [](const ::testing::TestParamInfo<TPerftRow>& param) { return "row" + std::to_string(param.index); });

// A FEN's castling letters and en-passant field are rights: withholding castling removes exactly
// the castlings, declaring en passant adds exactly the capture.
TEST(Perft, FenRightsAddOrRemoveExactlyTheirMoves) {
    TFenPosition castling("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 1);
    TFenPosition noCastling("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - - 0 1", 1);
    EXPECT_EQ(Perft(castling.Node(), 1), Perft(noCastling.Node(), 1) + 2);
    TFenPosition enPassant("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 1);
    TFenPosition noEnPassant("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3", 1);
    EXPECT_EQ(Perft(enPassant.Node(), 1), Perft(noEnPassant.Node(), 1) + 1);
}

TEST(Perft, DivideSumsToTheTotal) {
    TFenPosition position("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3);
    std::uint64_t nSum = 0;
    const auto rows = PerftDivide(position.Node(), 3);
    for (const auto& [move, nCount] : rows) nSum += nCount;
    EXPECT_EQ(rows.size(), 48u);
    EXPECT_EQ(nSum, 97'862u);
}

TEST(Perft, LeavesTheRootUntouched) {
    TFenPosition position("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3);
    const TChessboard before = position.Node();
    (void)Perft(position.Node(), 3);
    EXPECT_EQ(std::memcmp(&before, &position.Node(), sizeof(TChessboard)), 0);
}

}  // namespace
}  // namespace tarnwick
