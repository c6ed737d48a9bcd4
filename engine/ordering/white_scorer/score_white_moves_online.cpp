#include "engine/ordering/white_scorer/score_white_moves_online.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "engine/search/stores/online_answer.h"
#include "engine/search/main/prepare_first_moves.h"
#include "online/lichess_lookup.h"
#include "problem/chess_problem.h"
#include "problem/options.h"

namespace tarnwick {

namespace {

std::shared_ptr<const TablebaseAnswer> AskProductClient(const TChessboard& node) {
    if (!IsOnlineLookupAllowed(node)) return nullptr;
    (void)RunLiChessLookup(node);
    return FindCachedLiChessAnswer(node);
}

std::atomic<TWhiteScorerOnlineClient> g_fnClient{nullptr};

}  // namespace

void SetWhiteScorerOnlineClient(TWhiteScorerOnlineClient fnClient) noexcept { g_fnClient.store(fnClient); }

bool IsWhiteScorerOnlineLookupDue(const TChessboard& node) noexcept {
    if (CountMenOnBoard(node) > kOnlineMaxMen) return false;
    const int nPlayed = node.m_nRootMoves > node.m_nMoves ? (node.m_nRootMoves - node.m_nMoves) / 2 : 0;
    if (node.m_nMoves < 2 * nPlayed + 13) return false;
    const int nLevels = Options().m_nLichessLevels;
    const int nProblemLevels = node.m_pProblem ? node.m_pProblem->m_nLichessLevelsOption : 0;
    return !(nPlayed >= nLevels && (nProblemLevels <= 0 || nPlayed >= nProblemLevels));
}

TTablebaseMoves WhiteScorerOnlineClasses(const TChessboard& node) {
    if (!IsWhiteScorerOnlineLookupDue(node)) return {};
    const TWhiteScorerOnlineClient fnClient = g_fnClient.load();
    const std::shared_ptr<const TablebaseAnswer> pAnswer = fnClient ? fnClient(node) : AskProductClient(node);
    if (!pAnswer) return {};
    return BuildAnswerDistanceMap(node, *pAnswer);
}

int FilterMovesByOnlineAnswer(const TChessboard& node, TMove* pMoves, int nCount, const TTablebaseMoves& tb,
                              bool bNarrow, bool* pApplied) {
    if (pApplied) *pApplied = false;
    std::set<TMove, TMoveOrder> claimed;
    for (const auto& [k, moves] : tb)
        if (k == kDistanceUnknown || k == kDistanceWinUnstated || (k >= 1 && k <= int(node.m_nMoves)))
            claimed.insert(moves.begin(), moves.end());
    auto IsClaimed = [&](const TMove& m) { return claimed.count(m) != 0; };
    if (std::none_of(pMoves, pMoves + nCount, IsClaimed)) return nCount;
    if (pApplied) *pApplied = true;
    const int nClaimed = int(std::stable_partition(pMoves, pMoves + nCount, IsClaimed) - pMoves);
    for (int i = 0; i < nCount; ++i)
        pMoves[i].m_score = i < nClaimed ? claimed.find(pMoves[i])->m_score : std::int8_t(kTablebaseDtzUnknown);
    return bNarrow ? nClaimed : nCount;
}

TOnlineListStep ApplyOnlineAnswerToList(const TChessboard& node, TMove* pMoves, int nCount, bool bCovered) {
    TOnlineListStep step;
    step.m_nCount = nCount;
    if (bCovered || nCount <= 0 || nCount > kOnlineDtzCapacity) return step;
    step.m_classes = WhiteScorerOnlineClasses(node);
    if (step.m_classes.empty()) return step;
    // A narrowed list in the plain pass could lose a key to a wrong answer; under heuristics the
    // plain pass still decides every move the narrowing left out.
    const bool bNarrow = node.Heur != 0 && node.m_ucSearchType < 2;
    int n = FilterMovesByOnlineAnswer(node, pMoves, nCount, step.m_classes, bNarrow, &step.m_bApplied);
    // A stated mate length keeps the claimed winners alone, mates first. Its count of mating
    // moves is not taken: the search proves the mate or finds none.
    if (bNarrow && IsDecisiveAnswer(step.m_classes)) n = BuildAnswerCountMaps(node, pMoves, n, step.m_classes).m_nCount;
    step.m_nCount = n;
    // The distances follow their moves, so they are read after the last change of the order.
    if (step.m_bApplied)
        for (int i = 0; i < n; ++i) step.m_aDtz[std::size_t(i)] = std::uint8_t(pMoves[i].m_score);
    return step;
}

void OrderByOnlineClasses(const TChessboard& node, TMove* pMoves, int nCount, const TTablebaseMoves& tb) {
    if (!tb.empty()) (void)KeepTablebaseWinningMoves(node, pMoves, nCount, tb);
}

}  // namespace tarnwick
