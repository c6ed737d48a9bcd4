/*
 * Finds walks of the White king over its island and the squares where it can walk a triangle. One
 * entry builds fresh caches from the island map, runs a recursive depth-first search that fills a
 * shared path buffer, and then counts the steps in that buffer. The other recurses over the map
 * and uses the board only to spot a Black pawn. Both recursions ask for a stop request on entry,
 * and a stopped search looks to its caller just like a failed one.
 */
#include "engine/heuristics/seasnake/island_king_path.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/line_tests.h"
#include "engine/search/node/node_king_squares.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// Without search data the thread number is -1; without a problem there is nobody to ask and the
// search runs on.
[[nodiscard]] bool IsStopRequested(const TChessboard& node) noexcept {
    if (!node.m_pProblem) return false;
    const std::int32_t nThread = node.m_pSearchData ? ThreadState(node).m_nThreadNumber : -1;
    return node.m_pProblem->Run().m_RunControl.IsStopRequestedFor(nThread);
}

// Black attacks the square once the White king has left its own square.
[[nodiscard]] bool IsAttackedWithKingLifted(const TChessboard& node, int nSq) noexcept {
    // The const node is written to during this call, so the king must be put back before any
    // return. A line piece's attack would otherwise end at the king: with the king on e4 (28) and
    // a Black rook on e8, e3 (20) seems free until e4 is emptied.
    TChessboard& b = const_cast<TChessboard&>(node);
    const int nKing = b.WhiteKingSquare();
    const std::uint8_t uc = b.m_board[nKing];
    b.m_board[nKing] = EMPTY;
    const bool bAttacked = IsAttackedByBlack(b, nSq & 7, nSq >> 3);
    b.m_board[nKing] = uc;
    return bAttacked;
}

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

}  // namespace

bool FindWhiteKingPath(const TChessboard& node, int nDepth, std::uint8_t* pPath, int nFrom, int nTo,
                       std::array<std::uint8_t, 64>& aAttacked, std::array<std::uint8_t, 64>& aDeadEnds) {
    // The deepest call let through, nDepth 62, writes pPath[62] and pPath[63], so the buffer needs
    // 64 entries.
    if (IsStopRequested(node) || nDepth >= 63) return false;
    TSquareList candidates;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = (nFrom & 7) + df, r = (nFrom >> 3) + dr;
            if ((df == 0 && dr == 0) || !OnBoard(f, r)) continue;
            const int s = f + 8 * r;
            if (IsWhiteMan(node.m_board[s])) continue;
            std::uint8_t& a = aAttacked[std::size_t(s)];
            // No man moves during the search, so the answer depends on the square alone and one
            // test serves every route that reaches it.
            if (a == 255) a = IsAttackedWithKingLifted(node, s) ? 1 : 0;
            if (a != 0) continue;
            if (std::find(pPath, pPath + nDepth, std::uint8_t(s)) != pPath + nDepth) continue;
            if (IsRouteShortcut(node, pPath, nDepth - 1, s)) continue;
            candidates.Add(std::uint8_t(s));
        }
    SortSquaresByDistance(candidates, nTo);
    for (const std::uint8_t h : candidates) {
        pPath[nDepth] = h;
        // The walk is complete one step before the target, which is then written without an attack
        // test of its own.
        if (KingDistance(h, nTo) <= 1) {
            pPath[nDepth + 1] = std::uint8_t(nTo);
            return true;
        }
        // A failed square stays closed for the rest of the search, whatever route leads to it
        // later, so each square is expanded at most once.
        if (aDeadEnds[h] == 0) continue;
        if (FindWhiteKingPath(node, nDepth + 1, pPath, h, nTo, aAttacked, aDeadEnds)) {
            aDeadEnds[h] = 1;
            return true;
        }
        aDeadEnds[h] = 0;
    }
    return false;
}

int WhiteKingPathLength(const TChessboard& node, int nFrom, int nTo, const std::array<std::int8_t, 64>& aIsland,
                        std::uint8_t& nFirstStep) {
    nFirstStep = 255;
    if (nFrom == nTo) return 0;
    std::array<std::uint8_t, 64> aAttacked;
    std::array<std::uint8_t, 64> aDeadEnds;
    // Both caches hold for one position, map and target only, so they start as unknown in each
    // call.
    aAttacked.fill(255);
    aDeadEnds.fill(255);
    // Closed squares count as attacked; the target is walked onto whatever the map says of it.
    for (int s = 0; s < 64; ++s)
        if (aIsland[std::size_t(s)] <= 0 && s != nTo) aAttacked[std::size_t(s)] = 1;
    if (KingDistance(nFrom, nTo) <= 1) {
        nFirstStep = std::uint8_t(nTo);
        return 1;
    }
    std::uint8_t aPath[66] = {};
    aPath[0] = std::uint8_t(nFrom);
    // A stopped search also ends here, so -1 does not prove that the target is out of reach.
    if (!FindWhiteKingPath(node, 1, aPath, nFrom, nTo, aAttacked, aDeadEnds)) return -1;
    nFirstStep = aPath[1];
    // The count is that of the first path found, not of a proven shortest one. From e1 (4) to e4
    // (28) a buffer of 4, 12, 20, 28 gives n = 3. The loop ends because a successful search has
    // written nTo.
    int n = 1;
    while (aPath[n] != nTo) ++n;
    return n;
}

std::uint8_t FindIslandNeighbourStep(const TChessboard& node, int n, int nSq, const TIslandStepView& view,
                                     const TSquareList64& path, int nAvoided, std::uint8_t* pFirstStep) {
    if (IsStopRequested(node) || !view.m_pIsland) return 255;
    const auto& aIsland = *view.m_pIsland;
    auto Open = [&](int f, int r) { return OnBoard(f, r) && aIsland[std::size_t(f + 8 * r)] >= 1; };
    auto Distance = [&](int s) -> int { return view.m_pDistance ? (*view.m_pDistance)[std::size_t(s)] : -1; };
    const TSquareList* pRoute = nullptr;
    if (view.m_pRoutes)
        if (const auto it = view.m_pRoutes->find(std::uint8_t(nSq)); it != view.m_pRoutes->end()) pRoute = &it->second;
    const int xf = nSq & 7, xr = nSq >> 3;

    // This stage reads neither path nor the route entry. Without a distance map Distance gives -1
    // for every square, so no candidate passes and the answer is 255.
    if (n <= 1) {
        int nBest = 255, nBestDistance = 0;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int yf = xf + df, yr = xr + dr;
                if ((df == 0 && dr == 0) || !Open(yf, yr) || yf + 8 * yr == nAvoided) continue;
                const int y = yf + 8 * yr;
                // The partner square next to both.
                std::array<std::array<int, 2>, 4> aTry{};
                int nTry = 0;
                // The first open square wins, in the order listed. For nSq e4 (28) and neighbour
                // f4 (29) the tries are e3, f3, e5, f5; with e3 closed and f3 open, z is f3 (21).
                if (dr == 0) aTry = {{{xf, xr - 1}, {yf, yr - 1}, {xf, xr + 1}, {yf, yr + 1}}}, nTry = 4;
                else if (df == 0) aTry = {{{xf - 1, xr}, {yf - 1, yr}, {xf + 1, xr}, {yf + 1, yr}}}, nTry = 4;
                else aTry = {{{xf, yr}, {yf, xr}, {0, 0}, {0, 0}}}, nTry = 2;
                int z = -1;
                for (int i = 0; i < nTry && z < 0; ++i)
                    if (Open(aTry[std::size_t(i)][0], aTry[std::size_t(i)][1]))
                        z = aTry[std::size_t(i)][0] + 8 * aTry[std::size_t(i)][1];
                if (z < 0) continue;
                // The candidate always shares a file or rank with nSq. A diagonal neighbour
                // therefore gives way to its partner, while a straight one yields only to a
                // straight partner with a smaller known distance. In the e4, f4, f3 case z is
                // diagonal to e4, so f4 stays.
                int c = y;
                if (df != 0 && dr != 0) c = z;
                else if (((z & 7) == xf || (z >> 3) == xr) && z != nAvoided && Distance(z) >= 0 &&
                         (Distance(y) < 0 || Distance(z) < Distance(y)))
                    c = z;
                const int d = Distance(c);
                if (d < 0) continue;
                if (nBest == 255 || d < nBestDistance) {
                    nBest = c;
                    nBestDistance = d;
                }
            }
        if (nBest != 255 && pFirstStep) *pFirstStep = std::uint8_t(nBest);
        return std::uint8_t(nBest);
    }

    // A copy, so that squares added on one branch do not block its siblings or the caller.
    TSquareList64 deeper = path;
    deeper.Add(std::uint8_t(nSq));
    const bool bPawnHere = IsBlackPawn(node.m_board[nSq]);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int yf = xf + df, yr = xr + dr;
            if ((df == 0 && dr == 0) || !OnBoard(yf, yr)) continue;
            const int y = yf + 8 * yr;
            if (pRoute && !pRoute->Contains(std::uint8_t(y))) continue;
            // A king that reaches nSq has captured the pawn there, so the two squares that pawn
            // attacked are let through where the map holds -1, although Open asks for at least 1.
            const bool bBelowPawn = bPawnHere && df != 0 && dr == -1 && aIsland[std::size_t(y)] == -1;
            if (!Open(yf, yr) && !bBelowPawn) continue;
            if (deeper.Contains(std::uint8_t(y))) continue;
            // The deeper call gets no pFirstStep, because the first step from this nSq is y; t is
            // the square found at the last stage and is handed up unchanged.
            const std::uint8_t t = FindIslandNeighbourStep(node, n - 1, y, view, deeper, nAvoided, nullptr);
            if (t != 255) {
                if (pFirstStep) *pFirstStep = std::uint8_t(y);
                return t;
            }
        }
    return 255;
}

}  // namespace tarnwick
