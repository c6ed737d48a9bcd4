// Runs from positions reached on the board search the position as the line left it: an en-passant
// capture that White's double step opened is one of Black's replies, and a castling right is the
// line's (kept, or lost to a king or rook that moved and came back), not the board's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "model_fixture.h"
#include "registers/temporary/temporary_register.h"
#include "solving/user_moves.h"
#include "tests/support/reference_solver.h"
#include "ui/model/texts.h"

namespace tarnwick::ui::test {
namespace {

class LaterPositionRightsTest : public TModelTest {
protected:
    void Finish() {
        for (int i = 0; i < 6000 && m_pModel->SolveState() != TSolveState::Idle; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(m_pModel->SolveState(), TSolveState::Idle);
        m_pModel->OnSolveFinished();
    }
    void Play(const std::vector<const char*>& vMoves) {
        m_pModel->TakeBackAllMoves();
        for (const char* sz : vMoves)
            ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(sz), Sq(sz + 2))), TUserMoveResult::Made) << sz;
    }
    [[nodiscard]] std::string Status() const { return platform::WideToUtf8(m_pModel->StatusText()); }
    [[nodiscard]] std::size_t Ply() const { return m_pModel->Line().Line().size(); }
    // White to move on the board: every key of the reference solver within the plies left, in the
    // window's notation, on the position with its line.
    [[nodiscard]] std::vector<std::string> ReferenceKeys() const {
        TChessboard shown = PlainCopy(m_pModel->Line().Shown());
        std::vector<std::string> v;
        for (const TMove& m : tarnwick::test::ReferenceMatingKeys(shown, (shown.m_nMoves + 1) / 2))
            v.push_back(GuiMoveText(shown, m));
        std::sort(v.begin(), v.end());
        return v;
    }
    // The keys the window lists, without their marks.
    [[nodiscard]] std::vector<std::string> ShownKeys() const {
        std::vector<std::string> v;
        for (std::string s : m_pModel->SolutionTexts()) {
            while (!s.empty() && (s.back() == 'x' || s.back() == '+' || s.back() == '=')) s.pop_back();
            v.push_back(s);
        }
        std::sort(v.begin(), v.end());
        return v;
    }
};

// The #3 whose key f2-f4+ leaves Black one reply, the en-passant capture g4xf3.
constexpr const char* kDoubleStepKey = "rn6/1Np2K2/p3B3/4k3/1R4pn/2pPr1Pb/3p1P1p/6b1";
constexpr const char* kAfterCapture = "rn6/1Np2K2/p3B3/4k3/1R5n/2pPrpPb/3p3p/6b1";

// F5 plays the key; F5 again names Black's only reply, the capture, and plays it; F5 on the
// position reached finds White's mates in two as the reference solver does.
TEST_F(LaterPositionRightsTest, TheBestDefenceAfterADoubleStepIsTheEnPassantCapture) {
    Open(ProblemBlock(1, 3, kDoubleStepKey));
    ASSERT_TRUE(m_pModel->StartSolving(false));
    Finish();
    ASSERT_EQ(Ply(), 1u) << Status();
    ASSERT_TRUE(IsSameMove(m_pModel->Line().Line().back(), MakeMove(Sq("f2"), Sq("f4"))));
    ASSERT_TRUE(m_pModel->StartSolving(false));
    Finish();
    EXPECT_EQ(Status().find(platform::WideToUtf8(Text(TText::OperationFailedColon))), std::string::npos) << Status();
    // The reply named (as a capture, "g4:f3", or as the pawn's move, "g4-f3").
    const std::string sOnly = platform::WideToUtf8(Text(TText::OnlyReply));
    ASSERT_EQ(Status().rfind(sOnly, 0), 0u) << Status();
    EXPECT_EQ(Status().substr(sOnly.size(), 2), "g4") << Status();
    EXPECT_EQ(Status().substr(sOnly.size() + 3, 2), "f3") << Status();
    ASSERT_EQ(Ply(), 2u);
    EXPECT_EQ(ShownPlacement(), kAfterCapture);
    const std::vector<std::string> vReference = ReferenceKeys();
    ASSERT_FALSE(vReference.empty());
    ASSERT_TRUE(m_pModel->StartSolving(true));
    Finish();
    EXPECT_EQ(ShownKeys(), vReference) << Status();
}

// Alt+F5 walks the main variant through the capture to the mate.
TEST_F(LaterPositionRightsTest, TheMainVariantWalkGoesThroughTheEnPassantCapture) {
    Open(ProblemBlock(1, 3, kDoubleStepKey));
    ASSERT_TRUE(m_pModel->StartMainVariantRun(false));
    for (int i = 0; i < 8 && (m_pModel->MainVariantRunState() != 0 || m_pModel->SolveState() != TSolveState::Idle); ++i)
        Finish();
    EXPECT_EQ(m_pModel->MainVariantRunState(), 0);
    ASSERT_GE(Ply(), 2u) << Status();
    EXPECT_TRUE(IsSameMove(m_pModel->Line().Line()[1], MakeMove(Sq("g4"), Sq("f3"))));
    EXPECT_EQ(Ply(), 5u) << Status();
    EXPECT_TRUE(IsCheckmated(m_pModel->Line().Shown())) << ShownPlacement();
}

// The same board, White to move with one ply left, reached by two lines: the king and rook stayed
// at home (0-0 mates), or the rook went to h2 and back (the right is gone: no mate). The board
// alone would allow the castling in both.
TEST_F(LaterPositionRightsTest, ACastlingRightIsTheLinesNotTheBoards) {
    Open(ProblemBlock(1, 3, "8/p7/8/4Q3/8/5k1P/8/4K2R"));
    const struct {
        const char* m_szName;
        std::vector<const char*> m_vLine;
        std::vector<std::string> m_vKeys;
    } aRows[] = {
        {"the right kept", {"e5d6", "a7a6", "d6e5", "a6a5"}, {"0-0"}},
        {"the rook came back", {"h1h2", "a7a6", "h2h1", "a6a5"}, {}},
    };
    for (const auto& r : aRows) {
        Play(r.m_vLine);
        ASSERT_EQ(ShownPlacement(), "8/8/8/p3Q3/8/5k1P/8/4K2R") << r.m_szName;
        for (const bool bAll : {false, true}) {
            ASSERT_TRUE(m_pModel->StartSolving(bAll)) << r.m_szName;
            Finish();
            EXPECT_EQ(ShownKeys(), r.m_vKeys) << r.m_szName << (bAll ? ", all solutions: " : ": ") << Status();
            m_pModel->TakeBackAllMoves();
            Play(r.m_vLine);
            EXPECT_EQ(ReferenceKeys(), r.m_vKeys) << r.m_szName;
        }
    }
}

// The register holds boards alone: a later position whose line withheld a right the board shows
// is not answered from it. Here the shown problem's register knows the board as a mate (as it is
// with the right kept: 0-0 mates at once); after the rook's way there and back it must not give
// 0-0 as a key.
TEST_F(LaterPositionRightsTest, TheRegisterIsNotAskedAboutAPositionItsBoardDoesNotTell) {
    Open(ProblemBlock(1, 8, "8/p7/8/4Q3/8/5k1P/8/4K2R"));
    TAggregatedTemporaryChessboardRegister* pRegister = CurrentProblem()->EnsureTempRegister();
    ASSERT_NE(pRegister, nullptr);
    if (pRegister->HashSize() == 0) pRegister->SetHashSize(0x4000, false);
    Play({"e5d6", "a7a6", "d6e5", "a6a5"});
    ASSERT_EQ(m_pModel->Line().Shown().m_nMoves, 11);
    pRegister->StoreResult(11, m_pModel->Line().Shown().m_board, true, 0, 0, 1);
    ASSERT_TRUE(m_pModel->StartSolving(false));
    Finish();
    const std::vector<std::string> vKept = ShownKeys();
    EXPECT_NE(std::find(vKept.begin(), vKept.end(), "0-0"), vKept.end()) << Status();
    Play({"h1h2", "a7a6", "h2h1", "a6a5"});
    ASSERT_TRUE(m_pModel->StartSolving(false));
    Finish();
    const std::vector<std::string> vLost = ShownKeys();
    EXPECT_FALSE(vLost.empty()) << Status();
    EXPECT_EQ(std::find(vLost.begin(), vLost.end(), "0-0"), vLost.end()) << Status();
}

}  // namespace
}  // namespace tarnwick::ui::test
