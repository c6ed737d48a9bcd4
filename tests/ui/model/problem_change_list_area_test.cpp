// What a change of problem tells the window: the list area goes back to the moves on a change to
// another problem of the file, not on a new problem.
#include <gtest/gtest.h>

#include "model_fixture.h"

namespace tarnwick::ui::test {
namespace {

class TRecordingView final : public IWindowView {
public:
    void NavigationStarted() override { ++m_nNavigations; }
    int m_nNavigations = 0;
};

class NavigationStepsTest : public TModelTest {
protected:
    void SetUp() override {
        TModelTest::SetUp();
        m_pModel.reset();
        m_pModel = std::make_unique<TWindowModel>(&m_view);
        m_pModel->SetFirstMoveThreadCount(1);
        m_pModel->Install();
        Open(ProblemBlock(3, 2, "k7/8/8/8/8/8/8/K2R4") + ProblemBlock(5, 2, "k7/8/8/8/8/8/8/K4R2"));
    }
    TRecordingView m_view;
};

TEST_F(NavigationStepsTest, TheListGoesBackToTheMovesOnAChangeOfProblem) {
    const struct {
        const char* m_szStep;
        std::function<bool(TWindowModel&)> m_fnStep;
        int m_nNavigations;
    } aRows[] = {
        {"next", [](TWindowModel& m) { return m.GoToProblem(1, false, true); }, 1},
        {"previous", [](TWindowModel& m) { return m.GoToProblem(-1, false, true); }, 1},
        {"by number", [](TWindowModel& m) { return m.GoToProblem(5, true, true); }, 1},
        {"new problem", [](TWindowModel& m) { return m.CreateNewProblem(); }, 0},
    };
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.m_szStep);
        m_view.m_nNavigations = 0;
        ASSERT_TRUE(row.m_fnStep(*m_pModel));
        EXPECT_EQ(m_view.m_nNavigations, row.m_nNavigations);
    }
}

}  // namespace
}  // namespace tarnwick::ui::test
