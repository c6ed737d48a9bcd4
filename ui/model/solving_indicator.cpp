#include "ui/model/solving_indicator.h"

namespace tarnwick::ui {

TIndicatorState TSolvingIndicator::Update(TChange eChange) {
    std::lock_guard lock(m_mutex);
    switch (eChange) {
    case Resume:
        --m_nPaused;
        ++m_nRunning;
        break;
    case Start:
        ++m_nRunning;
        break;
    case Pause:
        ++m_nPaused;
        --m_nRunning;
        break;
    case End:
        --m_nRunning;
        break;
    }
    if (m_nRunning < 0) m_nRunning = 0;
    if (m_nPaused < 0) m_nPaused = 0;
    return m_nRunning > 0 ? TIndicatorState::Solving : m_nPaused > 0 ? TIndicatorState::Paused : TIndicatorState::Idle;
}

TIndicatorState TSolvingIndicator::State() const noexcept {
    std::lock_guard lock(m_mutex);
    return m_nRunning > 0 ? TIndicatorState::Solving : m_nPaused > 0 ? TIndicatorState::Paused : TIndicatorState::Idle;
}

}  // namespace tarnwick::ui
