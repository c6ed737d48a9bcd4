/*
 * Searches depth first for a king walk that ends next to a target, on a board where no move is
 * made. Both colours gather the neighbours of the present square that are unattacked, unvisited
 * and no detour, sort them by distance to the target and recurse. The route array is the current
 * path and is overwritten on backtracking, while the safety and result tables carry what was
 * learned from one branch to the next. The White search answers yes or no, the Black search counts
 * moves.
 */
#include "engine/search/node/king_route_searches.h"

#include "core/attacks.h"
#include "core/line_tests.h"
#include "engine/search/node/node_king_squares.h"
#include "engine/state/run_control.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsStopped(const TChessboard& node) noexcept {
    return node.m_pProblem && IsStopRequestedFor(*node.m_pProblem, node.m_pSearchData ? ThreadState(node).m_nThreadNumber : 0);
}

// The squares next to nSq in the walk's order: file - 1 (ranks - 1, 0, + 1), the file itself
// (ranks - 1, + 1), file + 1 (ranks - 1, 0, + 1).
template <class F>
void ForEachNeighbour(int nSq, F&& fn) {
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(nSq) + df, r = RankOf(nSq) + dr;
            if ((df != 0 || dr != 0) && f >= 0 && f < 8 && r >= 0 && r < 8) fn(SquareOf(f, r));
        }
}

// The square with the king of one side lifted: attacked by the other side.
[[nodiscard]] bool AttackedWithKingLifted(TChessboard& b, int nKing, int nSq, bool bWhiteKing) noexcept {
    // The king would otherwise shield the squares behind it. With a White king on e4 and a Black
    // rook on e8, e3 looks unattacked until the king is lifted. It must be put back before
    // returning, because the node itself is edited, not a copy.
    const std::uint8_t c = b.m_board[nKing];
    b.m_board[nKing] = EMPTY;
    const bool bAttacked = bWhiteKing ? IsAttackedByBlack(b, FileOf(nSq), RankOf(nSq))
                                      : IsAttackedByWhiteScan(b, FileOf(nSq), RankOf(nSq));
    b.m_board[nKing] = c;
    return bAttacked;
}

[[nodiscard]] bool OnRoute(const TKingRoute& route, int nCount, int nSq) noexcept {
    for (int i = 0; i < nCount; ++i)
        if (route[std::size_t(i)] == nSq) return true;
    return false;
}

}  // namespace

bool IsRouteShortcutSquare(const TChessboard& node, const std::uint8_t* pRoute, int nCount, int nSq) noexcept {
    for (int i = 0; i < nCount; ++i) {
        const int c = pRoute[i];
        const int d = KingDistance(c, nSq);
        if (d <= 1) return true;
        // The last entry passed is naturally two steps away, through the square the king stands on
        // now. With k = 3 the caller passes route[0] and route[1]; route[2] is the present square,
        // and a new step is usually two from route[1], which is no detour.
        if (d != 2 || i == nCount - 1) continue;
        TSquareList between;
        (void)GetKingStepSquaresBetween(c, nSq, between);
        for (std::size_t j = 0; j < between.Size(); ++j) {
            const int m = between.m_squares[j];
            if (!IsWhiteMan(node.m_board[m]) && !IsAttackedByBlack(node, FileOf(m), RankOf(m))) return true;
        }
    }
    return false;
}

bool FindWhiteKingRouteNear(TChessboard& node, int k, TKingRoute& route, int nFrom, int nTarget, TRouteSafety& safety,
                            TRouteResults& results) {
    // Room is needed for entry k and for the target behind it at k + 1.
    if (IsStopped(node) || k + 1 >= int(route.size())) return false;
    const int nKing = node.WhiteKingSquare();
    // 1-2.
    TSquareList candidates;
    ForEachNeighbour(nFrom, [&](int s) {
        if (IsWhiteMan(node.m_board[s]) && s != nKing) return;
        std::uint8_t& safe = safety[std::size_t(s)];
        // A value preset by the caller is kept as it is, which is how a square gets forbidden.
        if (safe == 255) safe = AttackedWithKingLifted(node, nKing, s, true) ? 1 : 0;
        if (safe != 0 || OnRoute(route, k, s)) return;
        if (k >= 2 && IsRouteShortcutSquare(node, route.data(), k - 1, s)) return;
        candidates.Add(std::uint8_t(s));
    });
    SortSquaresByDistance(candidates, nTarget);
    // 3.
    for (std::size_t i = 0; i < candidates.Size(); ++i) {
        const int m = candidates.m_squares[i];
        route[std::size_t(k)] = std::uint8_t(m);
        // The target itself is appended without a safety test, as the king needs to get next to it
        // and not onto it.
        if (KingDistance(m, nTarget) <= 1) {
            route[std::size_t(k + 1)] = std::uint8_t(nTarget);
            return true;
        }
        std::uint8_t& known = results[std::size_t(m)];
        if (known == 1) return true;
        // A square that failed is not tried again while the same table is in use, whichever route
        // leads to it; this keeps the search from growing with the number of paths.
        if (known == 0) continue;
        if (FindWhiteKingRouteNear(node, k + 1, route, m, nTarget, safety, results)) {
            known = 1;
            return true;
        }
        known = 0;
    }
    return false;
}

std::int8_t CountBlackKingStepsNearAt(TChessboard& node, int k, TKingRoute& route, int nFrom, int nTarget,
                                      TRouteSafety& safety, TRouteResults& results) {
    if (IsStopped(node) || k + 1 >= int(route.size())) return -1;
    const int nKing = node.BlackKingSquare();
    TSquareList candidates;
    ForEachNeighbour(nFrom, [&](int s) {
        if (IsBlackMan(node.m_board[s]) && s != nKing) return;
        std::uint8_t& safe = safety[std::size_t(s)];
        if (safe == 255) safe = AttackedWithKingLifted(node, nKing, s, false) ? 1 : 0;
        if (safe != 0 || OnRoute(route, k, s)) return;
        // Shortcuts: next to an earlier square, or two steps from one (not the last) over a free,
        // safe middle square.
        for (int i = 0; i <= k - 2; ++i) {
            const int c = route[std::size_t(i)];
            const int d = KingDistance(c, s);
            if (d <= 1) return;
            if (d != 2 || i == k - 2) continue;
            TSquareList between;
            (void)GetKingStepSquaresBetween(c, s, between);
            for (std::size_t j = 0; j < between.Size(); ++j) {
                const int m = between.m_squares[j];
                std::uint8_t& mid = safety[std::size_t(m)];
                if (mid == 255) mid = IsAttackedByWhite(node, FileOf(m), RankOf(m)) ? 1 : 0;
                if (!IsBlackMan(node.m_board[m]) && mid == 0) return;
            }
        }
        candidates.Add(std::uint8_t(s));
    });
    if (candidates.Size() == 0) return -1;
    SortSquaresByDistance(candidates, nTarget);
    for (std::size_t i = 0; i < candidates.Size(); ++i) {
        const int m = candidates.m_squares[i];
        route[std::size_t(k)] = std::uint8_t(m);
        if (KingDistance(m, nTarget) <= 1) {
            route[std::size_t(k + 1)] = std::uint8_t(nTarget);
            return 1;
        }
        std::uint8_t& known = results[std::size_t(m)];
        // The stored count runs from m, so the step from nFrom to m adds one. The value 255 means
        // unknown here and must not be taken for a count.
        if (known != 255 && known >= 1) return std::int8_t(known + 1);
        if (known == 0) continue;
        const std::int8_t n = CountBlackKingStepsNearAt(node, k + 1, route, m, nTarget, safety, results);
        if (n >= 0) {
            known = std::uint8_t(n);
            return std::int8_t(n + 1);
        }
        known = 0;
    }
    return -1;
}

// The start square is not itself tested for nearness, so a successful count is at least 1 even
// when the king already stands next to the target.
std::uint8_t CountBlackKingStepsNear(TChessboard& node, int nStart, int nTarget, TKingRoute* pRoute) {
    TKingRoute route{};
    route[0] = std::uint8_t(nStart);
    TRouteSafety safety;
    safety.fill(255);
    TRouteResults results;
    results.fill(255);
    const std::int8_t n = CountBlackKingStepsNearAt(node, 1, route, nStart, nTarget, safety, results);
    if (n < 0) return 255;
    // On an open board from a1 to d1 the walk is a1, a b-file square, a c-file square, then d1 as
    // the appended target. The count is 2, and entries 0 to 2 are copied, which leaves the target
    // out.
    if (pRoute)
        for (int i = 0; i <= n; ++i) (*pRoute)[std::size_t(i)] = route[std::size_t(i)];
    return std::uint8_t(n);
}

}  // namespace tarnwick
