/*
 * Answers small questions about one node by scanning its board directly, with pins and attacks
 * left to shared helpers. The tests are independent of each other, keep no state and leave the
 * node unchanged. The pawn and bishop tests drop a man whose move would break a pin. Only
 * AddKingMovesToDistanceTwo writes anything, to the caller's move list.
 */
#include "core/node_small_tests.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/legal_filters.h"
#include "core/movegen.h"
#include "core/predicates.h"

namespace tarnwick {

bool FewBlackMenAroundBlackKing(const TChessboard& b) noexcept {
    const int n = CountBlackMenNearBlackKing(b);
    const int f = b.m_cBlackKingFile, r = b.m_cBlackKingRank;
    // The corner goes first because it also lies on the edge and would otherwise get the looser
    // limit of 2.
    if ((f == 0 || f == 7) && (r == 0 || r == 7)) return n == 0;
    return n < (b.BlackKingEdgeDistance() != 0 ? 4 : 2);
}

std::uint8_t CountMobileWhitePawns(const TChessboard& b) noexcept {
    if (b.m_nWhitePawns == 0) return 0;
    std::uint8_t n = 0;
    // The end ranks are left out, so the squares 7, 8 and 9 ahead stay on the board once the file
    // tests hold.
    for (int s = 8; s < 56; ++s) {
        if (b.m_board[s] != WHITE_PAWN) continue;
        const int f = FileOf(s);
        auto CanTake = [&](int t) {
            const std::uint8_t c = b.m_board[t];
            return IsBlackMan(c) && c != BLACK_KING && !BreaksWhitePin(b, s, t);
        };
        // Testing the single push is enough, since a double step needs the same square empty. A
        // pawn counts once however many moves it has.
        if ((b.m_board[s + 8] == EMPTY && !BreaksWhitePin(b, s, s + 8)) || (f > 0 && CanTake(s + 7)) ||
            (f < 7 && CanTake(s + 9)))
            ++n;
    }
    return n;
}

std::uint8_t FindWhitePawnAttackingSquare(const TChessboard& b, int f, int r) noexcept {
    // A pawn attacks from the rank below, so a target on rank index 0 or 1 has no possible
    // attacker.
    if (r <= 1 || b.m_nWhitePawns == 0) return 255;
    const int t = SquareOf(f, r);
    std::uint8_t ucFound = 255;
    for (const int df : {-1, 1}) {
        if (f + df < 0 || f + df > 7) continue;
        const int p = SquareOf(f + df, r - 1);
        if (b.m_board[p] != WHITE_PAWN || BreaksWhitePin(b, p, t)) continue;
        // The second hit replaces the square by 64. For target 35, pawns on 26 and 28 give 64, and
        // the one on 26 alone gives 26. Callers must rule out 64 and 255 before using the result
        // as a square.
        ucFound = ucFound == 255 ? std::uint8_t(p) : std::uint8_t(64);
    }
    return ucFound;
}

bool CanWhiteBishopTakeOnSquare(const TChessboard& b, int f, int r) noexcept {
    if (b.m_nWhiteBishops == 0) return false;
    const int t = SquareOf(f, r);
    constexpr int kDirs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& d : kDirs) {
        for (int g = f + d[0], q = r + d[1]; IsFileRankOnBoard(g, q); g += d[0], q += d[1]) {
            const int s = SquareOf(g, q);
            if (b.m_board[s] == EMPTY) continue;
            // The first man met settles the diagonal; a pinned bishop ends it too, and the search
            // goes on with the next one.
            if (b.m_board[s] == WHITE_BISHOP && !BreaksWhitePin(b, s, t)) return true;
            break;
        }
    }
    return false;
}

bool IsLastMovedWhitePawnEnPrise(const TChessboard& b) noexcept {
    const TMove& last = b.m_lastMove;
    const int t = last.m_to, s = last.m_from;
    if (t >= 64) return false;
    // A man on the target square in the parent means the pawn has just captured, which is not
    // counted as en prise. Equal squares are a pass and are let through.
    if (b.m_pParent && b.m_pParent->m_board[t] != EMPTY && t != s) return false;
    const int f = FileOf(t), r = RankOf(t);
    // After 12 to 28 the passed square is 20, and Black pawns on 27 or 29 could take there.
    if (r == 3 && t - s == 16 && b.m_nBlackPawns > 0) {
        const int nPassed = SquareOf(f, 2);
        auto Qualifies = [&](int g) {
            const int p = SquareOf(g, 3);
            return IsBlackPawn(b.m_board[p]) && !BreaksBlackPin(b, p, nPassed);
        };
        if ((f > 0 && Qualifies(f - 1)) || (f < 7 && Qualifies(f + 1))) {
            if (!IsSquareAttackedByWhitePawn(b, f, 2)) {
                if (!IsAttackedByWhite(b, f, 2)) return true;
                // With a White piece guarding the passed square, Black needs pawns on both sides,
                // so that the second can retake. The file test keeps both neighbours on the pawn's
                // own rank.
                if (f != 0 && f != 7 && IsBlackPawn(b.m_board[t - 1]) && IsBlackPawn(b.m_board[t + 1])) return true;
            }
        }
    }
    const int dB = KingDistance(t, b.BlackKingSquare()), dW = KingDistance(t, b.WhiteKingSquare());
    if (dB > 1 && !IsAttackedByBlackExceptKing(b, f, r)) return false;
    std::uint8_t ucDefender = 0;
    std::uint8_t aList[kAttackerListCapacity];
    if (!FindWhiteAttackerNoKing(b, f, r, &ucDefender)) {
        // The White king is the sole guard here, so Black needs a second attacker behind the one
        // that takes.
        if (dW <= 1) return ListBlackAttackersXrayUnpinned(b, f, r, aList) >= 2;
        return true;
    }
    if (dW == 1) return false;
    const std::uint8_t n = ListBlackAttackersXrayUnpinned(b, f, r, aList);
    if (n <= 1) return false;
    const std::uint8_t ucTaker = PickLeastValuablePiece(b.m_board, n, aList);
    // Only men behind pinned ones: nobody can take at once.
    if (ucTaker == 255) return false;
    // The mask strips the flag bits from a list entry to leave the square. Black's cheapest taker
    // may cost no more than the guard that was found; equal kinds, such as rook against rook,
    // pass.
    const unsigned nTaker = PieceValueTable[PieceKind(b.m_board[ucTaker & ATTACKER_SQUARE_MASK])];
    const unsigned nGuard = PieceValueTable[PieceKind(b.m_board[ucDefender & ATTACKER_SQUARE_MASK])];
    return nTaker <= nGuard;
}

bool TestBlackPawnsNearLowBlackKing(const TChessboard& b) noexcept {
    if (b.m_cBlackKingRank >= 4) return false;
    const int k = b.BlackKingSquare();
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackPawn(b.m_board[s])) continue;
        // Pawns are met in square order: the first one on rank 4 or higher ends the scan.
        if (s >= 24) return false;
        const int d = KingDistance(s, k);
        if (d <= 1) return true;
        // A pawn two steps away that fails this test does not end the scan; later pawns still get
        // their turn.
        if (d == 2 && s < 16 && (IsAttackedByBlack(b, FileOf(s), RankOf(s)) || !IsAttackedByWhite(b, FileOf(s), RankOf(s))))
            return true;
    }
    return false;
}

std::uint8_t AddKingMovesToDistanceTwo(const TChessboard& b, TMove* pMoves, std::uint8_t nCount) noexcept {
    // Eight steps and two castlings make at most 10 moves, and pMoves needs room for those that
    // are appended.
    TMove aKing[16];
    const std::uint8_t nKing = GenerateWhiteKingMoves(b, b.m_cWhiteKingFile, b.m_cWhiteKingRank, aKing);
    std::uint8_t n = nCount;
    for (std::uint8_t i = 0; i < nKing; ++i) {
        if (KingDistance(aKing[i].m_to, b.BlackKingSquare()) != 2) continue;
        bool bListed = false;
        for (std::uint8_t j = 0; j < nCount && !bListed; ++j) bListed = IsSameMove(pMoves[j], aKing[i]);
        if (!bListed) pMoves[n++] = aKing[i];
    }
    return n;
}

}  // namespace tarnwick
