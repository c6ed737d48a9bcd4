// The flight-cover estimate's four-flights rule with a rook that takes the flights' file in one
// move, and its third mode (the per-flight rule only when White has the means).
#include <gtest/gtest.h>

#include <cstring>

#include "core/fen.h"
#include "engine/search/node/node_flights.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

TChessboard Board(const char* szFen) { return FenNode(szFen, 7); }

TEST(FlightCover, RookTakesTheFlightsFile) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        int nMode0;
    } const kCases[] = {
        {"Ra1-g1 takes the g-file: covered", "K4B2/8/8/7k/8/8/8/R7 w - - 0 1", 3},
        {"a Black knight guards g1: the four flights stand", "K4B2/8/8/7k/8/8/4n3/R7 w - - 0 1", 4},
        {"a king without flights", "K7/8/8/8/8/8/5Q2/7k w - - 0 1", 0},
    };
    for (const TCase& c : kCases) {
        TChessboard b = Board(c.szFen);
        const TChessboard before = b;
        EXPECT_EQ(MinMovesToCoverBlackKingFlights(b, 3, 0), c.nMode0) << c.szWhat;
        EXPECT_EQ(0, std::memcmp(&before, &b, sizeof b)) << c.szWhat;
        // The third mode never reports more than the plain count.
        EXPECT_LE(MinMovesToCoverBlackKingFlights(b, 3, -1), c.nMode0) << c.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
