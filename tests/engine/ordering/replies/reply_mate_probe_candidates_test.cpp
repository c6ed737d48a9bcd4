// White's list in the reply-mate probe of a forced-mate pass: once the probe has at least the pass
// level less two plies before it (and the pass is not preliminary) White tries only the pass's
// candidates, with the knight-cycle flag of the node; a defence against them, or against no
// candidate at all, stays the heuristics' (conditional). Elsewhere White tries every move.
#include <gtest/gtest.h>

#include <vector>

#include "core/heuristic_flags.h"
#include "engine/ordering/replies/reply_mate_probe.h"
#include "engine/search/hooks/ffm_candidate_hooks.h"
#include "engine/state/search_thread_data.h"
#include "tests/engine/nodecheck/node_fixtures.h"

namespace tarnwick {
namespace {

using test_nodecheck::TNode;
using test_nodecheck::TSnapshot;

// A generator standing in for the forced-mate pass: it lists the moves the test gives it and
// records how it was asked.
struct TFakeCandidates {
    static inline std::vector<TMove> s_vList;
    static inline int s_nCalls = 0;
    static inline int s_nLevel = -1;
    static inline bool s_bKnightCycle = true;
    static std::uint8_t Generate(TChessboard&, int nLevel, bool, TMove* pList, bool bKnightCycle, std::size_t nCap) {
        ++s_nCalls;
        s_nLevel = nLevel;
        s_bKnightCycle = bKnightCycle;
        std::size_t n = 0;
        for (const TMove& m : s_vList)
            if (n < nCap) pList[n++] = m;
        return std::uint8_t(n);
    }
};

// Puts the fake into the full-list slot for one test and the previous generator back.
class TFakeInstalled {
public:
    explicit TFakeInstalled(std::vector<TMove> vList) : m_fnOld(FFMCandidateHooks().m_fnFull.load()) {
        TFakeCandidates::s_vList = std::move(vList);
        TFakeCandidates::s_nCalls = 0;
        TFakeCandidates::s_nLevel = -1;
        TFakeCandidates::s_bKnightCycle = true;
        FFMCandidateHooks().m_fnFull.store(&TFakeCandidates::Generate);
    }
    ~TFakeInstalled() { FFMCandidateHooks().m_fnFull.store(m_fnOld); }
    TFakeInstalled(const TFakeInstalled&) = delete;
    TFakeInstalled& operator=(const TFakeInstalled&) = delete;

private:
    TFFMCandidateGenerator m_fnOld;
};

// White: Kb6, Qc5; Black: Ka8. Every legal White move leaves Black a reply or mates, which a
// two-ply probe does not count as a defence; Kb6-b7 is illegal (next to the Black king).
constexpr const char* kFen = "k7/8/1K6/2Q5/8/8/8/8 w - - 0 1";
const TMove kIllegal = MakeMove(41, 49, 0);
const TMove kQueenCheck = MakeMove(34, 42, 0);

TEST(ReplyMateProbeCandidates, WhenTheCandidateListIsUsed) {
    struct TRow {
        const char* szWhat;
        std::uint32_t uHeur;
        int nLevel, nPreliminary;
        std::uint16_t d;
        bool bWant;
    };
    const TRow kRows[] = {
        {"no forced-mate pass", 0, 2, 0, 2, false},
        {"level 2, depth 2", SH_FINDFORCEDMATE, 2, 0, 2, true},
        {"level 4, depth 2 (exactly level - 2)", SH_FINDFORCEDMATE, 4, 0, 2, true},
        {"level 5, depth 2 (below level - 2)", SH_FINDFORCEDMATE, 5, 0, 2, false},
        {"level 0, depth 0 (signed: 0 >= -2)", SH_FINDFORCEDMATE, 0, 0, 0, true},
        {"preliminary pass", SH_FINDFORCEDMATE, 2, 1, 6, false},
    };
    for (const TRow& row : kRows) {
        TNode n(kFen, 5, 11, row.uHeur);
        TSearchStatePlain& td = ThreadState(n.m_node);
        td.FFMPassLevel = std::uint8_t(row.nLevel);
        td.m_bFFMPreliminary = std::uint8_t(row.nPreliminary);
        EXPECT_EQ(UsesFFMCandidatesInProbe(n.m_node, row.d), row.bWant) << row.szWhat;
    }
}

TEST(ReplyMateProbeCandidates, TheProbePlaysOnlyTheCandidates) {
    struct TRow {
        const char* szWhat;
        std::uint32_t uHeur;
        int nLevel;
        std::vector<TMove> vCandidates;
        int nWantCalls;
        TReplyProbeResult eWant;
    };
    const TRow kRows[] = {
        // Only an illegal move is listed: White plays nothing, and what holds against the pass's
        // list holds only there (never "lost" for White).
        {"only an illegal candidate", SH_FINDFORCEDMATE, 2, {kIllegal}, 1, PROBE_DEFENCE_CONDITIONAL},
        // No candidate: nothing is proved either way.
        {"no candidate", SH_FINDFORCEDMATE, 2, {}, 1, PROBE_DEFENCE_CONDITIONAL},
        // A candidate that leaves Black a reply: no defence found.
        {"a queen check listed", SH_FINDFORCEDMATE, 2, {kIllegal, kQueenCheck}, 1, PROBE_NO_DEFENCE},
        // The pass level is too high for this depth: every White move is tried, the generator is
        // not asked.
        {"level too high: full list", SH_FINDFORCEDMATE, 5, {kIllegal}, 0, PROBE_NO_DEFENCE},
        // Without the forced-mate pass the plain list decides.
        {"plain search", 0, 2, {kIllegal}, 0, PROBE_NO_DEFENCE},
    };
    for (const TRow& row : kRows) {
        TFakeInstalled fake(row.vCandidates);
        TNode n(kFen, 5, 11, row.uHeur);
        TSearchStatePlain& td = ThreadState(n.m_node);
        td.FFMPassLevel = std::uint8_t(row.nLevel);
        const TSnapshot before(n.m_node);
        const TReplyProbeResult r = ReplyMateProbeWhite(n.m_node, 2);
        EXPECT_EQ(int(r), int(row.eWant)) << row.szWhat;
        EXPECT_EQ(TFakeCandidates::s_nCalls, row.nWantCalls) << row.szWhat;
        if (row.nWantCalls) {
            EXPECT_EQ(TFakeCandidates::s_nLevel, row.nLevel) << row.szWhat;
            EXPECT_EQ(TFakeCandidates::s_bKnightCycle, n.m_node.IsKnightCheckingCycle(8)) << row.szWhat;
        }
        EXPECT_TRUE(before.Same(n.m_node)) << row.szWhat;
    }
}

}  // namespace
}  // namespace tarnwick
