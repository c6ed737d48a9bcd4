/*
 * Writes pseudo-legal moves through templates on the colour, so both sides share one body and
 * differ in compile-time constants. ManMoves reads the man's code and hands over to a ray walk, a
 * leap table or the pawn and king routines. These take a write pointer and return its new
 * position, and the exported wrappers subtract the start to get a count. The tables are built at
 * compile time and keep sliders and leapers on the board without edge tests while walking.
 * IsMovePseudoLegal goes the other way, checking one given move against the board without
 * generating a list.
 */
#include "core/movegen.h"

#include <array>

#include "core/attacks.h"
#include "core/evasions.h"
#include "core/legal_filters.h"

namespace tarnwick {

namespace {

// Squares from each square to the edge along the eight directions, in the order of
// kRayStep: up, down, right, left (rook), then +9, +7, -7, -9 (bishop).
inline constexpr std::array<int, 8> kRayStep = {8, -8, 1, -1, 9, 7, -7, -9};
// A diagonal ray ends at the nearer of its two edges, hence the minimum. From square 12 (file 4,
// rank 1) the lengths are 6, 1, 3, 4 for the straight rays and 3, 4, 1, 1 for the diagonals. The
// entries must stay in the order of kRayStep, because SliderMoves uses one index for both tables.
inline constexpr auto kRayLength = [] {
    std::array<std::array<std::uint8_t, 8>, 64> a{};
    for (int sq = 0; sq < 64; ++sq) {
        const int f = sq & 7, r = sq >> 3;
        const int nUp = 7 - r, nDown = r, nLeft = f, nRight = 7 - f;
        auto m = [](int x, int y) { return std::uint8_t(x < y ? x : y); };
        a[std::size_t(sq)] = {std::uint8_t(nUp), std::uint8_t(nDown), std::uint8_t(nRight), std::uint8_t(nLeft),
                              m(nUp, nRight),    m(nUp, nLeft),       m(nDown, nRight),    m(nDown, nLeft)};
    }
    return a;
}();

// The pointer is taken by reference and stepped on, so successive calls append. There is no bounds
// check; the caller's array must have room.
inline void Put(TMove*& pOut, int nFrom, int nTo, int nPromotion = 0) noexcept {
    pOut->m_from = std::uint8_t(nFrom);
    pOut->m_to = std::uint8_t(nTo);
    pOut->m_promotion = std::uint8_t(nPromotion);
    ++pOut;
}

inline void PutPromotions(TMove*& pOut, int nFrom, int nTo) noexcept {
    Put(pOut, nFrom, nTo, FIG_QUEEN);
    Put(pOut, nFrom, nTo, FIG_ROOK);
    Put(pOut, nFrom, nTo, FIG_BISHOP);
    Put(pOut, nFrom, nTo, FIG_KNIGHT);
}

// An empty square is neither own nor enemy, so "not own" in LeaperMoves covers both quiet steps
// and captures.
template <bool bWhite>
constexpr bool IsOwn(std::uint8_t c) noexcept {
    return (c & (bWhite ? FIG_WHITE : FIG_BLACK)) != 0;
}
template <bool bWhite>
constexpr bool IsEnemy(std::uint8_t c) noexcept {
    return (c & (bWhite ? FIG_BLACK : FIG_WHITE)) != 0;
}

// Rays nFirst..nLast of kRayStep.
template <bool bWhite, int nFirst, int nLast>
TMove* SliderMoves(const TChessboard& b, int nSq, TMove* pOut) noexcept {
    const auto& aLen = kRayLength[std::size_t(nSq)];
    for (int d = nFirst; d <= nLast; ++d) {
        const int nStep = kRayStep[std::size_t(d)];
        int s = nSq;
        // The stored length bounds the walk, so no file wrap can occur: from square 31 on the
        // right edge the +9 ray has length 0 and never reaches square 40.
        for (int n = aLen[std::size_t(d)]; n > 0; --n) {
            s += nStep;
            const std::uint8_t c = b.m_board[s];
            if (c == EMPTY) {
                Put(pOut, nSq, s);
                continue;
            }
            // An enemy man is taken and ends the ray; an own man ends it without a move. The enemy
            // king is a target like any other man.
            if (IsEnemy<bWhite>(c)) Put(pOut, nSq, s);
            break;
        }
    }
    return pOut;
}

// The on-board targets of a leaper from each square, in the generators' step order.
struct TLeaps {
    // Only the first m_aCount entries of a row are targets. The rest stay 0, which is also a real
    // square, so a reader must go by the count.
    std::array<std::array<std::uint8_t, 8>, 64> m_aTo{};
    std::array<std::uint8_t, 64> m_aCount{};
};
// File and rank are tested separately, so a step off one side cannot reappear on the other. For a
// knight on square 0 only the steps (1, 2) and (2, 1) survive, giving targets 17 and 10 and a
// count of 2.
template <std::size_t N>
constexpr TLeaps MakeLeaps(const int (&aDf)[N], const int (&aDr)[N]) {
    TLeaps t{};
    for (int sq = 0; sq < 64; ++sq)
        for (std::size_t k = 0; k < N; ++k) {
            const int tf = FileOf(sq) + aDf[k], tr = RankOf(sq) + aDr[k];
            if (IsFileRankOnBoard(tf, tr)) t.m_aTo[std::size_t(sq)][t.m_aCount[std::size_t(sq)]++] = std::uint8_t(tf + 8 * tr);
        }
    return t;
}
// Entry k of the file array pairs with entry k of the rank array. Their order is the order in
// which moves are written, so reordering them reorders the move lists.
inline constexpr int kKnightDf[8] = {-1, -1, -2, -2, 1, 1, 2, 2};
inline constexpr int kKnightDr[8] = {-2, 2, -1, 1, -2, 2, -1, 1};
inline constexpr int kKingDf[8] = {0, -1, 1, 0, -1, 1, -1, 1};
inline constexpr int kKingDr[8] = {-1, -1, -1, 1, 1, 1, 0, 0};
inline constexpr TLeaps kKnightLeaps = MakeLeaps(kKnightDf, kKnightDr);
inline constexpr TLeaps kKingLeaps = MakeLeaps(kKingDf, kKingDr);

template <bool bWhite>
inline TMove* LeaperMoves(const TChessboard& b, int nFrom, const TLeaps& leaps, TMove* pOut) noexcept {
    const auto& aTo = leaps.m_aTo[std::size_t(nFrom)];
    for (int k = 0, n = leaps.m_aCount[std::size_t(nFrom)]; k < n; ++k)
        if (!IsOwn<bWhite>(b.m_board[aTo[std::size_t(k)]])) Put(pOut, nFrom, aTo[std::size_t(k)]);
    return pOut;
}

template <bool bWhite>
TMove* KnightMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    return LeaperMoves<bWhite>(b, f + 8 * r, kKnightLeaps, pOut);
}

template <bool bWhite>
TMove* KingMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    const int nFrom = f + 8 * r;
    pOut = LeaperMoves<bWhite>(b, nFrom, kKingLeaps, pOut);

    // Castling: only for the king on its home square and not in check.
    constexpr int nHome = bWhite ? 4 : 60;
    constexpr std::uint8_t ucKing = bWhite ? WHITE_KING : BLACK_KING;
    constexpr std::uint8_t ucRook = bWhite ? WHITE_ROOK : BLACK_ROOK;
    if (nFrom != nHome || b.m_board[nHome] != ucKing) return pOut;
    // Castling goes on only with bit 0x80 set in the king's check byte; with the bit clear the
    // list ends after the plain steps.
    if (((bWhite ? b.m_cWhiteKingCheck : b.m_cBlackKingCheck) & 0x80) == 0) return pOut;
    auto attacked = [&b](int nSq) {
        if constexpr (bWhite)
            return IsAttackedByBlack(b, FileOf(nSq), RankOf(nSq));
        else
            return IsAttackedByWhite(b, FileOf(nSq), RankOf(nSq));
    };
    const std::uint8_t* pB = b.m_board;
    // The board reads come first and the attack tests last, so the costlier tests run only when
    // rook and path already fit. For White the path is squares 5 and 6 with the rook on 7, and the
    // move is stored as the king going from 4 to 6.
    if (pB[nHome + 3] == ucRook && pB[nHome + 1] == EMPTY && pB[nHome + 2] == EMPTY &&
        AreKingAndRookUnmovedOnLine(b, nHome, nHome + 3) && !attacked(nHome + 1) && !attacked(nHome + 2))
        Put(pOut, nHome, nHome + 2);
    // Three squares must be empty here but only two are tested for attack, since the king does not
    // cross the one next to the rook. For White, squares 3, 2 and 1 must be empty, while an attack
    // on square 1 does no harm.
    if (pB[nHome - 4] == ucRook && pB[nHome - 1] == EMPTY && pB[nHome - 2] == EMPTY && pB[nHome - 3] == EMPTY &&
        AreKingAndRookUnmovedOnLine(b, nHome, nHome - 4) && !attacked(nHome - 1) && !attacked(nHome - 2))
        Put(pOut, nHome, nHome - 2);
    return pOut;
}

// Pawn moves when the own king is not in check (for Black always: its list is filtered later).
template <bool bWhite>
TMove* PawnMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    constexpr int nFwd = bWhite ? 8 : -8;
    constexpr int nLastFromRank = bWhite ? 6 : 1;  // a move from here promotes
    constexpr int nStartRank = bWhite ? 1 : 6;
    constexpr int nEnPassantRank = bWhite ? 4 : 3;
    constexpr std::uint8_t ucEnemyPawn = bWhite ? BLACK_PAWN : WHITE_PAWN;
    const int nFrom = f + 8 * r;
    const std::uint8_t* pB = b.m_board;

    // The pawn needs a rank ahead of it: for White on rank index 7 this would be square 64 or
    // more.
    const int nAhead = nFrom + nFwd;
    if (pB[nAhead] == EMPTY) {
        if (r == nLastFromRank) {
            PutPromotions(pOut, nFrom, nAhead);
        } else {
            Put(pOut, nFrom, nAhead);
            // Nested under the single push, so a man directly ahead blocks the double step as
            // well. A White pawn on 12 needs both 20 and 28 empty.
            if (r == nStartRank && pB[nAhead + nFwd] == EMPTY) Put(pOut, nFrom, nAhead + nFwd);
        }
    }
    for (int nSide : {-1, 1}) {
        const int tf = f + nSide;
        // Without the file test a White pawn on square 24 at the left edge would look at square
        // 31, on the far side of the board.
        if (tf < 0 || tf > 7) continue;
        const int nTo = nAhead + nSide;
        if (IsEnemy<bWhite>(pB[nTo])) {
            if (r == nLastFromRank)
                PutPromotions(pOut, nFrom, nTo);
            else
                Put(pOut, nFrom, nTo);
        }
    }
    // The last move is read only on a node with a parent; a root node therefore yields no en
    // passant.
    if (r == nEnPassantRank && b.m_pParent) {
        for (int nSide : {-1, 1}) {
            const int tf = f + nSide;
            if (tf < 0 || tf > 7) continue;
            const int nBeside = nFrom + nSide;
            // The from-square proves the double step. With a White pawn on 36 and a Black pawn on
            // 35, the last move must be 51 to 35, as 35 + 16 = 51; the capture then lands on 43.
            if (pB[nBeside] == ucEnemyPawn && b.m_lastMove.m_to == nBeside &&
                b.m_lastMove.m_from == nBeside + 2 * nFwd)
                Put(pOut, nFrom, nBeside + nFwd);
        }
    }
    return pOut;
}

template <bool bWhite>
TMove* ManMoves(TChessboard& b, int nSq, TMove* pOut) noexcept {
    const std::uint8_t c = b.m_board[nSq];
    const int f = FileOf(nSq), r = RankOf(nSq);
    constexpr std::uint8_t ucColour = bWhite ? FIG_WHITE : FIG_BLACK;
    // The whole code is compared, not just its kind, so a man carrying an additional mark bit
    // matches no case and gets no moves.
    switch (c) {
    case ucColour | FIG_KING: return KingMoves<bWhite>(b, f, r, pOut);
    case ucColour | FIG_PAWN:
        if constexpr (bWhite) {
            // The evasion generator returns a count, which is added to the start to give the end
            // pointer the callers expect.
            if (b.IsWhiteInCheck()) return pOut + GenerateWhitePawnEvasions(b, f, r, pOut);
        }
        return PawnMoves<bWhite>(b, f, r, pOut);
    case ucColour | FIG_KNIGHT: return KnightMoves<bWhite>(b, f, r, pOut);
    case ucColour | FIG_BISHOP: return SliderMoves<bWhite, 4, 7>(b, nSq, pOut);
    case ucColour | FIG_ROOK: return SliderMoves<bWhite, 0, 3>(b, nSq, pOut);
    case ucColour | FIG_QUEEN: return SliderMoves<bWhite, 0, 7>(b, nSq, pOut);
    default: return pOut;
    }
}

}  // namespace

std::uint8_t GenerateWhiteManMoves(TChessboard& b, int nSq, TMove* pOut) noexcept {
    return std::uint8_t(ManMoves<true>(b, nSq, pOut) - pOut);
}
std::uint8_t GenerateBlackManMoves(TChessboard& b, int nSq, TMove* pOut) noexcept {
    return std::uint8_t(ManMoves<false>(b, nSq, pOut) - pOut);
}
std::uint8_t GenerateWhiteKingMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    return std::uint8_t(KingMoves<true>(b, f, r, pOut) - pOut);
}
std::uint8_t GenerateBlackKingMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    return std::uint8_t(KingMoves<false>(b, f, r, pOut) - pOut);
}
std::uint8_t GenerateWhitePawnMoves(TChessboard& b, int f, int r, TMove* pOut) noexcept {
    if (b.IsWhiteInCheck()) return GenerateWhitePawnEvasions(b, f, r, pOut);
    return std::uint8_t(PawnMoves<true>(b, f, r, pOut) - pOut);
}
std::uint8_t GenerateBlackPawnMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    return std::uint8_t(PawnMoves<false>(b, f, r, pOut) - pOut);
}
std::uint8_t GenerateWhiteKnightMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    return std::uint8_t(KnightMoves<true>(b, f, r, pOut) - pOut);
}
std::uint8_t GenerateBlackKnightMoves(const TChessboard& b, int f, int r, TMove* pOut) noexcept {
    return std::uint8_t(KnightMoves<false>(b, f, r, pOut) - pOut);
}
std::uint8_t GenerateWhiteBishopMoves(const TChessboard& b, int nSq, TMove* pOut) noexcept {
    return std::uint8_t(SliderMoves<true, 4, 7>(b, nSq, pOut) - pOut);
}
std::uint8_t GenerateBlackBishopMoves(const TChessboard& b, int nSq, TMove* pOut) noexcept {
    return std::uint8_t(SliderMoves<false, 4, 7>(b, nSq, pOut) - pOut);
}
std::uint8_t GenerateWhiteRookMoves(const TChessboard& b, int nSq, TMove* pOut) noexcept {
    return std::uint8_t(SliderMoves<true, 0, 3>(b, nSq, pOut) - pOut);
}
std::uint8_t GenerateBlackRookMoves(const TChessboard& b, int nSq, TMove* pOut) noexcept {
    return std::uint8_t(SliderMoves<false, 0, 3>(b, nSq, pOut) - pOut);
}

bool GenerateNextWhiteManMoves(TChessboard& b, TMove* pOut, std::uint8_t* pCount, std::uint8_t* pCursor) noexcept {
    // The evasions are added to the count here, whereas the other path overwrites it, so the
    // caller must set it beforehand. The cursor does not move, and a second call in check would
    // add the same evasions again.
    if (b.IsWhiteInCheck()) {
        *pCount = std::uint8_t(*pCount + GenerateWhiteCheckEvasions(b, pOut));
        // False does not mean nothing was written: after a check the caller still has to look at
        // the count.
        return false;
    }
    for (int s = *pCursor; s < 64; ++s) {
        if (!IsWhiteMan(b.m_board[s])) continue;
        // Each batch starts at pOut again, so the moves of one man must be used or copied before
        // the next call. A man without moves is passed over.
        const std::uint8_t n = std::uint8_t(ManMoves<true>(b, s, pOut) - pOut);
        if (n) {
            *pCount = n;
            *pCursor = std::uint8_t(s + 1);
            return true;
        }
    }
    return false;
}

std::uint8_t GenerateLegalBlackMoves(TChessboard& b, TMove* pOut) noexcept {
    std::uint8_t n;
    if (b.IsBlackInCheck()) {
        n = GenerateBlackCheckEvasions(b, pOut);
    } else {
        TMove* p = pOut;
        // Clearing the lowest set bit each time visits the squares in ascending order; bits 2 and
        // 4 give square 2, then 4.
        for (std::uint64_t u = SquaresWithColour(b.m_board, FIG_BLACK); u != 0; u &= u - 1)
            p = ManMoves<false>(b, __builtin_ctzll(u), p);
        // The pass is stored as the king moving onto its own square. In check it is not added.
        if (b.OneColorPlayState() != 0) {
            const int k = b.BlackKingSquare();
            Put(p, k, k);
        }
        n = std::uint8_t(p - pOut);
    }
    return FilterLegalBlackMoves(b, pOut, n);
}

bool IsMovePseudoLegal(const TChessboard& b, const TMove* pMove) noexcept {
    const int nFrom = pMove->m_from, nTo = pMove->m_to;
    // Equal squares mean a pass, whatever the square, so this comes before the board is read.
    if (nFrom == nTo) return b.OneColorPlayState() != 0;
    if (!IsOnBoard(nFrom) || !IsOnBoard(nTo)) return false;
    const std::uint8_t c = b.m_board[nFrom];
    const int ff = FileOf(nFrom), fr = RankOf(nFrom), tf = FileOf(nTo), tr = RankOf(nTo);
    const int nDf = tf - ff, nDr = tr - fr;
    const int nAdf = nDf < 0 ? -nDf : nDf, nAdr = nDr < 0 ? -nDr : nDr;
    const std::uint8_t* pB = b.m_board;

    switch (PieceKind(c)) {
    case FIG_KING: {
        // The zero step was dealt with above, so this leaves the eight neighbours.
        if (nAdf <= 1 && nAdr <= 1) return true;
        const bool bWhite = c == WHITE_KING;
        const int nHome = bWhite ? 4 : 60;
        const std::uint8_t ucRook = bWhite ? WHITE_ROOK : BLACK_ROOK;
        if (nFrom != nHome || nDr != 0) return false;
        // Looser than KingMoves: only the rook and the empty path are tested here, not check,
        // attacked squares or whether king and rook have moved.
        if (nTo == nHome + 2) return pB[nHome + 3] == ucRook && !pB[nHome + 1] && !pB[nHome + 2];
        if (nTo == nHome - 2) return pB[nHome - 4] == ucRook && !pB[nHome - 1] && !pB[nHome - 2] && !pB[nHome - 3];
        return false;
    }
    case FIG_PAWN: {
        // Refusing both end ranks also keeps the square one step ahead on the board for the reads
        // below.
        if (fr == 0 || fr == 7 || nAdf > 1) return false;
        const bool bWhite = IsWhiteMan(c);
        const int nFwd = bWhite ? 1 : -1;
        if (nDf == 0) {
            if (nDr == nFwd) return pB[nTo] == EMPTY;
            return nDr == 2 * nFwd && fr == (bWhite ? 1 : 6) && pB[nFrom + 8 * nFwd] == EMPTY && pB[nTo] == EMPTY;
        }
        if (nDr != nFwd) return false;
        if (pB[nTo] != EMPTY) return true;
        // En passant: the enemy pawn beside has just double-stepped past the target.
        const int nBeside = nTo - 8 * nFwd;
        // The pawn to be taken stands one rank behind the target: a White move from 36 to 43 looks
        // at 43 - 8 = 35.
        return fr == (bWhite ? 4 : 3) && pB[nBeside] == (bWhite ? BLACK_PAWN : WHITE_PAWN) &&
               IsLastMoveDoubleStepTo(b, nBeside);
    }
    // The product is 2 only for one step by two.
    case FIG_KNIGHT: return nAdf * nAdr == 2;
    case FIG_BISHOP:
    case FIG_ROOK:
    case FIG_QUEEN: {
        const bool bDiagonal = nAdf == nAdr, bStraight = nDf == 0 || nDr == 0;
        const std::uint8_t k = PieceKind(c);
        // A diagonal needs the bishop bit in the man's kind and a straight line the rook bit. This
        // test must stay ahead of the walk: off a common line the loop would step past nTo without
        // meeting it.
        if (!((bDiagonal && (k & FIG_BISHOP)) || (bStraight && (k & FIG_ROOK)))) return false;
        // The signs of the differences give the step: from 0 to 27 it is 8 + 1 = 9, from 7 to 4 it
        // is -1. The target square itself is not tested for a man.
        const int nStep = ((nDr > 0) - (nDr < 0)) * 8 + ((nDf > 0) - (nDf < 0));
        for (int s = nFrom + nStep; s != nTo; s += nStep)
            if (pB[s]) return false;
        return true;
    }
    default: return false;
    }
}

}  // namespace tarnwick
