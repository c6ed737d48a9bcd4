// A straight Black pawn advance that the edge rule need not judge: the pawn is taken, blocked,
// caught by the White king, or White's men deal with it at once.
#include <algorithm>
#include <cstdlib>

#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/predicates.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/shortcuts/all_replies_mated.h"
#include "engine/search/node/square_reach_tests.h"

namespace tarnwick {

namespace {

bool IsOn(int f, int r) noexcept { return f >= 0 && f <= 7 && r >= 0 && r <= 7; }

// A Black pawn on (pf, pr) may take on (f, r) (the pin rule against its own king).
bool BlackPawnCanTake(const TChessboard& b, int pf, int pr, int f, int r) noexcept {
    return IsOn(pf, pr) && b.m_board[SquareOf(pf, pr)] == BLACK_PAWN &&
           !BreaksBlackPin(b, SquareOf(pf, pr), SquareOf(f, r));
}

// The last resort: a White man comes up beside the pawn and White mates at once, or with the
// Black king short of room a check after which every reply is mated within two moves.
bool WhiteMenDealWithPawn(TChessboard& b, int x, int r) {
    const bool bBeside = (x > 0 && CanWhiteMoveManOnto(b, x - 1, r)) || (x < 7 && CanWhiteMoveManOnto(b, x + 1, r));
    if (!bBeside) return false;
    if (IsWhiteMateInOne(b)) return true;
    if (b.m_nMoves <= 1) return false;
    const int k = b.BlackKingSquare();
    b.m_board[k] = EMPTY;
    const int nFlights = CountBlackKingFlightSquares(b);
    b.m_board[k] = BLACK_KING;
    if (nFlights > 1) return false;
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t n = GenerateWhiteCheckingMoves(b, aChecks);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, b);
        TMove m = aChecks[i];
        if (MakeWhiteMove(child, m) && AllRepliesMateInTwo(child)) return true;
    }
    return false;
}

}  // namespace

bool IsBlackPawnAdvanceHarmless(TChessboard& b) {
    const TMove& last = b.m_lastMove;
    if (last.IsPass() || b.m_board[last.m_to] != BLACK_PAWN || FileOf(last.m_from) != FileOf(last.m_to)) return false;
    const int x = FileOf(last.m_to), r = RankOf(last.m_to);
    for (int u = r; u >= 0; --u) {
        const bool bWhitePawnTakes = u > 0 && ((IsOn(x - 1, u - 1) && b.m_board[SquareOf(x - 1, u - 1)] == WHITE_PAWN) ||
                                               (IsOn(x + 1, u - 1) && b.m_board[SquareOf(x + 1, u - 1)] == WHITE_PAWN));
        if (bWhitePawnTakes) {
            // White takes the pawn on its way; only a Black pawn's recapture keeps it going.
            if (BlackPawnCanTake(b, x - 1, u + 1, x, u) || BlackPawnCanTake(b, x + 1, u + 1, x, u))
                return WhiteMenDealWithPawn(b, x, r);
            return true;
        }
        if (u == r) continue;
        const std::uint8_t c = b.m_board[SquareOf(x, u)];
        if (c == BLACK_PAWN) return true;  // blocked by its own side
        if (IsWhiteMan(c) && !BlackPawnCanTake(b, x - 1, u + 1, x, u) && !BlackPawnCanTake(b, x + 1, u + 1, x, u))
            return true;  // stopped for good
    }
    // The way to the first rank is open: can the White king get there in time?
    const int nGoal = SquareOf(x, 0), wk = b.WhiteKingSquare();
    if (std::max(std::abs(FileOf(wk) - x), RankOf(wk)) <= r + 1) {
        std::uint8_t aMap[64];
        for (int s = 0; s < 64; ++s) {
            const std::uint8_t c = b.m_board[s];
            const bool bFree = !IsWhiteMan(c) || c == WHITE_KING;
            aMap[s] = bFree && (s == b.BlackKingSquare() || !IsAttackedByBlackExceptKing(b, FileOf(s), RankOf(s))) ? 1 : 0;
        }
        if (KingRouteLength(wk, nGoal, aMap) <= r + 1) return true;
    }
    return WhiteMenDealWithPawn(b, x, r);
}

}  // namespace tarnwick
