#include "engine/ordering/white_scorer/score_white_moves_online.h"

#include <atomic>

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

void OrderByOnlineClasses(const TChessboard& node, TMove* pMoves, int nCount, const TTablebaseMoves& tb) {
    if (!tb.empty()) (void)KeepTablebaseWinningMoves(node, pMoves, nCount, tb);
}

}  // namespace tarnwick
