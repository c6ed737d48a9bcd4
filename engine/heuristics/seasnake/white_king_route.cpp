/*
 * Finds the White king's next step by filling a 64-square map with 1 for open squares and handing
 * it to the route search between the two kings. The strict map wants no covering Black move at
 * all; the approach map is built only when the strict one yields no step, and tolerates covering
 * moves that release a promotion square. That release test edits the board in place and restores
 * it before returning, so the node must not be read elsewhere meanwhile.
 */
#include "engine/heuristics/seasnake/white_king_route.h"

#include <array>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_moves_toward.h"
#include "core/board_queries.h"
#include "core/line_tests.h"
#include "engine/patterns/man_route.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/search/node/man_route_search.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// A Black pawn that can still move along its king's line counts even when pinned.
[[nodiscard]] bool PawnKeepsToPinLine(const TChessboard& node, int j) noexcept {
    // Only geometry is tested here, not whether the pawn is pinned; the caller uses the answer to
    // skip its pin test.
    const int K = node.BlackKingSquare();
    const int kf = FileOf(K);
    if (FileOf(j) == kf && RankOf(j) > 0 && node.m_board[j - 8] == EMPTY) return true;
    // With the king on g8 (62) this is the pawn on f7 (53) with a White man on e6 (44) to take
    // along the diagonal. From the b-file the pawn stands on the a-file, where the diagonal ends,
    // so no man is needed. kf != 0 stops K - 9 from wrapping round to the h-file.
    if (kf != 0 && j == K - 9 && (kf == 1 || (RankOf(j) > 0 && FileOf(j) > 0 && IsWhiteMan(node.m_board[j - 9]))))
        return true;
    if (kf != 7 && j == K - 7 && (kf == 6 || (RankOf(j) > 0 && FileOf(j) < 7 && IsWhiteMan(node.m_board[j - 7]))))
        return true;
    return false;
}

[[nodiscard]] bool IsAvoided(const TChessboard& node, int s) noexcept {
    return node.m_pSearchData && ThreadState(node).m_WhiteKingAvoidSquares.Contains(std::uint8_t(s));
}

// The squares both maps close at once: White men, avoided squares, squares Black men attack.
[[nodiscard]] bool ClosedOutright(const TChessboard& node, int s) noexcept {
    const std::uint8_t c = node.m_board[s];
    if (IsWhiteMan(c) && c != WHITE_KING) return true;
    // The Black king's square is the goal of the route, so it stays open before the avoid list and
    // the attacks are asked.
    if (s == node.BlackKingSquare()) return false;
    if (IsAvoided(node, s)) return true;
    return IsAttackedByBlackExceptKing(node, FileOf(s), RankOf(s)) && !IsPromotionSquareWeaklyHeld(node, s);
}

// Black's covering moves of s without the Black king's steps next to s.
std::vector<TMove> CoveringMoves(TChessboard& node, int s) {
    std::vector<TMove> v = ListBlackMovesTowardSquare(node, FileOf(s), RankOf(s));
    if (v.empty()) return v;
    // The filter returns how many moves it keeps at the front of the array; resize drops the rest.
    const int n = RemoveBlackKingStepsNear(v.data(), int(v.size()), node.BlackKingSquare(), s);
    v.resize(std::size_t(n));
    return v;
}

std::uint8_t RouteOverMap(TChessboard& node, const std::array<std::uint8_t, 64>& map) {
    std::array<std::uint8_t, kRoutePathCapacity> path{};
    const std::uint8_t n = FindPieceRouteInSearch(node, node.m_cWhiteKingFile, node.m_cWhiteKingRank, node.m_cBlackKingFile,
                                                  node.m_cBlackKingRank, map.data(), path.data());
    // path[1] is the step after the starting square, hence the demand for at least two entries.
    return (n != ROUTE_NONE && n >= 2) ? path[1] : 255;
}

}  // namespace

std::vector<TMove> ListBlackMovesTowardSquare(TChessboard& node, int f, int r) {
    const int T = SquareOf(f, r);
    std::vector<TMove> v;
    TMove aMoves[kMaxMovesPerNode];
    for (int j = 0; j < 64; ++j) {
        const std::uint8_t c = node.m_board[j];
        if (!IsBlackMan(c) || j == T) continue;
        // The order matters: the king and the pawns that keep to their pin line pass without the
        // pin test; other pinned men are dropped.
        if (c != BLACK_KING && !(c == BLACK_PAWN && PawnKeepsToPinLine(node, j)) && IsBlackManPinned(node, FileOf(j), RankOf(j)))
            continue;
        // A man already bearing on T brings nothing new, so its moves are not listed.
        if (PieceAttacksSquare(node, T, j)) continue;
        const std::uint8_t n = GenerateBlackMovesTowardSquare(node, j, T, aMoves);
        v.insert(v.end(), aMoves, aMoves + n);
    }
    return v;
}

bool BlackMoveReleasesPromotionSquare(TChessboard& node, const TMove& move, int nPawn) noexcept {
    const int P = nPawn + 8;
    const int K = node.BlackKingSquare();
    // P >= 64 comes first because it protects the board read at the end. A man moving onto P, or
    // the king moving, is not counted as a release.
    if (P >= 64 || move.m_to == P || move.m_from == K || move.m_from == P || node.m_board[P] != EMPTY) return false;
    const std::uint8_t ucPawn = node.m_board[nPawn];
    // The pawn is lifted so that a line running through its square reaches P, such as a rook on e2
    // behind a pawn on e7 guarding e8. The loop below only clears bReleases instead of returning,
    // so the pawn is put back on every path.
    node.m_board[nPawn] = EMPTY;
    bool bReleases = PieceAttacksSquare(node, P, move.m_from);
    if (bReleases) {
        std::array<std::uint8_t, kAttackerListCapacity> list{};
        const int n = ListBlackAttackersXrayUnpinned(node, FileOf(P), RankOf(P), list.data());
        for (int i = 0; i < n && bReleases; ++i) {
            const int s = list[std::size_t(i)] & ATTACKER_SQUARE_MASK;
            if (s != move.m_from && s != K) bReleases = false;
        }
        // A king next to P counts as a remaining guard unless White covers P.
        if (bReleases && KingDistance(K, P) == 1 && !IsAttackedByWhiteScan(node, FileOf(P), RankOf(P))) bReleases = false;
    }
    node.m_board[nPawn] = ucPawn;
    if (!bReleases) return false;
    const std::uint8_t c = node.m_board[move.m_from];
    const int d = move.m_to;
    // For P on e8, a bishop going to b5 has df = dr = 3 and so still aims at P; one going to c5
    // has 2 and 3 and lets it go.
    const int df = std::abs(FileOf(d) - FileOf(P)), dr = std::abs(RankOf(d) - RankOf(P));
    const bool bDiagonal = df == dr && df != 0;
    const bool bLine = FileOf(d) == FileOf(P) || RankOf(d) == 7;
    switch (c) {
    case BLACK_KNIGHT: return true;
    case BLACK_BISHOP: if (!bDiagonal) return true; break;
    case BLACK_ROOK: if (!bLine) return true; break;
    case BLACK_QUEEN: if (!bDiagonal && !bLine) return true; break;
    default: return false;
    }
    // From the destination towards P, the man's square emptied: a man on the way lets P go.
    node.m_board[move.m_from] = EMPTY;
    // Unit step towards P: from b5 to e8 both are 1, so the walk looks at c6 and d7, and a man on
    // either blocks the bishop.
    const int sf = (FileOf(P) > FileOf(d)) - (FileOf(P) < FileOf(d)), sr = (RankOf(P) > RankOf(d)) - (RankOf(P) < RankOf(d));
    bool bBlocked = false;
    for (int x = FileOf(d) + sf, y = RankOf(d) + sr; IsFileRankOnBoard(x, y) && SquareOf(x, y) != P; x += sf, y += sr)
        if (node.m_board[SquareOf(x, y)] != EMPTY) {
            bBlocked = true;
            break;
        }
    node.m_board[move.m_from] = c;
    return bBlocked;
}

std::uint8_t FindWhiteKingRouteStep(TChessboard& node) {
    std::array<std::uint8_t, 64> map{};
    for (int s = 0; s < 64; ++s) {
        if (ClosedOutright(node, s)) continue;
        // The Black king's square is opened without listing moves; elsewhere one remaining
        // covering move is enough to close the square.
        map[std::size_t(s)] = (s == node.BlackKingSquare() || CoveringMoves(node, s).empty()) ? 1 : 0;
    }
    return RouteOverMap(node, map);
}

std::uint8_t FindWhiteKingApproachStep(TChessboard& node) {
    const std::uint8_t r = FindWhiteKingRouteStep(node);
    if (r < 64) return r;
    std::array<std::uint8_t, 64> map{};
    for (int s = 0; s < 64; ++s) {
        if (ClosedOutright(node, s)) continue;
        if (s == node.BlackKingSquare()) {
            map[std::size_t(s)] = 1;
            continue;
        }
        const std::vector<TMove> moves = CoveringMoves(node, s);
        // With no covering moves bOpen stays true, so each square open in the strict map is open
        // here too and this map can only add squares.
        bool bOpen = true;
        for (const TMove& m : moves) {
            bool bAnswered = false;
            // Squares 48 to 55 are the seventh rank. Each covering move may be answered by a
            // different pawn, but a single unanswered one closes the square.
            for (int p = 48; p < 56 && !bAnswered; ++p)
                bAnswered = node.m_board[p] == WHITE_PAWN && BlackMoveReleasesPromotionSquare(node, m, p);
            if (!bAnswered) {
                bOpen = false;
                break;
            }
        }
        map[std::size_t(s)] = bOpen ? 1 : 0;
    }
    return RouteOverMap(node, map);
}

}  // namespace tarnwick
