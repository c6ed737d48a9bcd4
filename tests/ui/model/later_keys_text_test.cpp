// The status line of a later position's run: its keys grouped by the length of their mates.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "model_fixture.h"
#include "ui/model/texts.h"

namespace tarnwick::ui::test {
namespace {

class LaterKeysTextTest : public TModelTest {};

// With all solutions asked for, the mates in one come first, labelled with their length; the
// last group (the mates in two, the position's own length) carries no label.
TEST_F(LaterKeysTextTest, EachGroupButTheLastIsLabelledWithItsLength) {
    Open(ProblemBlock(1, 3, "7k/p7/6K1/8/8/8/1R6/2R5"));
    ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq("c1"), Sq("d1"))), TUserMoveResult::Made);
    ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq("a7"), Sq("a6"))), TUserMoveResult::Made);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    for (int i = 0; i < 60000 && m_pModel->SolveState() != TSolveState::Idle; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(m_pModel->SolveState(), TSolveState::Idle);
    m_pModel->OnSolveFinished();
    const std::string s = platform::WideToUtf8(m_pModel->StatusText());
    const std::size_t nLabel = s.find(" (#1)  | ");
    ASSERT_NE(nLabel, std::string::npos) << s;
    const std::string sFirst = s.substr(0, nLabel);
    EXPECT_NE(sFirst.find("Rb2-b8x"), std::string::npos) << s;
    EXPECT_NE(sFirst.find("Rd1-d8x"), std::string::npos) << s;
    EXPECT_EQ(sFirst.find("Rb2-b7"), std::string::npos) << s;
    EXPECT_EQ(s.find("or less"), std::string::npos) << s;
    EXPECT_EQ(s.find("(#2)"), std::string::npos) << s;
}

}  // namespace
}  // namespace tarnwick::ui::test
