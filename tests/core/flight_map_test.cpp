// The flight map of the mate-in-one pre-tests against its plain definition, and the covered
// neighbours count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mate_tests.h"
#include "core/predicates.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// The plain definition: the box squares holding no Black man that no White man but the queen
// attacks; the pair and line flags from the remaining entries.
int PlainFlightMap(const TChessboard& b, int& nPair, int& nLine) {
    const std::uint8_t* p = b.m_board;
    std::vector<int> free;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            const int s = SquareOf(b.m_cBlackKingFile + df, b.m_cBlackKingRank + dr);
            if (IsBlackMan(p[s])) continue;
            bool bCovered = false;
            for (int m = 0; m < 64 && !bCovered; ++m)
                bCovered = IsWhiteMan(p[m]) && p[m] != WHITE_QUEEN && testing::NaiveAttacks(p, m, s);
            if (!bCovered) free.push_back((df + 1) * 3 + (dr + 1));
        }
    const int n = int(free.size());
    if (n == 2) {
        const int d = free[1] - free[0];
        nPair = d == 4 || d == 8 || (d == 2 && free[0] / 3 != free[1] / 3);
    }
    if (n == 3) nLine = free[0] % 3 == free[1] % 3 && free[1] % 3 == free[2] % 3;
    return n;
}

TEST(FlightMap, DecidingCases) {
    const struct {
        const char* m_szWhat;
        const char* m_szFen;
        int m_n;
    } aCases[] = {
        {"the kings alone: no flag written", "8/8/8/4k3/8/8/8/K7 w - -", 8},
        {"a rook on a6 covers d6 e6 f6", "8/8/R7/4k3/8/8/8/K7 w - -", 5},
    };
    for (const auto& c : aCases) {
        const TChessboard b = FromFen(c.m_szFen, 5);
        std::uint8_t ucPair = 0xEE, ucLine = 0xEE;
        EXPECT_EQ(ComputeBlackKingFlightMap(b, &ucPair, &ucLine), c.m_n) << c.m_szWhat;
        EXPECT_EQ(ucPair, 0xEE) << c.m_szWhat;
        EXPECT_EQ(ucLine, 0xEE) << c.m_szWhat;
    }
    // Black men on the other squares of the box leave exactly the flights named.
    auto boxWith = [](const std::vector<std::string>& flights) {
        char board[8][8];
        for (auto& row : board)
            for (char& c : row) c = '.';
        board[4][4] = 'k';  // e5
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if (df || dr) board[4 + dr][4 + df] = 'n';
        for (const auto& f : flights) board[f[1] - '1'][f[0] - 'a'] = '.';
        board[0][0] = 'K';
        std::string sFen;
        for (int r = 7; r >= 0; --r) {
            int nEmpty = 0;
            for (int f = 0; f < 8; ++f) {
                if (board[r][f] == '.') {
                    ++nEmpty;
                    continue;
                }
                if (nEmpty) sFen += char('0' + nEmpty);
                nEmpty = 0;
                sFen += board[r][f];
            }
            if (nEmpty) sFen += char('0' + nEmpty);
            if (r) sFen += '/';
        }
        return FromFen(sFen + " w - -", 5);
    };
    const struct {
        std::vector<std::string> m_flights;
        int m_nPair, m_nLine;
    } aFlights[] = {
        {{"d4", "f6"}, 1, -1}, {{"d5", "f4"}, 0, -1}, {{"d5", "e6"}, 1, -1}, {{"d4", "f4"}, 0, -1},
        {{"d4", "e4", "f4"}, -1, 1}, {{"d4", "e4", "d5"}, -1, 0}, {{"d6", "e6", "f6"}, -1, 1},
    };
    for (const auto& c : aFlights) {
        const TChessboard b = boxWith(c.m_flights);
        std::uint8_t ucPair = 0xEE, ucLine = 0xEE;
        EXPECT_EQ(ComputeBlackKingFlightMap(b, &ucPair, &ucLine), int(c.m_flights.size())) << c.m_flights[0];
        EXPECT_EQ(ucPair, c.m_nPair < 0 ? 0xEE : c.m_nPair) << c.m_flights[0] << c.m_flights[1];
        EXPECT_EQ(ucLine, c.m_nLine < 0 ? 0xEE : c.m_nLine) << c.m_flights[0] << c.m_flights[1];
    }
    // A corner square has three neighbours.
    EXPECT_EQ(CountWhiteCoveredNeighbours(FromFen("k7/8/8/8/8/8/8/KQ6 w - -", 5), 0, 0), 3);
}

// Every node of the walks that the mate tests would hand to the map (White to move, the piece cache
// valid, the Black king off the edge, no White pawn on the 7th rank, at most one White rook, bishop
// and knight) agrees with the plain definition.
TEST(FlightMap, EqualsThePlainDefinition) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
    };
    for (const auto& sFen : PeerFens()) roots.emplace_back(sFen, 2);
    int nChecked = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 11);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            if (!b.WhiteToMove() || !b.m_bWhitePieceSquaresValid || b.BlackKingEdgeDistance() == 0) return;
            if (b.m_nWhiteRooks > 1 || b.m_nWhiteBishops > 1 || b.m_nWhiteKnights > 1) return;
            for (int f = 0; f < 8; ++f)
                if (b.m_board[SquareOf(f, 6)] == WHITE_PAWN) return;
            ++nChecked;
            int nPair = 0xEE, nLine = 0xEE;
            std::uint8_t ucPair = 0xEE, ucLine = 0xEE;
            const int n = PlainFlightMap(b, nPair, nLine);
            ASSERT_EQ(ComputeBlackKingFlightMap(b, &ucPair, &ucLine), n) << GetFENString(b, false);
            ASSERT_EQ(ucPair, nPair) << GetFENString(b, false);
            ASSERT_EQ(ucLine, nLine) << GetFENString(b, false);
        });
    }
    EXPECT_GT(nChecked, 200);
}

}  // namespace
}  // namespace tarnwick
