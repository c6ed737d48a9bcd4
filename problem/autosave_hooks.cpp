#include "problem/autosave_hooks.h"

#include <mutex>

namespace tarnwick {
namespace {

std::mutex g_mutex;
TAutoSaveHooks g_hooks;

}  // namespace

void SetAutoSaveHooks(const TAutoSaveHooks& hooks) noexcept {
    std::lock_guard lock(g_mutex);
    g_hooks = hooks;
}

TAutoSaveHooks GetAutoSaveHooks() noexcept {
    std::lock_guard lock(g_mutex);
    return g_hooks;
}

}  // namespace tarnwick
