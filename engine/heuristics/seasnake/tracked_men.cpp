#include "engine/heuristics/seasnake/tracked_men.h"

#include <array>

#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// The chain of a line is bounded by the search stack; a longer one is cut at this many nodes.
constexpr int kMaxChain = 601;

}  // namespace

std::uint8_t TrackSquareAlongLine(const TChessboard& node, int nSq) noexcept {
    if (!node.m_pParent) return std::uint8_t(nSq);
    std::array<const TChessboard*, kMaxChain> chain{};
    int n = 0;
    for (const TChessboard* p = &node; p && n < kMaxChain; p = p->m_pParent) chain[std::size_t(n++)] = p;
    // chain[n - 1] is the root, chain[n - 2] its child: replay from chain[n - 3] down to the node.
    int nTracked = nSq;
    for (int i = n - 3; i >= 0; --i) {
        const TMove& m = chain[std::size_t(i)]->m_lastMove;
        if (m.m_from == nTracked) nTracked = m.m_to;
        else if (m.m_to == nTracked) return 255;
    }
    return std::uint8_t(nTracked);
}

std::uint8_t TraceTrackedMan(const TChessboard& node, int nSq) noexcept {
    const TChessProblem* pProblem = node.m_pProblem;
    const bool bAlongLine = pProblem && pProblem->m_pFirstMoveIndications && !pProblem->m_pFirstMoveIndications->empty();
    return bAlongLine ? TrackSquareAlongLine(node, nSq) : node.TrackSquareFromRoot(nSq);
}

void CollectTrackedMenSquares(const TChessboard& node, TSquareList& list) {
    const TChessProblem* pProblem = node.m_pProblem;
    if (!pProblem || pProblem->m_TrackedMen.empty()) return;
    for (const std::uint8_t s : pProblem->m_TrackedMen) {
        const std::uint8_t t = TraceTrackedMan(node, s);
        if (t < 64) list.Add(t);
    }
}

}  // namespace tarnwick
