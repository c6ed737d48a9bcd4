// After a Black move the user plays, the status line says what the problem's temporary register
// proved of the position reached: a mate, else no mate within the plies left. A no-mate proved
// under special heuristics, or nothing stored, says nothing.
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick::ui::test {
namespace {

class RegisterStatusTest : public TModelTest {};

TEST_F(RegisterStatusTest, ABlackMoveNamesWhatTheRegisterProvedOfThePositionReached) {
    Open(ProblemBlock(1, 3, "8/8/8/4k3/8/8/8/R3K3"));
    TAggregatedTemporaryChessboardRegister* pRegister = CurrentProblem()->EnsureTempRegister();
    ASSERT_NE(pRegister, nullptr);
    pRegister->SetHashSize(0x4000, true);   // as a solve of the problem leaves it
    enum class TStored { Nothing, Mate, NoMate, NoMateUnderHeuristics };
    // Each Black reply reaches a board of its own, with White to move and three plies left.
    const struct {
        const char* m_szTo;
        TStored m_eStored;
        const char* m_szStatus;
    } aRows[] = {
        {"e6", TStored::Nothing, ""},
        {"d6", TStored::Mate, "Temp.reg.: #2 (or less) in the current position"},
        {"f6", TStored::NoMate, "Temp.reg.: no mate in the current position with the given stipulaton (#2)"},
        {"d5", TStored::NoMateUnderHeuristics, ""},
    };
    for (const auto& row : aRows) {
        m_pModel->TakeBackAllMoves();
        ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq("a1"), Sq("a2"))), TUserMoveResult::Made);
        const TMove reply = MakeMove(Sq("e5"), Sq(row.m_szTo));
        ASSERT_EQ(m_pModel->PlayUserMove(reply), TUserMoveResult::Made) << row.m_szTo;
        const TChessboard reached = *m_pModel->ShownPosition();
        ASSERT_EQ(reached.m_nMoves, 3);
        ASSERT_TRUE(m_pModel->TakeBackMove());
        const TBoardBytes board(reached.m_board, 64);
        switch (row.m_eStored) {
        case TStored::Nothing: break;
        case TStored::Mate: pRegister->StoreResult(3, board, true, 0, 0, 2); break;
        case TStored::NoMate: pRegister->StoreResult(3, board, false, 0, 0, 2); break;
        case TStored::NoMateUnderHeuristics: pRegister->StoreSubRegisterResult(3, board, 1u, 0); break;
        }
        ASSERT_EQ(m_pModel->PlayUserMove(reply), TUserMoveResult::Made) << row.m_szTo;
        EXPECT_EQ(platform::WideToUtf8(m_pModel->StatusText()), row.m_szStatus) << row.m_szTo;
    }
}

}  // namespace
}  // namespace tarnwick::ui::test
