/*
 * Stores one scorer and two switches, and hands the scorer out only while the ordering layers are
 * not held off.
 */
#include "engine/search/hooks/score_white_moves_hooks.h"

#include <atomic>

#include "engine/state/ordering_layers.h"

namespace tarnwick {

namespace {
std::atomic<TWhiteMoveScorer> g_fnScorer{nullptr};
std::atomic<bool> g_bScorerOn{kWhiteMoveScorerDefault};
std::atomic<bool> g_bRouteOn{true};  // as the route's own default
}  // namespace

void SetWhiteMoveScorer(TWhiteMoveScorer fnScorer) noexcept { g_fnScorer.store(fnScorer); }
void SetWhiteMoveScorerEnabled(bool bOn) noexcept { g_bScorerOn.store(bOn); }
bool IsWhiteMoveScorerEnabled() noexcept { return !AreOrderingLayersHeldOff() && g_bScorerOn.load(); }
void SetWhiteMoveScorerRouteEnabled(bool bOn) noexcept { g_bRouteOn.store(bOn); }

TWhiteMoveScorer WhiteMoveScorerInUse() noexcept {
    if (AreOrderingLayersHeldOff()) return nullptr;
    // One switch is enough: with the general scorer off and the route on, the scorer is still
    // returned although IsWhiteMoveScorerEnabled() answers false.
    if (!g_bScorerOn.load(std::memory_order_relaxed) && !g_bRouteOn.load(std::memory_order_relaxed)) return nullptr;
    return g_fnScorer.load(std::memory_order_relaxed);
}

}  // namespace tarnwick
