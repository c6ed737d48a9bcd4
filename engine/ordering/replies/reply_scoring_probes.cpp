/*
 * Plays short lines with White to move to see whether White can mate, win a given man or escape a
 * mate. Each probe generates moves, makes one in a slot from PrepareChild and puts a mate or
 * capture test to the result, going a ply deeper where Black's answers matter. In the loops over
 * those answers a make result of 0 is skipped and 255 counts against the White move. Slots are
 * used again for the next move, so nothing may be kept in them across iterations.
 */
#include "engine/ordering/replies/reply_scoring_probes.h"

#include <algorithm>

#include "core/heuristic_hooks.h"
#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_checking_moves.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/safe_moves.h"
#include "core/mate_tests.h"
#include "core/evasions.h"
#include "core/predicates.h"
#include "engine/search/node/black_king_zone_tests.h"
#include "engine/search/node/forcing_moves.h"
#include "engine/state/heur_params.h"
#include "engine/ordering/replies/reply_hanging_men.h"
#include "engine/state/move_lists.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/node/node_white_men.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// Looks at placement alone: a king on e1 or e8 with a rook of its own colour in a corner of that
// rank. It can be true where the right to castle is long gone.
[[nodiscard]] bool SuggestsCastling(const TChessboard& b) noexcept {
    return (b.m_board[4] == WHITE_KING && (b.m_board[0] == WHITE_ROOK || b.m_board[7] == WHITE_ROOK)) ||
           (b.m_board[60] == BLACK_KING && (b.m_board[56] == BLACK_ROOK || b.m_board[63] == BLACK_ROOK));
}

}  // namespace

int LiftedBlackKingFlights(TChessboard& b) noexcept {
    const int nSq = b.BlackKingSquare();
    // With the king off the board, a line piece that checks him also covers the squares behind
    // him, so a retreat along the checking line is not counted as a flight.
    b.m_board[nSq] = EMPTY;
    const int n = CountBlackKingFlightSquares(b);
    b.m_board[nSq] = BLACK_KING;
    return n;
}

std::uint8_t FindDLFUIndexForSquare(const TChessboard& node, int nSq) noexcept {
    if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK)) return 255;
    const int n = std::min<int>(ThreadState(node).m_DLFU.m_ucCount, 8);
    for (int i = 0; i < n; ++i)
        if (node.DLFUSquares[i] < 64 && node.DLFUSquares[i] == nSq) return std::uint8_t(i);
    return 255;
}

bool MakeColourFlippedPosition(const TChessboard& src, TChessboard& dst, int nPlies) noexcept {
    dst = src;
    for (int sq = 0; sq < 64; ++sq) {
        // sq ^ 56 flips the rank and keeps the file, so 4 (e1) reads from 60 (e8). The XOR with
        // both colour bits then swaps the man's colour and keeps his kind. src and dst must be
        // different boards, since src is still being read while dst is written.
        const std::uint8_t c = src.m_board[sq ^ 56];
        dst.m_board[sq] = c == EMPTY ? EMPTY : std::uint8_t(c ^ (FIG_WHITE | FIG_BLACK));
    }
    dst.m_pParent = nullptr;
    dst.m_lastMove = TMove{};
    dst.m_nMoves = std::uint16_t(nPlies);
    dst.m_nRootMoves = std::uint16_t(nPlies);
    dst.m_ucLineState = 0;
    for (std::uint8_t& s : dst.DLFUSquares) s = 255;
    // Runs once the squares are final and the link to the line above is cut. Heur is cleared
    // before HeurParams is computed, so the parameters belong to a board without heuristics.
    if (!dst.UpdateFromBoard(true)) return false;
    dst.m_usNodeFlags = std::uint16_t(dst.m_usNodeFlags & ~0x800u);
    dst.Heur = 0;
    dst.HeurParams = ComputeHeurParams(dst);
    return true;
}

// Looks for one White move that no reply refutes and returns at the first. If no White move can be
// made, the answer is false.
bool ProbeWhiteMovesWithReplies(TChessboard& node) {
    TMove aWhite[kMoveListCapacity + 8];
    const int nWhite = GenerateAllWhiteMoves(node, aWhite);
    for (int i = 0; i < nWhite; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove w = aWhite[i];
        if (!MakeWhiteMove(child, w)) continue;
        // Only a check can mate: Black's checking moves are the replies to try.
        TMove aBlack[kCheckingMovesCapacity];
        const int nBlack = GenerateBlackMovesWithTests(child, aBlack);
        bool bFails = false;
        for (int k = 0; k < nBlack && !bFails; ++k) {
            TChessboard& grand = PrepareChild(child);
            TMove b = aBlack[k];
            const std::uint8_t ucMade = std::uint8_t(MakeBlackMove(grand, b, 0));
            if (ucMade == 0) continue;
            // A reply refutes the move when White is in check and cannot meet it. A result of 255
            // refutes it without a look at the board.
            bFails = ucMade == 255 || (grand.IsWhiteInCheck() && !CanWhiteMeetCheck(grand));
        }
        // With no checking reply the inner loop does nothing, and the White move passes.
        if (!bFails) return true;
    }
    return false;
}

// True can also mean that a position was not judged: a failed flip or a castling placement ends
// the search with true. False needs a mate-in-two verdict after each White move that could be
// made.
bool WhiteHasMoveStoppingBlackMateInTwo(TChessboard& node) {
    TMove aWhite[kMoveListCapacity + 8];
    const int nWhite = GenerateAllWhiteMoves(node, aWhite);
    for (int i = 0; i < nWhite; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove w = aWhite[i];
        if (!MakeWhiteMove(child, w)) continue;
        // The flipped board on the slot below (the child stays intact for the next move).
        TChessboard& flipped = node.m_pSearchData->StackNode(child.m_nMoves);
        // Three plies are move, answer, move: a mate in two for the side to move, which after the
        // flip stands for Black.
        if (!MakeColourFlippedPosition(child, flipped, 3) || SuggestsCastling(flipped)) return true;
        if (!IsMateInTwoForEvaluation(flipped)) return true;
    }
    return false;
}

}  // namespace tarnwick

namespace tarnwick {

bool ProbeMateInOneAfterReplies(TChessboard& node) {
    if (node.m_nMoves <= 1) return false;
    TMove aWhite[kMoveListCapacity + 8];
    const int nWhite = GenerateAllWhiteMoves(node, aWhite);
    for (int i = 0; i < nWhite; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove w = aWhite[i];
        if (!MakeWhiteMove(child, w)) continue;
        if (!child.IsBlackInCheck()) {
            // A quiet move: it counts when it threatens mate in one.
            if (ThreatensMateInOne(child)) return true;
            continue;
        }
        TMove aBlack[kMoveListCapacity + 8];
        const int nBlack = GenerateBlackCheckEvasions(child, aBlack);
        // Starts true, so a check without a legal answer, which is mate, counts with no further
        // test.
        bool bHolds = true;
        for (int k = 0; k < nBlack && bHolds; ++k) {
            TChessboard& grand = PrepareChild(child);
            TMove b = aBlack[k];
            const std::uint8_t ucMade = std::uint8_t(MakeBlackMove(grand, b, 0));
            if (ucMade == 0) continue;
            // Only a result of exactly 1 goes on to the mate test; any other non-zero result
            // defeats the check.
            bHolds = ucMade == 1 && IsWhiteMateInOne(grand);
        }
        if (bHolds) return true;
    }
    return false;
}

namespace {

// White could take a man on nSq with the Black king off the board: the White king steps there
// unguarded, or another White man reaches it (lines through the king's square included).
[[nodiscard]] bool WhiteReachesWithBlackKingLifted(TChessboard& b, int nSq) noexcept {
    const int nKing = b.BlackKingSquare();
    b.m_board[nKing] = EMPTY;
    std::uint8_t ucEntry = 0;
    const bool bReaches =
        (KingDistance(nSq, b.WhiteKingSquare()) == 1 && !IsAttackedByBlackExceptKing(b, FileOf(nSq), RankOf(nSq))) ||
        FindWhiteAttackerNoKing(b, FileOf(nSq), RankOf(nSq), &ucEntry);
    // The king must be back before returning, because the caller goes on to count his flights and
    // generate evasions on this same board.
    b.m_board[nKing] = BLACK_KING;
    return bReaches;
}

// The worth of the man a move takes on b (an en passant capture takes a pawn).
[[nodiscard]] int TakenValue(const TChessboard& b, const TMove& m) noexcept {
    // Must be asked before the move is made; afterwards the target square would show the mover
    // himself.
    const std::uint8_t ucTarget = b.m_board[m.m_to & 63];
    if (ucTarget != EMPTY) return PieceValueTable[ucTarget & 31];
    const std::uint8_t ucMover = b.m_board[m.m_from & 63];
    const bool bPawn = (ucMover & 31) == FIG_PAWN;
    // A pawn that changes file onto an empty square captures en passant: e5 to d6 with d6 empty
    // gives 1, a push gives 0.
    return bPawn && FileOf(m.m_from & 63) != FileOf(m.m_to & 63) ? 1 : 0;
}

}  // namespace

bool ProbeWhiteMovesAgainstPiece(TChessboard& node, int nSq) {
    const int nWorth = PieceValueTable[node.m_board[nSq] & 31];
    TMove aChecks[kCheckingMovesCapacity];
    const int nChecks = GenerateWhiteCheckingMoves(node, aChecks);
    for (int i = 0; i < nChecks; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove check = aChecks[i];
        const int nTaken = TakenValue(node, check);
        if (!MakeWhiteMove(child, check) || !child.IsBlackInCheck()) continue;
        if ((check.m_to & 63) == nSq) {
            if (IsSafeCheck(child, nSq)) return true;
            // The man has just been captured, so there is nothing left for a later move to win.
            continue;
        }
        // If White could not reach the man even with the king out of the way, the check can only
        // succeed by leaving Black no answer, and a king with a flight has one.
        if (!WhiteReachesWithBlackKingLifted(child, nSq) &&
            BlackKingHasFlightSquare(child, child.m_cBlackKingFile, child.m_cBlackKingRank))
            continue;
        TMove aEvasions[kMoveListCapacity + 8];
        const int nEvasions = GenerateBlackCheckEvasions(child, aEvasions);
        bool bWins = true;
        for (int k = 0; k < nEvasions && bWins; ++k) {
            TChessboard& grand = PrepareChild(child);
            TMove evasion = aEvasions[k];
            const int nLost = IsWhiteMan(child.m_board[evasion.m_to & 63]) ? TakenValue(child, evasion) : 0;
            const int ucMade = MakeBlackMove(grand, evasion, 0);
            if (ucMade == 0) continue;
            if (ucMade == 255) {
                bWins = false;
                break;
            }
            const int d = nTaken - nLost;
            // For a rook (worth 5, half 2), a check that takes nothing and an answer that takes a
            // knight give d = -3 and fail, while an answer that takes a pawn gives -1 and goes on.
            // For a queen (9, half 4) the same -3 goes on, but must then pass the stricter capture
            // test below. The d < 0 part matters for a pawn, whose half is 0: an even trade must
            // not fail.
            if (d < 0 && -d >= nWorth / 2) {
                bWins = false;
                break;
            }
            // When the man himself answers the check, the test follows him to his new square.
            const int nTarget = (evasion.m_from & 63) == nSq ? (evasion.m_to & 63) : nSq;
            bWins = d >= -1 ? IsBlackManEnPrise(grand, nTarget)
                            : CanWhiteCaptureOn(grand, FileOf(nTarget), RankOf(nTarget));
        }
        if (bWins) return true;
    }
    return false;
}

bool ProbeWhiteQueenMoves(TChessboard& node, int nSq) {
    if (node.m_nWhiteQueens != 1) return false;
    if (!node.m_bWhitePieceSquaresValid) {
        // 255 stays if the scan finds no queen, and the range test below catches it.
        node.m_whiteQueenSquare = 255;
        for (int s = 0; s < 64; ++s)
            if (node.m_board[s] == WHITE_QUEEN) {
                node.m_whiteQueenSquare = std::uint8_t(s);
                break;
            }
    }
    const int nQueen = node.m_whiteQueenSquare;
    if (nQueen >= 64) return false;
    TMove aChecks[kCheckingMovesCapacity];
    std::uint8_t nChecks = GenerateWhiteCheckingMoves(node, aChecks);
    nChecks = FilterLegalWhiteMoves(node, aChecks, nChecks);
    const int nKing = node.BlackKingSquare();
    for (int i = 0; i < nChecks; ++i) {
        // The list also holds checks given by other men, which cannot be queen forks.
        if ((aChecks[i].m_from & 63) != nQueen) continue;
        const int nTo = aChecks[i].m_to & 63;
        std::uint8_t ucEntry = 0;
        if (nTo == nSq) {
            // The queen takes the man with check: Black must not take her back.
            TChessboard& child = PrepareChild(node);
            TMove move = aChecks[i];
            if (!MakeWhiteMove(child, move)) return false;
            // From here every path returns, so once a queen check lands on nSq no later check is
            // tried.
            if (FindBlackAttackerNoKing(child, FileOf(nSq), RankOf(nSq), &ucEntry)) return false;
            return KingDistance(nSq, child.BlackKingSquare()) > 1 ||
                   FindWhiteAttackerPinMarked(child, FileOf(nSq), RankOf(nSq), &ucEntry);
        }
        // A direct check from a square that bears on the man along an open line.
        if (!geom::SharesLine(nTo, nKing) || !geom::IsClear(node.m_board, nTo, nKing)) continue;
        if (!geom::SharesLine(nTo, nSq) || !geom::IsClear(node.m_board, nTo, nSq)) continue;
        TChessboard& child = PrepareChild(node);
        TMove move = aChecks[i];
        if (!MakeWhiteMove(child, move)) continue;
        if (FindBlackAttackerNoKing(child, FileOf(nTo), RankOf(nTo), &ucEntry)) continue;
        const int nChildKing = child.BlackKingSquare();
        // Beside the king the queen can be taken by him unless another White man guards her
        // square.
        if (KingDistance(nTo, nChildKing) <= 1 && !FindWhiteAttackerPinMarked(child, FileOf(nTo), RankOf(nTo), &ucEntry))
            continue;
        // A king one step from the man passes neither test below, and the search moves on to the
        // next check.
        const int k = KingDistance(nSq, nChildKing);
        if (k > 2) return true;
        if (k == 2 && TestKingPathBetween(child, FileOf(nSq), RankOf(nSq), FileOf(nChildKing), RankOf(nChildKing)))
            return true;
    }
    return false;
}

}  // namespace tarnwick
