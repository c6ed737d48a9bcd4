/*
 * Predicts whether a White pawn will promote by trying three rules in turn: a step from the
 * seventh rank, a race against the Black king, and a rank bound for when Black has little left.
 * Both public strengths share one predictor, and the scans over White's pawns build on it. A
 * failed first or second rule falls through to the next. The choice of the leading pawn is
 * separate and scores the squares ahead instead.
 */
#include "engine/patterns/pawn_race.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/predicates.h"
#include "core/types.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsLight(int nSq) noexcept { return ((FileOf(nSq) + RankOf(nSq)) & 1) != 0; }

[[nodiscard]] int BlackPieces(const TChessboard& b) noexcept {
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
}
[[nodiscard]] int WhitePieces(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}

[[nodiscard]] int FirstWhiteBishop(const TChessboard& b) noexcept {
    if (b.m_bWhitePieceSquaresValid && b.m_nWhiteBishops) return b.m_whiteBishopSquares[0];
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_BISHOP) return s;
    return -1;
}

// The two predictions differ in how many free Black pieces the race allows and in the rank bound
// of the knight rule (the node check's takes the king's side into account).
struct TPawnRule {
    int m_nFreeBlackPieces;
    bool m_bKingAdjustedBound;
};

[[nodiscard]] bool PredictPromotion(const TChessboard& b, int nSq, TPawnRule rule) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    const int nPlies = b.m_nMoves;
    const int W = (nPlies + 1) / 2;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    // 1. From the seventh rank: a free step or a capture onto a square Black does not hold.
    if (r == 6) {
        if (b.m_board[nSq + 8] == EMPTY && !IsAttackedByBlack(b, f, 7)) return true;
        for (const int g : {f - 1, f + 1})
            if (g >= 0 && g < 8 && IsBlackMan(b.m_board[SquareOf(g, 7)]) && !IsAttackedByBlack(b, g, 7)) return true;
    }
    // 2. The race against the Black king while no Black piece can come.
    if (BlackPieces(b) <= rule.m_nFreeBlackPieces && !TestBlackPawnsAroundFile(b, f, r)) {
        // With the Black king on a lower rank only the 7 - r steps count: a pawn on rank index 4
        // needs W of 3, which 5 plies give and 4 do not.
        if (kr < r) {
            if (W >= 7 - r) return true;
        } else if (WhitePieces(b) > 0 &&
                   KingDistance(SquareOf(b.m_cWhiteKingFile, b.m_cWhiteKingRank), nSq) < ((nPlies + 1) & ~1) / 3) {
            // A Black king ahead and within one file leaves White about half its moves. With 11
            // plies V is 3 in that case and 6 otherwise, so a pawn on rank index 3, which needs 4,
            // passes only in the second.
            const int V = (r >= kr || std::abs(kf - f) > 1) ? W : (nPlies + 1) / 4;
            if (V >= 7 - r) return true;
        }
    }
    // 3. A Black side with at most one knight.
    if (b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops > 0 || b.m_nBlackKnights > 1) return false;
    // The bound drops one rank for every two White moves: 7 plies give W of 4 and a bound of 5. A
    // Black king ahead within one file raises t to 6.
    const int nBound = std::max(0, 7 - std::min(W, 127) / 2);
    const int t = nBound + ((std::abs(kf - f) <= 1 && kr > r) ? 1 : 0);
    if (r < t) return false;
    if (!TestBlackPawnsAroundFile(b, f, r)) return true;
    // Black pawns in the way demand two ranks beyond the bound. With 15 plies the bound is 3, so
    // rank index 5 is enough; with the Black king close in front, the node check starts from t of
    // 4 and needs 6, so it refuses.
    if (WhitePieces(b) < 2 || BlackPieces(b) > 0 || r < (rule.m_bKingAdjustedBound ? t : nBound) + 2) return false;
    if (f >= 2 && f <= 5 && CountBlackPawnsAhead(b, f, r) <= 1) return true;
    const int U = b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteKnights;
    if (U >= 2) return true;
    if (U != 1 || b.m_nWhiteBishops == 0) return false;
    if (b.m_nWhiteBishops > 1 && HasWhiteBishopsOfBothColours(b)) return true;
    const int nBishop = FirstWhiteBishop(b);
    if (nBishop < 0) return false;
    // White now has one other piece and bishops of a single colour. Each Black pawn on the three
    // files, from the pawn's own rank up, must stand on that colour, or the prediction is refused.
    for (int s = SquareOf(0, r); s < 64; ++s)
        if (b.m_board[s] == BLACK_PAWN && std::abs(FileOf(s) - f) <= 1 && IsLight(s) != IsLight(nBishop)) return false;
    return true;
}

}  // namespace

std::uint8_t CountBlackPawnsAhead(const TChessboard& b, int f, int r) noexcept {
    std::uint8_t n = 0;
    for (int q = r + 1; q <= 6; ++q) {
        if (b.m_board[SquareOf(f, q)] == BLACK_PAWN) ++n;
        // Neighbouring pawns on r + 1 are not counted: they stand on squares the White pawn itself
        // attacks.
        if (q < r + 2) continue;
        if (f > 0 && b.m_board[SquareOf(f - 1, q)] == BLACK_PAWN) ++n;
        if (f < 7 && b.m_board[SquareOf(f + 1, q)] == BLACK_PAWN) ++n;
    }
    return n;
}

bool TestBlackPawnsAroundFile(const TChessboard& b, int f, int r) noexcept {
    if (r >= 6) return false;
    for (int q = r + 1; q <= 6; ++q)
        for (int g = std::max(f - 1, 0); g <= std::min(f + 1, 7); ++g)
            if (b.m_board[SquareOf(g, q)] == BLACK_PAWN) return true;
    return false;
}

bool CanWhitePawnPromote(const TChessboard& b, int nSq) noexcept {
    return PredictPromotion(b, nSq, TPawnRule{0, false});
}

bool IsWhitePawnUnstoppable(const TChessboard& b, int nSq) noexcept {
    return PredictPromotion(b, nSq, TPawnRule{1, true});
}

bool HasUnstoppableWhitePawn(const TChessboard& b, int nSq) noexcept {
    if (BlackPieces(b) > 1 || WhitePieces(b) == 0 || b.m_nWhitePawns == 0) return false;
    if (!IsAttackedByWhite(b, FileOf(nSq), RankOf(nSq)) || IsAttackedByBlack(b, FileOf(nSq), RankOf(nSq))) return false;
    for (int s = 8; s < 56; ++s)
        if (b.m_board[s] == WHITE_PAWN && IsWhitePawnUnstoppable(b, s)) return true;
    return false;
}

std::uint8_t TestWhitePawnAdvance(const TChessboard& b, std::uint8_t* pbAllHeld) noexcept {
    // Without White pawns *pbAllHeld is not written, so the caller's value stays.
    if (b.m_nWhitePawns == 0) return 0;
    if (pbAllHeld) *pbAllHeld = 1;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    std::uint8_t ucResult = 0;
    std::array<std::uint8_t, kAttackerListCapacity> list{};
    for (int s = 8; s < 56; ++s) {
        if (b.m_board[s] != WHITE_PAWN || !CanWhitePawnPromote(b, s)) continue;
        if (!pbAllHeld) return 1;
        const int f = FileOf(s), r = RankOf(s);
        const int e = std::abs(f - kf);
        if (e > 2) {
            *pbAllHeld = 0;
            return 1;
        }
        if (r >= kr) {
            bool bOut = r != kr;
            if (!bOut && e != 1) {
                // King and pawn share a rank exactly two files apart here, so nMid is the file
                // between them: files 2 and 4 give 3. The pawn escapes from the seventh rank, or
                // when White attacks the king's path square on r + 1 at least twice, x-rays
                // included.
                const int nMid = (kf + f) / 2;
                bOut = r == 6 || (r < 7 && ListWhiteAttackersXray(b, nMid, r + 1, list.data()) >= 2);
            }
            if (bOut) {
                *pbAllHeld = 0;
                return 1;
            }
        }
        ucResult = 1;
    }
    return ucResult;
}

bool IsWhiteKingBesidePawnSquare(const TChessboard& b, int f, int r) noexcept {
    if (r < 5 || Abs(b.m_cWhiteKingFile - f) != 1) return false;
    return r == 5 ? b.m_cWhiteKingRank == 6 : b.m_cWhiteKingRank >= 6;
}

std::uint8_t FindLeadingWhitePawn(const TChessboard& node) noexcept {
    if (node.m_nWhitePawns == 0) return 255;
    int nTop = -1;
    for (int sq = 55; sq >= 8 && nTop < 0; --sq)
        if (node.m_board[sq] == WHITE_PAWN) nTop = sq >> 3;
    if (nTop < 0) return 255;
    int nBest = 255, nBestSum = 0;
    const int bk = node.BlackKingSquare();
    for (int f = 0; f < 8; ++f) {
        if (node.m_board[f + 8 * nTop] != WHITE_PAWN) continue;
        int nSum = 0;
        for (int y = nTop + 1; y < 8; ++y) {
            const int s = f + 8 * y;
            // The lowest sum wins. A covered square costs 4 once, however many men cover it, and
            // the Black king's cover counts only where White does not attack the square.
            if (IsAttackedByBlackExceptKing(node, f, y) || (KingDistance(bk, s) == 1 && !IsAttackedByWhite(node, f, y))) nSum += 4;
            if (IsWhiteMan(node.m_board[s])) nSum += 1;
            if (IsBlackMan(node.m_board[s])) nSum += 2;
        }
        if (nBest == 255 || nSum <= nBestSum) {
            nBest = f + 8 * nTop;
            nBestSum = nSum;
        }
    }
    return std::uint8_t(nBest);
}

}  // namespace tarnwick
