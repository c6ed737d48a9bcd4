#include "core/scoring_helpers.h"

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
    if (m_nSquare >= 0) m_node.m_board[m_nSquare] = EMPTY;
}

TProbeTreeNode& TProbeTreeNode::AddChild(const TMove& move) {
    m_children.push_back(std::make_unique<TProbeTreeNode>(move));
    return *m_children.back();
}

bool TProbeTreeNode::WriteToFile(const std::string& sFileName) const {
    if (m_children.empty()) return true;
    std::FILE* pFile = std::fopen(sFileName.c_str(), "at");
    if (!pFile) return false;
    std::fputs(std::string(58, '-').c_str(), pFile);
    std::fputc('\n', pFile);
    Write(pFile, 0);
    std::fclose(pFile);
    return true;
}

void TProbeTreeNode::Write(std::FILE* pFile, std::uint16_t nDepth) const {
    if (IsRoot()) {
        for (const auto& p : m_children) p->Write(pFile, nDepth);
        return;
    }
    for (std::uint16_t i = 0; i < nDepth; ++i) std::fputc('\t', pFile);
    if (IsRegisterLeaf()) {
        std::fputs("From temporary register\n", pFile);
        return;
    }
    std::fprintf(pFile, "%c%d-%c%d\n", 'a' + FileOf(m_move.m_from), 1 + RankOf(m_move.m_from), 'a' + FileOf(m_move.m_to),
                 1 + RankOf(m_move.m_to));
    for (const auto& p : m_children) p->Write(pFile, std::uint16_t(nDepth + 1));
}

}  // namespace tarnwick
