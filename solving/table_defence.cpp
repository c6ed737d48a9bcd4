#include "solving/table_defence.h"

#include <algorithm>

#include "engine/search/find_mate.h"
#include "solving/user_moves.h"
#include "tables/pos_type.h"

namespace tarnwick {

std::optional<TTableDefence> DefenceFromTables(const TChessboard& node, tables::TGlobalRegisterMap& map) {
    if (node.WhiteToMove() || node.m_nMoves < 2) return std::nullopt;
    const int nPliesAfter = int(node.m_nMoves) - 1;
    TTableDefence d;
    std::vector<TMove> vRefuting;
    int nLongest = 0;
    std::vector<TMove> vLongest;
    const std::vector<TMove> vReplies = GuiLegalMoves(node);
    d.m_nLegalReplies = int(vReplies.size());
    if (vReplies.empty()) return std::nullopt;   // mate or stalemate: nothing to choose
    for (const TMove& reply : vReplies) {
        TChessboard child;
        if (!MakeGuiMove(node, reply, child)) return std::nullopt;
        int nMatePlies = -1;   // -1 no mate within the plies
        const int nMen = int(std::count_if(std::begin(child.m_board), std::end(child.m_board), [](std::uint8_t c) { return c != 0; }));
        if (IsCheckmated(child) || IsStalemated(child) || nMen == 2) {
            nMatePlies = -1;   // White mated, stalemate or bare kings: no mate
        } else {
            const std::uint64_t nKey = tables::GetPosTypeKey(child);
            if (nKey == 0) return std::nullopt;
            const auto pRegister = map.GetOrLoad(nKey);
            if (!pRegister) return std::nullopt;
            // The table knows the board only: every right the line could still hold must be gone.
            if (child.OneColorPlayState() != 0 || !BoardIdentifiesPosition(child) || RemainingCastlingRights(child, true) != 0 ||
                RemainingCastlingRights(child, false) != 0)
                return std::nullopt;
            const tables::TTableValue v = pRegister->IsMateByIndex(child);
            if (!v.IsKnown()) return std::nullopt;
            if (v.IsMateWithin(nPliesAfter)) nMatePlies = v.Plies();
        }
        if (nMatePlies < 0) {
            vRefuting.push_back(reply);
            continue;
        }
        if (nMatePlies > nLongest) {
            nLongest = nMatePlies;
            vLongest.clear();
        }
        if (nMatePlies == nLongest) vLongest.push_back(reply);
    }
    d.m_bRefuted = !vRefuting.empty();
    d.m_vMoves = d.m_bRefuted ? vRefuting : vLongest;
    d.m_nMateMoves = d.m_bRefuted ? 0 : (nLongest + 1) / 2;
    return d;
}

std::optional<TTableKeys> KeysFromTables(const TChessboard& node, tables::TGlobalRegisterMap& map) {
    if (!node.WhiteToMove() || node.m_nMoves < 1) return std::nullopt;
    std::vector<std::pair<int, TMove>> vFound;   // mate length, key
    for (const TMove& m : GuiLegalMoves(node)) {
        TChessboard after;
        if (!MakeGuiMove(node, m, after)) return std::nullopt;
        if (IsCheckmated(after)) {
            vFound.emplace_back(1, m);
            continue;
        }
        if (IsStalemated(after) || after.m_nMoves < 2) continue;   // no mate by this move within the plies
        const std::optional<TTableDefence> d = DefenceFromTables(after, map);
        if (!d) return std::nullopt;
        if (!d->m_bRefuted) vFound.emplace_back(d->m_nMateMoves + 1, m);
    }
    std::stable_sort(vFound.begin(), vFound.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TTableKeys keys;
    for (const auto& [n, m] : vFound) {
        keys.m_vKeys.push_back(m);
        keys.m_vMoves.push_back(n);
    }
    return keys;
}

}  // namespace tarnwick
