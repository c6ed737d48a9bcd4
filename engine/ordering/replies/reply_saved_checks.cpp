/*
 * Judges White's moves and men by trial. The check tests share one pattern: copy the node, play
 * the move on the copy, then ask whether Black is in check and whether that check is safe. The
 * capture rating plays nothing and works from the current board, lifting the king only for a
 * moment. The lost-man verdict sits on top: it first asks whether Black can take the man, then
 * looks for a safe check and finally for a capture.
 */
#include "engine/ordering/replies/reply_saved_checks.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/make_move.h"
#include "core/checking_moves.h"
#include "core/pins.h"
#include "core/safe_moves.h"
#include "core/types.h"
#include "engine/heuristics/positions/king_zone_pressure.h"
#include "engine/ordering/replies/reply_hanging_men.h"

namespace tarnwick {

std::uint8_t ProbeSavedWhiteMoves(TChessboard& node, const TMove* pMoves, int nCount, TMove* pOut) noexcept {
    int nKept = 0;
    for (int i = 0; i < nCount; ++i) {
        TMove m = pMoves[i];
        const int nFrom = m.m_from & 63, nTo = m.m_to & 63;
        // A king cannot give check itself, so a one-square step matters only if it opens a line;
        // others are dropped before the board copy. Castling moves the king two squares and goes
        // on to the full test.
        if (node.m_board[nFrom] == WHITE_KING && KingDistance(nFrom, nTo) == 1 && !KingStepUnmasksSlider(node, nFrom, nTo))
            continue;
        TChessboard copy = node;
        copy.m_pParent = &node;
        if (!MakeWhiteMove(copy, m)) continue;
        if (!copy.IsBlackInCheck()) continue;
        if (!IsSafeCheck(copy, nTo)) continue;
        // nKept never exceeds i, so when pOut is pMoves a slot is overwritten only after its move
        // has been read.
        pOut[nKept++] = pMoves[i];
    }
    return std::uint8_t(nKept);
}

std::uint8_t BestSavedCaptureWeight(TChessboard& node, const TMove* pMoves, int nCount, std::uint8_t ucExtra) noexcept {
    constexpr std::uint8_t kWeight[32] = {0, 5, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 2};
    const int K = node.WhiteKingSquare();
    std::uint8_t ucBest = 0;
    for (int i = 0; i < nCount; ++i) {
        const int nFrom = pMoves[i].m_from & 63, nTo = pMoves[i].m_to & 63;
        const std::uint8_t ucTaken = node.m_board[nTo];
        if (!IsBlackMan(ucTaken)) continue;
        if (nFrom == K) {
            // With the king left standing, it would hide squares behind it: king e1 taking on f1
            // would seem unguarded against a rook on a1. It must be back before the continue
            // below.
            node.m_board[K] = EMPTY;
            const bool bGuarded = IsAttackedByBlack(node, FileOf(nTo), RankOf(nTo));
            node.m_board[K] = WHITE_KING;
            if (bGuarded) continue;
        } else {
            const int df = FileOf(nFrom) - FileOf(K), dr = RankOf(nFrom) - RankOf(K);
            const bool bOnKingLine = df == 0 || dr == 0 || df == dr || df == -dr;
            // From an edge the king does not share, no man can stand beyond to pin.
            const bool bEdgeFile = FileOf(nFrom) == 0 || FileOf(nFrom) == 7;
            const bool bEdgeRank = RankOf(nFrom) == 0 || RankOf(nFrom) == 7;
            // King e1 and man a5 share a diagonal, but nothing lies beyond a5; king a1 and man a4
            // still allow a pin from a8.
            const bool bPinPossible = (!bEdgeFile && !bEdgeRank) || (bEdgeFile && FileOf(nFrom) == FileOf(K)) ||
                                      (bEdgeRank && RankOf(nFrom) == RankOf(K));
            if (bOnKingLine && bPinPossible) {
                // Cross product of the move and the king line. King e1, rook e4 (df 0, dr 3): to
                // e7 gives 0 == 0, to h4 gives -9 against 0, so only then is the pin tested.
                const bool bStaysOnLine = (FileOf(nFrom) - FileOf(nTo)) * dr == (RankOf(nFrom) - RankOf(nTo)) * df;
                if (!bStaysOnLine && IsPinnedToWhiteKing(node, FileOf(nFrom), RankOf(nFrom))) continue;
            }
        }
        std::uint8_t w = kWeight[ucTaken & FIG_KIND_MASK];
        if (w == 2 && node.m_nWhiteQueens + node.m_nBlackQueens + node.m_nWhiteRooks + node.m_nBlackRooks + ucExtra == 0)
            w = 3;
        if (w > ucBest) ucBest = w;
    }
    return ucBest;
}

bool WhiteManHasSafeCheck(TChessboard& node, int nSq) noexcept {
    if (nSq >= 64 || !IsWhiteMan(node.m_board[nSq])) return false;
    TMove aMoves[kCheckingMovesCapacity];
    const std::uint8_t n = GenerateWhiteCheckingMovesOfMan(node, nSq, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard copy = node;
        copy.m_pParent = &node;
        TMove m = aMoves[i];
        if (!MakeWhiteMove(copy, m)) continue;
        if (copy.IsBlackInCheck() && IsSafeCheck(copy, m.m_to & 63)) return true;
    }
    return false;
}

bool IsWhiteManLost(TChessboard& node, int nSq) noexcept {
    if (nSq >= 64) return false;
    const int f = FileOf(nSq), r = RankOf(nSq);
    std::uint8_t ucEntry = 0;
    // The king's capture is tested apart because the other search leaves the king out.
    const bool bTakeable = (KingDistance(nSq, node.BlackKingSquare()) <= 1 && !IsAttackedByWhite(node, f, r)) ||
                           FindBlackAttackerNoKing(node, f, r, &ucEntry);
    if (!bTakeable || WhiteManHasSafeCheck(node, nSq)) return false;
    return !WhiteManCanCaptureBlackPiece(node, nSq);
}

}  // namespace tarnwick
