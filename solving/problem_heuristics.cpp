#include "solving/problem_heuristics.h"

#include <array>

#include "core/movegen.h"
#include "core/types.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/state/heuristic_texts.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/node/node_predicates.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/start_position.h"
#include "problem/chess_problem.h"

namespace tarnwick {

TDetectedHeuristics DetectProblemHeuristics(TChessProblem& problem, bool bReleaseMemory) {
    TDetectedHeuristics out;
    if (!problem.GetPosition()) return out;
    problem.AttachEngineData();
    TChessboard* const pRoot = problem.GetPosition();
    if (pRoot && pRoot->m_pSearchData) {
        bool bStarted = true;
        try {
            InitProblemStartPosition(*pRoot, problem.m_nPlies, false);
        } catch (const ChessException&) {
            bStarted = false;  // a position no solve starts from has no heuristics
        }
        if (bStarted && !pRoot->IsBlackInCheck() && pRoot->m_nMoves > 3) {
            std::array<TMove, kMaxMovesPerNode> aMoves{};
            try {
                const int nCount = GenerateWhiteMoveList(*pRoot, aMoves.data());
                (void)PrepareFirstMoves(*pRoot, nCount, aMoves.data(), nullptr);
                out.m_uFlags = pRoot->Heur;
                out.m_ucSafeMode = problem.m_bSafeMode;
            } catch (const ChessException&) {
                out = {};
            }
        }
    }
    if (bReleaseMemory) problem.ReleaseEngineData();
    return out;
}

namespace {

// The root DetectProblemHeuristics prepared, while the problem keeps its engine data.
TChessboard* PreparedRoot(const TChessProblem& problem) {
    TChessboard* pRoot = const_cast<TChessProblem&>(problem).GetPosition();
    return pRoot && pRoot->m_pSearchData ? pRoot : nullptr;
}

}  // namespace

bool SwitchProblemToExtEdge(TChessProblem& problem) {
    TChessboard* pRoot = PreparedRoot(problem);
    return pRoot && pRoot->Heur != 0 && SwitchToKeepKingWithinExtEdge(*pRoot);
}

std::pair<std::uint32_t, bool> RelaxProblemHeuristics(TChessProblem& problem) {
    TChessboard* pRoot = PreparedRoot(problem);
    if (!pRoot || pRoot->Heur == 0) return {0, false};
    const std::uint8_t r = TryRelaxRootHeuristics(*pRoot);
    if (r == 0) return {0, false};
    return {pRoot->Heur, (r & 0x80) != 0};
}

std::pair<int, int> ProblemVerifyAndStrictness(const TChessProblem& problem) {
    const TChessboard* pRoot = PreparedRoot(problem);
    if (!pRoot) return {0, 0};
    const TSearchStatePlain& t = ThreadState(*pRoot);
    const int nStrict = (pRoot->Heur & SH_KEEPKINGONTHEEDGE) && t.m_bStrictKingOnEdge ? 1 + (t.m_bAlmostStrictKingOnEdge ? 1 : 0) : 0;
    return {t.VerifyHeuristics, nStrict};
}

std::string ProblemHeuristicsText(const TChessProblem& problem) {
    const TChessboard* pRoot = PreparedRoot(problem);
    return pRoot ? FormatSpecialHeuristics(*pRoot, true) : std::string();
}

}  // namespace tarnwick
