/*
 * Judges chess nodes by material and king position while the make-moves build them, so that lines
 * in which a White mate looks out of reach can be dropped. White's side refuses moves, Black's
 * side declares the new node hopeless, and both work on trait and flag bits carried by the node.
 * Those bits link the steps: a White capture that bares the Black king sets the trait the
 * king-move step waits for, and the wrong-bishop and watched flags steer later material verdicts.
 * The installer puts the steps into the g_heuristicHooks table.
 */
#include "core/heuristic_rules.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "core/mate_tests.h"
#include "core/predicates.h"

namespace tarnwick {

namespace {

constexpr int Max(int a, int c) noexcept { return a > c ? a : c; }

int FirstSquareOf(const TChessboard& b, std::uint8_t ucCode) noexcept {
    // Squares run rank by rank from 0, so the "first" White pawn is the rearmost one, on the
    // lowest file if several share that rank. Callers must test for -1 before they take a file or
    // rank from the result.
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == ucCode) return s;
    return -1;
}

// The first White bishop: the first cached square while the cache is valid, else by scanning.
int FirstWhiteBishop(const TChessboard& b) noexcept {
    if (!b.m_nWhiteBishops) return -1;
    if (b.m_bWhitePieceSquaresValid) return b.m_whiteBishopSquares[0];
    return FirstSquareOf(b, WHITE_BISHOP);
}

// All White bishops (two or more) stand on one square colour; true with fewer than two.
bool WhiteBishopsOnOneColour(const TChessboard& b) noexcept {
    if (b.m_nWhiteBishops < 2) return true;
    if (b.m_bWhitePieceSquaresValid)
        return SquareColor(b.m_whiteBishopSquares[0]) == SquareColor(b.m_whiteBishopSquares[1]);
    return !HasWhiteBishopsOfBothColours(b);
}

bool BlackKingOnEdge(const TChessboard& b) noexcept { return b.BlackKingEdgeDistance() == 0; }
bool BlackKingInCorner(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    return (kf == 0 || kf == 7) && (kr == 0 || kr == 7);
}
int PromotionSquareOfFile(int nFile) noexcept { return SquareOf(nFile, 7); }

// White has a bishop, its bishops on one colour, the first on the other colour than the
// promotion square, and every White pawn on one rook file.
bool WrongBishopFor(const TChessboard& b, int nPromotionSquare) noexcept {
    const int nBishop = FirstWhiteBishop(b);
    if (nBishop < 0 || !WhiteBishopsOnOneColour(b)) return false;
    // An a-pawn promotes on a8, file 0 plus rank 7, an odd sum. A bishop on c1 has the even sum 2,
    // so it stands on the other colour and can never cover that corner.
    return SquareColor(nBishop) != SquareColor(nPromotionSquare) && AllWhitePawnsOnOneRookFile(b);
}

bool HasWhiteHeavyOrKnight(const TChessboard& b) noexcept {
    return b.m_nWhiteRooks || b.m_nWhiteKnights || b.m_nWhiteQueens;
}

// The checking man can be taken (a double check cannot).
bool CheckerCanBeTaken(TChessboard& b) noexcept {
    const std::uint8_t c = b.m_cBlackKingCheck;
    // Only a single check leaves the checker's square in this field. A value with the top bit set,
    // or CHECK_DOUBLE, names no square and must not reach FileOf and RankOf.
    if (c & 0x80 || c == CHECK_DOUBLE) return false;
    return CanBlackTakeChecker(b, FileOf(c), RankOf(c));
}

bool BlackKingHasFlight(TChessboard& b) noexcept {
    return BlackKingHasFlightSquare(b, b.m_cBlackKingFile, b.m_cBlackKingRank);
}

// Verdict B; true = hopeless.
bool MaterialVerdictB(TChessboard& b, const TMove& move, TPieceCode ucCaptured) noexcept {
    // No verdict with two moves or fewer left, nor with a queen, a rook or more than two minor
    // pieces. Everything below can therefore rely on m_nMoves being at least 3.
    if (b.m_nMoves <= 2 || b.m_nWhiteQueens || b.m_nWhiteRooks || b.m_nWhiteKnights + b.m_nWhiteBishops > 2)
        return false;
    const int nBlackPieces = b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
    const bool bEdge = BlackKingOnEdge(b);
    if (b.m_nWhiteKnights == 2) {
        if (b.m_nWhitePawns) return false;
        if (b.m_nBlackPawns) {
            // No verdict while Black has pawns, because a pawn move can spare him the stalemate
            // that otherwise saves him from two knights. The watched flag has the material judged
            // again at later nodes, when the pawns may be gone.
            b.m_usNodeFlags |= NODE_MATERIAL_WATCHED;
            return false;
        }
        if (nBlackPieces == 0) {
            if (!bEdge) return true;
            bool bCaptured = ucCaptured != EMPTY;
            const TChessboard* p = b.m_pParent;
            // The parent's last move is White's, so its target square on the grandparent's board
            // shows whether that move took something. The pass and range tests come first because
            // m_to is used as a board index.
            if (!bCaptured && p && p->m_pParent && !p->m_lastMove.IsPass() && p->m_lastMove.m_to < 64)
                bCaptured = p->m_pParent->m_board[p->m_lastMove.m_to] != EMPTY;
            // Two knights against a bare king on the edge stay alive only right after a capture,
            // by either side; one quiet move later the node is hopeless.
            if (!bCaptured) return true;
            b.m_usNodeFlags |= NODE_MATERIAL_WATCHED;
            return false;
        }
        // The bare king was handled above, so equality here means at least one queen and nothing
        // else. Only an immediate mate on the edge keeps such a node.
        if (b.m_nBlackQueens == nBlackPieces) {
            if (!bEdge || !IsWhiteMateInOne(b)) return true;
            b.m_usNodeFlags |= NODE_MATERIAL_WATCHED;
            return false;
        }
        // What is left without bishops and knights has at least one rook, perhaps with queens.
        // Here a mate in two on the edge is enough to keep the node.
        if (b.m_nBlackBishops == 0 && b.m_nBlackKnights == 0) {
            if (!bEdge) return true;
            bool bMate;
            if (b.m_nMoves <= 3) {
                bMate = IsWhiteMateInTwoPlain(b);
            } else {
                // The mate test is to run with exactly 3 moves. A node with 6 left is tested on a
                // copy set to 3, so its own move count stays as the search needs it.
                TChessboard copy = b;
                copy.m_nMoves = 3;
                bMate = IsWhiteMateInTwoPlain(copy);
            }
            if (!bMate) return true;
            b.m_usNodeFlags |= NODE_MATERIAL_WATCHED;
            return false;
        }
        b.m_usNodeFlags |= NODE_MATERIAL_WATCHED;
        return false;
    }
    // A lone White king is hopeless at once; with pawns, AreWhitePawnsTooSlow decides.
    if (b.m_nWhiteKnights == 0 && b.m_nWhiteBishops == 0) return !b.m_nWhitePawns || AreWhitePawnsTooSlow(b);
    if (b.m_nWhiteBishops == 1 && b.m_nWhiteKnights == 0) {
        if (b.m_nWhitePawns) return false;
        // The flag is set before the verdict, because a lone bishop depends on Black men hemming
        // in their own king, and that changes with quiet moves.
        b.m_usNodeFlags |= NODE_MATERIAL_WATCHED;
        const int nNear = CountBlackMenNearBlackKing(b);
        if (nNear == 0) return true;
        const int K = b.BlackKingSquare();
        // Squares 62 and 57 are g8 and b8. With one man near, a king on g8 keeps the node while a
        // king on e8 (60) makes it hopeless; with two men near, or in a corner, the node is kept
        // wherever those men stand.
        if (BlackKingInCorner(b) || nNear >= 2 || K == 62 || K == 57) return false;
        return true;
    }
    if (b.m_nWhiteKnights == 1 && b.m_nWhiteBishops == 0) {
        if (b.m_nWhitePawns) return false;
        b.m_usNodeFlags |= NODE_MATERIAL_WATCHED;
        const int kf = b.m_cBlackKingFile;
        // One Black man at most cannot shut in his own king, except a pawn on the rook file where
        // that king stands.
        if (nBlackPieces + b.m_nBlackPawns <= 1 && !((kf == 0 || kf == 7) && HasBlackPawnOnFile(b, kf))) return true;
        if (b.m_nBlackPawns) return false;
        const int nBox = CountBlackMenNearBlackKing(b);
        // A corner is also an edge, so it scores 5 and always survives. An edge king with one man
        // beside him scores 4, which is kept while the kings are at most 2 apart and hopeless
        // beyond that. In the open the king needs 4 or 5 men around him.
        const int nScore = (BlackKingInCorner(b) ? 2 : 0) + (bEdge ? 3 : 0) + nBox;
        const bool bKingsFar = KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()) > 2;
        return nScore < (bKingsFar ? 5 : 4);
    }
    (void)move;
    return false;  // a knight and a bishop, or two bishops: no verdict
}

// The fortress test of verdict C with p the first White pawn; true = hopeless.
bool FortressTest(TChessboard& b) noexcept {
    const int p = FirstSquareOf(b, WHITE_PAWN);
    if (p < 0) return false;
    const int bf = b.m_cBlackKingFile, br = b.m_cBlackKingRank;
    // The Black king must stand on one of the last two ranks, at most one file from the pawn, with
    // none of his men close by. A possible pawn capture also rules the fortress out, since it
    // could take the pawn off the rook file.
    if (br < 6 || Abs(bf - FileOf(p)) > 1 || CountBlackMenNearBlackKing(b) != 0 || CanWhitePawnCapture(b)) return false;
    // On the seventh rank the fortress holds at once. On the last rank, two or more Black pawns
    // call for the race test, and a successful race withdraws the verdict.
    return br != 7 || b.m_nBlackPawns <= 1 || !BlackPawnRaceTest(b, p);
}

// Verdict C; true = hopeless.
bool MaterialVerdictC(TChessboard& b) noexcept {
    if (b.m_usNodeFlags & NODE_FLAG_WRONG_BISHOP) {
        // The flag may be older than the present material, so its material conditions are checked
        // again and it is dropped as soon as one fails. The corner's colour is taken from the
        // flag.
        if (HasWhiteHeavyOrKnight(b) || !b.m_nWhitePawns || !b.m_nWhiteBishops || !WhiteBishopsOnOneColour(b) ||
            !AllWhitePawnsOnOneRookFile(b)) {
            b.m_usNodeFlags &= std::uint16_t(~NODE_FLAG_WRONG_BISHOP);
            return false;
        }
        return FortressTest(b);
    }
    if (HasWhiteHeavyOrKnight(b) || !b.m_nWhitePawns || !b.m_nWhiteBishops) return false;
    const int p = FirstSquareOf(b, WHITE_PAWN);
    if (p < 0 || (FileOf(p) != 0 && FileOf(p) != 7)) return false;
    if (!WrongBishopFor(b, PromotionSquareOfFile(FileOf(p)))) return false;
    // Storing the result lets later nodes go straight to the fortress test by the branch above.
    b.m_usNodeFlags |= NODE_FLAG_WRONG_BISHOP;
    return FortressTest(b);
}

}  // namespace

// Must run before the move is carried out: the mover is read from its starting square on the
// child, and m_lastMove still has to be Black's move.
THookVerdict SeparatedBishopStep(TChessboard& child, const TMove& move, const TSquareList& wall,
                                 const TSquareList64& region) noexcept {
    const int f = move.m_from, t = move.m_to;
    if (wall.Contains(std::uint8_t(t)) || region.Contains(std::uint8_t(t))) return THookVerdict::Refuse;
    // A wall pawn moved (it can only have taken something): the fence is open, the line ends here.
    const TChessboard* pParent = child.m_pParent;
    if (pParent && pParent->m_pParent && wall.Contains(child.m_lastMove.m_from)) return THookVerdict::Refuse;
    const std::uint8_t ucKind = PieceKind(child.m_board[f]);
    if (ucKind == FIG_KING || ucKind == FIG_KNIGHT) return THookVerdict::Go;
    // A line through the region would pass where the lifted bishop may stand.
    const int df = FileOf(t) - FileOf(f), dr = RankOf(t) - RankOf(f);
    // A move that is neither straight nor diagonal has no squares in between. The loop below also
    // needs this, as it ends only by landing exactly on the target.
    if (df != 0 && dr != 0 && Abs(df) != Abs(dr)) return THookVerdict::Go;
    // From c1 (2) to f4 (29) the step is 1 + 8 = 9, so squares 11 and 20 are tested. The target
    // itself was tested at the top.
    const int nStep = Sign(df) + 8 * Sign(dr);
    for (int s = f + nStep; s != t; s += nStep)
        if (region.Contains(std::uint8_t(s))) return THookVerdict::Refuse;
    return THookVerdict::Go;
}

bool LiftSeparatedBishop(TChessboard& child, const TSquareList64& region) noexcept {
    for (int s = 0; s < 64; ++s)
        if (child.m_board[s] == BLACK_BISHOP && region.Contains(std::uint8_t(s))) {
            // The square is emptied here and UncountPiece follows, so that board and piece counter
            // agree again before the child is used.
            child.m_board[s] = EMPTY;
            child.UncountPiece(s, BLACK_BISHOP);
            return true;
        }
    return false;
}

THookVerdict WhiteOneColorStep(TChessboard& child, const TMove& move) noexcept {
    const int nState = child.OneColorPlayState();
    if (nState == 3) {
        const TSquareList* pWall = nullptr;
        const TSquareList64* pRegion = nullptr;
        const auto fnSquares = g_heuristicHooks.fnSeparatedBishopSquares;
        // State 3 can be judged only when the hook is installed, succeeds and delivers both lists.
        // Below the root a failure means Go, so no move is refused on guesswork.
        const bool bSquares = fnSquares && fnSquares(child, &pWall, &pRegion) && pWall && pRegion;
        // Equal move counts mean that this move is made from the root. The bishop is lifted only
        // here, and it has to go before SeparatedBishopStep judges the move.
        if (child.m_nMoves == child.m_nRootMoves) {
            // The root keeps the state while its heuristics are off (the pass without them, the
            // proof of a key): its children are then plain positions with the bishop on the board.
            if (!(child.Heur & SH_ONECOLORPLAYPOSSIBLE) || !bSquares) {
                child.m_ucLineState &= std::uint8_t(~LINE_STATE_ONE_COLOR_MASK);
                return THookVerdict::Go;
            }
            (void)LiftSeparatedBishop(child, *pRegion);
        }
        return bSquares ? SeparatedBishopStep(child, move, *pWall, *pRegion) : THookVerdict::Go;
    }
    if (nState != 1 && nState != 2) return THookVerdict::Go;
    const int t = move.m_to;
    const bool bLight = ((FileOf(t) + RankOf(t)) & 1) != 0;
    // State 1 allows only light targets and state 2 only dark ones. The square e4 gives 4 + 3 = 7,
    // which is odd and so light: allowed in state 1, refused in state 2.
    if (nState == 1 ? !bLight : bLight) return THookVerdict::Refuse;
    // A double step stays on its colour, as from e2 to e4, so the colour test cannot catch it.
    if (child.m_board[move.m_from] == WHITE_PAWN && t == move.m_from + 16) return THookVerdict::Refuse;
    return THookVerdict::Go;
}

void WhitePromotionTraitsStep(TChessboard& child, const TMove& move) noexcept {
    const std::uint8_t ucKind = move.PromotionKind();
    // The cheap tests on promotion kind and trait come first, so the king test runs only when
    // there is a trait to lose. Queen and rook promotions leave the trait alone.
    if ((ucKind == FIG_BISHOP || ucKind == FIG_KNIGHT) && (child.m_shPositionTraits & TRAIT_BLACK_KING_UNHEMMED) &&
        !IsBlackKingUnhemmed(child))
        child.m_shPositionTraits &= std::uint16_t(~TRAIT_BLACK_KING_UNHEMMED);
}

THookVerdict WhiteCaptureStep(TChessboard& child, const TMove& move, TPieceCode ucCaptured) noexcept {
    if (!child.Heur) return THookVerdict::Go;
    const int t = move.m_to;
    const TChessboard* pParent = child.m_pParent;
    // D1. A promoted Black man taken.
    const std::uint16_t nPromoted = child.m_usNodeFlags & NODE_FLAG_PROMOTED_BLACK_MASK;
    // The count sits in the lowest bits, so subtracting 1 from the whole word changes nothing
    // else: 0x0402 becomes 0x0401 and the watched bit survives. With a count of 0 the subtraction
    // would borrow from the flags above, hence the test for 1 or 2.
    if (!IsBlackPawn(ucCaptured) && (nPromoted == 1 || nPromoted == 2) && pParent && pParent->CameFromBlackPawn(t))
        child.m_usNodeFlags = std::uint16_t(child.m_usNodeFlags - 1);
    // D2. A bare Black king: king and bishops of one colour cannot mate.
    const int nBlackMen = child.m_nBlackQueens + child.m_nBlackRooks + child.m_nBlackBishops + child.m_nBlackKnights +
                          child.m_nBlackPawns;
    if (nBlackMen == 0) {
        if (!child.m_nWhiteRooks && !child.m_nWhiteQueens && !child.m_nWhitePawns && !child.m_nWhiteKnights &&
            (child.m_nWhiteBishops < 2 || WhiteBishopsOnOneColour(child)))
            return THookVerdict::Refuse;
        // BlackKingMoveStep gives no verdict without this trait.
        child.m_shPositionTraits |= TRAIT_BLACK_ONLY_KING;
    }
    // D3. The wrong-coloured bishop flag.
    const std::uint8_t ucMover = pParent ? pParent->m_board[move.m_from] : child.m_board[t];
    const bool bNoPieces = !HasWhiteHeavyOrKnight(child);
    if (ucMover == WHITE_PAWN) {
        const int tf = FileOf(t);
        if (child.m_usNodeFlags & NODE_FLAG_WRONG_BISHOP) {
            if (tf != 0 && tf != 7) child.m_usNodeFlags &= std::uint16_t(~NODE_FLAG_WRONG_BISHOP);
        } else if (bNoPieces && (tf == 0 || tf == 7) && WrongBishopFor(child, PromotionSquareOfFile(tf))) {
            child.m_usNodeFlags |= NODE_FLAG_WRONG_BISHOP;
        }
    } else if (bNoPieces && child.m_nWhitePawns) {
        // The pawn's file needs no test of its own here, because WrongBishopFor asks for all White
        // pawns on one rook file.
        const int p = FirstSquareOf(child, WHITE_PAWN);
        if (p >= 0 && WrongBishopFor(child, PromotionSquareOfFile(FileOf(p)))) child.m_usNodeFlags |= NODE_FLAG_WRONG_BISHOP;
    }
    return THookVerdict::Go;
}

THookVerdict WhiteAfterCaptureStep(TChessboard& child, const TMove& move, TPieceCode ucCaptured) noexcept {
    (void)move;
    (void)ucCaptured;
    if (!child.Heur) return THookVerdict::Go;
    // F. Knights only.
    if (child.m_nMoves <= 1 || child.m_nWhitePawns || child.m_nBlackPawns || child.m_nWhiteBishops ||
        child.m_nWhiteRooks || child.m_nWhiteQueens || child.m_nWhiteKnights > 2)
        return THookVerdict::Go;
    const int nBlackPieces = child.m_nBlackQueens + child.m_nBlackRooks + child.m_nBlackBishops + child.m_nBlackKnights;
    const bool bCheck = child.IsBlackInCheck();
    if (nBlackPieces == 0) {
        // Against a bare king only two knights giving check on the edge, with no flight square
        // left, go on. One knight, or a quiet capture, is refused.
        const bool bMateLike =
            child.m_nWhiteKnights == 2 && BlackKingOnEdge(child) && bCheck && !BlackKingHasFlight(child);
        return bMateLike ? THookVerdict::Go : THookVerdict::Refuse;
    }
    const bool bAllQueens = child.m_nBlackQueens == nBlackPieces;
    const bool bRooksAndQueens = child.m_nBlackRooks > 0 && child.m_nBlackBishops == 0 && child.m_nBlackKnights == 0;
    if (!bAllQueens && !bRooksAndQueens) return THookVerdict::Go;
    // Corner kings get more leeway: against queens alone a check is enough, and with a rook on the
    // board a missing flight square is enough even without check.
    if (bAllQueens ? (BlackKingInCorner(child) && bCheck) : (BlackKingInCorner(child) && !BlackKingHasFlight(child)))
        return THookVerdict::Go;
    // Elsewhere the capture must give a check that neither a king move nor taking the checker
    // answers. Interposing is not asked about, as a knight's check cannot be blocked.
    if (!bCheck || BlackKingHasFlight(child) || CheckerCanBeTaken(child)) return THookVerdict::Refuse;
    return THookVerdict::Go;
}

// Expects a single White pawn, a bare Black king and White to move, as BlackKingMoveStep arranges.
// False means only that no draw was recognised.
bool KingPawnDrawTest(const TChessboard& b) noexcept {
    const int p = FirstSquareOf(b, WHITE_PAWN);
    if (p < 0) return false;
    const int f = FileOf(p), r = RankOf(p);
    const int bf = b.m_cBlackKingFile, br = b.m_cBlackKingRank;
    const int wf = b.m_cWhiteKingFile, wr = b.m_cWhiteKingRank;
    const int K = b.BlackKingSquare();
    if (f == 0 || f == 7) return Abs(bf - f) <= 1 && r < br;
    if (r < 2) return false;
    // Directly in front of the pawn, by one or two squares, the White king's place no longer
    // matters: with a pawn on e4 (28) that is a Black king on e5 (36) or e6 (44).
    if ((K == p + 8 || K == p + 16) && br != 7) return true;
    if (r > 4) return false;
    if (KingDistance(K, p + 8) != 1) return false;
    if (wr == r + 2 && Abs(wf - f) < 2) return false;
    // From here the Black king stands on a file next to the pawn's. The White king is measured
    // against the neighbouring file on the other side, and two files or more away from it count as
    // a draw.
    int g = f - 1;
    if (br == r) {
        if (bf == g) g = f + 1;
        if (Abs(wf - g) > 1) return true;
        if (Abs(wr - r) < 2) return false;
        return Abs(wr - (r + 2)) > 1;
    }
    // Pawn e4, Black king d5: the file measured is f. A White king on b3 is 4 files off, a draw;
    // on f4 he is one rank from the fifth, no verdict; on f1 he is too far behind, a draw.
    if (bf == g) {
        if (Abs(wf - (f + 1)) > 1) return true;
        if (Abs(wr - (r + 1)) < 2) return false;
        return Abs(wr - (r + 2)) > 1;
    }
    if (Abs(wf - g) > 1) return true;
    if (Abs(wr - (r + 1)) < 2) return false;
    return Abs(wr - (r + 2)) > 1;
}

bool WrongBishopDrawTest(const TChessboard& b) noexcept {
    const int p = FirstSquareOf(b, WHITE_PAWN);
    const int nBishop = FirstWhiteBishop(b);
    if (p < 0 || nBishop < 0) return false;
    const int f = FileOf(p);
    const int bf = b.m_cBlackKingFile, br = b.m_cBlackKingRank;
    const int wf = b.m_cWhiteKingFile, wr = b.m_cWhiteKingRank;
    if ((f != 0 && f != 7) || Abs(bf - f) > 1 || RankOf(p) >= br) return false;
    // Square plus square / 8 has the parity of file plus rank, and f - 1 that of the promotion
    // square: odd for a8, even for h8. Equal parities mean that the bishop covers the corner, so
    // there is no draw.
    if ((((nBishop + nBishop / 8) ^ (f - 1)) & 1) == 0) return false;
    if (Max(Abs(bf - f), Abs(br - 7)) <= 1) return true;
    const int c = f == 0 ? 1 : 6;
    const int db = Max(Abs(bf - c), Abs(br - 6)), dw = Max(Abs(wf - c), Abs(wr - 6));
    // The kings race for b7 or g7, and White, who is to move, gets one step of credit. With an
    // a-pawn and the Black king on b5 (2 steps), a White king on e3 needs 4 and 3 > 2 is a draw;
    // from d4 he needs 3 and it is not.
    return dw - 1 > db;
}

bool BlackPawnRaceTest(const TChessboard& b, int nWhitePawn) noexcept {
    const int pf = FileOf(nWhitePawn), pr = RankOf(nWhitePawn);
    // A Black pawn changes file only by capturing, so s, the White men beyond two, is the budget
    // of file steps that both Black pawns share.
    const int s = Max(0, b.m_nWhitePawns + b.m_nWhiteKnights + b.m_nWhiteBishops + b.m_nWhiteRooks +
                             b.m_nWhiteQueens - 2);
    const int c = pf == 0 ? 1 : 6;
    for (int i = 8; i < 56; ++i) {
        if (b.m_board[i] != BLACK_PAWN || RankOf(i) <= pr) continue;
        const int e = Abs(FileOf(i) - pf);
        // The first pawn has to reach a file beside the White pawn, which costs |e - 1| captures,
        // and must have ranks enough left to do so.
        if (e > RankOf(i) - pr || Abs(e - 1) > s) continue;
        for (int j = 8; j < 56; ++j) {
            if (j == i || b.m_board[j] != BLACK_PAWN || RankOf(j) < pr + 2) continue;
            const int g = Abs(FileOf(j) - c);
            // The second pawn heads for the b- or g-file with what remains. With a White pawn on
            // a4 and one bishop s is 0, yet Black pawns on b6 and b7 pass, as neither needs a
            // capture.
            if (g <= RankOf(j) - (pr + 2) && g <= s - Abs(e - 1)) return true;
        }
    }
    return false;
}

THookVerdict BlackKingMoveStep(TChessboard& child, const TMove& move) noexcept {
    (void)move;
    if (!child.Heur || !(child.m_shPositionTraits & TRAIT_BLACK_ONLY_KING)) return THookVerdict::Go;
    // Both draw tests look at one pawn only, so any other pawn count or a stronger piece ends the
    // matter with Go.
    if (child.m_nWhitePawns != 1 || HasWhiteHeavyOrKnight(child)) return THookVerdict::Go;
    if (child.m_nWhiteBishops == 0) return KingPawnDrawTest(child) ? THookVerdict::Hopeless : THookVerdict::Go;
    if (child.m_nWhiteBishops == 1) return WrongBishopDrawTest(child) ? THookVerdict::Hopeless : THookVerdict::Go;
    return THookVerdict::Go;
}

void BlackPieceCaptureStep(TChessboard& child, const TMove& move, TPieceCode ucCaptured) noexcept {
    (void)move;
    (void)ucCaptured;
    // The trait serves the heuristics only: the plain search never pays for the test.
    if (!child.Heur || (child.m_shPositionTraits & TRAIT_BLACK_KING_UNHEMMED)) return;
    // Once set, the trait is not tested again on captures; WhitePromotionTraitsStep may take it
    // away later.
    if (IsBlackKingUnhemmed(child)) child.m_shPositionTraits |= TRAIT_BLACK_KING_UNHEMMED;
}

THookVerdict BlackMaterialStep(TChessboard& child, const TMove& move, TPieceCode ucCaptured) noexcept {
    if (!child.Heur) return THookVerdict::Go;
    // The order matters for the flags: both verdicts may change node flags, and C is skipped once
    // B has found the node hopeless.
    if (MaterialVerdictB(child, move, ucCaptured)) return THookVerdict::Hopeless;
    return MaterialVerdictC(child) ? THookVerdict::Hopeless : THookVerdict::Go;
}

void ClearPrecalculatedDataFlag(TChessboard& child) noexcept {
    child.m_shPositionTraits &= std::uint16_t(~TRAIT_PRECALCULATED_DATA);
}

// fnSeparatedBishopSquares is not filled here; until something supplies it, state 3 has no squares
// to work with.
void InstallCoreHeuristicRules() noexcept {
    THeuristicHooks& h = g_heuristicHooks;
    if (!h.fnWhiteOneColorStep) h.fnWhiteOneColorStep = &WhiteOneColorStep;
    if (!h.fnWhitePromotionTraitsStep) h.fnWhitePromotionTraitsStep = &WhitePromotionTraitsStep;
    if (!h.fnWhiteCaptureStep) h.fnWhiteCaptureStep = &WhiteCaptureStep;
    if (!h.fnWhiteAfterCaptureStep) h.fnWhiteAfterCaptureStep = &WhiteAfterCaptureStep;
    if (!h.fnBlackKingMoveStep) h.fnBlackKingMoveStep = &BlackKingMoveStep;
    if (!h.fnBlackPieceCaptureStep) h.fnBlackPieceCaptureStep = &BlackPieceCaptureStep;
    if (!h.fnBlackMaterialStep) h.fnBlackMaterialStep = &BlackMaterialStep;
    if (!h.fnUpdatePrecalculatedDataFlag) h.fnUpdatePrecalculatedDataFlag = &ClearPrecalculatedDataFlag;
}

// Computes the flag from the position alone, without regard to its old value, whereas the capture
// steps only adjust it.
void UpdateWrongBishopRookPawnFlag(TChessboard& b) noexcept {
    bool bWrong = !HasWhiteHeavyOrKnight(b) && b.m_nWhitePawns && b.m_nWhiteBishops;
    if (bWrong) {
        const int p = FirstSquareOf(b, WHITE_PAWN);
        bWrong = p >= 0 && (FileOf(p) == 0 || FileOf(p) == 7) && WrongBishopFor(b, PromotionSquareOfFile(FileOf(p)));
    }
    if (bWrong) b.m_usNodeFlags |= NODE_FLAG_WRONG_BISHOP;
    else b.m_usNodeFlags &= std::uint16_t(~NODE_FLAG_WRONG_BISHOP);
}

}  // namespace tarnwick
