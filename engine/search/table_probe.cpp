#include "engine/search/table_probe.h"

#include <atomic>
#include <memory>
#include <unordered_map>

#include "engine/search/find_mate.h"
#include "tables/generator.h"
#include "tables/global_register.h"
#include "tables/pos_type.h"

namespace tarnwick {
namespace {

struct TTableSet {
    std::unordered_map<std::uint64_t, std::shared_ptr<const tables::TGlobalRegister>> m_registers;
    mutable std::atomic<std::uint64_t> m_nVerdicts{0};
};

// Owned here; the searches read the raw pointer, which changes only between searches.
std::unique_ptr<const TTableSet> s_pOwned;
std::atomic<const TTableSet*> s_pTables{nullptr};

}  // namespace

std::size_t EnableTableProbes(const tables::TTableFolders& folders) {
    DisableTableProbes();
    auto pSet = std::make_unique<TTableSet>();
    tables::TGlobalRegisterMap map(folders);
    for (const auto& listing : tables::ListPrecalculatedData(folders)) {
        if (!listing.m_bVerified) continue;
        const auto oKey = tables::KeyFromPosType(listing.m_sPosType);
        if (!oKey || pSet->m_registers.contains(*oKey)) continue;
        if (auto p = map.GetOrLoad(*oKey)) pSet->m_registers.emplace(*oKey, std::move(p));
    }
    const std::size_t n = pSet->m_registers.size();
    if (n == 0) return 0;
    s_pOwned = std::move(pSet);
    s_pTables.store(s_pOwned.get(), std::memory_order_release);
    return n;
}

void DisableTableProbes() {
    s_pTables.store(nullptr, std::memory_order_release);
    s_pOwned.reset();
}

bool TableProbesEnabled() noexcept { return s_pTables.load(std::memory_order_relaxed) != nullptr; }

int ProbeTablesForWhite(const TChessboard& node, int nPlies) noexcept {
    const TTableSet* pSet = s_pTables.load(std::memory_order_acquire);
    if (!pSet || !node.WhiteToMove()) return -1;
    const std::uint64_t nKey = tables::GetPosTypeKey(node);
    if (nKey == 0) return -1;
    const auto it = pSet->m_registers.find(nKey);
    if (it == pSet->m_registers.end()) return -1;
    // The table knows the board only: every right the line could still hold must be gone.
    if (node.OneColorPlayState() != 0 || !BoardIdentifiesPosition(node) || RemainingCastlingRights(node, true) != 0 ||
        RemainingCastlingRights(node, false) != 0)
        return -1;
    const tables::TTableValue value = it->second->IsMateByIndex(node);
    const int nVerdict = value.IsMateWithin(nPlies) ? 1 : value.IsNoMateWithin(nPlies) ? 0 : -1;
    if (nVerdict >= 0) pSet->m_nVerdicts.fetch_add(1, std::memory_order_relaxed);
    return nVerdict;
}

std::uint64_t TableProbeVerdicts() noexcept {
    const TTableSet* pSet = s_pTables.load(std::memory_order_acquire);
    return pSet ? pSet->m_nVerdicts.load(std::memory_order_relaxed) : 0;
}

}  // namespace tarnwick
