/*
 * Answers questions about White's attacks, captures and moves around one square from the board
 * array, the piece counters and the cached White squares. Two capturer lookups share one templated
 * scan, in which the pin test decides whether a man is returned plain, flagged or passed over. The
 * check test uses the same pin test and the interposer lookup, trying king moves, captures, blocks
 * and en passant in turn. The move tests read the position before the move and count the square
 * left as empty. The two winning-capture tests lift a White man off the node itself, ask whether
 * Black retakes, and put it back, so the node must not be shared during the call.
 */
#include "engine/search/node/node_white_men.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/legal_filters.h"
#include "core/uncovered_lines.h"
#include "engine/search/node/reacher_lists.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool MayMove(const TChessboard& b, int nFrom, int nTo) noexcept { return !BreaksWhitePin(b, nFrom, nTo); }

// A sum of two squares equal to 5 can only be 1 + 4, which is a knight's jump; comparing files and
// ranks apart keeps jumps from wrapping round the board edge.
[[nodiscard]] bool IsKnightJump(int a, int c) noexcept {
    const int df = FileOf(a) - FileOf(c), dr = RankOf(a) - RankOf(c);
    return df * df + dr * dr == 5;
}

// The order of directions decides which slider is returned when several could capture, so changing
// it changes results.
constexpr int kDiagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int kLines[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

// The capturer scan; bWithKing / bLookThrough / bMark select the two forms.
template <bool bLookThrough, bool bMark>
bool ScanCapturers(const TChessboard& b, int f, int r, std::uint8_t* pSquare) noexcept {
    const int nSq = SquareOf(f, r);
    auto found = [&](int s, std::uint8_t ucAdd) {
        *pSquare = std::uint8_t(s + ucAdd);
        return true;
    };
    // 1. Pawns below, left then right.
    if (b.m_nWhitePawns && r >= 2) {
        // A White pawn captures one rank upwards and never stands on the first rank, hence the r
        // >= 2 above.
        for (int df : {-1, 1}) {
            if (!IsFileRankOnBoard(f + df, r - 1)) continue;
            const int s = SquareOf(f + df, r - 1);
            if (b.m_board[s] != WHITE_PAWN) continue;
            if (MayMove(b, s, nSq)) return found(s, 0);
            // The marked form stops at the first attacker even when it is pinned, so the flag does
            // not mean that no free capturer exists.
            if constexpr (bMark) return found(s, CAPTURER_PINNED);
            if constexpr (bLookThrough) {
                if (b.m_nWhiteBishops || b.m_nWhiteQueens) {
                    // The look goes on past the pinned pawn, away from the target. Target d5 (35),
                    // pawn e4 (28) pinned on its file, bishop g2 (14): the ray from e4 runs over
                    // f3 to g2 and the result is 14 + 128 = 142.
                    const int t = geom::FirstManOnRay(b.m_board, s, df, -1);
                    if (t >= 0 && IsWhiteDiagonalSlider(b.m_board[t]) && MayMove(b, t, nSq)) return found(t, CAPTURER_BEHIND);
                }
            }
        }
    }
    // 2. Knights.
    if (b.m_nWhiteKnights) {
        if (b.m_bWhitePieceSquaresValid) {
            for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i) {
                const int s = b.m_whiteKnightSquares[i];
                // A cached entry counts only if it is a board square that still holds a knight a
                // jump away; other slots are passed over.
                if (s >= 64 || b.m_board[s] != WHITE_KNIGHT || !IsKnightJump(s, nSq)) continue;
                if (MayMove(b, s, nSq)) return found(s, 0);
                if constexpr (bMark) return found(s, CAPTURER_PINNED);
            }
        } else {
            const auto& jumps = KnightJumpTable(nSq);
            for (int k = 0; k < 8; ++k) {
                // Equal neighbouring offsets lead to the same square, which need not be tested
                // twice.
                if (k > 0 && jumps[std::size_t(k)] == jumps[std::size_t(k - 1)]) continue;
                const int s = nSq + jumps[std::size_t(k)];
                if (b.m_board[s] != WHITE_KNIGHT) continue;
                if (MayMove(b, s, nSq)) return found(s, 0);
                if constexpr (bMark) return found(s, CAPTURER_PINNED);
            }
        }
    }
    // 3. and 4. Sliders.
    auto rays = [&](const int (&aDirs)[4][2], bool bDiagonal) -> int {
        for (const auto& d : aDirs) {
            int s = geom::FirstManOnRay(b.m_board, nSq, d[0], d[1]);
            // The walk continues only past a slider that fits this direction but is pinned;
            // another kind of man, or the board edge, ends the ray.
            while (s >= 0) {
                const std::uint8_t c = b.m_board[s];
                if (!(bDiagonal ? IsWhiteDiagonalSlider(c) : IsWhiteLineSlider(c))) break;
                // The first man on the ray is returned as a bare square, one reached past a pinned
                // slider with 128 added. Both flags lie above the low six bits, so masking with 63
                // gives the square back.
                if (MayMove(b, s, nSq)) return s == geom::FirstManOnRay(b.m_board, nSq, d[0], d[1]) ? s : s + CAPTURER_BEHIND;
                if constexpr (bMark) return s + CAPTURER_PINNED;
                if constexpr (!bLookThrough) break;
                s = geom::FirstManOnRay(b.m_board, s, d[0], d[1]);
            }
        }
        // Zero is a real square, so "none" has to be negative.
        return -1;
    };
    if (b.m_nWhiteBishops || b.m_nWhiteQueens) {
        const int s = rays(kDiagonals, true);
        if (s >= 0) {
            *pSquare = std::uint8_t(s);
            return true;
        }
    }
    if (b.m_nWhiteRooks || b.m_nWhiteQueens) {
        const int s = rays(kLines, false);
        if (s >= 0) {
            *pSquare = std::uint8_t(s);
            return true;
        }
    }
    return false;
}

// A man of kind ucKind on nFrom attacks nSq, nIgnore counted as empty.
[[nodiscard]] bool KindAttacks(const TChessboard& b, std::uint8_t ucKind, int nFrom, int nSq, int nIgnore) noexcept {
    if (ucKind == FIG_KNIGHT) return IsKnightJump(nFrom, nSq);
    if (!geom::SharesLine(nFrom, nSq)) return false;
    const bool bDiagonal = geom::SharesDiagonal(nFrom, nSq);
    // The kind is tested as bits, so a kind that carries both the bishop and the rook bit passes
    // on diagonals and on lines.
    if (bDiagonal ? (ucKind & FIG_BISHOP) == 0 : (ucKind & FIG_ROOK) == 0) return false;
    return geom::IsClear(b.m_board, nFrom, nSq, nIgnore);
}

}  // namespace

bool FindWhiteCapturerWithKing(const TChessboard& b, int f, int r, std::uint8_t* pSquare) noexcept {
    const int nSq = SquareOf(f, r);
    // Distance 0 counts as well, and the king is returned on distance alone, before the scan is
    // tried.
    if (KingDistance(b.WhiteKingSquare(), nSq) <= 1) {
        *pSquare = std::uint8_t(b.WhiteKingSquare());
        return true;
    }
    return ScanCapturers<true, false>(b, f, r, pSquare);
}

bool FindWhiteCapturerPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pSquare) noexcept {
    return ScanCapturers<false, true>(b, f, r, pSquare);
}

bool ListWhiteInterposersLegal(const TChessboard& b, int f, int r, int* pFile, int* pRank) noexcept {
    // Room for 16 file and rank pairs, one for each man White can have. Only the first pair is
    // used, and the outputs stay unwritten when the result is false.
    std::uint8_t aPairs[2 * 16];
    if (ListWhiteMenMovingToSquare(b, f, r, aPairs) == 0) return false;
    *pFile = aPairs[0];
    *pRank = aPairs[1];
    return true;
}

bool CanWhiteMeetCheck(TChessboard& b) noexcept {
    if (!b.IsWhiteInCheck()) return true;
    if (CanWhiteKingEscape(b)) return true;
    const std::uint8_t ucChecker = b.m_cWhiteKingCheck;
    // Without one checking square there is nothing to capture or block, so the king moves tried
    // above were the only answers.
    if (ucChecker >= 64) return false;
    const int cf = FileOf(ucChecker), cr = RankOf(ucChecker);
    std::uint8_t aList[2 * 35];
    std::uint64_t nCount = 0;
    FindWhiteAttackersOfSquare(b, cf, cr, aList, &nCount);
    // The list holds file and rank pairs; the second bound keeps the reads inside the 35 pairs of
    // the array. A pinned attacker is no answer unless its capture stays on the pin line.
    for (std::uint64_t i = 0; i < nCount && i < 35; ++i) {
        const int s = SquareOf(aList[2 * i], aList[2 * i + 1]);
        if (MayMove(b, s, ucChecker)) return true;
    }
    const int nKing = b.WhiteKingSquare();
    if (geom::SharesLine(nKing, ucChecker) && KingDistance(nKing, ucChecker) > 1) {
        // Visits the squares strictly between king and checker: king e1 (4) and checker e4 (28)
        // give step 8 and squares 12 and 20. A knight or a neighbouring checker leaves nothing to
        // block.
        const int nStep = geom::StepTowards(nKing, ucChecker);
        int f = 0, rr = 0;
        for (int s = nKing + nStep; s != ucChecker; s += nStep)
            if (ListWhiteInterposersLegal(b, FileOf(s), RankOf(s), &f, &rr)) return true;
    }
    // En passant against a checking pawn that has just double-stepped. The capture is judged
    // exactly: a pin of the capturing pawn, or both pawns leaving the fifth rank open to the king.
    if (b.m_board[ucChecker] == BLACK_PAWN && cr == 4 && b.m_pParent && b.m_lastMove.m_to == ucChecker &&
        b.m_lastMove.m_from == ucChecker + 16) {
        // Example: d7-d5 goes from 51 to 35, so White pawns on 34 and 36 are tried and the capture
        // lands on 43, one rank above the checker.
        for (int df : {-1, 1}) {
            const int pf = cf + df;
            if (pf < 0 || pf > 7 || b.m_board[SquareOf(pf, 4)] != WHITE_PAWN) continue;
            if (!EnPassantExposesWhiteKing(b, SquareOf(pf, 4), ucChecker + 8)) return true;
        }
    }
    return false;
}

bool DoesMoveAttackSquare(const TChessboard& b, const TMove& move, int nSq) noexcept {
    const int nFrom = move.m_from, nTo = move.m_to;
    const std::uint8_t ucMan = b.m_board[nFrom];
    switch (PieceKind(ucMan)) {
    case FIG_KING: {
        const int nFiles = FileOf(nTo) - FileOf(nFrom);
        // A king move of two files is castling, where the rook on its new square, the f- or
        // d-file, is what can attack.
        if (nFiles == 2 || nFiles == -2) {
            const int nRook = nFiles > 0 ? SquareOf(5, RankOf(nFrom)) : SquareOf(3, RankOf(nFrom));
            if (FileOf(nSq) == FileOf(nRook) && RankOf(nSq) > RankOf(nRook)) return geom::IsClear(b.m_board, nRook, nSq);
            // Along the rank the king's old square is counted as empty: after castling short, the
            // rook on f1 reaches c1 through e1.
            if (RankOf(nSq) == RankOf(nRook) && nSq != nRook) return geom::IsClear(b.m_board, nRook, nSq, nFrom);
            return false;
        }
        return DoesMoveUncoverSliderAttack(b, move, nSq);
    }
    case FIG_PAWN:
        if (RankOf(nFrom) == 6 && move.PromotionKind()) {
            // The new man looks back through the square the pawn left: after e7-e8 a queen attacks
            // e1 down the file although the pawn still stands on e7 in this board.
            if (KindAttacks(b, move.PromotionKind(), nTo, nSq, nFrom)) return true;
            return DoesMoveUncoverSliderAttack(b, move, nSq);
        }
        if (RankOf(nSq) == RankOf(nTo) + 1 && (FileOf(nSq) - FileOf(nTo) == 1 || FileOf(nTo) - FileOf(nSq) == 1)) return true;
        return DoesMoveUncoverSliderAttack(b, move, nSq);
    case FIG_KNIGHT:
        return IsKnightJump(nTo, nSq) || DoesMoveUncoverSliderAttack(b, move, nSq);
    case FIG_BISHOP:
    case FIG_ROOK:
    case FIG_QUEEN:
        if (KindAttacks(b, PieceKind(ucMan), nTo, nSq, nFrom)) return true;
        // A queen in front of a slider already attacked nSq along that same line, so her leaving
        // it brings no new attack.
        if (PieceKind(ucMan) == FIG_QUEEN) return false;
        return DoesMoveUncoverSliderAttack(b, move, nSq);
    default:
        return false;
    }
}

std::uint8_t GetPromotionsAttackingSquare(const TChessboard& b, int pf, int pr, int qf, int qr, int tf, int tr,
                                          TMove* pOut) noexcept {
    const int nPawn = SquareOf(pf, pr), nPromo = SquareOf(qf, qr), nTarget = SquareOf(tf, tr);
    // A knight's jump never shares a line with its target, so the knight excludes the other
    // promotions. pOut needs room for two moves; whether the pawn can make the move is not tested
    // here.
    if (IsKnightJump(nPromo, nTarget)) {
        pOut[0] = MakeMove(nPawn, nPromo, FIG_KNIGHT);
        return 1;
    }
    if (!geom::SharesLine(nPromo, nTarget) || !geom::IsClear(b.m_board, nPromo, nTarget, nPawn)) return 0;
    pOut[0] = MakeMove(nPawn, nPromo, FIG_QUEEN);
    pOut[1] = MakeMove(nPawn, nPromo, geom::SharesDiagonal(nPromo, nTarget) ? FIG_BISHOP : FIG_ROOK);
    return 2;
}

bool AttacksThroughVacatedSquare(const TChessboard& b, int vf, int vr, int ff, int fr, int tf, int tr) noexcept {
    const int nFrom = SquareOf(ff, fr), nTo = SquareOf(tf, tr);
    // No man's kind is looked at: the caller must know that the man on 'from' moves along the line
    // or jump found.
    if (IsKnightJump(nFrom, nTo)) return true;
    if (!geom::SharesLine(nFrom, nTo)) return false;
    return geom::IsClear(b.m_board, nFrom, nTo, SquareOf(vf, vr));
}

namespace {

// Black can take back on (f, r) once the White man on nLifted has taken there (the man lifted from
// its square, its counter lowered and the cached White squares set aside for the test).
[[nodiscard]] bool BlackRetakesAfterCapture(TChessboard& b, int f, int r, int nLifted) noexcept {
    const std::uint8_t ucMan = b.m_board[nLifted];
    // The lifted man must be a White queen, rook or bishop, since anything else would lower the
    // bishop counter.
    std::uint8_t& nCounter = ucMan == WHITE_QUEEN ? b.m_nWhiteQueens : ucMan == WHITE_ROOK ? b.m_nWhiteRooks : b.m_nWhiteBishops;
    const std::uint8_t bCached = b.m_bWhitePieceSquaresValid;
    b.m_board[nLifted] = EMPTY;
    --nCounter;
    // The cached squares would still name the lifted man, so they are switched off while the
    // attack tests run. There must be no return before the restoring lines below.
    b.m_bWhitePieceSquaresValid = 0;
    const int nTarget = SquareOf(f, r), nKing = b.BlackKingSquare();
    const bool bKingBeside = KingDistance(nTarget, nKing) == 1;
    bool bRetakes;
    if (b.IsBlackInCheck() && b.m_cBlackKingCheck != nTarget) {
        // The king is lifted so that it does not shield the squares behind it: with a rook on e1
        // checking a king on e7, e8 is guarded only once e7 is empty.
        b.m_board[nKing] = EMPTY;
        bRetakes = bKingBeside && !IsAttackedByWhite(b, f, r);
        b.m_board[nKing] = BLACK_KING;
    } else {
        std::uint8_t ucEntry = 0;
        bRetakes = (bKingBeside && !IsAttackedByWhite(b, f, r)) || FindBlackAttackerNoKing(b, f, r, &ucEntry);
    }
    b.m_bWhitePieceSquaresValid = bCached;
    ++nCounter;
    b.m_board[nLifted] = ucMan;
    return bRetakes;
}

template <bool bDiagonal>
[[nodiscard]] bool CanWhiteLinePieceWinOn(TChessboard& b, int f, int r) noexcept {
    const std::uint8_t ucKind = bDiagonal ? WHITE_BISHOP : WHITE_ROOK;
    if (b.m_nWhiteQueens == 0 && (bDiagonal ? b.m_nWhiteBishops : b.m_nWhiteRooks) == 0) return false;
    // A capture elsewhere would leave the White king in check; taking the checker itself is still
    // allowed.
    if (b.IsWhiteInCheck() && b.m_cWhiteKingCheck != SquareOf(f, r)) return false;
    std::uint8_t aList[kAttackerListCapacity];
    const int n = ListWhiteAttackersNoKing(b, f, r, aList);
    for (int i = 0; i < n; ++i) {
        const int s = aList[i] & ATTACKER_SQUARE_MASK;
        // A queen is accepted in both forms, whichever line she attacks along; the flag bits were
        // masked off above to get the square.
        if (b.m_board[s] != ucKind && b.m_board[s] != WHITE_QUEEN) continue;
        if (!BlackRetakesAfterCapture(b, f, r, s)) return true;
    }
    return false;
}

}  // namespace

bool CanWhiteBishopOrQueenWinOn(TChessboard& b, int f, int r) noexcept { return CanWhiteLinePieceWinOn<true>(b, f, r); }

bool CanWhiteRookOrQueenWinOn(TChessboard& b, int f, int r) noexcept { return CanWhiteLinePieceWinOn<false>(b, f, r); }

}  // namespace tarnwick
