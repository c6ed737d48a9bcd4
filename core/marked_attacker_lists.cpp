#include "core/marked_attacker_lists.h"

#include "core/pins.h"
#include "core/types.h"

namespace tarnwick {

namespace {

// The man on s, of the side whose king stands on k, cannot make the move to t: it shares a line
// with its king, t is off that line, and the pin test confirms the pin. A man on the board's edge
// is free unless its king shares that edge with it: no line from the king goes on past it.
template <bool bWhite>
bool IsHeldByPin(const TChessboard& b, int s, int t) noexcept {
    const int k = bWhite ? b.WhiteKingSquare() : b.BlackKingSquare();
    const int sf = FileOf(s), sr = RankOf(s), kf = FileOf(k), kr = RankOf(k);
    const int df = sf - kf, dr = sr - kr;
    if (df != 0 && dr != 0 && Abs(df) != Abs(dr)) return false;
    if ((sf - FileOf(t)) * (sr - kr) == (sr - RankOf(t)) * (sf - kf)) return false;
    const bool bManEdge = sf == 0 || sf == 7 || sr == 0 || sr == 7;
    if (bManEdge) {
        const bool bShared = (sf == kf && (sf == 0 || sf == 7)) || (sr == kr && (sr == 0 || sr == 7));
        const bool bKingEdge = bWhite ? (kf == 0 || kf == 7 || kr == 0 || kr == 7) : b.BlackKingEdgeDistance() == 0;
        if (!(bKingEdge && bShared)) return false;
    }
    return bWhite ? IsPinnedToWhiteKing(b, sf, sr) : IsPinnedToBlackKing(b, sf, sr);
}

constexpr int kDiagonals[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};    // +9, +7, -7, -9
constexpr int kLines[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};          // -8, +8, -1, +1
constexpr int kWhiteDiagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};  // +9, -7, +7, -9

// Calls add(s) once for each White knight that attacks t (file f, rank r). The jump table repeats
// offsets near the edge, so without the piece squares each knight is marked as seen.
template <class TAdd>
void ForEachWhiteKnightOn(const TChessboard& b, int f, int r, TAdd&& add) noexcept {
    if (!b.m_nWhiteKnights) return;
    if (b.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i) {
            const int s = b.m_whiteKnightSquares[i];
            if (s < 64 && Abs(FileOf(s) - f) * Abs(RankOf(s) - r) == 2) add(s);
        }
        return;
    }
    const int t = SquareOf(f, r);
    std::uint64_t uSeen = 0;
    for (const int nOff : KnightJumpTable(t)) {
        const int s = t + nOff;
        if (b.m_board[s] != WHITE_KNIGHT || (uSeen >> s & 1)) continue;
        uSeen |= std::uint64_t(1) << s;
        add(s);
    }
}

}  // namespace

bool FindBlackAttackerPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pOut) noexcept {
    const int t = SquareOf(f, r);
    const auto Found = [&](int s) {
        *pOut = std::uint8_t(s + (IsHeldByPin<false>(b, s, t) ? 64 : 0));
        return true;
    };
    if (Abs(b.m_cBlackKingFile - f) <= 1 && Abs(b.m_cBlackKingRank - r) <= 1) {
        *pOut = std::uint8_t(b.BlackKingSquare());
        return true;
    }
    if (b.m_nBlackPawns && r <= 5) {
        if (f > 0 && IsBlackPawn(b.m_board[SquareOf(f - 1, r + 1)])) return Found(SquareOf(f - 1, r + 1));
        if (f < 7 && IsBlackPawn(b.m_board[SquareOf(f + 1, r + 1)])) return Found(SquareOf(f + 1, r + 1));
    }
    if (b.m_nBlackKnights)
        for (const int nOff : KnightJumpTable(t))
            if (b.m_board[t + nOff] == BLACK_KNIGHT) return Found(t + nOff);
    const auto Ray = [&](const int (&aDirs)[4][2], std::uint8_t ucMask) {
        for (const auto& d : aDirs)
            for (int x = f + d[0], y = r + d[1]; IsFileRankOnBoard(x, y); x += d[0], y += d[1]) {
                const std::uint8_t c = b.m_board[SquareOf(x, y)];
                if (c == EMPTY) continue;
                if ((c & ucMask) == ucMask) return SquareOf(x, y);
                break;
            }
        return -1;
    };
    if (b.m_nBlackBishops || b.m_nBlackQueens)
        if (const int s = Ray(kDiagonals, 0x84); s >= 0) return Found(s);
    if (b.m_nBlackRooks || b.m_nBlackQueens)
        if (const int s = Ray(kLines, 0x88); s >= 0) return Found(s);
    return false;
}

std::uint8_t ListWhiteAttackersNoKingXrayUnpinned(const TChessboard& b, int f, int r, std::uint8_t* pOut) noexcept {
    const int t = SquareOf(f, r);
    std::uint8_t n = 0;
    const auto Add = [&](int s, std::uint8_t ucMark) {
        if (!IsHeldByPin<true>(b, s, t)) pOut[n++] = std::uint8_t(s + ucMark);
    };
    if (b.m_nWhitePawns && r >= 2) {
        for (const int df : {-1, 1}) {
            const int pf = f + df;
            if (pf < 0 || pf > 7 || b.m_board[SquareOf(pf, r - 1)] != WHITE_PAWN) continue;
            Add(SquareOf(pf, r - 1), 0);
            if (!b.m_nWhiteBishops && !b.m_nWhiteQueens) continue;
            for (int x = f + 2 * df, y = r - 2; IsFileRankOnBoard(x, y); x += df, --y) {
                const std::uint8_t c = b.m_board[SquareOf(x, y)];
                if (c == EMPTY) continue;
                if (c != WHITE_BISHOP && c != WHITE_QUEEN) break;
                Add(SquareOf(x, y), 128);
            }
        }
    }
    ForEachWhiteKnightOn(b, f, r, [&](int s) { Add(s, 0); });
    // Along each ray every White slider of the ray's kind before the first other man: the first
    // plain, the ones behind it x-ray; a pinned one is left out but still counts as the first.
    const auto Rays = [&](const int (&aDirs)[4][2], std::uint8_t ucMask) {
        for (const auto& d : aDirs) {
            bool bFirst = true;
            for (int x = f + d[0], y = r + d[1]; IsFileRankOnBoard(x, y); x += d[0], y += d[1]) {
                const std::uint8_t c = b.m_board[SquareOf(x, y)];
                if (c == EMPTY) continue;
                if ((c & ucMask) != ucMask) break;
                Add(SquareOf(x, y), bFirst ? 0 : 128);
                bFirst = false;
            }
        }
    };
    if (b.m_nWhiteBishops || b.m_nWhiteQueens) Rays(kWhiteDiagonals, 0x44);
    if (b.m_nWhiteRooks || b.m_nWhiteQueens) Rays(kLines, 0x48);
    return n;
}

std::uint8_t ListWhiteAttackersNoKingPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pOut) noexcept {
    const int t = SquareOf(f, r);
    std::uint8_t n = 0;
    const auto Add = [&](int s) { pOut[n++] = std::uint8_t(s + (IsHeldByPin<true>(b, s, t) ? 64 : 0)); };
    if (b.m_nWhitePawns && r >= 2) {
        if (f > 0 && b.m_board[SquareOf(f - 1, r - 1)] == WHITE_PAWN) Add(SquareOf(f - 1, r - 1));
        if (f < 7 && b.m_board[SquareOf(f + 1, r - 1)] == WHITE_PAWN) Add(SquareOf(f + 1, r - 1));
    }
    ForEachWhiteKnightOn(b, f, r, Add);
    const auto Rays = [&](const int (&aDirs)[4][2], std::uint8_t ucMask) {
        for (const auto& d : aDirs)
            for (int x = f + d[0], y = r + d[1]; IsFileRankOnBoard(x, y); x += d[0], y += d[1]) {
                const std::uint8_t c = b.m_board[SquareOf(x, y)];
                if (c == EMPTY) continue;
                if ((c & ucMask) == ucMask) Add(SquareOf(x, y));
                break;
            }
    };
    if (b.m_nWhiteBishops || b.m_nWhiteQueens) Rays(kWhiteDiagonals, 0x44);
    if (b.m_nWhiteRooks || b.m_nWhiteQueens) Rays(kLines, 0x48);
    return n;
}

}  // namespace tarnwick
