#include "tests/support/played_line.h"

#include <stdexcept>
#include <string>

#include "core/make_move.h"

namespace tarnwick::test {

TPlayedLine::TPlayedLine(std::string_view sFen, int nMoves)
    : m_position(sFen, nMoves), m_pNodes(std::make_unique<TChessboard[]>(kMaxPlies)) {}

TChessboard& TPlayedLine::Play(std::string_view sUci) {
    if (m_nPlayed >= kMaxPlies) throw std::invalid_argument("line too long");
    TChessboard& parent = Node();
    for (TMove move : LegalMoves(parent)) {
        if (MoveToUci(move) != sUci) continue;
        TChessboard& child = m_pNodes[std::size_t(m_nPlayed)];
        child = parent;
        child.m_pParent = &parent;
        const bool bMade = parent.WhiteToMove() ? MakeWhiteMove(child, move) != 0 : MakeBlackMove(child, move, 1) != 0;
        if (!bMade) break;
        ++m_nPlayed;
        return child;
    }
    throw std::invalid_argument("not a legal move here: " + std::string(sUci));
}

}  // namespace tarnwick::test
