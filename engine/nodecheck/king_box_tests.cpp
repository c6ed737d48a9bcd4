// Pre-tests of the surround, key-figure and reduction blocks: can the White king step up to box
// the Black king in, does the exchange on an interposed man fail to mate, does a chain of checks
// with single defences mate, and does a Black pawn stand next to its king. Each leaves the node as
// it found it.
#include <algorithm>
#include <cstdlib>

#include "core/attacks.h"
#include "core/black_reach.h"
#include "core/checking_moves.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/predicates.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/shortcuts/check_chain_mates.h"

namespace tarnwick {

namespace {

int Distance(int a, int b) noexcept {
    return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
}

}  // namespace

bool CanWhiteKingStepToBoxBlackKing(TChessboard& b) noexcept {
    const int wk = b.WhiteKingSquare(), bk = b.BlackKingSquare();
    if (Distance(wk, bk) != 3) return false;
    // Black's last move was a king step from nKingFrom (else -1).
    int nKingFrom = -1;
    if (b.m_pParent && !b.m_lastMove.IsPass() && b.m_pParent->m_board[b.m_lastMove.m_from] == BLACK_KING)
        nKingFrom = b.m_lastMove.m_from;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(wk) + df, r = RankOf(wk) + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7) continue;
            const int s = SquareOf(f, r);
            if (Distance(s, bk) != 2 || IsWhiteMan(b.m_board[s])) continue;
            b.m_board[wk] = EMPTY;
            const bool bAttacked = IsAttackedByBlackExceptKing(b, f, r);
            b.m_board[wk] = WHITE_KING;
            if (bAttacked) continue;
            // The step is played on a scratch copy: putting a taken man back may reorder the
            // node's cached squares.
            TChessboard scratch = b;
            TTemporaryPieceMove step(scratch, wk, s);
            scratch.m_board[bk] = EMPTY;
            const int nFlights = CountBlackKingFlightSquares(scratch);
            scratch.m_board[bk] = BLACK_KING;
            const bool bCandidate =
                nFlights == 0 ||
                (nFlights == 1 && !(nKingFrom >= 0 && IsAttackedByWhite(scratch, FileOf(nKingFrom), RankOf(nKingFrom))));
            if (bCandidate && !BlackHasCheckingMove(scratch)) return true;
        }
    return false;
}

std::uint8_t DoesExchangeOnSquareFailToMate(TChessboard& b, int a, int t, int c) {
    const std::uint8_t ucTaker = b.m_board[a];
    if (!IsWhiteMan(ucTaker)) return 1;
    TMove take = MakeMove(a, t, ucTaker == WHITE_PAWN && RankOf(t) == 7 ? FIG_QUEEN : 0);
    if (!IsMovePseudoLegal(b, &take)) return 1;
    TChessboard child;
    CopyChild(child, b);
    if (!MakeWhiteMove(child, take)) return 1;
    const std::uint8_t ucBack = child.m_board[c];
    TMove retake = MakeMove(c, t, ucBack == BLACK_PAWN && RankOf(t) == 0 ? FIG_QUEEN : 0);
    TChessboard reply;
    CopyChild(reply, child);
    const std::int8_t v = MakeBlackMove(reply, retake, 0);
    if (v == MAKE_HOPELESS) return 1;
    if (v == MAKE_REFUSED) return 0;
    return IsWhiteMateInOne(reply) ? 0 : 1;
}

bool HasMateByChecksWithSingleDefences(TChessboard& b, int nLimit) {
    const int m = std::min<int>(b.m_nMoves, nLimit);
    if (m <= 1) return false;
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t n = GenerateWhiteCheckingMoves(b, aChecks);
    TChessboard child;
    TChessboard reply;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, b);
        TMove check = aChecks[i];
        if (!MakeWhiteMove(child, check)) continue;
        TMove defence{};
        const std::uint8_t a = FindSingleBlackDefence(child, defence, SQ_NONE);
        if (a == 0) continue;
        if (a >= 2) return true;
        CopyChild(reply, child);
        if (MakeBlackMove(reply, defence, 0) == MAKE_DONE && FindMateByAnyChecks(reply, m - 2)) return true;
    }
    return false;
}

bool IsBlackPawnNextToBlackKing(const TChessboard& b) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    for (int r = std::max(0, kr - 1); r <= std::min(7, kr + 1); ++r)
        for (int f = std::max(0, kf - 1); f <= std::min(7, kf + 1); ++f)
            if (b.m_board[SquareOf(f, r)] == BLACK_PAWN) return true;
    return false;
}

}  // namespace tarnwick
