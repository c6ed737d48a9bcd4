/*
 * Recognises a rook-pair ending around a cornered Black king, names the corner and rates White's
 * minor piece against its two lines. IsRookPairCornerEnding is the gate and leans on
 * CountRooksFencingBlackKing for its last test. The scorer then calls FindRookEdgeRank and
 * FindRookEdgeFile with one shared pRook, and passes the corner to CountCornerLinesOfMinor only
 * when both results are 0 or 7. Squares run from 0 to 63, with 255 for none. Piece squares come
 * from the node's cache while its valid flag is set, otherwise from a board scan.
 */
#include "engine/ordering/candidates/candidate_corner_ending.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/types.h"

namespace tarnwick {

namespace {

[[nodiscard]] constexpr int EdgeDistance(int x) noexcept { return x < 4 ? x : 7 - x; }
[[nodiscard]] constexpr bool OnBoard(int x, int y) noexcept { return x >= 0 && x < 8 && y >= 0 && y < 8; }

// The first square from a1 holding a Black bishop (when Black has one), else a Black knight; 255.
[[nodiscard]] int BlackMinorSquare(const TChessboard& b) noexcept {
    const std::uint8_t ucMan = b.m_nBlackBishops != 0 ? BLACK_BISHOP : BLACK_KNIGHT;
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == ucMan) return s;
    return 255;
}

[[nodiscard]] int FirstWhiteMan(const TChessboard& b, std::uint8_t ucMan) noexcept {
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == ucMan) return s;
    return 255;
}

// White's minor piece: the first bishop when White has one, else the first knight (cache first).
[[nodiscard]] int WhiteMinorSquare(const TChessboard& b) noexcept {
    if (b.m_nWhiteBishops != 0)
        return b.m_bWhitePieceSquaresValid ? b.m_whiteBishopSquares[0] : FirstWhiteMan(b, WHITE_BISHOP);
    return b.m_bWhitePieceSquaresValid ? b.m_whiteKnightSquares[0] : FirstWhiteMan(b, WHITE_KNIGHT);
}

// The squares strictly between (x0, y0) and (x1, y1) on a file, rank or diagonal are empty.
[[nodiscard]] bool IsOpenBetween(const TChessboard& b, int x0, int y0, int x1, int y1) noexcept {
    // The two squares must share a file, rank or diagonal, or the walk misses its end square and
    // runs off the board. Both ends are left out, so equal or touching squares count as open.
    const int sx = Sign(x1 - x0), sy = Sign(y1 - y0);
    for (int x = x0 + sx, y = y0 + sy; x != x1 || y != y1; x += sx, y += sy)
        if (b.m_board[SquareOf(x, y)] != EMPTY) return false;
    return true;
}

// The White rooks to look at: the two cached squares, else every rook from a1.
template <class F>
std::uint8_t ForEachWhiteRook(const TChessboard& b, F&& fn) noexcept {
    // fn answers 254 to go on to the next rook; any other value ends the walk and becomes the
    // result.
    int nSeen = 0;
    if (b.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < 2 && nSeen < b.m_nWhiteRooks; ++i, ++nSeen) {
            const int e = b.m_whiteRookSquares[i];
            if (e > 63) continue;
            if (const std::uint8_t uc = fn(e); uc != 254) return uc;
        }
        return 255;
    }
    for (int e = 0; e < 64 && nSeen < b.m_nWhiteRooks; ++e) {
        if (b.m_board[e] != WHITE_ROOK) continue;
        ++nSeen;
        if (const std::uint8_t uc = fn(e); uc != 254) return uc;
    }
    return 255;
}

}  // namespace

int CountRooksFencingBlackKing(TChessboard& node) noexcept {
    const int w = WhiteMinorSquare(node), bm = BlackMinorSquare(node);
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank, k = node.BlackKingSquare();
    // Lifts both minor pieces for the line test, so a line that only they block still counts as
    // held. They are back before the attack tests run, which must see the full board.
    auto Open = [&](int x0, int y0, int x1, int y1) {
        const std::uint8_t ucW = w < 64 ? node.m_board[w] : EMPTY, ucB = bm < 64 ? node.m_board[bm] : EMPTY;
        if (w < 64) node.m_board[w] = EMPTY;
        if (bm < 64) node.m_board[bm] = EMPTY;
        const bool bOpen = IsOpenBetween(node, x0, y0, x1, y1);
        if (bm < 64) node.m_board[bm] = ucB;
        if (w < 64) node.m_board[w] = ucW;
        return bOpen;
    };
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        if (node.m_board[s] != WHITE_ROOK) continue;
        const int f = FileOf(s), r = RankOf(s);
        const bool bSafe = !IsAttackedByBlackExceptKing(node, f, r);
        const bool bFar = KingDistance(s, k) > 1;
        if (Abs(f - kf) <= 1) {
            // Beside the king's file the rook must reach the king's rank: with the king on h8, a
            // rook on g1 needs g2 to g7 clear, while g8 itself is not looked at.
            const bool bHolds = f == kf ? Open(f, r, kf, kr) : (r == kr || Open(f, r, f, kr));
            // A rook touching the king needs a White defender, since bSafe leaves the king out as
            // an attacker.
            if (bHolds && bSafe && (bFar || IsAttackedByWhite(node, f, r))) {
                ++n;
                // A rook that holds both a file and a rank is counted once.
                continue;
            }
        }
        if (Abs(r - kr) <= 1) {
            const bool bHolds = r == kr ? Open(f, r, kf, kr) : (f == kf || Open(f, r, kf, r));
            if (bHolds && bSafe && (bFar || IsAttackedByWhite(node, f, r))) ++n;
        }
    }
    return n;
}

bool IsRookPairCornerEnding(TChessboard& node) noexcept {
    if (node.IsWhiteInCheck() || node.IsBlackInCheck()) return false;
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    // The king stands in a corner or right beside one: g8 gives distances 1 and 0 and passes, f8
    // gives 2 and fails.
    if (node.BlackKingEdgeDistance() != 0 || std::max(EdgeDistance(kf), EdgeDistance(kr)) >= 2) return false;
    if (node.m_nWhiteRooks != 2 || node.m_nWhiteQueens != 0 || node.m_nWhiteBishops + node.m_nWhiteKnights != 1 ||
        node.m_nBlackBishops + node.m_nBlackKnights != 1 || node.m_nBlackRooks + node.m_nBlackQueens != 0)
        return false;
    return CountRooksFencingBlackKing(node) >= 1;
}

std::uint8_t FindRookEdgeRank(const TChessboard& node, std::uint8_t* pRook) noexcept {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const int bm = BlackMinorSquare(node);
    // This can be a rank other than 0 or 7, such as 6 for a king on h7, so the caller has to check
    // the range.
    if (bm < 64 && RankOf(bm) == kr) return std::uint8_t(kr);
    return ForEachWhiteRook(node, [&](int e) -> std::uint8_t {
        const int h = FileOf(e), r = RankOf(e);
        if (Abs(kr - r) > 1) return 254;
        // A rook already on an edge rank answers without claiming *pRook; only one that still has
        // to move there is recorded.
        if (r == 0 || r == 7) return std::uint8_t(r);
        if (e == *pRook) return 254;
        if (kr >= 2 && kr <= 5) return 254;
        // With the king on g8 and a rook on a7, nEdge is 7, f8 to b8 must be empty and a8 free
        // from attack by Black's other men; *pRook then becomes 48.
        const int nEdge = kr <= 1 ? 0 : 7;
        if (!IsOpenBetween(node, h, r, h, nEdge)) return 254;
        if (h != kf) {
            const int sx = Sign(h - kf);
            for (int x = kf + sx; x != h; x += sx)
                if (node.m_board[SquareOf(x, nEdge)] != EMPTY) return 254;
        }
        if (IsAttackedByBlackExceptKing(node, h, nEdge)) return 254;
        *pRook = std::uint8_t(e);
        return std::uint8_t(nEdge);
    });
}

std::uint8_t FindRookEdgeFile(const TChessboard& node, std::uint8_t* pRook) noexcept {
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    const int bm = BlackMinorSquare(node);
    if (bm < 64 && FileOf(bm) == kf) return std::uint8_t(kf);
    return ForEachWhiteRook(node, [&](int e) -> std::uint8_t {
        const int f = FileOf(e), h = RankOf(e);
        if (Abs(kf - f) > 1) return 254;
        // This comes before the *pRook test, so a rook claimed for the rank can still answer here
        // when it already stands on an edge file.
        if (f == 0 || f == 7) return std::uint8_t(f);
        if (e == *pRook) return 254;
        if (kf >= 2 && kf <= 5) return 254;
        const int nEdge = kf <= 1 ? 0 : 7;
        if (!IsOpenBetween(node, f, h, nEdge, h)) return 254;
        if (h != kr) {
            const int sy = Sign(h - kr);
            for (int y = kr + sy; y != h; y += sy)
                if (node.m_board[SquareOf(nEdge, y)] != EMPTY) return 254;
        }
        if (IsAttackedByBlackExceptKing(node, nEdge, h)) return 254;
        *pRook = std::uint8_t(e);
        return std::uint8_t(nEdge);
    });
}

int CountCornerLinesOfMinor(const TChessboard& node, int nFile, int nRank) noexcept {
    if (node.m_nWhiteBishops != 0) {
        const int s = node.m_bWhitePieceSquaresValid ? node.m_whiteBishopSquares[0] : FirstWhiteMan(node, WHITE_BISHOP);
        if (s > 63) return 0;
        const int e = FileOf(s), f = RankOf(s);
        auto Reaches = [&](int x, int y) {
            // The target must be empty, so a capture on the line does not count as reaching it.
            return OnBoard(x, y) && node.m_board[SquareOf(x, y)] == EMPTY && IsOpenBetween(node, e, f, x, y);
        };
        // A bishop changes file and rank by equal amounts, so it can meet each line on two squares
        // at most. From c1 towards file 7, dFile is 5: h6 is tried and the other square lies off
        // the board.
        const int dFile = Abs(e - nFile), dRank = Abs(f - nRank);
        const int n = (e == nFile || Reaches(nFile, f + dFile) || Reaches(nFile, f - dFile)) ? 1 : 0;
        return (f == nRank || Reaches(e + dRank, nRank) || Reaches(e - dRank, nRank)) ? n + 1 : n;
    }
    const int s = node.m_bWhitePieceSquaresValid ? node.m_whiteKnightSquares[0] : FirstWhiteMan(node, WHITE_KNIGHT);
    if (s > 63) return 0;
    // A knight counts for a line at most two files or ranks away, whatever stands on its target
    // squares: for corner h8, f6 gives 2 and f5 gives 1.
    return int(Abs(FileOf(s) - nFile) < 3) + int(Abs(RankOf(s) - nRank) <= 2);
}

}  // namespace tarnwick
