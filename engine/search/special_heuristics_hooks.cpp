#include "engine/search/special_heuristics_hooks.h"

#include <atomic>

namespace tarnwick {

namespace {
TSpecialHeuristicsHooks g_hooks;
// Off by default: while the search enforces few of the heuristics, the pass under them costs
// more than it saves on the peer problems (bench/peers).
std::atomic<bool> g_bDetectionOn{false};
}  // namespace

TSpecialHeuristicsHooks& SpecialHeuristicsHooks() noexcept { return g_hooks; }

void SetSpecialHeuristicsDetection(bool bOn) noexcept { g_bDetectionOn.store(bOn); }
bool IsSpecialHeuristicsDetectionOn() noexcept { return g_bDetectionOn.load(); }

std::uint32_t DetectRootSpecialHeuristics(TChessboard& node) {
    node.Heur = 0;
    node.HeurParams = 0;
    if (!g_hooks.fnDetect || !g_bDetectionOn.load() || !node.m_pSearchData) return 0;
    const std::uint16_t usCarried = node.m_shPositionTraits & 0x800u;
    node.m_shPositionTraits = std::uint16_t(g_hooks.fnDetect(node) | usCarried);
    return node.Heur;
}

}  // namespace tarnwick
