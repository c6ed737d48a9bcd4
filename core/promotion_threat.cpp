#include "core/promotion_threat.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pawn_promotion_tests.h"
#include "core/pins.h"
#include "core/types.h"

namespace tarnwick {

namespace {

// Black can take a man standing on x: with the king (next to x, White not covering it) or with
// another man.
[[nodiscard]] bool CanBlackRetakeOn(const TChessboard& b, int x) noexcept {
    if (KingDistance(b.BlackKingSquare(), x) <= 1 && !IsAttackedByWhite(b, FileOf(x), RankOf(x))) return true;
    std::uint8_t e = 0;
    return FindBlackAttackerNoKing(b, FileOf(x), RankOf(x), &e);
}

// The seventh-rank pawn on p promotes at once on a square Black cannot take back. The pawn is off
// the board while the squares in front of it are judged.
[[nodiscard]] bool SeventhRankPawnPromotes(TChessboard& b, int p) noexcept {
    const int f = FileOf(p);
    if (b.IsWhiteInCheck()) {
        const int c = b.m_cWhiteKingCheck;
        if (c >= 64 || RankOf(c) != 7 || Abs(FileOf(c) - f) != 1) return false;
        bool bFree = false;
        {
            const TTemporaryPieceRemoval lifted(b, p);
            bFree = !CanBlackRetakeOn(b, c);
        }
        return bFree && !BreaksWhitePin(b, p, c);
    }
    const int ahead = p + 8;
    if (b.m_board[ahead] == EMPTY) {
        bool bFree = false;
        {
            const TTemporaryPieceRemoval lifted(b, p);
            bFree = !CanBlackRetakeOn(b, ahead);
        }
        if (bFree && !BreaksWhitePin(b, p, ahead)) return true;
    }
    for (const int df : {-1, 1}) {
        const int g = f + df;
        if (g < 0 || g > 7) continue;
        const int t = SquareOf(g, 7);
        if (!IsBlackMan(b.m_board[t]) || b.m_board[t] == BLACK_KING) continue;
        bool bRetake = false;
        {
            const TTemporaryPieceRemoval lifted(b, p);
            bRetake = CanBlackRetakeOn(b, t);
            if (bRetake && IsSquareAttackedByWhitePawn(b, g, 7)) {
                // A second pawn, two files over, covers the square too: with both pawns off the
                // board Black must not have two unpinned men bearing on it.
                const int h = f + 2 * df;
                if (h >= 0 && h <= 7 && b.m_board[SquareOf(h, 6)] == WHITE_PAWN) {
                    const TTemporaryPieceRemoval second(b, SquareOf(h, 6));
                    std::uint8_t aList[kAttackerListCapacity];
                    if (ListBlackAttackersXrayUnpinned(b, g, 7, aList) <= 1) return true;
                }
            }
        }
        if (!bRetake && !BreaksWhitePin(b, p, t)) return true;
    }
    return false;
}

// The sixth-rank pawn on p goes to the seventh rank now with a promotion in reserve.
[[nodiscard]] bool SixthRankPawnThreatens(TChessboard& b, int p) noexcept {
    const int f = FileOf(p);
    const int k = b.BlackKingSquare();
    if (RankOf(k) == 7 && Abs(FileOf(k) - f) == 1) {
        bool bHeld = false;
        {
            const TTemporaryPieceRemoval lifted(b, p);
            std::uint8_t e = 0;
            bHeld = IsAttackedByWhite(b, f, 6) && IsAttackedByWhite(b, f, 7) && !FindBlackAttackerNoKingPinMarked(b, f, 6, &e) &&
                    !FindBlackAttackerNoKingPinMarked(b, f, 7, &e);
        }
        if (bHeld && !BreaksWhitePin(b, p, p + 8)) return true;
    }
    int aTargets[3];
    int n = 0;
    for (const int df : {-1, 1}) {
        const int g = f + df;
        if (g < 0 || g > 7) continue;
        if (IsBlackMan(b.m_board[SquareOf(g, 6)]) && b.m_board[SquareOf(g, 7)] == EMPTY) aTargets[n++] = SquareOf(g, 7);
    }
    if (b.m_board[SquareOf(f, 6)] == EMPTY && b.m_board[SquareOf(f, 7)] == EMPTY) aTargets[n++] = SquareOf(f, 7);
    TChessboard child;
    for (int i = 0; i < n; ++i) {
        const int t = aTargets[i], s = t - 8;
        if (IsAttackedByBlack(b, FileOf(s), RankOf(s))) continue;
        CopyChild(child, b);
        TMove m = MakeMove(p, s);
        if (MakeWhiteMove(child, m) == 0) continue;
        if (IsAttackedByBlack(child, FileOf(t), RankOf(t)) || CanAnotherBlackManReachSquare(child, FileOf(t), RankOf(t)) ||
            BlackHasCheckingMove(child))
            continue;
        return true;
    }
    return false;
}

[[nodiscard]] bool SomeSeventhRankPawnPromotes(TChessboard& b) noexcept {
    for (int p = SquareOf(0, 6); p < SquareOf(0, 7); ++p)
        if (b.m_board[p] == WHITE_PAWN && SeventhRankPawnPromotes(b, p)) return true;
    return false;
}

[[nodiscard]] bool WhiteToMoveThreat(TChessboard& b) noexcept {
    if (SomeSeventhRankPawnPromotes(b)) return true;
    if (b.IsWhiteInCheck()) return HasPromotableWhitePawn(b);
    if (b.m_nMoves <= 1) return false;
    for (int p = SquareOf(0, 5); p < SquareOf(0, 6); ++p)
        if (b.m_board[p] == WHITE_PAWN && SixthRankPawnThreatens(b, p)) return true;
    return false;
}

}  // namespace

bool HasWhitePromotionThreat(TChessboard& b) noexcept {
    if (b.m_nMoves & 1) return WhiteToMoveThreat(b);
    if (b.m_nWhitePawns == 0) return false;
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(b, aReplies);
    // Without any reply made there is no threat, even with Black in check.
    bool bMade = false;
    const bool bEvery = EveryMadeBlackReply(b, aReplies, n, [&](TChessboard& child, const TMove&) {
        bMade = true;
        return WhiteToMoveThreat(child);
    });
    return bMade && bEvery;
}

bool DoesSeventhRankPawnPromote(TChessboard& b, int p) noexcept { return SeventhRankPawnPromotes(b, p); }

bool DoesSixthRankPawnThreaten(TChessboard& b, int p) noexcept { return SixthRankPawnThreatens(b, p); }

bool CanWhitePawnPromoteAtOnce(TChessboard& b) noexcept { return SomeSeventhRankPawnPromotes(b); }

bool HasWhitePromotionThreatWithManRemoved(TChessboard& b, int nSq) noexcept {
    const std::uint8_t ucMan = b.m_board[nSq];
    const std::uint8_t ucCheck = b.m_cWhiteKingCheck;
    bool bThreat = false;
    {
        const TTemporaryPieceRemoval lifted(b, nSq);
        // A line to the White king opened by the lifting, or a Black knight gone from its jump.
        const int wk = b.WhiteKingSquare(), bk = b.BlackKingSquare();
        const bool bKingLine = geom::SharesLine(nSq, wk) && geom::IsClear(b.m_board, nSq, wk);
        if (bKingLine || (ucMan == BLACK_KNIGHT && Abs(FileOf(nSq) - FileOf(wk)) * Abs(RankOf(nSq) - RankOf(wk)) == 2)) {
            std::uint8_t ucEntry = 0;
            b.m_cWhiteKingCheck = FindBlackAttackerNoKingPinMarked(b, b.m_cWhiteKingFile, b.m_cWhiteKingRank, &ucEntry)
                                      ? std::uint8_t(ucEntry & ATTACKER_SQUARE_MASK)
                                      : CHECK_NONE;
        }
        // A White slider now bearing on the Black king, White to move: no quiet promotion threat.
        const bool bOpensBlackKing = geom::SharesLine(nSq, bk) && geom::IsClear(b.m_board, nSq, bk) && b.WhiteToMove() &&
                                     IsAttackedByWhite(b, b.m_cBlackKingFile, b.m_cBlackKingRank);
        if (!bOpensBlackKing) bThreat = HasWhitePromotionThreat(b);
    }
    b.m_cWhiteKingCheck = ucCheck;
    return bThreat;
}

}  // namespace tarnwick
