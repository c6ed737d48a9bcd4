/*
 * Judges whether a search node can still lead to the wanted mate and answers impossible, reject,
 * doubtful or pass. CheckSpecialHeuristicsT drives it in a fixed order: the three-move gate, the
 * test for a mated White king, the blocks switched on by bits of node.Heur, and last the material
 * and king-distance rules. The helpers read the piece counts, the last move and the chain of
 * parent nodes. Those that alter the node for a probe put it back before they return.
 * InstallNodeCheck hands the whole check to the search hook.
 */
#include "engine/nodecheck/node_check.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "engine/patterns/detection_patterns.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/king_zone.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/predicates.h"
#include "engine/heuristics/detection/reduction_to_tables.h"
#include "engine/heuristics/positions/listed_men_tests.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/nodecheck/node_check_blocks.h"
#include "engine/search/node/line_move_tests.h"
#include "engine/search/hooks/node_check_hook.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// Counts every check made on the calling thread, whether or not counting is switched on. The
// atomic totals below are shared by all threads and grow only while g_bCounting is set.
thread_local std::uint64_t t_nNodeChecks = 0;
std::atomic<bool> g_bCounting{false};
std::atomic<std::uint64_t> g_nCounted{0};
std::atomic<std::uint64_t> g_nCountedType2{0};

// The larger of the file and rank gaps, which is the number of king steps on an empty board: e1
// and g4 give max(2, 3) = 3.
int KingDistance(const TChessboard& b) noexcept {
    return std::max(std::abs(b.m_cWhiteKingFile - b.m_cBlackKingFile), std::abs(b.m_cWhiteKingRank - b.m_cBlackKingRank));
}

bool IsCornerSquare(int f, int r) noexcept { return (f == 0 || f == 7) && (r == 0 || r == 7); }

// Squares strictly between a and b on one line are empty (a and b share a file, rank or diagonal).
bool IsLineClear(const TChessboard& b, int nA, int nB) noexcept {
    const int df = (nB & 7) - (nA & 7), dr = (nB >> 3) - (nA >> 3);
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    // Only the inner squares are visited. From a1 to a4 the step is 8 and squares 8 and 16 are
    // tested; for neighbours the loop does not run and the line counts as clear.
    const int nSteps = std::max(std::abs(df), std::abs(dr));
    for (int i = 1; i < nSteps; ++i)
        if (b.m_board[nA + i * (sf + 8 * sr)] != EMPTY) return false;
    return true;
}

// The order matters: the four straight steps come first and the four diagonal ones after them.
// AreBlackOfficersBlockedByOwnMen takes index 4 and up as diagonal, and CanBlackRookCheckWhiteKing
// uses only the first four as rook directions.
constexpr int kKingSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int kKnightJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

}  // namespace

std::uint64_t NodeChecksOnThisThread() noexcept { return t_nNodeChecks; }
void SetNodeCheckCounting(bool bOn) noexcept { g_bCounting.store(bOn); }
std::uint64_t NodeChecksCounted() noexcept { return g_nCounted.load(); }
std::uint64_t NodeChecksCountedInSearchType2() noexcept { return g_nCountedType2.load(); }

// ---- helpers of the rules ------------------------------------------------------------------------

std::uint8_t CountBlackOfficersNextToBlackKing(const TChessboard& b) noexcept {
    // Joining the counts with a bitwise or is nonzero as soon as one of them is, so a bare king
    // with pawns leaves without a look at the board.
    if (!(b.m_nBlackQueens | b.m_nBlackRooks | b.m_nBlackBishops | b.m_nBlackKnights)) return 0;
    std::uint8_t n = 0;
    for (const auto& d : kKingSteps) {
        const int f = b.m_cBlackKingFile + d[0], r = b.m_cBlackKingRank + d[1];
        if (f < 0 || f > 7 || r < 0 || r > 7) continue;
        const std::uint8_t c = b.m_board[f + 8 * r];
        if (IsBlackMan(c) && c != BLACK_KING && !IsBlackPawn(c)) ++n;
    }
    return n;
}

// One step in each direction is enough to judge a line piece, because a blocked first square
// closes the whole ray. Pins and checks are not looked at, and with no Black officer on the board
// the answer is true.
bool AreBlackOfficersBlockedByOwnMen(const TChessboard& b) noexcept {
    const auto Blocked = [&](int f, int r) {
        // The board edge counts as blocked. A White man does not, since he can be captured, and
        // neither does the square of the Black king.
        if (f < 0 || f > 7 || r < 0 || r > 7) return true;
        const std::uint8_t c = b.m_board[f + 8 * r];
        return IsBlackMan(c) && c != BLACK_KING;
    };
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = b.m_board[s];
        if (!IsBlackMan(c) || c == BLACK_KING || IsBlackPawn(c)) continue;
        const int f = s & 7, r = s >> 3;
        if (c == BLACK_KNIGHT) {
            for (const auto& j : kKnightJumps)
                if (!Blocked(f + j[0], r + j[1])) return false;
            continue;
        }
        for (int i = 0; i < 8; ++i) {
            const bool bDiagonal = i >= 4;
            if (c == BLACK_BISHOP && !bDiagonal) continue;
            if (c == BLACK_ROOK && bDiagonal) continue;
            if (!Blocked(f + kKingSteps[i][0], r + kKingSteps[i][1])) return false;
        }
    }
    return true;
}

// Looks at one rook only, the first in square order from a1. The rook must not touch his own king,
// stand attacked by White or share a diagonal with his own king; then his moves are tried one by
// one for a check.
bool CanBlackRookCheckWhiteKing(const TChessboard& b) noexcept {
    int nRook = -1;
    for (int s = 0; s < 64 && nRook < 0; ++s)
        if (b.m_board[s] == BLACK_ROOK) nRook = s;
    if (nRook < 0) return false;
    const int rf = nRook & 7, rr = nRook >> 3;
    const int bf = b.m_cBlackKingFile, br = b.m_cBlackKingRank;
    if (std::max(std::abs(rf - bf), std::abs(rr - br)) <= 1) return false;
    if (IsAttackedByWhite(b, rf, rr)) return false;
    if (std::abs(rf - bf) == std::abs(rr - br)) return false;
    const int wf = b.m_cWhiteKingFile, wr = b.m_cWhiteKingRank, nWk = b.WhiteKingSquare();
    // The rook's own square is empty once it has moved.
    TChessboard scratch = b;
    scratch.m_board[nRook] = EMPTY;
    for (int i = 0; i < 4; ++i) {
        const int df = kKingSteps[i][0], dr = kKingSteps[i][1];
        for (int f = rf + df, r = rr + dr; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += df, r += dr) {
            const std::uint8_t c = b.m_board[f + 8 * r];
            // The rook cannot pass or take his own man, and a ray that meets the White king ends
            // there.
            if (IsBlackMan(c) || c == WHITE_KING) break;
            // A square on the king's file or rank gives check only if the line between is open.
            // This test precedes the stop at a White man, so a capture that gives check counts
            // too.
            if ((f == wf || r == wr) && IsLineClear(scratch, f + 8 * r, nWk)) return true;
            if (c != EMPTY) break;
        }
    }
    return false;
}

std::uint8_t CountWhitePawnsAroundBlackKing(const TChessboard& b, int nRadius) noexcept {
    if (!b.m_nWhitePawns) return 0;
    // The box reaches one square farther than nRadius. FindMateUnlikelyRule passes m + 1, so with
    // m = 2 pawns up to four files or ranks from the king are counted.
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank, nBox = nRadius + 1;
    std::uint8_t n = 0;
    // The scan starts on the second rank because a White pawn cannot stand on the first.
    for (int r = std::max(1, kr - nBox); r <= std::min(7, kr + nBox); ++r)
        for (int f = std::max(0, kf - nBox); f <= std::min(7, kf + nBox); ++f)
            if (b.m_board[f + 8 * r] == WHITE_PAWN) ++n;
    return n;
}

std::uint8_t CountBlackPawnsAroundBlackKing(const TChessboard& b, int nRadius) noexcept {
    if (!b.m_nBlackPawns) return 0;
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank, nBox = nRadius + 1;
    std::uint8_t n = 0;
    // Here the first rank is scanned as well, and IsBlackPawn replaces the comparison with a
    // single code used for White.
    for (int r = std::max(0, kr - nBox); r <= std::min(7, kr + nBox); ++r)
        for (int f = std::max(0, kf - nBox); f <= std::min(7, kf + nBox); ++f)
            if (IsBlackPawn(b.m_board[f + 8 * r])) ++n;
    return n;
}

bool HasWhitePawnWithinPromotionReach(const TChessboard& b, int nMoves) noexcept {
    if (!b.m_nWhitePawns || nMoves <= 0) return false;
    // A pawn on its second rank saves a move by its double step: five moves take it to the eighth.
    const int nLowest = nMoves >= 5 ? 8 : 56 - 8 * nMoves;
    // All squares from nLowest up to the seventh rank are scanned. One move gives 48, the seventh
    // rank alone; four moves give 24, the fourth rank and up. Men in the pawn's way are not
    // considered.
    for (int s = nLowest; s < 56; ++s)
        if (b.m_board[s] == WHITE_PAWN) return true;
    return false;
}

// ---- the White-mated gate -------------------------------------------------------------------------

bool IsWhiteCheckmated(TChessboard& node) noexcept {
    if (!node.IsWhiteInCheck()) return false;
    // A free king square settles the question cheaply, before any evasion is generated.
    if (WhiteKingHasFreeSquare(node)) return false;
    // Legality alone decides: the evasions are made on a copy without heuristics, so that no
    // heuristic refusal passes for a missing move.
    TChessboard plain = node;
    plain.Heur = 0;
    plain.HeurParams = 0;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteCheckEvasions(plain, aMoves);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        // Every try starts from a fresh copy, so nothing left by a refused move can affect the
        // next one. The first evasion that can be made disproves the mate.
        CopyChild(child, plain);
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m)) return false;
    }
    return true;
}

// ---- the material and king-distance rules ---------------------------------------------------------

int FindMateUnlikelyRule(TChessboard& b) noexcept {
    // Every rule wants White's force thin: none holds with a queen beside pawns or a rook, with
    // two rooks, or with a rook beside a bishop or knight. Most nodes of a search end here.
    const int nWhiteRooks = b.m_nWhiteRooks;
    // The cases left after this exit are a queen with at most minor pieces, a lone rook with or
    // without pawns, or neither queen nor rook.
    if ((b.m_nWhiteQueens != 0 && (b.m_nWhitePawns != 0 || nWhiteRooks != 0)) || nWhiteRooks >= 2 ||
        (nWhiteRooks == 1 && b.m_nWhiteBishops + b.m_nWhiteKnights != 0))
        return 0;
    // Half moves are rounded up to White moves: 5 left give m = 3. Together with e, the king's
    // distance from the edge, and d, the distance between the kings, m is the yardstick of the
    // rules below. The result is the negative number of the first rule that holds, or 0.
    const int m = (b.m_nMoves + 1) / 2;
    const int e = b.BlackKingEdgeDistance();
    const int d = KingDistance(b);
    const bool bPawnInReach = HasWhitePawnWithinPromotionReach(b, m);
    const int nMinors = b.m_nWhiteBishops + b.m_nWhiteKnights;
    const bool bBlackOfficers = (b.m_nBlackQueens | b.m_nBlackRooks | b.m_nBlackBishops | b.m_nBlackKnights) != 0;

    bool bSkipToNoPawnRules = false;
    if (b.m_nWhiteRooks <= 1 && !b.m_nWhiteQueens && nMinors == 0 && !bPawnInReach) {
        // A lone rook (or nothing but slow pawns): the king has to be driven to the edge first.
        if (!HasBlackManNearBlackKing(b, m) && CountWhitePawnsAroundBlackKing(b, m + 1) <= 1 && d + 2 * (e - 1) > m)
            return -2;
        // The rules for minor pieces do not apply to this material, so they are passed over.
        bSkipToNoPawnRules = true;
    }
    if (!bSkipToNoPawnRules) {
        // One minor piece is White's whole force here, apart from pawns that AreWhitePawnsTooSlow
        // has ruled out.
        const bool bOneMinor = !b.m_nWhiteQueens && !b.m_nWhiteRooks && nMinors == 1 && b.m_nMoves >= 2 &&
                               (!b.m_nWhitePawns || AreWhitePawnsTooSlow(b));
        if (bOneMinor) {
            // Without Black pawns in the box and without a Black officer beside the king, no Black
            // man there takes squares from his own king.
            if (CountBlackPawnsAroundBlackKing(b, b.m_nMoves / 2) == 0 &&
                (!bBlackOfficers || CountBlackOfficersNextToBlackKing(b) == 0))
                return -3;
            const int F = CountLiftedBlackKingFlights(b);
            // Kings three apart allow one flight more before the rule holds: five flights are
            // accepted at d = 3, but only four at other distances.
            if (e > 0 && F > (d == 3 ? 5 : 4)) return -4;
            if (bBlackOfficers && !AreBlackOfficersBlockedByOwnMen(b) &&
                !IsCornerSquare(b.m_cBlackKingFile, b.m_cBlackKingRank) && F > 2)
                return -5;
        }
        // Minor pieces alone, the king at least m steps from the edge, no men of either side near
        // enough to help and no pawn that can promote in time. As a king is at most three steps
        // from the edge, this can hold only for m up to 3.
        if (!b.m_nWhiteQueens && !b.m_nWhiteRooks && b.m_nWhiteBishops <= 2 && b.m_nWhiteKnights <= 1 && e >= m &&
            !HasBlackManNearBlackKing(b, m) && CountWhitePawnsAroundBlackKing(b, m + 1) == 0 && !bPawnInReach)
            return -6;
        // Two knights without help nearby: the White king must be more than m + 1 steps away, so
        // with m = 4 the rule starts at d = 6.
        if (!b.m_nWhiteQueens && !b.m_nWhiteRooks && !b.m_nWhiteBishops && b.m_nWhiteKnights == 2 &&
            CountWhitePawnsAroundBlackKing(b, m + 1) == 0 && !bPawnInReach &&
            CountBlackMenNearBlackKing(b) + CountBlackPawnsNearBlackKing(b) <= 1 && d > m + 1)
            return -9;
    }
    // The remaining rules are for White without pawns and rooks.
    if (b.m_nWhitePawns || b.m_nWhiteRooks) return 0;
    if (!b.m_nWhiteQueens) {
        // Bishop and knight need time both to bring the king up and to drive the Black king to the
        // edge: d = 5 and e = 2 hold for m up to 6.
        if (b.m_nWhiteKnights == 1 && b.m_nWhiteBishops == 1 && e > 0 && CountBlackMenNearBlackKing(b) <= 1 &&
            d + e > m)
            return -10;
        if (b.m_nWhiteBishops == 2 && !b.m_nWhiteKnights && b.m_nBlackPawns <= 1 && e >= m) return -11;
        // A free Black rook that can check disturbs two minor pieces, but only while the Black
        // king is off the edge and has no men near him.
        if (nMinors == 2 && b.m_nBlackRooks && e > 0 && b.m_nBlackPawns <= 1 && CountBlackMenNearBlackKing(b) == 0 &&
            CanBlackRookCheckWhiteKing(b))
            return -12;
        return 0;
    }
    // Queen against queen with the kings at least four apart. The rule depends on the Black queen
    // being free to act, so a trapped or attacked one cancels it.
    if (b.m_nWhiteQueens == 1 && nMinors == 0 && b.m_nBlackQueens && d >= 4) {
        int nQueen = 0;
        while (nQueen < 64 && b.m_board[nQueen] != BLACK_QUEEN) ++nQueen;
        if (nQueen == 64) return 0;
        const int qf = nQueen & 7, qr = nQueen >> 3;
        const int df = std::abs(qf - b.m_cBlackKingFile), dr = std::abs(qr - b.m_cBlackKingRank);
        const int q = std::max(df, dr);
        const int F = CountLiftedBlackKingFlights(b);
        // A Black queen beside her king needs three lifted flights. Farther away it takes four,
        // and she must not stand on a file, rank or diagonal with him.
        const bool bShape = q == 1 ? F >= 3 : (F >= 4 && df != 0 && dr != 0 && df != dr);
        if (bShape && !IsBlackQueenTrapped(b, nQueen) && !IsAttackedByWhite(b, qf, qr)) return -13;
    }
    return 0;
}

// ---- the three-moves-to-mate block ---------------------------------------------------------------

std::uint16_t FindWhitePawnCandidate(const TChessboard& b) noexcept {
    // The largest 16-bit value stands for no pawn, so callers comparing it with a move count see a
    // pawn that is out of reach.
    std::uint16_t nBest = 0xFFFF;
    if (!b.m_nWhitePawns) return nBest;
    for (int s = 8; s < 56; ++s) {
        if (b.m_board[s] != WHITE_PAWN) continue;
        const int f = s & 7, r = s >> 3;
        bool bOwnFile = false, bSideFile = false;
        for (int rr = r + 1; rr <= 6; ++rr) {
            bOwnFile |= IsBlackPawn(b.m_board[f + 8 * rr]);
            if (f > 0) bSideFile |= IsBlackPawn(b.m_board[f - 1 + 8 * rr]);
            if (f < 7) bSideFile |= IsBlackPawn(b.m_board[f + 1 + 8 * rr]);
        }
        // Counts the steps to the eighth rank, plus two when a Black pawn stands ahead on the same
        // file and none ahead on the neighbouring files. A pawn on e5 needs 3, or 5 against a lone
        // pawn on e7; a further Black pawn on d6 or f6 brings it back to 3.
        const int n = 7 - r + (bOwnFile && !bSideFile ? 2 : 0);
        nBest = std::min<std::uint16_t>(nBest, std::uint16_t(n));
    }
    return nBest;
}

// Rejects in three separate stages: flights at five half moves left, then distant kings against
// thin force, then a heavy piece with one minor. Every stage needs White to have at most one queen
// or rook.
bool RejectsByThreeMovesToMate(TChessboard& b) noexcept {
    const int p = b.m_nMoves, m = (p + 1) / 2;
    const int q = b.m_nWhiteQueens + b.m_nWhiteRooks, n = b.m_nWhiteBishops + b.m_nWhiteKnights;
    const int wp = b.m_nWhitePawns;
    const int e = b.BlackKingEdgeDistance(), d = KingDistance(b);
    if (q > 1) return false;

    // Three moves left: a king with room on both sides of the reply is out of reach.
    if (p == 5 && b.m_bWhitePieceSquaresValid && !HasWhitePawnWithinPromotionReach(b, m)) {
        const int f = CountLiftedBlackKingFlights(b);
        // The parent is counted as well, so one reply that opens a square is not enough. A node
        // without a parent gives 0, which fails all the thresholds below.
        const int fp = b.m_pParent ? CountLiftedBlackKingFlights(*b.m_pParent) : 0;
        bool bReject = false;
        // The thresholds rise with White's force and with the edge being near. Without queen or
        // rook, a king one step from the edge needs 6 flights now and 5 before; two steps away 5
        // and 5 will do. A king on the edge is not rejected here.
        if (q == 0) {
            if (e == 1) bReject = f >= 6 && fp >= 5;
            else if (e >= 2) bReject = f >= 5 && fp >= 5;
        } else if (e >= 2) {
            bReject = f >= 6 && fp >= 6;
        } else if (e == 1 && b.m_nWhiteQueens == 0) {
            bReject = f >= 7 && fp >= 6;
        }
        if (bReject) return true;
    }

    // With fifteen or more half moves left, distance and flights are no ground for rejection.
    if (p >= 15) return false;
    const int nMen = b.m_nWhiteQueens + b.m_nBlackQueens + b.m_nWhiteRooks + b.m_nBlackRooks + b.m_nWhiteBishops +
                     b.m_nBlackBishops + b.m_nWhiteKnights + b.m_nBlackKnights + b.m_nWhitePawns + b.m_nBlackPawns + 2;
    if ((q == 0 && n <= 2) || n == 0) {
        // The start node of the quicker-mate probe is read from the thread state, which exists
        // only when the node carries search data. Without it P stays null and the exemptions for
        // nodes close to the root are skipped.
        const TChessboard* pProbeRoot = b.m_pSearchData ? ThreadState(b).m_pQuickerMateStartNode : nullptr;
        const TChessboard* P = pProbeRoot ? pProbeRoot->m_pParent : nullptr;
        if (P && P->m_nMoves + 5 >= P->m_nRootMoves && nMen < 8) return false;
        // On the edge the king has fewer squares, so this branch asks for more: at most one White
        // piece, a White king at least m + 2 away, no Black men close by, and no Black pawn higher
        // up on the king's file.
        if (e == 0) {
            if (n + q > 1 || d < m + 2) return false;
            if (P && P->m_nMoves + 7 >= P->m_nRootMoves) return false;
            if (CountBlackMenNearBlackKing5x5(b) > 0) return false;
            for (int r = b.m_cBlackKingRank + 1; r <= 6; ++r)
                if (IsBlackPawn(b.m_board[b.m_cBlackKingFile + 8 * r])) return false;
            if (CountWhitePawnsInWideBlackKingBox(b) > 0) return false;
            // A White pawn must need more than m + 1 moves to promote; otherwise it could still
            // supply the mating force.
            return wp == 0 || FindWhitePawnCandidate(b) > m + 1;
        }
        if (CountBlackMenNearBlackKing(b) > 1) return false;
        if (CountWhitePawnsNearBlackKing(b) > 1) return false;
        if (CountLiftedBlackKingFlights(b) < 5) return false;
        if (CountBlackKingRing2FreeSquares(b, true) < 12) return false;
        // White must be short of moves for the approach and the drive together. With d = 5 and e =
        // 2 the limit is 5, so m = 6 is not rejected.
        if (m > d + e - 2) return false;
        return wp == 0 || m < FindWhitePawnCandidate(b) + 3;
    }
    // The branch above took the cases without a heavy piece, so here White has one queen or rook
    // and one minor piece. Both the kings' distance less two and the edge distance must reach m.
    if (n == 1 && p < 9) {
        if (d - 2 < m || e < m) return false;
        if (CountBlackMenNearBlackKing(b) > 0) return false;
        if (FindWhitePawnCandidate(b) < m) return false;
        const int nKing = b.BlackKingSquare();
        // The king is lifted so that IsBlackMan does not count him among his own men. All earlier
        // returns lie before this line, and the king goes back before the last one.
        b.m_board[nKing] = EMPTY;
        int nNear = 0;
        for (int r = std::max(0, b.m_cBlackKingRank - 2); r <= std::min(7, b.m_cBlackKingRank + 2); ++r)
            for (int f = std::max(0, b.m_cBlackKingFile - 2); f <= std::min(7, b.m_cBlackKingFile + 2); ++f)
                if (IsBlackMan(b.m_board[f + 8 * r])) ++nNear;
        b.m_board[nKing] = BLACK_KING;
        return nNear <= 1;
    }
    return false;
}

// ---- the key-line blocks ------------------------------------------------------------------------------

bool BreaksKeyLine(const TChessboard& b) noexcept {
    // A node without a parent has no move to judge. A key file of 8 or more stands for none, and a
    // move along the key file counts only if the man now on its target has the rook bit set.
    if (!b.m_pProblem || !b.m_pParent) return false;
    const std::uint8_t nFile = b.m_pProblem->m_nKeyLineFile;
    const TMove& m = b.m_lastMove;
    return nFile < 8 && !m.IsPass() && (m.m_from & 7) == nFile && (m.m_to & 7) == nFile &&
           (b.m_board[m.m_to] & FIG_ROOK) != 0;
}

bool BreaksKeyDiagonal(const TChessboard& b) noexcept {
    if (!b.m_pProblem || !b.m_pParent || b.m_pProblem->m_nKeyDiagonal < 0) return false;
    const std::uint16_t u = std::uint16_t(b.m_pProblem->m_nKeyDiagonal);
    // The diagonal is packed with one square in the low byte and the other in the high byte:
    // 0x3F00 holds squares 0 and 63, the line a1 to h8. A negative value, tested before unpacking,
    // means no key diagonal.
    const TMove diagonal = MakeMove(u & 0xFF, u >> 8);
    const TMove& m = b.m_lastMove;
    return !m.IsPass() && IsOnMoveDiagonal(m.m_from, diagonal) && IsOnMoveDiagonal(m.m_to, diagonal) &&
           (b.m_board[m.m_to] & FIG_BISHOP) != 0;
}

// ---- the knight-capture block (plain form) ---------------------------------------------------------

bool LeavesBlackKnightAlone(const TChessboard& b) noexcept {
    // Holds only for a knight standing far from everything that could win him. Each test below
    // returns false as soon as White has a way to get at the knight or the Black king is badly
    // placed.
    const int bf = b.m_cBlackKingFile, br = b.m_cBlackKingRank;
    const int nWhitePieces = b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
    if (b.m_nBlackPawns || !b.m_nBlackKnights || nWhitePieces > 1 || IsCornerSquare(bf, br)) return false;
    // The kings face each other with one square between them and the Black king on the edge, so
    // White may have threats there and the rule stands aside.
    if (b.BlackKingEdgeDistance() == 0 && KingDistance(b) == 2 &&
        (b.m_cWhiteKingFile == bf || b.m_cWhiteKingRank == br))
        return false;
    int k = 0;
    while (k < 64 && b.m_board[k] != BLACK_KNIGHT) ++k;
    if (k == 64) return false;
    const int kf = k & 7, kr = k >> 3;
    if (b.m_nWhiteRooks) {
        // The stored rook square is used when valid; otherwise the board is searched from square
        // 0. A rook already on the knight's file or rank attacks along it or soon can, so the rule
        // does not hold.
        int nRook = b.m_bWhitePieceSquaresValid ? b.m_whiteRookSquares[0] : 0;
        if (!b.m_bWhitePieceSquaresValid)
            while (nRook < 64 && b.m_board[nRook] != WHITE_ROOK) ++nRook;
        if (nRook < 64 && ((nRook & 7) == kf || (nRook >> 3) == kr)) return false;
    }
    if (std::abs(kf - bf) < 3 || std::abs(kr - br) < 3) return false;
    // The knight must stand at least two squares from every edge: c3 and f6 qualify, b3 gives a
    // minimum of 1 and does not.
    if (std::min({kf, 7 - kf, kr, 7 - kr}) < 2) return false;
    return std::max(std::abs(kf - b.m_cWhiteKingFile), std::abs(kr - b.m_cWhiteKingRank)) >= 3;
}

// ---- the repeated queen checks -------------------------------------------------------------------------

namespace {

// The king ranks above the queen so that a least value of 10 tells CanWhiteWinLastMovedMan that
// the king is the only man involved.
int ManValue(std::uint8_t c) noexcept {
    switch (PieceKind(c)) {
    case FIG_KING: return 10;
    case FIG_PAWN: return 1;
    case FIG_ROOK: return 5;
    case FIG_QUEEN: return 9;
    default: return 3;  // bishop, knight
    }
}

// White was in check at the node, by a double check or by the man on nSq.
bool WasWhiteCheckedFrom(const TChessboard& b, int nSq) noexcept {
    return b.m_cWhiteKingCheck == 64 || b.m_cWhiteKingCheck == nSq;
}

// Walks n half moves up the parent chain and gives null when the chain is shorter. Two steps lead
// to the node with the same side to move.
const TChessboard* Ancestor(const TChessboard& b, int n) noexcept {
    const TChessboard* p = &b;
    for (int i = 0; i < n && p; ++i) p = p->m_pParent;
    return p;
}

}  // namespace

// The first pattern has the Black king on h7, White's queen on f7 and pawn on g7, the White king
// within two steps of g6, and g8 empty. The second is its mirror image on the a, b and c files.
// Neither the queen nor the pawn may be attacked by a Black man other than the king.
bool IsCornerQueenPawnPattern(const TChessboard& b) noexcept {
    const auto Pattern = [&](int nKing, int nQueen, int nPawn, int nNear, int nEmpty) {
        return b.m_board[nKing] == BLACK_KING && b.m_board[nQueen] == WHITE_QUEEN && b.m_board[nPawn] == WHITE_PAWN &&
               std::max(std::abs(b.m_cWhiteKingFile - (nNear & 7)), std::abs(b.m_cWhiteKingRank - (nNear >> 3))) <= 2 &&
               b.m_board[nEmpty] == EMPTY && !IsAttackedByBlackExceptKing(b, nQueen & 7, nQueen >> 3) &&
               !IsAttackedByBlackExceptKing(b, nPawn & 7, nPawn >> 3);
    };
    return Pattern(SquareOf(7, 6), SquareOf(5, 6), SquareOf(6, 6), SquareOf(6, 5), SquareOf(6, 7)) ||
           Pattern(SquareOf(0, 6), SquareOf(2, 6), SquareOf(1, 6), SquareOf(1, 5), SquareOf(1, 7));
}

// Goes back three times by two half moves. Each time the queen that just moved must have given
// check from the square she left, so White has stood in check at four of his turns in a row.
bool IsBlackQueenCheckingRepeatedly(const TChessboard& b) noexcept {
    if (!b.IsWhiteInCheck()) return false;
    const TChessboard* pStep = &b;
    for (int i = 0; i < 3; ++i) {
        if (pStep->m_board[pStep->m_lastMove.m_to] != BLACK_QUEEN) return false;
        const TChessboard* pUp = Ancestor(*pStep, 2);
        if (!pUp || !pUp->m_pParent || !WasWhiteCheckedFrom(*pUp, pStep->m_lastMove.m_from)) return false;
        pStep = pUp;
    }
    return true;
}

bool CanWhiteWinLastMovedMan(const TChessboard& b) noexcept {
    const int t = b.m_lastMove.m_to, f = t & 7, r = t >> 3;
    // A pawn that attacks the square settles it, whatever guards the man.
    if (IsSquareAttackedByWhitePawn(b, f, r)) return true;
    std::uint8_t aWhite[kAttackerListCapacity], aBlack[kAttackerListCapacity];
    const int nWhiteAll = ListWhiteAttackersXray(b, f, r, aWhite);
    int nWhite = 0, v = 99;
    for (int i = 0; i < nWhiteAll; ++i) {
        // A pinned White man is not counted as able to take. The low six bits of an entry hold the
        // square, the rest are flags.
        if (aWhite[i] & ATTACKER_PINNED) continue;
        ++nWhite;
        v = std::min(v, ManValue(b.m_board[aWhite[i] & 63]));
    }
    if (nWhite == 0) return false;
    // An attacker cheaper than a queen is enough, even if he is retaken. From here on only the
    // queen and king are left to take.
    if (v < 9) return true;
    const int nBlackAll = ListBlackAttackersXray(b, f, r, aBlack);
    if (nBlackAll == 0) return true;
    int nBlack = 0, w = 99;
    for (int i = 0; i < nBlackAll; ++i) {
        if (aBlack[i] & ATTACKER_PINNED) continue;
        ++nBlack;
        w = std::min(w, ManValue(b.m_board[aBlack[i] & 63]));
    }
    // All guards are pinned, yet they still keep the White king from taking. So only a queen may
    // capture, and v < 10 tests for her.
    if (nBlack == 0) return v < 10;
    // A least value under 10 means a Black guard other than the king, who would win the queen. If
    // the king alone guards, White needs a second attacker: queen and king against king give 2 >
    // 1.
    if (w != 10) return false;
    return nWhite > nBlack;
}

bool BreaksQueenCheckLimit(const TChessboard& b) noexcept {
    const int t = b.m_lastMove.m_to;
    if (!b.IsWhiteInCheck() || b.m_board[t] != BLACK_QUEEN) return false;
    const TChessboard* pGrand = Ancestor(b, 2);
    // The queen must have given the previous check from the square she just left, or that check
    // was a double one. A check by another man does not count as a repetition.
    if (!pGrand || !pGrand->m_pParent || !WasWhiteCheckedFrom(*pGrand, b.m_lastMove.m_from)) return false;
    const int tf = t & 7, tr = t >> 3, ff = b.m_lastMove.m_from & 7, fr = b.m_lastMove.m_from >> 3;
    const bool bEdge = tf == 0 || tf == 7 || tr == 0 || tr == 7;
    // A step of one square to a square off the edge is tolerated; a longer move or one to the edge
    // goes on to the further tests.
    if (!bEdge && std::max(std::abs(tf - ff), std::abs(tr - fr)) < 2) return false;
    // With two White queens or the kings within two steps, Black gets one check more: White must
    // also have been in check four half moves back.
    if (b.m_nWhiteQueens >= 2 || KingDistance(b) <= 2) {
        const TChessboard* pFourth = Ancestor(b, 4);
        if (!pFourth || !pFourth->m_pParent || !pFourth->IsWhiteInCheck()) return false;
    }
    // In the corner pattern the queen may go on until IsBlackQueenCheckingRepeatedly finds the
    // longer series.
    if (IsCornerQueenPawnPattern(b) && !IsBlackQueenCheckingRepeatedly(b)) return false;
    if (CanWhiteWinLastMovedMan(b)) return false;
    // With two or more White queens the limit is broken only if no White man besides the king
    // attacks the checking queen.
    if (b.m_nWhiteQueens <= 1) return true;
    std::uint8_t ucEntry = 0;
    return !FindWhiteAttackerNoKing(b, tf, tr, &ucEntry);
}

// ---- the reduction to the endgame tables -------------------------------------------------------------

bool RejectsByTableReduction(TChessboard& node) {
    const int nOfficers = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights +
                          node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    // Cheap counts come first, so the full copy of the node below is made only when a reduction is
    // worth trying.
    if (nOfficers >= 5 || node.m_nWhiteKnights > 1 || IsBlackPawnNextToBlackKing(node)) return false;
    // The reduction takes pawns off the node itself: it works on the node and the node is put back.
    const TChessboard saved = node;
    const bool bUnmated = TryReduceToGlobRegPosition(node);
    node = saved;
    return bUnmated;
}

// ---- the frame ---------------------------------------------------------------------------------------

template <bool bRecordReason>
TSpecialHeuristicsVerdict CheckSpecialHeuristicsT(TChessboard& node, TMove* pReply) {
    // Every call counts on its thread, nested ones included. The shared totals use relaxed order
    // because no other data depends on them.
    ++t_nNodeChecks;
    if (g_bCounting.load(std::memory_order_relaxed)) {
        g_nCounted.fetch_add(1, std::memory_order_relaxed);
        if (node.m_ucSearchType >= 2) g_nCountedType2.fetch_add(1, std::memory_order_relaxed);
    }
    TSearchStatePlain* pTd = node.m_pSearchData ? &ThreadState(node) : nullptr;
    // The nesting depth is raised here and lowered by the destructor of the local object, so each
    // of the many returns below restores it. Without search data there is no thread state and both
    // steps are skipped.
    if (pTd) ++pTd->m_nSpecialHeuristicsCheckNesting;
    struct TLower {
        TSearchStatePlain* pTd;
        ~TLower() {
            if (pTd) --pTd->m_nSpecialHeuristicsCheckNesting;
        }
    } lower{pTd};
    const auto Reject = [&](std::int32_t nReason) {
        // The reason is stored only in the recording form; in the other the branch is dropped at
        // compile time.
        if constexpr (bRecordReason) {
            if (pTd) pTd->m_nDoubtfulReason = nReason;
        }
        return SHV_REJECT;
    };

    // Runs before the gate: it rejects, it never passes a node outright.
    if ((node.Heur & SH_3MOVESTOMATE) && RejectsByThreeMovesToMate(node)) return Reject(std::int32_t(SH_3MOVESTOMATE));

    // White mated by the reply: the one definite verdict.
    if (IsWhiteCheckmated(node)) return SHV_IMPOSSIBLE;

    // CheckUnblockBlock receives this flag by reference. Once it is set, a pass from a later block
    // or from the end of the function comes back as doubtful.
    bool bDoubtful = false;
    if (node.Heur != 0 && node.m_nMoves != 0) {
        // The blocks in their fixed order; the first that rejects ends the check, and one that
        // proves a quick White mate passes the node without the later blocks and rules.
        const auto Outcome = [&](TBlockOutcome e, TSpecialHeuristicFlags uFlag) -> int {
            // Returns a verdict to hand on, or -1 to go on to the next block. The callers test for
            // v >= 0, so every verdict value must stay nonnegative.
            if (e == TBlockOutcome::Reject) return Reject(std::int32_t(uFlag));
            if (e == TBlockOutcome::Pass) return bDoubtful ? SHV_DOUBTFUL : SHV_PASS;
            return -1;
        };
        if (node.Heur & SH_SAVEQUEENROOK)
            if (const int v = Outcome(CheckSaveQueenRookBlock(node, pReply), SH_SAVEQUEENROOK); v >= 0)
                return TSpecialHeuristicsVerdict(v);
        if (node.Heur & SH_DONTLETFIGUREUNBLOCK)
            if (const int v = Outcome(CheckUnblockBlock(node, pReply, bDoubtful), SH_DONTLETFIGUREUNBLOCK); v >= 0)
                return TSpecialHeuristicsVerdict(v);
        if (node.Heur & SH_DONTLETPROMOTEDQUEENMOVE)
            if (const int v = Outcome(CheckPromotedQueenBlock(node, pReply), SH_DONTLETPROMOTEDQUEENMOVE); v >= 0)
                return TSpecialHeuristicsVerdict(v);
        if (node.Heur & SH_DONTLETPROMOTEDFIGUREMOVE)
            if (const int v = Outcome(CheckPromotedFigureBlock(node, pReply), SH_DONTLETPROMOTEDFIGUREMOVE); v >= 0)
                return TSpecialHeuristicsVerdict(v);
        // The key-line tests and the check limit answer only yes or no, so they can reject but
        // cannot pass the node early.
        if ((node.Heur & SH_KEYLINE) && BreaksKeyLine(node)) return Reject(std::int32_t(SH_KEYLINE));
        if ((node.Heur & SH_KEYDIAGONAL) && BreaksKeyDiagonal(node)) return Reject(std::int32_t(SH_KEYDIAGONAL));
        if ((node.Heur & SH_DONTLETBLACKQUEENCHECKTWICE) && BreaksQueenCheckLimit(node))
            return Reject(std::int32_t(SH_DONTLETBLACKQUEENCHECKTWICE));
        if (node.Heur & SH_DONTLOSEANYFIGURES)
            if (const int v = Outcome(CheckKeepFiguresBlock(node, pReply), SH_DONTLOSEANYFIGURES); v >= 0)
                return TSpecialHeuristicsVerdict(v);
        if (node.Heur & SH_AREKINGSNEAR)
            if (const int v = Outcome(CheckKingsNearBlock(node), SH_AREKINGSNEAR); v >= 0)
                return TSpecialHeuristicsVerdict(v);
        if (node.Heur & SH_KEEPKINGNEARCORNER)
            if (const int v = Outcome(CheckKingNearCornerBlock(node), SH_KEEPKINGNEARCORNER); v >= 0)
                return TSpecialHeuristicsVerdict(v);
        if (node.Heur & SH_KEEPKINGONTHEEDGE)
            if (const int v = Outcome(CheckKingOnEdgeBlock(node, pReply), SH_KEEPKINGONTHEEDGE); v >= 0)
                return TSpecialHeuristicsVerdict(v);
        if (node.Heur & SH_KEEPKINGWITHINEXTEDGE)
            if (const int v = Outcome(CheckExtendedEdgeBlock(node, pReply), SH_KEEPKINGWITHINEXTEDGE); v >= 0)
                return TSpecialHeuristicsVerdict(v);
        if (node.Heur & SH_ASSERTBLACKKINGSURROUNDED)
            if (const int v = Outcome(CheckSurroundedKingBlock(node), SH_ASSERTBLACKKINGSURROUNDED); v >= 0)
                return TSpecialHeuristicsVerdict(v);
        if ((node.Heur & SH_CAPTUREKNIGHT) && LeavesBlackKnightAlone(node))
            return Reject(std::int32_t(SH_CAPTUREKNIGHT));
        if (node.Heur & SH_KEYWHITEFIGURE)
            if (const int v = Outcome(CheckKeyFigureBlock(node), SH_KEYWHITEFIGURE); v >= 0)
                return TSpecialHeuristicsVerdict(v);
        // Two flags share this test, and the recorded reason is the same for both. The copy and
        // the reduction cost much, so the conditions on moves and pawns stand before the call.
        if ((node.Heur & (SH_REDUCTIONTOGLOBREGPOS | SH_ZUGZWANGTRIANGLES)) && node.m_nMoves >= 18 &&
            node.m_nBlackPawns < 4 && RejectsByTableReduction(node))
            return Reject(std::int32_t(SH_REDUCTIONTOGLOBREGPOS));
        if (node.Heur & SH_DONTLEAVEMAINDIAGONAL)
            if (const int v = Outcome(CheckMainDiagonalBlock(node), SH_DONTLEAVEMAINDIAGONAL); v >= 0)
                return TSpecialHeuristicsVerdict(v);
        if (node.Heur & SH_SEASNAKE)
            if (const int v = Outcome(CheckSeaSnakeBlock(node), SH_SEASNAKE); v >= 0) return TSpecialHeuristicsVerdict(v);
        if (node.Heur & SH_SWEEPINGWHITEROOK)
            if (const int v = Outcome(CheckSweepingRookBlock(node), SH_SWEEPINGWHITEROOK); v >= 0)
                return TSpecialHeuristicsVerdict(v);
        if (node.Heur & SH_ONECOLORPLAYPOSSIBLE)
            if (const int v = Outcome(CheckOneColourBlock(node), SH_ONECOLORPLAYPOSSIBLE); v >= 0)
                return TSpecialHeuristicsVerdict(v);
    }

    // The material and king-distance rules estimate; they make the line doubtful, never lost.
    if (node.Heur != 0 || node.m_nRootMoves >= 6) {
        if (const int nRule = FindMateUnlikelyRule(node); nRule != 0) return Reject(nRule);
    }
    return bDoubtful ? SHV_DOUBTFUL : SHV_PASS;
}

// Both forms are instantiated here because the template body is in this source file, and callers
// elsewhere need them at link time.
template TSpecialHeuristicsVerdict CheckSpecialHeuristicsT<false>(TChessboard&, TMove*);
template TSpecialHeuristicsVerdict CheckSpecialHeuristicsT<true>(TChessboard&, TMove*);

namespace {
// Gives the check the plain function type of the hook and returns the verdict as one byte, so
// verdict values have to fit in it.
std::uint8_t NodeCheckForHook(TChessboard& node, TMove* pReply) { return CheckSpecialHeuristics(node, pReply); }
}  // namespace

// Call this before a search that is to use these checks through the hook.
void InstallNodeCheck() noexcept { SetNodeCheckHook(&NodeCheckForHook); }

}  // namespace tarnwick
