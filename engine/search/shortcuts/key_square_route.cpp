#include "engine/search/shortcuts/key_square_route.h"

#include <algorithm>

#include "core/attacks.h"
#include "engine/search/shortcuts/key_square_win.h"
#include "engine/search/node/king_route_searches.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool HasKeySquare(const TChessboard& node) noexcept {
    return node.m_pSearchData && ThreadState(node).m_cKeySquare >= 0 && ThreadState(node).m_cKeySquare < 64;
}

// The deepening loop: fnSearch(node, i) for i = 1 .. nMax, the first success counted. A win
// that needs more White moves than the node has left cannot lead to a mate in time, so the loop
// stops at the node's horizon (the full-width searches grow steeply with the number of moves).
template <class F>
std::uint16_t Deepen(TChessboard& node, TMove& out, int nMax, F&& fnSearch) {
    if (!HasKeySquare(node)) return 0;
    nMax = std::min(nMax, (int(node.m_nMoves) + 1) / 2);
    for (int i = 1; i <= nMax; ++i)
        if (fnSearch(node, std::uint16_t(i))) {
            out = ThreadState(node).m_KeySquareWinMove;
            return std::uint16_t(i);
        }
    return 0;
}

}  // namespace

std::uint16_t FindKeySquareRouteA(TChessboard& node, TMove& out) {
    return Deepen(node, out, 7, [](TChessboard& b, std::uint16_t n) { return FindKeySquareWin(b, n); });
}

std::uint16_t FindKeySquareRouteB(TChessboard& node, TMove& out) {
    return Deepen(node, out, 7, [](TChessboard& b, std::uint16_t n) { return FindKeySquareWinPawnGuard(b, n); });
}

std::uint16_t FindKeySquareRouteC(TChessboard& node, TMove& out) {
    return Deepen(node, out, 4, [](TChessboard& b, std::uint16_t n) {
        return n < 4 ? FindKeySquareWin(b, n) : FindKeySquareWinExtended(b, n);
    });
}

std::uint16_t SearchKeySquareRoute(TChessboard& node, TMove& out, int nBudget) {
    if (!HasKeySquare(node) || nBudget <= 0) return 0;
    const int nKey = ThreadState(node).m_cKeySquare;
    const int nKing = node.WhiteKingSquare();
    const int nDistance = KingDistance(nKing, nKey);
    if (nDistance == 0 || nDistance > nBudget) return 0;
    TKingRoute route{};
    route[0] = std::uint8_t(nKing);
    int nLength = 0;
    if (nDistance == 1) {
        // The route search never steps from its start onto the target; the one step is judged here.
        if (IsWhiteMan(node.m_board[nKey])) return 0;
        const TTemporaryPieceRemoval lifted(node, nKing);
        if (IsAttackedByBlack(node, FileOf(nKey), RankOf(nKey))) return 0;
        route[1] = std::uint8_t(nKey);
        nLength = 1;
    } else {
        TRouteSafety safety;
        TRouteResults results;
        safety.fill(255);
        results.fill(255);
        if (!FindWhiteKingRouteNear(node, 1, route, nKing, nKey, safety, results)) return 0;
        for (int i = 1; i < int(route.size()); ++i)
            if (route[i] == nKey) {
                nLength = i;
                break;
            }
        if (nLength == 0 || nLength > nBudget) return 0;
    }
    out = TMove{};
    out.m_from = std::uint8_t(nKing);
    out.m_to = route[1];
    return std::uint16_t(nLength);
}

std::int8_t KeySquareDistance(const TChessboard& node, int nKey) noexcept {
    return std::int8_t(KingDistance(node.WhiteKingSquare(), nKey) - 1);
}

}  // namespace tarnwick
