/*
 * Looks for Black men that matter to White pawns close to promotion. Two tests search the board
 * for a Black pawn or guard worth capturing; the other two take one Black man and ask whether it
 * can stop a seventh-rank pawn. Men are lifted through scoped objects, so every early return or
 * continue restores the board.
 */
#include "core/promotion_guard_tests.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_reach.h"
#include "core/black_taker_lists.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/pins.h"

namespace tarnwick {
namespace {

[[nodiscard]] bool IsNextToBlackKing(const TChessboard& b, int nSq) noexcept {
    return KingDistance(nSq, b.BlackKingSquare()) == 1;
}

}  // namespace

// Only pawns count as obstacles; pieces on the path are ignored. For a pawn on d4 the loop tests
// d5, d6 and d7 with the c- and e-file squares beside them. A pawn already on the seventh rank
// skips the loop and gets true.
bool IsWhitePawnPathFreeWithout(TChessboard& b, int nWhitePawn, int nBlackPawn) noexcept {
    TTemporaryPieceRemoval lifted(b, nBlackPawn);
    const int f = FileOf(nWhitePawn);
    for (int q = RankOf(nWhitePawn) + 1; q <= 6; ++q) {
        if (PieceKind(b.m_board[SquareOf(f, q)]) == FIG_PAWN) return false;
        if (f > 0 && IsBlackPawn(b.m_board[SquareOf(f - 1, q)])) return false;
        if (f < 7 && IsBlackPawn(b.m_board[SquareOf(f + 1, q)])) return false;
    }
    return true;
}

void ListUnguardedBlockingBlackPawns(TChessboard& b, TSquareList& list) noexcept {
    list.m_count = 0;
    // Starting at 16 keeps s - 16 on the board.
    for (int s = 16; s < 64; ++s) {
        if (!IsBlackPawn(b.m_board[s])) continue;
        int nWhite = -1;
        // For a Black pawn on e5 (36) this finds a White pawn on e4 (28), or on e3 (20) if e4 is
        // empty.
        if (b.m_board[s - 8] == WHITE_PAWN)
            nWhite = s - 8;
        else if (b.m_board[s - 8] == EMPTY && b.m_board[s - 16] == WHITE_PAWN)
            nWhite = s - 16;
        if (nWhite < 0 || IsAttackedByBlack(b, FileOf(s), RankOf(s))) continue;
        if (IsWhitePawnPathFreeWithout(b, nWhite, s)) list.Add(std::uint8_t(s));
    }
}

std::uint8_t FindLoneGuardOfPromotionSquare(TChessboard& b) noexcept {
    std::uint8_t ucResult = 255;
    for (int s = 48; s < 56; ++s) {
        if (b.m_board[s] != WHITE_PAWN) continue;
        const int q = s + 8;
        if (b.m_board[q] != EMPTY || BreaksWhitePin(b, s, q)) continue;
        std::uint8_t aList[kAttackerListCapacity];
        const std::uint8_t n = ListBlackAttackersNoKingXrayUnpinned(b, FileOf(q), RankOf(q), aList);
        // A promotion square that no Black man but the king can take on ends the search.
        if (n == 0) return 0;
        if (n > 1) continue;
        const int g = aList[0] & ATTACKER_SQUARE_MASK;
        // The king is a second guard unless White covers q, so removing g alone would not free the
        // square.
        if (IsNextToBlackKing(b, q) && !IsAttackedByWhite(b, FileOf(q), RankOf(q))) continue;
        // Here and in the next test, a guard that Black could avenge is passed over.
        if (IsAttackedByBlackExceptKing(b, FileOf(g), RankOf(g))) continue;
        if (IsNextToBlackKing(b, g) && !IsAttackedByWhite(b, FileOf(g), RankOf(g))) continue;
        // No return yet: a later pawn may replace this guard or end the search with 0.
        ucResult = std::uint8_t(g);
    }
    return ucResult;
}

bool CanBlackManTakeSeventhRankPawn(TChessboard& b, int nSq) noexcept {
    const std::uint8_t c = b.m_board[nSq];
    if (!IsBlackMan(c) || IsBlackPawn(c)) return false;
    const std::uint8_t k = PieceKind(c);
    for (int p = 48; p < 56; ++p) {
        if (b.m_board[p] != WHITE_PAWN) continue;
        const int df = Abs(FileOf(p) - FileOf(nSq)), dr = Abs(RankOf(p) - RankOf(nSq));
        if (k == FIG_KING) {
            if (KingDistance(p, nSq) != 1) continue;
            // The king must not shield p from a White line running through its own square.
            detail::TLift king(b, nSq);
            if (!IsAttackedByWhiteScan(b, FileOf(p), RankOf(p))) return true;
        } else if (k == FIG_KNIGHT) {
            if (df * dr == 2 && !IsBlackManPinned(b, FileOf(nSq), RankOf(nSq))) return true;
        } else {
            // Against d7 (51), a rook on a7 (48) gives df 3, dr 0, straight; a bishop on b5 (33)
            // gives 2 and 2, diagonal.
            const bool bDiagonal = df == dr && df != 0, bStraight = (df == 0) != (dr == 0);
            if (!((bDiagonal && (k & FIG_BISHOP)) || (bStraight && (k & FIG_ROOK)))) continue;
            if (geom::IsClear(b.m_board, nSq, p) && !BreaksBlackPin(b, nSq, p)) return true;
        }
    }
    return false;
}

bool CanBlackManReachFreePromotionSquare(TChessboard& b, int nSq) noexcept {
    const std::uint8_t c = b.m_board[nSq];
    if (!IsBlackMan(c) || IsBlackPawn(c)) return false;
    for (int p = 48; p < 56; ++p) {
        if (b.m_board[p] != WHITE_PAWN) continue;
        const int q = p + 8;
        if (b.m_board[q] != EMPTY) continue;
        // A promoting pawn leaves p, so lines through p must already reach q in the tests below.
        TTemporaryPieceRemoval pawn(b, p);
        if (IsAttackedByBlackExceptKing(b, FileOf(q), RankOf(q))) continue;
        if (IsNextToBlackKing(b, q)) {
            bool bWhiteCovers = false;
            {
                // The inner block puts the king back before the reach test.
                detail::TLift king(b, b.BlackKingSquare());
                bWhiteCovers = IsAttackedByWhiteScan(b, FileOf(q), RankOf(q));
            }
            if (!bWhiteCovers) continue;  // the king already covers it
        }
        if (CanBlackPieceReachSquare(b, nSq, q)) return true;
    }
    return false;
}

}  // namespace tarnwick
