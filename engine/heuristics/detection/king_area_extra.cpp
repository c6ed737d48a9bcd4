/*
 * Picks further Black men for the extra guard list kept in the thread data.
 * CollectExtraDLFUSquares lets PickExtraDLFUSquares rebuild the list and then copies the result to
 * a second one. The pick first adds single men in two lone-queen cases, then runs a chain of tests
 * on material, pawns and king distance, and only if all pass fills up with Black's remaining
 * officers until eight squares are taken. It reads the blocked officers and the root counts from
 * the thread data, so the king area analysis must have stored them beforehand.
 */
#include "engine/heuristics/detection/king_area_extra.h"

#include <algorithm>
#include <cstdlib>

#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/king_zone.h"
#include "core/node_small_tests.h"
#include "core/pawn_path_free.h"
#include "engine/heuristics/seasnake/sea_snake_probes.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "core/promotion_threat.h"
#include "core/safe_moves.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

[[nodiscard]] constexpr bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }
[[nodiscard]] bool IsPawn(std::uint8_t c) noexcept { return (c & FIG_KIND_MASK) == FIG_PAWN; }
[[nodiscard]] bool IsBlackOfficer(std::uint8_t c) noexcept {
    return c == BLACK_QUEEN || c == BLACK_ROOK || c == BLACK_BISHOP || c == BLACK_KNIGHT;
}
[[nodiscard]] bool Contains(const std::uint8_t* p, int n, int nSq) noexcept {
    return std::find(p, p + n, std::uint8_t(nSq)) != p + n;
}

[[nodiscard]] bool IsBlocked(const TSearchStatePlain& td, int nSq) noexcept {
    // The stored count can be larger than the array, because the area analysis goes on counting
    // after its slots are full, so the search is clamped to the array's size.
    const int n = std::min<int>(td.m_nBlockedOfficers, int(td.m_aucBlockedOfficers.size()));
    return std::find(td.m_aucBlockedOfficers.begin(), td.m_aucBlockedOfficers.begin() + n, std::uint8_t(nSq)) !=
           td.m_aucBlockedOfficers.begin() + n;
}

// A target of a stepping Black knight or line piece that counts as guarded: no unpinned White
// pawn attacks it and, with the mover lifted, Black defends it.
[[nodiscard]] bool IsGuardedTarget(TChessboard& node, int nFrom, int tf, int tr) noexcept {
    if (IsSquareAttackedByWhitePawn(node, tf, tr)) return false;
    // With the mover still on the board it could count as a defender of its own target, or hide a
    // defender standing behind it on the same line.
    const TTemporaryPieceRemoval lifted(node, nFrom);
    return IsAttackedByBlack(node, tf, tr);
}

// The lone White pawn's promotion cannot be stopped (the only case with no White officer).
[[nodiscard]] bool IsLonePawnPromotionUnstoppable(TChessboard& node) { return HasWhitePromotionThreat(node); }

}  // namespace

bool IsPawnBetween(const TChessboard& node, int f1, int r1, int f2, int r2) noexcept {
    // The walk follows the signs of the two differences, so it meets the end square only when both
    // squares share a file, rank or diagonal. From (0,0) towards (1,3) it runs the whole diagonal
    // to (7,7). Equal squares give false.
    const int df = Sign(f2 - f1), dr = Sign(r2 - r1);
    if (!df && !dr) return false;
    for (int f = f1 + df, r = r1 + dr; OnBoard(f, r) && (f != f2 || r != r2); f += df, r += dr)
        if (IsPawn(node.m_board[f + 8 * r])) return true;
    return false;
}

bool CanBlackManStepToGuardedSquare(TChessboard& node, int nSq) noexcept {
    const std::uint8_t c = node.m_board[nSq];
    const int f = nSq & 7, r = nSq >> 3;
    if (c == BLACK_KING) {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int tf = f + df, tr = r + dr;
                if ((!df && !dr) || !OnBoard(tf, tr) || IsBlackMan(node.m_board[tf + 8 * tr])) continue;
                // The king is lifted so that a White line running through its present square also
                // reaches the neighbour behind it; otherwise the king would seem to shield the
                // square it steps to.
                const TTemporaryPieceRemoval lifted(node, nSq);
                if (IsAttackedByBlackExceptKing(node, tf, tr) && !IsAttackedByWhiteScan(node, tf, tr)) return true;
            }
        return false;
    }
    if (c == BLACK_KNIGHT) {
        constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
        for (const auto& d : kJumps) {
            const int tf = f + d[0], tr = r + d[1];
            if (OnBoard(tf, tr) && !IsBlackMan(node.m_board[tf + 8 * tr]) && IsGuardedTarget(node, nSq, tf, tr)) return true;
        }
        return false;
    }
    const bool bStraight = c == BLACK_QUEEN || c == BLACK_ROOK;
    const bool bDiagonal = c == BLACK_QUEEN || c == BLACK_BISHOP;
    // A pawn, a White man or an empty square ends here with false; only the king, the knight and
    // the line pieces are examined.
    if (!bStraight && !bDiagonal) return false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            if ((df && dr) ? !bDiagonal : !bStraight) continue;
            for (int tf = f + df, tr = r + dr; OnBoard(tf, tr); tf += df, tr += dr) {
                const std::uint8_t t = node.m_board[tf + 8 * tr];
                if (IsBlackMan(t)) break;
                // A White man is tested as a target before it ends the line, since it can be
                // taken, while a Black man ends the line untested.
                if (IsGuardedTarget(node, nSq, tf, tr)) return true;
                if (IsWhiteMan(t)) break;
            }
        }
    return false;
}

bool CanWhitePawnPromoteInTime(const TChessboard& node) noexcept {
    if (node.m_nWhitePawns == 0) return false;
    // The remaining half-moves become White moves, counting the one to be played now. With
    // m_nMoves at 5 that is 3 moves, enough for a pawn on rank index 4, which needs 7 - 4 = 3
    // steps.
    const int nMoves = node.m_nMoves / 2 + 1;
    for (int s = 0; s < 64; ++s)
        if (node.m_board[s] == WHITE_PAWN && IsWhitePawnPathFree(node, s & 7, s >> 3) && nMoves >= 7 - (s >> 3)) return true;
    return false;
}

namespace {

void PickExtraDLFUSquares(TChessboard& node, const std::uint8_t* pCollected, int nCount) {
    TSearchStatePlain& td = ThreadState(node);
    // List and flag are reset before any test, because the early returns below must leave only
    // what this call has added.
    td.m_ExtraDLFU.Clear();
    td.m_bExtraDLFU = 0;
    int nFlights = 0;
    {
        // The flight squares are counted with the king off the board, and the inner block ends the
        // lift before the later tests need him back.
        const TTemporaryPieceRemoval lifted(node, node.BlackKingSquare());
        nFlights = CountBlackKingFlightSquares(node);
    }
    const int K = node.BlackKingSquare(), kf = K & 7, kr = K >> 3;
    const int nWhiteOfficers = WhiteOfficers(node), nBlackOfficers = BlackOfficers(node);
    const bool bLoneQueen = nWhiteOfficers == 1 && node.m_nWhiteQueens == 1;
    const int nUnblocked = std::max(0, nBlackOfficers - int(td.m_nBlockedOfficers));
    int nQueenSq = -1;
    for (int s = 0; s < 64 && nQueenSq < 0; ++s)
        if (node.m_board[s] == WHITE_QUEEN) nQueenSq = s;

    // 2. A rook beside the king against a lone queen.
    if (bLoneQueen && nUnblocked == 1 && nFlights <= 1 && nQueenSq >= 0 && HasSafeMove(node, nQueenSq))
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int tf = kf + df, tr = kr + dr;
                if (!OnBoard(tf, tr)) continue;
                const int s = tf + 8 * tr;
                if (node.m_board[s] == BLACK_ROOK && !IsBlocked(td, s)) td.m_ExtraDLFU.Add(std::uint8_t(s));
            }
    // 3. A lone Black minor piece far from its king, against a queen and a pawn mass round the king.
    if (bLoneQueen && nBlackOfficers == 1 && node.m_nBlackBishops + node.m_nBlackKnights == 1 &&
        node.m_nWhitePawns < node.m_nBlackPawns - 1 && !CanWhitePawnPromoteInTime(node)) {
        int nMinor = -1, nPawnsNear = 0;
        for (int s = 0; s < 64; ++s) {
            const std::uint8_t c = node.m_board[s];
            if (c == BLACK_BISHOP || c == BLACK_KNIGHT) nMinor = s;
            if ((c & ~FIG_MARKED) == BLACK_PAWN && KingDistance(s, K) <= 1) ++nPawnsNear;
        }
        if (nMinor >= 0 && !IsBlocked(td, nMinor) && nPawnsNear > 1) {
            for (int s = 0; s < 64; ++s) {
                // Black has a single officer in this branch, so the scan passes over a man already
                // listed and stops at the first one it can judge.
                if (!IsBlackOfficer(node.m_board[s]) || td.m_ExtraDLFU.Contains(std::uint8_t(s)) || Contains(pCollected, nCount, s))
                    continue;
                // The piece joins only when it is three or more king steps away, undefended, and
                // has no guarded square to go to.
                if (KingDistance(s, K) > 2 && !IsAttackedByBlack(node, s & 7, s >> 3) &&
                    !CanBlackManStepToGuardedSquare(node, s))
                    td.m_ExtraDLFU.Add(std::uint8_t(s));
                break;
            }
        }
    }
    // 4.
    if (td.m_ExtraDLFU.m_count > 0 && HasMobileBlackPawn(node)) td.m_bExtraDLFU = 1;

    // 5. By White's officers.
    if (nWhiteOfficers == 0) {
        // From here on a failed test returns and keeps what the two special cases added; it only
        // withholds the general fill at the end.
        if (node.m_nWhitePawns != 1 || !IsLonePawnPromotionUnstoppable(node)) return;
    } else if (nWhiteOfficers == 1) {
        if (node.m_nWhiteQueens != 1 || node.m_nWhitePawns != 0) return;
    } else {
        TSquareList guards{};
        // Five or more Black guards round the king allow White three officers instead of two. The
        // next test wants exactly one queen and at least two heavy pieces, so at least one rook
        // must be there too.
        const int nLimit = CollectBlackGuardsOfBlackKingZone(node, guards) >= 5 ? 3 : 2;
        if (nWhiteOfficers > nLimit || node.m_nWhiteQueens + node.m_nWhiteRooks < 2 || KingDistance(K, node.WhiteKingSquare()) < 4 ||
            node.m_nWhiteQueens != 1)
            return;
        int nPawnsNearFile = 0;
        for (int s = 0; s < 64; ++s)
            if (node.m_board[s] == WHITE_PAWN && std::abs((s & 7) - kf) <= 3) ++nPawnsNearFile;
        if (nPawnsNearFile > 1) return;
    }
    // Black's material without the men the root analysis found shut in. A queen, two rooks and
    // three pawns make 9 + 10 + 3 = 22, and one rook counted as untested lowers that to 17.
    const int nFreeBlack = 3 * (node.m_nBlackBishops + node.m_nBlackKnights) + 5 * node.m_nBlackRooks + 9 * node.m_nBlackQueens +
                           node.m_nBlackPawns - 9 * td.m_ucRootBlockedQueens - 5 * td.m_ucRootUntestedRooks -
                           3 * td.m_ucRootBlockedKnights - 3 * td.m_ucRootBlockedBishops;
    const int nWhiteMaterial = WhiteMaterial(node);
    // With two or more White officers Black's free material must reach five thirds of White's, in
    // whole numbers: for 14 the bound is 70 / 3 = 23, so 23 passes and 22 returns.
    if (nWhiteOfficers >= 2 && nFreeBlack < 5 * nWhiteMaterial / 3) return;
    // 6.
    if (!TestBlackPawnsNearLowBlackKing(node)) return;
    // With fewer than two White officers the bound is stricter: Black must have more than twice
    // White's material, so 18 against 9 still returns.
    if (nWhiteOfficers < 2 && nFreeBlack <= 2 * nWhiteMaterial) return;

    // 7. Flight lines: empty squares beside the king with a further square in the same direction.
    struct TFlight {
        int m_nSq, m_df, m_dr;
    };
    // Eight entries are enough, as each direction from the king gives at most one.
    TFlight aFlights[8];
    int nFlightLines = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int tf = kf + df, tr = kr + dr;
            if ((!df && !dr) || !OnBoard(tf, tr) || node.m_board[tf + 8 * tr] != 0 || !OnBoard(tf + df, tr + dr)) continue;
            aFlights[nFlightLines++] = {tf + 8 * tr, df, dr};
        }
    // A bishop that sees an edge flight square along an open diagonal, the king's line through that
    // square to the edge free of pawns.
    auto seesEdgeFlightLine = [&](int nBishop) {
        const int bf = nBishop & 7, br = nBishop >> 3;
        for (int i = 0; i < nFlightLines; ++i) {
            const int s = aFlights[i].m_nSq, sf = s & 7, sr = s >> 3;
            if (!(sf == 0 || sf == 7 || sr == 0 || sr == 7)) continue;
            if (std::abs(sf - bf) != std::abs(sr - br) || sf == bf) continue;
            // Only pawns close the diagonal here; an officer standing on it does not.
            if (IsPawnBetween(node, bf, br, sf, sr)) continue;
            int ef = sf, er = sr;
            // An edge flight square with a further square behind it lies on the same edge as the
            // king, so the line is a rank or a file. For a king on (4,7) and a flight square on
            // (3,7) the end is (0,7).
            if (sf == kf)
                er = sr > kr ? 7 : 0;
            else
                ef = sf > kf ? 7 : 0;
            // IsPawnBetween leaves out both ends, so the last square of the line needs its own
            // pawn test.
            bool bPawn = IsPawnBetween(node, kf, kr, ef, er) || (ef + 8 * er != K && IsPawn(node.m_board[ef + 8 * er]));
            if (!bPawn) return true;
        }
        return false;
    };
    // 8. The collected squares are what the guard list holds at the root.
    int j = td.m_ExtraDLFU.m_count + nCount;
    auto addAll = [&](std::uint8_t ucMan) {
        for (int s = 0; s < 64 && j < 8; ++s) {
            if (node.m_board[s] != ucMan || td.m_ExtraDLFU.Contains(std::uint8_t(s)) || Contains(pCollected, nCount, s)) continue;
            if (ucMan == BLACK_BISHOP && seesEdgeFlightLine(s)) continue;
            td.m_ExtraDLFU.Add(std::uint8_t(s));
            ++j;
        }
    };
    // The order decides who gets the last places: queens come first, then rooks, bishops and
    // knights.
    addAll(BLACK_QUEEN);
    addAll(BLACK_ROOK);
    addAll(BLACK_BISHOP);
    addAll(BLACK_KNIGHT);
}

}  // namespace

void CollectExtraDLFUSquares(TChessboard& node, const std::uint8_t* pCollected, int nCount) {
    PickExtraDLFUSquares(node, pCollected, nCount);
    // The squares picked here are the root's marked guard squares: the scorers treat captures of
    // these men and queen checks beside them apart, so the two lists must not drift apart.
    TSearchStatePlain& td = ThreadState(node);
    // The copy stands outside the pick so that it is also made when the pick returned early.
    td.m_AddedDLFUSquares = td.m_ExtraDLFU;
}

}  // namespace tarnwick
