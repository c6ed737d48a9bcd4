/*
 * Tests whether a White man has a legal check after which Black cannot take it, and who can take
 * on a given square for either side. The checking test generates the man's checks, drops the
 * illegal ones and puts each destination to the Black capture test. Both capture tests lift the
 * man on the node's own board and write it back before returning; the node's king and check fields
 * are not touched meanwhile.
 */
#include "engine/search/node/node_checks.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"

namespace tarnwick {

bool CanBlackCaptureWithManRemoved(TChessboard& node, int f, int r, int nFrom) noexcept {
    const int nTo = SquareOf(f, r);
    const std::uint8_t ucMan = node.m_board[nFrom];
    node.m_board[nFrom] = EMPTY;
    bool bTakes = false;
    std::uint8_t ucEntry = 0;
    // With nFrom empty the man neither guards the target nor blocks a line to it, so a slider
    // behind it counts as cover against the king.
    if (KingDistance(nTo, node.BlackKingSquare()) == 1 && !IsAttackedByWhiteScan(node, f, r)) bTakes = true;
    else if (FindBlackAttackerNoKing(node, f, r, &ucEntry)) bTakes = true;
    else if (ucMan == WHITE_PAWN && r == 3 && nFrom == nTo - 16) {
        // The double step may be taken en passant by a Black pawn beside the target.
        for (int df : {-1, 1})
            if (f + df >= 0 && f + df < 8 && node.m_board[SquareOf(f + df, 3)] == BLACK_PAWN &&
                !IsPinnedToBlackKing(node, f + df, 3))
                bTakes = true;
    }
    node.m_board[nFrom] = ucMan;
    return bTakes;
}

bool CanWhiteCaptureWithManRemoved(TChessboard& node, int f, int r, int nFrom) noexcept {
    const int nTo = SquareOf(f, r);
    const int nKing = node.WhiteKingSquare();
    const std::uint8_t ucMan = node.m_board[nFrom];
    node.m_board[nFrom] = EMPTY;
    // The king takes when the target stays unguarded with the king gone from its square.
    const auto KingTakes = [&](int nMaxDistance) {
        if (nKing == nTo || KingDistance(nTo, nKing) > nMaxDistance) return false;
        const std::uint8_t ucKing = node.m_board[nKing];
        // The king comes off so that it does not shield the target: a Black rook on e8 covers e3
        // through a king on e4 that wants to step back there.
        node.m_board[nKing] = EMPTY;
        const bool bGuarded = IsAttackedByBlack(node, f, r);
        node.m_board[nKing] = ucKing;
        return !bGuarded;
    };
    bool bTakes = false;
    const int nChecker = node.m_cWhiteKingCheck;
    // A man other than the king may take only when no check is pending or the target is the
    // checker itself.
    if (!node.IsWhiteInCheck() || nChecker == nTo) {
        std::uint8_t ucEntry = 0;
        if (KingTakes(1) || FindWhiteAttackerNoKing(node, f, r, &ucEntry)) {
            bTakes = true;
        } else if (r == 4 && node.m_board[nTo] == BLACK_PAWN && node.m_pParent && (node.m_nMoves & 1) != 0 &&
                   node.m_lastMove.m_to == nTo && node.m_lastMove.m_from == nTo + 16) {
            for (const int df : {-1, 1}) {
                if (f + df < 0 || f + df > 7 || node.m_board[SquareOf(f + df, 4)] != WHITE_PAWN) continue;
                // The capture lands behind the taken pawn: after d7-d5 (51 to 35) a White pawn on
                // c5 or e5 goes to 43, which is d6.
                const TMove capture = MakeMove(SquareOf(f + df, 4), nTo + 8);
                if (!IsWhiteMoveExposingKing(node, &capture)) {
                    bTakes = true;
                    break;
                }
            }
        }
    } else {
        bTakes = KingDistance(nTo, nKing) == 1 && KingTakes(1);
    }
    node.m_board[nFrom] = ucMan;
    return bTakes;
}

bool GenerateWhiteCheckingMovesOfPiece(TChessboard& node, int nSq) noexcept {
    if (!node.WhiteToMove()) {
        if (node.IsBlackInCheck() || node.m_nMoves == 0) return false;
        TChessboard pass;
        MakeBlackPassChild(node, pass);
        // The pass child has White to move, so the recursion goes one level deep.
        return GenerateWhiteCheckingMovesOfPiece(pass, nSq);
    }
    if (!IsWhiteMan(node.m_board[nSq])) return false;
    TMove aMoves[kCheckingMovesCapacity];
    std::uint8_t n = GenerateWhiteCheckingMovesOfMan(node, nSq, aMoves);
    n = FilterLegalWhiteMoves(node, aMoves, n);
    // The list holds the man's checks only: a king step in it uncovers a slider, castling checks
    // with the rook. Each is judged by whether Black can take on the destination.
    for (std::uint8_t i = 0; i < n; ++i) {
        const TMove& m = aMoves[i];
        if (!CanBlackCaptureWithManRemoved(node, FileOf(m.m_to), RankOf(m.m_to), m.m_from)) return true;
    }
    return false;
}

}  // namespace tarnwick
