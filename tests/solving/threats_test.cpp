// Threats after a Black pass, checked against the reference solver.
#include "solving/threats.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/fen.h"
#include "engine/search/main/best_defence.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"
#include "tests/support/board_text.h"
#include "solving/user_moves.h"

namespace tarnwick {
namespace {

std::vector<std::string> SortedThreats(const TThreatMap& map, std::uint16_t& nPlies) {
    nPlies = 0;
    std::vector<TMove> v;
    for (const auto& [n, entries] : map) {
        nPlies = n;
        for (const TThreatEntry& e : entries) v.push_back(e.m_move);
    }
    return SortedMoveTexts(v);
}

// A position with Black to move, nPlies plies left, from a FEN.
struct TDefenceRoot : TSearchEngineInstalled {
    TChessProblem m_problem;
    const TChessboard* m_pNode = nullptr;
    TDefenceRoot(const std::string& sFen, int nMoves) {
        std::string sError;
        EXPECT_TRUE(SetUpDefenceFromFen(m_problem, sFen, nMoves, sError)) << sError;
        m_pNode = m_problem.GetPosition();
    }
};

TEST(Threats, ShortestThreatsOnlyAndTheirText) {
    // Rh8 mates at once after a pass; longer threats are not listed.
    TDefenceRoot mateInOne("k7/8/1K6/8/8/8/8/7R b - - 0 1", 4);
    TThreatMap map;
    EXPECT_EQ(FindThreats(*mateInOne.m_pNode, 7, map), 1);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, 1);
    EXPECT_EQ(ThreatsText(map, true, 1), "; threat: Rh1-h8 (#1)");
    EXPECT_EQ(ThreatsText(map, false, 1), "threat: Rh1-h8 (#1)");
    EXPECT_EQ(ThreatsText(TThreatMap{}, true, 1), "");

    // Black in check has no threat, whatever White could do.
    TDefenceRoot inCheck("k7/8/1K6/8/8/8/8/R6R b - - 0 1", 4);
    map.clear();
    EXPECT_EQ(FindThreats(*inCheck.m_pNode, 7, map), 0);
    EXPECT_TRUE(map.empty());

    // Only a mate in two is threatened: with two plies left (one after the pass) nothing is
    // found, with four the mates in two are, as the reference finds them.
    const std::string sFen = "k7/8/2K5/8/8/8/8/7R b - - 0 1";
    TDefenceRoot shortNode(sFen, 1);
    map.clear();
    EXPECT_EQ(FindThreats(*shortNode.m_pNode, 7, map), 0);
    TDefenceRoot longNode(sFen, 2);
    const std::array<std::uint8_t, 64> aBoard = [&] {
        std::array<std::uint8_t, 64> a{};
        std::copy(std::begin(longNode.m_pNode->m_board), std::end(longNode.m_pNode->m_board), a.begin());
        return a;
    }();
    const std::string sBefore = GetFENString(*longNode.m_pNode, false);
    map.clear();
    EXPECT_GT(FindThreats(*longNode.m_pNode, 7, map), 0);
    TFenRoot passed("k7/8/2K5/8/8/8/8/7R w - - 0 1", 2);
    std::uint16_t nPlies = 0;
    EXPECT_EQ(SortedThreats(map, nPlies), SortedMoveTexts(test::ReferenceMatingKeys(*passed.m_pNode, 2)));
    EXPECT_EQ(nPlies, 3);
    // The caller's node is unchanged.
    EXPECT_EQ(GetFENString(*longNode.m_pNode, false), sBefore);
    EXPECT_TRUE(std::equal(aBoard.begin(), aBoard.end(), std::begin(longNode.m_pNode->m_board)));
}

// After the key of each two- and three-mover of the peer set: the threats equal the reference's
// shortest mates after a pass (none when the key mates or gives check).
TEST(Threats, AfterThePeerKeysTheyEqualTheReference) {
    int nChecked = 0, nWithThreat = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 3 || row.m_keysUci.empty() || row.m_sFlags.find("hard") != std::string::npos) continue;
        SCOPED_TRACE(row.m_sId);
        TFenRoot root(row.m_sFen, row.m_nMoves);
        TMove key{};
        bool bFound = false;
        for (const TMove& m : GuiLegalMoves(*root.m_pNode))
            if (MoveToLongAlgebraic(m) == row.m_keysUci.front()) key = m, bFound = true;
        ASSERT_TRUE(bFound);
        TThreatMap map;
        const int nCount = FindThreatsAfterMove(*root.m_pNode, key, map);
        TChessboard child;
        ASSERT_TRUE(MakeGuiMove(*root.m_pNode, key, child));
        std::vector<std::string> vExpected;
        int nExpectedPlies = 0;
        if (!IsCheckmated(child) && !child.IsBlackInCheck()) {
            std::string sFen = GetFENString(child, false);
            const std::size_t nSide = sFen.find(" b ");
            ASSERT_NE(nSide, std::string::npos);
            sFen[nSide + 1] = 'w';
            // No en-passant capture after a pass.
            std::vector<std::string> vFields;
            for (std::size_t a = 0, b; a <= sFen.size(); a = b + 1) {
                b = sFen.find(' ', a);
                vFields.push_back(sFen.substr(a, b == std::string::npos ? b : b - a));
                if (b == std::string::npos) break;
            }
            const std::string sPassed = vFields[0] + " w " + vFields[2] + " - 0 1";
            for (int k = 1; 2 * k - 1 <= 2 * row.m_nMoves - 3 && vExpected.empty(); ++k) {
                TFenRoot passed(sPassed, k);
                vExpected = SortedMoveTexts(test::ReferenceMatingKeys(*passed.m_pNode, k));
                nExpectedPlies = 2 * k - 1;
            }
        }
        std::uint16_t nPlies = 0;
        EXPECT_EQ(SortedThreats(map, nPlies), vExpected);
        EXPECT_EQ(nCount, int(vExpected.size()));
        if (!vExpected.empty()) {
            EXPECT_EQ(nPlies, nExpectedPlies);
        }
        ++nChecked;
        nWithThreat += vExpected.empty() ? 0 : 1;
        if (nChecked >= 40) break;
    }
    EXPECT_GE(nChecked, 20);
    EXPECT_GE(nWithThreat, 5);
}

}  // namespace
}  // namespace tarnwick
