/*
 * Implements a scoped change of the board and the text dump of a proof tree. The placement object
 * puts a bishop down in its constructor and takes it off in its destructor, so its lifetime marks
 * the changed stretch. The tree grows through AddChild, and WriteToFile has Write collect the
 * lines recursively before one append.
 */
#include "core/scoring_helpers.h"

#include "platform/file_write.h"

namespace tarnwick {

TOneColorBishopPlacement::TOneColorBishopPlacement(TChessboard& node) noexcept : m_node(node) {
    const int nState = node.OneColorPlayState();
    if (nState != 1 && nState != 2) return;
    for (int s = nState & 1; s < 64; s += 2) {
        if (node.m_board[s] == EMPTY) {
            node.m_board[s] = BLACK_BISHOP;
            m_nSquare = s;
            return;
        }
    }
}

TOneColorBishopPlacement::~TOneColorBishopPlacement() {
    // Writing EMPTY restores the board because only an empty square was chosen; -1 means nothing
    // was placed.
    if (m_nSquare >= 0) m_node.m_board[m_nSquare] = EMPTY;
}

TProbeTreeNode& TProbeTreeNode::AddChild(const TMove& move) {
    m_children.push_back(std::make_unique<TProbeTreeNode>(move));
    // The child lives on the heap, so this reference survives later growth of m_children, until
    // the children are cleared.
    return *m_children.back();
}

bool TProbeTreeNode::WriteToFile(const std::string& sFileName) const {
    if (m_children.empty()) return true;
    // The tree is gathered first and appended in one write, so that a tree never lands inside
    // another writer's; a link or FIFO at the name is refused.
    std::string sText(58, '-');
    sText += '\n';
    Write(sText, 0);
    std::string sError;
    if (platform::AppendToLog(sFileName, sText, sError)) return true;
    platform::ReportWriteFailure(sError);
    return false;
}

void TProbeTreeNode::Write(std::string& sText, std::uint16_t nDepth) const {
    if (IsRoot()) {
        for (const auto& p : m_children) p->Write(sText, nDepth);
        return;
    }
    sText.append(nDepth, '\t');
    // Tested before the squares are printed, since 9 to 9 would otherwise read "b2-b2".
    if (IsRegisterLeaf()) {
        sText += "From temporary register\n";
        return;
    }
    sText += char('a' + FileOf(m_move.m_from));
    sText += std::to_string(1 + RankOf(m_move.m_from));
    sText += '-';
    sText += char('a' + FileOf(m_move.m_to));
    sText += std::to_string(1 + RankOf(m_move.m_to));
    sText += '\n';
    for (const auto& p : m_children) p->Write(sText, std::uint16_t(nDepth + 1));
}

}  // namespace tarnwick
