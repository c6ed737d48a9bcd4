/*
 * Collects White moves that leave Black little choice and uses them to look for a promotion Black
 * cannot prevent. Candidates are made on child nodes and kept or dropped by what the child shows.
 * The promotion test starts its list with the moves of sixth-rank pawns, has
 * AddForcingOrSqueezingWhiteMoves append to it, adds captures, and then plays each entry against
 * Black's replies. Children come from the thread's node stack, one level for White's move and one
 * more for the reply.
 */
#include "engine/heuristics/positions/forcing_white_moves.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "engine/patterns/candidate_lists.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "engine/heuristics/positions/safe_promotion.h"
#include "engine/search/node/forcing_moves.h"
#include "engine/search/node/line_move_tests.h"
#include "engine/search/node/node_captures.h"
#include "engine/search/node/node_threat.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsListed(const TMove* pMoves, int nCount, const TMove& m) noexcept {
    for (int i = 0; i < nCount; ++i)
        if (IsSameMove(pMoves[i], m)) return true;
    return false;
}

// White could take one of Black's queens instead (in check from another man, only with the king).
[[nodiscard]] bool CanWhiteTakeABlackQueen(TChessboard& node) noexcept {
    const int nKing = node.WhiteKingSquare();
    for (int q = 0; q < 64; ++q) {
        if (node.m_board[q] != BLACK_QUEEN) continue;
        bool bKingTakes = false;
        if (KingDistance(nKing, q) == 1) {
            // The king is lifted so that he does not hide a guard behind him: with the king on e2,
            // a queen on d2 and a rook on h2, the rook covers d2 only once e2 is empty. He is put
            // back before any other test runs.
            node.m_board[nKing] = EMPTY;
            bKingTakes = !IsAttackedByBlack(node, FileOf(q), RankOf(q));
            node.m_board[nKing] = WHITE_KING;
        }
        if (bKingTakes) return true;
        // Taking this queen with another man would leave a check from elsewhere standing. A double
        // check is no square and so differs from q too, which also leaves only the king's capture.
        if (node.IsWhiteInCheck() && node.m_cWhiteKingCheck != q) continue;
        std::uint8_t ucEntry = 0;
        if (FindWhiteAttackerNoKing(node, FileOf(q), RankOf(q), &ucEntry)) return true;
    }
    return false;
}

// Black wins the man that has just moved to nTo in the child (the king next to it and White not
// guarding it, another Black man taking it, or an en-passant capture after a double step).
[[nodiscard]] bool IsMovedManLost(TChessboard& child, int nFrom, int nTo) noexcept {
    const int f = FileOf(nTo), r = RankOf(nTo);
    if (KingDistance(child.BlackKingSquare(), nTo) == 1 && !IsAttackedByWhite(child, f, r)) return true;
    std::uint8_t ucEntry = 0;
    if (FindBlackAttackerNoKing(child, f, r, &ucEntry)) return true;
    // After e2-e4 (12 to 28) a Black pawn on 27 or 29 could take on 20, the square passed over,
    // which is nTo - 8. The file test stops a pawn on the a- or h-file from finding a neighbour
    // across the board edge.
    if (child.m_board[nTo] == WHITE_PAWN && nTo - nFrom == 16) {
        for (const int d : {-1, 1}) {
            if (f + d < 0 || f + d > 7 || child.m_board[nTo + d] != BLACK_PAWN) continue;
            const TMove ep = MakeMove(nTo + d, nTo - 8);
            if (!IsBlackMoveExposingKing(child, &ep)) return true;
        }
    }
    return false;
}

}  // namespace

// Appends to the nCount moves already in pMoves and returns the new total, leaving the earlier
// entries as they are. Nothing is added once kForcingListCapacity is reached, so the array must
// hold at least that many.
int AddForcingOrSqueezingWhiteMoves(TChessboard& node, int nCount, TMove* pMoves) {
    TMove aMoves[kMaxMovesPerNode];
    const int nMoves = GenerateWhiteMoveList(node, aMoves);
    int nOut = nCount;
    const int nBlackPieces = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    for (int i = 0; i < nMoves && nOut < kForcingListCapacity; ++i) {
        const TMove m0 = aMoves[i];
        if (IsListed(pMoves, nCount, m0)) continue;
        const int nFrom = m0.m_from, nTo = m0.m_to;
        const std::uint8_t ucMover = node.m_board[nFrom], ucTaken = node.m_board[nTo];
        const bool bCapture = !m0.IsPass() && ucTaken != EMPTY;
        TChessboard& child = PrepareChild(node);
        // The move is made from a copy, so the list receives m0 just as it was generated.
        TMove m = m0;
        if (!MakeWhiteMove(child, m)) continue;
        // Moves that force at once.
        if (child.IsBlackInCheck() || HasBlackExactlyOneLegalMove(child) ||
            (bCapture && ucMover != WHITE_PAWN && IsOnOpenLineToBlackKing(child, nTo))) {
            pMoves[nOut++] = m0;
            continue;
        }
        // A mate threat: in one where the capture may be greed or the moved man is lost, else in two.
        bool bMateInOneTest = !bCapture || node.m_nWhiteRooks + node.m_nWhiteQueens == 0 || nBlackPieces > 4;
        if (!bMateInOneTest && PieceValueTable[PieceKind(ucTaken)] < 4 && node.m_nBlackQueens > 0 &&
            CanWhiteTakeABlackQueen(node))
            bMateInOneTest = true;
        // Asked last, and only if the cheaper conditions have not already settled on the
        // mate-in-one test.
        if (!bMateInOneTest) bMateInOneTest = IsMovedManLost(child, nFrom, nTo);
        if (bMateInOneTest ? ThreatensMateInOne(child) : ThreatensMateInTwo(child)) {
            pMoves[nOut++] = m0;
            continue;
        }
        // Ahead in material: the Black king keeps at most the flights a capture may cost.
        if (child.m_nMoves <= 2 || BlackMaterial(child) >= WhiteMaterial(child)) continue;
        const int nKing = child.BlackKingSquare();
        // The king is off the board only for the flight count; the tests further down need him
        // back on his square.
        child.m_board[nKing] = EMPTY;
        const int k = CountBlackKingFlightSquares(child);
        child.m_board[nKing] = BLACK_KING;
        int c = 0;
        // c is the number of flights tolerated: 0 for a quiet move, 1 for a capture, but 0 again
        // for a taken pawn when CanStopBlackPromotion denies its square. With one flight left, a
        // quiet move is dropped (1 > 0) while the capture of a knight passes this test.
        if (bCapture) c = (PieceKind(ucTaken) == FIG_PAWN && !CanStopBlackPromotion(child, nTo)) ? 0 : 1;
        if (k > c) continue;
        // A squeeze is not worth listing while a White queen or rook hangs; other threatened
        // squares do not matter here.
        const std::uint8_t ucThreatened = FindThreatenedWhiteHeavyPiece(child);
        if (ucThreatened < 64 && (child.m_board[ucThreatened] == WHITE_QUEEN || child.m_board[ucThreatened] == WHITE_ROOK))
            continue;
        if (BlackHasLegalMove(child) != (k != 0)) continue;
        pMoves[nOut++] = m0;
    }
    return nOut;
}

bool CanWhiteForceSafePromotion(TChessboard& node) {
    // Only a pawn already on the seventh rank, or one a move away from it, can promote after one
    // move pair.
    bool bNearPawn = false;
    // Squares 40 to 47 are the sixth rank and 48 to 55 the seventh. This cheap scan spares the
    // move generation below when no pawn is near.
    for (int s = 40; s < 56 && !bNearPawn; ++s) bNearPawn = node.m_board[s] == WHITE_PAWN;
    if (!bNearPawn) return false;
    if (HasSafePromotionNow(node)) return true;
    TMove aList[kForcingListCapacity + 8];
    int n = 0;
    // These moves go in without a legality test; MakeWhiteMove turns away the illegal ones when
    // the list is played out.
    for (int s = 40; s < 48; ++s)
        if (node.m_board[s] == WHITE_PAWN) n += GenerateWhiteManMoves(node, s, aList + n);
    n = AddForcingOrSqueezingWhiteMoves(node, n, aList);
    if (node.m_nMoves >= 2) {
        const int nListed = n;
        for (int s = 0; s < 64 && n < kForcingListCapacity; ++s) {
            if (!IsWhiteMan(node.m_board[s])) continue;
            TMove aCaptures[kMaxCapturesPerMan * 4];
            const int nCaptures = GenerateWhitePieceCaptures(node, s, aCaptures);
            for (int i = 0; i < nCaptures && n < kForcingListCapacity; ++i) {
                // The two ranges together cover the whole list, including captures added in this
                // loop, so no move is tried twice.
                if (IsListed(aList, nListed, aCaptures[i]) || IsListed(aList + nListed, n - nListed, aCaptures[i])) continue;
                TChessboard& child = PrepareChild(node);
                TMove m = aCaptures[i];
                // A legal capture that checks is left out because the call above has already
                // listed it, unless the list was full by then.
                if (MakeWhiteMove(child, m) && !child.IsBlackInCheck()) aList[n++] = aCaptures[i];
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aList[i];
        if (!MakeWhiteMove(child, m)) continue;
        TMove aReplies[kMaxMovesPerNode];
        const int nReplies = GenerateBlackReplyList(child, aReplies);
        bool bAccepted = false, bRejected = false;
        for (int k = 0; k < nReplies && !bRejected; ++k) {
            TChessboard& reply = PrepareChild(child);
            TMove z = aReplies[k];
            const std::int8_t v = MakeBlackMove(reply, z, 0);
            if (v == MAKE_REFUSED) continue;
            // One legal reply after which no safe promotion is available refutes the move, as does
            // one reported hopeless. Refused replies count neither for nor against it.
            if (v == MAKE_HOPELESS || !HasSafePromotionNow(reply)) bRejected = true;
            bAccepted = true;
        }
        if (bRejected) continue;
        // If no reply could be made, the move succeeds only when Black is in check, which is mate;
        // a stalemate does not count.
        if (bAccepted || child.IsBlackInCheck()) return true;
    }
    return false;
}

}  // namespace tarnwick
