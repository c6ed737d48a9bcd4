// The sea-snake routines that lift men off the board, put the king on a square or play pawn steps
// on the node itself, and that no other test checks for it: each gives the node back byte for
// byte, whatever it answers, on positions where its lifting branches run.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

#include "core/types.h"
#include "engine/heuristics/seasnake/sea_snake_plan.h"
#include "engine/heuristics/seasnake/sea_snake_probes.h"
#include "engine/heuristics/seasnake/sea_snake_state.h"
#include "engine/heuristics/seasnake/sea_snake_tracked_pawns.h"
#include "engine/state/move_lists.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using test_heuristics::TSearchRoot;

std::uint8_t Sq(const char* sz) { return std::uint8_t(String2Square(sz)); }

// A record with the shuttling bishop on a7/b8 (the pendulum of the first fixture).
TSeaSnakeState Pendulum(const char* szFirst, const char* szSecond) {
    TSeaSnakeState r;
    r.m_FirstSquare = Sq(szFirst);
    r.m_SecondSquare = Sq(szSecond);
    r.m_ManCode = BLACK_BISHOP;
    return r;
}

TEST(SeaSnakeLiftIdentity, RoutinesLeaveTheNodeAsTheyFoundIt) {
    const char* aFens[] = {
        // A shuttling bishop, Black pawns that can and cannot run, White pawns to push.
        "6k1/b7/4KP1P/2Pp4/3P4/8/8/8 w - -",
        "8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn w - -",
        // A pinned rook in the king's way and the bishop that keeps the pin.
        "7k/6r1/b7/8/8/8/1B6/4K3 w - -",
        // A free Black pawn race and a White pawn about to queen.
        "8/1P4k1/8/8/8/p7/8/K6b w - -",
        // The pawn's way down passes beside the White king, which is lifted to see what it covers.
        "7k/8/8/8/3p4/8/4K3/7b w - -",
        // The rook on the second rank walls the king off from the bishop: the rook is lifted.
        "k7/8/b7/8/8/8/r7/4K3 w - -",
    };
    const std::array<std::int8_t, 64> aOpenIsland = [] {
        std::array<std::int8_t, 64> a{};
        a.fill(1);
        return a;
    }();
    for (const char* szFen : aFens) {
        TSearchRoot r(szFen, 15);
        TChessboard& n = r.m_node;
        const TChessboard before = n;
        const auto Check = [&](const char* szWhat, const std::function<void()>& fnCall) {
            fnCall();
            EXPECT_EQ(std::memcmp(&before, &n, sizeof before), 0) << szWhat << " " << szFen;
        };
        const TSeaSnakeState record = Pendulum("a7", "b8");
        int nBishop = Sq("h1");
        for (int q = 63; q >= 0; --q)
            if (n.m_board[q] == BLACK_BISHOP) nBishop = q;
        Check("HasRunawayBlackPawn", [&] { (void)HasRunawayBlackPawn(n); });
        TSquareList pawns;
        for (int q = 0; q < 64; ++q) {
            const std::uint8_t c = n.m_board[q];
            if (c == BLACK_PAWN) Check("IsRunawayBlackPawn", [&] { (void)IsRunawayBlackPawn(n, q); });
            if (IsBlackMan(c) && c != BLACK_KING) {
                Check("CountSafeBlackManMoves", [&] { (void)CountSafeBlackManMoves(n, q); });
                Check("CountSafeBlackManMovesAfterWhite", [&] { (void)CountSafeBlackManMovesAfterWhite(n, q); });
            }
            if (c == BLACK_ROOK) {
                Check("DoesRookBlockKingRoute", [&] { (void)DoesRookBlockKingRoute(n, q, nBishop, record.m_SecondSquare); });
                for (int b = 0; b < 64; ++b)
                    if (n.m_board[b] == WHITE_BISHOP) {
                        TSeaSnakeRoute route;
                        Check("PlanBishopKeepingPin", [&] { (void)PlanBishopKeepingPin(n, b, q, record, route); });
                    }
            }
            if (c == WHITE_PAWN) {
                pawns.Add(std::uint8_t(q));
                const int f = q & 7, rk = q >> 3;
                for (int df = -1; df <= 1; ++df) {
                    if (f + df < 0 || f + df > 7 || rk == 7) continue;
                    bool bFlag = false;
                    Check("EvaluatePawnCaptureForPendulum", [&] {
                        (void)EvaluatePawnCaptureForPendulum(n, f, rk, f + df, rk + 1, nBishop, bFlag, &aOpenIsland,
                                                             record.m_SecondSquare);
                    });
                }
            }
        }
        TMove aMoves[kMoveListCapacity];
        Check("GenerateTrackedPawnPushes", [&] {
            (void)GenerateTrackedPawnPushes(n, pawns, nBishop, aMoves, &aOpenIsland, record.m_SecondSquare);
        });
        Check("GenerateTrackedPawnPushes without a map",
              [&] { (void)GenerateTrackedPawnPushes(n, pawns, nBishop, aMoves, nullptr, record.m_SecondSquare); });
    }
}

}  // namespace
}  // namespace tarnwick
