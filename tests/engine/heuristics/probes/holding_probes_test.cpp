// The detection's holding probes and mobile-men count, and the sealed region of a Black bishop.
#include "engine/heuristics/probes/holding_probes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/heuristic_flags.h"
#include "engine/heuristics/seasnake/sealed_bishop_region.h"
#include "engine/search/node/node_detection_tests.h"
#include "engine/search/shortcuts/reply_probe_driver.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"
#include "tests/engine/heuristics/search_root.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;
using TRoot = test_heuristics::TSearchRoot;

int Sq(const char* sz) { return String2Square(sz); }

// Installs a stand-in for the reply probe's White node for one test and puts the old one back.
class TProbeStandIn {
public:
    explicit TProbeStandIn(TReplyProbeWhiteFn fn) : m_fnOld(ReplyMateProbeWhiteHook()) { SetReplyMateProbeWhite(fn); }
    ~TProbeStandIn() { SetReplyMateProbeWhite(m_fnOld); }
    TProbeStandIn(const TProbeStandIn&) = delete;
    TProbeStandIn& operator=(const TProbeStandIn&) = delete;

private:
    TReplyProbeWhiteFn m_fnOld;
};

TEST(MobileBlackMen, CountsMenWithAMoveThatDoesNotLoseAtOnce) {
    struct TRow { const char* m_szWhat; const char* m_szFen; int m_nExpected; };
    const TRow aRows[] = {
        // Kg8 is the king's only move and Ra8 mates after it.
        {"the king's only move is mated", "7k/8/6K1/8/8/8/8/R7 w - -", 0},
        // Na3 shuts the a-file; Nc3 and Nd2 allow Ra8 mate.
        {"one knight move holds", "7k/8/6K1/8/8/8/8/Rn6 w - -", 1},
        {"two men count, and no more", "7k/8/6K1/8/8/8/n7/Rn6 w - -", 2},
        {"a free king in the middle", "8/8/8/3k4/8/8/8/K7 w - -", 1},
    };
    for (const TRow& r : aRows) {
        TRoot root(r.m_szFen, 9);
        const TChessboard before = root.m_node;
        EXPECT_EQ(CountMobileBlackMen(root.m_node), r.m_nExpected) << r.m_szWhat;
        EXPECT_EQ(std::memcmp(&before, &root.m_node, sizeof(TChessboard)), 0) << r.m_szWhat;
    }
}

// A rook and a far king against the cornered king: White never mates in one here, so the
// probe's answer is what decides.
constexpr const char* kLoneRook = "k7/8/8/8/8/8/7R/4K3 w - -";

TEST(HoldingProbes, BlackEscapesWhenTheProbeFindsADefence) {
    TRoot root(kLoneRook, 9);
    const TChessboard before = root.m_node;
    {
        const TProbeStandIn standIn([](TChessboard&, std::uint16_t) { return PROBE_DEFENCE; });
        EXPECT_EQ(HasWhitePieceMoveHoldingProbe(root.m_node), 0) << "every reply defended";
    }
    {
        const TProbeStandIn standIn([](TChessboard&, std::uint16_t) { return PROBE_NO_DEFENCE; });
        EXPECT_EQ(HasWhitePieceMoveHoldingProbe(root.m_node), 1) << "no defence anywhere";
        TRoot pawns("k7/8/8/8/8/8/7P/4K3 w - -", 9);
        EXPECT_EQ(HasWhitePieceMoveHoldingProbe(pawns.m_node), 0) << "no piece to move";
    }
    EXPECT_EQ(std::memcmp(&before, &root.m_node, sizeof(TChessboard)), 0);
}

TEST(HoldingProbes, TheKeyFigureIsLeftOut) {
    // Black defends unless a White rook stands on the b-file (Rb2 leaves only Ka7).
    const TProbeStandIn standIn([](TChessboard& n, std::uint16_t) {
        for (int r = 0; r < 8; ++r)
            if (n.m_board[1 + 8 * r] == WHITE_ROOK) return PROBE_NO_DEFENCE;
        return PROBE_DEFENCE;
    });
    TRoot root(kLoneRook, 9);
    EXPECT_EQ(HasWhitePieceMoveHoldingProbe(root.m_node), 1) << "Rb2 holds";
    root.m_node.Heur |= SH_KEYWHITEFIGURE;
    root.Td().m_cKeyFigureSquare = std::uint8_t(Sq("h2"));
    EXPECT_EQ(HasWhitePieceMoveHoldingProbe(root.m_node), 0) << "the key rook may not be the one that holds";
    root.Td().m_cKeyFigureSquare = std::uint8_t(Sq("c3"));
    EXPECT_EQ(HasWhitePieceMoveHoldingProbe(root.m_node), 1) << "a recorded square the figure is not on";
}

TEST(HoldingProbes, TheForcedMateBitIsOutForTheProbeAndPutBack) {
    // The stand-in sees the Heur of the position it probes.
    static std::uint32_t s_uSeen = 0;
    const TProbeStandIn standIn([](TChessboard& n, std::uint16_t) {
        s_uSeen |= n.Heur;
        return PROBE_NO_DEFENCE;
    });
    TRoot root("k7/8/8/8/8/8/1R6/4K3 b - -", 8);
    root.m_node.Heur = SH_FINDFORCEDMATE | SH_SAVEQUEENROOK;
    EXPECT_FALSE(HasBlackReplyEscapingProbe(root.m_node));
    EXPECT_EQ(s_uSeen & SH_FINDFORCEDMATE, 0u);
    EXPECT_EQ(root.m_node.Heur, SH_FINDFORCEDMATE | SH_SAVEQUEENROOK);
}

// A Black bishop on g7 in a corner region of dark squares, each exit held by a Black pawn that a
// White pawn blocks.
constexpr const char* kSealedBishop = "k7/2p3b1/2Pp3p/3Pp1pP/4P1P1/8/8/K7 w - -";

TEST(SealedBishopRegion, ClosedOnlyWhenEveryExitIsABlockedPawn) {
    const TChessboard sealed = FromFen(kSealedBishop, 13);
    EXPECT_EQ(CountBishopRaySquares(sealed, Sq("g7")), 3) << "h8, f8 and f6";
    std::uint8_t aRegion[64];
    TSquareList closing;
    EXPECT_TRUE(IsBishopRegionSealedByPawns(sealed, Sq("g7"), aRegion, &closing));
    for (const char* sz : {"h8", "f8", "f6", "e7", "d8"}) EXPECT_EQ(aRegion[Sq(sz)], 1) << sz;
    EXPECT_EQ(aRegion[Sq("e5")], 0);
    EXPECT_EQ(closing.Size(), 5u) << "h6, g5, e5, d6 and c7";
    for (const char* sz : {"h6", "g5", "e5", "d6", "c7"}) EXPECT_TRUE(closing.Contains(std::uint8_t(Sq(sz)))) << sz;

    struct TRow { const char* m_szWhat; const char* m_szFen; };
    const TRow aOpen[] = {
        {"the e5 pawn can move", "k7/2p3b1/2Pp3p/3Pp1pP/6P1/8/8/K7 w - -"},
        {"a man beside a region square", "k7/2p3b1/2Pp3p/3PpNpP/4P1P1/8/8/K7 w - -"},
        {"a White man on an exit", "k7/2p3b1/2Pp3p/3PN1pP/4P1P1/8/8/K7 w - -"},
        {"a closing pawn can take (a White man diagonally below it)", "k7/2p3b1/2Pp3p/3Pp1pP/4PNP1/8/8/K7 w - -"},
        {"a Black man beside a closing pawn", "k7/1pp3b1/2Pp3p/3Pp1pP/4P1P1/8/8/K7 w - -"},
    };
    for (const TRow& r : aOpen) {
        const TChessboard open = FromFen(r.m_szFen, 13);
        EXPECT_FALSE(IsBishopRegionSealedByPawns(open, Sq("g7"), nullptr, nullptr)) << r.m_szWhat;
        // The node tests' recursive walk over the current path says the same.
        std::uint8_t aPath[64] = {};
        TSquareList border;
        TSquareList64 region;
        EXPECT_FALSE(FindSeparatedBishopRegion(open.m_board, 6, 6, aPath, 0, border, region)) << r.m_szWhat;
    }
    {
        std::uint8_t aPath[64] = {};
        TSquareList border;
        TSquareList64 region;
        EXPECT_TRUE(FindSeparatedBishopRegion(sealed.m_board, 6, 6, aPath, 0, border, region));
        EXPECT_EQ(border.Size(), closing.Size());
        for (int s = 0; s < 64; ++s) EXPECT_EQ(region.Contains(std::uint8_t(s)), aRegion[s] == 1) << s;
    }
    const TChessboard blocked = FromFen("k7/2p3b1/2Pp1N1p/3Pp1pP/4P1P1/8/8/K7 w - -", 13);
    EXPECT_EQ(CountBishopRaySquares(blocked, Sq("g7")), -1) << "a White knight on a ray";
}

}  // namespace
}  // namespace tarnwick
