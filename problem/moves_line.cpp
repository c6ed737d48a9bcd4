#include "problem/moves_line.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/make_move.h"
#include "core/movegen.h"
#include "problem/chess_problem.h"

namespace tarnwick {

bool FindLegalMove(TChessboard& node, TMove& move) noexcept {
    TMove aMoves[kMaxMovesPerNode];
    auto matches = [&](const TMove& m) {
        return m.m_from == move.m_from && m.m_to == move.m_to && m.PromotionKind() == move.PromotionKind();
    };
    if (!node.WhiteToMove()) {
        const std::uint8_t n = GenerateLegalBlackMoves(node, aMoves);
        for (std::uint8_t i = 0; i < n; ++i)
            if (matches(aMoves[i]) && !aMoves[i].IsPass()) {
                move = aMoves[i];
                return true;
            }
        return false;
    }
    if (!IsOnBoard(move.m_from) || !IsWhiteMan(node.m_board[move.m_from])) return false;
    const std::uint8_t n = GenerateWhiteManMoves(node, move.m_from, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        if (!matches(aMoves[i])) continue;
        // Pseudo-legal: White's make-move refuses a move that leaves the king in check.
        TChessboard child;
        std::memcpy(static_cast<void*>(&child), &node, sizeof(TChessboard));
        child.m_pParent = &node;
        TMove m = aMoves[i];
        if (!MakeWhiteMoveForGui(child, m)) return false;
        move = aMoves[i];
        return true;
    }
    return false;
}

std::string MoveTextOnBoard(const TChessboard& before, const TMove& move) {
    const std::uint8_t ucMover = IsOnBoard(move.m_from) ? before.m_board[move.m_from] : 0;
    bool bCapture = IsOnBoard(move.m_to) && before.m_board[move.m_to] != EMPTY && !move.IsPass();
    if (PieceKind(ucMover) == FIG_PAWN && FileOf(move.m_from) != FileOf(move.m_to)) bCapture = true;
    return MoveToText(move, ucMover, bCapture);
}

void PlayMovesLine(TChessProblem& problem, const std::vector<TMove>& vMoves) {
    TChessboard* pRoot = problem.GetPosition();
    const std::size_t nLimit = std::min<std::size_t>(pRoot->m_nMoves ? pRoot->m_nMoves - 1u : 0u,
                                                     std::size_t(kNodeStackSize - 1));
    if (vMoves.size() > nLimit)
        throw "Moves section too long: " + std::to_string(vMoves.size()) + " plies (at most " +
            std::to_string(nLimit) + ")";
    if (vMoves.empty()) {
        problem.ClearShownLine();
        return;
    }
    std::unique_ptr<TChessboard[]> pNodes(new TChessboard[vMoves.size()]);
    std::vector<TMove> vPlayed;
    vPlayed.reserve(vMoves.size());
    TChessboard* pParent = pRoot;
    for (std::size_t i = 0; i < vMoves.size(); ++i) {
        TMove move = vMoves[i];
        if (!FindLegalMove(*pParent, move))
            throw "Illegal move in Moves section: " + MoveTextOnBoard(*pParent, vMoves[i]);
        TChessboard& child = pNodes[i];
        std::memcpy(static_cast<void*>(&child), pParent, sizeof(TChessboard));
        child.m_pParent = pParent;
        TMove m = move;
        const bool bMade = pParent->WhiteToMove() ? MakeWhiteMoveForGui(child, m) : MakeBlackMoveForGui(child, m, 0);
        if (!bMade) throw "Illegal move in Moves section: " + MoveTextOnBoard(*pParent, vMoves[i]);
        vPlayed.push_back(move);
        pParent = &child;
    }
    problem.SetShownLine(std::move(vPlayed), std::move(pNodes));
}

}  // namespace tarnwick
