/*
 * Estimates in pawn units what Black can win at once after White's last move.
 * MaterialAtRiskAfterMove is the entry: it settles checks first, then branches by the man on the
 * arrival square, and may return the loss of a White queen elsewhere if that is larger. The
 * helpers above it tell whether a Black man can really take on a square, leaving out pinned men
 * whose capture would expose their king. Replies are not searched but judged from attacker lists
 * and fixed values. The child must be the position right after the move, since the arrival square
 * is read from its m_lastMove.
 */
#include "engine/ordering/white_scorer/score_white_moves_risk.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/pins.h"
#include "core/types.h"
#include "engine/ordering/white_scorer/trial_pawn_tests.h"

namespace tarnwick {

namespace {

[[nodiscard]] int Sign(int n) noexcept { return (n > 0) - (n < 0); }

// The Black man on nFrom may take on nTo: unpinned, or its capture stays on the line from its
// king through it.
[[nodiscard]] bool IsFreeBlackCapture(const TChessboard& b, int nFrom, int nTo) noexcept {
    if (!IsPinnedToBlackKing(b, nFrom & 7, nFrom >> 3)) return true;
    // Offsets are taken from the king. With the king on e8, a pinned rook on e5 has (0, -3);
    // taking on e2 gives (0, -6), same signs and equal cross products, so it is allowed, while d5
    // gives (-1, -3) and fails.
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int df = (nFrom & 7) - kf, dr = (nFrom >> 3) - kr;
    const int tf = (nTo & 7) - kf, tr = (nTo >> 3) - kr;
    // Same direction from the king, and both on a line (file, rank or diagonal) of it.
    return Sign(df) == Sign(tf) && Sign(dr) == Sign(tr) && df * tr == dr * tf;
}

// The first man on the ray from (f, r) in direction (dx, dy): its square, or -1.
[[nodiscard]] int FirstManOnRay(const TChessboard& b, int f, int r, int dx, int dy) noexcept {
    // A man of either colour ends the ray, so a slider standing behind another man is not found.
    for (int x = f + dx, y = r + dy; x >= 0 && x < 8 && y >= 0 && y < 8; x += dx, y += dy)
        if (b.m_board[x + 8 * y] != EMPTY) return x + 8 * y;
    return -1;
}

[[nodiscard]] bool IsAttackedByFreeBlackSlider(const TChessboard& b, int f, int r, std::uint8_t ucMan, bool bStraight,
                                               bool bDiagonal) noexcept {
    // The order matters: the loop takes the first four entries as files and ranks and the last
    // four as diagonals.
    static constexpr int kDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int d = 0; d < 8; ++d) {
        if ((d < 4 && !bStraight) || (d >= 4 && !bDiagonal)) continue;
        const int s = FirstManOnRay(b, f, r, kDirs[d][0], kDirs[d][1]);
        if (s >= 0 && b.m_board[s] == ucMan && IsFreeBlackCapture(b, s, f + 8 * r)) return true;
    }
    return false;
}

[[nodiscard]] bool IsKingNextTo(int kf, int kr, int f, int r) noexcept {
    return std::abs(kf - f) <= 1 && std::abs(kr - r) <= 1 && (kf != f || kr != r);
}

// A free Black pawn diagonally in front of (f, r) (below the seventh rank) can take there.
[[nodiscard]] bool IsAttackedByFreeBlackPawnInFront(const TChessboard& b, int f, int r) noexcept {
    // From the seventh rank up, the pawn would have to stand on the last rank or off the board, so
    // the test also keeps the index below within the 64 squares.
    if (r >= 6 || b.m_nBlackPawns == 0) return false;
    for (const int x : {f - 1, f + 1}) {
        if (x < 0 || x > 7) continue;
        const int s = x + 8 * (r + 1);
        if (b.m_board[s] == BLACK_PAWN && IsFreeBlackCapture(b, s, f + 8 * r)) return true;
    }
    return false;
}

// Black makes one capture at a time, so two possible losses are not added up: a pawn at risk here
// and a queen elsewhere count 9, not 10.
[[nodiscard]] int MaxOf(int v, int q) noexcept { return std::max(v, q); }

}  // namespace

bool IsAttackedByFreeBlackKnight(const TChessboard& b, int f, int r) noexcept {
    if (b.m_nBlackKnights == 0) return false;
    static constexpr int kJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& j : kJumps) {
        const int x = f + j[0], y = r + j[1];
        if (x < 0 || x > 7 || y < 0 || y > 7) continue;
        // A pinned knight can never move.
        if (b.m_board[x + 8 * y] == BLACK_KNIGHT && !IsPinnedToBlackKing(b, x, y)) return true;
    }
    return false;
}

bool IsAttackedByFreeBlackBishop(const TChessboard& b, int f, int r) noexcept {
    return b.m_nBlackBishops != 0 && IsAttackedByFreeBlackSlider(b, f, r, BLACK_BISHOP, false, true);
}

bool IsAttackedByFreeBlackRook(const TChessboard& b, int f, int r) noexcept {
    return b.m_nBlackRooks != 0 && IsAttackedByFreeBlackSlider(b, f, r, BLACK_ROOK, true, false);
}

bool IsAttackedByFreeBlackQueen(const TChessboard& b, int f, int r) noexcept {
    return b.m_nBlackQueens != 0 && IsAttackedByFreeBlackSlider(b, f, r, BLACK_QUEEN, true, true);
}

// Returns 0 when Black wins nothing. The order of the tests carries meaning: the check cases
// return before any ordinary capture is weighed, and a pawn's attack is tested before costlier
// attackers.
int MaterialAtRiskAfterMove(TChessboard& child, bool bEqualTradeCounts) {
    const TMove& last = child.m_lastMove;
    const int t = last.m_to & 63, tf = t & 7, tr = t >> 3;
    const std::uint8_t ucMan = child.m_board[t];
    const std::uint8_t ucKind = PieceKind(ucMan);
    const int kf = child.m_cBlackKingFile, kr = child.m_cBlackKingRank;
    const bool bKingNext = IsKingNextTo(kf, kr, tf, tr);

    // Check: a double check wins nothing for Black; a discovered check lets only the king take.
    const std::uint8_t ucChecker = std::uint8_t(child.m_cBlackKingCheck);
    if (ucChecker != 255) {
        if (ucChecker == 64) return 0;
        // The checker is not the man that moved, so that man falls only to a neighbouring king,
        // and only if unguarded. When the moved man gives the check itself, the ordinary tests
        // below apply.
        if (ucChecker != t) {
            if (!bKingNext || IsAttackedByWhite(child, tf, tr)) return 0;
            const bool bMinor = ucKind == FIG_BISHOP || ucKind == FIG_KNIGHT;
            const bool bNoHeavy = child.m_nWhiteQueens + child.m_nBlackQueens + child.m_nWhiteRooks + child.m_nBlackRooks == 0;
            return bMinor && bNoHeavy ? 3 : PieceRankTable[ucKind];
        }
    }
    // What Black wins by taking White's queen elsewhere (0 or 9).
    const int q = child.m_nWhiteQueens ? WhiteQueenLossValue(child) : 0;

    if (ucMan == WHITE_PAWN) {
        bool bLost = false;
        std::uint8_t aBlack[kAttackerListCapacity];
        const std::uint8_t n = ListBlackAttackersXrayUnpinned(child, tf, tr, aBlack);
        if (n > 0) {
            std::uint8_t aWhite[kAttackerListCapacity];
            const std::uint8_t nWhiteAll = ListWhiteAttackersPinMarked(child, tf, tr, aWhite);
            int m = 0;
            // Pinned defenders are not counted as able to take back.
            for (int i = 0; i < nWhiteAll; ++i)
                if (!(aWhite[i] & ATTACKER_PINNED)) ++m;
            if (m == 0) {
                bLost = true;
            } else if (m == 1 && n > 1) {
                // With one defender against several attackers, the pawn is lost only if a Black
                // pawn can take first. Pawn and rook win it, since the rook takes back after White
                // does; rook and queen would have to give a rook for it. Attackers standing behind
                // others cannot start, so they are dropped from the choice.
                std::uint8_t aDirect[kAttackerListCapacity];
                int nDirect = 0;
                for (int i = 0; i < n; ++i)
                    if (!(aBlack[i] & ATTACKER_XRAY)) aDirect[nDirect++] = aBlack[i];
                const std::uint8_t ucCheapest = PickLeastValuablePiece(child.m_board, nDirect, aDirect);
                bLost = ucCheapest != 255 && PieceKind(child.m_board[ucCheapest & ATTACKER_SQUARE_MASK]) == FIG_PAWN;
            }
        }
        // A double step beside a Black pawn that may take en passant onto an unguarded square.
        if (!bLost && t - (last.m_from & 63) == 16 && !IsAttackedByWhite(child, tf, tr - 1)) {
            // For e2-e4 (12 to 28) a Black pawn on d4 or f4 takes on e3, square 20. The file test
            // stops an edge pawn from wrapping to the other side of the board.
            for (const int x : {tf - 1, tf + 1}) {
                if (x < 0 || x > 7 || child.m_board[x + 8 * tr] != BLACK_PAWN) continue;
                const TMove ep{std::uint8_t(x + 8 * tr), std::uint8_t(t - 8), 0, 0};
                // The en passant capture counts only if it does not open a line to Black's own
                // king.
                if (!IsBlackMoveExposingKing(child, &ep)) bLost = true;
            }
        }
        return bLost ? MaxOf(1, q) : q;
    }

    // Promotions of every kind share this branch, so a new knight or rook is also counted at 9
    // when lost.
    if (ucKind == FIG_QUEEN || last.PromotionKind() != 0) {
        const int nBlackOfficers = child.m_nBlackQueens + child.m_nBlackRooks + child.m_nBlackBishops + child.m_nBlackKnights;
        const int nWhiteOfficers = child.m_nWhiteQueens + child.m_nWhiteRooks + child.m_nWhiteBishops + child.m_nWhiteKnights;
        if (last.PromotionKind() != 0 && nBlackOfficers == 1 && (nWhiteOfficers >= 2 || child.m_nWhitePawns > 0)) {
            std::uint8_t aBlack[kAttackerListCapacity], aWhite[kAttackerListCapacity];
            const std::uint8_t n = ListBlackAttackersXray(child, tf, tr, aBlack);
            if (n == 0) return q;
            // With a single attacker White's king may take back; with a second one behind it the
            // king would step into an attack, so only other defenders count.
            const std::uint8_t m = n == 1 ? ListWhiteAttackers(child, tf, tr, aWhite) : ListWhiteAttackersNoKing(child, tf, tr, aWhite);
            return m == 0 ? 9 : q;
        }
        if (IsAttackedByFreeBlackPawnInFront(child, tf, tr)) return 9;
        // A capture by a pawn, knight or bishop counts the full 9, whether or not White can take
        // back.
        if (IsAttackedByFreeBlackKnight(child, tf, tr) || IsAttackedByFreeBlackBishop(child, tf, tr)) return 9;
        // A guarded queen taken by a rook costs 9 - 5 = 4.
        if (IsAttackedByFreeBlackRook(child, tf, tr)) return IsAttackedByWhite(child, tf, tr) ? MaxOf(4, q) : 9;
        if (IsAttackedByFreeBlackQueen(child, tf, tr)) {
            std::uint8_t ucDefender = 0;
            if (!FindWhiteAttackerPinMarked(child, tf, tr, &ucDefender)) return 9;
            std::uint8_t aBlack[kAttackerListCapacity];
            // If White's queen is the defender found and Black has a second attacker, taking back
            // would lose that queen too, so the trade is not even.
            if (child.m_board[ucDefender & ATTACKER_SQUARE_MASK] == WHITE_QUEEN && ListBlackAttackersXray(child, tf, tr, aBlack) >= 2)
                return 9;
        }
        return bKingNext && !IsAttackedByWhite(child, tf, tr) ? 9 : 0;
    }

    if (ucKind == FIG_ROOK) {
        if (IsAttackedByFreeBlackPawnInFront(child, tf, tr)) return MaxOf(5, q);
        // Rook for a minor piece costs 5 - 3 = 2; guards are not looked at here.
        if (IsAttackedByFreeBlackKnight(child, tf, tr) || IsAttackedByFreeBlackBishop(child, tf, tr)) return MaxOf(2, q);
        std::uint8_t aBlack[kAttackerListCapacity];
        const std::uint8_t n = ListBlackAttackers(child, tf, tr, aBlack);
        bool bLost = false;
        // A lone attacker leaves its square when it takes, which can open a line for White: rook
        // on d4, Black queen on d6, White queen on d8, and after the capture on d4 White takes
        // back down the file. With two or more attackers only the guards present now count.
        if (n >= 2)
            bLost = !IsAttackedByWhite(child, tf, tr);
        else if (n == 1)
            bLost = !IsAttackedByWhiteWithSquareEmptied(child, tf, tr, aBlack[0] & ATTACKER_SQUARE_MASK);
        if (!bLost) return q;
        // The Black king taking a rook on the rim may leave one of its own pieces to White.
        const int nBack = KingStepAbandonValue(child, tf, tr);
        // If the king's capture abandons a piece worth 3, the rook costs 5 - 3 = 2.
        return MaxOf(5 - nBack, q);
    }

    // Bishop, knight or king.
    if (IsAttackedByFreeBlackPawnInFront(child, tf, tr)) return MaxOf(3, q);
    // Both lists include men lined up behind others, as they join the exchange once the front man
    // has captured. They must be filled before EvaluateCapture is called.
    TExchangeLists x;
    x.m_pBoard = child.m_board;
    x.m_nAttacking = ListBlackAttackersXray(child, tf, tr, x.m_attacking);
    if (x.m_nAttacking == 0) return q;
    x.m_nDefending = ListWhiteAttackersXray(child, tf, tr, x.m_defending);
    // Without any defender the man counts a flat 3.
    if (x.m_nDefending == 0) return MaxOf(3, q);
    const int v = PieceValueTable[ucKind];
    std::uint8_t aDirect[kAttackerListCapacity];
    int nDirect = 0;
    // Only direct attackers can make the first capture, so the cheapest one is picked from them
    // alone.
    for (int i = 0; i < x.m_nAttacking; ++i)
        if (!(x.m_attacking[i] & ATTACKER_XRAY)) aDirect[nDirect++] = x.m_attacking[i];
    const std::uint8_t ucCheapest = PickLeastValuablePiece(child.m_board, nDirect, aDirect);
    // 255 means that no man was picked; it is caught before it could be used as a square.
    const int nCheapest = ucCheapest == 255 ? 0 : PieceValueTable[PieceKind(child.m_board[ucCheapest & ATTACKER_SQUARE_MASK])];
    // A result of 0 is not yet final: if the cheapest attacker is worth as much as the man and the
    // caller set bEqualTradeCounts, a man worth 3 costs 2 instead.
    const int nLoss = int(x.EvaluateCapture(unsigned(v)));
    // An even trade (White takes back a man of the same value) still costs a little.
    if (nLoss == 0 && nCheapest == v && bEqualTradeCounts) return MaxOf(v - 1, q);
    return MaxOf(nLoss, q);
}

}  // namespace tarnwick
