/*
 * Counts the squares a White slider could reach by walking rays from a square, and builds king
 * moves that open the line of a White slider standing behind the king. The counts only read the
 * board; the move builder lifts the White king while it tests squares and puts it back before
 * returning.
 */
#include "engine/search/node/line_reach_counts.h"

#include "core/attacks.h"
#include "core/checking_moves.h"

namespace tarnwick {
namespace {

template <std::size_t N>
[[nodiscard]] int CountRays(const std::uint8_t* pBoard, int nSq, const int (&aDirs)[N][2]) noexcept {
    int n = 0;
    for (const auto& d : aDirs) {
        for (int f = FileOf(nSq) + d[0], r = RankOf(nSq) + d[1]; IsFileRankOnBoard(f, r); f += d[0], r += d[1]) {
            const std::uint8_t c = pBoard[SquareOf(f, r)];
            if (c == EMPTY) {
                ++n;
                continue;
            }
            n += IsBlackMan(c);
            break;
        }
    }
    return n;
}

constexpr int kDiagonalRays[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int kStraightRays[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

}  // namespace

int CountDiagonalReachForWhite(const std::uint8_t* pBoard, int nSq) noexcept { return CountRays(pBoard, nSq, kDiagonalRays); }

int CountLineReachForWhite(const std::uint8_t* pBoard, int nSq) noexcept { return CountRays(pBoard, nSq, kStraightRays); }

int AddWhiteKingUnmaskingMoves(TChessboard& b, int f, int r, TMove* pOut) noexcept {
    const int q = SquareOf(f, r), k = b.WhiteKingSquare();
    if (!geom::SharesLine(q, k) || !geom::IsClear(b.m_board, q, k)) return 0;
    const bool bDiagonal = geom::SharesDiagonal(q, k);
    // The direction from q through the king and beyond it.
    const int sf = (FileOf(k) > f) - (FileOf(k) < f), sr = (RankOf(k) > r) - (RankOf(k) < r);
    // The ray starts at the king and runs away from q, so the man found is the one whose line the
    // king blocks.
    const int nBehind = geom::FirstManOnRay(b.m_board, k, sf, sr);
    if (nBehind < 0) return 0;
    const std::uint8_t c = b.m_board[nBehind];
    const std::uint8_t ucKind = bDiagonal ? (0x40 | FIG_BISHOP) : (0x40 | FIG_ROOK);
    if ((c & ucKind) != ucKind || (c & FIG_KNIGHT)) return 0;
    int n = 0;
    const int kf = FileOf(k), kr = RankOf(k);
    // Left on its square, the king would shield the squares behind it from a Black slider, and a
    // step back along that slider's line would look unattacked.
    b.m_board[k] = EMPTY;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            // Steps along the line keep it blocked: with q on e6, the king on e4 and a rook on e1,
            // both e5 and e3 are skipped.
            if ((df == 0 && dr == 0) || (df == sf && dr == sr) || (df == -sf && dr == -sr)) continue;
            const int x = kf + df, y = kr + dr;
            if (!IsFileRankOnBoard(x, y) || IsAttackedByBlack(b, x, y)) continue;
            pOut[n++] = TMove{std::uint8_t(k), std::uint8_t(SquareOf(x, y)), 0, 0};
        }
    b.m_board[k] = WHITE_KING;
    return n;
}

}  // namespace tarnwick
