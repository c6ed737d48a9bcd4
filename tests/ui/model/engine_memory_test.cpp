// What the window holds of the problems of a file: a problem read is held without the engine's
// data, a solve makes it, and the next solve of another problem gives it back. Solving again a
// problem whose data was given back finds the same keys.
#include <chrono>
#include <set>
#include <thread>

#include "tests/ui/model/model_fixture.h"

namespace tarnwick::ui::test {
namespace {

class EngineMemoryTest : public TModelTest {
protected:
    // The problems of the open file that hold engine data (a register, a root's search data, hints).
    static std::set<std::int32_t> Holders() {
        std::set<std::int32_t> s;
        for (const auto& [nId, p] : OpenCollection().Problems())
            if (p->GetTempRegister() || p->GetPosition()->m_pSearchData || p->m_mateHints.HoldsSlots()) s.insert(nId);
        return s;
    }
    void Solve(std::int32_t nId) {
        ASSERT_TRUE(m_pModel->GoToProblem(nId, true, true));
        m_pModel->TakeBackAllMoves();   // an earlier solve left its key on the board
        ASSERT_TRUE(m_pModel->StartSolving(false));
        for (int i = 0; i < 60000 && m_pModel->SolveState() != TSolveState::Idle; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(m_pModel->SolveState(), TSolveState::Idle);
        m_pModel->OnSolveFinished();
    }
};

TEST_F(EngineMemoryTest, ASolveMakesTheEngineDataAndTheNextOneGivesItBack) {
    Open(ProblemBlock(1, 2, "k3N3/P7/K6p/8/8/8/8/8") + ProblemBlock(2, 2, "7B/8/8/8/8/p1K3Q1/5P2/1k6") +
         ProblemBlock(3, 1, "k7/8/1K6/8/8/8/8/7R") + ProblemBlock(4, 1, "k7/8/1K6/8/8/8/8/7R"));
    EXPECT_EQ(Holders(), std::set<std::int32_t>{}) << "read without engine data";
    const struct {
        std::int32_t m_nId;
        std::set<std::wstring> m_keys;   // the status line starts with one of them
    } aSolves[] = {{1, {L"Ka6-b6", L"Ne8-c7"}}, {2, {L"Qg3-g8"}}, {3, {L"Rh1-h8"}}, {1, {L"Ka6-b6", L"Ne8-c7"}}};
    for (const auto& s : aSolves) {
        Solve(s.m_nId);
        const std::wstring sStatus = m_pModel->StatusText();
        EXPECT_TRUE(std::ranges::any_of(s.m_keys, [&](const std::wstring& k) { return sStatus.starts_with(k); }))
            << s.m_nId << ": " << platform::WideToUtf8(sStatus);
        EXPECT_EQ(Holders(), std::set<std::int32_t>{s.m_nId}) << s.m_nId;
        EXPECT_LE(m_pModel->HeldEngineDataBytes(), m_pModel->EngineDataBudget());
    }
    // Showing another problem makes nothing; the one solved last keeps its data until the next solve.
    ASSERT_TRUE(m_pModel->GoToProblem(4, true, true));
    EXPECT_EQ(Holders(), std::set<std::int32_t>{1});
    Solve(4);
    EXPECT_EQ(Holders(), std::set<std::int32_t>{4});
}

// Shown problems solved one after another with a budget below one register: what an earlier
// solve kept goes as soon as another problem is shown, the one solved last stays.
TEST_F(EngineMemoryTest, BelowTheBudgetOnlyTheLastSolveKeepsItsData) {
    Open(ProblemBlock(1, 1, "k7/8/1K6/8/8/8/8/7R") + ProblemBlock(2, 1, "k7/8/1K6/8/8/8/8/7R") +
         ProblemBlock(3, 1, "k7/8/1K6/8/8/8/8/7R"));
    m_pModel->SetEngineDataBudget(1);
    Solve(1);
    ASSERT_TRUE(m_pModel->GoToProblem(2, true, true));
    EXPECT_EQ(Holders(), std::set<std::int32_t>{1});
    Solve(3);
    ASSERT_TRUE(m_pModel->GoToProblem(1, true, true));
    EXPECT_EQ(Holders(), std::set<std::int32_t>{3});
}

}  // namespace
}  // namespace tarnwick::ui::test
