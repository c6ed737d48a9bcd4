/*
 * Answers attack questions about one square in three ways: with a man lifted off the board, with
 * White's own pieces treated as transparent, and as a summary byte with an optional list of
 * attackers. The lifted tests change the board only while a scope guard lives and leave the work
 * to the inline tests of the header. The transparent test trusts White's cached slider squares
 * while they are valid and otherwise walks the rays outward from the target. The summary always
 * reads pawns, knights and sliders from the board, but kings from their stored file and rank.
 */
#include "core/attacks.h"

#include <cstdlib>

#include "core/pins.h"

namespace tarnwick {

using detail::DirectionBetween;
using detail::FirstOccupied;
using detail::IsBetweenEmpty;
using detail::IsDiagonalDirection;
using detail::OppositeDirection;
using detail::TLift;

namespace {

// A slider line from s that passes White men other than pawns: true when a White slider of the
// line (bDiagonal: bishop or queen, else rook or queen) is met before a Black man or a White pawn.
bool ThroughOwnRayHits(const std::uint8_t* pBoard, int nSq, int nDir) noexcept {
    const int nStep = detail::kDirectionStep[nDir];
    const bool bDiagonal = IsDiagonalDirection(nDir);
    // The precomputed ray length bounds the walk, so adding the step cannot wrap from one edge
    // file to the other.
    for (int n = detail::kRayLength[std::size_t(nSq)][std::size_t(nDir)]; n > 0; --n) {
        nSq += nStep;
        const std::uint8_t c = pBoard[nSq];
        if (!c) continue;
        // The slider test comes before the blocker test; a White man that does not move along this
        // line, such as a rook on a diagonal, is passed.
        if (bDiagonal ? IsWhiteDiagonalSlider(c) : IsWhiteLineSlider(c)) return true;
        if (!IsWhiteMan(c) || c == WHITE_PAWN) return false;
    }
    return false;
}

// The cached White slider on nFrom reaches nTo through empty squares and White men other than pawns.
bool CachedThroughOwnHits(const std::uint8_t* pBoard, int nFrom, int nTo, bool bRook, bool bBishop) noexcept {
    // A slider does not attack the square it stands on, and a cached value of 64 or more is no
    // board square.
    if (nFrom == nTo || nFrom >= 64) return false;
    const int nDir = DirectionBetween(nTo, nFrom);
    if (nDir < 0) return false;
    if (IsDiagonalDirection(nDir) ? !bBishop : !bRook) return false;
    const int nStep = detail::kDirectionStep[nDir];
    // The walk leaves out both ends. From target 27 to a queen on 3 the step is -8 and squares 19
    // and 11 are read: a White rook on 11 lets the line through, a White pawn there closes it.
    for (int s = nTo + nStep; s != nFrom; s += nStep) {
        const std::uint8_t c = pBoard[s];
        if (c && (!IsWhiteMan(c) || c == WHITE_PAWN)) return false;
    }
    return true;
}

// Attack summary: 255, then the first attacker's square, then 64.
inline void AddToSummary(std::uint8_t& ucSummary, int nSq) noexcept {
    // The second attacker turns the square into 64, and further ones keep it there because 64 is
    // not 255.
    ucSummary = ucSummary == CHECK_NONE ? std::uint8_t(nSq) : CHECK_DOUBLE;
}

template <bool bWhite>
std::uint8_t FindAttackersOfSquare(const TChessboard& b, int f, int r, std::uint8_t* pList,
                                   std::uint64_t* pCount) noexcept {
    const std::uint8_t* pBoard = b.m_board;
    const int nKingFile = bWhite ? b.m_cWhiteKingFile : b.m_cBlackKingFile;
    const int nKingRank = bWhite ? b.m_cWhiteKingRank : b.m_cBlackKingRank;
    std::uint8_t ucSummary = CHECK_NONE;
    // The king is entered in the summary directly, not through the lambda below, so it never
    // reaches the list or the count.
    if (nKingFile - f >= -1 && nKingFile - f <= 1 && nKingRank - r >= -1 && nKingRank - r <= 1)
        ucSummary = std::uint8_t(nKingFile + 8 * nKingRank);
    auto found = [&](int nFile, int nRank) {
        AddToSummary(ucSummary, nFile + 8 * nRank);
        if (pList) {
            // The count is also the write position and is never reset here, so the caller must set
            // it before the call; each man takes two bytes.
            pList[2 * *pCount] = std::uint8_t(nFile);
            pList[2 * *pCount + 1] = std::uint8_t(nRank);
            ++*pCount;
        }
    };
    const TPieceCode ucPawn = bWhite ? WHITE_PAWN : BLACK_PAWN;
    const TPieceCode ucKnight = bWhite ? WHITE_KNIGHT : BLACK_KNIGHT;
    // Pawns are sought from the target backwards: a White attacker stands one rank below it, a
    // Black one a rank above.
    const int nPawnRank = bWhite ? r - 1 : r + 1;
    if (nPawnRank >= 0 && nPawnRank < 8) {
        for (int nPawnFile : {f - 1, f + 1}) {
            if (nPawnFile < 0 || nPawnFile > 7) continue;
            const std::uint8_t c = pBoard[nPawnFile + 8 * nPawnRank];
            if (bWhite ? c == ucPawn : IsBlackPawn(c)) found(nPawnFile, nPawnRank);
        }
    }
    if (bWhite ? b.m_nWhiteKnights : b.m_nBlackKnights) {
        static constexpr int aKnight[8][2] = {{-2, -1}, {2, -1}, {-1, -2}, {1, -2}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
        for (const auto& d : aKnight) {
            const int nf = f + d[0], nr = r + d[1];
            if (IsFileRankOnBoard(nf, nr) && pBoard[nf + 8 * nr] == ucKnight) found(nf, nr);
        }
    }
    static constexpr int aDiagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    static constexpr int aLines[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    auto scan = [&](const int (&aDirs)[4][2], bool bDiagonal) {
        for (const auto& d : aDirs) {
            // File and rank advance separately, so the bounds test stops the walk at each edge.
            for (int nf = f + d[0], nr = r + d[1]; IsFileRankOnBoard(nf, nr); nf += d[0], nr += d[1]) {
                const std::uint8_t c = pBoard[nf + 8 * nr];
                if (!c) continue;
                const bool bHit = bWhite ? (bDiagonal ? IsWhiteDiagonalSlider(c) : IsWhiteLineSlider(c))
                                         : (bDiagonal ? IsBlackDiagonalSlider(c) : IsBlackLineSlider(c));
                if (bHit) found(nf, nr);
                // The first man met ends the line whether it attacks or not, so sliders lined up
                // behind it are not counted.
                break;
            }
        }
    };
    // A queen opens both scans but is found once at most, since it shares only one line with the
    // square.
    if (bWhite ? (b.m_nWhiteQueens | b.m_nWhiteBishops) : (b.m_nBlackQueens | b.m_nBlackBishops)) scan(aDiagonals, true);
    if (bWhite ? (b.m_nWhiteQueens | b.m_nWhiteRooks) : (b.m_nBlackQueens | b.m_nBlackRooks)) scan(aLines, false);
    return ucSummary;
}

}  // namespace

// The scanning test is needed here: the cached squares would still name a lifted slider and count
// it as an attacker. A lifted White king still attacks, as its position is not read from the
// board.
bool IsAttackedByWhiteWithSquareEmptied(TChessboard& b, int f, int r, int nSq) noexcept {
    TLift lift(b, nSq);
    return IsAttackedByWhiteScan(b, f, r);
}

// Lifting a blocker opens the line behind it. With a Black rook on 56 and the White king on 24,
// square 16 is shielded until 24 is emptied.
bool IsSquareAttackedWithSquareCleared(TChessboard& b, int f, int r, int nSq) noexcept {
    TLift lift(b, nSq);
    return IsAttackedByBlack(b, f, r);
}

bool IsAttackedByWhiteThroughOwnPieces(const TChessboard& b, int f, int r) noexcept {
    if (detail::WhiteNonSliderAttacks(b, f, r)) return true;
    const int s = f + 8 * r;
    if (b.m_bWhitePieceSquaresValid) {
        if (b.m_nWhiteQueens && CachedThroughOwnHits(b.m_board, b.m_whiteQueenSquare, s, true, true)) return true;
        // At most two cached squares are read, whatever the counter says.
        for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
            if (CachedThroughOwnHits(b.m_board, b.m_whiteRookSquares[i], s, true, false)) return true;
        for (int i = 0; i < b.m_nWhiteBishops && i < 2; ++i)
            if (CachedThroughOwnHits(b.m_board, b.m_whiteBishopSquares[i], s, false, true)) return true;
        // While the cache is valid its answer is final, and no ray is walked.
        return false;
    }
    if (b.m_nWhiteQueens | b.m_nWhiteBishops)
        for (int d = detail::DIR_UP_RIGHT; d <= detail::DIR_DOWN_LEFT; ++d)
            if (ThroughOwnRayHits(b.m_board, s, d)) return true;
    if (b.m_nWhiteQueens | b.m_nWhiteRooks)
        for (int d = detail::DIR_DOWN; d <= detail::DIR_RIGHT; ++d)
            if (ThroughOwnRayHits(b.m_board, s, d)) return true;
    return false;
}

std::uint8_t FindWhiteAttackersOfSquare(const TChessboard& b, int f, int r, std::uint8_t* pList,
                                        std::uint64_t* pCount) noexcept {
    return FindAttackersOfSquare<true>(b, f, r, pList, pCount);
}

std::uint8_t FindBlackAttackersOfSquare(const TChessboard& b, int f, int r, std::uint8_t* pList,
                                        std::uint64_t* pCount) noexcept {
    return FindAttackersOfSquare<false>(b, f, r, pList, pCount);
}

}  // namespace tarnwick
