#include "engine/search/shortcuts/reply_ordering.h"

#include <algorithm>

namespace tarnwick {

bool MatchesZugzwangReturnMove(const TChessboard& node, const TZugzwangReturnMap& map) noexcept {
    if (map.empty() || !node.m_pParent) return false;
    const TMove& white = node.m_pParent->m_lastMove;
    const TMove& black = node.m_lastMove;
    for (const auto& [key, entry] : map) {
        if (!IsSameMove(key, white)) continue;
        const std::size_t n = std::min<std::size_t>(entry.m_squares.m_count, entry.m_squares.m_squares.size());
        for (std::size_t i = 0; i < n; ++i)
            if (entry.m_squares.m_squares[i] == black.m_from) return true;
    }
    return false;
}

}  // namespace tarnwick
