#include "engine/search/hooks/heuristic_pass_hooks.h"

#include <array>
#include <atomic>

#include "core/heuristic_flags.h"
#include "core/movegen.h"
#include "problem/chess_problem.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {
TSpecialHeuristicsHooks g_hooks;

// The root facts the make-moves' rules compare a line with: Black's officers that can move (each
// with a move of its own on the board), its rooks and queens, and whether a White pawn could
// promote at once.
void RecordRootFacts(TChessboard& node, TSearchStatePlain& td) {
    std::array<TMove, kMaxMovesPerNode> aMoves{};
    int nFree = 0;
    bool bPromote = false;
    for (int sq = 0; sq < 64; ++sq) {
        const std::uint8_t c = node.m_board[sq];
        if (IsBlackMan(c) && c != BLACK_PAWN && c != BLACK_KING && GenerateBlackManMoves(node, sq, aMoves.data()) > 0) ++nFree;
        if (c == WHITE_PAWN && (sq >> 3) == 6) {
            const int f = sq & 7;
            bPromote = bPromote || node.m_board[sq + 8] == EMPTY || (f > 0 && IsBlackMan(node.m_board[sq + 7])) ||
                       (f < 7 && IsBlackMan(node.m_board[sq + 9]));
        }
    }
    td.m_nRootFreeBlackPieces = std::uint8_t(nFree);
    td.m_nRootBlackHeavyPieces = std::uint8_t(node.m_nBlackQueens + node.m_nBlackRooks);
    td.m_bRootWhiteCanPromote = bPromote ? 1 : 0;
}
// The heuristics that cut White's tree only near its leaves, and the length from which their
// pass alone costs as much as the pass without heuristics (bench/long: L73, mate in 8, whose
// detection chooses nothing else, took its key 1.4 times as long at 32 threads as the plain road;
// a relaxed pass of L52, #7, left with these two took 12 s before the exhaustive 30 s).
constexpr TSpecialHeuristicFlags kLightHeuristics = SH_3MOVESTOMATE | SH_DONTLETPROMOTEDQUEENMOVE;
constexpr int kLightPassPlies = 13;

// On by default: every solve chooses its special heuristics at the root (the default road).
std::atomic<bool> g_bDetectionOn{true};
}  // namespace

TSpecialHeuristicsHooks& SpecialHeuristicsHooks() noexcept { return g_hooks; }

void SetSpecialHeuristicsDetection(bool bOn) noexcept { g_bDetectionOn.store(bOn); }
bool IsSpecialHeuristicsDetectionOn() noexcept { return g_bDetectionOn.load(); }

bool IsSpecialHeuristicsDetectionOn(const TChessProblem* pProblem) noexcept {
    if (pProblem && pProblem->Run().m_pRunOverride && pProblem->Run().m_pRunOverride->m_nNoDetection >= 1) return false;
    return g_bDetectionOn.load();
}

bool IsLightHeuristicPass(const TChessboard& node) noexcept {
    if (node.Heur == 0 || (node.Heur & SH_NAMED_BITS & ~kLightHeuristics) != 0) return false;
    if (node.m_nMoves < kLightPassPlies || !node.m_pSearchData) return false;
    const TSearchStatePlain& td = ThreadState(node);
    return td.m_bRelaxHeuristics && td.m_bSecondPass && td.m_uHeldBackHeur == 0 && !td.m_bDLFUFromScorer &&
           !td.m_bRestoreDLFU && !td.m_bSwapDLFUForKeyFigure;
}

std::uint32_t DetectRootSpecialHeuristics(TChessboard& node) {
    node.Heur = 0;
    node.HeurParams = 0;
    // The separated-bishop state of an earlier detection goes with its heuristics.
    if (node.OneColorPlayState() == 3) node.m_ucLineState &= std::uint8_t(~LINE_STATE_ONE_COLOR_MASK);
    if (node.m_pSearchData) ThreadState(node).m_uHeldBackHeur = 0;
    if (!g_hooks.fnDetect || !IsSpecialHeuristicsDetectionOn(node.m_pProblem) || !node.m_pSearchData) return 0;
    const std::uint16_t usCarried = node.m_shPositionTraits & 0x800u;
    // A new solve relaxes from its first step: the counter and the decisions one step hands to
    // the next start afresh; the Black officers at the root are what the lone-queen rule compares.
    TSearchStatePlain& td = ThreadState(node);
    td.m_ucRelaxStep = 0;
    td.m_bRestoreDLFU = 0;
    td.m_bSwapDLFUForKeyFigure = 0;
    td.m_bEdgeToAssertBKS = 0;
    td.m_bDLFUFallbackRequest = 0;
    td.m_nRootBlackOfficers =
        std::uint8_t(node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights);
    RecordRootFacts(node, td);
    node.m_shPositionTraits = std::uint16_t(g_hooks.fnDetect(node) | usCarried);
    // A later rule of the detection may have dropped the heuristic the state belongs to.
    if (node.OneColorPlayState() == 3 && !(node.Heur & SH_ONECOLORPLAYPOSSIBLE))
        node.m_ucLineState &= std::uint8_t(~LINE_STATE_ONE_COLOR_MASK);
    // The save-queen/rook guard the detection chooses itself is strict; switched on later in the
    // search (after a promotion, in a reply's sub-search) it tolerates a loss for a while.
    td.m_bSaveQueenRookOption = (node.Heur & SH_SAVEQUEENROOK) ? 0 : 1;
    if (IsLightHeuristicPass(node)) {
        node.Heur = 0;
        node.HeurParams = 0;
    }
    return node.Heur;
}

std::uint8_t TryRelaxRootHeuristics(TChessboard& node) {
    if (!g_hooks.fnTryRelax || node.Heur == 0 || !node.m_pSearchData) {
        node.Heur = 0;
        node.HeurParams = 0;
        return 0;
    }
    const std::uint8_t r = g_hooks.fnTryRelax(node);
    if (r != 0 && IsLightHeuristicPass(node)) {
        node.Heur = 0;
        node.HeurParams = 0;
        return 0;
    }
    return r;
}

void RelaxRootHeuristicsToTheEnd(TChessboard& node) {
    // Bounded: a time-dependent step may offer itself again.
    constexpr int kMaxSteps = 64;
    for (int n = 0; n < kMaxSteps && node.Heur != 0; ++n)
        if (TryRelaxRootHeuristics(node) == 0) break;
    node.Heur = 0;
    node.HeurParams = 0;
}

std::pair<std::uint64_t, std::uint64_t> CountRootRelaxationSteps(TChessboard& node) {
    if (!g_hooks.fnCountRelaxationSteps || node.Heur == 0 || !node.m_pSearchData) return {0, 0};
    return g_hooks.fnCountRelaxationSteps(node, false);
}

}  // namespace tarnwick
