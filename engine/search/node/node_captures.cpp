#include "engine/search/node/node_captures.h"

#include "core/movegen.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

void Write(TMove*& p, int nFrom, int nTo, int nKind = 0) noexcept {
    p->m_from = std::uint8_t(nFrom);
    p->m_to = std::uint8_t(nTo);
    p->m_promotion = std::uint8_t(nKind);
    ++p;
}

// One capture onto nTo; from the seventh rank the four promotions, queen first.
void WritePawnCapture(TMove*& p, int nFrom, int nTo) noexcept {
    if (RankOf(nTo) == 7) {
        for (int k : {FIG_QUEEN, FIG_ROOK, FIG_BISHOP, FIG_KNIGHT}) Write(p, nFrom, nTo, k);
    } else {
        Write(p, nFrom, nTo);
    }
}

// The last move of the node was Black's double step from (nFile, 6) to (nFile, 4).
[[nodiscard]] bool WasBlackDoubleStepOn(const TChessboard& b, int nFile) noexcept {
    return b.m_pParent && b.m_lastMove.m_from == SquareOf(nFile, 6) && b.m_lastMove.m_to == SquareOf(nFile, 4);
}

// A pin of the pawn on (f, r) is possible at all: it shares a line with its king and that line
// goes on beyond the pawn.
[[nodiscard]] bool MayBePinned(const TChessboard& b, int f, int r) noexcept {
    const int nDf = f - b.m_cWhiteKingFile, nDr = r - b.m_cWhiteKingRank;
    if (nDf != 0 && nDr != 0 && nDf != nDr && nDf != -nDr) return false;
    const int sf = (nDf > 0) - (nDf < 0), sr = (nDr > 0) - (nDr < 0);
    return IsFileRankOnBoard(f + sf, r + sr);
}

// The capture from (f, r) to (tf, tr) stays on the line through the White king and the pawn.
[[nodiscard]] bool StaysOnKingLine(const TChessboard& b, int f, int r, int tf, int tr) noexcept {
    const int kf = b.m_cWhiteKingFile, kr = b.m_cWhiteKingRank;
    return (f - kf) * (tr - kr) == (r - kr) * (tf - kf);
}

template <int... nDirs>
std::uint8_t SliderCaptures(const TChessboard& b, int nSq, TMove* pOut) noexcept {
    TMove* p = pOut;
    const int f0 = FileOf(nSq), r0 = RankOf(nSq);
    constexpr int aDirs[] = {nDirs...};
    for (int d : aDirs) {
        const int df = d == 1 || d == 9 || d == -7 ? 1 : d == -1 || d == -9 || d == 7 ? -1 : 0;
        const int dr = d > 1 ? 1 : d < -1 ? -1 : 0;
        int f = f0 + df, r = r0 + dr;
        while (IsFileRankOnBoard(f, r)) {
            const std::uint8_t c = b.m_board[SquareOf(f, r)];
            if (c) {
                if (IsBlackMan(c)) Write(p, nSq, SquareOf(f, r));
                break;
            }
            f += df;
            r += dr;
        }
    }
    return std::uint8_t(p - pOut);
}

}  // namespace

std::uint8_t GenerateWhiteRookCaptures(const TChessboard& b, int nSq, TMove* pOut) noexcept {
    return SliderCaptures<8, -8, 1, -1>(b, nSq, pOut);
}

std::uint8_t GenerateWhiteBishopCaptures(const TChessboard& b, int nSq, TMove* pOut) noexcept {
    return SliderCaptures<9, 7, -7, -9>(b, nSq, pOut);
}

std::uint8_t GenerateWhiteKnightCaptures(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    constexpr int aJumps[8][2] = {{-1, -2}, {-1, 2}, {-2, -1}, {-2, 1}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    TMove* p = pOut;
    for (const auto& j : aJumps) {
        const int tf = f + j[0], tr = r + j[1];
        if (IsFileRankOnBoard(tf, tr) && IsBlackMan(b.m_board[SquareOf(tf, tr)])) Write(p, SquareOf(f, r), SquareOf(tf, tr));
    }
    return std::uint8_t(p - pOut);
}

std::uint8_t GenerateWhiteKingCaptures(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    TMove aSteps[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteKingMoves(b, f, r, aSteps);
    TMove* p = pOut;
    for (std::uint8_t i = 0; i < n; ++i) {
        const TMove& m = aSteps[i];
        // Castling lands on an empty square, so only real captures pass.
        if (IsBlackMan(b.m_board[m.m_to]) && KingDistance(m.m_from, m.m_to) == 1) Write(p, m.m_from, m.m_to);
    }
    return std::uint8_t(p - pOut);
}

std::uint8_t GenerateWhitePawnCaptures(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    if (b.IsWhiteInCheck()) return GenerateWhitePawnCapturesInCheck(b, f, r, pOut);
    TMove* p = pOut;
    const int nFrom = SquareOf(f, r);
    if (r >= 7) return 0;
    for (int tf : {f - 1, f + 1}) {
        if (tf < 0 || tf > 7) continue;
        if (IsBlackMan(b.m_board[SquareOf(tf, r + 1)])) WritePawnCapture(p, nFrom, SquareOf(tf, r + 1));
        if (r == 4 && b.m_board[SquareOf(tf, 4)] == BLACK_PAWN && WasBlackDoubleStepOn(b, tf))
            Write(p, nFrom, SquareOf(tf, 5));
    }
    return std::uint8_t(p - pOut);
}

std::uint8_t GenerateWhitePawnCapturesInCheck(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    const std::uint8_t ucChecker = b.m_cWhiteKingCheck;
    if (ucChecker >= 64 || r >= 7) return 0;  // double check: only the king can answer
    TMove* p = pOut;
    const int nFrom = SquareOf(f, r);
    const int cf = FileOf(ucChecker), cr = RankOf(ucChecker);
    const int nDf = cf - f;
    if (nDf != 1 && nDf != -1) return 0;
    if (cr == r + 1) {
        if (!(MayBePinned(b, f, r) && !StaysOnKingLine(b, f, r, cf, cr) && IsPinnedToWhiteKing(b, f, r)))
            WritePawnCapture(p, nFrom, ucChecker);
    } else if (cr == r && r == 4 && b.m_board[ucChecker] == BLACK_PAWN && WasBlackDoubleStepOn(b, cf) &&
               b.m_cWhiteKingRank != 4) {
        // The checking pawn stands on the pawn's rank, so it lies on none of the lines a pin could
        // run along (a pin along the fifth rank is ruled out with the king off that rank).
        const bool bPinned = MayBePinned(b, f, r) && !StaysOnKingLine(b, f, r, cf, 5) && IsPinnedToWhiteKing(b, f, r);
        if (!bPinned) Write(p, nFrom, SquareOf(cf, 5));
    }
    return std::uint8_t(p - pOut);
}

std::uint8_t GenerateWhitePieceCaptures(const TChessboard& b, int nSq, TMove* pOut) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    switch (b.m_board[nSq]) {
    case WHITE_KING: return GenerateWhiteKingCaptures(b, f, r, pOut);
    case WHITE_PAWN: return GenerateWhitePawnCaptures(b, f, r, pOut);
    case WHITE_BISHOP: return GenerateWhiteBishopCaptures(b, nSq, pOut);
    case WHITE_ROOK: return GenerateWhiteRookCaptures(b, nSq, pOut);
    case WHITE_QUEEN: {
        const std::uint8_t n = GenerateWhiteRookCaptures(b, nSq, pOut);
        return std::uint8_t(n + GenerateWhiteBishopCaptures(b, nSq, pOut + n));
    }
    case WHITE_KNIGHT: return GenerateWhiteKnightCaptures(b, f, r, pOut);
    default: return 0;
    }
}

}  // namespace tarnwick
