#include "core/attackers.h"

#include <cstdlib>

#include "core/attacks.h"
#include "core/pins.h"

namespace tarnwick {

using detail::DirectionBetween;
using detail::FirstOccupied;
using detail::IsBetweenEmpty;
using detail::IsDiagonalDirection;
using detail::TLift;

namespace {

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

enum class TPins { Skip, Mark };

// The man of side X on m, capturing on t, is pinned for this capture: it stands on a line of X's
// king, the line is open up to an enemy slider behind it, and t is not on that line.
template <bool bWhite>
inline bool IsPinnedForCapture(const TChessboard& b, int m, int t) noexcept {
    const int k = bWhite ? b.WhiteKingSquare() : b.BlackKingSquare();
    const int nDfK = FileOf(m) - FileOf(k), nDrK = RankOf(m) - RankOf(k);
    if (!(nDfK == 0 || nDrK == 0 || nDfK == nDrK || nDfK == -nDrK)) return false;
    if ((FileOf(m) - FileOf(t)) * nDrK == (RankOf(m) - RankOf(t)) * nDfK) return false;
    return bWhite ? IsPinnedToWhiteKing(b, FileOf(m), RankOf(m)) : IsPinnedToBlackKing(b, FileOf(m), RankOf(m));
}

// One scanning order for every list and first-found member:
// king, pawns (with the sliders behind them in the x-ray members), knights, diagonal rays, then
// file and rank rays. bFirstOnly stops at the first entry written.
template <bool bWhite, bool bKing, TPins ePins, bool bXray, bool bFirstOnly>
int ScanAttackers(const TChessboard& b, int f, int r, std::uint8_t* pOut) noexcept {
    const std::uint8_t* pBoard = b.m_board;
    const int t = f + 8 * r;
    int n = 0;

    // Adds an entry for the man on m; false means "stop here" (first-found members).
    // Returns via bStop whether scanning must end.
    bool bStop = false;
    auto consider = [&](int m, std::uint8_t ucMarks) {
        if (IsPinnedForCapture<bWhite>(b, m, t)) {
            if constexpr (ePins == TPins::Skip) return false;  // left out
            else ucMarks |= ATTACKER_PINNED;
        }
        pOut[n++] = std::uint8_t(m | ucMarks);
        if constexpr (bFirstOnly) bStop = true;
        return true;
    };

    if constexpr (bKing) {
        const int nKf = bWhite ? b.m_cWhiteKingFile : b.m_cBlackKingFile;
        const int nKr = bWhite ? b.m_cWhiteKingRank : b.m_cBlackKingRank;
        if (nKf - f >= -1 && nKf - f <= 1 && nKr - r >= -1 && nKr - r <= 1) {
            pOut[n++] = std::uint8_t(nKf + 8 * nKr);
            if constexpr (bFirstOnly) return n;
        }
    }

    const bool bDiagonalSliders = bWhite ? (b.m_nWhiteQueens | b.m_nWhiteBishops) != 0
                                         : (b.m_nBlackQueens | b.m_nBlackBishops) != 0;
    const bool bLineSliders = bWhite ? (b.m_nWhiteQueens | b.m_nWhiteRooks) != 0
                                     : (b.m_nBlackQueens | b.m_nBlackRooks) != 0;
    auto isDiagonalSlider = [](std::uint8_t c) { return bWhite ? IsWhiteDiagonalSlider(c) : IsBlackDiagonalSlider(c); };
    auto isLineSlider = [](std::uint8_t c) { return bWhite ? IsWhiteLineSlider(c) : IsBlackLineSlider(c); };

    // Bishops and queens standing behind a pawn on its capture diagonal, walked from the pawn.
    auto xrayBehindPawn = [&](int p, int nStep, int nFileStep) {
        for (int nf = FileOf(p) + nFileStep, s = p + nStep; nf >= 0 && nf < 8 && s >= 0 && s < 64;
             nf += nFileStep, s += nStep) {
            const std::uint8_t c = pBoard[s];
            if (!c) continue;
            if (!isDiagonalSlider(c)) return;
            consider(s, ATTACKER_XRAY);
        }
    };

    // Pawns: White only when it has any (the counters ignore nothing a White pawn can be); Black
    // pawns are always looked at, so that a marked pawn, which may capture, is found as well.
    if (bWhite ? (b.m_nWhitePawns != 0 && r >= 2) : (r <= 5)) {
        const int aPawn[2] = {bWhite ? t - 9 : t + 7, bWhite ? t - 7 : t + 9};
        const int aPawnFileOk[2] = {f > 0, f < 7};
        const int aBehindStep[2] = {bWhite ? -9 : 7, bWhite ? -7 : 9};
        const int aBehindFileStep[2] = {-1, 1};
        for (int i = 0; i < 2; ++i) {
            if (!aPawnFileOk[i]) continue;
            const int p = aPawn[i];
            if (!(bWhite ? pBoard[p] == WHITE_PAWN : IsBlackPawn(pBoard[p]))) continue;
            consider(p, 0);
            if (bStop) return n;
            if constexpr (bXray) {
                if (bDiagonalSliders) xrayBehindPawn(p, aBehindStep[i], aBehindFileStep[i]);
            }
        }
    }

    if (bWhite ? b.m_nWhiteKnights : b.m_nBlackKnights) {
        if (bWhite && b.m_bWhitePieceSquaresValid) {
            for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i) {
                const int k = b.m_whiteKnightSquares[i];
                const int nDf = FileOf(k) - f, nDr = RankOf(k) - r;
                if (nDf * nDr == 2 || nDf * nDr == -2) {
                    consider(k, 0);
                    if (bStop) return n;
                }
            }
        } else {
            const TPieceCode ucKnight = bWhite ? WHITE_KNIGHT : BLACK_KNIGHT;
            static constexpr int aOffsets[8] = {-17, -15, -10, -6, 6, 10, 15, 17};
            static constexpr int aDf[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
            for (int i = 0; i < 8; ++i) {
                const int s = t + aOffsets[i];
                const int nf = f + aDf[i];
                if (s < 0 || s >= 64 || nf < 0 || nf > 7 || pBoard[s] != ucKnight) continue;
                consider(s, 0);
                if (bStop) return n;
            }
        }
    }

    auto walkRay = [&](int nDir, bool bDiagonal) {
        const int nStep = detail::kDirectionStep[nDir];
        int s = t;
        bool bFirst = true;
        for (int k = detail::kRayLength[std::size_t(t)][std::size_t(nDir)]; k > 0; --k) {
            s += nStep;
            const std::uint8_t c = pBoard[s];
            if (!c) continue;
            if (!(bDiagonal ? isDiagonalSlider(c) : isLineSlider(c))) return;
            const bool bListed = consider(s, bFirst ? 0 : ATTACKER_XRAY);
            if (bStop) return;
            if constexpr (!bXray) {
                (void)bListed;
                return;  // the first man ends the ray, pinned or not
            }
            bFirst = false;
        }
    };
    if (bDiagonalSliders) {
        using namespace detail;
        static constexpr int aWhiteOrder[4] = {DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_UP_LEFT, DIR_DOWN_LEFT};
        static constexpr int aBlackOrder[4] = {DIR_UP_RIGHT, DIR_UP_LEFT, DIR_DOWN_RIGHT, DIR_DOWN_LEFT};
        for (int nDir : bWhite ? aWhiteOrder : aBlackOrder) {
            walkRay(nDir, true);
            if (bStop) return n;
        }
    }
    if (bLineSliders) {
        using namespace detail;
        for (int nDir : {DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT}) {
            walkRay(nDir, false);
            if (bStop) return n;
        }
    }
    return n;
}

template <bool bWhite, bool bKing, TPins ePins>
inline bool FindFirst(const TChessboard& b, int f, int r, std::uint8_t* pEntry) noexcept {
    std::uint8_t ucEntry = 0;
    if (!ScanAttackers<bWhite, bKing, ePins, false, true>(b, f, r, &ucEntry)) return false;
    *pEntry = ucEntry;
    return true;
}

unsigned ValueOf(const std::uint8_t* pBoard, std::uint8_t ucEntry) noexcept {
    return PieceValueTable[PieceKind(pBoard[ucEntry & ATTACKER_SQUARE_MASK])];
}

// Index of the cheapest direct entry (earliest on a tie), or -1.
int CheapestDirect(const std::uint8_t* pBoard, int nCount, const std::uint8_t* pList) noexcept {
    int nBest = -1;
    unsigned nBound = 99;
    for (int i = 0; i < nCount; ++i) {
        if (pList[i] >= 64) continue;
        const unsigned v = ValueOf(pBoard, pList[i]);
        if (v < nBound) {
            nBound = v;
            nBest = i;
        }
    }
    return nBest;
}

// Takes entry i out; the x-ray man right behind it becomes direct (a pinned mark stays).
void RemoveEntry(std::uint8_t* pList, std::uint8_t& nCount, int i) noexcept {
    if (i + 1 < nCount && (pList[i + 1] & ATTACKER_XRAY)) pList[i + 1] = std::uint8_t(pList[i + 1] - ATTACKER_XRAY);
    for (int j = i; j + 1 < nCount; ++j) pList[j] = pList[j + 1];
    --nCount;
}

}  // namespace

std::uint8_t ListWhiteAttackersXray(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    return std::uint8_t(ScanAttackers<true, true, TPins::Mark, true, false>(b, f, r, pList));
}
std::uint8_t ListBlackAttackersXray(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    return std::uint8_t(ScanAttackers<false, true, TPins::Mark, true, false>(b, f, r, pList));
}
std::uint8_t ListWhiteAttackersNoKingXray(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    return std::uint8_t(ScanAttackers<true, false, TPins::Mark, true, false>(b, f, r, pList));
}
std::uint8_t ListBlackAttackersNoKingXray(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    return std::uint8_t(ScanAttackers<false, false, TPins::Mark, true, false>(b, f, r, pList));
}
std::uint8_t ListWhiteAttackersPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    return std::uint8_t(ScanAttackers<true, true, TPins::Mark, false, false>(b, f, r, pList));
}
std::uint8_t ListBlackAttackersXrayUnpinned(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    return std::uint8_t(ScanAttackers<false, true, TPins::Skip, true, false>(b, f, r, pList));
}
std::uint8_t ListWhiteAttackers(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    return std::uint8_t(ScanAttackers<true, true, TPins::Skip, false, false>(b, f, r, pList));
}
std::uint8_t ListBlackAttackers(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    return std::uint8_t(ScanAttackers<false, true, TPins::Skip, false, false>(b, f, r, pList));
}
std::uint8_t ListWhiteAttackersNoKing(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    return std::uint8_t(ScanAttackers<true, false, TPins::Skip, false, false>(b, f, r, pList));
}
std::uint8_t ListBlackAttackersNoKing(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    return std::uint8_t(ScanAttackers<false, false, TPins::Skip, false, false>(b, f, r, pList));
}

bool FindWhiteAttackerNoKing(const TChessboard& b, int f, int r, std::uint8_t* pEntry) noexcept {
    return FindFirst<true, false, TPins::Skip>(b, f, r, pEntry);
}
bool FindBlackAttackerNoKing(const TChessboard& b, int f, int r, std::uint8_t* pEntry) noexcept {
    return FindFirst<false, false, TPins::Skip>(b, f, r, pEntry);
}
bool FindWhiteAttacker(const TChessboard& b, int f, int r, std::uint8_t* pEntry) noexcept {
    return FindFirst<true, true, TPins::Skip>(b, f, r, pEntry);
}
bool FindBlackAttacker(const TChessboard& b, int f, int r, std::uint8_t* pEntry) noexcept {
    return FindFirst<false, true, TPins::Skip>(b, f, r, pEntry);
}
bool FindWhiteAttackerPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pEntry) noexcept {
    return FindFirst<true, true, TPins::Mark>(b, f, r, pEntry);
}
bool FindBlackAttackerNoKingPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pEntry) noexcept {
    return FindFirst<false, false, TPins::Mark>(b, f, r, pEntry);
}

bool FindBlackAttackerWithSquareEmptied(TChessboard& b, int f, int r, std::uint8_t* pEntry, int nSq) noexcept {
    const std::uint8_t ucSaved = b.m_board[nSq];
    b.m_board[nSq] = EMPTY;
    const bool bFound = FindBlackAttackerNoKing(b, f, r, pEntry);
    b.m_board[nSq] = ucSaved;
    return bFound;
}

std::uint8_t PickLeastValuablePiece(const std::uint8_t* pBoard, int nCount, const std::uint8_t* pList) noexcept {
    if (nCount == 0) return SQ_NONE;
    const int i = CheapestDirect(pBoard, nCount, pList);
    return i < 0 ? SQ_NONE : pList[i];
}

std::uint8_t KeepWhiteRookSquares(const TChessboard& b, std::uint8_t* pList, int nCount) noexcept {
    int k = 0;
    for (int i = 0; i < nCount; ++i)
        if (b.m_board[pList[i] & ATTACKER_SQUARE_MASK] == WHITE_ROOK) pList[k++] = pList[i];
    return std::uint8_t(k);
}

bool HasListedPieceBelowValue(const std::uint8_t* pBoard, int nCount, const std::uint8_t* pList,
                              unsigned nValue) noexcept {
    for (int i = 0; i < nCount; ++i)
        if (pList[i] < 64 && ValueOf(pBoard, pList[i]) < nValue) return true;
    return false;
}

unsigned TExchangeLists::TakeCheapestDefender() noexcept {
    if (m_nDefending == 0) return 0;
    const int i = CheapestDirect(m_pBoard, m_nDefending, m_defending);
    if (i < 0) return 0;
    const unsigned v = ValueOf(m_pBoard, m_defending[i]);
    if (v == PieceValueTable[FIG_KING] && m_nAttacking != 0) return 0;
    RemoveEntry(m_defending, m_nDefending, i);
    return v;
}

unsigned TExchangeLists::EvaluateCapture(unsigned nValue) noexcept {
    if (m_nAttacking == 0) return 0;
    if (m_nDefending == 0) return nValue;
    const int i = CheapestDirect(m_pBoard, m_nAttacking, m_attacking);
    if (i < 0) return 0;
    const unsigned c = ValueOf(m_pBoard, m_attacking[i]);
    if (c == PieceValueTable[FIG_KING]) return 0;
    const int nBefore = m_nAttacking;
    RemoveEntry(m_attacking, m_nAttacking, i);
    int nLoss = 0;
    if (nBefore == 1) {
        nLoss = int(c);
    } else {
        const unsigned d = TakeCheapestDefender();
        if (d != 0) {
            // The attacking side takes the recapturing man in turn.
            const int nBack = int(c) - int(EvaluateCapture(d));
            nLoss = nBack > 0 ? nBack : 0;
        }
    }
    const int nGain = int(nValue) - nLoss;
    return nGain > 0 ? unsigned(nGain) : 0;
}

std::uint8_t FindLoneUndefendedBlackPawnAttacker(const TChessboard& b, int nSq) noexcept {
    std::uint8_t aList[kAttackerListCapacity];
    if (ListBlackAttackersXrayUnpinned(b, FileOf(nSq), RankOf(nSq), aList) != 1) return 0;
    const int p = aList[0] & ATTACKER_SQUARE_MASK;
    if (b.m_board[p] != BLACK_PAWN) return 0;
    if (IsAttackedByBlack(b, FileOf(p), RankOf(p))) return 0;
    return std::uint8_t(p);
}

std::uint8_t EvaluateLastBlackCapture(const TChessboard& b) noexcept {
    const TChessboard* pParent = b.m_pParent;
    if (!pParent) return SQ_NONE;
    const int nTo = b.m_lastMove.m_to, nFrom = b.m_lastMove.m_from;
    if (nTo >= 64 || nFrom >= 64) return SQ_NONE;
    if (b.m_board[nTo] == BLACK_PAWN && FileOf(nFrom) != FileOf(nTo) && pParent->m_board[nTo] == EMPTY && nTo + 8 < 64)
        return FindWhiteManLeftUnguarded(*pParent, nTo + 8);
    return FindWhiteManLeftUnguarded(*pParent, nTo);
}

std::uint8_t FindWhiteManLeftUnguarded(const TChessboard& b, int nSq) noexcept {
    std::uint8_t aGuarded[16];
    const int nGuarded = ListWhiteMenAttackedFrom(b, nSq, aGuarded);
    for (int i = 0; i < nGuarded; ++i) {
        const int t = aGuarded[i] & ATTACKER_SQUARE_MASK;
        std::uint8_t aList[kAttackerListCapacity];
        const int nBlack = ListBlackAttackersNoKingXray(b, FileOf(t), RankOf(t), aList);
        int a = 0;
        for (int j = 0; j < nBlack; ++j) a += aList[j] < 64;
        const int kB = KingDistance(b.BlackKingSquare(), t) == 1;
        if (a + kB == 0) continue;
        const int nWhite = ListWhiteAttackersNoKingXray(b, FileOf(t), RankOf(t), aList);
        int w = 0;
        for (int j = 0; j < nWhite; ++j) w += (a == 0 || aList[j] < 64);
        const int kW = KingDistance(b.WhiteKingSquare(), t) == 1;
        if (kW + w == 1) return std::uint8_t(t);
    }
    return SQ_NONE;
}

std::uint8_t ListWhiteMenAttackedFrom(const TChessboard& b, int nSq, std::uint8_t* pList) noexcept {
    const std::uint8_t ucMan = b.m_board[nSq];
    const int f = FileOf(nSq), r = RankOf(nSq);
    const bool bWhiteMan = IsWhiteMan(ucMan);
    const bool bKing = (ucMan & FIG_KING) != 0;
    int n = 0;
    auto add = [&](int nf, int nr) {
        if (!IsFileRankOnBoard(nf, nr)) return;
        const int t = nf + 8 * nr;
        if (!IsWhiteMan(b.m_board[t])) return;
        std::uint8_t ucEntry = std::uint8_t(t);
        if (ucMan && !bKing &&
            (bWhiteMan ? IsPinnedForCapture<true>(b, nSq, t) : IsPinnedForCapture<false>(b, nSq, t)))
            ucEntry |= ATTACKER_PINNED;
        pList[n++] = ucEntry;
    };
    auto slide = [&](int nDf, int nDr) {
        for (int nf = f + nDf, nr = r + nDr; IsFileRankOnBoard(nf, nr); nf += nDf, nr += nDr) {
            if (b.m_board[nf + 8 * nr]) {
                add(nf, nr);
                return;
            }
        }
    };
    const std::uint8_t ucKind = PieceKind(ucMan);
    if (!ucMan || bKing) {
        for (int nDf = -1; nDf <= 1; ++nDf)
            for (int nDr = -1; nDr <= 1; ++nDr)
                if (nDf || nDr) add(f + nDf, r + nDr);
    } else if (ucKind == FIG_PAWN) {
        const int nDr = bWhiteMan ? 1 : -1;
        add(f - 1, r + nDr);
        add(f + 1, r + nDr);
    } else if (ucKind == FIG_KNIGHT) {
        static constexpr int aDf[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
        static constexpr int aDr[8] = {-2, -2, -1, -1, 1, 1, 2, 2};
        for (int i = 0; i < 8; ++i) add(f + aDf[i], r + aDr[i]);
    } else {
        if (ucKind & FIG_ROOK) {
            slide(-1, 0);
            slide(1, 0);
            slide(0, -1);
            slide(0, 1);
        }
        if (ucKind & FIG_BISHOP) {
            slide(-1, -1);
            slide(-1, 1);
            slide(1, -1);
            slide(1, 1);
        }
    }
    return std::uint8_t(n);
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
