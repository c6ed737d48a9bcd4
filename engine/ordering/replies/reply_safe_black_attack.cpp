#include "engine/ordering/replies/reply_safe_black_attack.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_moves_toward.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/types.h"

namespace tarnwick {
namespace {

// A pawn whose pin leaves it a move along the pin line is tried without the pin test: a push on
// its king's file, a capture down the diagonal from its king onto a White man.
bool PawnMovesAlongPinLine(const TChessboard& b, int s) noexcept {
    const int k = b.BlackKingSquare();
    const int df = FileOf(s) - FileOf(k);
    if (df == 0) return s >= 8 && b.m_board[s - 8] == EMPTY;
    if ((df != 1 && df != -1) || RankOf(s) != RankOf(k) - 1) return false;
    const int f = FileOf(s) + df, r = RankOf(s) - 1;
    return f < 0 || f > 7 || r < 0 || IsWhiteMan(b.m_board[f + 8 * r]);
}

bool IsTried(const TChessboard& b, int s) noexcept {
    const std::uint8_t c = b.m_board[s];
    if (c == BLACK_KING) return true;
    if (IsBlackPawn(c) && PawnMovesAlongPinLine(b, s)) return true;
    return !IsBlackManPinned(b, FileOf(s), RankOf(s));
}

}  // namespace

bool CanBlackAttackSquareSafely(TChessboard& b, int nTarget) noexcept {
    const int k = b.WhiteKingSquare();
    for (int i = 0; i < 64; ++i) {
        if (i == nTarget || !IsBlackMan(b.m_board[i]) || !IsTried(b, i)) continue;
        TMove aMoves[kMaxMovesPerNode];
        const int nMoves = GenerateBlackMovesTowardSquare(b, i, nTarget, aMoves);
        for (int j = 0; j < nMoves; ++j) {
            const int to = aMoves[j].m_to;
            bool bWhiteTakes = false;
            {
                const TTemporaryPieceRemoval lift(b, aMoves[j].m_from);
                std::uint8_t ucEntry = 0;
                bWhiteTakes = FindWhiteAttackerNoKing(b, FileOf(to), RankOf(to), &ucEntry);
            }
            if (bWhiteTakes) continue;
            if (KingDistance(k, to) != 1) return true;
            // Next to the White king the man stands only when another Black man guards it.
            const std::uint8_t ucMan = b.m_board[aMoves[j].m_from];
            b.m_board[aMoves[j].m_from] = EMPTY;
            const bool bGuarded = IsAttackedByBlack(b, FileOf(to), RankOf(to));
            b.m_board[aMoves[j].m_from] = ucMan;
            if (bGuarded) return true;
        }
    }
    return false;
}

bool CanBlackAttackSquareAfterMove(TChessboard& b, int nTarget, int nFrom, int nTo) noexcept {
    const TTemporaryPieceMove move(b, nFrom, nTo);
    return CanBlackAttackSquareSafely(b, nTarget);
}

}  // namespace tarnwick
