// TWindowModel: the result move a run plays, shown in two steps: the man on its from-square,
// then on its to-square.
#include "ui/model/window_model.h"

namespace tarnwick::ui {

void TWindowModel::BeginResultShowing(const TMove& move, int nMilliseconds) {
    m_aResultHighlight = {int(move.m_from & 63), int(move.m_to & 63)};
    m_resultMove = move;
    m_nResultStep = 1;
    m_nResultLineSize = m_line.Line().size();
    m_pResultProblem = CurrentProblem();
    if (m_pView) m_pView->ResultMoveShown(nMilliseconds);
}

const TChessboard* TWindowModel::ResultMoveBoard() const noexcept {
    // Only while the board still ends with the move: a take-back, another move or another
    // problem shows what it shows.
    if (m_nResultStep != 1 || !m_bHasPosition || CurrentProblem() != m_pResultProblem) return nullptr;
    const std::vector<TMove>& vLine = m_line.Line();
    if (vLine.empty() || vLine.size() != m_nResultLineSize || !IsSameMove(vLine.back(), m_resultMove)) return nullptr;
    return &m_line.Node(vLine.size() - 1);
}

int TWindowModel::ResultFrameSquare() const noexcept {
    if (m_nResultStep == 1) return ResultMoveBoard() ? m_aResultHighlight[0] : -1;
    if (m_nResultStep == 2) return m_aResultHighlight[1];
    return -1;
}

bool TWindowModel::AdvanceResultShowing() noexcept {
    if (m_nResultStep == 1) {
        m_nResultStep = 2;
        return true;
    }
    ClearResultHighlight();
    return false;
}

}  // namespace tarnwick::ui
