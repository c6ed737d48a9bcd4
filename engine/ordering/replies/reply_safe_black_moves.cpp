#include "engine/ordering/replies/reply_safe_black_moves.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_moves_toward.h"
#include "core/line_tests.h"
#include "core/movegen.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

constexpr int kMostTowardMovesOfOneMan = 32;

// A Black pawn that the pin screen lets through: its moves meet the pin rule one by one.
[[nodiscard]] bool PawnBypassesPinScreen(const TChessboard& node, int s) noexcept {
    const int K = node.BlackKingSquare(), kf = FileOf(K);
    const std::uint8_t* pBoard = node.m_board;
    if (FileOf(s) == kf && s >= 8 && !pBoard[s - 8]) return true;
    if (kf != 0 && s == K - 9 && (kf == 1 || (s >= 9 && IsWhiteMan(pBoard[s - 9])))) return true;
    if (kf != 7 && s == K - 7 && (kf == 6 || (s >= 7 && IsWhiteMan(pBoard[s - 7])))) return true;
    return false;
}

}  // namespace

std::uint8_t GenerateSafeBlackMovesTowardSquare(TChessboard& node, int nTarget, TMove* pOut, int nSkip) noexcept {
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (!IsBlackMan(c) || s == nSkip || s == nTarget) continue;
        if (c != BLACK_KING && IsBlackManPinned(node, FileOf(s), RankOf(s)) &&
            !(PieceKind(c) == FIG_PAWN && PawnBypassesPinScreen(node, s)))
            continue;
        if (PieceAttacksSquare(node, nTarget, s)) continue;
        // One man brings at most a queen's moves (or a pawn's twelve promotions); the men that
        // might not fit are left out.
        if (n + kMostTowardMovesOfOneMan > int(kSafeTowardMovesCapacity)) break;
        TMove aMan[kMaxMovesPerNode];
        const int nMan = GenerateBlackMovesTowardSquare(node, s, nTarget, aMan);
        for (int i = 0; i < nMan; ++i) pOut[n++] = aMan[i];
    }
    // Safety: White cannot take the moved man where it lands.
    int nKept = 0;
    const int K = node.WhiteKingSquare();
    for (int i = 0; i < n; ++i) {
        const int nFrom = pOut[i].m_from & 63, nTo = pOut[i].m_to & 63;
        const std::uint8_t ucMan = node.m_board[nFrom];
        node.m_board[nFrom] = EMPTY;
        node.UncountPiece(nFrom, ucMan);
        std::uint8_t ucEntry = 0;
        bool bTaken = FindWhiteAttackerNoKing(node, FileOf(nTo), RankOf(nTo), &ucEntry);
        if (!bTaken && KingDistance(nTo, K) == 1) bTaken = !IsAttackedByBlack(node, FileOf(nTo), RankOf(nTo));
        node.PlacePiece(nFrom, ucMan);
        if (!bTaken) pOut[nKept++] = pOut[i];
    }
    return std::uint8_t(nKept);
}

}  // namespace tarnwick
