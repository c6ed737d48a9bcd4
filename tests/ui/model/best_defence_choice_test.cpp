// The defence the window names and plays with Black to move: of a lost position the longest
// replies that leave White the fewest mating moves (those whose only mate is the threat after
// " | "), the first refutation of a refuted one, a repetition of the line said in its box, and a
// later position's mate with its threat.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/fen.h"
#include "model_fixture.h"
#include "registers/temporary/chessboard_register.h"
#include "solving/user_moves.h"
#include "tests/support/reference_solver.h"
#include "ui/model/texts.h"

namespace tarnwick::ui::test {
namespace {

// #4: Qa1-a8 leaves every Black reply mated in three; after Nd4-c6 White has two ways (Qe8, Qf8),
// after Bf4-g5 only the threat Nf2-g4, after every other reply one.
constexpr const char* kLostAfterKey = "8/3B4/1K1p4/2pNk3/2bn1b2/3p4/5N2/Q7";
// Black's king shuttles h8-g8 (its only moves) while White's rook goes a1-b1 and back.
constexpr const char* kShuttle = "7k/5p1p/5K1P/8/8/B7/8/R7";

class BestDefenceChoiceTest : public TModelTest {
protected:
    [[nodiscard]] std::string Status() const { return platform::WideToUtf8(m_pModel->StatusText()); }
    void Play(const std::vector<const char*>& vMoves) {
        for (const char* sz : vMoves)
            ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(sz), Sq(sz + 2))), TUserMoveResult::Made) << sz;
    }
    // The reference solver's count of White's mating first moves after a reply (mate in nMoves).
    [[nodiscard]] static std::size_t ReferenceCount(const TChessboard& node, const std::string& sReply, int nMoves) {
        for (const TMove& m : GuiLegalMoves(node)) {
            if (GuiMoveText(node, m) != sReply) continue;
            TChessboard after;
            if (!MakeGuiMove(node, m, after)) return 0;
            TChessboard plain = PlainCopy(after);
            return tarnwick::test::ReferenceMatingKeys(plain, nMoves).size();
        }
        ADD_FAILURE() << sReply << " is no reply";
        return 0;
    }
};

TEST_F(BestDefenceChoiceTest, ALostPositionNamesTheRepliesLeavingTheFewestMates) {
    Open(ProblemBlock(1, 4, kLostAfterKey));
    Play({"a1a8"});
    const TChessboard node = PlainCopy(m_pModel->Line().Shown());
    for (const bool bAllSolutions : {false, true}) {
        SCOPED_TRACE(bAllSolutions);
        m_pModel->TakeBackAllMoves();
        Play({"a1a8"});
        ASSERT_TRUE(m_pModel->StartSolving(bAllSolutions));
        Finish();
        const std::string s = Status();
        const std::string sHead = platform::WideToUtf8(Text(TText::MatesWhateverBlackDoes));
        ASSERT_EQ(s.rfind(sHead, 0), 0u) << s;
        // The reference agrees: two mates after Nd4-c6, one (the threat) after Bf4-g5.
        EXPECT_EQ(ReferenceCount(node, "Nd4-c6", 3), 2u);
        EXPECT_EQ(ReferenceCount(node, "Bf4-g5", 3), 1u);
        EXPECT_EQ(s.find("Nd4-c6"), std::string::npos) << s;
        const std::size_t nBar = s.find(" | Bf4-g5");
        ASSERT_NE(nBar, std::string::npos) << s;
        EXPECT_EQ(s.find(" | "), nBar) << "one separator: " << s;
        // Every other reply is named, each leaving one mate.
        const std::size_t nList = s.find(platform::WideToUtf8(Text(TText::EquivalentMoves)));
        ASSERT_NE(nList, std::string::npos) << s;
        const std::string sFirst = s.substr(sHead.size(), nList - sHead.size());
        for (const char* sz : {"d3-d2", "Nd4-e6", "Nd4-f5", "Bf4-h6", "Bf4-g3", "Bf4-h2", "Bf4-e3", "Bf4-d2", "Bf4-c1"}) {
            EXPECT_NE(s.find(sz), std::string::npos) << sz << ": " << s;
            EXPECT_EQ(ReferenceCount(node, sz, 3), 1u) << sz;
        }
        // The first named is the one played.
        ASSERT_EQ(m_pModel->Line().Line().size(), 2u);
        const TChessboard& before = m_pModel->Line().Node(1);
        EXPECT_EQ(BoardMoveText(before, m_pModel->Line().Line().back()), sFirst);
    }
}

// F5 ends at the first refutation proved; Shift+F5 names them all. (After Qa1-a8 no reply is
// mated in two: a mate in two is refuted by every reply.)
// After 1.Ke5-d4 of a #4 (castling in the tree) only Ra8-a4 leaves White a mate that is not the
// threat; after f2-f1Q and f2-f1R White's only mate is the threat. The window names the first
// alone and the other two after "Equivalent moves: " with no " | " before them (it stands
// before a reply of that list only); the command line prints "a8a4 | f2f1q f2f1r".
TEST_F(BestDefenceChoiceTest, OneReplyAvoidingTheThreatLeavesNoBarInTheWindow) {
    Open(ProblemBlock(1, 4, "r3k3/2Qp3R/1p6/1b2K3/4p3/8/5p2/8"));
    Play({"e5d4"});
    ASSERT_TRUE(m_pModel->StartSolving(false));
    Finish();
    const std::string sNamed = platform::WideToUtf8(Text(TText::MatesWhateverBlackDoes)) + "Ra8-a4" +
                               platform::WideToUtf8(Text(TText::EquivalentMoves)) + "f2-f1Q, f2-f1R";
    EXPECT_EQ(Status().rfind(sNamed, 0), 0u) << Status();
    EXPECT_EQ(Status().find(" | "), std::string::npos) << Status();
    ASSERT_EQ(m_pModel->Line().Line().size(), 2u);
    EXPECT_EQ(BoardMoveText(m_pModel->Line().Node(1), m_pModel->Line().Line().back()), "Ra8-a4");
}

TEST_F(BestDefenceChoiceTest, FFiveEndsAtTheFirstRefutation) {
    Open(ProblemBlock(1, 3, kLostAfterKey));
    const std::string sHead = platform::WideToUtf8(Text(TText::RefutationsFound));
    std::size_t nAll = 0;
    for (const bool bAllSolutions : {true, false}) {
        m_pModel->TakeBackAllMoves();
        Play({"a1a8"});
        ASSERT_TRUE(m_pModel->StartSolving(bAllSolutions));
        Finish();
        const std::string s = Status();
        ASSERT_EQ(s.rfind(sHead, 0), 0u) << s;
        const std::string sMoves = s.substr(sHead.size(), s.find(" (") - sHead.size());
        const std::size_t nNamed = std::count(sMoves.begin(), sMoves.end(), ',') + 1;
        if (bAllSolutions) {
            nAll = nNamed;
            EXPECT_GT(nAll, 1u) << s;
        } else {
            EXPECT_EQ(nNamed, 1u) << s;
            // It refutes: the reference finds no mate in two after it.
            const TChessboard& node = m_pModel->Line().Node(1);
            EXPECT_EQ(ReferenceCount(node, BoardMoveText(node, m_pModel->Line().Line().back()), 2), 0u);
        }
    }
}

// A repetition on the line is taken as preventing the mate: before the analysis nothing is
// searched; when the defence played repeats a position, the status and the second box say so.
TEST_F(BestDefenceChoiceTest, ARepetitionShowsItsBox) {
    Open(ProblemBlock(1, 5, kShuttle));
    Play({"a1b1", "h8g8", "b1a1", "g8h8", "a1b1"});
    EXPECT_FALSE(m_pModel->StartSolving(false));
    auto history = m_pPrompt->History();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().m_sCaption, L"Information");
    EXPECT_EQ(history.back().m_sText, Text(TText::RepetitionBeforeAnalysis));
    EXPECT_EQ(m_pModel->Line().Line().size(), 5u) << "nothing played";

    m_pModel->TakeBackAllMoves();
    Play({"a1b1", "h8g8", "b1a1"});
    const std::size_t nBoxes = m_pPrompt->History().size();
    ASSERT_TRUE(m_pModel->StartSolving(false));
    Finish();
    history = m_pPrompt->History();
    ASSERT_EQ(history.size(), nBoxes + 1);
    EXPECT_EQ(history.back().m_sText, Text(TText::RepetitionAfterDefence));
    EXPECT_EQ(Status(), "Position repetition");
    EXPECT_EQ(m_pModel->Line().Line().size(), 4u) << "the only reply was played";
}

// A later position's mate is said with its threat, as a start position's key is.
TEST_F(BestDefenceChoiceTest, ALaterPositionsMateShowsItsThreat) {
    // Qb1-a1 and Nc2-d4 lead to the #4 above, whose key Qa1-a8 threatens Nf2-g4.
    Open(ProblemBlock(1, 5, "8/3B4/1K1p4/2pNk3/2b2b2/3p4/2n2N2/1Q6"));
    Play({"b1a1", "c2d4"});
    ASSERT_TRUE(m_pModel->StartSolving(false));
    Finish();
    const std::string s = Status();
    EXPECT_NE(s.find("Qa1-a8"), std::string::npos) << s;
    EXPECT_NE(s.find("threat: Nf2-g4"), std::string::npos) << s;
}

// The result stands in the status line before the box about it opens: a later position without
// a mate says "No solution found" in a box while the status line already holds the result.
TEST_F(BestDefenceChoiceTest, TheStatusLineHoldsTheResultWhenItsBoxOpens) {
    Open(ProblemBlock(1, 3, "8/8/8/8/8/2k5/8/K6R"));
    Play({"h1h2", "c3c4"});
    std::vector<std::wstring> vStatusAtBox;
    m_pPrompt->SetSink([&](std::wstring_view) { vStatusAtBox.push_back(m_pModel->StatusText()); });
    ASSERT_TRUE(m_pModel->StartSolving(false));
    Finish();
    m_pPrompt->SetSink(nullptr);
    const auto history = m_pPrompt->History();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().m_sText.rfind(L"No solution found", 0), 0u) << platform::WideToUtf8(history.back().m_sText);
    ASSERT_FALSE(vStatusAtBox.empty());
    EXPECT_EQ(vStatusAtBox.back(), m_pModel->StatusText()) << platform::WideToUtf8(vStatusAtBox.back());
}

// A long later position's result is kept in the problem's solved-problems file: White mates
// (Rb1-b8) with 13 plies left; a short one, or a stopped run, keeps nothing.
TEST_F(BestDefenceChoiceTest, ALongLaterPositionsResultIsKeptInTheProblemsFile) {
    const std::filesystem::path previous = TChessboardRegister<bool>::DatabaseFolder();
    const struct {
        const char* m_szCase;
        int m_nMoves;
        std::uint8_t m_ucStored;   // 1 mate, 254 nothing
    } aRows[] = {{"13 plies left", 8, 1}, {"11 plies left", 7, 254}};
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.m_szCase);
        TChessboardRegister<bool>::SetDatabaseFolder(m_dir / ("db" + std::to_string(r.m_nMoves)));
        Open(ProblemBlock(1, r.m_nMoves, kShuttle));
        Play({"a1b1", "h8g8"});
        const TChessboard shown = PlainCopy(m_pModel->Line().Shown());
        ASSERT_TRUE(m_pModel->StartSolving(false));
        Finish();
        EXPECT_NE(Status().find("Rb1-b8"), std::string::npos) << Status();
        TChessboardRegister<bool> record;
        std::array<std::uint8_t, 64> aStart{};
        std::memcpy(aStart.data(), CurrentProblem()->GetPosition()->m_board, 64);
        record.SetPosition(TBoardBytes(aStart), false);
        std::array<std::uint8_t, 64> aShown{};
        std::memcpy(aShown.data(), shown.m_board, 64);
        EXPECT_EQ(record.Find(std::uint16_t(shown.m_nMoves), TBoardBytes(aShown)), r.m_ucStored);
    }
    TChessboardRegister<bool>::SetDatabaseFolder(previous);
}

}  // namespace
}  // namespace tarnwick::ui::test
