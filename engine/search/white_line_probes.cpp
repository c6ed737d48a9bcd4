#include "engine/search/white_line_probes.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

[[nodiscard]] constexpr bool IsWhiteRookMover(TPieceCode c) noexcept { return (c & 0x48) == 0x48; }
[[nodiscard]] constexpr bool IsBlackRookMover(TPieceCode c) noexcept { return (c & 0x88) == 0x88; }
[[nodiscard]] constexpr bool IsRookMover(TPieceCode c) noexcept { return IsWhiteRookMover(c) || IsBlackRookMover(c); }


[[nodiscard]] bool SharesDiagonal(int f1, int r1, int f2, int r2) noexcept {
    return f1 - f2 == r1 - r2 || f1 - f2 == r2 - r1;
}

// The White rook or queen on nR bears on the Black king's zone: next to the king, or on a file
// (rank) beside the king's with a free walk to the ranks (files) next to the king.
[[nodiscard]] bool ReachesBlackKingZone(const TChessboard& b, int nR) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int rf = FileOf(nR), rr = RankOf(nR);
    if (KingDistance(nR, b.BlackKingSquare()) <= 1) return true;
    if (rf - kf >= -1 && rf - kf <= 1) {
        const int d = Sign(kr - rr);
        for (int j = rr + d; j >= 0 && j < 8; j += d) {
            if (j - kr >= -1 && j - kr <= 1) return true;
            if (b.m_board[SquareOf(rf, j)] != EMPTY) return false;
        }
        return false;
    }
    if (rr - kr >= -1 && rr - kr <= 1) {
        const int d = Sign(kf - rf);
        for (int i = rf + d; i >= 0 && i < 8; i += d) {
            if (i - kf >= -1 && i - kf <= 1) return true;
            if (b.m_board[SquareOf(i, rr)] != EMPTY) return false;
        }
        return false;
    }
    return false;
}

// The bits of the man found on a passing line: clear line to it, then attacked and zone bits.
[[nodiscard]] std::uint8_t ManBits(const TChessboard& b, int nX, int nR, std::uint8_t ucHit, std::uint8_t ucZone) noexcept {
    if (!IsClearRookLineBetween(b, nX, nR)) return 0;
    std::uint8_t uc = 0;
    if (IsAttackedByBlack(b, FileOf(nR), RankOf(nR))) uc |= ucHit;
    if (ReachesBlackKingZone(b, nR)) uc |= ucZone;
    return uc;
}

[[nodiscard]] std::uint8_t RateRank(TChessboard& b, int x, int y) noexcept {
    const int nX = SquareOf(x, y);
    int nBlack = 0, nR = -1;
    for (int i = 1; i <= 6; ++i) {
        if (i == x) continue;
        const int s = SquareOf(i, y);
        const TPieceCode d = b.m_board[s];
        if (IsBlackMan(d)) {
            if (++nBlack >= 2) return 0;
            bool bNeedsAttack = false;
            if (IsBlackRookMover(d)) {
                if (!b.IsBlackInCheck()) {
                    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
                    const bool bPinned = y != 0 && y != 7 && (i == kf || SharesDiagonal(i, y, kf, kr)) &&
                                         IsPinnedToBlackKing(b, i, y);
                    bNeedsAttack = !bPinned;
                }
            } else {
                if (IsAttackedByBlackExceptKing(b, i, y)) return 0;
                bNeedsAttack = KingDistance(s, b.BlackKingSquare()) == 1;
            }
            if (bNeedsAttack && !IsAttackedByWhiteWithSquareEmptied(b, i, y, nX)) return 0;
        } else if (IsWhiteMan(d)) {
            if (!IsWhiteRookMover(d)) return 0;
            nR = s;
        }
    }
    if (nR < 0) {
        if (x != 0 && IsWhiteRookMover(b.m_board[SquareOf(0, y)])) nR = SquareOf(0, y);
        else if (x != 7 && IsWhiteRookMover(b.m_board[SquareOf(7, y)])) nR = SquareOf(7, y);
    }
    if (nR < 0) return kRookLineRank;
    return std::uint8_t(kRookLineRank | kRookLineRankMan | ManBits(b, nX, nR, kRookLineRankManHit, kRookLineRankManZone));
}

[[nodiscard]] std::uint8_t RateFile(TChessboard& b, int x, int y) noexcept {
    const int nX = SquareOf(x, y);
    bool bSinglyDefended = false;
    int nR = -1;
    for (int j = 1; j <= 6; ++j) {
        if (j == y) continue;
        const int s = SquareOf(x, j);
        const TPieceCode d = b.m_board[s];
        if (IsBlackMan(d)) {
            if (bSinglyDefended) return 0;
            if (IsBlackRookMover(d) && !b.IsBlackInCheck()) {
                const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
                const bool bPinned = x != 0 && x != 7 && (j == kr || SharesDiagonal(x, j, kf, kr)) &&
                                     IsPinnedToBlackKing(b, x, j);
                if (!bPinned && !IsAttackedByWhiteWithSquareEmptied(b, x, j, nX)) return 0;
            }
            std::uint8_t aDefenders[kAttackerListCapacity];
            const std::uint8_t n = ListBlackAttackersXrayUnpinned(b, x, j, aDefenders);
            if (n >= 2) return 0;
            if (n == 1) bSinglyDefended = true;
        } else if (IsWhiteMan(d)) {
            if (!IsWhiteRookMover(d)) return 0;
            nR = s;
        }
    }
    if (nR < 0) {
        if (y != 0 && IsWhiteRookMover(b.m_board[SquareOf(x, 0)])) nR = SquareOf(x, 0);
        else if (y != 7 && IsWhiteRookMover(b.m_board[SquareOf(x, 7)])) nR = SquareOf(x, 7);
    }
    if (nR < 0) return bSinglyDefended ? 0 : kRookLineFile;
    return std::uint8_t(kRookLineFile | kRookLineFileMan | ManBits(b, nX, nR, kRookLineFileManHit, kRookLineFileManZone));
}

}  // namespace

bool IsClearRookLineBetween(const TChessboard& b, int nA, int nB) noexcept {
    const int fa = FileOf(nA), ra = RankOf(nA), fb = FileOf(nB), rb = RankOf(nB);
    if ((fa != fb && ra != rb) || nA == nB) return false;
    const int nStep = fa == fb ? 8 * Sign(rb - ra) : Sign(fb - fa);
    const TPieceCode a = b.m_board[nA];
    int nOther = 0;
    for (int s = nA + nStep; s != nB; s += nStep) {
        const TPieceCode c = b.m_board[s];
        if (c == EMPTY) continue;
        if (!IsRookMover(c)) return false;
        if (IsWhiteMan(c) != IsWhiteMan(a) || IsBlackMan(c) != IsBlackMan(a)) ++nOther;
    }
    return nOther <= 1;
}

std::uint8_t RateRookLinesThroughSquare(TChessboard& b, int f, int r) noexcept {
    return std::uint8_t(RateRank(b, f, r) | RateFile(b, f, r));
}

}  // namespace tarnwick
