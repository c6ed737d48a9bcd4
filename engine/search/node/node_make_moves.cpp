/*
 * Plays one White or Black move on a board node, judges whether it is legal and whether White
 * keeps enough material to mate, and looks for a White check that survives Black's attempts to
 * repeat. The make functions change the board first, so that the king tests see the opened lines,
 * then set the opponent's check byte and count down m_nMoves. The material rules run last because
 * they read those results. Castling, capture and repetition tests walk the m_pParent chain, so
 * each node must be linked to its parent before a move is made on it.
 */
#include "engine/search/node/node_make_moves.h"

#include <cstring>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/heuristic_hooks.h"
#include "core/mate_tests.h"
#include "core/predicates.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// MakeBlackMoveBasic answers 0 for an illegal move, 1 for a move that stands and this value for a
// legal move after which the material rule gives up on mate.
constexpr std::uint8_t kBlackResultHopeless = 255;

// The node of the initial position: the thread's, else the top of the parent chain.
[[nodiscard]] const TChessboard* InitialNode(const TChessboard& b) noexcept {
    if (b.m_pSearchData) {
        if (const TChessboard* p = ThreadState(b).m_pInitialNode) return p;
    }
    return b.RootNode();
}

// The rook on nRookSq may still castle: the initial position holds the same code there as the
// parent, and no move of the chain from the parent up to (not including) the topmost node ended
// on it.
[[nodiscard]] bool IsCastlingRookUnmoved(const TChessboard& b, int nRookSq) noexcept {
    // The parent's board is compared because the king has already been moved on b when this is
    // asked.
    const TChessboard* pParent = b.m_pParent;
    if (!pParent) return true;
    if (InitialNode(b)->m_board[nRookSq] != pParent->m_board[nRookSq]) return false;
    // Looking at destinations is enough: a rook that left and came back, or another man that took
    // its place, must have landed on the square. The topmost node is left out because its
    // m_lastMove was not played within this chain.
    for (const TChessboard* p = pParent; p->m_pParent; p = p->m_pParent)
        if (p->m_lastMove.m_to == nRookSq) return false;
    return true;
}

// Walking from the king through nSq (on one of its lines) the first man is an enemy slider of
// that line. bBlackSliders: the White king's test against Black sliders.
template <bool bBlackSliders>
[[nodiscard]] bool LineHitsSlider(const TChessboard& b, int nKing, int nSq) noexcept {
    // Called after nFrom has been emptied and nTo filled. A man that moves along its pin line is
    // therefore itself the first man on the ray and still shields the king.
    if (!geom::SharesLine(nKing, nSq)) return false;
    const bool bDiagonal = geom::SharesDiagonal(nKing, nSq);
    if constexpr (bBlackSliders) {
        // The counts merely save the ray walk when no fitting slider is left. White's caller has
        // not yet uncounted a man just taken, which does no harm because the board decides the
        // result.
        if (bDiagonal ? !(b.m_nBlackBishops || b.m_nBlackQueens) : !(b.m_nBlackRooks || b.m_nBlackQueens)) return false;
    } else {
        if (bDiagonal ? !(b.m_nWhiteBishops || b.m_nWhiteQueens) : !(b.m_nWhiteRooks || b.m_nWhiteQueens)) return false;
    }
    const int nDf = (FileOf(nSq) > FileOf(nKing)) - (FileOf(nSq) < FileOf(nKing));
    const int nDr = (RankOf(nSq) > RankOf(nKing)) - (RankOf(nSq) < RankOf(nKing));
    const int t = geom::FirstManOnRay(b.m_board, nKing, nDf, nDr);
    if (t < 0) return false;
    const std::uint8_t c = b.m_board[t];
    if constexpr (bBlackSliders) return bDiagonal ? IsBlackDiagonalSlider(c) : IsBlackLineSlider(c);
    else return bDiagonal ? IsWhiteDiagonalSlider(c) : IsWhiteLineSlider(c);
}

// The man on nSq gives check to the king on nKing by itself.
[[nodiscard]] bool ChecksDirectly(const TChessboard& b, int nSq, int nKing) noexcept {
    // The code is read from the board after the move, so a promoted man checks as its new kind.
    const std::uint8_t c = b.m_board[nSq];
    const int df = FileOf(nKing) - FileOf(nSq), dr = RankOf(nKing) - RankOf(nSq);
    switch (PieceKind(c)) {
    case FIG_PAWN: return Abs(df) == 1 && dr == (IsWhiteMan(c) ? 1 : -1);
    // A knight's jump has offsets 1 and 2, and 1 + 4 = 5 is reached by no other pair of
    // whole-number offsets.
    case FIG_KNIGHT: return df * df + dr * dr == 5;
    case FIG_KING: return false;
    default: break;
    }
    if (!geom::SharesLine(nSq, nKing)) return false;
    const bool bDiagonal = df != 0 && dr != 0;
    const std::uint8_t k = PieceKind(c);
    if (bDiagonal ? (k & FIG_BISHOP) == 0 : (k & FIG_ROOK) == 0) return false;
    return geom::IsClear(b.m_board, nSq, nKing);
}

// The check byte of the opponent's king after a move of the side bWhiteMoved: the checking man's
// square, 64 for two checkers, 255 none. nChecker: the square of the man that moved (the rook
// after castling); nEnPassant: the square of a pawn taken en passant, or -1.
template <bool bWhiteMoved>
[[nodiscard]] std::uint8_t OpponentCheckByte(const TChessboard& b, int nFrom, int nTo, int nChecker,
                                             int nEnPassant) noexcept {
    const int nKing = bWhiteMoved ? b.BlackKingSquare() : b.WhiteKingSquare();
    int nFound = -1;
    bool bDouble = false;
    // The same square reported twice is still one checker; a second, different square makes it a
    // double check.
    auto add = [&](int sq) {
        if (nFound < 0) nFound = sq;
        else if (nFound != sq) bDouble = true;
    };
    auto discovered = [&](int nThrough) {
        if (!geom::SharesLine(nKing, nThrough)) return;
        const int nDf = (FileOf(nThrough) > FileOf(nKing)) - (FileOf(nThrough) < FileOf(nKing));
        const int nDr = (RankOf(nThrough) > RankOf(nKing)) - (RankOf(nThrough) < RankOf(nKing));
        const int t = geom::FirstManOnRay(b.m_board, nKing, nDf, nDr);
        // The man on nTo is skipped because its own check has already been judged by
        // ChecksDirectly; what counts here is a slider uncovered behind the emptied square.
        if (t < 0 || t == nTo) return;
        const std::uint8_t c = b.m_board[t];
        const bool bDiagonal = nDf != 0 && nDr != 0;
        const bool bHit = bWhiteMoved ? (bDiagonal ? IsWhiteDiagonalSlider(c) : IsWhiteLineSlider(c))
                                      : (bDiagonal ? IsBlackDiagonalSlider(c) : IsBlackLineSlider(c));
        if (bHit) add(t);
    };
    const bool bDirect = ChecksDirectly(b, nChecker, nKing);
    if (bDirect) add(nChecker);
    // Nothing is lost by skipping this after a direct check. A pawn landing on d6 checks a king on
    // c7 or e7, and the taken pawn's square d5 is a knight's jump from both, so no line to the
    // king opens there.
    if (nEnPassant >= 0 && !bDirect) discovered(nEnPassant);
    // Through the vacated square, when the move left the line from the king through it.
    if (geom::SharesLine(nKing, nFrom) && !(nTo != nKing && geom::SharesLine(nKing, nTo) &&
                                            geom::StepTowards(nKing, nTo) == geom::StepTowards(nKing, nFrom)))
        discovered(nFrom);
    if (nFound < 0) return CHECK_NONE;
    return bDouble ? CHECK_DOUBLE : std::uint8_t(nFound);
}

void LogCapture(TChessboard& b, bool bByWhite, TPieceCode ucCaptured, int nSquare) noexcept {
    // Each side has a two-bit capture counter in m_ucLineState: bits 4 and 5 for White, bits 2 and
    // 3 for Black. It stops at 3, and later captures are not passed to the hook. A White capture
    // with state 0x10 reports index 1 and leaves 0x20.
    const int nShift = bByWhite ? 4 : 2;
    const unsigned nCount = (b.m_ucLineState >> nShift) & 3u;
    if (nCount >= 3) return;
    if (b.m_pSearchData && g_heuristicHooks.fnLogCapture)
        g_heuristicHooks.fnLogCapture(b, bByWhite, nCount, ucCaptured, TSquare(nSquare));
    b.m_ucLineState = std::uint8_t((b.m_ucLineState & ~(3u << nShift)) | ((nCount + 1) << nShift));
}

[[nodiscard]] bool IsCorner(int f, int r) noexcept { return (f == 0 || f == 7) && (r == 0 || r == 7); }

// White's material rule after a capture; true: the move stands.
[[nodiscard]] bool WhiteMaterialAllows(TChessboard& b) noexcept {
    // m_nMoves has already been counted down, so 1 means one move is left after this one. Near the
    // end the rule is waived, and so it is while a pawn of either colour remains.
    if (b.m_nMoves <= 1 || b.m_nWhitePawns || b.m_nBlackPawns) return true;
    if (b.m_nWhiteQueens || b.m_nWhiteRooks || b.m_nWhiteBishops || b.m_nWhiteKnights > 2) return true;
    const int nBlackOfficers = b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const bool bInCheck = b.IsBlackInCheck();
    auto hasFlight = [&] { return BlackKingHasFlightSquare(b, kf, kr); };
    // True when the check cannot be answered: the king has no flight, and neither it nor another
    // man can take the checker. Interposing needs no test, since past the exits above White has at
    // most two knights besides the king.
    auto parry = [&] {
        if (!bInCheck || hasFlight()) return false;
        const std::uint8_t ucChecker = b.m_cBlackKingCheck;
        if (ucChecker >= 64) return true;  // two checkers: only the king could answer
        const int cf = FileOf(ucChecker), cr = RankOf(ucChecker);
        // The king itself can take an adjacent checker that no White man protects, which is why
        // the search below may leave the king out.
        if (KingDistance(ucChecker, b.BlackKingSquare()) == 1 && !IsAttackedByWhite(b, cf, cr)) return false;
        std::uint8_t ucEntry = 0;
        return !FindBlackAttackerNoKing(b, cf, cr, &ucEntry);
    };
    const bool bMinor = b.m_nBlackBishops || b.m_nBlackKnights;
    if (nBlackOfficers >= 2 && bMinor) return true;
    // Against a bare king the capture stands only if two knights remain and the king is already on
    // the edge, in check and without a flight.
    if (nBlackOfficers == 0)
        return b.m_nWhiteKnights == 2 && b.BlackKingEdgeDistance() == 0 && bInCheck && !hasFlight();
    if (b.m_nBlackRooks == 0 && !bMinor) {  // queens only
        if (IsCorner(kf, kr)) return bInCheck;
        return parry();
    }
    if (bMinor) return true;  // one bishop or one knight
    // Reached with rooks, with or without queens, but no minor piece. A shut-in king in the corner
    // is enough even without a check; elsewhere the check must be unanswerable.
    if (IsCorner(kf, kr) && !hasFlight()) return true;
    return parry();
}

// The White move before Black's took a man and was not a pass.
[[nodiscard]] bool PreviousWhiteMoveCaptured(const TChessboard& b) noexcept {
    const TChessboard* p = b.m_pParent;
    if (!p || !p->m_pParent || p->m_lastMove.IsPass()) return false;
    // The victim is looked up on the board before White's move. After an en passant capture the
    // destination was empty there, so the mark in m_score stands in for it.
    return p->m_pParent->m_board[p->m_lastMove.m_to] != EMPTY || p->m_lastMove.m_score == 1;
}

[[nodiscard]] int CountBlackMenAround(const TChessboard& b, int kf, int kr) noexcept {
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && IsFileRankOnBoard(kf + df, kr + dr) && IsBlackMan(b.m_board[SquareOf(kf + df, kr + dr)])) ++n;
    return n;
}

// Black's material rule: 1 or 255 (White can no longer mate).
[[nodiscard]] std::uint8_t BlackMaterialVerdict(TChessboard& b, bool bBlackCaptured) noexcept {
    const TChessboard* pParent = b.m_pParent;
    const std::uint8_t ucPrevKind = pParent ? pParent->m_lastMove.PromotionKind() : 0;
    // The full rule is run only if an earlier node was flagged, Black has just captured, or
    // White's preceding move promoted to a bishop or knight. Otherwise the earlier verdict still
    // holds.
    if (!(b.m_usNodeFlags & (NODE_FLAG_REDUCED_MATERIAL | NODE_FLAG_WRONG_BISHOP)) && !bBlackCaptured &&
        ucPrevKind != FIG_BISHOP && ucPrevKind != FIG_KNIGHT)
        return 1;
    // The flag stays in the node and is carried along when a child is copied from it, so later
    // Black moves are judged again even without a new capture.
    auto mark = [&] { b.m_usNodeFlags |= NODE_FLAG_REDUCED_MATERIAL; };
    const int nB = b.m_nWhiteBishops, nN = b.m_nWhiteKnights, nP = b.m_nWhitePawns;
    if (b.m_nWhiteQueens || b.m_nWhiteRooks) return 1;
    if (nB + nN > 2) return 1;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const bool bEdge = b.BlackKingEdgeDistance() == 0;
    if (nN == 2 && nB == 0) {
        if (nP) return 1;
        if (b.m_nBlackPawns) {
            mark();
            return 1;
        }
        const int nQ = b.m_nBlackQueens, nR = b.m_nBlackRooks, nMinor = b.m_nBlackBishops + b.m_nBlackKnights;
        if (nQ + nR + nMinor == 0) {
            if (!bEdge) return kBlackResultHopeless;
            // A bare king on the edge is given one more look directly after a capture by either
            // side; without one, two knights are given up.
            if (bBlackCaptured || PreviousWhiteMoveCaptured(b)) {
                mark();
                return 1;
            }
            return kBlackResultHopeless;
        }
        if (nMinor == 0 && nR == 0) {  // queens only
            if (!bEdge) return kBlackResultHopeless;
            if (!IsWhiteMateInOne(b)) return kBlackResultHopeless;
            mark();
            return 1;
        }
        if (nMinor == 0) {  // rooks, or rooks and queens
            if (!bEdge) return kBlackResultHopeless;
            // m_nMoves is already the number left after Black's move, so the mate test looks one
            // move ahead when at most one remains, and otherwise two.
            const bool bMate = b.m_nMoves <= 1 ? IsWhiteMateInOne(b) : IsMateInTwo(b);
            if (!bMate) return kBlackResultHopeless;
            mark();
            return 1;
        }
        mark();
        return 1;
    }
    if (nB == 1 && nN == 0 && nP == 0) {
        mark();
        // A lone bishop needs Black men that block their own king. Two neighbours are enough
        // anywhere, one only in a corner or on b8 or g8: a king on f8 with one man beside it is
        // hopeless.
        const int n = CountBlackMenAround(b, kf, kr);
        if (n == 0) return kBlackResultHopeless;
        if (IsCorner(kf, kr) || n >= 2) return 1;
        const int nKing = b.BlackKingSquare();
        if (nKing == SquareOf(6, 7) || nKing == SquareOf(1, 7)) return 1;
        return kBlackResultHopeless;
    }
    if (nN == 1 && nB == 0 && nP == 0) {
        mark();
        const int nBlackMen = b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights + b.m_nBlackPawns;
        const bool bPawnOnKingFile = (kf == 0 || kf == 7) && HasBlackPawnOnFile(b, kf);
        if (!bPawnOnKingFile && nBlackMen <= 1) return kBlackResultHopeless;
        if (b.m_nBlackPawns) return 1;
        // The score adds the blocked neighbours to a bonus for the edge. A cornered king with
        // three men beside it gets 3 + 2 = 5 and passes at any king distance; with two men it gets
        // 4 and passes only if the kings are at most 2 apart.
        int nSum = CountBlackMenAround(b, kf, kr);
        if (IsCorner(kf, kr)) nSum += 2;
        else if (bEdge) nSum += 3;
        const bool bKingsApart = KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()) > 2;
        return nSum >= (bKingsApart ? 5 : 4) ? 1 : kBlackResultHopeless;
    }
    if (nB + nN >= 1) return 1;  // a minor piece and a pawn, a bishop and a knight, two bishops
    return nP ? 1 : kBlackResultHopeless;
}

}  // namespace

// A false result can come after the board, counters or king squares have been changed, and nothing
// is undone. The caller must therefore work on a copy it can drop, as CollectRepetitionMoves does
// with its child nodes.
bool MakeWhiteMoveBasic(TChessboard& b, TMove& move) noexcept {
    const int nFrom = move.m_from, nTo = move.m_to;
    const std::uint8_t ucMover = b.m_board[nFrom];
    const std::uint8_t ucKind = PieceKind(ucMover);
    std::uint8_t ucCaptured = b.m_board[nTo];
    const bool bEnPassant = ucKind == FIG_PAWN && FileOf(nFrom) != FileOf(nTo) && ucCaptured == EMPTY;
    // The score field doubles as the en passant mark that PreviousWhiteMoveCaptured reads later,
    // so move is written to, not just read.
    move.m_score = bEnPassant ? 1 : 0;
    const bool bWasInCheck = b.IsWhiteInCheck();
    const std::uint8_t ucPromotion = move.PromotionKind();
    if (ucPromotion) {
        b.m_board[nTo] = std::uint8_t(FIG_WHITE | ucPromotion);
        b.CountWhitePromotion(&move);
    } else {
        b.m_board[nTo] = ucMover;
    }
    b.m_board[nFrom] = EMPTY;

    int nChecker = nTo;
    int nEnPassant = -1;
    const int nKing = b.WhiteKingSquare();
    auto fullKingTest = [&] { return !IsAttackedByBlack(b, b.m_cWhiteKingFile, b.m_cWhiteKingRank); };
    if (ucKind == FIG_KING) {
        if (nFrom == 4 && Abs(FileOf(nTo) - FileOf(nFrom)) == 2) {
            // Squares count from a1 = 0 along the ranks: a king going to g1 (6) brings the rook
            // from h1 (7) to f1 (5), otherwise it goes from a1 (0) to d1 (3).
            const int nRookSq = nTo == 6 ? 7 : 0, nRookTo = nTo == 6 ? 5 : 3;
            if (!IsCastlingRookUnmoved(b, nRookSq)) return false;
            b.m_board[nRookTo] = b.m_board[nRookSq];
            b.m_board[nRookSq] = EMPTY;
            if (b.m_whiteRookSquares[0] == nRookSq) b.m_whiteRookSquares[0] = std::uint8_t(nRookTo);
            else b.m_whiteRookSquares[1] = std::uint8_t(nRookTo);
            // A king cannot give check itself, so after castling the rook is tested as the
            // possible checker.
            nChecker = nRookTo;
        }
        // The king has already left its old square on the board, so it cannot shield the new
        // square from a slider behind it.
        if (IsAttackedByBlack(b, FileOf(nTo), RankOf(nTo))) return false;
        b.m_cWhiteKingFile = std::int8_t(FileOf(nTo));
        b.m_cWhiteKingRank = std::int8_t(RankOf(nTo));
    } else {
        switch (ucKind) {
        // Each of these kinds has two cached squares. If the first is not the from-square, the
        // second is overwritten without being compared.
        case FIG_BISHOP: (b.m_whiteBishopSquares[0] == nFrom ? b.m_whiteBishopSquares[0] : b.m_whiteBishopSquares[1]) = std::uint8_t(nTo); break;
        case FIG_ROOK: (b.m_whiteRookSquares[0] == nFrom ? b.m_whiteRookSquares[0] : b.m_whiteRookSquares[1]) = std::uint8_t(nTo); break;
        case FIG_KNIGHT: (b.m_whiteKnightSquares[0] == nFrom ? b.m_whiteKnightSquares[0] : b.m_whiteKnightSquares[1]) = std::uint8_t(nTo); break;
        case FIG_QUEEN: b.m_whiteQueenSquare = std::uint8_t(nTo); break;
        default: break;
        }
        if (bEnPassant) {
            // The taken pawn stands on the destination file and the origin rank: e5 takes d6
            // removes the pawn on d5. It must be gone before the king tests, or it would still
            // block a line.
            nEnPassant = SquareOf(FileOf(nTo), RankOf(nFrom));
            ucCaptured = BLACK_PAWN;
            b.m_board[nEnPassant] = EMPTY;
        }
        // A king that was in check needs the full attack test, since the move may not have met the
        // check. Otherwise only a line opened by a vacated square can expose it. With the king on
        // a5, a pawn on e5 taking en passant on d6 and a Black rook on h5, both pawns have left
        // the rank and the ray from a5 finds the rook.
        if (bWasInCheck) {
            if (!fullKingTest()) return false;
        } else {
            if (nEnPassant >= 0 && LineHitsSlider<true>(b, nKing, nEnPassant)) return false;
            if (LineHitsSlider<true>(b, nKing, nFrom)) return false;
        }
    }
    if (ucCaptured != EMPTY) {
        b.UncountPiece(nEnPassant >= 0 ? nEnPassant : nTo, ucCaptured);
        LogCapture(b, true, ucCaptured, nEnPassant >= 0 ? nEnPassant : nTo);
    }
    b.m_lastMove = move;
    // Must come before the material rule, which asks whether Black is in check and by which man.
    // m_nMoves still holds the count before this move; if it is 0, the check byte keeps its old
    // value.
    if (b.m_nMoves > 0) b.m_cBlackKingCheck = OpponentCheckByte<true>(b, nFrom, nTo, nChecker, nEnPassant);
    --b.m_nMoves;
    if (ucCaptured != EMPTY && !WhiteMaterialAllows(b)) return false;
    b.m_cWhiteKingCheck = CHECK_NONE;
    return true;
}

std::uint8_t MakeBlackMoveBasic(TChessboard& b, TMove& move, std::uint8_t /*ucFlag*/) noexcept {
    const int nFrom = move.m_from, nTo = move.m_to;
    // Equal from and to squares are Black's pass: it uses up a move, but the board stays as it is
    // and no material verdict is needed.
    if (nFrom == nTo) {
        --b.m_nMoves;
        b.m_lastMove = move;
        b.m_cWhiteKingCheck = CHECK_NONE;
        return 1;
    }
    const bool bDLFU = (b.Heur & SH_DONTLETFIGUREUNBLOCK) != 0;
    // Guard slots are stored as squares, so they have to follow the castled rook and be emptied
    // when the guarded pawn is taken en passant.
    auto moveGuardSlot = [&](int nOld, int nNew) {
        if (!bDLFU) return;
        for (std::uint8_t& s : b.DLFUSquares)
            if (s == nOld) s = std::uint8_t(nNew);
    };
    const std::uint8_t ucMover = b.m_board[nFrom];
    const std::uint8_t ucKind = PieceKind(ucMover);
    std::uint8_t ucCaptured = b.m_board[nTo];
    const bool bEnPassant = ucKind == FIG_PAWN && FileOf(nFrom) != FileOf(nTo) && ucCaptured == EMPTY;
    move.m_score = bEnPassant ? 1 : 0;
    int nEnPassant = -1;
    if (bEnPassant) {
        nEnPassant = SquareOf(FileOf(nTo), RankOf(nFrom));
        b.m_board[nEnPassant] = EMPTY;
        ucCaptured = WHITE_PAWN;
        moveGuardSlot(nEnPassant, SQ_NONE);
    }
    const bool bWasInCheck = b.IsBlackInCheck();
    const std::uint8_t ucPromotion = move.PromotionKind();
    if (ucPromotion) {
        b.m_board[nTo] = std::uint8_t(FIG_BLACK | ucPromotion);
        b.CountBlackPromotion(&move);
        if (b.m_pSearchData) ThreadState(b).m_bMateTookPromotedMan = 0;
    } else {
        b.m_board[nTo] = ucMover;
    }
    b.m_board[nFrom] = EMPTY;
    int nChecker = nTo;
    if (ucKind == FIG_KING && FileOf(nFrom) == 4 && Abs(FileOf(nTo) - FileOf(nFrom)) >= 2) {
        // Castling towards the h-file takes the rook from h8 (63) to f8 (61), the other way from
        // a8 (56) to d8 (59).
        const int nRookSq = nTo > nFrom ? 63 : 56, nRookTo = nTo > nFrom ? 61 : 59;
        if (!IsCastlingRookUnmoved(b, nRookSq)) return 0;
        b.m_board[nRookTo] = BLACK_ROOK;
        b.m_board[nRookSq] = EMPTY;
        moveGuardSlot(nRookSq, nRookTo);
        nChecker = nRookTo;
    }
    if (ucCaptured != EMPTY) {
        const int nTakenSq = nEnPassant >= 0 ? nEnPassant : nTo;
        // Read before UncountPiece, so that the rebuild below depends on the state in which the
        // move found the cache.
        const bool bCacheValid = b.m_bWhitePieceSquaresValid != 0;
        b.UncountPiece(nTakenSq, ucCaptured);
        LogCapture(b, false, ucCaptured, nTakenSq);
        // The cache has room for one queen and two of each other piece. When extra promoted pieces
        // had made it unusable, a capture that brings the counts back within those limits is the
        // moment to rebuild it.
        if (ucCaptured >= WHITE_BISHOP && !bCacheValid && b.m_nWhiteQueens <= 1 && b.m_nWhiteRooks <= 2 &&
            b.m_nWhiteBishops <= 2 && b.m_nWhiteKnights <= 2 && !HasSameColouredWhiteBishopsPair(b))
            b.RefreshWhitePieceSquares();
    }
    if (ucKind == FIG_KING) {
        b.m_cBlackKingFile = std::int8_t(FileOf(nTo));
        b.m_cBlackKingRank = std::int8_t(RankOf(nTo));
        b.UpdateBlackKingEdgeDistance();
        if (IsAttackedByWhite(b, FileOf(nTo), RankOf(nTo))) return 0;
    } else if (!bWasInCheck) {
        const int nKing = b.BlackKingSquare();
        if (nEnPassant >= 0 && LineHitsSlider<false>(b, nKing, nEnPassant)) return 0;
        if (LineHitsSlider<false>(b, nKing, nFrom)) return 0;
    } else if (IsAttackedByWhite(b, b.m_cBlackKingFile, b.m_cBlackKingRank)) {
        return 0;
    }
    b.m_lastMove = move;
    b.m_cWhiteKingCheck = OpponentCheckByte<false>(b, nFrom, nTo, nChecker, nEnPassant);
    --b.m_nMoves;
    b.m_cBlackKingCheck = CHECK_NONE;
    // The verdict comes last because its mate tests need the finished position, the reduced
    // m_nMoves and the cleared check byte.
    return BlackMaterialVerdict(b, ucCaptured != EMPTY);
}

namespace {

// Black's castling rights counted 2 for the a8 rook and 1 for the h8 rook, as the register guard
// counts them (king and rook on their squares here and at the root, no move of the line on them).
unsigned BlackCastlingRights(const TChessboard& b) noexcept {
    if (b.m_board[60] != BLACK_KING) return 0;
    const TChessboard* pRoot = b.RootNode();
    if (pRoot->m_board[60] != BLACK_KING) return 0;
    // The walk starts at b itself. A king that left e8 and returned shows up as a move ending on
    // 60, so the right stays lost although the boards look alike.
    for (const TChessboard* p = &b; p->m_pParent; p = p->m_pParent)
        if (p->m_lastMove.m_to == 60) return 0;
    unsigned n = 0;
    // The weights 2 and 1 give each combination its own value from 0 to 3, so comparing two sums
    // compares both rights at once.
    for (const auto& [nRook, nValue] : {std::pair{56, 2u}, std::pair{63, 1u}}) {
        if (b.m_board[nRook] != BLACK_ROOK || pRoot->m_board[nRook] != BLACK_ROOK) continue;
        bool bTouched = false;
        for (const TChessboard* p = &b; p->m_pParent; p = p->m_pParent) bTouched |= p->m_lastMove.m_to == nRook;
        if (!bTouched) n += nValue;
    }
    return n;
}

// The move that made b from its parent was a pawn move or took a man.
bool IsIrreversible(const TChessboard& b) noexcept {
    const TMove& m = b.m_lastMove;
    if (m.IsPass()) return false;
    // The pawn test also covers en passant, where the destination was empty. The parent must
    // exist, which the repetition walk checks before each call.
    return (b.m_pParent->m_board[m.m_from] & 0x3F) == FIG_PAWN || b.m_pParent->m_board[m.m_to] != EMPTY;
}

// The position after R repeats one 4, 6 ... plies earlier that lies within the stipulation.
bool IsRepetitionWithinStipulation(const TChessboard& r) noexcept {
    const int nMax = r.m_pProblem ? r.m_pProblem->m_nPlies : 599;
    const unsigned nRights = BlackCastlingRights(r);
    const TChessboard* p = &r;
    // Two plies are stepped over without a comparison, so the first one is made four plies back.
    // Steps of two then keep the same side to move, and an irreversible move ends the walk because
    // no earlier position can equal this one.
    for (int i = 0; i < 2; ++i) {
        if (!p->m_pParent || IsIrreversible(*p)) return false;
        p = p->m_pParent;
    }
    for (;;) {
        for (int i = 0; i < 2; ++i) {
            if (!p->m_pParent || IsIrreversible(*p)) return false;
            p = p->m_pParent;
        }
        // The nearest equal position decides; older ones are not looked at. Equal boards with
        // different castling rights are not a repetition, and the walk goes on past them.
        if (std::memcmp(p->m_board, r.m_board, 64) == 0 && BlackCastlingRights(*p) == nRights)
            return p->m_nMoves != 0 && p->m_nMoves <= nMax;
    }
}

// Black to move: a Black piece other than a pawn has a legal move after which White has no mate in
// one (bTwo: no mate in two, mate in one at one ply left).
bool HasBlackPieceMoveAvoidingMate(TChessboard& b, bool bTwo) noexcept {
    TMove a[kMaxMovesPerNode];
    const std::uint8_t n = GenerateLegalBlackMoves(b, a);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        const std::uint8_t c = b.m_board[a[i].m_from];
        if (a[i].IsPass() || IsBlackPawn(c) || c == BLACK_KING) continue;
        child = b;
        // The copy still carries b's own parent pointer, so it is set anew before the make call
        // looks back along the chain.
        child.m_pParent = &b;
        TMove m = a[i];
        // A refused or hopeless move does not count as an escape; the mate test is run only on
        // moves that were completed.
        if (MakeBlackMove(child, m, 0) != MAKE_DONE) continue;
        const bool bMate = bTwo && child.m_nMoves > 1 ? IsMateInTwo(child) : IsWhiteMateInOne(child);
        if (!bMate) return true;
    }
    return false;
}

}  // namespace

std::uint8_t CollectRepetitionMoves(TChessboard& node, TMove* pOut) noexcept {
    if (!node.WhiteToMove() || !node.m_pParent) return 0;
    // White is to move, so this is Black's latest move. Replies are compared with it to find those
    // that take it back or use the square it left.
    const TMove last = node.m_lastMove;
    TMove aChecks[kCheckingMovesCapacity];
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t nChecks = GenerateWhiteCheckingMoves(node, aChecks);
    TChessboard child, reply;
    for (std::uint8_t i = 0; i < nChecks; ++i) {
        child = node;
        child.m_pParent = &node;
        // The make call may write into the move it is given, so it gets a copy and pOut later
        // receives the generated move unchanged.
        TMove m = aChecks[i];
        if (!MakeWhiteMove(child, m)) continue;
        std::uint8_t nReplies;
        if (child.IsBlackInCheck()) {
            nReplies = GenerateBlackCheckEvasions(child, aReplies);
        } else {
            nReplies = 0;
            for (int s = 0; s < 64; ++s)
                if (IsBlackMan(child.m_board[s])) nReplies = std::uint8_t(nReplies + GenerateBlackManMoves(child, s, aReplies + nReplies));
            // In this mode Black may also pass, expressed as a king move to its own square, the
            // form MakeBlackMoveBasic recognises.
            if (child.OneColorPlayState() != 0) aReplies[nReplies++] = MakeMove(child.BlackKingSquare(), child.BlackKingSquare());
        }
        bool bFails = false;
        for (std::uint8_t j = 0; j < nReplies && !bFails; ++j) {
            reply = child;
            reply.m_pParent = &child;
            TMove r = aReplies[j];
            const std::int8_t v = MakeBlackMove(reply, r, 0);
            if (v == MAKE_REFUSED) continue;
            // One legal reply that leaves White without mating material is enough to reject this
            // check.
            if (v == MAKE_HOPELESS) {
                bFails = true;
                break;
            }
            // Black takes back the last move. That defeats the check only if the position really
            // repeats within the stipulation; otherwise the next reply is tried.
            if (r.m_from == last.m_to && r.m_to == last.m_from) {
                if (IsRepetitionWithinStipulation(reply)) bFails = true;
            } else if (r.m_to == last.m_from && !r.IsPass()) {
                // Another man enters the square Black has just left. With at most one move
                // remaining this alone rejects the check; earlier, it does so only if a Black
                // piece other than a pawn can avoid the mate.
                if (reply.m_nMoves <= 1) bFails = true;
                // The piece-move test is Black's question, asked at the node where Black chose R.
                else if (HasBlackPieceMoveAvoidingMate(child, (child.Heur & SH_SEASNAKE) != 0)) bFails = true;
            }
        }
        // The first check that no reply defeats is taken and the rest are not tried, so the result
        // is 0 or 1. A check without any reply passes too. pOut may be null when just the answer
        // is wanted.
        if (!bFails) {
            if (pOut) pOut[0] = aChecks[i];
            return 1;
        }
    }
    return 0;
}

}  // namespace tarnwick
