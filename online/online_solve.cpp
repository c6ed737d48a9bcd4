#include "online/online_solve.h"

#include "online/lichess_lookup.h"
#include "problem/options.h"

namespace tarnwick {

void EnableOnlineTablebase() {
    TOptions& o = Options();
    ReadOnlineOptions(o, OptionsFilePath());
    o.m_bOnlineTablebase = true;
    BeginLiChessRun();
}

std::vector<std::string> PrefetchOnlineAnswer(const TChessboard& root) {
    if (!Options().m_bOnlineTablebase) return {};
    std::vector<std::string> v = LoadLiChessCache(root, true).m_vMessages;
    (void)RunLiChessLookup(root);
    for (std::string& s : TakeLiChessNotices()) v.push_back(std::move(s));
    return v;
}

std::vector<std::string> FinishOnlineSolve() {
    if (!Options().m_bOnlineTablebase) return {};
    ClearLiChessCache();
    return TakeLiChessNotices();
}

}  // namespace tarnwick
