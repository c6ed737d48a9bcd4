#include "core/attacks.h"

#include <cstdlib>

#include "core/attackers.h"
#include "core/pins.h"

namespace tarnwick {

using detail::DirectionBetween;
using detail::FirstOccupied;
using detail::IsBetweenEmpty;
using detail::IsDiagonalDirection;
using detail::OppositeDirection;

namespace {

// Lifts the board byte of a square for the length of a scope (counters untouched).
class TLift {
public:
    TLift(TChessboard& b, int nSq) noexcept : m_b(b), m_nSq(nSq), m_ucCode(b.m_board[nSq]) { b.m_board[nSq] = EMPTY; }
    ~TLift() { m_b.m_board[m_nSq] = m_ucCode; }
    TLift(const TLift&) = delete;
    TLift& operator=(const TLift&) = delete;

private:
    TChessboard& m_b;
    int m_nSq;
    std::uint8_t m_ucCode;
};

// A slider line from s that passes White men other than pawns: true when a White slider of the
// line (bDiagonal: bishop or queen, else rook or queen) is met before a Black man or a White pawn.
bool ThroughOwnRayHits(const std::uint8_t* pBoard, int nSq, int nDir) noexcept {
    const int nStep = detail::kDirectionStep[nDir];
    const bool bDiagonal = IsDiagonalDirection(nDir);
    for (int n = detail::kRayLength[std::size_t(nSq)][std::size_t(nDir)]; n > 0; --n) {
        nSq += nStep;
        const std::uint8_t c = pBoard[nSq];
        if (!c) continue;
        if (bDiagonal ? IsWhiteDiagonalSlider(c) : IsWhiteLineSlider(c)) return true;
        if (!IsWhiteMan(c) || c == WHITE_PAWN) return false;
    }
    return false;
}

// The cached White slider on nFrom reaches nTo through empty squares and White men other than pawns.
bool CachedThroughOwnHits(const std::uint8_t* pBoard, int nFrom, int nTo, bool bRook, bool bBishop) noexcept {
    if (nFrom == nTo || nFrom >= 64) return false;
    const int nDir = DirectionBetween(nTo, nFrom);
    if (nDir < 0) return false;
    if (IsDiagonalDirection(nDir) ? !bBishop : !bRook) return false;
    const int nStep = detail::kDirectionStep[nDir];
    for (int s = nTo + nStep; s != nFrom; s += nStep) {
        const std::uint8_t c = pBoard[s];
        if (c && (!IsWhiteMan(c) || c == WHITE_PAWN)) return false;
    }
    return true;
}

// Attack summary: 255, then the first attacker's square, then 64.
inline void AddToSummary(std::uint8_t& ucSummary, int nSq) noexcept {
    ucSummary = ucSummary == CHECK_NONE ? std::uint8_t(nSq) : CHECK_DOUBLE;
}

template <bool bWhite>
std::uint8_t FindAttackersOfSquare(const TChessboard& b, int f, int r, std::uint8_t* pList,
                                   std::uint64_t* pCount) noexcept {
    const std::uint8_t* pBoard = b.m_board;
    const int nKingFile = bWhite ? b.m_cWhiteKingFile : b.m_cBlackKingFile;
    const int nKingRank = bWhite ? b.m_cWhiteKingRank : b.m_cBlackKingRank;
    std::uint8_t ucSummary = CHECK_NONE;
    if (nKingFile - f >= -1 && nKingFile - f <= 1 && nKingRank - r >= -1 && nKingRank - r <= 1)
        ucSummary = std::uint8_t(nKingFile + 8 * nKingRank);
    auto found = [&](int nFile, int nRank) {
        AddToSummary(ucSummary, nFile + 8 * nRank);
        if (pList) {
            pList[2 * *pCount] = std::uint8_t(nFile);
            pList[2 * *pCount + 1] = std::uint8_t(nRank);
            ++*pCount;
        }
    };
    const TPieceCode ucPawn = bWhite ? WHITE_PAWN : BLACK_PAWN;
    const TPieceCode ucKnight = bWhite ? WHITE_KNIGHT : BLACK_KNIGHT;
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
            for (int nf = f + d[0], nr = r + d[1]; IsFileRankOnBoard(nf, nr); nf += d[0], nr += d[1]) {
                const std::uint8_t c = pBoard[nf + 8 * nr];
                if (!c) continue;
                const bool bHit = bWhite ? (bDiagonal ? IsWhiteDiagonalSlider(c) : IsWhiteLineSlider(c))
                                         : (bDiagonal ? IsBlackDiagonalSlider(c) : IsBlackLineSlider(c));
                if (bHit) found(nf, nr);
                break;
            }
        }
    };
    if (bWhite ? (b.m_nWhiteQueens | b.m_nWhiteBishops) : (b.m_nBlackQueens | b.m_nBlackBishops)) scan(aDiagonals, true);
    if (bWhite ? (b.m_nWhiteQueens | b.m_nWhiteRooks) : (b.m_nBlackQueens | b.m_nBlackRooks)) scan(aLines, false);
    return ucSummary;
}

[[nodiscard]] bool IsNextTo(int nSqA, int nSqB) noexcept { return KingDistance(nSqA, nSqB) == 1; }

// The White man on q moving to d uncovers a check on the Black king: q stands on an open line of
// the Black king with a White slider of that line behind it, and d does not stay on that line.
// A White pawn moving to an empty square of another file is judged as an en-passant capture.
bool UncoversCheck(TChessboard& b, int q, int d) noexcept {
    if (b.m_board[q] == WHITE_PAWN && FileOf(q) != FileOf(d) && b.m_board[d] == EMPTY)
        return EnPassantGivesDiscoveredCheck(b, q, d);
    const int nKing = b.BlackKingSquare();
    const int nDir = DirectionBetween(nKing, q);
    if (nDir < 0 || !IsBetweenEmpty(b.m_board, nKing, q)) return false;
    const int nBeyond = FirstOccupied(b.m_board, q, nDir);
    if (nBeyond < 0) return false;
    const std::uint8_t c = b.m_board[nBeyond];
    if (IsDiagonalDirection(nDir)) {
        if (!IsWhiteDiagonalSlider(c)) return false;
        const bool bDiagWithQ = d != q && std::abs(FileOf(d) - FileOf(q)) == std::abs(RankOf(d) - RankOf(q));
        const bool bDiagWithKing = std::abs(FileOf(d) - FileOf(nKing)) == std::abs(RankOf(d) - RankOf(nKing));
        return !(bDiagWithQ && bDiagWithKing);
    }
    if (!IsWhiteLineSlider(c)) return false;
    const bool bSameFile = FileOf(q) == FileOf(nKing) && FileOf(d) == FileOf(nKing);
    const bool bSameRank = RankOf(q) == RankOf(nKing) && RankOf(d) == RankOf(nKing);
    return !bSameFile && !bSameRank;
}

// En-passant candidates for a capture on s: White pawns beside a Black pawn that has just made
// its double step to s, whose capture would not expose the White king. Appends their squares.
int AppendEnPassantCandidates(TChessboard& b, int s, std::uint8_t* pList, int n) noexcept {
    const int f = FileOf(s);
    if (RankOf(s) != 4 || b.m_board[s] != BLACK_PAWN || !b.m_pParent || !b.WhiteToMove()) return n;
    if (b.m_lastMove.m_to != s || b.m_lastMove.m_from != s + 16) return n;
    for (int nFile : {f - 1, f + 1}) {
        if (nFile < 0 || nFile > 7) continue;
        const int p = nFile + 32;
        if (b.m_board[p] != WHITE_PAWN) continue;
        const TMove move = MakeMove(p, s + 8);
        if (!IsWhiteMoveExposingKing(b, &move)) pList[n++] = std::uint8_t(p);
    }
    return n;
}

}  // namespace

bool IsAttackedByWhiteWithSquareEmptied(TChessboard& b, int f, int r, int nSq) noexcept {
    TLift lift(b, nSq);
    return IsAttackedByWhiteScan(b, f, r);
}

bool IsSquareAttackedWithSquareCleared(TChessboard& b, int f, int r, int nSq) noexcept {
    TLift lift(b, nSq);
    return IsAttackedByBlack(b, f, r);
}

bool IsAttackedByWhiteThroughOwnPieces(const TChessboard& b, int f, int r) noexcept {
    if (detail::WhiteNonSliderAttacks(b, f, r)) return true;
    const int s = f + 8 * r;
    if (b.m_bWhitePieceSquaresValid) {
        if (b.m_nWhiteQueens && CachedThroughOwnHits(b.m_board, b.m_whiteQueenSquare, s, true, true)) return true;
        for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i)
            if (CachedThroughOwnHits(b.m_board, b.m_whiteRookSquares[i], s, true, false)) return true;
        for (int i = 0; i < b.m_nWhiteBishops && i < 2; ++i)
            if (CachedThroughOwnHits(b.m_board, b.m_whiteBishopSquares[i], s, false, true)) return true;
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

bool CanWhiteCaptureChecker(TChessboard& b) noexcept {
    const std::uint8_t c = b.m_cWhiteKingCheck;
    if ((c & 0x80) || c == CHECK_DOUBLE || c != b.m_lastMove.m_to) return false;
    const int nKing = b.WhiteKingSquare();
    if (KingDistance(nKing, c) == 1) {
        bool bAttacked;
        {
            TLift lift(b, nKing);
            bAttacked = IsAttackedByBlack(b, FileOf(c), RankOf(c));
        }
        if (!bAttacked) return true;
    }
    std::uint8_t ucEntry;
    return FindWhiteAttackerNoKing(b, FileOf(c), RankOf(c), &ucEntry);
}

bool CanBlackTakeChecker(TChessboard& b, int f, int r) noexcept {
    const int s = f + 8 * r;
    const int nKing = b.BlackKingSquare();
    if (KingDistance(nKing, s) <= 1) {
        bool bAttacked;
        {
            TLift lift(b, nKing);
            bAttacked = IsAttackedByWhite(b, f, r);
        }
        if (!bAttacked) return true;
    }
    std::uint8_t ucEntry;
    return FindBlackAttackerNoKing(b, f, r, &ucEntry);
}

bool CanWhiteCaptureOn(TChessboard& b, int f, int r) noexcept {
    const int s = f + 8 * r;
    const int nWhiteKing = b.WhiteKingSquare();
    if (IsNextTo(nWhiteKing, s)) {
        bool bAttacked;
        {
            TLift lift(b, nWhiteKing);
            bAttacked = IsAttackedByBlack(b, f, r);
        }
        if (!bAttacked) return true;
    }
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != s) return false;
    std::uint8_t aList[kAttackerListCapacity + 3];
    int n = ListWhiteAttackersNoKing(b, f, r, aList);
    n = AppendEnPassantCandidates(b, s, aList, n);

    const int nBlackKing = b.BlackKingSquare();
    // En-passant candidates first; each is examined and taken out of the list.
    for (int i = 0; i < n;) {
        const int p = aList[i] & ATTACKER_SQUARE_MASK;
        if (!(b.m_board[p] == WHITE_PAWN && RankOf(p) == r)) {
            ++i;
            continue;
        }
        for (int j = i; j + 1 < n; ++j) aList[j] = aList[j + 1];
        --n;
        const int d = s + 8;
        const TMove move = MakeMove(p, d);
        if (IsWhiteMoveExposingKing(b, &move)) continue;
        TLift liftPawn(b, p);
        bool bQualifies = EnPassantGivesDiscoveredCheck(b, p, d);
        if (!bQualifies) {
            TLift liftCaptured(b, s);
            std::uint8_t ucEntry;
            bQualifies = !FindBlackAttackerNoKing(b, FileOf(d), RankOf(d), &ucEntry);
        }
        if (!bQualifies) continue;
        if (!IsNextTo(nBlackKing, d)) return true;
        TLift liftKing(b, nBlackKing);
        TLift liftCaptured(b, s);
        if (IsAttackedByWhiteScan(b, FileOf(d), RankOf(d))) return true;
    }
    for (int i = 0; i < n; ++i) {
        const int q = aList[i] & ATTACKER_SQUARE_MASK;
        bool bQualifies = UncoversCheck(b, q, s);
        if (!bQualifies) {
            TLift lift(b, q);
            std::uint8_t ucEntry;
            bQualifies = !FindBlackAttackerNoKing(b, f, r, &ucEntry);
        }
        if (!bQualifies) continue;
        if (n != 1 || !IsNextTo(nBlackKing, s)) return true;
    }
    return false;
}

bool FindWhiteCaptureOn(TChessboard& b, int f, int r, std::uint8_t* pBuffer) noexcept {
    const int s = f + 8 * r;
    const int nWhiteKing = b.WhiteKingSquare();
    auto kingMayTake = [&]() {
        if (!IsNextTo(nWhiteKing, s)) return false;
        TLift lift(b, nWhiteKing);
        return !IsAttackedByBlack(b, f, r);
    };
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != s) {
        if (!kingMayTake()) return false;
        pBuffer[0] = std::uint8_t(nWhiteKing);
        return true;
    }
    int n = ListWhiteAttackersNoKing(b, f, r, pBuffer);
    if (kingMayTake()) pBuffer[n++] = std::uint8_t(nWhiteKing);
    n = AppendEnPassantCandidates(b, s, pBuffer, n);

    const int nBlackKing = b.BlackKingSquare();
    for (int i = 0; i < n; ++i) {
        const int q = pBuffer[i] & ATTACKER_SQUARE_MASK;
        const bool bEnPassant = b.m_board[q] == WHITE_PAWN && RankOf(q) == r;
        const int d = bEnPassant ? s + 8 : s;
        if (UncoversCheck(b, q, d)) {
            bool bTakes = !IsNextTo(nBlackKing, d);
            if (!bTakes) {
                TLift lift(b, q);
                bTakes = IsAttackedByWhiteScan(b, FileOf(d), RankOf(d));
            }
            if (bTakes) {
                pBuffer[0] = std::uint8_t(q);
                return true;
            }
            continue;
        }
        bool bSafe;
        {
            TLift lift(b, q);
            const std::uint8_t ucCaptured = b.m_board[s];
            if (bEnPassant) b.m_board[s] = EMPTY;
            std::uint8_t ucEntry;
            bSafe = !FindBlackAttackerNoKing(b, FileOf(d), RankOf(d), &ucEntry);
            b.m_board[s] = ucCaptured;
        }
        if (bSafe && !IsNextTo(nBlackKing, d)) {
            pBuffer[0] = std::uint8_t(q);
            return true;
        }
    }
    return false;
}

}  // namespace tarnwick
