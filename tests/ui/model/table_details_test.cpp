// Move values of the details tab from a generated KQ v K table: mates, stalemates, material
// without a table, and either side to move.
#include "ui/model/table_details.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "solving/user_moves.h"
#include "tables/generator.h"
#include "tables/pos_type.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/fen_root.h"
#include "tests/ui/model/position_fixture.h"

namespace tarnwick::ui {
namespace {

using test::Position;

class TableDetails : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pDir = new platform::test::TTempDir;
        tables::TGlobalRegisterMap map({s_pDir->Path(), {}});
        ASSERT_TRUE(tables::GeneratePrecalculatedData(map, "Q", {}).m_bOk);
    }
    static void TearDownTestSuite() {
        delete s_pDir;
        s_pDir = nullptr;
    }
    // The key of the move written sText, or nullopt when it is not listed.
    static std::optional<std::int16_t> KeyOf(const TDetailsMap& map, const std::string& sText) {
        for (const auto& [nKey, v] : map)
            for (const TDetailsEntry& e : v)
                if (e.m_sText == sText) return nKey;
        return std::nullopt;
    }
    static std::size_t Count(const TDetailsMap& map) {
        std::size_t n = 0;
        for (const auto& [nKey, v] : map) n += v.size();
        return n;
    }
    tables::TGlobalRegisterMap m_map{{s_pDir->Path(), {}}};
    static platform::test::TTempDir* s_pDir;
};
platform::test::TTempDir* TableDetails::s_pDir = nullptr;

TEST_F(TableDetails, WhiteToMoveEveryLegalMoveWithItsValue) {
    const TChessboard node = Position("k7/8/1K6/8/8/8/8/6Q1 w - -", 3);
    ASSERT_NE(DisplayRegister(node, m_map), nullptr);
    TDetailsMap map;
    EXPECT_EQ(AnalyseMovesWithPrecalculatedData(node, m_map, map), 1);
    EXPECT_EQ(Count(map), GuiLegalMoves(node).size());   // 19 queen moves, 6 king moves
    EXPECT_EQ(KeyOf(map, "Qg1-g8"), 1);                  // mates at once
    EXPECT_EQ(KeyOf(map, "Qg1-g3"), kDetailsNoMate);     // stalemates
    EXPECT_EQ(KeyOf(map, "Qg1-g2"), 2);                  // every reply is mated next move
    // Each value agrees with the table one move later: a move keyed n leaves Black replies whose
    // worst is a mate in n - 1 for White.
    for (const auto& [nKey, v] : map) {
        if (nKey <= 1 || nKey == kDetailsNoMate) continue;
        for (const TDetailsEntry& e : v) {
            TChessboard after;
            ASSERT_TRUE(MakeGuiMove(node, e.m_move, after));
            after.m_nMoves = 200;
            int nWorst = 0;
            for (const TMove& r : GuiLegalMoves(after)) {
                TChessboard next;
                ASSERT_TRUE(MakeGuiMove(after, r, next));
                const int nValue = GetPrecalculatedValue(next, m_map);
                ASSERT_GT(nValue, 0) << e.m_sText;
                nWorst = std::max(nWorst, nValue);
            }
            EXPECT_EQ(nKey, nWorst / 2 + 2) << e.m_sText;
        }
    }
    // Texts and colours as painted: the mate in one green, mates beyond the plies left blue.
    const std::vector<TDetailsCell> vCells = LayOutTableDetails(map, node, true);
    const auto Find = [&](const std::string& s) {
        return std::find_if(vCells.begin(), vCells.end(), [&](const TDetailsCell& c) { return c.m_sText == s; });
    };
    ASSERT_NE(Find("Qg1-g8 #1"), vCells.end());
    EXPECT_EQ(Find("Qg1-g8 #1")->m_nColour, 0x2AAB0Au);
    ASSERT_NE(Find("Qg1-g3 Draw"), vCells.end());
    for (const TDetailsCell& c : vCells) {
        if (c.m_sText.find(" #") != std::string::npos && c.m_sText.back() >= '3') {
            EXPECT_EQ(c.m_nColour, 0x333F8Au) << c.m_sText;
        }
    }
}

TEST_F(TableDetails, BlackToMoveAndMissingTables) {
    TDetailsMap map;
    // Black's one move leads to a White-to-move table position: its mate, in moves.
    const TChessboard flee = Position("k7/8/2K5/8/8/8/8/6Q1 w - -", 4);
    EXPECT_EQ(AnalyseMovesWithPrecalculatedData(flee, m_map, map), 1);
    ASSERT_EQ(Count(map), 1u);
    TChessboard after;
    ASSERT_TRUE(MakeGuiMove(flee, map.begin()->second.front().m_move, after));
    after.m_nMoves = 201;
    EXPECT_EQ(map.begin()->first, GetPrecalculatedValue(after, m_map) / 2 + 1);
    // KR v K has no table here: mates in one are still seen (the king on b6 leaves Black one
    // square, so Rg2 Kb8 Rg8 is a mate in two) ...
    const TChessboard near = Position("k7/8/1K6/8/8/8/8/6R1 w - -", 5);
    EXPECT_EQ(DisplayRegister(near, m_map), nullptr);
    EXPECT_EQ(AnalyseMovesWithPrecalculatedData(near, m_map, map), 1);
    EXPECT_EQ(KeyOf(map, "Rg1-g8"), 1);
    EXPECT_EQ(KeyOf(map, "Rg1-g2"), 2);
    // ... and with the White king far away every move is not available.
    const TChessboard far = Position("k7/8/8/3K4/8/8/8/6R1 w - -", 5);
    EXPECT_EQ(AnalyseMovesWithPrecalculatedData(far, m_map, map), 1);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, kDetailsNotAvailable);
    EXPECT_EQ(Count(map), GuiLegalMoves(far).size());
    // One ply left: nothing is listed and the result says so.
    EXPECT_EQ(AnalyseMovesWithPrecalculatedData(Position("k7/8/1K6/8/8/8/8/6Q1 w - -", 1), m_map, map), 0);
    EXPECT_TRUE(map.empty());
}

TEST_F(TableDetails, BlackMatesAreReadFromTheColourSwappedBoard) {
    TDetailsMap map;
    // White's king alone against king and queen, White to move: the one move, Ka1-b1, is met by
    // Qd2-b2 mate. The KQ v K table answers for Black on the swapped board.
    const TChessboard white = Position("8/8/8/8/8/2k5/3q4/K7 w - -", 5);
    EXPECT_EQ(AnalyseMovesWithPrecalculatedData(white, m_map, map), 1);
    ASSERT_EQ(Count(map), 1u);
    EXPECT_EQ(KeyOf(map, "Ka1-b1"), -1);
    // Black to move: with the queen on d4, Qd2 mates next move (White's only answer is Kb1); with
    // it on b5, Qb2 mates at once. Each key is Black's own mate, counted with Black's move.
    for (const char* szFen : {"8/8/8/8/3q4/2k5/8/K7 w - -", "8/8/8/1q6/8/2k5/8/K7 w - -"}) {
        const TChessboard black = Position(szFen, 4);
        ASSERT_FALSE(black.WhiteToMove());
        EXPECT_EQ(AnalyseMovesWithPrecalculatedData(black, m_map, map), 1) << szFen;
        EXPECT_EQ(Count(map), GuiLegalMoves(black).size());
        for (const auto& [nKey, v] : map)
            for (const TDetailsEntry& e : v) {
                TChessboard after;
                ASSERT_TRUE(MakeGuiMove(black, e.m_move, after));
                // Exactly the mating moves get -1; a stalemate is no mate; every move has a value, and
                // none is White's mate (White has nothing to mate with).
                EXPECT_EQ(nKey == -1, IsCheckmated(after)) << e.m_sText;
                if (IsStalemated(after)) {
                    EXPECT_EQ(nKey, kDetailsNoMate) << e.m_sText;
                }
                EXPECT_NE(nKey, kDetailsNotAvailable) << e.m_sText;
                EXPECT_TRUE(nKey < 0 || nKey == kDetailsNoMate) << e.m_sText;
            }
    }
    EXPECT_EQ(KeyOf(map, "Qb5-b2"), -1);
    const TChessboard black = Position("8/8/8/8/3q4/2k5/8/K7 w - -", 4);
    EXPECT_EQ(AnalyseMovesWithPrecalculatedData(black, m_map, map), 1);
    EXPECT_EQ(KeyOf(map, "Qd4-d2"), -2);
    // The losing values are painted "L#n".
    const std::vector<TDetailsCell> vCells = LayOutTableDetails(map, black, true);
    EXPECT_TRUE(std::any_of(vCells.begin(), vCells.end(), [](const TDetailsCell& c) { return c.m_sText == "Qd4-d2 L#2"; }));
}

TEST_F(TableDetails, TwoKnightsMateOnlyAtOnce) {
    TDetailsMap map;
    // Black to move, no table for two knights: two knights never force a mate, so only a mate at
    // once counts and every move gets its exact value without a table.
    const TChessboard node = Position("7k/8/5K2/8/8/2N1N3/8/8 w - -", 4);
    ASSERT_FALSE(node.WhiteToMove());
    EXPECT_EQ(AnalyseMovesWithPrecalculatedData(node, m_map, map), 1);
    EXPECT_EQ(Count(map), 2u);   // Kg8, Kh7
    for (const auto& [nKey, v] : map)
        for (const TDetailsEntry& e : v) {
            TChessboard after;
            ASSERT_TRUE(MakeGuiMove(node, e.m_move, after));
            after.m_nMoves = 201;
            bool bMateInOne = false;
            for (const TMove& m : GuiLegalMoves(after)) {
                TChessboard next;
                if (MakeGuiMove(after, m, next) && IsCheckmated(next)) bMateInOne = true;
            }
            EXPECT_EQ(nKey, bMateInOne ? 1 : kDetailsNoMate) << e.m_sText;
        }
}

// The tables answer the details of a position whose line holds no castling right, whatever its
// board shows, for either side's mates; a right the line holds keeps them out.
TEST(TableDetailsRights, TheLinesRightsNotTheBoardsDecide) {
    platform::test::TTempDir dir;
    tables::TGlobalRegisterMap tables({dir.Path(), {}});
    ASSERT_TRUE(tables::GeneratePrecalculatedData(tables, "R", {}).m_bOk);
    const auto fnPlay = [](const TChessboard& node, const char* sz, TChessboard& after) {
        return MakeGuiMove(node, MakeMove(Square(sz), Square(sz + 2)), after);
    };
    const auto fnCount = [](const TDetailsMap& map, std::int16_t nKey) {
        const auto it = map.find(nKey);
        return it == map.end() ? std::size_t(0) : it->second.size();
    };
    TDetailsMap map;
    {
        // 1.Rg1-h1: Black's replies leave K e1 and R h1 without the right; each has White's mate.
        TFenRoot root("8/8/8/8/8/3k4/8/4K1R1 w - - 0 1", 20);
        TChessboard after;
        ASSERT_TRUE(fnPlay(*root.m_pNode, "g1h1", after));
        EXPECT_EQ(AnalyseMovesWithPrecalculatedData(after, tables, map), 1);
        EXPECT_EQ(fnCount(map, kDetailsNotAvailable), 0u);
        EXPECT_EQ(fnCount(map, kDetailsNoMate), 0u);
    }
    {
        // The FEN withholds White's castling: the root itself has a value.
        TFenRoot root("8/8/8/8/8/3k4/8/4K2R w - - 0 1", 20);
        EXPECT_GT(GetPrecalculatedValue(*root.m_pNode, tables), 0);
        TFenRoot held("8/8/8/8/8/3k4/8/4K2R w K - 0 1", 20);
        EXPECT_EQ(GetPrecalculatedValue(*held.m_pNode, tables), -1);
    }
    {
        // White's bare king against Rg8-h8: Black's mates after White's moves, read on the
        // colour-swapped board, though the rook now stands in its corner beside Ke8.
        TFenRoot root("4k1r1/8/8/8/8/8/8/K7 w - - 0 1", 20);
        TChessboard a2, h8;
        ASSERT_TRUE(fnPlay(*root.m_pNode, "a1a2", a2));
        ASSERT_TRUE(fnPlay(a2, "g8h8", h8));
        EXPECT_EQ(AnalyseMovesWithPrecalculatedData(h8, tables, map), 1);
        ASSERT_FALSE(map.empty());
        for (const auto& [nKey, v] : map) EXPECT_LT(nKey, 0) << v.front().m_sText;
    }
}

}  // namespace
}  // namespace tarnwick::ui
