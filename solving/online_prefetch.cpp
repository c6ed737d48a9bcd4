#include "solving/online_prefetch.h"

#include <algorithm>
#include <chrono>

#include "online/lichess_lookup.h"
#include "platform/log.h"
#include "problem/options.h"
#include "tables/generator.h"
#include "tables/pos_type.h"

namespace tarnwick {

namespace {

bool IsCoveredByVerifiedTable(const TChessboard& root, const std::optional<tables::TTableFolders>& folders) {
    if (!folders) return false;
    const std::uint64_t nKey = tables::GetPosTypeKey(root);
    if (nKey == 0) return false;
    const std::optional<std::string> sType = tables::PosTypeFromKey(nKey);
    if (!sType) return false;
    const std::vector<tables::TTableListing> v = tables::ListPrecalculatedData(*folders);
    return std::any_of(v.begin(), v.end(),
                       [&](const tables::TTableListing& t) { return t.m_bVerified && t.m_sPosType == *sType; });
}

}  // namespace

bool ShouldPrefetchRootOnlineAnswer(const TChessboard& root, const std::optional<tables::TTableFolders>& folders) {
    if (!Options().m_bOnlineTablebase || root.m_nMoves <= 14 || CountMenOnBoard(root) > kOnlineMaxMen) return false;
    return !IsCoveredByVerifiedTable(root, folders);
}

int PrefetchRootOnlineAnswer(const TChessboard& root, const std::optional<tables::TTableFolders>& folders) {
    if (!ShouldPrefetchRootOnlineAnswer(root, folders)) return 0;
    const auto tStart = std::chrono::steady_clock::now();
    for (const std::string& s : LoadLiChessCache(root, true).m_vMessages) platform::WriteLog("Online tablebase: %s", s);
    // What the lookup has to say (that the service could not be used, and why) is left for the
    // run's report, which the window shows in its status and the driver prints.
    (void)RunLiChessLookup(root);
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tStart).count());
}

}  // namespace tarnwick
