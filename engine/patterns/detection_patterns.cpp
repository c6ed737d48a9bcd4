/*
 * Answers counting and yes/no questions about one position, mostly about the men around the Black
 * king, by scanning the board array and calling the attacker helpers. Small counters feed the
 * larger pattern tests, and one ray walker and one knight walker feed the activity scores, which
 * are finally compared to decide whether White dominates. Four functions briefly empty the Black
 * king's square on the board while a helper runs; the cached king file and rank stay as they were.
 * Code added between lifting and restoring the king must not return early, or the caller gets a
 * board without it.
 */
#include "engine/patterns/detection_patterns.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "core/king_zone.h"
#include "core/position_tests.h"
#include "core/predicates.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

constexpr int kEdge[8] = {0, 1, 2, 3, 3, 2, 1, 0};

// The box is clipped to the board, so a king in the corner with radius 2 gives 9 squares instead
// of 25. The king's own square is visited too, so a predicate that accepts Black men has to
// exclude the king itself.
template <class F>
std::uint8_t CountInBox(const TChessboard& b, int nRadius, F&& fnCounts) {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    std::uint8_t n = 0;
    for (int f = std::max(0, kf - nRadius); f <= std::min(7, kf + nRadius); ++f)
        for (int r = std::max(0, kr - nRadius); r <= std::min(7, kr + nRadius); ++r) n += fnCounts(b.m_board[SquareOf(f, r)]);
    return n;
}


[[nodiscard]] bool NextToBlackKing(const TChessboard& b, int f, int r) noexcept {
    // The larger of the two differences is the number of king steps. Testing for exactly 1 leaves
    // out the king's own square, where it is 0.
    return std::max(Abs(f - b.m_cBlackKingFile), Abs(r - b.m_cBlackKingRank)) == 1;
}

// The rays of a line piece: every square up to and including the first occupied one scores 1 when
// it holds no man of the side, and 1 more next to the Black king.
std::uint16_t ScoreRays(const TChessboard& b, int f, int r, bool bWhite, bool bDiagonal) noexcept {
    static constexpr int kLines[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static constexpr int kDiagonals[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    const auto& dirs = bDiagonal ? kDiagonals : kLines;
    std::uint16_t n = 0;
    for (const auto& d : dirs)
        for (int x = f + d[0], y = r + d[1]; OnBoard(x, y); x += d[0], y += d[1]) {
            const std::uint8_t c = b.m_board[SquareOf(x, y)];
            // For White, an empty square beside the Black king adds 2 and a distant one adds 1. A
            // man of the scoring side adds nothing, even beside the king, and ends the ray on the
            // next line. The bonus looks at the Black king for both sides.
            if (!(bWhite ? IsWhiteMan(c) : IsBlackMan(c))) n += 1 + (NextToBlackKing(b, x, y) ? 1 : 0);
            if (c != EMPTY) break;
        }
    return n;
}

std::uint16_t ScoreKnight(const TChessboard& b, int f, int r, bool bWhite) noexcept {
    static constexpr int kJumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    std::uint16_t n = 0;
    for (const auto& j : kJumps) {
        const int x = f + j[0], y = r + j[1];
        if (!OnBoard(x, y)) continue;
        const std::uint8_t c = b.m_board[SquareOf(x, y)];
        n += (bWhite ? IsWhiteMan(c) : IsBlackMan(c)) ? 0 : 1;
        // Unlike on the rays, the king bonus does not depend on who stands there: a target square
        // holding a man of the knight's own side still adds 1 when it lies next to the Black king.
        n += NextToBlackKing(b, x, y) ? 1 : 0;
    }
    return n;
}

// Sums the mobility of bishops, rooks, queens and knights of one side. Kings and pawns fall
// through to the default case and add nothing, and a queen is scored as a bishop plus a rook from
// the same square.
std::uint16_t ScoreMen(const TChessboard& b, bool bWhite) noexcept {
    std::uint16_t n = 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (!(bWhite ? IsWhiteMan(c) : IsBlackMan(c))) continue;
        const int f = FileOf(s), r = RankOf(s);
        switch (PieceKind(c)) {
        case FIG_BISHOP: n += ScoreRays(b, f, r, bWhite, true); break;
        case FIG_ROOK: n += ScoreRays(b, f, r, bWhite, false); break;
        case FIG_QUEEN: n += ScoreRays(b, f, r, bWhite, true) + ScoreRays(b, f, r, bWhite, false); break;
        case FIG_KNIGHT: n += ScoreKnight(b, f, r, bWhite); break;
        default: break;
        }
    }
    return n;
}

}  // namespace

std::uint8_t CountBlackMenNearBlackKing5x5(const TChessboard& b) noexcept {
    return CountInBox(b, 2, [](std::uint8_t c) { return IsBlackMan(c) && c != BLACK_KING; });
}

std::uint8_t CountBlackPawnsNearBlackKing(const TChessboard& b) noexcept {
    return CountInBox(b, 2, [](std::uint8_t c) { return c == BLACK_PAWN; });
}

std::uint8_t CountBlackPawnsNextToBlackKing(const TChessboard& b) noexcept {
    return CountInBox(b, 1, [](std::uint8_t c) { return c == BLACK_PAWN; });
}

std::uint8_t CountWhitePawnsBelowBlackKing(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    // The span widens when the king stands on rank index 4: it is then 1 to 5, while rank index 5
    // gives 3 to 6 and rank index 7 gives 5 to 6. Even rank index 0 leaves one rank, 1 to 1.
    const int nFrom = std::max(1, kr == 4 ? 1 : kr - 2), nTo = std::min(6, kr + 1);
    std::uint8_t n = 0;
    for (int f = std::max(0, kf - 2); f <= std::min(7, kf + 2); ++f)
        for (int r = nFrom; r <= nTo; ++r) n += b.m_board[SquareOf(f, r)] == WHITE_PAWN;
    return n;
}

std::uint8_t CountPromotableWhitePawns(const TChessboard& b) noexcept {
    if (b.m_nWhitePawns == 0) return 0;
    std::uint8_t n = 0;
    for (int f = 0; f < 8; ++f) {
        if (b.m_board[SquareOf(f, 6)] != WHITE_PAWN) continue;
        const bool bPush = b.m_board[SquareOf(f, 7)] == EMPTY;
        // The file test has to come first, because it keeps the a-file pawn from reading a square
        // off the board; the h-file is guarded the same way below. A pawn with several ways to
        // promote still counts once.
        const bool bLeft = f > 0 && IsBlackMan(b.m_board[SquareOf(f - 1, 7)]);
        const bool bRight = f < 7 && IsBlackMan(b.m_board[SquareOf(f + 1, 7)]);
        n += bPush || bLeft || bRight;
    }
    return n;
}

std::uint8_t CountBlackKingNeighboursOnRookLines(const TChessboard& b) noexcept {
    static constexpr int kLines[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    std::uint8_t n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_cBlackKingFile + df, r = b.m_cBlackKingRank + dr;
            if ((!df && !dr) || !OnBoard(f, r)) continue;
            bool bHit = false;
            for (const auto& d : kLines) {
                // The walk starts one step beyond the neighbour square, and the Black king, still
                // on the board, blocks it. With the king on e5 and a rook on e1, the file ray from
                // e4 finds the rook, but the one from e6 stops at the king.
                for (int x = f + d[0], y = r + d[1]; OnBoard(x, y) && !bHit; x += d[0], y += d[1]) {
                    const std::uint8_t c = b.m_board[SquareOf(x, y)];
                    if (c == EMPTY) continue;
                    bHit = c == WHITE_ROOK;
                    break;
                }
                if (bHit) break;
            }
            n += bHit;
        }
    return n;
}

std::uint8_t CountBlackRooksNearWhiteKing(const TChessboard& b) noexcept {
    TSquareList rooks;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_cWhiteKingFile + df, r = b.m_cWhiteKingRank + dr;
            if ((!df && !dr) || !OnBoard(f, r)) continue;
            std::uint8_t aList[kAttackerListCapacity];
            const std::uint8_t k = ListBlackAttackersXrayUnpinned(b, f, r, aList);
            for (std::uint8_t i = 0; i < k; ++i) {
                const int s = aList[i] & ATTACKER_SQUARE_MASK;
                // One rook can reach several squares beside the White king, so it may be offered
                // to the list more than once. The result counts rooks rather than attacked squares
                // only as long as Add keeps a square once.
                if (b.m_board[s] == BLACK_ROOK) rooks.Add(std::uint8_t(s));
            }
        }
    return std::uint8_t(rooks.Size());
}

bool IsOneColourBishopsVersusRookPawns(const TChessboard& b) noexcept {
    if (b.m_nWhiteQueens || b.m_nWhiteRooks || b.m_nWhiteKnights || b.m_nWhitePawns || b.m_nWhiteBishops == 0) return false;
    if (BlackOfficers(b) || b.m_nBlackPawns == 0) return false;
    // -1 means that no bishop or pawn has been met yet. The first of each kind sets the colour or
    // file, and later ones have to agree with it.
    int nColour = -1, nFile = -1;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (c == WHITE_BISHOP) {
            if (nColour >= 0 && SquareColor(s) != nColour) return false;
            nColour = SquareColor(s);
        } else if (c == BLACK_PAWN) {
            if ((FileOf(s) != 0 && FileOf(s) != 7) || (nFile >= 0 && FileOf(s) != nFile)) return false;
            nFile = FileOf(s);
        }
    }
    return true;
}

std::uint8_t GetKingNearCornerLimit(const TChessboard& b) noexcept {
    if (!IsOneColourBishopsVersusRookPawns(b)) return 0;
    // Examples: a king in the corner has s = 0 and gets 1, s = 2 gives 3, s = 3 also gives 3, s =
    // 4 gives 5, and a central king with s = 6 gets 7. A result of 0 therefore means only that the
    // material does not fit.
    const int s = kEdge[b.m_cBlackKingFile & 7] + kEdge[b.m_cBlackKingRank & 7];
    return std::uint8_t(s == 3 ? 3 : s + 1);
}

bool IsBlackKingBoxedOnSecondRing(TChessboard& b) noexcept {
    if (b.m_nWhiteQueens == 0 || WhiteOfficers(b) < 4 || b.BlackKingEdgeDistance() != 1) return false;
    const int K = b.BlackKingSquare();
    // With the king off its square, a line attack can run on through it, so a square straight
    // behind the king does not pass for a flight merely because the king shields it.
    b.m_board[K] = EMPTY;
    const int nFlights = CountBlackKingFlightSquares(b);
    b.m_board[K] = BLACK_KING;
    return nFlights < 3;
}

// True when White has at most one piece; or exactly two, both bishops or with no pawn on the
// board; or only minor pieces against three or more Black pieces with at most three Black men and
// two White pawns near the Black king; or, with no pawn on the board, no Black minor piece and no
// White heavy piece, at most three White minor pieces.
bool HasFewWhiteMatingPieces(const TChessboard& b) noexcept {
    const int nWhite = WhiteOfficers(b);
    const bool bNoPawns = b.m_nWhitePawns + b.m_nBlackPawns == 0;
    const int nHeavy = b.m_nWhiteQueens + b.m_nWhiteRooks;
    if (nWhite <= 1) return true;
    if (nWhite == 2 && (b.m_nWhiteBishops == 2 || bNoPawns)) return true;
    if (nHeavy == 0 && BlackOfficers(b) >= 3 && CountBlackMenNearBlackKing5x5(b) <= 3 && CountWhitePawnsNearBlackKing(b) <= 2)
        return true;
    // Two pieces on a pawnless board have already returned true above, so in practice this line
    // decides the case of exactly three White pieces.
    return bNoPawns && b.m_nBlackBishops + b.m_nBlackKnights == 0 && nHeavy == 0 && nWhite <= 3;
}

bool PinsImmobileBlackPiece(const TChessboard& b, int nSq) noexcept {
    const std::uint8_t c = b.m_board[nSq];
    const int K = b.BlackKingSquare();
    const int df = FileOf(K) - FileOf(nSq), dr = RankOf(K) - RankOf(nSq);
    auto onlyBetween = [&](std::uint8_t a, std::uint8_t bb) {
        // Squares count up by 8 per rank and 1 per file. From a1 (0) to a king on e5 (36) the step
        // is 9, and the squares looked at are 9, 18 and 27. The loop ends only if the king really
        // lies on that line, so the geometry has to be tested before this lambda is called.
        const int nStep = Sign(dr) * 8 + Sign(df);
        int nMen = 0;
        std::uint8_t ucMan = EMPTY;
        for (int s = nSq + nStep; s != K; s += nStep)
            if (b.m_board[s] != EMPTY) {
                ++nMen;
                ucMan = b.m_board[s];
            }
        return nMen == 1 && (ucMan == a || ucMan == bb);
    };
    // The order of the conditions matters: the diagonal is confirmed before the walk starts. The
    // next test uses the same order, and its unequal comparison demands that exactly one
    // difference is zero, which also rules out the king's own square.
    if ((c == WHITE_BISHOP || c == WHITE_QUEEN) && df != 0 && Abs(df) == Abs(dr) && onlyBetween(BLACK_ROOK, BLACK_KNIGHT))
        return true;
    return (c == WHITE_ROOK || c == WHITE_QUEEN) && (df == 0) != (dr == 0) && onlyBetween(BLACK_BISHOP, BLACK_KNIGHT);
}

bool MatchesKingPawnWedgePattern(TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    // Off the board this yields 0xFF, which must stay different from the code of a real man, since
    // the comparisons below rely on it instead of testing bounds themselves.
    auto at = [&](int f, int r) { return OnBoard(f, r) ? b.m_board[SquareOf(f, r)] : std::uint8_t(0xFF); };
    // 1. The wedge. On the b- and g-files the pattern would look at a file beside the king that lies
    // off the board; that look is left out and the bishop pattern decides.
    if (kr >= 2 && kr <= 5 && kf >= 1 && kf <= 6 && at(kf, kr - 1) == WHITE_PAWN && at(kf, kr - 2) == WHITE_KING &&
        at(kf - 1, kr) == WHITE_PAWN && at(kf + 1, kr) == WHITE_PAWN && at(kf - 1, kr + 1) == BLACK_PAWN &&
        at(kf + 1, kr + 1) == BLACK_PAWN) {
        // A Black pawn higher up on the king's file spoils the wedge, but does not end the search:
        // control goes on to the bishop pattern, as it does for kings on the b- and g-files.
        bool bBlackPawnAbove = false;
        for (int r = kr + 1; r <= 6; ++r) bBlackPawnAbove |= at(kf, r) == BLACK_PAWN;
        if (!bBlackPawnAbove && kf >= 2 && kf <= 5) return true;
    }
    // 2. A White bishop next to the king on its rank or file, the square beyond the king holding a
    // Black pawn or off the board (left, right, below, above; the last match is taken).
    static constexpr int kSides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    int nBishop = -1;
    for (const auto& d : kSides) {
        const int bf = kf + d[0], br = kr + d[1], xf = kf - d[0], xr = kr - d[1];
        if (at(bf, br) == WHITE_BISHOP && (!OnBoard(xf, xr) || at(xf, xr) == BLACK_PAWN)) nBishop = SquareOf(bf, br);
    }
    if (nBishop < 0) return false;
    if (KingDistance(nBishop, b.WhiteKingSquare()) != 1) return false;
    const int f = FileOf(nBishop), r = RankOf(nBishop);
    // With no check, or with the bishop's square recorded as the checking one, the bishop must be
    // protected by White and out of reach of Black men other than the king. Under another check
    // only the protection is tested.
    if (!b.IsBlackInCheck() || b.m_cBlackKingCheck == nBishop) {
        std::uint8_t ucEntry = 0;
        return IsAttackedByWhite(b, f, r) && !FindBlackAttackerNoKing(b, f, r, &ucEntry);
    }
    const int K = b.BlackKingSquare();
    // The king is lifted so that White lines running through its square count as protection of the
    // bishop. The answer is stored first because the king has to be back before the return.
    b.m_board[K] = EMPTY;
    const bool bCovered = IsAttackedByWhiteScan(b, f, r);
    b.m_board[K] = BLACK_KING;
    return bCovered;
}

bool IsBlackKingClusteredByOwnMen(const TChessboard& b) noexcept {
    int nBlackMen = 0;
    for (const std::uint8_t c : b.m_board) nBlackMen += IsBlackMan(c) && c != BLACK_KING;
    if (nBlackMen <= 8) return false;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    int nOccupied = 0, nInnerOccupied = 0, nBlack = 0, nOuterBlack = 0, nSafeInner = 0;
    bool aSides[4] = {};  // above, below, left, right
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((!df && !dr) || !OnBoard(f, r)) continue;
            const std::uint8_t c = b.m_board[SquareOf(f, r)];
            if (c == EMPTY) continue;
            const bool bInner = Abs(df) <= 1 && Abs(dr) <= 1;
            ++nOccupied;
            nInnerOccupied += bInner;
            if (!IsBlackMan(c)) continue;
            ++nBlack;
            bool bNote = false;
            if (!bInner) {
                ++nOuterBlack;
                bNote = true;
            } else {
                std::uint8_t aWhite[kAttackerListCapacity], aBlack[kAttackerListCapacity];
                const int w = ListWhiteAttackersXray(b, f, r, aWhite);
                const int d = ListBlackAttackersXray(b, f, r, aBlack);
                // An inner man counts as safe with at most one White attacker, or when Black's
                // defenders at least equal White's attackers: 2 against 2 passes, 3 against 2 does
                // not. Men in the outer ring are counted without this test.
                if (w <= 1 || d >= w) {
                    ++nSafeInner;
                    bNote = true;
                }
            }
            // A man standing diagonally from the king marks two sides at once, so two men, one
            // up-left and one up-right, already cover three sides.
            if (bNote) {
                if (dr > 0) aSides[0] = true;
                if (dr < 0) aSides[1] = true;
                if (df < 0) aSides[2] = true;
                if (df > 0) aSides[3] = true;
            }
        }
    const int nSides = aSides[0] + aSides[1] + aSides[2] + aSides[3];
    if (nSafeInner > 1 && nOuterBlack > 1 && nSides >= 3) return true;
    // This second way in ignores sides and safety. It needs at least seven men of either colour in
    // the box, at least three of them Black, and at least two men of either colour in the inner
    // ring.
    return nOccupied > 6 && nBlack > 2 && nInnerOccupied > 1;
}

bool IsAnyBlackPieceEnPrise(const TChessboard& b, bool bByCount) noexcept {
    const int nWhiteKing = b.WhiteKingSquare();
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (!IsBlackMan(c) || c == BLACK_KING || PieceKind(c) == FIG_PAWN || c == 0xA2) continue;
        const int f = FileOf(s), r = RankOf(s);
        if (bByCount) {
            std::uint8_t aBlack[kAttackerListCapacity], aWhite[kAttackerListCapacity];
            const int d = ListBlackAttackersXray(b, f, r, aBlack);
            if (d >= 2) continue;
            // An entry below 64 carries no flag bits, so it is a plain square number. A flagged
            // defender or the king does not settle the matter, and White's attackers are then
            // counted.
            if (d == 1 && aBlack[0] < 64 && b.m_board[aBlack[0]] != BLACK_KING) continue;
            const int w = ListWhiteAttackersXray(b, f, r, aWhite);
            // At this point d is 0 or 1: an undefended piece falls to one attacker, while a piece
            // with one weak defender needs two.
            if (w > 0 && w > d) return true;
        } else if (KingDistance(s, nWhiteKing) == 1) {
            std::uint8_t ucEntry = 0;
            // The White king can take an undefended neighbour by itself. If Black defends the
            // piece, another White man has to be able to take it.
            if (!IsAttackedByBlack(b, f, r) || FindWhiteAttackerNoKing(b, f, r, &ucEntry)) return true;
        } else if (IsAttackedByWhite(b, f, r)) {
            return true;
        }
    }
    return false;
}

bool PrefersSweepingRookToKeyFigure(TChessboard& b) noexcept {
    int R = 0;
    while (R < 64 && b.m_board[R] != WHITE_ROOK) ++R;
    if (R == 64) return false;
    if (RankOf(R) > 0 || b.m_cBlackKingRank > 0) return true;
    if (BlackKingHasFlightSquare(b, b.m_cBlackKingFile, b.m_cBlackKingRank)) return true;
    // Reached only when rook and king both stand on the first rank and the king has no flight. The
    // range 8 to 55 covers the ranks where pawns can stand, and a pawn on the rook's or king's
    // file does not count.
    for (int s = 8; s < 56; ++s)
        if (b.m_board[s] == BLACK_PAWN && FileOf(s) != FileOf(R) && FileOf(s) != b.m_cBlackKingFile) return true;
    return false;
}

namespace {

void ListGuards(const TChessboard& b, TSquareList& list, bool bLinesOnly) noexcept {
    list.Clear();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_cBlackKingFile + df, r = b.m_cBlackKingRank + dr;
            if ((!df && !dr) || !OnBoard(f, r)) continue;
            std::uint8_t aList[kAttackerListCapacity];
            const std::uint8_t n = ListWhiteAttackersXray(b, f, r, aList);
            for (std::uint8_t i = 0; i < n; ++i) {
                // The pin flag has to be read before the mask strips it from the entry; after that
                // only the square number is left.
                if (aList[i] & ATTACKER_PINNED) continue;
                const int m = aList[i] & ATTACKER_SQUARE_MASK;
                const std::uint8_t c = b.m_board[m];
                if (c == WHITE_PAWN || c == WHITE_KING) continue;
                if (bLinesOnly && c != WHITE_BISHOP && c != WHITE_ROOK && c != WHITE_QUEEN) continue;
                list.Add(std::uint8_t(m));
            }
        }
}

}  // namespace

void ListWhiteGuardsOfBlackKingNeighbours(const TChessboard& b, TSquareList& list) noexcept { ListGuards(b, list, false); }

void ListWhiteLineGuardsOfBlackKingNeighbours(const TChessboard& b, TSquareList& list) noexcept { ListGuards(b, list, true); }

bool CanBlackTakeListedMan(const TChessboard& b, const TSquareList& list) noexcept {
    for (const std::uint8_t s : list) {
        std::uint8_t ucEntry = 0;
        if (FindBlackAttackerNoKing(b, FileOf(s), RankOf(s), &ucEntry)) return true;
        // The search above leaves the Black king out, so its captures are tested here: it can take
        // a neighbouring man that White does not protect. An empty list gives false.
        if (KingDistance(s, b.BlackKingSquare()) == 1 && !IsAttackedByWhite(b, FileOf(s), RankOf(s))) return true;
    }
    return false;
}

std::uint16_t ScoreWhiteRookLines(const TChessboard& b, int f, int r) noexcept { return ScoreRays(b, f, r, true, false); }
std::uint16_t ScoreBlackRookLines(const TChessboard& b, int f, int r) noexcept { return ScoreRays(b, f, r, false, false); }
std::uint16_t ScoreWhiteBishopLines(const TChessboard& b, int f, int r) noexcept { return ScoreRays(b, f, r, true, true); }
std::uint16_t ScoreBlackBishopLines(const TChessboard& b, int f, int r) noexcept { return ScoreRays(b, f, r, false, true); }

std::uint16_t ScoreWhiteActivity(const TChessboard& b) noexcept {
    const int nKings = KingDistance(b.WhiteKingSquare(), b.BlackKingSquare());
    // King distance runs from 1 to 7, so the first term is never negative and grows as the kings
    // approach: two steps apart adds 5, seven steps apart adds 0.
    return std::uint16_t(7 - nKings + ScoreMen(b, true) + CountWhitePawnsNearBlackKing(b));
}

std::uint16_t ScoreBlackActivity(TChessboard& b) noexcept {
    const int K = b.BlackKingSquare();
    std::uint16_t n = ScoreMen(b, false);
    // Flights are left out of the score when the king stands on the last rank with a White pawn
    // directly below it. The rank test comes first and keeps K - 8 on the board. The men are
    // scored before the king is lifted, so it still blocks their lines.
    if (!(RankOf(K) == 7 && b.m_board[K - 8] == WHITE_PAWN)) {
        b.m_board[K] = EMPTY;
        n += CountBlackKingFlightSquares(b);
        b.m_board[K] = BLACK_KING;
    }
    return n;
}

bool IsWhiteActivityDominant(TChessboard& b) noexcept {
    const int nWhiteHeavy = b.m_nWhiteQueens + b.m_nWhiteRooks, nBlackHeavy = b.m_nBlackQueens + b.m_nBlackRooks;
    if (nWhiteHeavy >= 3 && nBlackHeavy == 0) return true;
    const int W = ScoreWhiteActivity(b), B = ScoreBlackActivity(b);
    // Five times Black's score is enough by itself. Four times is enough only with two White heavy
    // pieces, no Black ones and the king on the edge. With B = 6, W = 30 passes outright, while W
    // = 25 needs all three conditions.
    if ((W < 4 * B || nWhiteHeavy < 2 || nBlackHeavy > 0 || b.BlackKingEdgeDistance() != 0) && W < 5 * B) return false;
    // The ratio means little when Black's score is near zero, as B = 0 lets every W through, so an
    // absolute minimum of score and pieces is required as well.
    return W > 20 && WhiteOfficers(b) > 2;
}

}  // namespace tarnwick
