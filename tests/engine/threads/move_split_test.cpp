// Idle threads taking moves below a first move: a White node shares the rest of its list with
// helpers, each move is searched by exactly one thread, and the node answers what it answers
// alone; a stop reaching a split leaves the run stopped, never "no solution".
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"
#include "engine/threads/move_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/heuristic_rules.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/move_lists.h"
#include "engine/search/hooks/move_split_hooks.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "engine/threads/first_move_threads.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/directmates.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// The settings of a test, restored afterwards (they are process-wide). Black nodes are shared
// only where a test asks for it.
struct TSettingsScope {
    TMoveSplitSettings m_saved = MoveSplitSettings();
    explicit TSettingsScope(int nMinPlies, int nMinBlackPlies = 0) {
        MoveSplitSettings().m_nMinPlies = nMinPlies;
        MoveSplitSettings().m_nMinBlackPlies = nMinBlackPlies;
    }
    ~TSettingsScope() { MoveSplitSettings() = m_saved; }
};

// What the observer saw: each claimed move of a shared node, by the node's plies, and which
// threads claimed. Claims are slowed down so that the helpers get moves of their own; the
// thread of the first claim (the node's own, or a helper that came first) waits once, after it,
// until another thread has claimed one too, or two seconds, so that on a loaded machine no one
// thread takes every move alone (on one processor shared with the sanitizer builds a helper once
// took them all while the node's thread waited for the processor). A test that waits for more
// threads than two (a split that grows) holds every claim until they have come, within those two
// seconds.
std::mutex g_claimsMutex;
std::condition_variable g_claimsChanged;
std::map<std::uint32_t, int> g_mapClaims;
std::set<std::thread::id> g_setClaimers;
bool g_bFirstClaimWaited = false;
int g_nObservedPlies = -1;
std::size_t g_nClaimersAwaited = 2;
std::chrono::steady_clock::time_point g_claimersDeadline;

void ObserveClaim(const TChessboard& node, const TMove& move) {
    {
        std::unique_lock lock(g_claimsMutex);
        if (node.m_nMoves != g_nObservedPlies) return;
        TMove key = move;
        key.m_score = 0;
        ++g_mapClaims[std::bit_cast<std::uint32_t>(key) & 0x00FFFFFFu];
        g_setClaimers.insert(std::this_thread::get_id());
        g_claimsChanged.notify_all();
        const auto Come = [] { return g_setClaimers.size() >= g_nClaimersAwaited; };
        if (!g_bFirstClaimWaited) {
            g_bFirstClaimWaited = true;
            g_claimsChanged.wait_until(lock, g_claimersDeadline, Come);
        } else if (g_nClaimersAwaited > 2) {
            g_claimsChanged.wait_until(lock, g_claimersDeadline, Come);
        }
    }
    std::this_thread::sleep_for(1ms);
}

struct TObserverScope {
    explicit TObserverScope(int nPlies, std::size_t nClaimersAwaited = 2) {
        std::lock_guard lock(g_claimsMutex);
        g_nClaimersAwaited = nClaimersAwaited;
        g_claimersDeadline = std::chrono::steady_clock::now() + 2s;
        g_mapClaims.clear();
        g_setClaimers.clear();
        g_nObservedPlies = nPlies;
        g_bFirstClaimWaited = false;
        SetSharedMoveObserver(&ObserveClaim);
    }
    ~TObserverScope() { SetSharedMoveObserver(nullptr); }
};

// A problem and its root with search data; White-to-move nodes two plies down are made in the
// root's node stack, where a search thread keeps them.
struct TNodeFixture {
    TNodeFixture(const char* szFen, int nMoves) {
        InstallCoreHeuristicRules();
        InstallSearchEngine();
        InstallReplyScorers();
        InstallMoveSplit();
        pProblem = std::make_unique<TChessProblem>();
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(*pProblem, history, szFen, nMoves, sError)) << sError;
        pProblem->Run().m_RunControl.Reset();
        pRoot = pProblem->GetPosition();
        pRoot->m_pProblem = pProblem.get();
        ThreadState(*pRoot).m_pRootNode = pRoot;
    }
    // The legal (White move, Black reply) pairs of the root, in generation order.
    std::vector<std::pair<TMove, TMove>> Pairs() {
        std::vector<std::pair<TMove, TMove>> a;
        TMove aW[kMoveListCapacity + 1];
        const int nW = GenerateAllWhiteMoves(*pRoot, aW);
        for (int i = 0; i < nW; ++i) {
            TChessboard& c = PrepareChild(*pRoot);
            TMove w = aW[i];
            if (!MakeWhiteMove(c, w)) continue;
            TMove aB[kMoveListCapacity + 1];
            const int nB = GenerateAllBlackReplies(c, aB);
            for (int k = 0; k < nB; ++k) {
                TChessboard& g = PrepareChild(c);
                TMove b = aB[k];
                if (MakeBlackMove(g, b, 0) == 1) a.emplace_back(aW[i], aB[k]);
            }
        }
        return a;
    }
    // Makes the pair into the stack; the White-to-move node, or null when refused.
    TChessboard* Node(const std::pair<TMove, TMove>& p) {
        TChessboard& c = PrepareChild(*pRoot);
        TMove w = p.first;
        if (!MakeWhiteMove(c, w)) return nullptr;
        TChessboard& g = PrepareChild(c);
        TMove b = p.second;
        return MakeBlackMove(g, b, 0) == 1 ? &g : nullptr;
    }
    TRootHistory history;
    std::unique_ptr<TChessProblem> pProblem;
    TChessboard* pRoot = nullptr;
};

// The node searched with a thread budget of nBudget (1: alone). The register is emptied first,
// so that neither search lives on the other's results.
TSearchResult SearchNode(TNodeFixture& f, const std::pair<TMove, TMove>& p, int nBudget, TSplitRun* pRun) {
    if (auto* pRegister = f.pProblem->EnsureTempRegister()) {
        pRegister->Clear(0, false);
        pRegister->SetHashSize(0x10000, true);
    }
    TChessboard* pNode = f.Node(p);
    EXPECT_NE(pNode, nullptr);
    if (!pNode) return 0xFE;
    TSearchStatePlain& td = ThreadState(*f.pRoot);
    td.m_pSplitRun = nBudget > 1 ? pRun : nullptr;
    const TSplitRunMember member(nBudget > 1 ? pRun : nullptr);
    td.m_aMateKillers.fill(TMove{});
    td.m_aKillerReplies.fill(TMove{});
    const TSearchResult r = FindMate(*pNode, true);
    td.m_pSplitRun = nullptr;
    return r;
}

// The Black node after a White first move of the root, searched with a thread budget of nBudget
// (1: alone) on an emptied register.
TSearchResult SearchBlackNode(TNodeFixture& f, const TMove& white, int nBudget, TSplitRun* pRun) {
    if (auto* pRegister = f.pProblem->EnsureTempRegister()) {
        pRegister->Clear(0, false);
        pRegister->SetHashSize(0x10000, true);
    }
    TChessboard& child = PrepareChild(*f.pRoot);
    TMove w = white;
    EXPECT_TRUE(MakeWhiteMove(child, w));
    TSearchStatePlain& td = ThreadState(*f.pRoot);
    td.m_pSplitRun = nBudget > 1 ? pRun : nullptr;
    const TSplitRunMember member(nBudget > 1 ? pRun : nullptr);
    td.m_aMateKillers.fill(TMove{});
    td.m_aKillerReplies.fill(TMove{});
    const TSearchResult r = FindMateBlackReplies(child);
    td.m_pSplitRun = nullptr;
    return r;
}

// The plain search's own replies: no quicker-mate probe or reply scorer proves a Black node
// before it splits (both restored afterwards).
struct TPlainRepliesScope {
    TPlainRepliesScope() {
        SetQuickerMateLadderEnabled(false);
        SetBlackReplyScorersEnabled(false);
    }
    ~TPlainRepliesScope() {
        SetQuickerMateLadderEnabled(true);
        SetBlackReplyScorersEnabled(kBlackReplyScorersDefault);
    }
    TPlainRepliesScope(const TPlainRepliesScope&) = delete;
    TPlainRepliesScope& operator=(const TPlainRepliesScope&) = delete;
};

// A mate in three whose key, 1.Qe7 (f8e7), leaves a mate in two after every reply.
constexpr const char* kMateInThreeByQe7 = "5Q2/8/2P1pP2/4k3/4P3/8/4N3/R3K2R w KQ - 0 1";

// Black nodes share their replies once one is mated: after the key of a mate in three every
// reply is searched, each by exactly one thread, and the node is mated as it is alone; after the
// other first moves the shared node is refuted exactly when it is refuted alone.
TEST(MoveSplit, BlackNodesShareTheirRepliesAndAnswerAsTheyDoAlone) {
    const TSettingsScope settings(99, 4);
    const TPlainRepliesScope plain;
    TNodeFixture f(kMateInThreeByQe7, 3);
    TMove aW[kMoveListCapacity + 1];
    const int nW = GenerateAllWhiteMoves(*f.pRoot, aW);
    TSplitRun run(6);
    int nMated = 0, nRefuted = 0;
    for (int i = 0; i < nW; ++i) {
        TChessboard& probe = PrepareChild(*f.pRoot);
        TMove w = aW[i];
        if (!MakeWhiteMove(probe, w)) continue;
        const TSearchResult rAlone = SearchBlackNode(f, aW[i], 1, nullptr);
        const bool bKey = MoveToLongAlgebraic(aW[i]) == "f8e7";
        std::size_t nClaims = 0, nClaimers = 0;
        // Whether a helper wakes in time to take a reply is up to the scheduler: the key's split
        // search is repeated (each run checked in full) until two threads took replies, or gives up.
        for (int nTry = 0; nTry < (bKey ? 20 : 1) && nClaimers < 2; ++nTry) {
            const TObserverScope observer(4);
            EXPECT_EQ(SearchBlackNode(f, aW[i], 6, &run), rAlone) << MoveToLongAlgebraic(aW[i]);
            std::lock_guard lock(g_claimsMutex);
            nClaims = 0;
            for (const auto& [nMove, nCount] : g_mapClaims) {
                EXPECT_EQ(nCount, 1) << MoveToLongAlgebraic(aW[i]) << " reply " << std::hex << nMove;
                ++nClaims;
            }
            nClaimers = g_setClaimers.size();
        }
        if (bKey) {
            EXPECT_GE(nClaimers, 2u) << "the helpers took no reply after the key";
            EXPECT_EQ(rAlone, RESULT_MATE);
            EXPECT_GT(nClaims, 0u) << "the key's replies were not shared";
        }
        (rAlone == RESULT_MATE ? nMated : nRefuted) += 1;
    }
    EXPECT_GT(nMated, 0);
    EXPECT_GT(nRefuted, 0);
    EXPECT_GT(run.m_nSplits.load(), 0u);
    EXPECT_EQ(run.Running(), 0) << "every place of the budget is given back";
}

// Which thread claimed each reply of a shared Black node, by the reply; the node's own thread
// (the test's) claims slowly, so that helpers take most of the replies.
std::mutex g_replyClaimsMutex;
std::map<std::uint32_t, std::thread::id> g_mapReplyClaimer;
std::thread::id g_nodeThread;

std::uint32_t MoveKey(const TMove& move) {
    TMove key = move;
    key.m_score = 0;
    return std::bit_cast<std::uint32_t>(key) & 0x00FFFFFFu;
}

void ObserveReplyClaimers(const TChessboard& node, const TMove& move) {
    if (node.m_nMoves != 4) return;
    {
        std::lock_guard lock(g_replyClaimsMutex);
        g_mapReplyClaimer[MoveKey(move)] = std::this_thread::get_id();
    }
    std::this_thread::sleep_for(std::this_thread::get_id() == g_nodeThread ? 20ms : 1ms);
}

// A Black node whose refuting reply a helper finds: the node is refuted, with the answer it
// gives alone and as a verdict (not as a search the stop of the other helpers interrupted),
// however many of its other replies the node's own thread and the other helpers had mated by then. Cases where the node's own thread claimed a refutation do not count; the search
// is repeated until a helper alone met the refutations, or gives up.
TEST(MoveSplit, ARefutationFoundByAHelperRefutesTheNode) {
    const TSettingsScope settings(99, 4);
    SetQuickerMateLadderEnabled(false);
    SetBlackReplyScorersEnabled(false);
    struct TLayersBack {
        ~TLayersBack() {
            SetQuickerMateLadderEnabled(true);
            SetBlackReplyScorersEnabled(kBlackReplyScorersDefault);
            SetSharedMoveObserver(nullptr);
        }
    } layersBack;
    TNodeFixture f("5Q2/8/2P1pP2/4k3/4P3/8/4N3/R3K2R w KQ - 0 1", 3);
    g_nodeThread = std::this_thread::get_id();
    // The replies that refute each first move, from the White node after each pair alone.
    std::map<std::uint32_t, std::set<std::uint32_t>> mapRefutations;
    std::map<std::uint32_t, TMove> mapFirstMoves;
    for (const auto& p : f.Pairs()) {
        mapFirstMoves[MoveKey(p.first)] = p.first;
        if (SearchNode(f, p, 1, nullptr) != RESULT_MATE) mapRefutations[MoveKey(p.first)].insert(MoveKey(p.second));
    }
    TSplitRun run(6);
    int nByHelper = 0;
    for (const auto& [nFirst, white] : mapFirstMoves) {
        const auto itRefutations = mapRefutations.find(nFirst);
        if (itRefutations == mapRefutations.end()) continue;  // no refutation: a key
        const TSearchResult rAlone = SearchBlackNode(f, white, 1, nullptr);
        ASSERT_NE(rAlone, RESULT_MATE) << MoveToLongAlgebraic(white);
        for (int nTry = 0; nTry < 5; ++nTry) {
            {
                std::lock_guard lock(g_replyClaimsMutex);
                g_mapReplyClaimer.clear();
            }
            SetSharedMoveObserver(&ObserveReplyClaimers);
            ThreadState(*f.pRoot).m_bSearchInterrupted = 0;
            const TSearchResult rShared = SearchBlackNode(f, white, 6, &run);
            SetSharedMoveObserver(nullptr);
            EXPECT_EQ(rShared, rAlone) << MoveToLongAlgebraic(white);
            // A refutation is a verdict: the helpers it stopped leave the node no interruption.
            EXPECT_EQ(ThreadState(*f.pRoot).m_bSearchInterrupted, 0) << MoveToLongAlgebraic(white);
            // A helper met a refutation, and the node's own thread none.
            bool bHelper = false, bNode = false;
            std::lock_guard lock(g_replyClaimsMutex);
            for (const auto& [nReply, id] : g_mapReplyClaimer) {
                if (!itRefutations->second.contains(nReply)) continue;
                (id == g_nodeThread ? bNode : bHelper) = true;
            }
            if (bHelper && !bNode) {
                ++nByHelper;
                break;
            }
        }
    }
    EXPECT_GT(nByHelper, 0) << "no refutation was found by a helper";
    EXPECT_EQ(run.Running(), 0) << "every place of the budget is given back";
}

TEST(MoveSplit, EachMoveOfASplitIsSearchedByExactlyOneThread) {
    const TSettingsScope settings(3);
    // After 1.a3 a6 White has no mate in two: every move of the node is searched.
    TNodeFixture f("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 3);
    const auto aPairs = f.Pairs();
    ASSERT_FALSE(aPairs.empty());
    TChessboard* pNode = f.Node(aPairs.front());
    ASSERT_NE(pNode, nullptr);
    TMove aList[kMoveListCapacity + 1];
    int nLegal = 0;
    const int nAll = GenerateAllWhiteMoves(*pNode, aList);
    for (int i = 0; i < nAll; ++i) {
        TChessboard& c = PrepareChild(*pNode);
        TMove m = aList[i];
        nLegal += MakeWhiteMove(c, m) ? 1 : 0;
    }
    ASSERT_GT(nLegal, 8);

    const TSearchResult rAlone = SearchNode(f, aPairs.front(), 1, nullptr);
    EXPECT_EQ(rAlone, RESULT_NO_MATE);
    // (budget, most helpers of a split, microseconds an idle helper watches the queue and a
    // closing node watches its helpers before sleeping): the split takes no more helpers than
    // either limit allows, and every move is searched once whether the threads that take and
    // end the tasks sleep at once, watch a while, or watch for longer than the whole search.
    struct TCase {
        int m_nBudget, m_nMaxHelpers, m_nIdleSpinUs, m_nCloseSpinUs;
    };
    for (const TCase& c : {TCase{8, 63, 0, 0}, TCase{32, 3, 0, 0}, TCase{8, 63, 1000, 200},
                           TCase{32, 3, 200'000, 200'000}}) {
        const int nBudget = c.m_nBudget, nMaxHelpers = c.m_nMaxHelpers;
        MoveSplitSettings().m_nMaxHelpers = nMaxHelpers;
        MoveSplitSettings().m_nIdleSpinUs = c.m_nIdleSpinUs;
        MoveSplitSettings().m_nCloseSpinUs = c.m_nCloseSpinUs;
        TSplitRun run(nBudget);
        {
            const TObserverScope observer(3);
            EXPECT_EQ(SearchNode(f, aPairs.front(), nBudget, &run), rAlone);
        }
        EXPECT_EQ(run.m_nSplits.load(), 1u);
        EXPECT_GE(run.m_nHelperJobs.load(), 1u);
        EXPECT_LE(run.m_nHelperJobs.load(), std::uint64_t(std::min(nBudget - 1, nMaxHelpers)));
        EXPECT_EQ(run.Running(), 0) << "every place of the budget is given back";
        std::lock_guard lock(g_claimsMutex);
        // The node's first move is searched before the split; every other move exactly once.
        EXPECT_EQ(int(g_mapClaims.size()), nLegal - 1);
        for (const auto& [nMove, nClaims] : g_mapClaims) EXPECT_EQ(nClaims, 1) << "move " << std::hex << nMove;
        EXPECT_GE(g_setClaimers.size(), 2u) << "one thread took every move";
    }
}

// Places held elsewhere while a split opens, given back at the first move a thread claims from
// the shared list (so after the open).
std::atomic<TSplitRun*> g_pRunToFree{nullptr};
constexpr int kHeldPlaces = 6;
void FreePlacesAtFirstClaim(const TChessboard& node, const TMove& move) {
    if (TSplitRun* pRun = g_pRunToFree.exchange(nullptr)) pRun->Release(kHeldPlaces);
    ObserveClaim(node, move);
}

// A split opened while one place was free takes places that come free later, up to its helper
// limit, and each move is still searched by exactly one thread; without growing it keeps the one
// helper it opened with (the end of a run: the other first moves done, their places idle).
TEST(MoveSplit, ASplitTakesPlacesThatComeFreeLater) {
    const TSettingsScope settings(3);
    TNodeFixture f("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 3);
    const auto aPairs = f.Pairs();
    ASSERT_FALSE(aPairs.empty());
    const TSearchResult rAlone = SearchNode(f, aPairs.front(), 1, nullptr);
    ASSERT_EQ(rAlone, RESULT_NO_MATE);  // every move of the node is searched
    constexpr int kMaxHelpers = 4;
    MoveSplitSettings().m_nMaxHelpers = kMaxHelpers;
    for (const bool bGrow : {true, false}) {
        MoveSplitSettings().m_bGrowSplits = bGrow;
        TSplitRun run(kHeldPlaces + 2);  // the node and one free place
        for (int i = 0; i < kHeldPlaces; ++i) run.Enter();
        std::map<std::uint32_t, int> mapClaims;
        {
            // Growing, the node and two helpers at least (the one it opened with, one of the freed).
            const TObserverScope observer(3, bGrow ? 3 : 2);
            g_pRunToFree.store(&run);
            SetSharedMoveObserver(&FreePlacesAtFirstClaim);
            EXPECT_EQ(SearchNode(f, aPairs.front(), kHeldPlaces + 2, &run), rAlone) << "grow " << bGrow;
            std::lock_guard lock(g_claimsMutex);
            mapClaims = g_mapClaims;
        }
        EXPECT_EQ(g_pRunToFree.exchange(nullptr), nullptr) << "no move was claimed from a shared list";
        EXPECT_EQ(run.m_nSplits.load(), 1u);
        if (bGrow) {
            EXPECT_GE(run.m_nHelperJobs.load(), 2u) << "the freed places never joined the split";
            EXPECT_LE(run.m_nHelperJobs.load(), std::uint64_t(kMaxHelpers));
        } else {
            EXPECT_EQ(run.m_nHelperJobs.load(), 1u);
        }
        EXPECT_EQ(run.Running(), 0) << "every place of the budget is given back";
        for (const auto& [nMove, nClaims] : mapClaims) EXPECT_EQ(nClaims, 1) << "move " << std::hex << nMove;
    }
}

// Below the usual depth a White node is shared only in the tail of the run: while the tail share
// of the budget is free, or when the node's thread is the only one searching (with eight
// threads 90% is never free while anything searches). Places held elsewhere make it no tail.
TEST(MoveSplit, TheTailRuleSharesShallowNodesOnlyWhenThePlacesAreFree) {
    const TSettingsScope settings(9);  // no node of the test is deep enough outside the tail
    MoveSplitSettings().m_nMinTailPlies = 3;
    MoveSplitSettings().m_nMinTailBlackPlies = 0;
    MoveSplitSettings().m_nTailFreeShare = 90;
    TNodeFixture f("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 3);
    const auto aPairs = f.Pairs();
    ASSERT_FALSE(aPairs.empty());
    const TSearchResult rAlone = SearchNode(f, aPairs.front(), 1, nullptr);
    struct TCase {
        int m_nBudget;
        int m_nHeld;  // places taken elsewhere besides the node's own
        bool m_bShared;
    };
    for (const TCase c : {TCase{8, 0, true}, TCase{8, 1, false}, TCase{8, 3, false}, TCase{32, 2, true},
                          TCase{32, 3, false}, TCase{32, 0, true}}) {
        TSplitRun run(c.m_nBudget);
        for (int i = 0; i < c.m_nHeld; ++i) run.Enter();
        EXPECT_EQ(SearchNode(f, aPairs.front(), c.m_nBudget, &run), rAlone) << c.m_nBudget << "/" << c.m_nHeld;
        EXPECT_EQ(run.m_nSplits.load() != 0, c.m_bShared) << "budget " << c.m_nBudget << ", held " << c.m_nHeld;
        run.Release(c.m_nHeld);
        EXPECT_EQ(run.Running(), 0) << "every place of the budget is given back";
    }
    // Outside the tail rule (the first worker's head start) nothing below the usual depth is shared.
    TSplitRun run(8);
    run.m_bTailRule.store(false);
    EXPECT_EQ(SearchNode(f, aPairs.front(), 8, &run), rAlone);
    EXPECT_EQ(run.m_nSplits.load(), 0u);
}

// The search asks for a split only at nodes as deep as the settings allow anywhere: a Black node
// that only the tail rule shares (no usual depth for Black nodes) is asked, and shared.
TEST(MoveSplit, TheTailRuleAloneSharesBlackNodes) {
    const TSettingsScope settings(9);  // no White node of the test is deep enough
    MoveSplitSettings().m_nMinTailPlies = 0;
    MoveSplitSettings().m_nMinTailBlackPlies = 4;
    MoveSplitSettings().m_nTailFreeShare = 90;
    const TPlainRepliesScope plain;
    TNodeFixture f(kMateInThreeByQe7, 3);
    TMove aW[kMoveListCapacity + 1];
    const int nW = GenerateAllWhiteMoves(*f.pRoot, aW);
    const TMove* pKey = std::find_if(aW, aW + nW, [](const TMove& m) { return MoveToLongAlgebraic(m) == "f8e7"; });
    ASSERT_NE(pKey, aW + nW);
    const TSearchResult rAlone = SearchBlackNode(f, *pKey, 1, nullptr);
    ASSERT_EQ(rAlone, RESULT_MATE);
    {
        TSplitRun run(8);
        EXPECT_EQ(SearchBlackNode(f, *pKey, 8, &run), rAlone);
        EXPECT_GT(run.m_nSplits.load(), 0u) << "the tail's Black nodes were never asked to share";
        EXPECT_EQ(run.Running(), 0) << "every place of the budget is given back";
    }
    MoveSplitSettings().m_nMinTailBlackPlies = 0;  // now no Black node is shared anywhere
    TSplitRun run(8);
    EXPECT_EQ(SearchBlackNode(f, *pKey, 8, &run), rAlone);
    EXPECT_EQ(run.m_nSplits.load(), 0u);
}

// The node's own thread takes turns with the helpers: once it claimed a move it waits until a
// helper claimed one too. A helper that must first be woken or started on a loaded machine
// otherwise comes only after the node's thread claimed every move, and no helper would ever prove
// a node. The wait ends without a helper's claim only where none can come (the node's thread
// took the last move), after a short while.
std::mutex g_turnsMutex;
std::condition_variable g_cvTurns;
std::uint64_t g_nHelperClaims = 0;
std::uint64_t g_nHelperClaimsSeen = 0;  // by the node's thread at its last claim

void TakeTurnsWithTheHelpers(const TChessboard&, const TMove&) {
    std::unique_lock lock(g_turnsMutex);
    if (std::this_thread::get_id() != g_nodeThread) {
        ++g_nHelperClaims;
        g_cvTurns.notify_all();
        return;
    }
    g_cvTurns.wait_for(lock, 50ms, [] { return g_nHelperClaims > g_nHelperClaimsSeen; });
    g_nHelperClaimsSeen = g_nHelperClaims;
}

// A mate in three (1.Qe7!): after the key every reply leaves a mate in two, after most other
// first moves none is left; the nodes with mate are proved by whichever thread finds it, and
// some by a helper's mate alone (the node's thread then takes no further move: were the helper's
// proof lost, the node would answer "no mate").
TEST(MoveSplit, SharedNodesAnswerAsTheyDoAlone) {
    const TSettingsScope settings(3);
    TNodeFixture f("5Q2/8/2P1pP2/4k3/4P3/8/4N3/R3K2R w KQ - 0 1", 3);
    const auto aPairs = f.Pairs();
    ASSERT_GT(aPairs.size(), 20u);
    TSplitRun run(6);
    int nMates = 0, nSplitMates = 0;
    g_nodeThread = std::this_thread::get_id();
    SetSharedMoveObserver(&TakeTurnsWithTheHelpers);
    // The nodes are searched again (each answer checked) until a helper proved one, or the test
    // gives up.
    for (int nTry = 0; nTry < 10 && run.m_nHelperProofs.load() == 0; ++nTry) {
        for (const auto& p : aPairs) {
            const TSearchResult rAlone = SearchNode(f, p, 1, nullptr);
            const std::uint64_t nSplitsBefore = run.m_nSplits.load();
            const TSearchResult rShared = SearchNode(f, p, 6, &run);
            EXPECT_EQ(rShared, rAlone) << MoveToLongAlgebraic(p.first) << " " << MoveToLongAlgebraic(p.second);
            nMates += rAlone == RESULT_MATE ? 1 : 0;
            nSplitMates += rShared == RESULT_MATE && run.m_nSplits.load() > nSplitsBefore ? 1 : 0;
        }
    }
    SetSharedMoveObserver(nullptr);
    EXPECT_GT(nMates, 0);
    EXPECT_GT(nSplitMates, 0) << "no mate was proved in a shared node";
    EXPECT_GT(run.m_nHelperProofs.load(), 0u) << "no helper's mate decided a node";
    EXPECT_GT(run.m_nSplits.load(), 0u);
    EXPECT_EQ(run.Running(), 0);
}

// A helper whose search throws: the node that opened the split throws that error when it closes
// it (its run then fails), never answering "no mate". The failure is injected where a helper
// claims its first move; the node's own thread claims its moves unharmed.
std::thread::id g_mainThread;
void ThrowOnHelpers(const TChessboard&, const TMove&) {
    if (std::this_thread::get_id() != g_mainThread) throw ChessException("injected helper failure");
    std::this_thread::sleep_for(1ms);
}

TEST(MoveSplit, AFailingHelperFailsTheNode) {
    const TSettingsScope settings(3);
    TNodeFixture f("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", 3);
    g_mainThread = std::this_thread::get_id();
    const auto aPairs = f.Pairs();
    ASSERT_FALSE(aPairs.empty());
    TSplitRun run(4);
    SetSharedMoveObserver(&ThrowOnHelpers);
    std::string sError = "nothing thrown";
    // On a loaded machine a helper may wake only after the node's own thread claimed every move:
    // the node then answers as alone (no mate in two), and the search is repeated until a helper
    // threw, or the test gives up.
    int nSearches = 0;
    for (; nSearches < 10 && sError == "nothing thrown"; ++nSearches) {
        try {
            EXPECT_EQ(SearchNode(f, aPairs.front(), 4, &run), RESULT_NO_MATE);
        } catch (const ChessException& e) {
            sError = e.GetText();
        }
    }
    SetSharedMoveObserver(nullptr);
    EXPECT_EQ(sError, "injected helper failure");
    EXPECT_EQ(run.m_nSplits.load(), std::uint64_t(nSearches));
    EXPECT_EQ(run.Running(), 0) << "every place of the budget is given back";
}

// A run that splits deep and is stopped from outside while its helpers search: the run reports
// itself stopped (no "no solution"), every key it reports is a key of the problem, and every
// thread has left. Run under ThreadSanitizer by the tsan preset.
TEST(MoveSplit, OuterStopDuringSplitsLeavesTheRunStopped) {
    const TSettingsScope settings(3, 2);  // White and Black nodes shared
    const test::TDirectmateRow* pRow = nullptr;
    const std::vector<test::TDirectmateRow> aRows = test::PeerTable();
    for (const auto& r : aRows)
        if (r.m_sId == "mt0154") pRow = &r;
    ASSERT_NE(pRow, nullptr);
    for (const bool bAll : {true, false}) {
        TNodeFixture f(pRow->m_sFen.c_str(), pRow->m_nMoves);
        TSolveRequest request;
        request.m_bAllSolutions = bAll;
        request.m_nThreads = 6;
        std::atomic<bool> bDone{false};
        TSolveOutcome outcome;
        std::thread solver([&] {
            outcome = SolveProblemWithThreads(*f.pProblem, request);
            bDone.store(true);
        });
        std::this_thread::sleep_for(150ms);
        f.pProblem->Run().m_RunControl.RequestStop();
        solver.join();
        ASSERT_TRUE(bDone.load());
        const std::string sExpected = test::SortedKeyText(pRow->m_sKeysUci);
        std::string sFound;
        for (const TMove& m : outcome.m_vKeys) {
            EXPECT_NE(sExpected.find(MoveToLongAlgebraic(m)), std::string::npos) << MoveToLongAlgebraic(m);
            sFound += " " + MoveToLongAlgebraic(m);
        }
        EXPECT_NE(outcome.m_eCompletion, TSearchCompletion::Failed) << outcome.m_sError;
        // A run that ended before the stop reached it must have finished for real.
        if (outcome.m_eCompletion == TSearchCompletion::Complete) {
            if (bAll) EXPECT_EQ(test::SortedKeyText(sFound), sExpected);
            else EXPECT_FALSE(outcome.m_vKeys.empty()) << "no solution after a stop";
        }
    }
}

}  // namespace
}  // namespace tarnwick
