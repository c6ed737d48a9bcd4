// A run whose engine throws (here as a search that cannot get its memory would) ends failed with
// the exception's text, as the window reports any failed run, and the window goes on: the same
// problem is solved again at once. Memory that ran out is said as such, not by the library's
// name of the exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "model_fixture.h"
#include "ui/model/texts.h"

namespace tarnwick::ui::test {
namespace {

class RunFailureTest : public TModelTest {};

TEST_F(RunFailureTest, AThrowingEngineEndsTheRunFailedAndTheWindowGoesOn) {
    Open(ProblemBlock(1, 2, "k3N3/P7/K6p/8/8/8/8/8"));
    m_pModel->SetRunEngine([](TChessProblem&, const TSolveRequest&) -> TSolveOutcome { throw std::bad_alloc(); });
    ASSERT_TRUE(m_pModel->StartSolving(true));
    Finish();
    const std::wstring sStatus = m_pModel->StatusText();
    EXPECT_EQ(sStatus.rfind(Text(TText::SearchFailed), 0), 0u) << platform::WideToUtf8(sStatus);
    EXPECT_NE(sStatus.find(L"Out of memory."), std::wstring::npos) << platform::WideToUtf8(sStatus);
    const auto vTold = m_pPrompt->History();
    EXPECT_TRUE(std::any_of(vTold.begin(), vTold.end(),
                            [](const auto& r) { return r.m_sCaption == Text(TText::ErrorOccurred); }))
        << "the failure is told in a box";
    EXPECT_TRUE(m_pModel->SolutionTexts().empty());

    m_pModel->SetRunEngine(nullptr);
    ASSERT_TRUE(m_pModel->StartSolving(true));
    Finish();
    EXPECT_EQ(m_pModel->SolutionTexts().size(), 2u) << platform::WideToUtf8(m_pModel->StatusText());
}

}  // namespace
}  // namespace tarnwick::ui::test
