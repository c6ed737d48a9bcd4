// The level searches that folders below engine/levelmate ask for: the White move trial's
// single-threaded search and the node check's two forced-mate searches. engine/levelmate
// installs them at start-up (RegisterFindMateLevelInstances); until then every entry is null and
// the callers keep their own least forms.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// (node with White to move, depth in White moves) -> RESULT_MATE only on a proof.
using TLevelSearchFn = TSearchResult (*)(TChessboard& node, std::uint16_t nDepth);

struct TLevelSearchHooks {
    TLevelSearchFn m_fnSingleThreaded = nullptr;  // the move trial's search (pass level 2, never split)
    TLevelSearchFn m_fnNodeCheck = nullptr;       // checks only, depth 10
    TLevelSearchFn m_fnNodeCheckShort = nullptr;  // pass level 3 with short quicker mates, depth 4
};

namespace detail {
inline std::atomic<TLevelSearchFn> g_fnLevelSingleThreaded{nullptr};
inline std::atomic<TLevelSearchFn> g_fnLevelNodeCheck{nullptr};
inline std::atomic<TLevelSearchFn> g_fnLevelNodeCheckShort{nullptr};
}  // namespace detail

inline void SetLevelSearchHooks(const TLevelSearchHooks& hooks) noexcept {
    detail::g_fnLevelSingleThreaded.store(hooks.m_fnSingleThreaded, std::memory_order_release);
    detail::g_fnLevelNodeCheck.store(hooks.m_fnNodeCheck, std::memory_order_release);
    detail::g_fnLevelNodeCheckShort.store(hooks.m_fnNodeCheckShort, std::memory_order_release);
}

[[nodiscard]] inline TLevelSearchHooks LevelSearchHooks() noexcept {
    TLevelSearchHooks h;
    h.m_fnSingleThreaded = detail::g_fnLevelSingleThreaded.load(std::memory_order_acquire);
    h.m_fnNodeCheck = detail::g_fnLevelNodeCheck.load(std::memory_order_acquire);
    h.m_fnNodeCheckShort = detail::g_fnLevelNodeCheckShort.load(std::memory_order_acquire);
    return h;
}

}  // namespace tarnwick
