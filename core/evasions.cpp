/*
 * Finds the answers to a check, as move lists for either side or as yes/no tests. The king's check
 * byte steers both: with a double check only king moves count, and with a single checker its
 * square leads to captures of it, interpositions between it and the king, and en passant. The list
 * builders gather every candidate, while the yes/no tests stop at the first man that passes the
 * pin test. Later functions ask whether one Black man can move and whether Black has exactly one
 * move. Check bytes and man counters are used as they stand, so they must match the board
 * beforehand.
 */
#include "core/evasions.h"

#include "core/attacks.h"
#include "core/board_sets.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"

namespace tarnwick {

namespace {

constexpr int kKnightDf[8] = {-1, -1, -2, -2, 1, 1, 2, 2};
constexpr int kKnightDr[8] = {-2, 2, -1, 1, -2, 2, -1, 1};

// Writes from, to and promotion and advances the caller's pointer; whatever else the slot holds
// stays as it was. There is no bounds check, so the caller's array must have room for the whole
// list.
inline void Put(TMove*& pOut, int nFrom, int nTo, int nPromotion = 0) noexcept {
    pOut->m_from = std::uint8_t(nFrom);
    pOut->m_to = std::uint8_t(nTo);
    pOut->m_promotion = std::uint8_t(nPromotion);
    ++pOut;
}

// A promoting pawn yields four moves, queen first, so one pawn can take four slots of the output.
inline void PutMaybePromotion(TMove*& pOut, int nFrom, int nTo, bool bPromotes) noexcept {
    if (!bPromotes) {
        Put(pOut, nFrom, nTo);
        return;
    }
    Put(pOut, nFrom, nTo, FIG_QUEEN);
    Put(pOut, nFrom, nTo, FIG_ROOK);
    Put(pOut, nFrom, nTo, FIG_BISHOP);
    Put(pOut, nFrom, nTo, FIG_KNIGHT);
}

// Unit step from nFrom towards nTo when both share a file, rank or diagonal; 0 otherwise.
inline int LineStep(int nFrom, int nTo) noexcept {
    const int nDf = FileOf(nTo) - FileOf(nFrom), nDr = RankOf(nTo) - RankOf(nFrom);
    if (nDf == 0 && nDr == 0) return 0;
    if (nDf != 0 && nDr != 0 && nDf != nDr && nDf != -nDr) return 0;
    // The sign of each difference gives the step: from e1 (4) to h4 (31) both differences are 3,
    // so the step is 8 + 1 = 9, passing 13 and 22 before it reaches 31.
    return ((nDr > 0) - (nDr < 0)) * 8 + ((nDf > 0) - (nDf < 0));
}

// First occupied square from nSq along (df, dr), or -1 at the edge.
inline int FirstMan(const std::uint8_t* pB, int nSq, int nDf, int nDr) noexcept {
    // File and rank are stepped apart, so the walk ends at the board's edge; adding a square
    // offset alone would wrap from the h-file to the a-file.
    int f = FileOf(nSq) + nDf, r = RankOf(nSq) + nDr;
    while (IsFileRankOnBoard(f, r)) {
        const int s = f + 8 * r;
        if (pB[s]) return s;
        f += nDf;
        r += nDr;
    }
    return -1;
}

constexpr int kDiagDf[4] = {1, 1, -1, -1};  // +9, -7, +7, -9
constexpr int kDiagDr[4] = {1, -1, 1, -1};
constexpr int kLineDf[4] = {0, 0, -1, 1};  // down, up, left, right
constexpr int kLineDr[4] = {-1, 1, 0, 0};

// The list is flat, file then rank for each man, and n counts pairs, not bytes: the third man
// lands in bytes 4 and 5.
inline void AddPair(std::uint8_t* pList, std::uint8_t& n, int nSq) noexcept {
    pList[2 * n] = std::uint8_t(FileOf(nSq));
    pList[2 * n + 1] = std::uint8_t(RankOf(nSq));
    ++n;
}

// The king on nKing, lifted when bLift, has a neighbour square without a man of its side that the
// enemy does not attack. Squares of uKnownAttacked are passed over: the caller knows the enemy
// attacks them.
// Black's king: White's attacks on the whole field are read at once.
bool BlackKingHasSafeNeighbourIn(TChessboard& b, int nKing, bool bLift, std::uint64_t uKnownAttacked,
                                  const TBoardSets& sets) noexcept {
    const std::uint64_t uRing = detail::kSetKingRing[std::size_t(nKing)] & ~uKnownAttacked;
    if (uRing == 0) return false;
    const std::uint64_t uField = uRing & ~sets.m_uBlack;
    if (uField == 0) return false;
    // Lifting the king lets a slider's ray run on through its square. With the king on e5 and a
    // White rook on e1, e6 looks shielded while the king stands there, though it is attacked once
    // the king steps back to it.
    const std::uint64_t uOccupied = bLift ? sets.m_uOccupied & ~(std::uint64_t(1) << nKing) : sets.m_uOccupied;
    // Some field square is safe exactly when the attacked part differs from the whole field.
    // Squares holding White men are in the field, so an unguarded one counts as a capture.
    return WhiteAttacksAmong(b, uField, uOccupied, sets.m_uWhitePawns) != uField;
}
bool BlackKingHasSafeNeighbour(TChessboard& b, int nKing, bool bLift, std::uint64_t uKnownAttacked = 0) noexcept {
    // This test comes first so that the board sets are not read when each neighbour is already
    // known to be attacked.
    if ((detail::kSetKingRing[std::size_t(nKing)] & ~uKnownAttacked) == 0) return false;
    return BlackKingHasSafeNeighbourIn(b, nKing, bLift, uKnownAttacked, ReadBoardSets(b.m_board));
}

// The square of the first Black man other than the king that may move onto nSq by the pin rule,
// -1 when none: taking there when bCapture (pawns diagonally), else stepping there (pawn pushes
// and double steps). Pawns first, then knights, then the first men of nSq's diagonals and lines,
// read from the sets of the board as it stands.
template <bool bCapture>
int FirstBlackManOnto(const TChessboard& b, int nSq, const TBlackSliderSets& sets) noexcept {
    const std::uint8_t* pB = b.m_board;
    const int f = FileOf(nSq), r = RankOf(nSq);
    auto fnMay = [&](int nFrom) { return !BreaksBlackPin(b, nFrom, nSq); };
    if constexpr (bCapture) {
        // Black pawns move down the board, so one that takes on nSq stands a rank above, at nSq +
        // 7 or nSq + 9. The rank limit keeps both reads on the board, and the file tests stop a
        // wrap to the other edge.
        if (r <= 6) {
            if (f > 0 && IsBlackPawn(pB[nSq + 7]) && fnMay(nSq + 7)) return nSq + 7;
            if (f < 7 && IsBlackPawn(pB[nSq + 9]) && fnMay(nSq + 9)) return nSq + 9;
        }
    } else {
        // A Black pawn directly above nSq settles the pawn case even when it is pinned, since it
        // also blocks a double step from behind. For e5 (36) the single step comes from 44 and the
        // double step from 52, with 44 empty.
        if (r <= 6 && pB[nSq + 8] == BLACK_PAWN) {
            if (fnMay(nSq + 8)) return nSq + 8;
        } else if (r == 4 && pB[nSq + 16] == BLACK_PAWN && pB[nSq + 8] == EMPTY && fnMay(nSq + 16)) {
            return nSq + 16;
        }
    }
    if (b.m_nBlackKnights)
        for (int nOff : KnightJumpTable(nSq))
            if (pB[nSq + nOff] == BLACK_KNIGHT && fnMay(nSq + nOff)) return nSq + nOff;
    // The ray mask is a cheap filter: without a diagonal slider anywhere on the diagonals through
    // nSq, the four rays need no search. The counters come first because callers leave the sets
    // zero when Black has no slider.
    if ((b.m_nBlackBishops | b.m_nBlackQueens) && (sets.m_uDiagonal & detail::kSetDiagonalRays[std::size_t(nSq)]))
        for (int d : {2, 3, 6, 7}) {
            const int s = detail::NearestOnRay(detail::kSetRays[std::size_t(d)][std::size_t(nSq)], sets.m_uOccupied, d);
            // Only the nearest man on a ray can reach nSq, so a man of another kind or a pinned
            // slider ends that direction, and the loop goes on with the next one.
            if (s >= 0 && ((sets.m_uDiagonal >> s) & 1) && fnMay(s)) return s;
        }
    if ((b.m_nBlackRooks | b.m_nBlackQueens) && (sets.m_uStraight & detail::kSetStraightRays[std::size_t(nSq)]))
        for (int d : {0, 1, 4, 5}) {
            const int s = detail::NearestOnRay(detail::kSetRays[std::size_t(d)][std::size_t(nSq)], sets.m_uOccupied, d);
            if (s >= 0 && ((sets.m_uStraight >> s) & 1) && fnMay(s)) return s;
        }
    return -1;
}

// White's king: square by square (order: rank - 1 with file, file - 1, file + 1; rank + 1
// likewise; then file - 1 and file + 1 on its rank).
bool WhiteKingHasSafeNeighbour(TChessboard& b, int nKing, bool bLift) noexcept {
    static constexpr int aDf[8] = {0, -1, 1, 0, -1, 1, -1, 1};
    static constexpr int aDr[8] = {-1, -1, -1, 1, 1, 1, 0, 0};
    const std::uint8_t ucKing = b.m_board[nKing];
    // The king is taken off the real board here, because IsAttackedByBlack reads the node itself.
    // The loop leaves through its condition and not by a return, so the king is put back on every
    // path.
    if (bLift) b.m_board[nKing] = EMPTY;
    const int kf = FileOf(nKing), kr = RankOf(nKing);
    bool bFound = false;
    for (int k = 0; k < 8 && !bFound; ++k) {
        const int f = kf + aDf[k], r = kr + aDr[k];
        // A Black man on the square does not rule it out: the king may take it, provided Black
        // does not attack that square.
        if (!IsFileRankOnBoard(f, r) || IsWhiteMan(b.m_board[f + 8 * r])) continue;
        bFound = !IsAttackedByBlack(b, f, r);
    }
    if (bLift) b.m_board[nKing] = ucKing;
    return bFound;
}

}  // namespace

// Lists the Black men that can step onto the given square, which is expected to be empty. Pins are
// not looked at, and the king is left out because it cannot shield itself. A pawn counts by its
// push and not by its diagonal capture.
std::uint8_t ListBlackInterposers(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    const std::uint8_t* pB = b.m_board;
    const int s = f + 8 * r;
    std::uint8_t n = 0;
    if (r <= 6 && pB[s + 8] == BLACK_PAWN)
        AddPair(pList, n, s + 8);
    else if (r == 4 && pB[s + 16] == BLACK_PAWN && pB[s + 8] == EMPTY)
        AddPair(pList, n, s + 16);
    if (b.m_nBlackKnights) {
        for (int k = 0; k < 8; ++k) {
            const int tf = f + kKnightDf[k], tr = r + kKnightDr[k];
            if (IsFileRankOnBoard(tf, tr) && pB[tf + 8 * tr] == BLACK_KNIGHT) AddPair(pList, n, tf + 8 * tr);
        }
    }
    if (b.m_nBlackBishops | b.m_nBlackQueens) {
        for (int d = 0; d < 4; ++d) {
            const int t = FirstMan(pB, s, kDiagDf[d], kDiagDr[d]);
            if (t >= 0 && IsBlackDiagonalSlider(pB[t])) AddPair(pList, n, t);
        }
    }
    if (b.m_nBlackRooks | b.m_nBlackQueens) {
        for (int d = 0; d < 4; ++d) {
            const int t = FirstMan(pB, s, kLineDf[d], kLineDr[d]);
            if (t >= 0 && IsBlackLineSlider(pB[t])) AddPair(pList, n, t);
        }
    }
    return n;
}

// The mirror of the Black list with White pawns coming from below. When the cached piece squares
// are valid, each cached man is tested directly; otherwise rays are walked outwards from the
// square. The two ways can give the same men in a different order.
std::uint8_t ListWhiteInterposers(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    const std::uint8_t* pB = b.m_board;
    const int s = f + 8 * r;
    std::uint8_t n = 0;
    if (r >= 1 && pB[s - 8] == WHITE_PAWN)
        AddPair(pList, n, s - 8);
    else if (r == 3 && pB[s - 16] == WHITE_PAWN && pB[s - 8] == EMPTY)
        AddPair(pList, n, s - 16);
    if (b.m_nWhiteKnights) {
        for (int k = 0; k < 8; ++k) {
            const int tf = f + kKnightDf[k], tr = r + kKnightDr[k];
            if (IsFileRankOnBoard(tf, tr) && pB[tf + 8 * tr] == WHITE_KNIGHT) AddPair(pList, n, tf + 8 * tr);
        }
    }
    if (b.m_bWhitePieceSquaresValid) {
        // The cached queen, rooks and bishops with an empty line to the square.
        auto tryMan = [&](int nMan, bool bRook, bool bBishop) {
            // Skips a man standing on the square itself, which would otherwise pass as having an
            // empty line, and a cache slot that holds no square.
            if (nMan == s || !IsOnBoard(nMan)) return;
            const int nDf = FileOf(nMan) - f, nDr = RankOf(nMan) - r;
            const bool bStraight = nDf == 0 || nDr == 0, bDiagonal = nDf == nDr || nDf == -nDr;
            if (!((bRook && bStraight) || (bBishop && bDiagonal))) return;
            // The alignment test above ensures a non-zero step that lands on nMan; with a step of
            // 0 the loop below would never end.
            const int nStep = LineStep(s, nMan);
            for (int t = s + nStep; t != nMan; t += nStep)
                if (pB[t]) return;
            AddPair(pList, n, nMan);
        };
        if (b.m_nWhiteQueens) tryMan(b.m_whiteQueenSquare, true, true);
        if (b.m_nWhiteRooks) tryMan(b.m_whiteRookSquares[0], true, false);
        // The second slot is read only when the count is exactly 2, and the bishops below follow
        // the same rule.
        if (b.m_nWhiteRooks == 2) tryMan(b.m_whiteRookSquares[1], true, false);
        if (b.m_nWhiteBishops) tryMan(b.m_whiteBishopSquares[0], false, true);
        if (b.m_nWhiteBishops == 2) tryMan(b.m_whiteBishopSquares[1], false, true);
        return n;
    }
    if (b.m_nWhiteBishops | b.m_nWhiteQueens) {
        for (int d = 0; d < 4; ++d) {
            const int t = FirstMan(pB, s, kDiagDf[d], kDiagDr[d]);
            if (t >= 0 && IsWhiteDiagonalSlider(pB[t])) AddPair(pList, n, t);
        }
    }
    if (b.m_nWhiteRooks | b.m_nWhiteQueens) {
        for (int d = 0; d < 4; ++d) {
            const int t = FirstMan(pB, s, kLineDf[d], kLineDr[d]);
            if (t >= 0 && IsWhiteLineSlider(pB[t])) AddPair(pList, n, t);
        }
    }
    return n;
}

bool FindLegalBlackInterposer(const TChessboard& b, int f, int r, int* pFile, int* pRank) noexcept {
    TBlackSliderSets sets{};
    // With no Black slider the sets stay zero, which does no harm because FirstBlackManOnto checks
    // the same counters before it uses them.
    if (b.m_nBlackQueens | b.m_nBlackRooks | b.m_nBlackBishops) sets = ReadBlackSliderSets(b.m_board);
    const int nMan = FirstBlackManOnto<false>(b, f + 8 * r, sets);
    // The two outputs are written only on success, so a caller must not read them after false.
    if (nMan < 0) return false;
    *pFile = FileOf(nMan);
    *pRank = RankOf(nMan);
    return true;
}

// Writes king moves first, then captures of the checker, interpositions and en passant.
// Interposing and en passant moves are not tested for pins here, so the list can hold moves that
// still expose the king. pOut needs room for all of them, and the return value is their number.
std::uint8_t GenerateBlackCheckEvasions(TChessboard& b, TMove* pOut) noexcept {
    TMove* p = pOut;
    p += GenerateBlackKingMoves(b, b.m_cBlackKingFile, b.m_cBlackKingRank, p);
    const int c = b.m_cBlackKingCheck;
    // Two checkers cannot both be answered by another man, so the king moves are the whole list.
    // The same return covers a node without check, whose byte has the top bit set and is not a
    // usable square.
    if (c == CHECK_DOUBLE || (c & 0x80)) return std::uint8_t(p - pOut);
    const int nKing = b.BlackKingSquare();

    std::uint8_t aPairs[2 * 16];
    std::uint64_t nPairs = 0;
    FindBlackAttackersOfSquare(b, FileOf(c), RankOf(c), aPairs, &nPairs);
    for (std::uint64_t i = 0; i < nPairs; ++i) {
        const int nFrom = aPairs[2 * i] + 8 * aPairs[2 * i + 1];
        // A pawn on rank index 1 that takes the checker lands on the last rank, so the capture
        // becomes four promotions.
        PutMaybePromotion(p, nFrom, c, IsBlackPawn(b.m_board[nFrom]) && RankOf(nFrom) == 1);
    }

    const int nStep = LineStep(nKing, c);
    if (nStep != 0) {
        // Visits the squares strictly between king and checker. With the king on e8 (60) and a
        // rook on e5 (36) the step is -8 and the squares are 52 and 44. A knight's check gives
        // step 0 and an adjacent checker gives no square, so nothing is listed for either.
        for (int s = nKing + nStep; s != c; s += nStep) {
            const std::uint8_t n = ListBlackInterposers(b, FileOf(s), RankOf(s), aPairs);
            for (std::uint8_t i = 0; i < n; ++i) {
                const int nFrom = aPairs[2 * i] + 8 * aPairs[2 * i + 1];
                PutMaybePromotion(p, nFrom, s, b.m_board[nFrom] == BLACK_PAWN && RankOf(s) == 0);
            }
        }
    }

    // En passant needs its own step, because the capturing pawn does not land on the checker's
    // square. A White pawn checking from e4 (28) is taken by a pawn on d4 (27) that lands on e3
    // (20), which is c - 8.
    if (b.m_board[c] == WHITE_PAWN && RankOf(c) == 3 && IsLastMoveDoubleStepTo(b, c)) {
        if (FileOf(c) > 0 && b.m_board[c - 1] == BLACK_PAWN) Put(p, c - 1, c - 8);
        if (FileOf(c) < 7 && b.m_board[c + 1] == BLACK_PAWN) Put(p, c + 1, c - 8);
    }
    return std::uint8_t(p - pOut);
}

// The mirror of the Black builder: pawns promote from rank index 6 to 7. Here too the interposing
// and en passant moves come without a pin test, so a caller has to filter them.
std::uint8_t GenerateWhiteCheckEvasions(TChessboard& b, TMove* pOut) noexcept {
    TMove* p = pOut;
    p += GenerateWhiteKingMoves(b, b.m_cWhiteKingFile, b.m_cWhiteKingRank, p);
    const int c = b.m_cWhiteKingCheck;
    if (c == CHECK_DOUBLE || (c & 0x80)) return std::uint8_t(p - pOut);
    const int nKing = b.WhiteKingSquare();

    std::uint8_t aPairs[2 * 16];
    std::uint64_t nPairs = 0;
    FindWhiteAttackersOfSquare(b, FileOf(c), RankOf(c), aPairs, &nPairs);
    for (std::uint64_t i = 0; i < nPairs; ++i) {
        const int nFrom = aPairs[2 * i] + 8 * aPairs[2 * i + 1];
        PutMaybePromotion(p, nFrom, c, b.m_board[nFrom] == WHITE_PAWN && RankOf(nFrom) == 6);
    }

    const int nStep = LineStep(nKing, c);
    if (nStep != 0) {
        for (int s = nKing + nStep; s != c; s += nStep) {
            const std::uint8_t n = ListWhiteInterposers(b, FileOf(s), RankOf(s), aPairs);
            for (std::uint8_t i = 0; i < n; ++i) {
                const int nFrom = aPairs[2 * i] + 8 * aPairs[2 * i + 1];
                PutMaybePromotion(p, nFrom, s, b.m_board[nFrom] == WHITE_PAWN && RankOf(s) == 7);
            }
        }
    }

    // A Black pawn checking from d5 (35) after its double step is taken by a White pawn on e5 (36)
    // that lands on d6 (43), which is c + 8.
    if (b.m_board[c] == BLACK_PAWN && RankOf(c) == 4 && IsLastMoveDoubleStepTo(b, c)) {
        if (FileOf(c) > 0 && b.m_board[c - 1] == WHITE_PAWN) Put(p, c - 1, c + 8);
        if (FileOf(c) < 7 && b.m_board[c + 1] == WHITE_PAWN) Put(p, c + 1, c + 8);
    }
    return std::uint8_t(p - pOut);
}

// Lists the evasions of the single White pawn on the given square. Unlike the full list, each move
// is tested for exposing the king before it is written. The pawn must not stand on the last rank,
// as the square in front of it is read without a check.
std::uint8_t GenerateWhitePawnEvasions(TChessboard& b, int f, int r, TMove* pOut) noexcept {
    const int c = b.m_cWhiteKingCheck;
    if (c == CHECK_DOUBLE || (c & 0x80)) return 0;
    TMove* p = pOut;
    const int nFrom = f + 8 * r;
    const std::uint8_t* pB = b.m_board;

    // Capture of the checker.
    if ((f > 0 && c == nFrom + 7) || (f < 7 && c == nFrom + 9)) {
        if (!BreaksWhitePin(b, nFrom, c)) PutMaybePromotion(p, nFrom, c, r == 6);
    }

    // Interposition by a push: the one square of the checking line on the pawn's file.
    const std::uint8_t ucChecker = pB[c];
    const int nKing = b.WhiteKingSquare();
    const bool bSlider = (ucChecker & (FIG_BISHOP | FIG_ROOK)) != 0 && PieceKind(ucChecker) != FIG_KNIGHT;
    // When checker and king share a file, a push cannot step between them: the pawn would have to
    // enter that file from another one. The square ahead must be empty for a single and a double
    // step alike.
    if (bSlider && FileOf(c) != FileOf(nKing) && pB[nFrom + 8] == EMPTY) {
        const int nStep = LineStep(c, nKing);
        for (int s = c + nStep; s != nKing; s += nStep) {
            // King and checker are on different files, so their line crosses the pawn's file at
            // most once, and the loop can stop there. A bishop on b4 (25) checking a king on e1
            // (4) crosses 18 and 11; a pawn on c2 (10) blocks on 18.
            if (FileOf(s) != f) continue;
            if (s == nFrom + 8) {
                if (!BreaksWhitePin(b, nFrom, s)) PutMaybePromotion(p, nFrom, s, r == 6);
            } else if (r == 1 && s == nFrom + 16 && pB[s] == EMPTY) {
                if (!BreaksWhitePin(b, nFrom, s)) Put(p, nFrom, s);
            }
            break;
        }
    }

    // En passant against the checking pawn that has just double-stepped beside this one.
    if (r == 4 && ucChecker == BLACK_PAWN && RankOf(c) == 4 && (c == nFrom - 1 || c == nFrom + 1) &&
        IsLastMoveDoubleStepTo(b, c) && !EnPassantExposesWhiteKing(b, nFrom, c + 8))
        Put(p, nFrom, c + 8);
    return std::uint8_t(p - pOut);
}

// Passing an empty set means that no neighbour of the king is skipped.
bool CanBlackDefendCheck(TChessboard& b) noexcept { return CanBlackDefendCheckKnowingAttacked(b, 0); }

namespace {

// pSets: the board's sets, or null to read them when the king's test needs them.
[[gnu::always_inline]] inline bool KingHasSafeNeighbour(TChessboard& b, int nKing, bool bLift, std::uint64_t uKnownAttacked,
                                                        const TBoardSets* pSets) noexcept {
    return pSets ? BlackKingHasSafeNeighbourIn(b, nKing, bLift, uKnownAttacked, *pSets)
                 : BlackKingHasSafeNeighbour(b, nKing, bLift, uKnownAttacked);
}


// A square next to the king that White attacks with the king lifted is attacked with the king in
// place too unless a White slider's line runs through the king's square; such a slider checks, and
// then the king is lifted for the test. So the known squares can be passed over either way.
bool CanBlackDefendCheckIn(TChessboard& b, std::uint64_t uAttacked, const TBoardSets* pSets) noexcept {
    const int c = b.m_cBlackKingCheck;
    if (c & 0x80) return true;  // not in check: nothing to defend
    const int nKing = b.BlackKingSquare();
    // Only a king move can answer a double check. Lifting the king changes nothing but slider rays
    // through its square, so it is right whatever the two checkers are.
    if (c == CHECK_DOUBLE) return KingHasSafeNeighbour(b, nKing, true, uAttacked, pSets);

    const std::uint8_t ucChecker = b.m_board[c];
    const std::uint8_t k = PieceKind(ucChecker);
    const bool bSlider = k == FIG_BISHOP || k == FIG_ROOK || k == FIG_QUEEN;
    // The king is tried before the other men. It is lifted only for a checking slider, since a
    // pawn or knight attacks the same squares with the king in place or away.
    if (KingHasSafeNeighbour(b, nKing, bSlider, uAttacked, pSets)) return true;

    // A man takes the checker or steps between (the sets read once for both).
    TBlackSliderSets sets{};
    if (b.m_nBlackQueens | b.m_nBlackRooks | b.m_nBlackBishops) sets = ReadBlackSliderSets(b.m_board);
    // Taking the checker is tried before stepping between. Promotions need no separate handling,
    // because one possible move is enough for the answer.
    if (FirstBlackManOnto<true>(b, c, sets) >= 0) return true;
    const int nStep = LineStep(nKing, c);
    if (nStep != 0) {
        for (int s = nKing + nStep; s != c; s += nStep)
            if (FirstBlackManOnto<false>(b, s, sets) >= 0) return true;
    }

    if (ucChecker == WHITE_PAWN && RankOf(c) == 3 && IsLastMoveDoubleStepTo(b, c)) {
        // En passant empties two squares at once, the capturing pawn's and the captured one's, so
        // it has its own legality test instead of the pin test used for the other moves.
        if (FileOf(c) > 0 && b.m_board[c - 1] == BLACK_PAWN && !IsBlackEnPassantIllegal(b, c - 1, c - 8)) return true;
        if (FileOf(c) < 7 && b.m_board[c + 1] == BLACK_PAWN && !IsBlackEnPassantIllegal(b, c + 1, c - 8)) return true;
    }
    return false;
}

}  // namespace

bool CanBlackDefendCheckKnowingAttacked(TChessboard& b, std::uint64_t uAttacked) noexcept {
    return CanBlackDefendCheckIn(b, uAttacked, nullptr);
}

// Spares reading the sets again for the king's test. They must describe the board as it stands,
// because that test takes its occupancy and men from them.
bool CanBlackDefendCheckKnowingAttacked(TChessboard& b, std::uint64_t uAttacked, const TBoardSets& sets) noexcept {
    return CanBlackDefendCheckIn(b, uAttacked, &sets);
}

bool CanWhiteKingEscape(TChessboard& b) noexcept {
    // The king is lifted whatever gives the check, so squares behind it on a slider's line count
    // as attacked. Captures and interpositions by other men are not considered.
    return WhiteKingHasSafeNeighbour(b, b.WhiteKingSquare(), true);
}

bool BlackKingHasFlightSquare(TChessboard& b, int f, int r) noexcept {
    return BlackKingHasSafeNeighbour(b, f + 8 * r, true);
}

namespace {

// A neighbour (df, dr) of (f, r) is on the board and holds no Black man.
inline bool FreeNeighbour(const std::uint8_t* pB, int f, int r, int nDf, int nDr) noexcept {
    const int tf = f + nDf, tr = r + nDr;
    // A square with a White man counts as free, since a Black man can capture there.
    return IsFileRankOnBoard(tf, tr) && !IsBlackMan(pB[tf + 8 * tr]);
}

inline bool AnyFreeNeighbour(const std::uint8_t* pB, int f, int r, const int* pDf, const int* pDr, int n) noexcept {
    for (int k = 0; k < n; ++k)
        if (FreeNeighbour(pB, f, r, pDf[k], pDr[k])) return true;
    return false;
}

// Judges by the squares next to the man and ignores pins, checks and en passant. A square without
// a Black man reports true, and so does a king, through the default case.
bool IsBlockedImpl(const TChessboard& b, int f, int r, bool bDeep) noexcept {
    const std::uint8_t* pB = b.m_board;
    const std::uint8_t c = pB[f + 8 * r];
    if (!IsBlackMan(c)) return true;
    switch (PieceKind(c)) {
    case FIG_KNIGHT:
        for (int k = 0; k < 8; ++k)
            if (FreeNeighbour(pB, f, r, kKnightDf[k], kKnightDr[k])) return false;
        return true;
    case FIG_PAWN: {
        if (r == 0) return true;
        const int s = f + 8 * r;
        if (pB[s - 8] == EMPTY) return false;
        if (f > 0 && IsWhiteMan(pB[s - 9])) return false;
        if (f < 7 && IsWhiteMan(pB[s - 7])) return false;
        return true;
    }
    case FIG_ROOK:
    case FIG_BISHOP:
    case FIG_QUEEN: {
        const std::uint8_t k = PieceKind(c);
        // A queen's kind passes this test and the bishop test below, so its straight and diagonal
        // neighbours are both examined.
        if (k & FIG_ROOK) {
            for (int d = 0; d < 4; ++d) {
                const int tf = f + kLineDf[d], tr = r + kLineDr[d];
                if (!IsFileRankOnBoard(tf, tr)) continue;
                const std::uint8_t n = pB[tf + 8 * tr];
                if (!IsBlackMan(n)) return false;
                // A Black rook or queen next door does not block for good if it can move away
                // itself: a rook on a8 beside one on b8 is not blocked while c8 is free. The inner
                // call passes false, so two neighbouring rooks cannot keep asking about each
                // other.
                if (bDeep && IsBlackLineSlider(n) && !IsBlockedImpl(b, tf, tr, false)) return false;
            }
        }
        if (k & FIG_BISHOP) {
            if (AnyFreeNeighbour(pB, f, r, kDiagDf, kDiagDr, 4)) return false;
        }
        return true;
    }
    default: return true;
    }
}

}  // namespace

// Pins are ignored for every man but the king, whose flight squares are tested against White's
// attacks. For sliders the adjacent squares are enough, since a slider that cannot enter one of
// them cannot pass beyond it.
bool CanBlackManMove(TChessboard& b, int f, int r) noexcept {
    const std::uint8_t* pB = b.m_board;
    const int s = f + 8 * r;
    const std::uint8_t c = pB[s];
    if (!IsBlackMan(c)) return false;
    static constexpr int aAllDf[8] = {0, -1, 1, 0, -1, 1, -1, 1};
    static constexpr int aAllDr[8] = {-1, -1, -1, 1, 1, 1, 0, 0};
    switch (PieceKind(c)) {
    case FIG_KING: return BlackKingHasFlightSquare(b, f, r);
    case FIG_PAWN:
        if (r == 0) return false;
        // An empty square ahead settles it; when that square is taken the double step is shut as
        // well, so it needs no test.
        if (pB[s - 8] == EMPTY) return true;
        if (f > 0 && IsWhiteMan(pB[s - 9])) return true;
        if (f < 7 && IsWhiteMan(pB[s - 7])) return true;
        // A Black pawn can take en passant only from rank index 3, beside a White pawn that has
        // just made its double step.
        if (r == 3) {
            if (f > 0 && pB[s - 1] == WHITE_PAWN && IsLastMoveDoubleStepTo(b, s - 1)) return true;
            if (f < 7 && pB[s + 1] == WHITE_PAWN && IsLastMoveDoubleStepTo(b, s + 1)) return true;
        }
        return false;
    case FIG_BISHOP: return AnyFreeNeighbour(pB, f, r, kDiagDf, kDiagDr, 4);
    case FIG_ROOK: return AnyFreeNeighbour(pB, f, r, kLineDf, kLineDr, 4);
    case FIG_QUEEN: return AnyFreeNeighbour(pB, f, r, aAllDf, aAllDr, 8);
    case FIG_KNIGHT:
        for (int k = 0; k < 8; ++k)
            if (FreeNeighbour(pB, f, r, kKnightDf[k], kKnightDr[k])) return true;
        return false;
    default: return false;
    }
}

// The deep form looks one step further, at a neighbouring rook or queen that could make way.
bool IsBlackManBlocked(const TChessboard& b, int f, int r) noexcept { return IsBlockedImpl(b, f, r, true); }

bool HasBlackExactlyOneLegalMove(TChessboard& b) noexcept {
    TMove aMoves[kMaxMovesPerNode];
    int nLegal = 0;
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackMan(b.m_board[s])) continue;
        const std::uint8_t n = GenerateBlackManMoves(b, s, aMoves);
        const bool bKing = b.m_board[s] == BLACK_KING;
        for (std::uint8_t i = 0; i < n; ++i) {
            TMove& move = aMoves[i];
            const int nDf = FileOf(move.m_to) - FileOf(move.m_from);
            // A king step changes the file by at most one, so a larger change marks castling.
            const bool bCastling = bKing && (nDf > 1 || nDf < -1);
            const bool bEnPassant =
                !bKing && PieceKind(b.m_board[s]) == FIG_PAWN && nDf != 0 && b.m_board[move.m_to] == EMPTY;
            bool bLegal;
            // Castling and en passant touch more squares than from and to, so they are played on a
            // copy, where a zero result counts as illegal. The byte copy still carries b's own
            // parent, so the link is set to b before the move.
            if (bCastling || bEnPassant) {
                TChessboard child = b;
                child.m_pParent = &b;
                bLegal = MakeBlackMove(child, move, 0) != 0;
            } else if (bKing) {
                bLegal = !IsAttackedByWhite(b, FileOf(move.m_to), RankOf(move.m_to));
            } else {
                bLegal = !BreaksBlackPin(b, move.m_from, move.m_to);
            }
            // Counting stops at the second move, which already decides the answer.
            if (bLegal && ++nLegal > 1) return false;
        }
    }
    // No move at all also gives false, so a caller cannot tell mate or stalemate from several
    // moves by this result.
    return nLegal == 1;
}

}  // namespace tarnwick
