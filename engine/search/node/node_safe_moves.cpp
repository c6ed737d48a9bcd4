/*
 * Judges single White moves by counting who can take and who can take back, without a search.
 * WhitePieceHasSafeMove hands a single check to CanWhiteManMeetCheckSafely; otherwise it tries the
 * man's targets and weighs them with TargetSquareVerdict or, for pawn pushes, with the two x-ray
 * lists. Interposing men go through IsLostOnSquare and CanWhiteRetakeOnSquare. The mover is lifted
 * while attackers are counted, so that it neither blocks a line nor defends its own target. Pin
 * and discovery tests on the mover need it on its square, so they run before the lift or with the
 * man set back.
 */
#include "engine/search/node/node_safe_moves.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/pins.h"
#include "engine/search/node/node_checks.h"
#include "engine/search/node/node_detection_tests.h"

namespace tarnwick {

namespace {

[[nodiscard]] unsigned ValueOf(std::uint8_t c) noexcept { return PieceValueTable[PieceKind(c)]; }
[[nodiscard]] bool PinLegal(const TChessboard& b, int nFrom, int nTo) noexcept { return !BreaksWhitePin(b, nFrom, nTo); }
[[nodiscard]] bool IsKnightJump(int a, int c) noexcept {
    const int df = FileOf(a) - FileOf(c), dr = RankOf(a) - RankOf(c);
    return df * df + dr * dr == 5;
}

// The cheapest unmarked entry's value; nDefault when there is none.
[[nodiscard]] unsigned CheapestValue(const TChessboard& b, const std::uint8_t* pList, int n, unsigned nDefault) noexcept {
    unsigned v = nDefault;
    bool bAny = false;
    for (int i = 0; i < n; ++i) {
        // Entries from ListWhiteAttackersXrayUnpinned for men behind another attacker carry + 128
        // and drop out here, since they cannot be the first to take.
        if (pList[i] >= 64) continue;
        const unsigned w = ValueOf(b.m_board[pList[i]]);
        if (!bAny || w < v) v = w;
        bAny = true;
    }
    return v;
}

// A Black pawn diagonally above S may take on it (pin honoured).
[[nodiscard]] bool IsGuardedByBlackPawn(const TChessboard& b, int nS) noexcept {
    const int f = FileOf(nS), r = RankOf(nS);
    // The guarding pawn would stand on r + 1; from r = 6 on that is the last rank or off the
    // board, where no Black pawn can be.
    if (r >= 6 || b.m_nBlackPawns == 0) return false;
    for (int df : {-1, 1}) {
        const int pf = f + df;
        if (pf < 0 || pf > 7 || !IsBlackPawn(b.m_board[SquareOf(pf, r + 1)])) continue;
        if (!BreaksBlackPin(b, SquareOf(pf, r + 1), nS)) return true;
    }
    return false;
}

// Target-square rule for the (lifted) mover ucMover on S: 1 safe, 0 unsafe, -1 unsafe and the
// slider's ray ends.
int TargetSquareVerdict(TChessboard& b, std::uint8_t ucMover, int nS) noexcept {
    const int f = FileOf(nS), r = RankOf(nS);
    if (IsGuardedByBlackPawn(b, nS)) return -1;
    std::uint8_t aA[kAttackerListCapacity], aD[kAttackerListCapacity];
    const int nA0 = ListBlackAttackersNoKing(b, f, r, aA);
    const bool bBlackKing = KingDistance(nS, b.BlackKingSquare()) == 1;
    const int nA = nA0 + (bBlackKing ? 1 : 0);
    if (nA == 0) return 1;
    const int nD = ListWhiteAttackersNoKing(b, f, r, aD);
    const bool bWhiteKing = KingDistance(nS, b.WhiteKingSquare()) == 1;
    if (nD == 0 && !bWhiteKing) return -1;
    // Only the Black king attacks, and a White man covers the square, so the king may not take.
    if (nA0 == 0 && nD > 0) return 1;
    const unsigned d = CheapestValue(b, aD, nD, 10);
    const unsigned a = CheapestValue(b, aA, nA0, 10);
    const unsigned v = ValueOf(b.m_board[nS]);
    // One exchange in values: the mover and White's cheapest defender against the man on S and
    // Black's cheapest attacker, a side without a listed man counting 10. A rook taking a pawn
    // that a queen attacks and a pawn defends gives 1 + 5 < 9 + 1, safe; with a bishop attacking
    // instead, 6 < 3 + 1 fails.
    return d + ValueOf(ucMover) < a + v ? 1 : 0;
}

// The man on nSq lifted (counters and cache in step) for the length of a scope; the whole node is
// restored afterwards, so that the cached squares come back in their order.
class TLift {
public:
    // The copy is made before the square is emptied, so it holds the untouched node. The counters
    // must follow the board because attacker listing reads them and the cached squares.
    TLift(TChessboard& b, int nSq) noexcept : m_node(b), m_saved(b) {
        const std::uint8_t ucCode = b.m_board[nSq];
        b.m_board[nSq] = EMPTY;
        b.UncountPiece(nSq, ucCode);
    }
    // Whatever else was written to the node during the lift is undone as well, so results needed
    // later must be kept in locals outside the scope.
    ~TLift() { m_node = m_saved; }
    TLift(const TLift&) = delete;
    TLift& operator=(const TLift&) = delete;

private:
    TChessboard& m_node;
    TChessboard m_saved;
};

// A black man the piece takes at once, whatever defends it.
[[nodiscard]] bool IsWorthTaking(std::uint8_t ucMover, std::uint8_t c) noexcept {
    switch (ucMover) {
    case WHITE_BISHOP: return c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT;
    case WHITE_ROOK: return c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT;
    case WHITE_QUEEN: return c == BLACK_QUEEN;
    default: return false;
    }
}

// The move from nFrom to nTo uncovers a White slider on the Black king.
[[nodiscard]] bool DiscoversCheck(TChessboard& b, int nFrom, int nTo) noexcept {
    const std::uint8_t ucMan = b.m_board[nFrom];
    // A pawn changing file onto an empty square takes en passant. A second pawn leaves the board
    // with it, which the single-line test below does not cover.
    if (PieceKind(ucMan) == FIG_PAWN && FileOf(nFrom) != FileOf(nTo) && b.m_board[nTo] == EMPTY)
        return EnPassantGivesDiscoveredCheck(b, MakeMove(nFrom, nTo));
    const int nKing = b.BlackKingSquare();
    if (!geom::SharesLine(nFrom, nKing) || !geom::IsClear(b.m_board, nFrom, nKing)) return false;
    // The man stays on the same ray from the king and keeps it shut.
    if (geom::SharesLine(nKing, nTo) && geom::StepTowards(nKing, nTo) == geom::StepTowards(nKing, nFrom)) return false;
    // The signs point from the king through nFrom, so the walk continues away from the king. King
    // on e8 and man on e5 give (0, -1); with e2 to e4 empty, a White rook on e1 is found.
    const int nDf = (FileOf(nFrom) > FileOf(nKing)) - (FileOf(nFrom) < FileOf(nKing));
    const int nDr = (RankOf(nFrom) > RankOf(nKing)) - (RankOf(nFrom) < RankOf(nKing));
    const int t = geom::FirstManOnRay(b.m_board, nFrom, nDf, nDr);
    if (t < 0) return false;
    return nDf && nDr ? IsWhiteDiagonalSlider(b.m_board[t]) : IsWhiteLineSlider(b.m_board[t]);
}

// The kind of mover decides which Black men win the exchange even if White takes back: pawn,
// bishop or knight against a rook, a pawn against a minor piece, none against a pawn.
enum class ELossKind { Rook, Minor, Pawn };

bool IsLostOnSquare(TChessboard& b, int ff, int fr, int tf, int tr, ELossKind eKind) noexcept {
    const int nFrom = SquareOf(ff, fr), nTo = SquareOf(tf, tr);
    // Black must answer a discovered check, so only the king taking an uncovered man counts here.
    // The test precedes the lift because it reads the man on nFrom.
    if (DiscoversCheck(b, nFrom, nTo)) {
        if (KingDistance(nTo, b.BlackKingSquare()) != 1) return false;
        TLift lift(b, nFrom);
        return !IsAttackedByWhiteScan(b, tf, tr);
    }
    TLift lift(b, nFrom);
    std::uint8_t aA[kAttackerListCapacity];
    const int nA = ListBlackAttackers(b, tf, tr, aA);
    for (int i = 0; i < nA; ++i) {
        const int s = aA[i] & ATTACKER_SQUARE_MASK;
        const std::uint8_t c = b.m_board[s];
        if (c == BLACK_KING) {
            if (!IsAttackedByWhiteScan(b, tf, tr)) return true;
            continue;
        }
        const std::uint8_t k = PieceKind(c);
        if (eKind == ELossKind::Rook && (k == FIG_PAWN || k == FIG_BISHOP || k == FIG_KNIGHT)) return true;
        if (eKind == ELossKind::Minor && k == FIG_PAWN) return true;
        // An attacker that is not cheaper wins the man only if White cannot take back. nFrom is
        // already empty; the callee saves and restores it as empty, so the lift stays intact.
        if (!CanWhiteRetakeOnSquare(b, tf, tr, nFrom, s)) return true;
    }
    return false;
}

// The man on nSq can reach nT in one move by its own geometry (pawn pushes only for pawns).
[[nodiscard]] bool Reaches(const TChessboard& b, int nSq, int nT, bool bCapture) noexcept {
    const std::uint8_t c = b.m_board[nSq];
    const int df = FileOf(nT) - FileOf(nSq), dr = RankOf(nT) - RankOf(nSq);
    switch (PieceKind(c)) {
    case FIG_PAWN:
        if (bCapture) return dr == 1 && (df == 1 || df == -1);
        if (df != 0) return false;
        // Whether nT is empty is left to the caller. The interposing loop passes only squares
        // between a checking slider and the king, which are empty.
        if (dr == 1) return true;
        return dr == 2 && RankOf(nSq) == 1 && b.m_board[nSq + 8] == EMPTY;
    case FIG_KNIGHT: return IsKnightJump(nSq, nT);
    case FIG_BISHOP: return geom::SharesDiagonal(nSq, nT) && geom::IsClear(b.m_board, nSq, nT);
    case FIG_ROOK: return geom::SharesFileOrRank(nSq, nT) && geom::IsClear(b.m_board, nSq, nT);
    case FIG_QUEEN: return geom::SharesLine(nSq, nT) && geom::IsClear(b.m_board, nSq, nT);
    default: return false;
    }
}

}  // namespace

bool CanWhiteRetakeOnSquare(TChessboard& b, int f, int r, int nMover, int nCapturer) noexcept {
    const std::uint8_t ucMover = b.m_board[nMover], ucCapturer = b.m_board[nCapturer];
    const std::uint8_t ucCheck = b.m_cWhiteKingCheck;
    // Both men come off before any test, so lines through their squares are open to both sides.
    // The stored check belongs to the position before the exchange and is set aside with them; all
    // three are put back at the single exit.
    b.m_board[nMover] = EMPTY;
    b.m_board[nCapturer] = EMPTY;
    b.m_cWhiteKingCheck = CHECK_NONE;
    const int nSq = SquareOf(f, r);
    bool bRetake = false;
    std::uint8_t ucEntry = 0;
    const int nKing = b.WhiteKingSquare();
    if (KingDistance(nKing, nSq) == 1) {
        // With the king lifted, a Black slider's line through its square reaches the target too;
        // otherwise the king could seem to take safely while stepping back along that line.
        b.m_board[nKing] = EMPTY;
        bRetake = !IsAttackedByBlack(b, f, r);
        b.m_board[nKing] = WHITE_KING;
    }
    if (!bRetake) bRetake = FindWhiteAttackerNoKing(b, f, r, &ucEntry);
    if (!bRetake && r == 4 && b.m_board[nSq] == BLACK_PAWN && b.m_pParent && b.WhiteToMove() &&
        b.m_lastMove.m_to == nSq && b.m_lastMove.m_from == nSq + 16) {
        for (int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7 || b.m_board[SquareOf(f + df, 4)] != WHITE_PAWN) continue;
            const TMove ep = MakeMove(SquareOf(f + df, 4), nSq + 8);
            if (!IsWhiteMoveExposingKing(b, &ep)) {
                bRetake = true;
                break;
            }
        }
    }
    b.m_board[nMover] = ucMover;
    b.m_board[nCapturer] = ucCapturer;
    b.m_cWhiteKingCheck = ucCheck;
    return bRetake;
}

bool IsRookLostOnSquare(TChessboard& b, int ff, int fr, int tf, int tr) noexcept {
    return IsLostOnSquare(b, ff, fr, tf, tr, ELossKind::Rook);
}
bool IsMinorPieceLostOnSquare(TChessboard& b, int ff, int fr, int tf, int tr) noexcept {
    return IsLostOnSquare(b, ff, fr, tf, tr, ELossKind::Minor);
}
bool IsPawnLostOnSquare(TChessboard& b, int ff, int fr, int tf, int tr) noexcept {
    return IsLostOnSquare(b, ff, fr, tf, tr, ELossKind::Pawn);
}

std::uint8_t ListWhiteAttackersXrayUnpinned(const TChessboard& b, int f, int r, std::uint8_t* pList) noexcept {
    const int nSq = SquareOf(f, r);
    int n = 0;
    if (KingDistance(b.WhiteKingSquare(), nSq) == 1) pList[n++] = std::uint8_t(b.WhiteKingSquare());
    if (r >= 2) {
        for (int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7) continue;
            const int p = SquareOf(f + df, r - 1);
            if (b.m_board[p] != WHITE_PAWN) continue;
            if (PinLegal(b, p, nSq)) pList[n++] = std::uint8_t(p);
            if (b.m_nWhiteBishops || b.m_nWhiteQueens) {
                // Bishops and queens behind the pawn can join in after it takes, and they are
                // listed even when the pawn itself is pinned. The ray walk further down stops at
                // the pawn, so it does not list them a second time.
                for (int s = geom::FirstManOnRay(b.m_board, p, df, -1); s >= 0 && IsWhiteDiagonalSlider(b.m_board[s]);
                     s = geom::FirstManOnRay(b.m_board, s, df, -1))
                    if (PinLegal(b, s, nSq) && n < 35) pList[n++] = std::uint8_t(s + 128);
            }
        }
    }
    if (b.m_nWhiteKnights) {
        if (b.m_bWhitePieceSquaresValid) {
            for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i) {
                const int s = b.m_whiteKnightSquares[i];
                // The board is checked along with the cache, so an entry whose square no longer
                // holds a knight is passed over.
                if (s < 64 && b.m_board[s] == WHITE_KNIGHT && IsKnightJump(s, nSq) && PinLegal(b, s, nSq)) pList[n++] = std::uint8_t(s);
            }
        } else {
            const auto& jumps = KnightJumpTable(nSq);
            for (int k = 0; k < 8; ++k) {
                // Equal neighbouring table entries name the same square; skipping the repeat keeps
                // a knight from being listed twice.
                if (k > 0 && jumps[std::size_t(k)] == jumps[std::size_t(k - 1)]) continue;
                const int s = nSq + jumps[std::size_t(k)];
                if (b.m_board[s] == WHITE_KNIGHT && PinLegal(b, s, nSq) && n < 35) pList[n++] = std::uint8_t(s);
            }
        }
    }
    auto rays = [&](const int (&aDirs)[4][2], bool bDiagonal) {
        for (const auto& d : aDirs) {
            bool bFirst = true;
            for (int s = geom::FirstManOnRay(b.m_board, nSq, d[0], d[1]);
                 s >= 0 && (bDiagonal ? IsWhiteDiagonalSlider(b.m_board[s]) : IsWhiteLineSlider(b.m_board[s]));
                 s = geom::FirstManOnRay(b.m_board, s, d[0], d[1])) {
                // Rooks on d2 (11) and d1 (3) below an open d5 yield 11 and 3 + 128 = 131. bFirst
                // is cleared even when the front man is pinned and left out, so the man behind it
                // is still marked.
                if (PinLegal(b, s, nSq) && n < 35) pList[n++] = std::uint8_t(bFirst ? s : s + 128);
                bFirst = false;
            }
        }
    };
    constexpr int aDiagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    constexpr int aLines[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    if (b.m_nWhiteBishops || b.m_nWhiteQueens) rays(aDiagonals, true);
    if (b.m_nWhiteRooks || b.m_nWhiteQueens) rays(aLines, false);
    return std::uint8_t(n);
}

bool CanWhiteManMeetCheckSafely(TChessboard& b, int nSq) noexcept {
    const std::uint8_t ucChecker = b.m_cWhiteKingCheck;
    const std::uint8_t ucMan = b.m_board[nSq];
    if (ucChecker >= 64 || !IsWhiteMan(ucMan) || ucMan == WHITE_KING) return false;
    const std::uint8_t ucCheckerMan = b.m_board[ucChecker];
    // 1. Take the checking man.
    if (Reaches(b, nSq, ucChecker, true) && PinLegal(b, nSq, ucChecker)) {
        const unsigned v = ValueOf(ucCheckerMan);
        bool bWorth = false;
        // Value can settle the capture by itself: a rook may take a checking rook (5) even if it
        // is lost for it. Taking a checking knight (3) with a rook passes only when Black cannot
        // take back.
        switch (ucMan) {
        case WHITE_PAWN: bWorth = true; break;
        case WHITE_BISHOP:
        case WHITE_KNIGHT: bWorth = PieceKind(ucCheckerMan) != FIG_PAWN; break;
        case WHITE_ROOK: bWorth = v >= 5; break;
        case WHITE_QUEEN: bWorth = v >= 9; break;
        default: break;
        }
        if (bWorth || !CanBlackCaptureWithManRemoved(b, FileOf(ucChecker), RankOf(ucChecker), nSq)) return true;
    }
    // 2. Interpose against a checking slider (a queen only against a queen).
    const std::uint8_t k = PieceKind(ucCheckerMan);
    if (k != FIG_BISHOP && k != FIG_ROOK && k != FIG_QUEEN) return false;
    if (ucMan == WHITE_QUEEN && k != FIG_QUEEN) return false;
    const int nKing = b.WhiteKingSquare();
    if (!geom::SharesLine(ucChecker, nKing)) return false;
    const int nStep = geom::StepTowards(ucChecker, nKing);
    // Visits the squares strictly between checker and king: a rook on e8 (60) against a king on e1
    // (4) gives step -8 and the squares 52, 44, 36, 28, 20 and 12. A checker next to the king
    // leaves none, and the result is false.
    for (int t = ucChecker + nStep; t != nKing; t += nStep) {
        if (!Reaches(b, nSq, t, false) || !PinLegal(b, nSq, t)) continue;
        const int tf = FileOf(t), tr = RankOf(t);
        switch (ucMan) {
        case WHITE_PAWN:
            if (!IsPawnLostOnSquare(b, FileOf(nSq), RankOf(nSq), tf, tr)) return true;
            break;
        case WHITE_BISHOP:
        case WHITE_KNIGHT:
            if (!IsMinorPieceLostOnSquare(b, FileOf(nSq), RankOf(nSq), tf, tr)) return true;
            break;
        case WHITE_ROOK:
            if (!IsRookLostOnSquare(b, FileOf(nSq), RankOf(nSq), tf, tr)) return true;
            break;
        case WHITE_QUEEN: {
            // A king may attack the interposed queen if White covers the square, and a queen if
            // White can take back; any other attacker loses it. The lift ends with this block, so
            // the next square is tested with the queen in place.
            TLift lift(b, nSq);
            std::uint8_t aA[kAttackerListCapacity];
            const int nA = ListBlackAttackers(b, tf, tr, aA);
            bool bSafe = true;
            for (int i = 0; i < nA && bSafe; ++i) {
                const int s = aA[i] & ATTACKER_SQUARE_MASK;
                if (b.m_board[s] == BLACK_KING) bSafe = IsAttackedByWhiteScan(b, tf, tr);
                else if (b.m_board[s] == BLACK_QUEEN) bSafe = CanWhiteRetakeOnSquare(b, tf, tr, nSq, s);
                else bSafe = false;
            }
            if (bSafe) return true;
            break;
        }
        default: break;
        }
    }
    return false;
}

bool WhitePieceHasSafeMove(TChessboard& b, int nSq) noexcept {
    if (b.m_cWhiteKingCheck == CHECK_DOUBLE) return false;
    if (b.IsWhiteInCheck()) return CanWhiteManMeetCheckSafely(b, nSq);
    const std::uint8_t ucMan = b.m_board[nSq];
    const int f = FileOf(nSq), r = RankOf(nSq);
    switch (ucMan) {
    case WHITE_PAWN: {
        if (r >= 7) return false;
        // A pin-legal capture is accepted at once, without asking whether Black takes back.
        for (int df : {-1, 1})
            if (f + df >= 0 && f + df < 8 && IsBlackMan(b.m_board[SquareOf(f + df, r + 1)]) &&
                PinLegal(b, nSq, SquareOf(f + df, r + 1)))
                return true;
        const int t = nSq + 8;
        if (b.m_board[t] == EMPTY && PinLegal(b, nSq, t)) {
            std::uint8_t aA[kAttackerListCapacity], aD[kAttackerListCapacity];
            int nA = 0, nD = 0;
            {
                // With the pawn lifted, a rook or queen behind it on the file counts as defending
                // the square in front. The scope closes before the comparison, so the lists and
                // counts are declared outside it.
                TLift lift(b, nSq);
                nA = ListBlackAttackersXrayUnpinned(b, f, r + 1, aA);
                if (nA == 0) return true;
                nD = ListWhiteAttackersXrayUnpinned(b, f, r + 1, aD);
            }
            // One defender is enough against a single attacker. Against more, the cheapest
            // defender plus the pawn must be worth less than the cheapest attacker: knight against
            // rook gives 3 + 1 < 5 and passes, bishop against knight 3 + 1 < 3 does not.
            if (nD > 0 && (nA == 1 || CheapestValue(b, aD, nD, 10) + 1 < CheapestValue(b, aA, nA, 10))) return true;
        }
        if (r == 4 && b.m_pParent) {
            for (int df : {-1, 1}) {
                const int pf = f + df;
                if (pf < 0 || pf > 7 || b.m_board[SquareOf(pf, 4)] != BLACK_PAWN) continue;
                if (b.m_lastMove.m_from != SquareOf(pf, 6) || b.m_lastMove.m_to != SquareOf(pf, 4)) continue;
                // En passant takes two pawns off one rank at once, so a rook or queen along it may
                // reach the king although neither pawn was pinned alone; hence the second test.
                if (PinLegal(b, nSq, SquareOf(pf, 5)) && !EnPassantExposesWhiteKing(b, nSq, SquareOf(pf, 5))) return true;
            }
        }
        return false;
    }
    case WHITE_BISHOP:
    case WHITE_ROOK:
    case WHITE_QUEEN: {
        TLift lift(b, nSq);
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if (!df && !dr) continue;
                const bool bDiagonal = df && dr;
                if (ucMan == WHITE_BISHOP && !bDiagonal) continue;
                if (ucMan == WHITE_ROOK && bDiagonal) continue;
                if (!IsFileRankOnBoard(f + df, r + dr)) continue;
                // The man is lifted: the pin test looks at the square it stood on, so put it back
                // for the test only.
                b.m_board[nSq] = ucMan;
                // One test on the neighbouring square settles the whole direction, since every
                // square further along lies on the same line.
                const bool bLegal = PinLegal(b, nSq, SquareOf(f + df, r + dr));
                b.m_board[nSq] = EMPTY;
                if (!bLegal) continue;
                for (int sf = f + df, sr = r + dr; IsFileRankOnBoard(sf, sr); sf += df, sr += dr) {
                    const int s = SquareOf(sf, sr);
                    const std::uint8_t c = b.m_board[s];
                    if (IsWhiteMan(c)) break;
                    if (IsWorthTaking(ucMan, c)) return true;
                    const int v = TargetSquareVerdict(b, ucMan, s);
                    if (v > 0) return true;
                    // A verdict of 0 on an empty square lets the slide go on; a capture or a
                    // verdict of -1 ends this direction.
                    if (v < 0 || c != EMPTY) break;
                }
            }
        return false;
    }
    case WHITE_KNIGHT: {
        // No knight jump stays on the line it started from, so a pin rules out all of them.
        if (IsWhiteManPinned(b, f, r)) return false;
        for (int dfj : {-2, -1, 1, 2})
            for (int drj : {-2, -1, 1, 2}) {
                if (dfj * dfj + drj * drj != 5 || !IsFileRankOnBoard(f + dfj, r + drj)) continue;
                const int s = SquareOf(f + dfj, r + drj);
                const std::uint8_t c = b.m_board[s];
                if (IsWhiteMan(c)) continue;
                // Pieces are taken without an exchange test; only an empty square or a pawn goes
                // through the verdict.
                if (c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT) return true;
                TLift lift(b, nSq);
                if (TargetSquareVerdict(b, ucMan, s) > 0) return true;
            }
        return false;
    }
    default:
        return false;
    }
}

bool CanWhiteManMove(TChessboard& b, int nSq) noexcept {
    const std::uint8_t ucMan = b.m_board[nSq];
    const int f = FileOf(nSq), r = RankOf(nSq);
    // One step is enough for sliders too: if the neighbouring square is barred, so is everything
    // behind it on that line.
    auto freeStep = [&](int df, int dr) {
        const int tf = f + df, tr = r + dr;
        return IsFileRankOnBoard(tf, tr) && !IsWhiteMan(b.m_board[SquareOf(tf, tr)]) && PinLegal(b, nSq, SquareOf(tf, tr));
    };
    switch (ucMan) {
    case WHITE_KING: {
        // The king is lifted so that it does not shield the square behind it: with a Black rook on
        // e8 and the king on e4, e3 would look free. The loops stop through bFlight instead of
        // returning, so that the king is put back.
        b.m_board[nSq] = EMPTY;
        bool bFlight = false;
        for (int df = -1; df <= 1 && !bFlight; ++df)
            for (int dr = -1; dr <= 1 && !bFlight; ++dr) {
                if ((!df && !dr) || !IsFileRankOnBoard(f + df, r + dr)) continue;
                if (!IsWhiteMan(b.m_board[SquareOf(f + df, r + dr)]) && !IsAttackedByBlack(b, f + df, r + dr)) bFlight = true;
            }
        b.m_board[nSq] = WHITE_KING;
        return bFlight;
    }
    case WHITE_PAWN:
        if (r >= 7) return false;
        if (b.m_board[nSq + 8] == EMPTY && PinLegal(b, nSq, nSq + 8)) return true;
        for (int df : {-1, 1})
            if (f + df >= 0 && f + df < 8 && IsBlackMan(b.m_board[SquareOf(f + df, r + 1)]) &&
                PinLegal(b, nSq, SquareOf(f + df, r + 1)))
                return true;
        return false;
    case WHITE_ROOK:
        return freeStep(-1, 0) || freeStep(1, 0) || freeStep(0, -1) || freeStep(0, 1);
    case WHITE_BISHOP:
        return freeStep(-1, -1) || freeStep(-1, 1) || freeStep(1, -1) || freeStep(1, 1);
    case WHITE_QUEEN:
        return freeStep(-1, 0) || freeStep(1, 0) || freeStep(0, -1) || freeStep(0, 1) || freeStep(-1, -1) ||
               freeStep(-1, 1) || freeStep(1, -1) || freeStep(1, 1);
    case WHITE_KNIGHT: {
        if (IsWhiteManPinned(b, f, r)) return false;
        const auto& jumps = KnightJumpTable(nSq);
        for (int k = 0; k < 8; ++k)
            if (!IsWhiteMan(b.m_board[nSq + jumps[std::size_t(k)]])) return true;
        return false;
    }
    default:
        return false;
    }
}

}  // namespace tarnwick
