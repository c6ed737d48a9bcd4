#include "core/mate_tests.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/safe_moves.h"

namespace tarnwick {

using geom::SharesDiagonal;
using geom::SharesFileOrRank;
using geom::SharesLine;

namespace {

// Makes the move on a fresh child of b; false when MakeWhiteMove refuses it.
inline bool MakeWhiteChild(TChessboard& b, TChessboard& child, const TMove& move) noexcept {
    CopyChild(child, b);
    TMove m = move;
    m.m_score = 0;
    return MakeWhiteMove(child, m) != 0;
}

bool CopyTestMates(TChessboard& b, const TMove& move) noexcept {
    TChessboard child;
    if (!MakeWhiteChild(b, child, move)) return false;
    return child.IsBlackInCheck() && !CanBlackDefendCheck(child);
}

// The square the emptied square nFrom uncovers: walking from the Black king through nFrom, the
// first man, when it is a White slider of that line and the line kind is one bLine / bDiagonal
// allows. Otherwise -1.
bool UncoversSlider(const TChessboard& b, int nFrom, bool bLine, bool bDiagonal) noexcept {
    const int K = b.BlackKingSquare();
    if (!SharesLine(K, nFrom)) return false;
    const bool bIsDiagonal = SharesDiagonal(K, nFrom);
    if (bIsDiagonal ? !bDiagonal : !bLine) return false;
    const int q = geom::FirstManOnRay(b.m_board, K, Sign(FileOf(nFrom) - FileOf(K)), Sign(RankOf(nFrom) - RankOf(K)));
    if (q < 0) return false;
    return bIsDiagonal ? IsWhiteDiagonalSlider(b.m_board[q]) : IsWhiteLineSlider(b.m_board[q]);
}

// The in-place test of a quiet checking move of a rook, bishop or knight (see the header).
bool InPlaceMates(TChessboard& b, int nFrom, int nTo, std::uint8_t* pSlots, int nSlots, bool bLine,
                  bool bDiagonal) noexcept {
    // The move is made on the node's own board: a square off it would overwrite the node.
    assert(IsOnBoard(nFrom) && IsOnBoard(nTo));
    if (b.m_board[nTo]) return CopyTestMates(b, MakeMove(nFrom, nTo));
    const int W = b.WhiteKingSquare();
    if (SharesLine(W, nFrom)) {
        const bool bStays = SharesLine(W, nTo) && geom::StepTowards(W, nFrom) == geom::StepTowards(W, nTo);
        if (!bStays && IsPinnedToWhiteKing(b, FileOf(nFrom), RankOf(nFrom))) return false;
    }
    const std::uint8_t ucCode = b.m_board[nFrom];
    const std::uint8_t ucCheck = b.m_cBlackKingCheck;
    int nSlot = -1;
    if (b.m_bWhitePieceSquaresValid)
        for (int i = 0; i < nSlots; ++i)
            if (pSlots[i] == nFrom) nSlot = i;
    b.m_board[nFrom] = EMPTY;
    b.m_board[nTo] = ucCode;
    if (nSlot >= 0) pSlots[nSlot] = std::uint8_t(nTo);
    b.m_cBlackKingCheck = UncoversSlider(b, nFrom, bLine, bDiagonal) ? CHECK_DOUBLE : std::uint8_t(nTo);
    const bool bMates = !CanBlackDefendCheck(b);
    b.m_cBlackKingCheck = ucCheck;
    if (nSlot >= 0) pSlots[nSlot] = std::uint8_t(nFrom);
    b.m_board[nTo] = EMPTY;
    b.m_board[nFrom] = ucCode;
    return bMates;
}

// The man on nSq attacks nTarget on this board.
bool AttacksFrom(const std::uint8_t* pB, int nSq, int nTarget) noexcept {
    const std::uint8_t c = pB[nSq];
    const int nDf = FileOf(nTarget) - FileOf(nSq), nDr = RankOf(nTarget) - RankOf(nSq);
    switch (PieceKind(c)) {
    case FIG_PAWN: return (nDf == 1 || nDf == -1) && nDr == (IsWhiteMan(c) ? 1 : -1);
    case FIG_KNIGHT: return nDf * nDr == 2 || nDf * nDr == -2;
    case FIG_KING: return false;  // a king never checks
    default: {
        const bool bStraight = (nDf == 0) != (nDr == 0), bDiagonal = nDf != 0 && (nDf == nDr || nDf == -nDr);
        if (!((bStraight && (c & FIG_ROOK)) || (bDiagonal && (c & FIG_BISHOP)))) return false;
        return geom::IsClear(pB, nSq, nTarget);
    }
    }
}

// The first man from nSq along its line through nVia on the board with the occupied squares
// uOccupied, when it is a slider of that line of the side bWhiteMen: its square, else -1.
template <bool bWhiteMen>
int SliderSeenAlong(const std::uint8_t* pB, std::uint64_t uOccupied, int nSq, int nVia) noexcept {
    const int d = detail::kSetDirection[std::size_t(64 * nSq + nVia)];
    if (d < 0) return -1;
    const int s = detail::NearestOnRay(detail::kSetRays[std::size_t(d)][std::size_t(nSq)], uOccupied, d);
    if (s < 0) return -1;
    const bool bDiagonal = (d & 2) != 0;
    if constexpr (bWhiteMen)
        return (bDiagonal ? IsWhiteDiagonalSlider(pB[s]) : IsWhiteLineSlider(pB[s])) ? s : -1;
    else
        return (bDiagonal ? IsBlackDiagonalSlider(pB[s]) : IsBlackLineSlider(pB[s])) ? s : -1;
}

// The man on nSq attacks nTarget on the board with the occupied squares uOccupied.
bool AttacksFromAmong(const std::uint8_t* pB, std::uint64_t uOccupied, int nSq, int nTarget) noexcept {
    const std::uint8_t c = pB[nSq];
    switch (PieceKind(c)) {
    case FIG_PAWN:
    case FIG_KNIGHT:
    case FIG_KING: return AttacksFrom(pB, nSq, nTarget);
    default: {
        const int d = detail::kSetDirection[std::size_t(64 * nSq + nTarget)];
        if (d < 0 || !(c & ((d & 2) ? FIG_BISHOP : FIG_ROOK))) return false;
        return detail::NearestOnRay(detail::kSetRays[std::size_t(d)][std::size_t(nSq)], uOccupied, d) == nTarget;
    }
    }
}

// The copy test without the copy, for the moves whose make-move in plain chess changes only the
// two squares of the move and the fields below: the move is written on the node for one
// CanBlackDefendCheck call and taken back. Plain chess only (no active heuristic, no one-colour
// mode: their make-move hooks may refuse a move), White not in check; castling, en passant, pawn
// double steps (they open en passant for the defence, which reads the line) and promotions are
// left to the copy test. -1 for those, else 1 when the move mates, 0 when not. uCovered: squares
// next to the Black king that the move is known to leave attacked (with the king lifted);
// sets: the node's board sets.
int MatesInPlace(TChessboard& b, const TMove& m, std::uint64_t uCovered, const TBoardSets& sets) noexcept {
    if (b.Heur != 0 || b.OneColorPlayState() != 0 || b.IsWhiteInCheck() || m.PromotionKind() != 0) return -1;
    const int f = m.m_from, t = m.m_to;
    if (f >= 64 || t >= 64 || f == t) return -1;
    std::uint8_t* pB = b.m_board;
    const std::uint8_t ucMover = pB[f], ucTaken = pB[t];
    if (!IsWhiteMan(ucMover) || IsWhiteMan(ucTaken) || ucTaken == BLACK_KING) return -1;
    const std::uint8_t k = PieceKind(ucMover);
    if (k == FIG_PAWN && (RankOf(t) == 7 || t - f == 16 || (ucTaken == EMPTY && FileOf(t) != FileOf(f)))) return -1;
    if (k == FIG_KING && f == 4 && (t == 6 || t == 2)) return -1;

    // What the test may change: the king and check bytes, the counters and White's cached squares.
    constexpr std::size_t kFrom = offsetof(TChessboard, m_cWhiteKingFile);
    constexpr std::size_t kTo = offsetof(TChessboard, m_bWhitePieceSquaresValid) + 1;
    std::uint8_t aSaved[kTo - kFrom];
    std::uint8_t* pFields = reinterpret_cast<std::uint8_t*>(&b) + kFrom;
    std::memcpy(aSaved, pFields, sizeof(aSaved));
    const TMove lastMove = b.m_lastMove;

    pB[t] = ucMover;
    pB[f] = EMPTY;
    int nResult = 0;
    const std::uint64_t uFrom = std::uint64_t(1) << f, uTo = std::uint64_t(1) << t;
    const std::uint64_t uAfter = (sets.m_uOccupied & ~uFrom) | uTo;
    const bool bLegal = k == FIG_KING ? !IsAttackedByBlack(b, FileOf(t), RankOf(t))
                                      : SliderSeenAlong<false>(pB, uAfter, b.WhiteKingSquare(), f) < 0;
    if (bLegal) {
        switch (k) {
        case FIG_KING:
            b.m_cWhiteKingFile = std::int8_t(FileOf(t));
            b.m_cWhiteKingRank = std::int8_t(RankOf(t));
            break;
        case FIG_QUEEN: b.m_whiteQueenSquare = std::uint8_t(t); break;
        case FIG_ROOK:
        case FIG_BISHOP:
        case FIG_KNIGHT: {
            std::uint8_t* pSlots = k == FIG_ROOK     ? b.m_whiteRookSquares
                                   : k == FIG_BISHOP ? b.m_whiteBishopSquares
                                                     : b.m_whiteKnightSquares;
            pSlots[pSlots[0] == f ? 0 : 1] = std::uint8_t(t);
            break;
        }
        default: break;
        }
        UncountTakenBlackMan(b, ucTaken);
        b.m_lastMove = m;
        b.m_lastMove.m_score = 0;
        const int K = b.BlackKingSquare();
        const int nDirect = AttacksFromAmong(pB, uAfter, t, K) ? t : -1;
        const int nUncovered = SliderSeenAlong<true>(pB, uAfter, K, f);
        if (nDirect >= 0 || nUncovered >= 0) {
            b.m_cBlackKingCheck = nDirect >= 0 && nUncovered >= 0 && nDirect != nUncovered ? CHECK_DOUBLE
                                  : nDirect >= 0                                          ? std::uint8_t(nDirect)
                                                                                          : std::uint8_t(nUncovered);
            const TBoardSets after{uAfter, sets.m_uBlack & ~uTo,
                                   k == FIG_PAWN ? (sets.m_uWhitePawns & ~uFrom) | uTo : sets.m_uWhitePawns};
            nResult = CanBlackDefendCheckKnowingAttacked(b, uCovered, after) ? 0 : 1;
        }
        b.m_lastMove = lastMove;
        std::memcpy(pFields, aSaved, sizeof(aSaved));
    }
    pB[f] = ucMover;
    pB[t] = ucTaken;
    return nResult;
}

// The pre-tests of the mate-in-one test. Returns false when no mate in one is possible; otherwise
// *pAllMen tells whether every man must be examined (false: pawns only).
//
// Only the forms that are sound are kept. With king and pawns alone, or with one knight, White has
// no slider, so no move discovers check; a pawn's check covers no square next to the Black king
// and a knight's check one, so a mate needs S = 0 (pawns) or S <= 1 (knight). The rules for one
// rook (false when S > 2) and one bishop (false when S > 2, pawns only when S = 2 and the squares
// are no pair) lose real mates: a rook taking a man next to the king covers two squares along its
// new file and one behind the king (Kd6, Ra4, Pa3 b2 d2 g2 g3 h4 / Kc4, Pb4 d3: Rxb4 mate with
// S = 3), and a king step can uncover the bishop (Kc6, Bb7 / Ke4 ...: Kd6 mate with S = 2). With a
// rook or a bishop every man is examined.
bool PassesMateInOnePreTests(const TChessboard& b, bool* pAllMen) noexcept {
    *pAllMen = true;
    if (b.m_nWhiteQueens || (b.m_shPositionTraits & 0x20) || !b.m_bWhitePieceSquaresValid) return true;
    const int nPieces = b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
    if (nPieces > 1 || b.m_nWhiteRooks || b.m_nWhiteBishops) return true;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    if (kf == 0 || kf == 7 || kr == 0 || kr == 7) return true;
    for (int s = 48; s < 56; ++s)
        if (b.m_board[s] == WHITE_PAWN) return true;
    std::uint8_t ucPair = 0, ucRow = 0;
    const int S = ComputeBlackKingFlightMap(b, &ucPair, &ucRow);
    if (nPieces == 0) return S == 0;
    // One knight.
    if (S > 3) return false;
    if (S == 3) {
        if (!ucRow) return false;
        *pAllMen = false;
    }
    return true;
}

// The Black king's flights: the squares next to it without a Black man that White does not attack
// with the king lifted off the board. Every one of them must be covered after a mating move. They
// are found together, as a set, when the first candidate asks, with the occupied squares of the
// node that the flight test reads.
class TFlights {
public:
    explicit TFlights(TChessboard& b) noexcept : m_b(b) {}
    // The flights, one bit per square.
    [[nodiscard]] std::uint64_t Squares() noexcept {
        if (!m_bKnown) Find();
        return m_uFlights;
    }
    // The occupied squares of the node, the Black king's included (valid once Squares was asked).
    [[nodiscard]] std::uint64_t Occupied() const noexcept { return m_sets.m_uOccupied; }
    // All the node's board sets (likewise).
    [[nodiscard]] const TBoardSets& Sets() const noexcept { return m_sets; }
    // Where a reader of the whole board writes the node's sets before the flights are asked for,
    // so that they are not read a second time.
    [[nodiscard]] TBoardSets* SetsToBeGiven() noexcept {
        m_bSetsGiven = true;
        return &m_sets;
    }

private:
    void Find() noexcept {
        m_bKnown = true;
        const int K = m_b.BlackKingSquare();
        if (!m_bSetsGiven) m_sets = ReadBoardSets(m_b.m_board);
        const std::uint64_t uField = detail::kSetKingRing[std::size_t(K)] & ~m_sets.m_uBlack;
        m_uFlights = uField & ~WhiteAttacksAmong(m_b, uField, m_sets.m_uOccupied & ~(std::uint64_t(1) << K), m_sets.m_uWhitePawns);
    }

    TChessboard& m_b;
    std::uint64_t m_uFlights = 0;
    TBoardSets m_sets{};
    bool m_bKnown = false;
    bool m_bSetsGiven = false;
};

// The squares that a queen on a square covers along its lines alone, as if the board were empty.
inline constexpr auto kSetQueenRays = [] {
    std::array<std::uint64_t, 64> a{};
    for (std::size_t sq = 0; sq < 64; ++sq) a[sq] = detail::kSetStraightRays[sq] | detail::kSetDiagonalRays[sq];
    return a;
}();

// The squares next to nTo that a man of kind k placed there covers along its lines alone, as if
// the board were empty: the flight test's first, coarse reach.
inline std::uint64_t LineReach(std::uint8_t k, int nTo) noexcept {
    switch (k) {
    case FIG_PAWN: {
        const std::uint64_t uTo = std::uint64_t(1) << nTo;
        return ((uTo & ~detail::kSetFileH) << 9) | ((uTo & ~detail::kSetFileA) << 7);
    }
    case FIG_KNIGHT: return detail::kSetKnightJumps[std::size_t(nTo)];
    case FIG_KING: return detail::kSetKingRing[std::size_t(nTo)];
    default:
        return ((k & FIG_ROOK) ? detail::kSetStraightRays[std::size_t(nTo)] : 0) |
               ((k & FIG_BISHOP) ? detail::kSetDiagonalRays[std::size_t(nTo)] : 0);
    }
}

// LineReach of a knight, bishop, rook or queen (code c) as a table by square; null for a king or a
// pawn.
inline const std::uint64_t* PieceReachTable(std::uint8_t c) noexcept {
    switch (PieceKind(c)) {
    case FIG_KNIGHT: return detail::kSetKnightJumps.data();
    case FIG_BISHOP: return detail::kSetDiagonalRays.data();
    case FIG_ROOK: return detail::kSetStraightRays.data();
    case FIG_QUEEN: return kSetQueenRays.data();
    default: return nullptr;
    }
}

// The flights a move from nFrom can leave covered only from its square of arrival: those off the
// lines through nFrom (a vacated square uncovers lines through it only).
inline std::uint64_t FlightsOffLinesOf(std::uint64_t uFlights, int nFrom) noexcept {
    return uFlights & ~kSetQueenRays[std::size_t(nFrom)];
}

// The man placed on nTo (ucPlaced) by the move from nFrom: the code the flight test judges, or 0
// for a move it does not judge (castling and en passant change two more squares; an unknown
// promotion kind).
inline std::uint8_t JudgedPlacedMan(const std::uint8_t* pB, const TMove& m) noexcept {
    const int nFrom = m.m_from, nTo = m.m_to;
    const std::uint8_t ucMover = pB[nFrom];
    const std::uint8_t k = PieceKind(ucMover);
    if (k == FIG_KING && (nTo - nFrom == 2 || nFrom - nTo == 2)) return 0;
    if (k == FIG_PAWN && pB[nTo] == EMPTY && FileOf(nFrom) != FileOf(nTo)) return 0;
    const std::uint8_t ucPromotion = m.PromotionKind();
    if (ucPromotion == 0) return ucMover;
    if (ucPromotion != FIG_QUEEN && ucPromotion != FIG_ROOK && ucPromotion != FIG_BISHOP && ucPromotion != FIG_KNIGHT)
        return 0;
    return std::uint8_t(FIG_WHITE | ucPromotion);
}

// The flight test past its coarse first stage (every flight off the lines of nFrom lies in
// LineReach of the placed man): a flight of uFlights is left unattacked by the move from nFrom to
// nTo that puts ucPlaced there, with the Black king on nKing lifted, read off the board as it
// stands before the move (uOccupied: its occupied squares; nFrom and nKing count as empty, nTo as
// holding ucPlaced). A move adds attacks only from the placed man and along a line from a flight
// through the vacated nFrom.
bool FlightLeftOpenPastLines(const std::uint8_t* pB, std::uint64_t uOccupied, int nFrom, int nTo, std::uint8_t ucPlaced,
                             int nKing, std::uint64_t uFlights) noexcept {
    const std::uint64_t uTo = std::uint64_t(1) << nTo;
    const std::uint64_t uLinesOfFrom = kSetQueenRays[std::size_t(nFrom)];
    const std::uint8_t k = PieceKind(ucPlaced);
    std::uint64_t uReach = LineReach(k, nTo);
    const std::uint64_t uAfter = (uOccupied & ~(std::uint64_t(1) << nFrom) & ~(std::uint64_t(1) << nKing)) | uTo;
    switch (k) {
    case FIG_QUEEN: uReach = detail::SliderReachAmong<true, true>(nTo, uAfter, uFlights); break;
    case FIG_ROOK: uReach = detail::SliderReachAmong<true, false>(nTo, uAfter, uFlights); break;
    case FIG_BISHOP: uReach = detail::SliderReachAmong<false, true>(nTo, uAfter, uFlights); break;
    default: break;
    }
    const std::uint64_t uOpen = uFlights & ~uReach;
    if (uOpen & ~uLinesOfFrom) return true;
    // A flight behind the vacated square on one of its lines is covered by the first man beyond,
    // when that is a White slider of the line.
    for (std::uint64_t u = uOpen; u; u &= u - 1) {
        const int q = __builtin_ctzll(u);
        const int d = detail::kSetDirection[std::size_t(64 * q + nFrom)];
        const int s = detail::NearestOnRay(detail::kSetRays[std::size_t(d)][std::size_t(q)], uAfter, d);
        if (s < 0) return true;
        const std::uint8_t x = s == nTo ? ucPlaced : pB[s];
        if (!((d & 2) ? IsWhiteDiagonalSlider(x) : IsWhiteLineSlider(x))) return true;
    }
    return false;
}

// The move leaves a flight of the Black king open, so it does not mate. A flight the move does not
// attack stays free whatever the move does. Castling and en passant (two more squares change) are
// not judged.
bool LeavesFlightOpen(TChessboard& b, const TMove& m, TFlights& flights) noexcept {
    const std::uint64_t uFlights = flights.Squares();
    if (uFlights == 0) return false;
    const std::uint8_t ucPlaced = JudgedPlacedMan(b.m_board, m);
    if (ucPlaced == 0) return false;
    if (FlightsOffLinesOf(uFlights, m.m_from) & ~LineReach(PieceKind(ucPlaced), m.m_to)) return true;
    return FlightLeftOpenPastLines(b.m_board, flights.Occupied(), m.m_from, m.m_to, ucPlaced, b.BlackKingSquare(),
                                   uFlights);
}

// Runs fnTry on the candidate checks of the mate tests, man by man in square order, until it
// answers true. fnTry(move, bDirect) gets each checking move and whether it is a direct check.
template <class F>
bool WalkCandidateChecks(TChessboard& b, bool bAllMen, F&& fnTry) noexcept {
    auto fnMan = [](void* pContext, const TMove* pMoves, std::uint8_t n, std::uint8_t nDirect) {
        F& fn = *static_cast<std::remove_reference_t<F>*>(pContext);
        for (std::uint8_t i = 0; i < n; ++i)
            if (fn(pMoves[i], i < nDirect)) return true;
        return false;
    };
    return ForEachWhiteCheckingMan(b, !bAllMen, TCheckingManVisitor{&fnTry, fnMan});
}

// Black's replies in the order the tests use: every Black man's moves in square order and the
// one-colour pass, or the check evasions.
std::uint8_t GenerateBlackReplies(TChessboard& b, TMove* pOut) noexcept {
    if (b.IsBlackInCheck()) return GenerateBlackCheckEvasions(b, pOut);
    std::uint8_t n = 0;
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackMan(b.m_board[s])) continue;
        if (n + 32 > int(kMaxMovesPerNode)) break;  // unreachable: a side has far fewer moves
        n = std::uint8_t(n + GenerateBlackManMoves(b, s, pOut + n));
    }
    if (b.OneColorPlayState() != 0) pOut[n++] = MakeMove(b.BlackKingSquare(), b.BlackKingSquare());
    return n;
}

template <bool bRecord>
bool MateInTwoByCheck(TChessboard& b, TMove* pMateMove) noexcept {
    auto fnTry = [&](const TMove& m) {
        if (!IsMateInTwoAfterPromotion(b, m.m_from, m.m_to, m.PromotionKind())) return false;
        if constexpr (bRecord) *pMateMove = MakeMove(m.m_from, m.m_to, m.PromotionKind());
        return true;
    };
    if (b.IsWhiteInCheck()) {
        TMove aMoves[kMaxMovesPerNode];
        const std::uint8_t n = GenerateWhiteCheckEvasions(b, aMoves);
        for (std::uint8_t i = 0; i < n; ++i)
            if (fnTry(aMoves[i])) return true;
        return false;
    }
    bool bAllMen = true;
    if (!PassesMateInOnePreTests(b, &bAllMen)) return false;
    return WalkCandidateChecks(b, bAllMen, [&](const TMove& m, bool) { return fnTry(m); });
}

}  // namespace

bool WhitePromotionMates(TChessboard& b, int nFrom, int nTo, int nPromotionKind) noexcept {
    return CopyTestMates(b, MakeMove(nFrom, nTo, nPromotionKind));
}

bool WhiteMoveMatesAt(TChessboard& b, int nFromFile, int nFromRank, int nToFile, int nToRank) noexcept {
    return InPlaceMates(b, SquareOf(nFromFile, nFromRank), SquareOf(nToFile, nToRank), b.m_whiteRookSquares,
                        b.m_nWhiteRooks < 2 ? b.m_nWhiteRooks : 2, false, true);
}
bool WhiteBishopMoveMatesAt(TChessboard& b, int nFromFile, int nFromRank, int nToFile, int nToRank) noexcept {
    return InPlaceMates(b, SquareOf(nFromFile, nFromRank), SquareOf(nToFile, nToRank), b.m_whiteBishopSquares,
                        b.m_nWhiteBishops < 2 ? b.m_nWhiteBishops : 2, true, false);
}
bool WhiteKnightMoveMatesAt(TChessboard& b, int nFromFile, int nFromRank, int nToFile, int nToRank) noexcept {
    return InPlaceMates(b, SquareOf(nFromFile, nFromRank), SquareOf(nToFile, nToRank), b.m_whiteKnightSquares,
                        b.m_nWhiteKnights < 2 ? b.m_nWhiteKnights : 2, true, true);
}

int ComputeBlackKingFlightMap(const TChessboard& b, std::uint8_t* pPair, std::uint8_t* pRow) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int wf = b.m_cWhiteKingFile, wr = b.m_cWhiteKingRank;
    int aFree[8][2];
    int S = 0;
    for (int df = -1; df <= 1; ++df) {
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            const int f = kf + df, r = kr + dr;
            if (!IsFileRankOnBoard(f, r)) continue;
            const int q = SquareOf(f, r);
            if (IsBlackMan(b.m_board[q])) continue;
            if (f - wf >= -1 && f - wf <= 1 && r - wr >= -1 && r - wr <= 1) continue;
            if (r >= 1 && ((f > 0 && b.m_board[q - 9] == WHITE_PAWN) || (f < 7 && b.m_board[q - 7] == WHITE_PAWN)))
                continue;
            bool bControlled = false;
            for (int i = 0; i < b.m_nWhiteKnights && i < 2 && !bControlled; ++i) {
                const int n = b.m_whiteKnightSquares[i];
                const int ax = FileOf(n) - f, ay = RankOf(n) - r;
                bControlled = ax * ax + ay * ay == 5;
            }
            for (int i = 0; i < b.m_nWhiteRooks && i < 2 && !bControlled; ++i)
                bControlled = detail::CachedSliderHits(b.m_board, b.m_whiteRookSquares[i], q, true, false);
            for (int i = 0; i < b.m_nWhiteBishops && i < 2 && !bControlled; ++i)
                bControlled = detail::CachedSliderHits(b.m_board, b.m_whiteBishopSquares[i], q, false, true);
            if (bControlled) continue;
            aFree[S][0] = df;
            aFree[S][1] = dr;
            ++S;
        }
    }
    if (S == 2) {
        const int ddf = aFree[0][0] - aFree[1][0], ddr = aFree[0][1] - aFree[1][1];
        const bool bCorners = aFree[0][0] && aFree[0][1] && aFree[1][0] && aFree[1][1] && ddf && ddr;
        const bool bMiddles = (!aFree[0][0] != !aFree[0][1]) && (!aFree[1][0] != !aFree[1][1]) &&
                              (ddf == 1 || ddf == -1) && (ddr == 1 || ddr == -1);
        *pPair = (bCorners || bMiddles) ? 1 : 0;
    } else if (S == 3) {
        *pRow = (aFree[0][1] == aFree[1][1] && aFree[1][1] == aFree[2][1]) ? 1 : 0;
    }
    return S;
}

namespace {

// One checking move of the walk (White not in check) that the flight test has passed: the move
// tried on the node where plain chess allows it, else the older in-place forms or the copy test.
bool CheckMatesPastFlights(TChessboard& b, const TMove& m, bool bDirect, TFlights& flights) noexcept {
    // Past the flight test every flight is known and covered after the move (castling, en
    // passant and promotions, which it does not judge, are not tried in place).
    if (const int v = MatesInPlace(b, m, flights.Squares(), flights.Sets()); v >= 0) return v == 1;
    if (bDirect && !m.PromotionKind()) {
        const int ff = FileOf(m.m_from), fr = RankOf(m.m_from), tf = FileOf(m.m_to), tr = RankOf(m.m_to);
        switch (b.m_board[m.m_from]) {
        case WHITE_ROOK: return WhiteMoveMatesAt(b, ff, fr, tf, tr);
        case WHITE_BISHOP: return WhiteBishopMoveMatesAt(b, ff, fr, tf, tr);
        case WHITE_KNIGHT: return WhiteKnightMoveMatesAt(b, ff, fr, tf, tr);
        default: break;
        }
    }
    return CopyTestMates(b, m);
}

bool CheckMates(TChessboard& b, const TMove& m, bool bDirect, TFlights& flights) noexcept {
    return !LeavesFlightOpen(b, m, flights) && CheckMatesPastFlights(b, m, bDirect, flights);
}

// The walk over White's checking men. The moves of one man share their square of departure, so
// the flights that only the square of arrival can cover are worked out once a man, and the
// coarse first stage of the flight test is a mask test a move.
struct TMateInOneWalk {
    TChessboard& m_b;
    TFlights m_flights;

    // The squares from which a queen checking from nFrom passes the coarse stage of the flight
    // test: every flight off her lines lies on a line of the square (the relation is symmetric),
    // so her other checks are not even listed.
    static std::uint64_t QueenTargets(void* pContext, int nFrom) noexcept {
        TMateInOneWalk& w = *static_cast<TMateInOneWalk*>(pContext);
        std::uint64_t uTargets = ~std::uint64_t(0);
        for (std::uint64_t u = FlightsOffLinesOf(w.m_flights.Squares(), nFrom); u; u &= u - 1)
            uTargets &= kSetQueenRays[std::size_t(__builtin_ctzll(u))];
        return uTargets;
    }

    static bool Man(void* pContext, const TMove* pMoves, std::uint8_t n, std::uint8_t nDirect) noexcept {
        TMateInOneWalk& w = *static_cast<TMateInOneWalk*>(pContext);
        TChessboard& b = w.m_b;
        const std::uint64_t uFlights = w.m_flights.Squares();
        if (uFlights == 0) {
            for (std::uint8_t i = 0; i < n; ++i)
                if (CheckMatesPastFlights(b, pMoves[i], i < nDirect, w.m_flights)) return true;
            return false;
        }
        const std::uint8_t* pB = b.m_board;
        int nFrom = pMoves[0].m_from;
        std::uint64_t uOffLines = FlightsOffLinesOf(uFlights, nFrom);
        // A knight, bishop, rook or queen neither castles, takes en passant nor promotes: its coarse
        // stage is one table read a move.
        const std::uint8_t ucMover = pB[nFrom];
        const std::uint64_t* pReach = PieceReachTable(ucMover);
        for (std::uint8_t i = 0; i < n; ++i) {
            const TMove& m = pMoves[i];
            std::uint8_t ucPlaced = ucMover;
            if (pReach && m.m_from == nFrom && m.PromotionKind() == 0) {
                if (uOffLines & ~pReach[m.m_to]) continue;
            } else if (ucPlaced = JudgedPlacedMan(pB, m); ucPlaced != 0) {
                if (m.m_from != nFrom) {
                    nFrom = m.m_from;
                    uOffLines = FlightsOffLinesOf(uFlights, nFrom);
                    pReach = nullptr;
                }
                if (uOffLines & ~LineReach(PieceKind(ucPlaced), m.m_to)) continue;
            }
            if (ucPlaced != 0 &&
                FlightLeftOpenPastLines(pB, w.m_flights.Occupied(), nFrom, m.m_to, ucPlaced, b.BlackKingSquare(), uFlights))
                continue;
            if (CheckMatesPastFlights(b, m, i < nDirect, w.m_flights)) return true;
        }
        return false;
    }
};

}  // namespace

// Searched on every call. Answers kept per thread by position (4096 of them, 256 KB a thread)
// answered fewer than one call in ten on the five- and six-movers of the peer set, and with 32
// threads the probe's cache misses cost more than it saved: the search took about 10% more
// processor time with it, and as much without it at one thread.
bool IsWhiteMateInOne(TChessboard& b) noexcept {
    if (b.IsWhiteInCheck()) {
        TMoveBuffer<kMaxMovesPerNode> aMoves;
        const std::uint8_t n = GenerateWhiteCheckEvasions(b, aMoves);
        TFlights flights(b);
        for (std::uint8_t i = 0; i < n; ++i)
            if (!LeavesFlightOpen(b, aMoves[i], flights) && CopyTestMates(b, aMoves[i])) return true;
        return false;
    }
    bool bAllMen = true;
    if (!PassesMateInOnePreTests(b, &bAllMen)) return false;
    TMateInOneWalk walk{b, TFlights(b)};
    return ForEachWhiteCheckingMan(
        b, !bAllMen,
        TCheckingManVisitor{&walk, &TMateInOneWalk::Man, walk.m_flights.SetsToBeGiven(), &TMateInOneWalk::QueenTargets});
}

bool WhiteMoveMatesAsTheWalkTests(TChessboard& b, const TMove& move) noexcept {
    if (b.IsWhiteInCheck()) return CopyTestMates(b, move);
    TFlights flights(b);
    return CheckMates(b, move, false, flights);
}

void MakeBlackPassChild(TChessboard& b, TChessboard& child) noexcept {
    CopyChild(child, b);
    const std::uint8_t K = std::uint8_t(b.BlackKingSquare());
    child.m_lastMove.m_from = K;
    child.m_lastMove.m_to = K;
    child.m_lastMove.m_promotion = 0;
    child.m_nMoves = std::uint16_t(b.m_nMoves - 1);
    ClearPlyWord(child);
}

bool PassAndTestMateInOne(TChessboard& b) noexcept {
    TChessboard child;
    if (b.IsBlackInCheck()) {
        CopyChild(child, b);
    } else {
        MakeBlackPassChild(b, child);
    }
    return IsWhiteMateInOne(child);
}

bool AllBlackRepliesAllowMateInOne(TChessboard& b) noexcept {
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplies(b, aReplies);
    if (n == 0) return b.IsBlackInCheck();
    bool bLegalSeen = false;
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, b);
        TMove m = aReplies[i];
        m.m_score = 0;
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        if (!IsWhiteMateInOne(child)) return false;
        bLegalSeen = true;
    }
    return bLegalSeen || b.IsBlackInCheck();
}

bool IsWhiteMateInTwoPlain(TChessboard& b) noexcept {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(b, aMoves);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i)
        if (MakeWhiteChild(b, child, aMoves[i]) && AllBlackRepliesAllowMateInOne(child)) return true;
    return false;
}

bool IsMateInTwoAfterPromotion(TChessboard& b, int nFrom, int nTo, int nPromotionKind) noexcept {
    TChessboard child;
    if (!MakeWhiteChild(b, child, MakeMove(nFrom, nTo, nPromotionKind))) return false;
    if (!child.IsBlackInCheck()) return false;
    if (!CanBlackDefendCheck(child)) return true;
    if (b.m_nMoves <= 1) return false;
    const std::uint8_t c = child.m_cBlackKingCheck;
    if (c != CHECK_DOUBLE && CanBlackTakeChecker(child, FileOf(c), RankOf(c))) return false;
    return AllBlackRepliesAllowMateInOne(child);
}

bool FindMateInTwoAfterCheck(TChessboard& b, int nFromFile, int nFromRank, int nToFile, int nToRank,
                             TMove& mateMove) noexcept {
    const int nFrom = SquareOf(nFromFile, nFromRank), nTo = SquareOf(nToFile, nToRank);
    if (!IsMateInTwoAfterPromotion(b, nFrom, nTo, 0)) return false;
    mateMove = MakeMove(nFrom, nTo);
    return true;
}

bool IsMateInTwoByCheck(TChessboard& b) noexcept { return MateInTwoByCheck<false>(b, nullptr); }

bool FindMateInTwoByCheck(TChessboard& b, TMove& mateMove) noexcept { return MateInTwoByCheck<true>(b, &mateMove); }

std::uint8_t ListSafeChecks(TChessboard& b, TMove* pOut) noexcept {
    if (!b.WhiteToMove()) {
        if (b.IsBlackInCheck()) return 0;
        TChessboard child;
        MakeBlackPassChild(b, child);
        return ListSafeChecks(child, pOut);
    }
    TMove aMoves[kCheckingMovesCapacity];
    const std::uint8_t n = GenerateWhiteCheckingMoves(b, aMoves);
    std::uint8_t nOut = 0;
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        if (!MakeWhiteChild(b, child, aMoves[i])) continue;
        if (IsSafeCheck(child, aMoves[i].m_to)) pOut[nOut++] = aMoves[i];
    }
    return nOut;
}

}  // namespace tarnwick
