#include "ui/model/solving_indicator.h"

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

TEST(SolvingIndicator, FollowsStartsEndsPausesAndResumes) {
    TSolvingIndicator indicator;
    using C = TSolvingIndicator;
    const struct {
        TSolvingIndicator::TChange m_eChange;
        TIndicatorState m_eState;
    } aSteps[] = {
        {C::Start, TIndicatorState::Solving},   // two searches
        {C::Start, TIndicatorState::Solving},
        {C::End, TIndicatorState::Solving},     // one of them ends: the animation goes on
        {C::Pause, TIndicatorState::Paused},    // the only running one pauses: still frame
        {C::Resume, TIndicatorState::Solving},
        {C::End, TIndicatorState::Idle},
        {C::End, TIndicatorState::Idle},        // a stray end never counts below zero
        {C::Start, TIndicatorState::Solving},
    };
    for (const auto& step : aSteps) EXPECT_EQ(indicator.Update(step.m_eChange), step.m_eState);
    EXPECT_EQ(indicator.Running(), 1);
    EXPECT_EQ(indicator.Paused(), 0);
}

TEST(SolvingIndicator, TheAnimationGoesOnWhereItStopped) {
    TSolvingIndicator indicator;
    for (int i = 0; i < 3; ++i) (void)indicator.NextFrame();
    indicator.Update(TSolvingIndicator::Start);
    indicator.Update(TSolvingIndicator::Pause);
    indicator.Update(TSolvingIndicator::Resume);
    EXPECT_EQ(indicator.NextFrame(), 3);
    for (int i = 0; i < 4; ++i) (void)indicator.NextFrame();
    EXPECT_EQ(indicator.NextFrame(), 0) << "eight frames in turn";
}

}  // namespace
}  // namespace tarnwick::ui
