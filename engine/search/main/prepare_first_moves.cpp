#include "engine/state/move_list_utils.h"
#include "engine/search/main/prepare_first_moves.h"

#include "engine/state/heuristic_texts.h"
#include "engine/state/run_control.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/attackers.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/position_tests.h"
#include "engine/search/main/first_move_indications.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/state/ordering_layers.h"
#include "engine/search/shortcuts/indicated_route.h"
#include "engine/search/stores/online_answer.h"
#include "engine/search/hooks/score_white_moves_hooks.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/state/road_budget.h"
#include "engine/state/run_poll.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/line_reach_counts.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "online/lichess_lookup.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "problem/sort_matching.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsEdgeSquare(int nSq) noexcept {
    const int f = nSq & 7, r = nSq >> 3;
    return f == 0 || f == 7 || r == 0 || r == 7;
}

template <bool bWhite>
[[nodiscard]] std::uint8_t SumAttackersNearBlackKing(const TChessboard& node) noexcept {
    std::uint8_t ucSum = 0;
    std::uint8_t aList[kAttackerListCapacity];
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int f = node.m_cBlackKingFile + df, r = node.m_cBlackKingRank + dr;
            if (f < 0 || f > 7 || r < 0 || r > 7) continue;
            ucSum = std::uint8_t(ucSum + (bWhite ? ListWhiteAttackersNoKing(node, f, r, aList)
                                                 : ListBlackAttackersNoKing(node, f, r, aList)));
        }
    return ucSum;
}

// The squares the White rook (with bDiagonals, the queen) on nSq could move to.
[[nodiscard]] int Reach(const TChessboard& node, int nSq, bool bDiagonals) noexcept {
    return CountLineReachForWhite(node.m_board, nSq) + (bDiagonals ? CountDiagonalReachForWhite(node.m_board, nSq) : 0);
}

// What one trial of a first move tells about Black's answers (the least form of the trial: the
// legal replies made one by one).
struct TTrialRecord {
    int m_nAnswers = -1;           // -1: the move is refused
    int m_nPawnReplies = 0;
    int m_nKingEdgeExits = 0;      // king replies from an edge square to an inner square
    int m_nFarCaptures = 0;        // replies taking the moved man on a square not next to the king
    int m_nPromotionReplies = 0;
    int m_nCheckKind = 0;          // 0 none, 1 check by the moved man, 2 another or a double check
    int m_nLegalReplies = 0;       // Black's legal replies (0 with no check: stalemate)
    bool m_bMateKnown = false;     // a reply position was found mated in a register
    bool m_bZugzwang = false;      // the trial found Black in zugzwang after the move
    TSquareList m_ZugzwangSquares{};
};

std::atomic<TFirstMoveTrial> g_fnFirstMoveTrial{nullptr};
// On by default: the default road orders the first moves by the trial.
std::atomic<bool> g_bFirstMoveTrialOn{true};

// The installed trial of one first move, read into the preparation's record: the answers are the
// replies that escape the trial's quick mates; a refused move -1.
TTrialRecord RunFirstMoveTrial(TFirstMoveTrial fnTrial, TChessboard& node, const TMove& listed, bool bShallow,
                               bool bCountUnpinnedPieces) {
    TTrialRecord rec;
    TWhiteMoveTrialRecord trial(listed);
    const std::uint16_t uScore = fnTrial(node, trial, bShallow, bCountUnpinnedPieces);
    if (uScore == 0xFFFF) return rec;
    rec.m_nAnswers = int(uScore);
    rec.m_nLegalReplies = trial.m_ucLegalReplies;
    rec.m_nPawnReplies = trial.m_ucSurvivorPawnMoves;
    rec.m_nKingEdgeExits = trial.m_ucSurvivorKingToEdge;
    rec.m_nFarCaptures = trial.m_ucFarRecaptures;
    rec.m_nPromotionReplies = trial.m_ucSurvivorPromotions;
    rec.m_nCheckKind = trial.m_bGivesCheck ? 1 + trial.m_bDiscoveredCheck : 0;
    rec.m_bMateKnown = trial.m_bMateKnown != 0;
    rec.m_bZugzwang = trial.m_bZugzwangCandidate != 0;
    rec.m_ZugzwangSquares = trial.m_ZugzwangPawnSquares;
    return rec;
}

// The least form of the trial: the legal replies made one by one and counted.
TTrialRecord TryFirstMove(TChessboard& node, const TMove& listed) {
    TTrialRecord rec;
    TChessboard& child = PrepareChild(node);
    TMove move = listed;
    if (!MakeWhiteMove(child, move)) return rec;
    rec.m_nAnswers = 0;
    if (child.IsBlackInCheck()) rec.m_nCheckKind = child.m_cBlackKingCheck == listed.m_to ? 1 : 2;
    TMove aReplies[kMoveListCapacity + 8];
    const int nReplies = GenerateAllBlackReplies(child, aReplies);
    const int nKing = child.BlackKingSquare();
    for (int k = 0; k < nReplies; ++k) {
        TChessboard& reply = PrepareChild(child);
        TMove m = aReplies[k];
        if (MakeBlackMove(reply, m, 0) == 0) continue;
        ++rec.m_nAnswers;
        ++rec.m_nLegalReplies;
        const std::uint8_t ucMover = child.m_board[aReplies[k].m_from];
        if (ucMover == BLACK_PAWN) ++rec.m_nPawnReplies;
        if (aReplies[k].PromotionKind() != 0) ++rec.m_nPromotionReplies;
        if (ucMover == BLACK_KING && IsEdgeSquare(aReplies[k].m_from) && !IsEdgeSquare(aReplies[k].m_to))
            ++rec.m_nKingEdgeExits;
        if (aReplies[k].m_to == listed.m_to && ucMover != BLACK_KING &&
            std::max(std::abs((listed.m_to & 7) - (nKing & 7)), std::abs((listed.m_to >> 3) - (nKing >> 3))) > 1)
            ++rec.m_nFarCaptures;
    }
    return rec;
}

// The answer-count key of the moves kept after the root's heuristics refused them.
constexpr int kHeuristicallyRefusedKey = 1 << 20;

// The move is legal in plain chess: made on a child whose heuristics are off.
bool IsMadeWithoutHeuristics(TChessboard& node, const TMove& listed) {
    const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
    node.Heur = 0;
    node.HeurParams = 0;
    TChessboard& child = PrepareChild(node);
    TMove move = listed;
    const bool bMade = MakeWhiteMove(child, move) != 0;
    node.Heur = uHeur;
    node.HeurParams = uParams;
    return bMade;
}

[[nodiscard]] int CountMen(const TChessboard& node) noexcept {
    return 2 + node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights + node.m_nWhitePawns +
           node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights + node.m_nBlackPawns;
}

// The plausibility rules that can be judged without the heuristics detection: positions where
// the answer-count order does not help.
[[nodiscard]] bool AnswerCountOrderImplausible(const TChessboard& node) noexcept {
    if (CountMen(node) < 6) return true;
    const int nWhite = WhiteMaterial(node);
    const int nBlack = BlackMaterial(node);
    if (nBlack >= 15 && nBlack >= 3 * nWhite / 2) return true;
    if (node.m_usNodeFlags & 0x4000) return true;
    return node.m_pProblem && node.m_pProblem->m_bLaterPositionRun;
}

// The fallback order while no scorer of White's moves exists: moves that give check first, the
// others in list order (refused moves at the end).
void OrderChecksFirst(TChessboard& node, TMove* pMoves, int nCount) {
    std::stable_partition(pMoves, pMoves + nCount, [&](const TMove& m) {
        TChessboard& child = PrepareChild(node);
        TMove move = m;
        return MakeWhiteMove(child, move) && child.IsBlackInCheck();
    });
}

struct TScorerBusy {
    explicit TScorerBusy(TSearchStatePlain& td) noexcept : m_td(td) { ++m_td.m_bScorerBusy; }
    ~TScorerBusy() { --m_td.m_bScorerBusy; }
    TScorerBusy(const TScorerBusy&) = delete;
    TScorerBusy& operator=(const TScorerBusy&) = delete;
    TSearchStatePlain& m_td;
};

}  // namespace

void SetFirstMoveTrial(TFirstMoveTrial fnTrial) noexcept { g_fnFirstMoveTrial.store(fnTrial); }
TFirstMoveTrial InstalledFirstMoveTrial() noexcept { return g_fnFirstMoveTrial.load(); }

namespace {
std::atomic<TRootProofProbe> g_fnRootProofProbe{nullptr};
}  // namespace

void SetRootProofProbe(TRootProofProbe fnProbe) noexcept { g_fnRootProofProbe.store(fnProbe); }

TRootProofProbeScope::~TRootProofProbeScope() {
    if (m_bHeld) ThreadState(m_root).m_bNoRootProbe = 0;
}

void TRootProofProbeScope::Run() {
    if (m_bHeld || !m_root.m_pSearchData || !m_root.IsSearchRoot()) return;
    TSearchStatePlain& td = ThreadState(m_root);
    if (td.m_bNoRootProbe) return;   // an outer driver probes
    if (const TRootProofProbe fnProbe = g_fnRootProofProbe.load()) m_bProven = fnProbe(m_root, &m_proven);
    td.m_bNoRootProbe = 1;
    m_bHeld = true;
}

void TRootProofProbeScope::PutProvenFirst(TMove* pMoves, int nCount) const noexcept {
    if (!m_bProven) return;
    for (int i = 0; i < nCount; ++i)
        if (IsSameMove(pMoves[i], m_proven)) {
            std::rotate(pMoves, pMoves + i, pMoves + i + 1);
            return;
        }
}
void SetFirstMoveTrialEnabled(bool bOn) noexcept { g_bFirstMoveTrialOn.store(bOn); }
bool IsFirstMoveTrialEnabled() noexcept { return g_bFirstMoveTrialOn.load(); }
bool IsFirstMoveTrialInUse() noexcept {
    return !AreOrderingLayersHeldOff() && g_bFirstMoveTrialOn.load() && g_fnFirstMoveTrial.load() != nullptr;
}

std::uint8_t CountBlackGuardsNearBlackKing(const TChessboard& node) noexcept { return SumAttackersNearBlackKing<false>(node); }
std::uint8_t CountWhitePressureNearBlackKing(const TChessboard& node) noexcept { return SumAttackersNearBlackKing<true>(node); }

void AdjustAnswerCountForMobility(TChessboard& node, const TMove& move, int& nCount) {
    if (nCount < 2) return;
    const std::uint8_t ucMan = node.m_board[move.m_from & 63];
    if (ucMan != WHITE_ROOK && ucMan != WHITE_QUEEN) return;
    const bool bDiagonals = ucMan == WHITE_QUEEN;
    TChessboard& child = PrepareChild(node);
    TMove m = move;
    if (!MakeWhiteMove(child, m)) return;
    const int d = Reach(child, move.m_to, bDiagonals) - Reach(node, move.m_from, bDiagonals);
    if (std::abs(d) >= 3) nCount = std::max(2, nCount - d / 3);
}

int KeepTablebaseWinningMoves(const TChessboard& node, TMove* pMoves, int nCount, const TTablebaseMoves& tb) {
    // Rank of a move: 0..plies a claimed mate of that length, then wins of unstated length, then
    // unknown values and moves the answer does not name, then the rest.
    const int nPlies = node.m_nMoves;
    const int nUnstated = nPlies + 1, nUnknown = nPlies + 2, nRest = nPlies + 3;
    std::map<TMove, int, TMoveOrder> rank;
    for (const auto& [k, moves] : tb) {
        const int r = k == 32767 ? nUnstated : k == -32768 ? nUnknown : (k > 0 && k <= nPlies) ? int(k) : nRest;
        for (const TMove& m : moves) rank.emplace(m, r);
    }
    if (rank.empty()) return nCount;
    auto RankOf = [&](const TMove& m) {
        const auto it = rank.find(m);
        return it == rank.end() ? nUnknown : it->second;
    };
    std::stable_sort(pMoves, pMoves + nCount, [&](const TMove& a, const TMove& b) { return RankOf(a) < RankOf(b); });
    return nCount;
}

// The cached online answer of the node as distance classes; empty while the switch is off, the
// levels forbid it or the position has more than seven men. bAsk: look the position up first
// (waiting at most 1,500 ms).
static TTablebaseMoves OnlineDistanceClasses(TChessboard& node, bool bAsk) {
    const TOptions& o = Options();
    if (!o.m_bOnlineTablebase) return {};
    const std::int16_t nProblemLevel = node.m_pProblem ? node.m_pProblem->m_nLichessLevelsOption : std::int16_t(-1);
    if (o.m_nLichessLevels <= 0 && nProblemLevel <= 0) return {};
    if (CountMenOnBoard(node) > kOnlineMaxMen) return {};
    if (bAsk) (void)RunLiChessLookup(node);
    const auto pAnswer = FindCachedLiChessAnswer(node);
    if (!pAnswer) return {};
    return BuildAnswerDistanceMap(node, *pAnswer);
}

bool IsHopelessBishopEnding(const TChessboard& node) noexcept {
    if (node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights + node.m_nBlackPawns != 0)
        return false;
    if (node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteKnights + node.m_nWhitePawns != 0) return false;
    if (node.m_nWhiteBishops < 2) return true;
    int nColours = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (node.m_board[sq] == WHITE_BISHOP) nColours |= 1 << (((sq & 7) + (sq >> 3)) & 1);
    return nColours != 3;
}

namespace {
// The sea snake's candidates go ahead of the other first moves, in its order; the rest keep theirs.
// The generator runs on a copy, so the root's Heur stays as the detection left it, and its mate
// flag is not read: the workers prove every key.
// The sea snake's candidates lead, in its order, each carrying the answer count of its first
// move; the rest of the list follows.
int PutSeaSnakeCandidatesFirst(const TChessboard& node, TMove* pMoves, int nOut, const TOrderBuckets& buckets) {
    TChessboard copy = node;
    TMove aCandidates[kMoveListCapacity];
    std::uint8_t bMate = 0;
    const int nCandidates =
        std::min(SpecialHeuristicsHooks().fnGenerateWhiteCandidates(copy, aCandidates, bMate), kMoveListCapacity);
    const std::vector<TMove> vOld(pMoves, pMoves + nOut);
    const int n = MergeCandidatesWithAnswerCounts(node, aCandidates, nCandidates, vOld.data(), nOut, &buckets,
                                                  int(kMaxMovesPerNode));
    std::copy(aCandidates, aCandidates + n, pMoves);
    return n;
}
}  // namespace

namespace {
// Every key of a short problem on a small board wanted at its own root: each first move is
// searched to its end wherever it stands, the pass under heuristics takes only the first of them
// alone, and with few men nearly every first move mates, so the answer counts order the list well
// enough. The installed trial's finer order cost more than it saved there (a fifth more than the
// plain search on a five-mover of nine men and fifty keys). On larger boards its order still
// pays (the peer set's problems of 15 men and more, each with one key, searched a twentieth more
// positions without it). A limit on the keys, the problem's sort indications or positions named
// before the run want the trial's order and what it finds as well.
[[nodiscard]] bool TrialOrderUnneeded(const TChessboard& node, const TChessProblem* pProblem) noexcept {
    constexpr int kShortSearchPlies = 13;  // up to mate in six, as the passes count them
    constexpr int kSmallBoardMen = 10;
    if (CountMen(node) > kSmallBoardMen) return false;
    if (!pProblem || pProblem->m_bLaterPositionRun || &node != pProblem->GetPosition()) return false;
    if ((pProblem->m_nEngineMode & ENGINE_ALL_SOLUTIONS) == 0 || node.m_nMoves >= kShortSearchPlies) return false;
    if (pProblem->m_nOptions & (OPT_STOPONDUAL | OPT_STOPON3SOL | OPT_STOPON4SOL)) return false;
    if (!pProblem->m_SortIndications.IsEmpty()) return false;
    return !pProblem->m_pFirstMoveIndications || pProblem->m_pFirstMoveIndications->empty();
}
}  // namespace

int PrepareFirstMoves(TChessboard& node, int nCount, TMove* pMoves, int* pProvenKeys) {
    TSearchStatePlain& td = ThreadState(node);
    const TScorerBusy busy(td);
    if (pProvenKeys) *pProvenKeys = 0;
    TChessProblem* const pProblem = node.m_pProblem;

    // Heuristic reset, unless the heuristics a later position's run brought along were applied.
    bool bDetected = false;
    bool bNoHeuristics = false;
    if (!(pProblem && pProblem->m_bLaterPositionRun && pProblem->m_bSnapshotApplied)) {
        bDetected = IsSpecialHeuristicsDetectionOn(pProblem) && node.m_pSearchData;
        node.Heur = 0;
        node.HeurParams = 0;
        node.m_ucLineState &= std::uint8_t(~LINE_STATE_ONE_COLOR_MASK);
        td.m_DLFU.m_ucCount = 0;
        // The special heuristics the passes with heuristics run under, named for the run's summary.
        (void)DetectRootSpecialHeuristics(node);
        // A run without heuristics (a brute-force phase) drops the set before it searches.
        const bool bNone = node.m_ucSearchType == 2 || (pProblem && pProblem->Run().m_pRunOverride &&
                                                         pProblem->Run().m_pRunOverride->m_nNoHeuristics >= 1);
        bNoHeuristics = bNone;
        // Only the problem's own root: searches nested in the run (the threats after the key)
        // prepare roots of their own.
        if (pProblem && !pProblem->m_bLaterPositionRun && &node == pProblem->GetPosition())
            pProblem->SetInitialHeuristics(bNone ? std::string("none") : FormatSpecialHeuristics(node, false));
    }
    // A later position's progress starts afresh at each of its searches.
    if (pProblem && pProblem->m_bLaterPositionRun) ResetShareDone(*pProblem);
    // The root's proof probe under the heuristics just chosen; its move goes first at the end.
    TRootProofProbeScope rootProbe(node);
    rootProbe.Run();
    if (IsHopelessBishopEnding(node)) return 0;

    // Cached online answer (off by default): claimed winners go first; nothing is removed.
    if (const TTablebaseMoves tb = OnlineDistanceClasses(node, false); !tb.empty())
        nCount = KeepTablebaseWinningMoves(node, pMoves, nCount, tb);

    const std::uint8_t ucGuards = CountBlackGuardsNearBlackKing(node);
    const std::uint8_t ucPressure = CountWhitePressureNearBlackKing(node);
    const bool bQueenOrRook = node.m_nWhiteQueens + node.m_nWhiteRooks > 0;
    const bool bManyPieces = pProblem && pProblem->m_aMaterial[0] > 12;
    const int nBlackKingRank = node.m_cBlackKingRank, nBlackKingFile = node.m_cBlackKingFile;

    // Trial of each first move; the buckets keep list order within one key.
    const TFirstMoveTrial fnTrial =
        IsFirstMoveTrialInUse() && !TrialOrderUnneeded(node, pProblem) ? g_fnFirstMoveTrial.load() : nullptr;
    // The light trial below 19 plies whatever the run asks for: its order serves the passes alike,
    // and the deeper one, run serially before the workers start, made all-keys runs slower.
    const bool bShallow = node.m_nMoves < 19;
    const bool bCountUnpinned = node.m_nMoves >= 17;
    std::map<int, std::vector<TMove>> buckets;
    // The problem's sort indications: a first move they name counts as one Black cannot answer.
    std::int16_t nMoveNumber = 1;
    // They take part with the trial (the plain road counts answers only).
    const TSortIndications* const pIndications = fnTrial ? FirstMoveSortIndications(node, &nMoveNumber) : nullptr;
    const bool bNoZugzwangYet = !pProblem || !pProblem->m_pFirstMoveIndications || pProblem->m_pFirstMoveIndications->empty();
    for (int i = 0; i < nCount; ++i) {
        // A stop keeps the moves not tried yet, untried and last: the run ends before it searches.
        if (node.m_pSearchData && PollRunStop(node)) {
            buckets[kHeuristicallyRefusedKey].insert(buckets[kHeuristicallyRefusedKey].end(), pMoves + i, pMoves + nCount);
            break;
        }
        const TMove m = pMoves[i];
        const std::uint8_t ucMover = node.m_board[m.m_from & 63];
        TTrialRecord rec = fnTrial ? RunFirstMoveTrial(fnTrial, node, m, bShallow, bCountUnpinned) : TryFirstMove(node, m);
        // A move after which Black is in zugzwang: its position and Black's stuck pawns are
        // remembered, for the searches that look for a way back into it.
        if (rec.m_bZugzwang && pProblem) RememberCandidatePosition(*pProblem, node, m, rec.m_ZugzwangSquares);
        // Refused moves and moves that leave Black without a move while not in check (stalemate)
        // cannot be keys: they leave the list. A move only the root's heuristics refuse is a legal
        // move all the same: it stays, last, for the passes that search without them.
        if (rec.m_nAnswers < 0 && node.Heur != 0 && IsMadeWithoutHeuristics(node, m)) {
            buckets[kHeuristicallyRefusedKey].push_back(m);
            continue;
        }
        if (rec.m_nAnswers < 0 || (rec.m_nLegalReplies == 0 && rec.m_nCheckKind == 0)) continue;
        int n = rec.m_nAnswers;
        std::uint8_t ucIndication = 0;
        if (pIndications && (rec.m_nLegalReplies > 0 || rec.m_nCheckKind != 0)) {
            ucIndication = RateFirstMoveByIndications(*pIndications, nMoveNumber, node, m);
            if (ucIndication != 0 && ucIndication != 255) {
                n = 0;
                rec.m_nPawnReplies = rec.m_nKingEdgeExits = rec.m_nFarCaptures = rec.m_nPromotionReplies = 0;
            }
        }
        TMove marked = m;
        marked.m_promotion = std::uint8_t(marked.m_promotion & ~(MOVE_MARK_WHITE | 0x40));
        if (n < 2 && !rec.m_bMateKnown && ucIndication == 0) marked.m_promotion |= MOVE_MARK_WHITE;
        if (bQueenOrRook) n = 4 * ((n - rec.m_nPawnReplies) & 0xFF) + rec.m_nPawnReplies - rec.m_nKingEdgeExits;
        if (n > 1 && nBlackKingRank == 7 && ucMover == WHITE_ROOK && (m.m_to >> 3) == 6) --n;
        if (n > 1 && ucGuards <= 2) {
            TChessboard& child = PrepareChild(node);
            TMove move = m;
            if (MakeWhiteMove(child, move) && CountWhitePressureNearBlackKing(child) > ucPressure) --n;
        }
        if (n > 1 && ucMover == WHITE_KNIGHT && rec.m_nCheckKind == 1 &&
            ((m.m_to & 7) == 0 || (m.m_to & 7) == 7 || m.m_to < 9 || m.m_to > 54))
            ++n;
        if (bManyPieces) AdjustAnswerCountForMobility(node, m, n);
        if (node.m_board[m.m_to & 63] == BLACK_PAWN && nBlackKingRank >= 6 && (m.m_to >> 3) >= 5 &&
            std::abs((m.m_to & 7) - nBlackKingFile) <= 1)
            n -= n / 4;
        buckets[n].push_back(marked);
    }

    // A White pass into zugzwang (no first move found one): White looks for a way to lose a move
    // and come back to this very position.
    TMove aFront[kMaxMovesPerNode];
    int nFront = 0;
    if (fnTrial && pProblem && (!pProblem->m_pFirstMoveIndications || pProblem->m_pFirstMoveIndications->empty())) {
        const TTrialRecord rec = RunFirstMoveTrial(fnTrial, node, MakeMove(0, 0), bShallow, false);
        if (rec.m_bZugzwang) RememberCandidatePosition(*pProblem, node, MakeMove(0, 0), rec.m_ZugzwangSquares);
    }
    // The heuristics were chosen before the trials: a zugzwang they found turns on the search for
    // the way back into it, as positions the problem named beforehand do.
    if (bDetected && !bNoHeuristics && bNoZugzwangYet && pProblem && pProblem->m_pFirstMoveIndications &&
        !pProblem->m_pFirstMoveIndications->empty() && !(node.Heur & SH_ZUGZWANG)) {
        node.Heur |= SH_ZUGZWANG;
        node.HeurParams = ComputeHeurParams(node);
        if (!pProblem->m_bLaterPositionRun && &node == pProblem->GetPosition())
            pProblem->SetInitialHeuristics(FormatSpecialHeuristics(node, false));
    }
    if (pProblem && pProblem->AreAllFirstMovesSelected()) nFront = ListMovesTowardIndicatedPositions(node, aFront);

    // The detection's traits bit 0x1 (positions of eight men or more): some candidate leaves at
    // most a fifth of the answers the worst one leaves, or else Black is much the stronger side.
    if (bDetected && !buckets.empty()) {
        const int nMen = 2 + WhiteOfficers(node) + node.m_nWhitePawns + BlackOfficers(node) + node.m_nBlackPawns;
        const int nLargest = buckets.rbegin()->first;
        bool bFew = false;
        for (const auto& entry : buckets) bFew = bFew || (entry.first >= 0 && entry.first <= nLargest / 5);
        const int W = WhiteMaterial(node), B = BlackMaterial(node);
        if (nMen >= 8 && (bFew || (B >= 15 && B >= 3 * W / 2))) node.m_shPositionTraits |= 0x1u;
    }

    // Answer-count order: ascending keys, list order within a key.
    int nOut = 0;
    for (const auto& [nKey, moves] : buckets) {
        if (nKey == -1) continue;
        for (TMove m : moves) {
            m.m_score = std::int8_t(std::clamp(nKey, -128, 127));
            if (nKey < 2) m.m_promotion |= MOVE_MARK_WHITE;
            pMoves[nOut++] = m;
        }
        // After each key the indicated moves placed so far go in front (a "~" one to the end).
        if (pIndications) ApplyIndicationsToPlacedMoves(*pIndications, nMoveNumber, node, pMoves, nOut);
    }
    // The moves back towards the zugzwang position go first, in their own order.
    if (nFront > 0)
        std::stable_partition(pMoves, pMoves + nOut, [&](const TMove& m) {
            return std::any_of(aFront, aFront + nFront, [&](const TMove& f) { return IsSameMove(f, m); });
        });

    // Where the order does not suit the position, or its keys are too uniform to help, the moves
    // with no answer at all stay in front and the rest go to the fallback order.
    const int nPlies = node.m_nMoves;
    const int nOfficers = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights +
                          node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    bool bFallback = nPlies >= 13 && AnswerCountOrderImplausible(node);
    if (!bFallback && nPlies >= 13 && nOut >= 16 && nOfficers < 4 &&
        LongestEqualScoreRun(node, pMoves, nOut) > 7 * nOut / 10 && !MoveGivesCheck(node, pMoves[0]))
        bFallback = true;
    if (bFallback) {
        // An online lookup for small positions of long searches (off by default); a decisive
        // answer takes the place of the few-answers moves in front.
        const TTablebaseMoves tb = nPlies >= 13 ? OnlineDistanceClasses(node, true) : TTablebaseMoves{};
        int k = 0;
        if (!IsDecisiveAnswer(tb))
            for (int i = 0; i < nOut; ++i)
                if ((pMoves[i].m_promotion & MOVE_MARK_WHITE) && pMoves[i].m_score == 0) std::swap(pMoves[k++], pMoves[i]);
        if (const TWhiteMoveScorer fnScore = WhiteMoveScorerInUse()) {
            // The scorer only orders (its mate count proves nothing). Its cut is not taken: the
            // root's list serves the pass without heuristics too, and the moves the scorer drops
            // under them (refused by the heuristics, the worst ones skipped) may hold its key.
            int nMateFound = 0;
            std::uint8_t ucProved = 0;
            (void)fnScore(node, nOut - k, pMoves + k, &nMateFound, &ucProved, false, nullptr);
        } else {
            OrderChecksFirst(node, pMoves + k, nOut - k);
        }
        if (!tb.empty()) (void)KeepTablebaseWinningMoves(node, pMoves + k, nOut - k, tb);
    }
    if ((node.Heur & SH_SEASNAKE) && SpecialHeuristicsHooks().fnGenerateWhiteCandidates) {
        TOrderBuckets answerCounts;
        for (const auto& [nKey, moves] : buckets) answerCounts[std::uint32_t(nKey)] = moves;
        nOut = PutSeaSnakeCandidatesFirst(node, pMoves, nOut, answerCounts);
    }
    rootProbe.PutProvenFirst(pMoves, nOut);
    return nOut;
}

std::vector<TMove> OrderFirstMovesWithoutHeuristics(TChessboard& node, int nCount, const TMove* pMoves) {
    TChessProblem* const pProblem = node.m_pProblem;
    if (pProblem == nullptr || nCount <= 0) return {};
    TEngineRun& run = pProblem->Run();
    // Everything the preparation leaves behind that the real one does not set afresh.
    struct TPutBack {
        TChessboard& m_node;
        TChessProblem& m_problem;
        TRunSettingsOverride* const m_pOverride;
        const std::uint32_t m_uHeur, m_uParams;
        const std::uint16_t m_usTraits;
        const std::uint8_t m_ucLineState;
        std::unique_ptr<TFirstMoveIndications> m_pIndications;
        ~TPutBack() {
            m_problem.Run().m_pRunOverride = m_pOverride;
            m_node.Heur = m_uHeur;
            m_node.HeurParams = m_uParams;
            m_node.m_shPositionTraits = m_usTraits;
            m_node.m_ucLineState = m_ucLineState;
            m_problem.m_pFirstMoveIndications = std::move(m_pIndications);
        }
    } putBack{node,
              *pProblem,
              run.m_pRunOverride,
              node.Heur,
              node.HeurParams,
              node.m_shPositionTraits,
              node.m_ucLineState,
              pProblem->m_pFirstMoveIndications
                  ? std::make_unique<TFirstMoveIndications>(*pProblem->m_pFirstMoveIndications)
                  : nullptr};
    TRunSettingsOverride noDetection = run.m_pRunOverride ? *run.m_pRunOverride : TRunSettingsOverride{};
    noDetection.m_nNoDetection = 1;
    run.m_pRunOverride = &noDetection;
    std::vector<TMove> vOrder(pMoves, pMoves + nCount);
    vOrder.resize(std::size_t(std::max(PrepareFirstMoves(node, nCount, vOrder.data(), nullptr), 0)));
    return vOrder;
}

bool AreOrderingLayersInUse() noexcept {
    return WhiteMoveScorerInUse() != nullptr || AreBlackReplyScorersEnabled() || IsQuickerMateLadderEnabled();
}

bool TakesOrderWithoutHeuristics(const TChessboard& root) noexcept {
    const TChessProblem* const pProblem = root.m_pProblem;
    return pProblem != nullptr && !pProblem->m_bLaterPositionRun && root.m_pSearchData != nullptr &&
           ThreadState(root).m_bSecondPass && IsRoadBudgetPosition(root) && IsSpecialHeuristicsDetectionOn(pProblem);
}

bool IsRoadBudgetRoot(const TChessboard& root, const TChessProblem& problem) noexcept {
    return IsRoadBudgetPosition(root) && (root.Heur != 0 || IsSpecialHeuristicsDetectionOn(&problem));
}

std::vector<int> IndicesInOrder(const std::vector<TMove>& vOrder, const TMove* pMoves, int nCount) {
    const std::size_t n = std::size_t(std::max(nCount, 0));
    std::vector<std::ptrdiff_t> vRank(n);
    std::vector<int> vIndex(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto it = std::find_if(vOrder.begin(), vOrder.end(), [&](const TMove& m) { return IsSameMove(m, pMoves[i]); });
        vRank[i] = it - vOrder.begin();
        vIndex[i] = int(i);
    }
    std::stable_sort(vIndex.begin(), vIndex.end(), [&](int a, int b) { return vRank[std::size_t(a)] < vRank[std::size_t(b)]; });
    return vIndex;
}

}  // namespace tarnwick
