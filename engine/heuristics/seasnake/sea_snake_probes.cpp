/*
 * Static judgements on a chess position, built around how much freedom Black's officers and the
 * White king have, and combined at the end into one yes-or-no gate. The gate asks about depth,
 * material and king flights first, then runaway pawns, then the officer scan, whose noted square
 * feeds the safe-move count, and last the hunt by checks and the active officers. Questions that
 * need the other side to move are put to a copy after a pass. Tests that edit the board in place
 * put it back by hand or through a restore guard.
 */
#include "engine/heuristics/seasnake/sea_snake_probes.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/node_restore.h"
#include "engine/heuristics/positions/black_to_move_copy.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "engine/heuristics/positions/forcing_white_moves.h"
#include "engine/state/heur_params.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/node/node_mobility.h"
#include "engine/search/node/node_threat.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsBlackOfficer(std::uint8_t c) noexcept {
    return IsBlackMan(c) && PieceKind(c) != FIG_KING && PieceKind(c) != FIG_PAWN;
}

// The filter works on the array the generator has just filled, so 0 covers both a man without
// moves and one whose moves are all illegal.
[[nodiscard]] int CountLegalManMoves(TChessboard& node, int s) {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackManMoves(node, s, aMoves);
    return FilterLegalBlackMoves(node, aMoves, n);
}

// Officers with a legal move, Black moving; nStopAt ends the scan.
int ScanMobileOfficers(TChessboard& node, int nStopAt, std::uint8_t* pnNoted) {
    TBlackToMove bm(node);
    int n = 0;
    if (pnNoted) *pnNoted = 255;
    // Squares are visited upwards from 0, so with a stop of 2 the noted square is that of the
    // second mobile officer met; it names the only one when the result is 1.
    for (int s = 0; s < 64 && n < nStopAt; ++s) {
        if (!IsBlackOfficer(bm.m_node.m_board[s])) continue;
        if (s == bm.m_nChecker || CountLegalManMoves(bm.m_node, s) > 0) {
            ++n;
            if (pnNoted) *pnNoted = std::uint8_t(s);
        }
    }
    return n;
}

// The square holds a White rook or queen (bRook) or a White bishop or queen beyond nFrom in the
// direction (df, dr) over empty squares.
[[nodiscard]] bool IsSliderBeyond(const TChessboard& node, int nFrom, int df, int dr, bool bWhite, bool bRook) noexcept {
    for (int x = FileOf(nFrom) + df, y = RankOf(nFrom) + dr; IsFileRankOnBoard(x, y); x += df, y += dr) {
        const std::uint8_t c = node.m_board[SquareOf(x, y)];
        if (c == EMPTY) continue;
        // The first man met settles the question: one of the wrong colour blocks the line whatever
        // stands behind it.
        if (bWhite ? !IsWhiteMan(c) : !IsBlackMan(c)) return false;
        return (PieceKind(c) & (bRook ? FIG_ROOK : FIG_BISHOP)) != 0 && PieceKind(c) != FIG_KNIGHT;
    }
    return false;
}

// The man on nSq stands on a line with the king on nKing, the squares between empty: the step from
// the king towards the man, or (0, 0).
[[nodiscard]] bool LineStep(const TChessboard& node, int nKing, int nSq, int& df, int& dr) noexcept {
    const int fx = FileOf(nSq) - FileOf(nKing), ry = RankOf(nSq) - RankOf(nKing);
    // This test also guarantees that the loop below ends, since it stops only on nSq. King on e1
    // and man on h4 give fx = 3 and ry = 3, so the step is (1, 1) and f2 and g3 must be empty.
    if (nSq == nKing || !(fx == 0 || ry == 0 || Abs(fx) == Abs(ry))) return false;
    df = fx > 0 ? 1 : (fx < 0 ? -1 : 0);
    dr = ry > 0 ? 1 : (ry < 0 ? -1 : 0);
    for (int x = FileOf(nKing) + df, y = RankOf(nKing) + dr; SquareOf(x, y) != nSq; x += df, y += dr)
        if (node.m_board[SquareOf(x, y)] != EMPTY) return false;
    return true;
}

}  // namespace

int CountMobileBlackOfficers(TChessboard& node, std::uint8_t* pnNoted) { return ScanMobileOfficers(node, 2, pnNoted); }

int FindMobileBlackOfficer(TChessboard& node, std::uint8_t* pnNoted) { return ScanMobileOfficers(node, 1, pnNoted); }

int CountSafeBlackManMoves(TChessboard& node, int nSq) {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackManMoves(node, nSq, aMoves);
    int nSafe = 0;
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        // A hopeless verdict counts as safe at once; the three tests look at the child only after
        // a move that was plainly made.
        if (v == MAKE_HOPELESS ||
            (!IsQuietMoveEnPrise(child) && !CanWhiteTakeUncoveredBlackQueen(child) && !IsWhiteMateInOne(child)))
            ++nSafe;
    }
    return nSafe;
}

int CountSafeBlackManMovesAfterWhite(TChessboard& node, int nSq) {
    if (!node.WhiteToMove()) return CountSafeBlackManMoves(node, nSq);
    if (!node.IsWhiteInCheck()) {
        TChessboard pass;
        CopyChild(pass, node);
        (void)MakeWhitePass(pass);
        return CountSafeBlackManMoves(pass, nSq);
    }
    // White in check cannot pass, so each evasion is tried instead and the result becomes a yes or
    // no, not a number of moves.
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteCheckEvasions(node, aMoves);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        // Landing on nSq means the man has been taken. This is tested first, because the count
        // would otherwise be asked about a White man.
        if (m.m_to == nSq || CountSafeBlackManMoves(child, nSq) == 0) return 0;
    }
    return 1;
}

bool IsWhiteKingHuntedByChecks(TChessboard& node) {
    if (!node.WhiteToMove()) {
        if (node.IsBlackInCheck()) return false;
        TChessboard pass;
        MakeBlackPassChild(node, pass);
        // The recursion goes one level deep at most, because the pass hands the move to White.
        return IsWhiteKingHuntedByChecks(pass);
    }
    if (!node.IsWhiteInCheck() && !HasBlackEscapeByCheck(node)) return false;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteManMoves(node, node.WhiteKingSquare(), aMoves);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        if (!HasBlackEscapeByCheck(child)) return false;
    }
    // Also reached when the king has no step that can be made. Only king moves are tried, not
    // blocks or captures by other men.
    return true;
}

int CountActiveBlackOfficers(TChessboard& node) {
    TBlackToMove bm(node);
    TChessboard& b = bm.m_node;
    int nCount = 0;
    bool bLetOff = false;
    TMove aMoves[kMaxMovesPerNode];
    TChessboard child;
    for (int s = 0; s < 64 && nCount < 127; ++s) {
        if (!IsBlackOfficer(b.m_board[s])) continue;
        // The inner call fills aMoves before the filter starts on it, so both can share the array.
        const std::uint8_t n = FilterLegalBlackMoves(b, aMoves, GenerateBlackManMoves(b, s, aMoves));
        if (n == 0) continue;
        if (bm.m_nChecker < 64) {  // after a pass out of check every mobile officer counts
            ++nCount;
            continue;
        }
        // Moves that run into mate or a forced promotion set neither flag, so an officer with
        // nothing else is not counted, not even as doubtful.
        bool bActive = false, bDoubtful = false;
        for (std::uint8_t i = 0; i < n && !bActive; ++i) {
            CopyChild(child, b);
            TMove m = aMoves[i];
            const std::int8_t v = MakeBlackMove(child, m, 1);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS) {
                bDoubtful = true;
                continue;
            }
            if (IsWhiteMateInOne(child)) continue;
            // A move White answers with a pawn it promotes safely by force keeps the officer busy.
            if (child.m_pSearchData && CanWhiteForceSafePromotion(child)) continue;
            if (IsQuietMoveEnPrise(child)) {
                bDoubtful = true;
                continue;
            }
            bActive = true;
        }
        if (bActive) {
            ++nCount;
        } else if (bDoubtful) {
            // Three officers with only doubtful moves add 2, a single one adds 0. The allowance is
            // shared by the whole scan, so the order of the squares does not change the total.
            if (bLetOff) ++nCount;
            bLetOff = true;
        }
    }
    return nCount;
}

bool IsRunawayBlackPawn(TChessboard& node, int nSq) {
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (!IsBlackPawn(node.m_board[nSq]) || r == 0) return false;
    std::uint8_t aBuffer[kAttackerListCapacity + 3];
    // Two neighbours one step from promotion: with Black pawns on d2 and e2 and d1 empty, the
    // d-pawn runs if White can capture neither of them.
    if (r == 1 && node.m_board[nSq - 8] == EMPTY) {
        for (const int df : {-1, 1}) {
            const int x = f + df;
            if (x < 0 || x > 7 || !IsBlackPawn(node.m_board[SquareOf(x, 1)])) continue;
            if (!FindWhiteCaptureOn(node, f, 1, aBuffer) && !FindWhiteCaptureOn(node, x, 1, aBuffer)) return true;
        }
    }
    const int nKing = node.WhiteKingSquare();
    const std::uint8_t ucChecker = node.m_cWhiteKingCheck;
    // The path is judged on the present board without counting tempi: the White king and the other
    // men stay where they are for each step.
    for (int y = r - 1; y >= 0; --y) {
        const int s = SquareOf(f, y);
        const std::uint8_t c = node.m_board[s];
        if (c != EMPTY && c != WHITE_KING) return false;
        for (const int df : {-1, 1}) {
            const int x = f + df;
            // Such a pawn attacks the square the runner leaves to reach s: against a Black pawn on
            // e4, a White pawn on d3 can take it before it gets to e3.
            if (x >= 0 && x < 8 && node.m_board[SquareOf(x, y)] == WHITE_PAWN) return false;
        }
        const bool bNear = KingDistance(nKing, s) == 1;
        bool bKingCovers = false;
        if (bNear) {
            // The king is lifted so that a Black line running through his own square also counts
            // as guarding s; he covers s only if Black does not attack it.
            node.m_board[nKing] = EMPTY;
            bKingCovers = !IsAttackedByBlack(node, f, y);
            node.m_board[nKing] = WHITE_KING;
        }
        // While White is in check, his other men count as guards of s only if the checking man
        // stands there; the king's cover counts either way.
        if (!node.IsWhiteInCheck() || ucChecker == s) {
            std::uint8_t e = 0;
            if (bKingCovers || FindWhiteAttackerNoKing(node, f, y, &e)) return false;
        } else if (bKingCovers) {
            return false;
        }
    }
    return true;
}

bool HasRunawayBlackPawn(TChessboard& node) {
    if (node.m_nBlackPawns == 0) return false;
    for (int s = 8; s < 56; ++s)
        if (IsBlackPawn(node.m_board[s]) && IsRunawayBlackPawn(node, s)) return true;
    return false;
}

int IsMateWithoutBlackMan(TChessboard& node, int nSq) {
    if (node.IsBlackInCheck()) return -1;
    int df = 0, dr = 0;
    // With Black's king on e8, the man on e5 and a White rook on e1, lifting the man would leave
    // Black in check with White to move, so the question has no meaning.
    if (LineStep(node, node.BlackKingSquare(), nSq, df, dr) &&
        IsSliderBeyond(node, nSq, df, dr, true, df == 0 || dr == 0))
        return -1;
    if (LineStep(node, node.WhiteKingSquare(), nSq, df, dr) &&
        IsSliderBeyond(node, nSq, df, dr, false, df == 0 || dr == 0))
        return 0;
    // The side to move is tested after the shields, so -1 can come back with Black to move as
    // well.
    if (!node.WhiteToMove()) return 0;
    // The guard must exist before the first edit below; it undoes them on each return.
    const TNodeRestore restore(node);
    // The piece code is read from the board here, so this has to come before the square is
    // emptied.
    node.UncountPiece(nSq, node.m_board[nSq]);
    node.m_board[nSq] = EMPTY;
    node.Heur = 0;
    node.HeurParams = 0;
    if (node.m_nMoves <= 1) return IsWhiteMateInOne(node) ? 1 : 0;
    // Three plies are White, Black, White, just enough for mate in two; a node with 15 plies left
    // is searched as if it had 3.
    if (node.m_nMoves > 3) node.m_nMoves = 3;
    return IsMateInTwoForEvaluation(node) ? 1 : 0;
}

bool IsBlackStalematedWithManLifted(TChessboard& node, int nSq) {
    const TNodeRestore restore(node);
    node.UncountPiece(nSq, node.m_board[nSq]);
    node.m_board[nSq] = EMPTY;
    // The guard restores the node only after this answer has been worked out on the edited board.
    if (!node.WhiteToMove()) return IsBlackStalemated(node);
    if (node.IsWhiteInCheck()) return false;
    TChessboard pass;
    CopyChild(pass, node);
    (void)MakeWhitePass(pass);
    return IsBlackStalemated(pass);
}

bool IsSeaSnakeCandidate(TChessboard& node) {
    // 1. and 2.
    if (node.m_nMoves <= 14 || !node.WhiteToMove()) return false;
    if (node.m_nWhiteBishops + node.m_nWhiteKnights + node.m_nWhitePawns + node.m_nBlackBishops +
            node.m_nBlackKnights + node.m_nBlackPawns ==
        0)
        return false;
    // 3. and 5.
    if (CountWhiteKingFlightSquares(node) == 0 || HasRunawayBlackPawn(node)) return false;
    // 6.
    std::uint8_t nNoted = 255;
    // The scan stops at 2, so k == 2 means two or more, while k == 1 is exact and nNoted is that
    // officer's square.
    const int k = CountMobileBlackOfficers(node, &nNoted);
    if (k == 0) return false;
    // In check the helper answers only 0 or 1, which could not exceed 2, so it is not asked.
    // Otherwise a lone officer with 3 safe moves fails the gate and one with 2 stays in.
    if (k == 1 && !node.IsWhiteInCheck() && CountSafeBlackManMovesAfterWhite(node, nNoted) > 2) return false;
    // 7. and 8.
    return !IsWhiteKingHuntedByChecks(node) && CountActiveBlackOfficers(node) < 4;
}

}  // namespace tarnwick
