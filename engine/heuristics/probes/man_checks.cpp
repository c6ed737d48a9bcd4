/*
 * Tries the man's own checking moves on child boards first, and only if none gives check treats it
 * as the rear of a battery. That second part is geometric: a fitting line piece, an open line to
 * the Black king except for exactly one White man, and FrontManCounts to say whether that man can
 * leave the line.
 */
#include "engine/heuristics/probes/man_checks.h"

#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "engine/search/node/node_safe_moves.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// The front man of a battery between the Black king and a White line piece can step off the line.
bool FrontManCounts(TChessboard& node, int nFront, int K) noexcept {
    const std::uint8_t c = node.m_board[nFront];
    if (!CanWhiteManMove(node, nFront)) return false;
    const int f = FileOf(nFront), r = RankOf(nFront);
    if (c == WHITE_PAWN) {
        if (f != FileOf(K)) return true;  // its push leaves the line
        // On the king's own file a push keeps the line shut, so only a capture opens it: with the
        // king on e8 and the pawn on e4, a Black man must stand on d5 or f5.
        for (const int df : {-1, 1}) {
            const int x = f + df, y = r + 1;
            if (x < 0 || x > 7 || y > 7) continue;
            if (IsBlackMan(node.m_board[SquareOf(x, y)]) && !BreaksWhitePin(node, nFront, SquareOf(x, y))) return true;
        }
        return false;
    }
    if (c == WHITE_KING) {
        const int lf = Sign(FileOf(K) - f), lr = Sign(RankOf(K) - r);
        // The king is lifted during the tests so that it does not shield a square behind it from a
        // Black line piece, and it must be put back before returning.
        node.m_board[nFront] = EMPTY;
        bool bFree = false;
        for (int df = -1; df <= 1 && !bFree; ++df)
            for (int dr = -1; dr <= 1 && !bFree; ++dr) {
                if ((!df && !dr) || (df == lf && dr == lr) || (df == -lf && dr == -lr)) continue;
                const int x = f + df, y = r + dr;
                if (x < 0 || x > 7 || y < 0 || y > 7) continue;
                bFree = !IsAttackedByBlack(node, x, y);
            }
        node.m_board[nFront] = WHITE_KING;
        return bFree;
    }
    return true;
}

}  // namespace

bool CanWhiteManGiveCheck(TChessboard& node, int nSq) noexcept {
    if (!node.WhiteToMove()) {
        if (node.IsBlackInCheck()) return false;
        TChessboard& pass = PrepareChild(node);
        MakeBlackPassChild(node, pass);
        return CanWhiteManGiveCheck(pass, nSq);
    }
    TMove aMoves[kCheckingMovesCapacity];
    const std::uint8_t n = GenerateWhiteCheckingMovesOfMan(node, nSq, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        m.m_score = 0;
        if (MakeWhiteMove(child, m) && child.IsBlackInCheck()) return true;
    }
    // The battery: a line piece behind exactly one White man on its line to the Black king.
    const std::uint8_t c = node.m_board[nSq];
    const int K = node.BlackKingSquare();
    const int df = FileOf(K) - FileOf(nSq), dr = RankOf(K) - RankOf(nSq);
    const bool bStraight = (df == 0) != (dr == 0), bDiagonal = df != 0 && Abs(df) == Abs(dr);
    const bool bFits = (bStraight && (c == WHITE_ROOK || c == WHITE_QUEEN)) || (bDiagonal && (c == WHITE_BISHOP || c == WHITE_QUEEN));
    if (!bFits) return false;
    // Squares count eight to a rank: a bishop on h1 (7) facing a king on a8 (56) steps by 8 - 1 =
    // 7 and lands on the king exactly. Without the alignment checked above the loop could pass K.
    const int nStep = Sign(dr) * 8 + Sign(df);
    int nFront = -1, nMen = 0;
    for (int s = nSq + nStep; s != K; s += nStep)
        if (node.m_board[s] != EMPTY) {
            ++nMen;
            nFront = s;
        }
    if (nMen != 1 || !IsWhiteMan(node.m_board[nFront])) return false;
    return FrontManCounts(node, nFront, K);
}

}  // namespace tarnwick
