#include "ui/model/regression_session.h"

namespace tarnwick::ui {

TVariantJudgeJob::TVariantJudgeJob(std::string sFen, int nPliesLeft, const TMove& expected,
                                   const std::optional<TMove>& played, std::function<void()> fnDone)
    : m_thread([this, sFen = std::move(sFen), nPliesLeft, expected, played, fnDone = std::move(fnDone)] {
          try {
              m_result = JudgeVariantMove(sFen, nPliesLeft, expected, played, &m_bStop);
          } catch (...) {
              m_result = {};   // undecided
          }
          m_bDone.store(true, std::memory_order_release);
          // A job being stopped tells nobody: its owner (and the window) may be going.
          const std::lock_guard lock(m_doneMutex);
          if (fnDone && !m_bStop.load()) fnDone();
      }) {}

TVariantJudgeJob::~TVariantJudgeJob() {
    {
        const std::lock_guard lock(m_doneMutex);
        m_bStop.store(true);
    }
    if (m_thread.joinable()) m_thread.join();
}

void TRegressionSession::Begin(const std::vector<TRegressionPass>& vPasses, bool bQuick) {
    m_passes.assign(vPasses.begin(), vPasses.end());
    m_requirements.clear();
    m_counts = {};
    m_counts.m_bStarted = true;
    m_passVerdict.reset();
    m_bQuick = bQuick;
    m_bEditRefused = false;
}

void TRegressionSession::CountPass() {
    if (!m_passVerdict) {
        ++m_counts.m_nNotSolved;
        return;
    }
    switch (*m_passVerdict) {
    case TRegressionVerdict::Passed: ++m_counts.m_nPassed; break;
    case TRegressionVerdict::Failed: ++m_counts.m_nFailed; break;
    case TRegressionVerdict::NotChecked: ++m_counts.m_nNotChecked; break;
    }
}

std::optional<TRegressionSession::TCounts> TRegressionSession::End() {
    // The passes a stop left out: those not begun, and the one under way when the run ended.
    const int nLeft = int(m_passes.size()) + (m_current ? 1 : 0);
    m_pJudge.reset();   // a judgement still going ends with the run
    m_bSingle = false;
    m_eStep = TStep::Key;
    m_sKeyLine.clear();
    m_passes.clear();
    m_current.reset();
    m_pMirror.reset();
    m_bQuick = false;
    if (!std::exchange(m_counts.m_bStarted, false)) return std::nullopt;
    m_counts.m_nNotRun += nLeft;
    return m_counts;
}

}  // namespace tarnwick::ui
