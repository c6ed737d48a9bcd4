#include "ui/model/shown_line.h"

#include "problem/chess_problem.h"
#include "solving/user_moves.h"

namespace tarnwick::ui {

TShownLine::TShownLine() : m_aNodes(std::make_unique<TChessboard[]>(kNodeStackSize)) {}

std::size_t TShownLine::Reset(const TChessboard& start, const std::vector<TMove>& vLine) {
    m_aNodes[0] = PlainCopy(start);
    m_aNodes[0].m_pParent = nullptr;
    m_aNodes[0].m_pProblem = nullptr;
    m_vLine.clear();
    m_vTexts.clear();
    m_vRedo.clear();
    for (const TMove& m : vLine)
        if (!PlayNoRedo(m)) break;
    return m_vLine.size();
}

bool TShownLine::PlayNoRedo(const TMove& move) {
    const std::size_t n = m_vLine.size();
    const TChessboard& node = m_aNodes[n];
    if (node.m_nMoves == 0 || n + 1 >= std::size_t(kNodeStackSize)) return false;
    std::string sText = GuiMoveText(node, move);
    if (!MakeGuiMove(node, move, m_aNodes[n + 1])) return false;
    TMove m = move;
    m.m_score = 0;
    m_vLine.push_back(m);
    m_vTexts.push_back(std::move(sText));
    return true;
}

TUserMoveResult TShownLine::Play(const TMove& move) {
    if (Shown().m_nMoves == 0) return TUserMoveResult::NoPliesLeft;
    if (AtStart()) {
        // The first move needs a valid start position with Black's king not in check.
        TChessboard check = m_aNodes[0];
        if (!check.UpdateFromBoard(false) || check.IsBlackInCheck()) return TUserMoveResult::InvalidStart;
    }
    if (!PlayNoRedo(move)) return TUserMoveResult::Illegal;
    if (!m_vRedo.empty() && IsSameMove(m_vRedo.back().m_move, move))
        m_vRedo.pop_back();
    else
        m_vRedo.clear();
    return TUserMoveResult::Made;
}

bool TShownLine::TakeBack() {
    if (m_vLine.empty()) return false;
    m_vRedo.push_back(TRedoEntry{m_vLine.back(), m_vTexts.back()});
    m_vLine.pop_back();
    m_vTexts.pop_back();
    return true;
}

void TShownLine::TakeBackAll() {
    while (TakeBack()) {
    }
}

bool TShownLine::Redo() {
    if (m_vRedo.empty()) return false;
    if (!PlayNoRedo(m_vRedo.back().m_move)) return false;
    m_vRedo.pop_back();
    return true;
}

std::unique_ptr<TChessboard[]> TShownLine::CopyLineNodes() const {
    if (m_vLine.empty()) return nullptr;
    auto p = std::make_unique<TChessboard[]>(m_vLine.size());
    for (std::size_t i = 0; i < m_vLine.size(); ++i) p[i] = m_aNodes[i + 1];
    return p;
}

}  // namespace tarnwick::ui
