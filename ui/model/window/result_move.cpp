// TWindowModel: the result move a run plays, shown in two steps: the man on its from-square,
// then on its to-square.
#include "ui/model/window_model.h"

namespace tarnwick::ui {

void TWindowModel::BeginResultShowing(const TMove& move, int nMilliseconds) {
    m_result.m_aSquares = {int(move.m_from & 63), int(move.m_to & 63)};
    m_result.m_move = move;
    m_result.m_nStep = 1;
    m_result.m_nLineSize = m_line.Line().size();
    m_result.m_pProblem = CurrentProblem();
    if (m_pView) m_pView->ResultMoveShown(nMilliseconds);
}

const TChessboard* TWindowModel::ResultMoveBoard() const noexcept {
    // Only while the board still ends with the move: a take-back, another move or another
    // problem shows what it shows.
    if (m_result.m_nStep != 1 || !m_bHasPosition || CurrentProblem() != m_result.m_pProblem) return nullptr;
    const std::vector<TMove>& vLine = m_line.Line();
    if (vLine.empty() || vLine.size() != m_result.m_nLineSize || !IsSameMove(vLine.back(), m_result.m_move)) return nullptr;
    return &m_line.Node(vLine.size() - 1);
}

int TWindowModel::ResultFrameSquare() const noexcept {
    if (m_result.m_nStep == 1) return ResultMoveBoard() ? m_result.m_aSquares[0] : -1;
    if (m_result.m_nStep == 2) return m_result.m_aSquares[1];
    return -1;
}

bool TWindowModel::AdvanceResultShowing() noexcept {
    if (m_result.m_nStep == 1) {
        m_result.m_nStep = 2;
        return true;
    }
    ClearResultHighlight();
    return false;
}

}  // namespace tarnwick::ui
