/*
 * Holds one function pointer; its release store and acquire load make what the installer wrote
 * beforehand visible to callers.
 */
#include "engine/search/hooks/node_check_hook.h"

#include <atomic>

namespace tarnwick {

namespace {
std::atomic<TNodeCheckFn> g_fnNodeCheck{nullptr};
}  // namespace

void SetNodeCheckHook(TNodeCheckFn fn) noexcept { g_fnNodeCheck.store(fn, std::memory_order_release); }

TNodeCheckFn NodeCheckHook() noexcept { return g_fnNodeCheck.load(std::memory_order_acquire); }

}  // namespace tarnwick
