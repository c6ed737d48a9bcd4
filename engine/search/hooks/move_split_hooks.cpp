/*
 * Publishes the split's function table through one atomic pointer that starts at the all-null
 * g_none, so MoveSplitHooks() has a whole table to return even before an installation.
 */
#include "engine/search/hooks/move_split_hooks.h"

#include <atomic>

namespace tarnwick {

namespace {
const TMoveSplitHooks g_none{};
TMoveSplitHooks g_installed;
std::atomic<const TMoveSplitHooks*> g_pHooks{&g_none};
std::atomic<bool> g_bInstalling{false};
std::atomic<TSharedMoveObserver> g_fnObserver{nullptr};
}  // namespace

void SetMoveSplitHooks(const TMoveSplitHooks& hooks) noexcept {
    if (g_bInstalling.exchange(true)) return;  // the first installation stands
    g_installed = hooks;
    // Stored after the copy: the release pairs with the acquire in MoveSplitHooks(), so a reader
    // sees either g_none or the finished table.
    g_pHooks.store(&g_installed, std::memory_order_release);
}

void SetLeastSharedPlies(int nWhite, int nBlack) noexcept {
    detail::g_anLeastSharedPlies[0].store(nWhite, std::memory_order_relaxed);
    detail::g_anLeastSharedPlies[1].store(nBlack, std::memory_order_relaxed);
}

const TMoveSplitHooks& MoveSplitHooks() noexcept { return *g_pHooks.load(std::memory_order_acquire); }

void SetSharedMoveObserver(TSharedMoveObserver fn) noexcept { g_fnObserver.store(fn); }
TSharedMoveObserver SharedMoveObserver() noexcept { return g_fnObserver.load(std::memory_order_relaxed); }

}  // namespace tarnwick
