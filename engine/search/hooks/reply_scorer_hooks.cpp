/*
 * Keeps seven scorer pointers in fixed slots and hands out one by the form of the Black node. The
 * lookups test the switch and the held-off ordering layers before they read a slot, so a null
 * answer means switched off, held off or not installed.
 */
#include "engine/search/hooks/reply_scorer_hooks.h"

#include <atomic>

#include "engine/state/ordering_layers.h"

namespace tarnwick {

namespace {
std::atomic<TBlackReplyScorer> g_afnScorers[7]{};
std::atomic<bool> g_bScorersOn{kBlackReplyScorersDefault};
}  // namespace

void SetBlackReplyScorers(const TBlackReplyScorers& scorers) noexcept {
    g_afnScorers[0].store(scorers.m_fnModel);
    g_afnScorers[1].store(scorers.m_fnModelLog);
    g_afnScorers[2].store(scorers.m_fnLight);
    g_afnScorers[3].store(scorers.m_fnLightLog);
    g_afnScorers[4].store(scorers.m_fnDefenceRoot);
    g_afnScorers[5].store(scorers.m_fnPlainCheck);
    g_afnScorers[6].store(scorers.m_fnDefenceRootLog);
}

void SetBlackReplyScorersEnabled(bool bOn) noexcept { g_bScorersOn.store(bOn); }
bool AreBlackReplyScorersEnabled() noexcept { return !AreOrderingLayersHeldOff() && g_bScorersOn.load(); }

TBlackReplyScorer BlackReplyScorerFor(bool bLight, bool bLogMoves) noexcept {
    if (!g_bScorersOn.load(std::memory_order_relaxed) || AreOrderingLayersHeldOff()) return nullptr;
    // bLight adds 2 and bLogMoves 1: light with the moves log reads slot 3. SetBlackReplyScorers
    // must keep slots 0 to 3 in this order.
    return g_afnScorers[(bLight ? 2 : 0) + (bLogMoves ? 1 : 0)].load(std::memory_order_relaxed);
}

}  // namespace tarnwick

namespace tarnwick {

TBlackReplyScorer BlackReplyScorerForDefenceRoot(bool bLogMoves) noexcept {
    if (!g_bScorersOn.load(std::memory_order_relaxed) || AreOrderingLayersHeldOff()) return nullptr;
    // The log twin is slot 6, since slot 5 belongs to the plain check.
    return g_afnScorers[bLogMoves ? 6 : 4].load(std::memory_order_relaxed);
}

TBlackReplyScorer BlackReplyScorerForPlainCheck() noexcept {
    if (!g_bScorersOn.load(std::memory_order_relaxed) || AreOrderingLayersHeldOff()) return nullptr;
    return g_afnScorers[5].load(std::memory_order_relaxed);
}

}  // namespace tarnwick
