#include "problem/variant_commands.h"

#include <gtest/gtest.h>

#include "platform/prompt.h"
#include "problem/chess_problem.h"
#include "problem/problem_file.h"

namespace tarnwick {
namespace {

class VariantCommands : public ::testing::Test {
protected:
    void SetUp() override {
        m_pPrompt = std::make_shared<platform::THeadlessPrompt>();
        m_pPrompt->SetSink(nullptr);
        platform::SetPrompt(m_pPrompt);
        std::string sError;
        try {
            ReadProblemText("1 {\n FEN: 4k3/8/8/8/8/8/4P3/4K3\n MOVES: e2-e4 e8-d7 e1-e2\n}\n", m_map, false);
        } catch (const std::string& s) {
            FAIL() << s;
        }
        m_pProblem = m_map.at(1).get();
        ParseVariantLine(m_main, L"{Main variant} e2-e4[good] e8-d7 Ke1-d2[alt]", false);
        ParseVariantLine(m_other, L"{other} e2-e4 e8-d7 Ke1-e2[best]", false);
        m_pProblem->m_mapVariants[m_main.GetName()] = m_main;
        m_pProblem->m_mapVariants[m_other.GetName()] = m_other;
    }
    void TearDown() override { platform::SetPrompt(nullptr); }
    TProblemMap m_map;
    TChessProblem* m_pProblem = nullptr;
    TVariant m_main, m_other;
    std::shared_ptr<platform::THeadlessPrompt> m_pPrompt;
};

TEST_F(VariantCommands, MatchLengths) {
    const TChessboard& shown = *m_pProblem->m_pShownNode;
    EXPECT_EQ(GetMainVariantMatchLength(*m_pProblem, shown, {}, 1), 2);
    const TVariant* pBest = nullptr;
    EXPECT_EQ(GetVariantMatchLength(*m_pProblem, shown, {}, &pBest), 3);
    ASSERT_NE(pBest, nullptr);
    EXPECT_EQ(pBest->GetName(), L"other");
    EXPECT_FALSE(IsShownPositionEndOfMainVariant(*m_pProblem, shown, 1));
    EXPECT_TRUE(IsShownPositionEndOfMainVariant(*m_pProblem, shown, 0) == false);  // no Polish main variant
    // From the start with the forward list holding the line (first move last).
    TForwardList fwd = {{MakeMove(12, 20), "e2-e3"}, {MakeMove(60, 51), "Ke8-d7"}, {MakeMove(12, 28), "e2-e4"}};
    EXPECT_EQ(GetMainVariantMatchLength(*m_pProblem, *m_pProblem->GetPosition(), fwd, 1), 2);
}

TEST_F(VariantCommands, FillFromShownMovesTakesComments) {
    TVariant v(L"new");
    FillVariantFromShownMoves(*m_pProblem, *m_pProblem->m_pShownNode, {}, v, 1);
    ASSERT_EQ(v.GetMoves().size(), 3u);
    EXPECT_EQ(v.GetMoves()[0].m_sText, "e2-e4");
    EXPECT_EQ(v.GetMoves()[0].m_sComment, L"good");  // from the main variant
    EXPECT_EQ(v.GetMoves()[1].m_sText, "Ke8-d7");
    EXPECT_EQ(v.GetMoves()[2].m_sComment, L"best");  // past the main match: from the best match
}

TEST_F(VariantCommands, StoreRemoveRename) {
    // Saving the same moves and comments under the main name asks nothing and changes nothing.
    EXPECT_FALSE(StoreVariantInProblem(*m_pProblem, m_main, 1));
    EXPECT_TRUE(m_pPrompt->History().empty());
    TVariant changed = m_main;
    changed.GetMoves()[0].m_sComment = L"changed";
    m_pPrompt->Script({platform::TPromptAnswer::No});
    EXPECT_FALSE(StoreVariantInProblem(*m_pProblem, changed, 1));
    EXPECT_EQ(m_pPrompt->History().back().m_sText, L"Variant \"Main variant\" already exists. Do you want to overwrite it?\n");
    EXPECT_TRUE(StoreVariantInProblem(*m_pProblem, changed, 1));  // default answer: Yes
    EXPECT_EQ(m_pProblem->m_mapVariants.at(L"Main variant").GetMoves()[0].m_sComment, L"changed");

    const TChessboard& shown = *m_pProblem->m_pShownNode;
    const TVariant* pOther = &m_pProblem->m_mapVariants.at(L"other");
    auto r = ApplyVariantNameCommand(*m_pProblem, shown, {}, L" {Main variant} ", TVariantCommand::Rename, pOther, 1);
    EXPECT_FALSE(r.m_bChanged);
    EXPECT_EQ(m_pPrompt->History().back().m_sText,
              L"Cannot rename variant \"other\" to \"Main variant\" (such variant already exists)");
    r = ApplyVariantNameCommand(*m_pProblem, shown, {}, L"renamed", TVariantCommand::Rename, pOther, 1);
    EXPECT_TRUE(r.m_bChanged);
    EXPECT_TRUE(m_pProblem->m_mapVariants.count(L"renamed"));
    EXPECT_FALSE(m_pProblem->m_mapVariants.count(L"other"));
    m_pPrompt->Script({platform::TPromptAnswer::Yes});
    r = ApplyVariantNameCommand(*m_pProblem, shown, {}, L"{renamed}", TVariantCommand::Remove, nullptr, 1);
    EXPECT_TRUE(r.m_bChanged);
    EXPECT_EQ(m_pPrompt->History().back().m_sText, L"Do you really want to delete variant \"renamed\"?");
    r = ApplyVariantNameCommand(*m_pProblem, shown, {}, L"absent", TVariantCommand::Remove, nullptr, 1);
    EXPECT_EQ(m_pPrompt->History().back().m_sText, L"There is no variant named \"absent\"");
    r = ApplyVariantNameCommand(*m_pProblem, shown, {}, L"Main variant", TVariantCommand::Show, nullptr, 1);
    EXPECT_NE(r.m_pToReplay, nullptr);
}

TEST_F(VariantCommands, ReplayChecksMovesAndLength) {
    TChessProblem p;
    std::string sError;
    TProblemMap map;
    ReadProblemText("2 #2 { FEN: 4k3/8/8/8/8/8/4P3/4K3 }", map, false);
    TVariant v;
    ParseVariantLine(v, L"{v} e2-e4 e8-d7 e4-e5 Kd7-e6 Ke1-d2", false);
    const TVariantReplay r = ReplayVariant(*map.at(2), v, 1);
    EXPECT_TRUE(r.m_bOk);
    EXPECT_EQ(r.m_vPlayed.size(), 3u);
    EXPECT_EQ(r.m_sStatus, L"The stored variant is too long: 3 moves");
    ParseVariantLine(v, L"{v} e2-e5", false);
    const TVariantReplay bad = ReplayVariant(*map.at(2), v, 1);
    EXPECT_FALSE(bad.m_bOk);
    EXPECT_EQ(bad.m_sMessage, L"Move e2-e5 in the stored variant is invalid");
}

TEST(VariantChoice, CyclesThroughDifferentVariants) {
    TVariant a, b, c;
    ParseVariantLine(a, L"{A} e2-e4", false);
    ParseVariantLine(b, L"{B} e2-e4", false);
    ParseVariantLine(c, L"{C} d2-d4", false);
    const std::vector<const TVariant*> vCandidates = {&c, &b, &a};
    std::vector<const TVariant*> vShown;
    EXPECT_EQ(PickNextUnshownVariant(vCandidates, vShown), &a);
    EXPECT_EQ(PickNextUnshownVariant(vCandidates, vShown), &c);
    EXPECT_EQ(PickNextUnshownVariant(vCandidates, vShown), &a);
    EXPECT_EQ(PickNextUnshownVariant(vCandidates, vShown), &c);
}

TEST(ForwardList, DropLastShownMove) {
    ForwardMoveLists()[5] = {{MakeMove(1, 2), "x"}, {MakeMove(12, 28), "e2-e4"}};
    DropLastShownMove(MakeMove(12, 28), 5);
    EXPECT_EQ(ForwardMoveLists()[5].size(), 1u);
    DropLastShownMove(MakeMove(12, 20), 5);
    EXPECT_TRUE(ForwardMoveLists()[5].empty());
    ForwardMoveLists().clear();
}

TEST_F(VariantCommands, BranchesLeavingThePath) {
    std::map<const TChessboard*, TVariantSet> mapBranching, mapReaching;
    std::map<std::string, TVariantSet> mapNext;
    CollectVariantBranches(*m_pProblem, *m_pProblem->m_pShownNode, mapBranching, mapReaching, mapNext);
    // The main variant leaves at the third ply (Ke1-d2 instead of Ke1-e2).
    ASSERT_EQ(mapBranching.size(), 1u);
    EXPECT_EQ(mapBranching.begin()->first, m_pProblem->GetShownLineNode(1));
    EXPECT_EQ(mapBranching.begin()->second.size(), 1u);
    EXPECT_EQ(mapReaching.begin()->second.size(), 2u);
    EXPECT_TRUE(mapNext.empty());
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

TEST(VariantText, MarksFromTheBoard) {
    TProblemMap map;
    ReadProblemText("1 #2 { FEN: k7/8/1K6/8/8/8/8/7R }\n2 #1 { FEN: 7k/8/5K2/8/8/8/8/6Q1 }", map, false);
    TVariant v;
    ParseVariantLine(v, L"{v} Rh1-h7 Ka8-b8 Rh7-h8", false);
    EXPECT_EQ(VariantToTextOnBoard(v, true, 0, false, nullptr, nullptr, *map.at(1)->GetPosition()),
              L"{v} Rh1-h7 Ka8-b8 Rh7-h8x");
    ParseVariantLine(v, L"{v} Rh1-a1+ Ka8-b8", false);
    EXPECT_EQ(VariantToTextOnBoard(v, false, VARIANT_NAME_OMIT, true, nullptr, nullptr, *map.at(1)->GetPosition()),
              L"1.Rh1-a1+ Ka8-b8");
    ParseVariantLine(v, L"{v} Rh1-h8 Ka8-a7", false);
    EXPECT_EQ(VariantToTextOnBoard(v, false, VARIANT_NAME_OMIT, true, nullptr, nullptr, *map.at(1)->GetPosition()),
              L"1.Rh1-h8x Ka8-a7");  // mate; the next move cannot be played and gets no mark
    ParseVariantLine(v, L"{v} Qg1-g6", false);
    EXPECT_EQ(VariantToTextOnBoard(v, false, VARIANT_NAME_OMIT, false, nullptr, nullptr, *map.at(2)->GetPosition()),
              L"Qg1-g6=");
    // Moves shared with a comparison variant are left out.
    TVariant a, w;
    ParseVariantLine(a, L"{a} Rh1-h7 Ka8-b8 Rh7-g7", false);
    ParseVariantLine(w, L"{w} Rh1-h7 Ka8-b8 Rh7-h8", false);
    EXPECT_EQ(VariantToTextOnBoard(w, false, VARIANT_NAME_OMIT, true, &a, nullptr, *map.at(1)->GetPosition()),
              L"2.Rh7-h8x");
}

}  // namespace
}  // namespace tarnwick
