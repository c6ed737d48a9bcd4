/*
 * Answers yes-or-no and counting questions about one chess node: White's pawn chances, threatened
 * or pinned men, and above all how tightly the Black king is shut in. Files and ranks run from 0
 * to 7, and square numbers grow by 8 per rank. Tests that try a move play it on a copied child
 * whose parent pointer is the node, while some others lift a man from the node's own board. The
 * king is put back before those functions return, but a lifted minor piece stays off for the
 * caller to restore. The strict surround test joins the parts: it combines the flight, neighbour
 * and ring counts, then searches safe checks for one that leaves a single defence.
 */
#include "core/predicates.h"

#include <bit>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/heuristic_hooks.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

// Walking from s away from the Black king along their common line, the first man.
int FirstManBeyond(const TChessboard& b, int s) noexcept {
    // The two signs give the step from the king towards s, so the walk carries on past s. This
    // only makes sense when s and the king share a file, rank or diagonal, which the caller has to
    // test first.
    const int K = b.BlackKingSquare();
    return geom::FirstManOnRay(b.m_board, s, Sign(FileOf(s) - FileOf(K)), Sign(RankOf(s) - RankOf(K)));
}

}  // namespace

// True when no White pawn can promote or come to bear on the Black king in the moves left. It is
// an estimate from distances alone: blockers, and men to capture on the way, are not looked at.
bool AreWhitePawnsTooSlow(const TChessboard& b) noexcept {
    if (!b.m_nWhitePawns) return true;
    // The remaining move count is halved and rounded up to get White's own moves: 3 left gives 2,
    // 4 left also gives 2.
    const int m = (b.m_nMoves + 1) / 2;
    const int bkf = b.m_cBlackKingFile, bkr = b.m_cBlackKingRank;
    for (int s = 8; s < 56; ++s) {
        if (b.m_board[s] != WHITE_PAWN) continue;
        const int f = FileOf(s), r = RankOf(s);
        // A pawn needs 7 - r moves to promote, and one fewer from its start rank thanks to the
        // double step: 5 from rank index 1, 3 from index 4.
        if ((r == 1 && m >= 5) || (r >= 2 && m >= 7 - r)) return false;
        // A pawn shifts at most one file per move, so one starting too many files away cannot get
        // near the king.
        if (Abs(f - bkf) > m + 1) continue;
        if (bkr > r) {
            // Counts the steps to the rank just below the king, from where a pawn attacks the
            // king's rank. With the pawn on rank index 1 and the king on 6 this is 4, and the
            // double step makes it 3.
            int d = bkr - r - 1;
            if (r == 1 && d != 0) --d;
            if (m >= d) return false;
        } else if (b.m_nMoves == 1 || r - bkr + 3 <= m) {
            return false;
        }
    }
    return true;
}

bool HasWhiteBishopsOfBothColours(const TChessboard& b) noexcept {
    if (b.m_nWhiteBishops < 2) return false;
    if (b.m_bWhitePieceSquaresValid)
        return SquareColor(b.m_whiteBishopSquares[0]) != SquareColor(b.m_whiteBishopSquares[1]);
    // Without valid square lists the board is scanned, and one bishop that differs in colour from
    // the first settles it.
    int nFirstColor = -1;
    for (int s = 0; s < 64; ++s) {
        if (b.m_board[s] != WHITE_BISHOP) continue;
        if (nFirstColor < 0)
            nFirstColor = SquareColor(s);
        else if (SquareColor(s) != nFirstColor)
            return true;
    }
    return false;
}

// The answer rests on the first two bishops met in square order.
bool HasSameColouredWhiteBishopsPair(const TChessboard& b) noexcept {
    if (b.m_nWhiteBishops < 2) return false;
    int nFirst = -1;
    for (int s = 0; s < 64; ++s) {
        if (b.m_board[s] != WHITE_BISHOP) continue;
        if (nFirst < 0)
            nFirst = s;
        else
            return SquareColor(s) == SquareColor(nFirst);
    }
    return false;
}

// Takes White's only bishop or knight off the board and lowers its counter, returning its code and
// writing its square. The caller must put both back. A return of 0 means nothing was changed and
// *pSquare was not written. The stored piece-square lists are not updated, so they still name the
// lifted man.
std::uint8_t LiftLoneWhiteMinorPiece(TChessboard& b, std::uint8_t* pSquare) noexcept {
    if (b.m_nWhiteKnights + b.m_nWhiteBishops != 1) return 0;
    int s = 0;
    while (s < 64 && b.m_board[s] != WHITE_BISHOP && b.m_board[s] != WHITE_KNIGHT) ++s;
    if (s == 64) return 0;
    const std::uint8_t ucCode = b.m_board[s];
    const int K = b.BlackKingSquare();
    const bool bFileRank = geom::SharesFileOrRank(s, K), bDiagonal = geom::SharesDiagonal(s, K);
    // Refuses a man that masks a White line piece aimed at the Black king, since lifting it would
    // leave the king in check. On a diagonal only a knight is tested, because a bishop with a
    // clear diagonal already attacks the king itself.
    if ((bFileRank || (bDiagonal && ucCode == WHITE_KNIGHT)) && geom::IsClear(b.m_board, s, K)) {
        const int q = FirstManBeyond(b, s);
        if (q >= 0 && (bFileRank ? IsWhiteLineSlider(b.m_board[q]) : IsWhiteDiagonalSlider(b.m_board[q]))) return 0;
    }
    b.m_board[s] = EMPTY;
    if (ucCode == WHITE_BISHOP)
        --b.m_nWhiteBishops;
    else
        --b.m_nWhiteKnights;
    *pSquare = std::uint8_t(s);
    return ucCode;
}

// Gathers the pinned White rooks, bishops and knights; queens and pawns are not considered. The
// order depends on the source: by kind from the square lists, by square from the board scan.
void CollectPinnedWhitePieces(const TChessboard& b, TSquareList& list) noexcept {
    auto consider = [&](int s) {
        if (s >= 0 && s < 64 && IsWhiteManPinned(b, FileOf(s), RankOf(s))) list.Add(std::uint8_t(s));
    };
    if (b.m_bWhitePieceSquaresValid) {
        // Two entries per kind are read at most, whatever the counter says, and the lambda drops
        // entries that are not board squares.
        for (int i = 0; i < b.m_nWhiteRooks && i < 2; ++i) consider(b.m_whiteRookSquares[i]);
        for (int i = 0; i < b.m_nWhiteBishops && i < 2; ++i) consider(b.m_whiteBishopSquares[i]);
        for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i) consider(b.m_whiteKnightSquares[i]);
        return;
    }
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (c == WHITE_ROOK || c == WHITE_BISHOP || c == WHITE_KNIGHT) consider(s);
    }
}

bool IsWhitePawnNextToBlackKing(const TChessboard& b) noexcept {
    const int K = b.BlackKingSquare();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(K) + df, r = RankOf(K) + dr;
            if ((df || dr) && IsFileRankOnBoard(f, r) && b.m_board[SquareOf(f, r)] == WHITE_PAWN) return true;
        }
    return false;
}

bool IsProtectedWhitePawnNextToBlackKing(const TChessboard& b) noexcept {
    const int K = b.BlackKingSquare();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(K) + df, r = RankOf(K) + dr;
            // A pawn on rank index 1 could only be defended from the first rank, where no pawn can
            // stand, so ranks below 2 are skipped.
            if (!(df || dr) || !IsFileRankOnBoard(f, r) || r < 2 || b.m_board[SquareOf(f, r)] != WHITE_PAWN) continue;
            if ((f > 0 && b.m_board[SquareOf(f - 1, r - 1)] == WHITE_PAWN) ||
                (f < 7 && b.m_board[SquareOf(f + 1, r - 1)] == WHITE_PAWN))
                return true;
        }
    return false;
}

bool HasBlackManNearBlackKing(const TChessboard& b, int nRadius) noexcept {
    const int bkf = b.m_cBlackKingFile, bkr = b.m_cBlackKingRank;
    // The box reaches one square further than nRadius on each side: 0 covers the king's direct
    // neighbours, 1 covers the 5 x 5 box.
    for (int f = bkf - nRadius - 1; f <= bkf + nRadius + 1; ++f)
        for (int r = bkr - nRadius - 1; r <= bkr + nRadius + 1; ++r) {
            if (!IsFileRankOnBoard(f, r)) continue;
            const std::uint8_t c = b.m_board[SquareOf(f, r)];
            if (IsBlackMan(c) && c != BLACK_KING) return true;
        }
    return false;
}

// Counts the squares exactly two king steps away, at most 16, that hold no Black man and are not
// attacked by White. An uncovered White man's square counts too. With bKingLifted the function
// itself removes the king for the count and puts it back, so White's line pieces see through the
// king's square.
std::uint8_t CountBlackKingRing2FreeSquares(TChessboard& b, bool bKingLifted) noexcept {
    const int K = b.BlackKingSquare();
    if (bKingLifted) b.m_board[K] = EMPTY;
    std::uint8_t n = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            if (Abs(df) != 2 && Abs(dr) != 2) continue;
            const int f = FileOf(K) + df, r = RankOf(K) + dr;
            if (!IsFileRankOnBoard(f, r) || IsBlackMan(b.m_board[SquareOf(f, r)])) continue;
            if (!IsAttackedByWhite(b, f, r)) ++n;
        }
    if (bKingLifted) b.m_board[K] = BLACK_KING;
    return n;
}

// Uses the board as it stands, so a king left on it shields the square behind: with a rook on e1
// and the king on e4, e5 would pass as free. Callers that want true flights clear the king's
// square first; the king's position comes from the stored coordinates and survives that.
std::uint8_t CountBlackKingFlightSquares(const TChessboard& b) noexcept {
    const int K = b.BlackKingSquare();
    std::uint8_t n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(K) + df, r = RankOf(K) + dr;
            if (!(df || dr) || !IsFileRankOnBoard(f, r) || IsBlackMan(b.m_board[SquareOf(f, r)])) continue;
            if (!IsAttackedByWhite(b, f, r)) ++n;
        }
    return n;
}

std::uint8_t CountBlackMenNearBlackKing(const TChessboard& b) noexcept {
    const int K = b.BlackKingSquare();
    std::uint8_t n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(K) + df, r = RankOf(K) + dr;
            if ((df || dr) && IsFileRankOnBoard(f, r) && IsBlackMan(b.m_board[SquareOf(f, r)])) ++n;
        }
    return n;
}

// Returns 1 with the defence in out when Black has exactly one, 2 when Black is in check and has
// none, and 0 otherwise. Replies to nExcluded are ignored. Use out only after a 1, because it may
// also have been written before a 0.
std::uint8_t FindSingleBlackDefence(TChessboard& b, TMove& out, std::uint8_t nExcluded) noexcept {
    const int K = b.BlackKingSquare();
    b.m_board[K] = EMPTY;
    const int nFlights = CountBlackKingFlightSquares(b);
    b.m_board[K] = BLACK_KING;
    // Two flights already mean two defences, so the reply list is not needed. When a square is
    // excluded one more flight is allowed, as one of them may be that square.
    if (nFlights > (nExcluded != SQ_NONE ? 2 : 1)) return 0;
    TMove aReplies[kMaxMovesPerNode];
    const bool bInCheck = b.IsBlackInCheck();
    const std::uint8_t n = GenerateBlackReplyList(b, aReplies);
    int nDefences = 0;
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        if (aReplies[i].m_to == nExcluded) continue;
        child = b;
        child.m_pParent = &b;
        TMove m = aReplies[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return 0;
        // Out of check every playable reply counts. In check, a king move or a move to
        // m_cBlackKingCheck counts at once, but any other reply counts only if White has no mate
        // in one after it.
        const bool bDefence = !bInCheck || aReplies[i].m_to == b.m_cBlackKingCheck || aReplies[i].m_from == K ||
                              !IsWhiteMateInOne(child);
        if (!bDefence) continue;
        if (++nDefences > 1) return 0;
        out = aReplies[i];
    }
    if (nDefences == 1) return 1;
    return bInCheck ? 2 : 0;
}

namespace {

unsigned ValueOf(std::uint8_t ucCode) noexcept { return PieceValueTable[PieceKind(ucCode)]; }

}  // namespace

// Judges whether Black can profitably take the White man that has just moved, by comparing
// attackers and defenders in number and value rather than playing out the exchange.
bool IsLastMovedManEnPrise(const TChessboard& b) noexcept {
    const int t = b.m_lastMove.m_to;
    if (t >= 64) return false;
    const std::uint8_t ucMan = b.m_board[t];
    if (!IsWhiteMan(ucMan) || ucMan == WHITE_KING) return false;
    const unsigned v = ValueOf(ucMan);
    // If the move took something worth more than the man itself, losing the man afterwards still
    // leaves White ahead.
    if (b.m_pParent && b.m_pParent->m_board[t] && ValueOf(b.m_pParent->m_board[t]) > v) return false;
    std::uint8_t aBlack[kAttackerListCapacity];
    const int nBlack = ListBlackAttackers(b, FileOf(t), RankOf(t), aBlack);
    if (nBlack == 0) return false;
    // One cheaper attacker is enough, however well the man is defended.
    for (int i = 0; i < nBlack; ++i)
        if (ValueOf(b.m_board[aBlack[i] & ATTACKER_SQUARE_MASK]) < v) return true;
    // White's defenders: x-ray entries count, men pinned for the recapture do not.
    std::uint8_t aWhite[kAttackerListCapacity];
    const int nWhiteListed = ListWhiteAttackersNoKingXray(b, FileOf(t), RankOf(t), aWhite);
    int nUnpinned = 0;
    for (int i = 0; i < nWhiteListed; ++i) nUnpinned += (aWhite[i] & ATTACKER_PINNED) ? 0 : 1;
    int nDefenders = nUnpinned;
    if (nBlack == 1) {
        // The list leaves the White king out, so it is tested here: against a single attacker an
        // adjacent king can recapture.
        if (KingDistance(b.WhiteKingSquare(), t) == 1) return false;
        // A pinned man still guards a square against the enemy king, so pinned defenders count
        // when the king is the only attacker.
        if (b.m_board[aBlack[0] & ATTACKER_SQUARE_MASK] == BLACK_KING) nDefenders = nWhiteListed;
    }
    if (nDefenders == 0) return true;
    if (nDefenders >= nBlack) return false;
    // From here on there are at least two attackers and at least one unpinned defender, but fewer
    // defenders than attackers. The man then counts as lost only if even Black's dearest attacker
    // is worth no more than White's cheapest defender.
    unsigned nMostValuableAttacker = 0;
    for (int i = 0; i < nBlack; ++i) {
        const unsigned nValue = ValueOf(b.m_board[aBlack[i] & ATTACKER_SQUARE_MASK]);
        if (nValue > nMostValuableAttacker) nMostValuableAttacker = nValue;
    }
    unsigned nCheapestDefender = ~0u;
    for (int i = 0; i < nWhiteListed; ++i) {
        if (aWhite[i] & ATTACKER_PINNED) continue;
        const unsigned nValue = ValueOf(b.m_board[aWhite[i] & ATTACKER_SQUARE_MASK]);
        if (nValue < nCheapestDefender) nCheapestDefender = nValue;
    }
    return nMostValuableAttacker <= nCheapestDefender;
}

// Returns the first threatened man in the order queen, rook, bishop, knight, and the lowest square
// within a kind, or SQ_NONE. Bishops and knights are included as well.
std::uint8_t FindThreatenedWhiteHeavyPiece(const TChessboard& b) noexcept {
    for (std::uint8_t ucKind : {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT}) {
        for (int s = 0; s < 64; ++s) {
            if (b.m_board[s] != ucKind) continue;
            std::uint8_t aBlack[kAttackerListCapacity];
            const int nBlack = ListBlackAttackers(b, FileOf(s), RankOf(s), aBlack);
            for (int i = 0; i < nBlack; ++i) {
                const std::uint8_t ucAttacker = b.m_board[aBlack[i] & ATTACKER_SQUARE_MASK];
                if (ucAttacker == BLACK_KING) {
                    // The Black king can only take an uncovered man, so for this attacker any
                    // White cover ends the threat.
                    if (!IsAttackedByWhite(b, FileOf(s), RankOf(s))) return std::uint8_t(s);
                    continue;
                }
                bool bLowerClass = false;
                switch (ucKind) {
                case WHITE_QUEEN: bLowerClass = ucAttacker != BLACK_QUEEN; break;
                case WHITE_ROOK: bLowerClass = ucAttacker != BLACK_ROOK && ucAttacker != BLACK_QUEEN; break;
                default: bLowerClass = IsBlackPawn(ucAttacker); break;
                }
                if (bLowerClass) return std::uint8_t(s);
                std::uint8_t aWhite[kAttackerListCapacity];
                const int nWhite = ListWhiteAttackers(b, FileOf(s), RankOf(s), aWhite);
                const bool bOnlyKing = nWhite == 1 && (aWhite[0] & ATTACKER_SQUARE_MASK) == b.WhiteKingSquare();
                // An attacker of equal or higher class threatens only an undefended man, or one
                // held by the king alone against two or more attackers, since the king may not
                // recapture on a square that is still attacked.
                if (nWhite == 0 || (bOnlyKing && nBlack >= 2)) return std::uint8_t(s);
            }
        }
    }
    return SQ_NONE;
}

// Counts the White men, without king and pawns, that bear on squares around the Black king. Each
// man sets the bit of its own square, so a queen covering three of these squares still counts
// once.
int CountWhiteControllersOfBlackKingZone(const TChessboard& b) noexcept {
    std::uint64_t uMen = 0;
    for (int df = -1; df <= 1; ++df) {
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_cBlackKingFile + df, r = b.m_cBlackKingRank + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            std::uint8_t aList[kAttackerListCapacity];
            const int n = ListWhiteAttackersNoKing(b, f, r, aList);
            for (int i = 0; i < n; ++i) {
                const int s = aList[i] & ATTACKER_SQUARE_MASK;
                if (b.m_board[s] != WHITE_PAWN) uMen |= std::uint64_t{1} << s;
            }
        }
    }
    return std::popcount(uMen);
}

// Looks for a free square one rank down or a White man to capture diagonally. Pins and checks are
// not considered, so true does not promise a legal pawn move.
bool HasMobileBlackPawn(const TChessboard& node) noexcept {
    if (node.m_nBlackPawns == 0) return false;
    for (int s = 8; s < 56; ++s) {
        if (!IsBlackPawn(node.m_board[s])) continue;
        if (node.m_board[s - 8] == EMPTY) return true;
        for (const int df : {-1, 1}) {
            const int x = FileOf(s) + df;
            if (x >= 0 && x < 8 && IsWhiteMan(node.m_board[SquareOf(x, RankOf(s) - 1)]) &&
                node.m_board[SquareOf(x, RankOf(s) - 1)] != WHITE_KING)
                return true;
        }
    }
    return false;
}

// Occupied squares count too, so a Black man standing on a square White attacks is included.
std::uint8_t CountWhiteCoveredNeighbours(const TChessboard& b, int f, int r) noexcept {
    std::uint8_t n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && IsFileRankOnBoard(f + df, r + dr) && IsAttackedByWhite(b, f + df, r + dr)) ++n;
    return n;
}

namespace {

// Distinct White men other than pawns (and the king) that can capture next to the Black king,
// as the neighbour scan collects them.
int CountKingNeighbourCapturers(const TChessboard& b) noexcept {
    TSquareList men;
    return CollectBlackKingNeighbourInfo(b, men);
}

}  // namespace

// Counts the flights with the king lifted, on a copy, so b keeps its position and nothing has to
// be restored.
int CountBlackKingFlightsAfterMove(TChessboard& b, const TMove& move) noexcept {
    TChessboard child = b;
    child.m_pParent = &b;
    TMove m = move;
    // If the move cannot be made the copy is reset, and the result is the flight count of the
    // position before the move.
    if (!MakeWhiteMove(child, m)) child = b;
    const int K = child.BlackKingSquare();
    child.m_board[K] = EMPTY;
    return CountBlackKingFlightSquares(child);
}

// With no flight left, the surround is judged by counts of men and squares. With exactly one,
// White needs a safe check that takes it away and leaves Black a single defence next to the king.
// Two or more flights give false.
bool IsStrictBlackKingSurround(TChessboard& b) noexcept {
    const int K = b.BlackKingSquare();
    b.m_board[K] = EMPTY;
    const int nFlights = CountBlackKingFlightSquares(b);
    // The king must be back before the later calls, which generate moves and read the real
    // position.
    b.m_board[K] = BLACK_KING;
    if (nFlights == 0) {
        const int a = CountBlackMenNearBlackKing(b);
        const int w = CountWhiteCoveredNeighbours(b, FileOf(K), RankOf(K));
        const int o = b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
        // Away from the edge there are eight neighbours, so 4 Black men and 5 covered squares make
        // 9 and at least one Black man stands on a covered square. With only two White pieces, the
        // outer ring may have at most 6 free squares.
        if (b.BlackKingEdgeDistance() != 0) return a >= 4 && w >= 5 && (o > 2 || CountBlackKingRing2FreeSquares(b, true) < 7);
        // On the edge fewer neighbours exist, so 3 Black men suffice, but White needs three
        // pieces, three capturers next to the king and at most 2 free squares in the outer ring.
        return a >= 3 && o > 2 && CountKingNeighbourCapturers(b) >= 3 && CountBlackKingRing2FreeSquares(b, true) < 3;
    }
    if (nFlights != 1) return false;
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t n = ListSafeChecks(b, aChecks);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        if (CountBlackKingFlightsAfterMove(b, aChecks[i]) != 0) continue;
        child = b;
        child.m_pParent = &b;
        TMove m = aChecks[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove defence{};
        // A check without any defence (mate) sets nothing: there is no defence square to measure.
        if (FindSingleBlackDefence(child, defence, SQ_NONE) == 1 && KingDistance(defence.m_to, K) == 1) return true;
    }
    return false;
}

// False only when the last move landed on a square where the parent had a pinned White man and
// White can still take back there. With bStrict set, or without a parent, the answer is true at
// once.
bool NoRecaptureOfPinnedMan(const TChessboard& b, bool bStrict) noexcept {
    if (bStrict || !b.m_pParent) return true;
    const int t = b.m_lastMove.m_to;
    if (t >= 64 || !IsWhiteManPinned(*b.m_pParent, FileOf(t), RankOf(t))) return true;
    std::uint8_t aList[kAttackerListCapacity];
    const int n = ListWhiteAttackersXray(b, FileOf(t), RankOf(t), aList);
    if (n == 0) return true;
    // A king as the sole recapturer does not count if Black still covers the square, because it
    // could not legally take.
    if (n == 1 && (aList[0] & ATTACKER_SQUARE_MASK) == b.WhiteKingSquare() && IsAttackedByBlack(b, FileOf(t), RankOf(t)))
        return true;
    return false;
}

bool HasKingEdgeHeuristic(const TChessboard& b, bool bWithSurround) noexcept {
    return (b.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) != 0 ||
           (bWithSurround && (b.Heur & SH_ASSERTBLACKKINGSURROUNDED) != 0);
}

// Also true when White has no pawns at all. One pawn on each rook file gives false.
bool AllWhitePawnsOnOneRookFile(const TChessboard& b) noexcept {
    int nFile = -1;
    for (int s = 8; s < 56; ++s) {
        if (b.m_board[s] != WHITE_PAWN) continue;
        const int f = FileOf(s);
        if (f != 0 && f != 7) return false;
        if (nFile >= 0 && nFile != f) return false;
        nFile = f;
    }
    return true;
}

bool CanWhitePawnCapture(const TChessboard& b) noexcept {
    for (int s = 8; s < 56; ++s) {
        if (b.m_board[s] != WHITE_PAWN) continue;
        const int f = FileOf(s);
        // The steps +7 and +9 go up one rank to the left and right; the file tests keep them from
        // wrapping round the board edge.
        if (f > 0 && IsBlackMan(b.m_board[s + 7]) && b.m_board[s + 7] != BLACK_KING) return true;
        if (f < 7 && IsBlackMan(b.m_board[s + 9]) && b.m_board[s + 9] != BLACK_KING) return true;
        // En passant needs the previous move, so a node without a parent is skipped. With a White
        // pawn on e5 (36), Black's d7-d5 goes from 51 to 35: it lands on 36 - 1 and came from 35 +
        // 16.
        if (RankOf(s) == 4 && b.m_pParent) {
            const TMove& last = b.m_lastMove;
            if ((last.m_to == s - 1 && f > 0) || (last.m_to == s + 1 && f < 7))
                if (b.m_board[last.m_to] == BLACK_PAWN && last.m_from == last.m_to + 16) return true;
        }
    }
    return false;
}

bool HasBlackPawnOnFile(const TChessboard& b, int nFile) noexcept {
    if (!b.m_nBlackPawns) return false;
    for (int r = 1; r <= 6; ++r)
        if (b.m_board[SquareOf(nFile, r)] == BLACK_PAWN) return true;
    return false;
}

// Kings count as pieces, so the starting position gives 16 pawns and 16 pieces, 8 of each White.
// Black's numbers follow by subtraction.
TUnitCounts CountUnits(const TChessboard& b) noexcept {
    TUnitCounts n;
    for (const std::uint8_t c : b.m_board) {
        if (c == EMPTY) continue;
        const bool bPawn = (c & FIG_PAWN) != 0, bWhite = (c & FIG_WHITE) != 0;
        ++(bPawn ? n.m_nPawns : n.m_nPieces);
        if (bWhite) ++(bPawn ? n.m_nWhitePawns : n.m_nWhitePieces);
    }
    return n;
}

// Requires a White side with pawns, no queen or rook, and at most one minor piece. A king in a
// corner has only three neighbours, so no Black man may stand there; elsewhere one is tolerated.
bool IsBlackKingUnhemmed(const TChessboard& b) noexcept {
    if (b.m_nWhiteQueens || b.m_nWhiteRooks || b.m_nWhiteBishops + b.m_nWhiteKnights > 1 || !b.m_nWhitePawns)
        return false;
    const int nNear = CountBlackMenNearBlackKing(b);
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const bool bCorner = (kf == 0 || kf == 7) && (kr == 0 || kr == 7);
    if (bCorner) return nNear == 0;
    return nNear <= 1;
}

}  // namespace tarnwick
