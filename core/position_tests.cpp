/*
 * Answers static questions about a position: material sums, pawn patterns, and how officers and
 * kings stand towards each other. The public functions do not call one another; they scan squares
 * and ask the attack and pin tests. Apart from HasWhiteRookNearBlackKing, which lifts the Black
 * king for one lookup and puts it back, they leave the board untouched.
 */
#include "core/position_tests.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/legal_filters.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Off the board reads as EMPTY, so neighbour tests need no edge cases; a caller that must tell an
// empty square from the outside has to ask OnBoard too.
[[nodiscard]] std::uint8_t At(const TChessboard& b, int f, int r) noexcept {
    return OnBoard(f, r) ? b.m_board[SquareOf(f, r)] : std::uint8_t(EMPTY);
}

}  // namespace

// The sum fits a byte: nine queens and two of each other officer give 81 + 10 + 6 + 6 = 103. Pawns
// are left out.
std::uint8_t CountWhitePieceMaterial(const TChessboard& b) noexcept {
    return std::uint8_t(9 * b.m_nWhiteQueens + 5 * b.m_nWhiteRooks + 3 * b.m_nWhiteBishops + 3 * b.m_nWhiteKnights);
}

std::uint8_t CountBlackPieceMaterial(const TChessboard& b) noexcept {
    return std::uint8_t(9 * b.m_nBlackQueens + 5 * b.m_nBlackRooks + 3 * b.m_nBlackBishops + 3 * b.m_nBlackKnights);
}

int WhiteOfficers(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}

int BlackOfficers(const TChessboard& b) noexcept {
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
}

int WhiteMaterial(const TChessboard& b) noexcept {
    return 9 * b.m_nWhiteQueens + 5 * b.m_nWhiteRooks + 3 * (b.m_nWhiteBishops + b.m_nWhiteKnights) + b.m_nWhitePawns;
}

int BlackMaterial(const TChessboard& b) noexcept {
    return 9 * b.m_nBlackQueens + 5 * b.m_nBlackRooks + 3 * (b.m_nBlackBishops + b.m_nBlackKnights) + b.m_nBlackPawns;
}

bool HasWhitePawnInBox(const TChessboard& b, int f1, int r1, int f2, int r2) noexcept {
    if (b.m_nWhitePawns == 0) return false;
    // Clamping lets a caller pass a box that hangs over the edge; a box wholly outside, or with
    // reversed bounds, gives false.
    for (int f = std::max(0, f1); f <= std::min(7, f2); ++f)
        for (int r = std::max(0, r1); r <= std::min(7, r2); ++r)
            if (b.m_board[SquareOf(f, r)] == WHITE_PAWN) return true;
    return false;
}

bool HasBlackPawnInFilesAbove(const std::uint8_t* pBoard, int f1, int r, int f2) noexcept {
    // Rank r itself is included; the scan ends at index 6, as no Black pawn can stand on index 7.
    for (int f = std::max(0, f1); f <= std::min(7, f2); ++f)
        for (int j = std::max(0, r); j <= 6; ++j)
            if (pBoard[SquareOf(f, j)] == BLACK_PAWN) return true;
    return false;
}

bool IsLoneWhitePawnBelow(const TChessboard& b, int f, int r) noexcept {
    if (At(b, f, r - 1) != WHITE_PAWN) return false;
    // With (f, r) = e5 the pawn stands on e4: no White man may be on d4 or f4, and no Black man on
    // d5 or f5, where it could capture. On an edge file the missing neighbour reads as EMPTY and
    // passes.
    for (const int df : {-1, 1}) {
        if (IsWhiteMan(At(b, f + df, r - 1))) return false;
        if (IsBlackMan(At(b, f + df, r))) return false;
    }
    return true;
}

bool WhiteMajorPieceEyesBlackKing(const TChessboard& b) noexcept {
    const int bf = b.m_cBlackKingFile, br = b.m_cBlackKingRank;
    auto eyes = [&](int s) {
        const int c = FileOf(s), d = RankOf(s);
        // King on g8, rook on e1: the files are two apart, so e2 to e7 must be empty. The square
        // reached on the king's rank, e8, and f8 beside the king are not looked at.
        if (Abs(c - bf) == 2) {
            if (d == br) return true;
            bool bOpen = true;
            for (int j = d + Sign(br - d); j != br && bOpen; j += Sign(br - d)) bOpen = b.m_board[SquareOf(c, j)] == EMPTY;
            if (bOpen) return true;
        }
        if (Abs(d - br) == 2) {
            if (c == bf) return true;
            bool bOpen = true;
            for (int j = c + Sign(bf - c); j != bf && bOpen; j += Sign(bf - c)) bOpen = b.m_board[SquareOf(j, d)] == EMPTY;
            if (bOpen) return true;
        }
        return false;
    };
    for (const std::uint8_t c : {WHITE_QUEEN, WHITE_ROOK})
        for (int s = 0; s < 64; ++s)
            if (b.m_board[s] == c && eyes(s)) return true;
    return false;
}

// 1. A second open line (the first two squares on the board and empty; a knight: a jump onto a
// square without a Black man) frees the man. 2. A man that took nothing of worth and stands
// exposed is not stuck. 3, 4. Along its lines (the way back left out) a square holding a White man
// worth at least its own value, or one no unpinned White pawn attacks that White leaves alone or
// that more than one Black man bears on, is a way out.
bool IsBlackPieceNearlyImmobile(const TChessboard& b, const TMove& move) noexcept {
    const int s = move.m_to & 63;
    // The man is read from the to-square, so the move must already have been made on this board.
    const std::uint8_t ucMan = b.m_board[s];
    const int f = FileOf(s), r = RankOf(s);
    const unsigned v = PieceValueTable[PieceKind(ucMan)];
    static constexpr int kLines[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static constexpr int kDiagonals[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    static constexpr int kJumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    int nOpen = 0;
    auto countOpen = [&](const int (*dirs)[2], int n) {
        for (int i = 0; i < n; ++i) {
            const int x1 = f + dirs[i][0], y1 = r + dirs[i][1], x2 = x1 + dirs[i][0], y2 = y1 + dirs[i][1];
            if (OnBoard(x1, y1) && OnBoard(x2, y2) && At(b, x1, y1) == EMPTY && At(b, x2, y2) == EMPTY) ++nOpen;
        }
    };
    const std::uint8_t k = PieceKind(ucMan);
    if (k == FIG_KNIGHT) {
        for (const auto& j : kJumps)
            if (OnBoard(f + j[0], r + j[1]) && !IsBlackMan(At(b, f + j[0], r + j[1]))) ++nOpen;
    } else {
        if (k & FIG_BISHOP) countOpen(kDiagonals, 4);
        if (k & FIG_ROOK) countOpen(kLines, 4);
    }
    if (nOpen >= 2) return false;
    // The parent's board shows what stood here before the move; a node without a parent counts as
    // no capture.
    const std::uint8_t ucTaken = b.m_pParent ? b.m_pParent->m_board[s] : std::uint8_t(EMPTY);
    if (PieceValueTable[PieceKind(ucTaken)] < 3) {
        const bool bPawnBelow = r > 0 && (At(b, f - 1, r - 1) == WHITE_PAWN || At(b, f + 1, r - 1) == WHITE_PAWN);
        if (bPawnBelow || (IsAttackedByWhite(b, f, r) && !IsAttackedByBlack(b, f, r))) return false;
    }
    auto wayOut = [&](const int (*dirs)[2]) {
        for (int i = 0; i < 4; ++i) {
            const int x0 = f + dirs[i][0], y0 = r + dirs[i][1];
            if (OnBoard(x0, y0) && SquareOf(x0, y0) == (move.m_from & 63)) continue;
            for (int x = x0, y = y0; OnBoard(x, y); x += dirs[i][0], y += dirs[i][1]) {
                const std::uint8_t c = At(b, x, y);
                if (IsWhiteMan(c) && PieceValueTable[PieceKind(c)] >= v) return true;
                if (c == EMPTY || IsWhiteMan(c)) {
                    std::uint8_t aList[kAttackerListCapacity];
                    // The man itself already bears on a square along its line, so a count above 1
                    // asks for a second Black man to support it there.
                    const bool bFree = !IsSquareAttackedByWhitePawn(b, x, y) &&
                                       (!IsAttackedByWhite(b, x, y) || ListBlackAttackersXray(b, x, y, aList) > 1);
                    if (bFree) return true;
                }
                if (c != EMPTY) break;
            }
        }
        return false;
    };
    if ((k == FIG_ROOK || k == FIG_QUEEN) && wayOut(kLines)) return true;
    if ((k == FIG_BISHOP || k == FIG_QUEEN) && wayOut(kDiagonals)) return true;
    return false;
}

bool IsBlackRookSafe(const TChessboard& b) noexcept {
    // The first rook in square order is judged and further ones are ignored; a board without a
    // Black rook gives false.
    int R = 0;
    while (R < 64 && b.m_board[R] != BLACK_ROOK) ++R;
    if (R == 64) return false;
    const int K = b.BlackKingSquare(), W = b.WhiteKingSquare();
    const int nDf = Abs(FileOf(R) - FileOf(K)), nDr = Abs(RankOf(R) - RankOf(K));
    if (KingDistance(R, K) == 1 || IsAttackedByWhite(b, FileOf(R), RankOf(R)) || nDf == nDr) return false;
    if (KingDistance(R, K) == 2) {
        const int df = FileOf(K) - FileOf(W), dr = RankOf(K) - RankOf(W);
        if (df != 0 && Abs(df) == Abs(dr)) {
            bool bOpen = true;
            // White king a1, Black king d4: b2 and c3 must be empty, then the scan goes on from
            // e5. If the first man met is a Black bishop or queen, the answer is false.
            for (int s = W + Sign(dr) * 8 + Sign(df); s != K && bOpen; s += Sign(dr) * 8 + Sign(df)) bOpen = b.m_board[s] == EMPTY;
            if (bOpen) {
                int x = FileOf(K) + Sign(df), y = RankOf(K) + Sign(dr);
                while (OnBoard(x, y) && b.m_board[SquareOf(x, y)] == EMPTY) x += Sign(df), y += Sign(dr);
                const std::uint8_t c = At(b, x, y);
                if (OnBoard(x, y) && (c == BLACK_BISHOP || c == BLACK_QUEEN)) return false;
            }
        }
    }
    if (b.m_nWhiteKnights) {
        // At these gaps one knight can hit both men: with the rook on e4 and the king on e8, a
        // knight on f6 attacks the two.
        if (nDf == 0 && (nDr == 2 || nDr == 4)) return false;
        if (nDr == 0 && (nDf == 2 || nDf == 4)) return false;
        if (nDf != 0 && nDr != 0 && nDf == 1 && nDr == 3) return false;
    }
    return true;
}

bool HasWhiteRookNearBlackKing(TChessboard& b) noexcept {
    int aRooks[16];
    int nRooks = 0;
    if (b.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i) aRooks[nRooks++] = b.m_whiteRookSquares[i];
    } else {
        for (int s = 0; s < 64 && nRooks < 16; ++s)
            if (b.m_board[s] == WHITE_ROOK) aRooks[nRooks++] = s;
    }
    const int K = b.BlackKingSquare(), kf = FileOf(K), kr = RankOf(K);
    for (int i = 0; i < nRooks; ++i) {
        const int R = aRooks[i], rf = FileOf(R), rr = RankOf(R);
        if (KingDistance(R, K) == 1) {
            if (!b.WhiteToMove()) {
                std::uint8_t ucEntry = 0;
                // With Black to move, a neighbouring rook that can be taken is passed over. If
                // there is no check, or this rook gives it, the king or another man may take; a
                // check from elsewhere leaves just the king's capture to ask about.
                if (!b.IsBlackInCheck() || b.m_cBlackKingCheck == R) {
                    if (!IsAttackedByWhite(b, rf, rr) || FindBlackAttackerNoKing(b, rf, rr, &ucEntry)) continue;
                } else {
                    // With the king lifted, a White line running through its square also covers
                    // the rook. The king must be back before the loop goes on.
                    b.m_board[K] = EMPTY;
                    const bool bCovered = IsAttackedByWhiteScan(b, rf, rr);
                    b.m_board[K] = BLACK_KING;
                    if (!bCovered) continue;
                }
            }
            if (rf == kf || rr == kr) return true;
        }
        if (Abs(rf - kf) == 1 && rr != kr) {
            const int nStep = Sign(kr - rr);
            // The walk tests the squares after the rook up to and including the king's rank: king
            // g5, rook f1 asks f2 to f5. King g8 has no rank beyond it, so f2 to f7 are asked and
            // f8 is left out.
            const int nTarget = OnBoard(rf, kr + nStep) ? kr + nStep : kr;
            bool bOpen = true;
            for (int j = rr + nStep; j != nTarget && bOpen; j += nStep) bOpen = b.m_board[SquareOf(rf, j)] == EMPTY;
            if (bOpen) return true;
        }
        if (Abs(rr - kr) == 1 && rf != kf) {
            const int nStep = Sign(kf - rf);
            const int nTarget = OnBoard(kf + nStep, rr) ? kf + nStep : kf;
            bool bOpen = true;
            for (int j = rf + nStep; j != nTarget && bOpen; j += nStep) bOpen = b.m_board[SquareOf(j, rr)] == EMPTY;
            if (bOpen) return true;
        }
    }
    return false;
}

bool WhiteKnightHasMove(const TChessboard& b, int f, int r) noexcept {
    static constexpr int kJumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    bool bDestination = false;
    for (const auto& j : kJumps)
        if (OnBoard(f + j[0], r + j[1]) && !IsWhiteMan(b.m_board[SquareOf(f + j[0], r + j[1])])) bDestination = true;
    if (!bDestination) return false;
    const int wf = b.m_cWhiteKingFile, wr = b.m_cWhiteKingRank;
    const int df = f - wf, dr = r - wr;
    if ((df != 0 && dr != 0 && Abs(df) != Abs(dr)) || (df == 0 && dr == 0)) return true;
    const bool bKnightOnEdgeFile = f == 0 || f == 7, bKnightOnEdgeRank = r == 0 || r == 7;
    if (bKnightOnEdgeFile || bKnightOnEdgeRank) {
        // On an edge the king does not share, the line ends at the knight: with king e1 and knight
        // h4 there is no square behind for a slider.
        const bool bKingShares = (bKnightOnEdgeFile && wf == f) || (bKnightOnEdgeRank && wr == r);
        if (!bKingShares) return true;
    }
    // A pinned knight has no move at all, as its jump never stays on the line.
    return !IsPinnedToWhiteKing(b, f, r);
}

bool DoBlackPawnsControlCentre(const TChessboard& b) noexcept {
    if (b.m_nBlackPawns == 0) return false;
    auto controls = [&](int t) {
        for (const int df : {-1, 1}) {
            // Black pawns capture downwards, so those attacking d5 stand on c6 and e6. A square
            // counts once, however many pawns bear on it.
            const int f = FileOf(t) + df, r = RankOf(t) + 1;
            if (OnBoard(f, r) && b.m_board[SquareOf(f, r)] == BLACK_PAWN && !BreaksBlackPin(b, SquareOf(f, r), t)) return 1;
        }
        return 0;
    };
    int n = 0;
    for (const int t : {35, 36, 28, 27}) n += controls(t);  // d5 e5 e4 d4
    if (n <= 2) return false;
    if (n == 4) return true;
    // Three centre squares need two of these four as well. Unpinned pawns on d6, e6 and f5 hold
    // e5, d5 and e4, then c5 and f5: 5 in all, which passes.
    for (const int t : {26, 34, 29, 37}) n += controls(t);  // c4 c5 f4 f5
    return n > 4;
}

}  // namespace tarnwick
