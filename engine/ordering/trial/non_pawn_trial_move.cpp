/*
 * Judges a White trial move by a piece after it has been made: does it lose the moved man, and
 * does White get something for it? The exchange on the landing square gives the loss, and the
 * distance from that square to the Black king then picks which compensation tests apply. The
 * verdict goes into the record's m_bMaterialLoss and m_bLossCompensated. The square of the
 * winnable man passes through the thread state, so the loss test has to run before the tests that
 * use it.
 */
#include "engine/ordering/trial/non_pawn_trial_move.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/king_zone.h"
#include "core/legal_filters.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/pins.h"
#include "engine/ordering/replies/black_moves_to_square.h"
#include "engine/ordering/white_scorer/score_white_moves_risk.h"
#include "engine/ordering/trial/white_move_trial.h"
#include "engine/search/node/node_mobility.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/trapped_men.h"
#include "engine/search/node/white_moves_to_square.h"

namespace tarnwick {
namespace {

[[nodiscard]] bool IsOfficerKind(std::uint8_t ucKind) noexcept {
    return ucKind == FIG_BISHOP || ucKind == FIG_ROOK || ucKind == FIG_QUEEN || ucKind == FIG_KNIGHT;
}

[[nodiscard]] bool IsWhitePieceTrappedByKind(TChessboard& node, int nSq) noexcept {
    switch (node.m_board[nSq]) {
    case WHITE_BISHOP: return IsWhiteBishopTrapped(node, nSq);
    case WHITE_ROOK: return IsWhiteRookTrapped(node, nSq);
    case WHITE_QUEEN: return IsWhiteQueenTrapped(node, nSq);
    case WHITE_KNIGHT: return IsWhiteKnightTrapped(node, nSq);
    default: return false;
    }
}

// Material of one side: minor pieces 3, rooks 5, queens 9, pawns 1.
[[nodiscard]] int WhiteMaterial(const TChessboard& b) noexcept {
    return 3 * (b.m_nWhiteBishops + b.m_nWhiteKnights) + 5 * b.m_nWhiteRooks + 9 * b.m_nWhiteQueens + b.m_nWhitePawns;
}
[[nodiscard]] int BlackMaterial(const TChessboard& b) noexcept {
    return 3 * (b.m_nBlackBishops + b.m_nBlackKnights) + 5 * b.m_nBlackRooks + 9 * b.m_nBlackQueens + b.m_nBlackPawns;
}
[[nodiscard]] int BlackOfficers(const TChessboard& b) noexcept {
    return b.m_nBlackBishops + b.m_nBlackKnights + b.m_nBlackRooks + b.m_nBlackQueens;
}

// Black officers in the 7 by 7 box around the Black king.
[[nodiscard]] int BlackOfficersNearKing(const TChessboard& b) noexcept {
    int n = 0;
    for (int g = b.m_cBlackKingFile - 3; g <= b.m_cBlackKingFile + 3; ++g)
        for (int q = b.m_cBlackKingRank - 3; q <= b.m_cBlackKingRank + 3; ++q)
            if (IsFileRankOnBoard(g, q) && IsBlackMan(b.m_board[SquareOf(g, q)]) &&
                IsOfficerKind(PieceKind(b.m_board[SquareOf(g, q)])))
                ++n;
    return n;
}

// Black pieces other than pawns and the king (the marked pawn code counts, as it always has).
[[nodiscard]] int CountMobileBlackPieces(TChessboard& b, int nStopAt) noexcept {
    int n = 0;
    // Counting ends at nStopAt, so the result means "at least this many" once that number is
    // reached.
    for (int s = 0; s < 64 && n < nStopAt; ++s)
        if (b.m_board[s] > BLACK_PAWN && b.m_board[s] != BLACK_KING && CanBlackManMoveByKind(b, FileOf(s), RankOf(s))) ++n;
    return n;
}

// The Black man on nSq shares a line with its king and cannot leave it without exposing the king.
[[nodiscard]] bool IsPinnedOffFile(const TChessboard& b, int nSq) noexcept {
    // A step along the file leaves every line to a king on another file.
    const int nStep = RankOf(nSq) < 7 ? nSq + 8 : nSq - 8;
    // The step is only a probe for the pin test and need not be a move the man can make. On the
    // last rank it goes down instead, to stay on the board.
    return BreaksBlackPin(b, nSq, nStep);
}

// Rule M: a piece given up three or four steps from a Black king on the back rank, where taking
// it with a pawn opens the way for a White rook or queen to the seventh rank.
[[nodiscard]] bool IsSeventhRankBreakthrough(TChessboard& node, TChessboard& child, int t) noexcept {
    const int f = FileOf(t), r = RankOf(t);
    if (node.m_cBlackKingRank != 7 || r > 5) return false;
    if (node.m_nWhiteRooks == 0 || CountWhiteOfficers(node) < 3 || child.m_nBlackPawns == 0) return false;
    int P = -1;
    // Looks for an unpinned Black pawn that could take on t. With t on f5 the candidates stand on
    // e6 and g6, and the lower file is tried first.
    for (const int g : {f - 1, f + 1}) {
        if (g < 0 || g > 7) continue;
        const int p = SquareOf(g, r + 1);
        if (IsBlackPawn(child.m_board[p]) && !BreaksBlackPin(child, p, t)) {
            P = p;
            break;
        }
    }
    if (P < 0) return false;
    int nRookFile = -1;
    // Goes down the pawn's file from t's rank; the first man met must be a White rook or queen.
    // That piece gains the file once the pawn has left it to take on t.
    for (int q = r; q >= 0; --q) {
        const std::uint8_t c = node.m_board[SquareOf(FileOf(P), q)];
        if (c == EMPTY) continue;
        if (c == WHITE_ROOK || c == WHITE_QUEEN) nRookFile = FileOf(P);
        break;
    }
    // The piece needs to enter on a file other than the king's, so that it can then work along the
    // seventh rank towards him.
    if (nRookFile < 0 || nRookFile == node.m_cBlackKingFile) return false;
    const int lo = nRookFile < node.m_cBlackKingFile ? nRookFile : node.m_cBlackKingFile;
    const int hi = nRookFile < node.m_cBlackKingFile ? node.m_cBlackKingFile : nRookFile;
    // The squares between the entry file and the king's file must be empty, or the seventh rank is
    // blocked.
    for (int g = lo + 1; g < hi; ++g)
        if (node.m_board[SquareOf(g, 6)] != EMPTY) return false;
    // The entry square is tested in the child, with the offered piece already in place.
    if (IsAttackedByBlack(child, nRookFile, 6)) return false;
    std::uint8_t ucEntry = 0;
    return FindBlackAttacker(child, f, r, &ucEntry);
}

}  // namespace

int WinnableMoverRank(TChessboard& child) noexcept {
    std::uint8_t ucSquare = SQ_NONE;
    int nRank = 0;
    const int t = child.m_lastMove.m_to & 63;
    const std::uint8_t ucMan = child.m_board[t];
    const int tf = FileOf(t), tr = RankOf(t);
    // A king, a pass or a double check gives no winnable man. In double check Black has to move
    // his king, and the exchange below is not asked.
    if (IsWhiteMan(ucMan) && ucMan != WHITE_KING && !child.m_lastMove.IsPass() &&
        child.m_cBlackKingCheck != CHECK_DOUBLE) {
        bool bWon = false;
        if (child.IsBlackInCheck() && child.m_cBlackKingCheck != t) {
            // Only the king may take while another man gives check.
            bWon = KingDistance(child.BlackKingSquare(), t) == 1 && !IsAttackedByWhite(child, tf, tr);
        } else {
            TExchangeLists x;
            x.m_pBoard = child.m_board;
            // Pinned Black men are left out as attackers, since they cannot join the exchange.
            x.m_nAttacking = ListBlackAttackersXrayUnpinned(child, tf, tr, x.m_attacking);
            if (x.m_nAttacking > 0) {
                x.m_nDefending = ListWhiteAttackersXray(child, tf, tr, x.m_defending);
                // Only an exchange that gains for Black counts as a win; an even trade gives rank
                // 0.
                bWon = x.EvaluateCapture(PieceValueTable[PieceKind(ucMan)]) > 0;
            }
        }
        if (bWon) {
            ucSquare = std::uint8_t(t);
            nRank = PieceRankTable[PieceKind(ucMan)];
        }
    }
    // Written on every call that has search data, also when nothing is won, so that the caller
    // does not read a square left over from an earlier move.
    if (child.m_pSearchData) ThreadState(child).m_ucWinnableSquare = ucSquare;
    return nRank;
}

bool IsFileBelowFreeOfWhiteGuards(TChessboard& node, int f, int r) noexcept {
    // Below the first rank there is nothing to scan, so only a White king next to the square can
    // spoil it.
    if (r == 0) return KingDistance(node.WhiteKingSquare(), SquareOf(f, r)) > 1;
    for (int q = r - 1; q >= 0; --q) {
        for (int g = f - 1; g <= f + 1; ++g) {
            if (g < 0 || g > 7) continue;
            const int s = SquareOf(g, q);
            const std::uint8_t c = node.m_board[s];
            // A pinned Black man on the file cannot clear the way, so the file does not count as
            // free.
            if (g == f && IsBlackMan(c) && c != BLACK_KING && f != node.m_cBlackKingFile && IsPinnedOffFile(node, s))
                return false;
            // A White king or pawn anywhere below on the file or its two neighbours settles the
            // answer.
            if (c == WHITE_KING || c == WHITE_PAWN) return false;
            if (!IsWhiteMan(c) || !IsOfficerKind(PieceKind(c))) continue;
            bool bCovers = g == f;
            for (int y = r - 1; y >= 0 && !bCovers; --y) bCovers = PieceAttacksSquare(node, SquareOf(f, y), s);
            if (bCovers && IsWhitePieceTrappedByKind(node, s)) return false;
        }
    }
    return true;
}

std::uint8_t ListTrappedWhitePieces(TChessboard& node, std::uint8_t* pOut) noexcept {
    std::uint8_t n = 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (!IsWhiteMan(c) || !IsOfficerKind(PieceKind(c)) || !IsWhitePieceTrappedByKind(node, s)) continue;
        // pOut may be null when only the count is wanted. Squares are stored in ascending order.
        if (pOut) pOut[n] = std::uint8_t(s);
        ++n;
    }
    return n;
}

bool IsRecaptureAnswered(TChessboard& child, int nSq) {
    // On the last rank one officer is added to the counts below.
    const int e = RankOf(nSq) == 7 ? 1 : 0;
    const std::uint8_t ucOnSquare = child.m_board[nSq];
    const bool bWhiteOfficer = IsWhiteMan(ucOnSquare) && IsOfficerKind(PieceKind(ucOnSquare));
    // The man on nSq is expected to be taken and is left out. Five White officers including him
    // leave 4 and go on; four leave 3 and stop here.
    if (CountWhiteOfficers(child) + e - (bWhiteOfficer ? 1 : 0) <= 3) return false;
    const bool bHeavyOrKnight =
        ucOnSquare == WHITE_ROOK || ucOnSquare == WHITE_QUEEN || ucOnSquare == WHITE_KNIGHT;
    if (child.m_nWhiteRooks + child.m_nWhiteQueens + e - (bHeavyOrKnight ? 1 : 0) == 0) return false;
    // Two Black officers that can move are already too many, so the count need not go further.
    if (CountMobileBlackPieces(child, 2) >= 2) return false;
    // Two more plies are made below the child.
    if (!child.m_pSearchData || child.m_nMoves < 2) return false;

    TMove aBlack[40];
    const std::uint8_t nBlack = ListBlackMovesToSquare(child, nSq, aBlack);
    // Each Black capture that can be made needs its own White answer; one without an answer ends
    // the test. If there is none to make, the result is true.
    for (std::uint8_t i = 0; i < nBlack; ++i) {
        TChessboard& after = PrepareChild(child);
        TMove m = aBlack[i];
        const std::int8_t v = MakeBlackMove(after, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        TMove aWhite[64];
        const std::uint8_t nWhite = ListWhiteMovesToSquare(after, nSq, aWhite);
        bool bAnswered = false;
        for (std::uint8_t j = 0; j < nWhite && !bAnswered; ++j) {
            TChessboard& back = PrepareChild(after);
            TMove w = aWhite[j];
            if (!MakeWhiteMove(back, w)) continue;
            // White must keep a rook or queen and more than three officers after taking back, or
            // the recapture does not count.
            if (back.m_nWhiteRooks + back.m_nWhiteQueens == 0 || CountWhiteOfficers(back) <= 3) continue;
            if (!IsSafeSquareForWhite(back, nSq)) continue;
            TSquareList guards;
            if (CollectBlackKingNeighbourInfo(back, guards) < 3) continue;
            // The answer holds only if Black is left without a single mobile officer, on top of
            // the safe square and the limited king.
            bAnswered = CountMobileBlackPieces(back, 1) == 0;
        }
        if (!bAnswered) return false;
    }
    return true;
}

void EvaluateNonPawnTrialMove(TChessboard& node, TWhiteMoveTrialRecord& record, TChessboard& child) {
    const int nTo = record.m_Move.m_to & 63;
    const std::uint8_t ucMover = node.m_board[record.m_Move.m_from & 63];
    // This call also stores the winnable square that the next line reads, so the two must stay in
    // this order.
    record.m_bMaterialLoss = WinnableMoverRank(child) >= 2;
    std::uint8_t c = child.m_pSearchData ? ThreadState(child).m_ucWinnableSquare : SQ_NONE;
    if (c == SQ_NONE) c = std::uint8_t(nTo);
    const int nKing = node.BlackKingSquare();
    const int nDist = KingDistance(nTo, nKing);
    // The tests below that make moves need two plies below the child.
    const bool bCanMake = child.m_pSearchData && child.m_nMoves >= 2;

    // Far from the Black king, compensation can only come from what the capturing man leaves
    // behind or from a promotion.
    if (nDist >= 5) {
        std::uint8_t aList[kAttackerListCapacity];
        const std::uint8_t n = ListBlackAttackersXray(child, FileOf(nTo), RankOf(nTo), aList);
        if (n == 1) {
            const int A = aList[0] & ATTACKER_SQUARE_MASK;
            // True when the move itself opened the attack on the lone capturer's square, by
            // comparing the position before and after.
            const bool bNewlyAttacked =
                !IsAttackedByWhite(node, FileOf(A), RankOf(A)) && IsAttackedByWhite(child, FileOf(A), RankOf(A));
            // The capturer stands near his king, and it must be the only officer in the box around
            // him. Each side needs material of at least 20, for example a queen, a rook and two
            // minor pieces.
            if (bNewlyAttacked && KingDistance(A, nKing) <= 3 && WhiteMaterial(node) > 19 && BlackMaterial(node) > 19 &&
                BlackOfficers(node) >= 1 && BlackOfficersNearKing(node) == 1)
                record.m_bLossCompensated = 1;
            if (record.m_bLossCompensated) return;
            if (bNewlyAttacked && bCanMake) {
                // A result of 2 cancels the loss, 1 marks it as compensated, and other values
                // change nothing.
                const int v = EvaluateBlackRecapture(child, nTo, A);
                if (v == 2) record.m_bMaterialLoss = 0;
                if (v == 1) record.m_bLossCompensated = 1;
            }
        } else if (n >= 2 && record.m_Move.PromotionKind() == FIG_QUEEN) {
            int nReal = 0, nAttacker = -1;
            for (int i = 0; i < n; ++i)
                if (aList[i] < 64) ++nReal, nAttacker = aList[i];
            if (nReal == 1 && nAttacker != nKing) {
                auto Manhattan = [&](int s) { return Abs(FileOf(s) - FileOf(nKing)) + Abs(RankOf(s) - RankOf(nKing)); };
                // A capturer that stands closer to its king than the promotion square is drawn
                // away from him by taking.
                if (Manhattan(nAttacker) < Manhattan(nTo)) record.m_bLossCompensated = 1;
            }
        }
        return;
    }
    if (!record.m_bMaterialLoss) return;
    // At three or four steps only the breakthrough on the seventh rank is tried.
    if (nDist >= 3) {
        if (IsSeventhRankBreakthrough(node, child, nTo)) {
            record.m_bMaterialLoss = 0;
            record.m_bLossCompensated = 1;
        }
        return;
    }
    // Closer than three steps, only captures can be compensated.
    if (!IsBlackMan(node.m_board[nTo])) return;

    auto Compensate = [&] {
        record.m_bMaterialLoss = 0;
        record.m_bLossCompensated = 1;
    };
    // White needs a queen that is not the man being offered, and more than three officers in all.
    const bool bRichWhite =
        node.m_nWhiteQueens > 0 && !(ucMover == WHITE_QUEEN && node.m_nWhiteQueens == 1) && CountWhiteOfficers(node) > 3;
    if (bRichWhite) {
        bool bFound = false;
        // Looks for a square next to the Black king, not held by his own men, that White already
        // attacked before the move.
        for (int g = node.m_cBlackKingFile - 1; g <= node.m_cBlackKingFile + 1 && !bFound; ++g)
            for (int q = node.m_cBlackKingRank - 1; q <= node.m_cBlackKingRank + 1 && !bFound; ++q)
                if (IsFileRankOnBoard(g, q) && !IsBlackMan(node.m_board[SquareOf(g, q)]) && IsAttackedByWhite(node, g, q))
                    bFound = true;
        bool bTryChecks = false;
        if (bFound) {
            // With such a square the check test is kept for moves landing next to the king, where
            // more than four White guards must bear on his zone.
            bTryChecks = !record.m_bCallerFlag && nDist == 1 && CollectWhiteGuardsOfBlackKingZone(child, nullptr) > 4;
        } else {
            const int f = FileOf(nTo);
            bool bDone = false;
            if (RankOf(nTo) == 1 && !IsFileBelowFreeOfWhiteGuards(node, f, 1)) {
                int nPawnFile = -1;
                // For a capture on the second rank, finds a Black pawn beside it on the third
                // rank, the lower file first. Its own file must then be free for compensation to
                // be granted.
                if (f > 0 && IsBlackPawn(node.m_board[SquareOf(f - 1, 2)])) nPawnFile = f - 1;
                else if (f < 7 && IsBlackPawn(node.m_board[SquareOf(f + 1, 2)])) nPawnFile = f + 1;
                if (nPawnFile >= 0 && IsFileBelowFreeOfWhiteGuards(node, nPawnFile, 2)) {
                    Compensate();
                    bDone = true;
                }
            }
            bTryChecks = !bDone && !record.m_bCallerFlag;
        }
        if (bTryChecks && bCanMake && AreBlackMovesToSquareMetByCheck(child, c)) Compensate();
    }
    // Last resort, skipped when an earlier test has already cleared the loss, because it makes two
    // more plies for each Black capture.
    if (record.m_bMaterialLoss && bCanMake && IsRecaptureAnswered(child, c)) Compensate();
}

}  // namespace tarnwick
