// The candidate dispatchers the search reaches through its hook table: with the generators
// installed each answers, for every pass level, verify setting and custom flag, exactly what the
// generator of the level and form the table names answers (the early-exit form for the reply
// scorers, the full list for the probe); above level 9 both give 0 and write nothing; with no
// generator installed they give 0.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/forcedmate/candidate_generators.h"
#include "engine/search/hooks/ffm_candidate_hooks.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// The constructor starts the search itself, so a test can set fields through ThreadState as soon
// as the root exists.
struct TRoot : TFenRoot {
    TRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) { StartSearch(1); }
};

// 0xEE is 238, far outside the squares 0 to 63, so no listed move can look like this filler, and a
// slot that still holds it byte for byte was not written.
constexpr TMove kSentinel{0xEE, 0xEE, 0xEE, 0};

std::vector<TMove> Listed(const TMove* p, int n) { return std::vector<TMove>(p, p + n); }

// Order counts: the same moves in another sequence are a mismatch. The size test comes first
// because the loop runs over a's length and would otherwise index past a shorter b.
bool SameList(const std::vector<TMove>& a, const std::vector<TMove>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!IsSameMove(a[i], b[i])) return false;
    return true;
}

TEST(FFMDispatch, PicksTheLevelAndFormOfTheThread) {
    // Installing here keeps the test independent of the order in which the tests run, since the
    // other test empties the hook table for a while.
    InstallFFMCandidateGenerators();
    int nRows = 0, nNonEmpty = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        // The bound keeps the run short: each accepted row costs 13 levels times 3 verify settings
        // times 2 custom flags times 2 flag values, which is 156 combinations, so 40 rows give
        // 6240.
        if (row.m_nMoves > 2 || nRows >= 40) continue;
        ++nRows;
        TRoot root(row.m_sFen, 3);
        TChessboard& node = *root.m_pNode;
        TSearchStatePlain& td = ThreadState(node);
        for (int nLevel = 0; nLevel <= 12; ++nLevel)
            for (int nVerify : {-1, 0, 1})
                for (std::uint8_t ucCustom : {std::uint8_t(0), std::uint8_t(1)})
                    for (bool bFlag : {false, true}) {
                        // The dispatchers get only the node, the list and bFlag, so level and form
                        // must reach them through these thread fields. They are set before each
                        // pair of calls.
                        td.FFMPassLevel = std::uint8_t(nLevel);
                        td.VerifyHeuristics = std::int8_t(nVerify);
                        td.m_bFFMCustom = ucCustom;
                        // Only 1 counts as verify on; -1 and 0 both leave it off. The custom flag
                        // alone is enough, so verify -1 with custom 1 expects the verifying form.
                        const bool bVerify = nVerify == 1 || ucCustom != 0;
                        const std::string sWhere = row.m_sId + " level " + std::to_string(nLevel) + " verify " +
                                                   std::to_string(nVerify) + " custom " + std::to_string(ucCustom) +
                                                   (bFlag ? " flag" : "");
                        EXPECT_EQ(UsesVerifyingFFMGenerators(node), bVerify) << sWhere;
                        // The eight slots beyond the list capacity let the sentinel loop for
                        // levels above 9 see a write past the end as well. aWant stays unfilled
                        // because only its first counted entries are read.
                        TMove aGot[kFFMListCapacity + 8], aWant[kFFMListCapacity + 8];
                        std::fill(std::begin(aGot), std::end(aGot), kSentinel);
                        const int nFirst = DispatchFFMCandidateGenerator(node, aGot, bFlag);
                        // This call writes into the same buffer, so from here aGot holds the full
                        // list and only the count survives from the early-exit call.
                        const int nFull = GenerateFFMCandidatesAux(node, aGot + 0, bFlag);
                        // Both dispatchers have run by now, so a single pass over the buffer
                        // covers the two of them. The direct generator calls below are skipped for
                        // these levels.
                        if (nLevel > 9) {
                            EXPECT_EQ(nFirst, 0) << sWhere;
                            EXPECT_EQ(nFull, 0) << sWhere;
                            for (const TMove& m : aGot) EXPECT_EQ(std::memcmp(&m, &kSentinel, sizeof m), 0) << sWhere;
                            continue;
                        }
                        // The full list, then the early-exit list, each against its direct call.
                        const int nWantFull = bVerify ? GenerateFFMCandidatesByLevelVerify(node, nLevel, aWant, bFlag)
                                                      : GenerateFFMCandidatesByLevel(node, nLevel, aWant, bFlag);
                        EXPECT_EQ(nFull, nWantFull) << sWhere;
                        EXPECT_TRUE(SameList(Listed(aGot, nFull), Listed(aWant, nWantFull))) << sWhere;
                        // The full list has overwritten the first answer, so the early-exit call
                        // is repeated to have its moves for comparison. It also shows that asking
                        // twice gives the same count.
                        const int nAgain = DispatchFFMCandidateGenerator(node, aGot, bFlag);
                        const int nWantFirst = GenerateFirstFFMCandidatesByLevel(node, nLevel, bVerify, aWant, bFlag);
                        EXPECT_EQ(nAgain, nFirst) << sWhere;
                        EXPECT_EQ(nFirst, nWantFirst) << sWhere;
                        EXPECT_TRUE(SameList(Listed(aGot, nAgain), Listed(aWant, nWantFirst))) << sWhere;
                        // The two forms may list different numbers of moves, but they must agree
                        // on whether there is a candidate at all.
                        EXPECT_EQ(nFirst == 0, nFull == 0) << sWhere;
                        if (nFirst) ++nNonEmpty;
                    }
    }
    EXPECT_GE(nRows, 20);
    // Without this floor the test would pass even if every generator answered 0 for every
    // combination.
    EXPECT_GT(nNonEmpty, 100);
}

TEST(FFMDispatch, WithoutGeneratorsNothingIsListed) {
    TFFMCandidateHooks& hooks = FFMCandidateHooks();
    // exchange empties the slot and hands back the old pointer in one step, which is what makes
    // the restore below possible.
    const TFFMCandidateGenerator fnFirst = hooks.m_fnFirst.exchange(nullptr);
    const TFFMCandidateGenerator fnFull = hooks.m_fnFull.exchange(nullptr);
    TRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);
    ThreadState(*root.m_pNode).FFMPassLevel = 0;
    TMove a[kFFMListCapacity];
    // EXPECT rather than ASSERT matters here: a failure does not leave the function, so the hooks
    // are still restored for later tests.
    EXPECT_EQ(DispatchFFMCandidateGenerator(*root.m_pNode, a, false), 0);
    EXPECT_EQ(GenerateFFMCandidatesAux(*root.m_pNode, a, false), 0);
    hooks.m_fnFirst.store(fnFirst);
    hooks.m_fnFull.store(fnFull);
    // Installed, level 0 lists White's checks.
    InstallFFMCandidateGenerators();
    // The list cannot be empty here: the queen on a7 can check the king on c1 from a1 along the
    // rank or from c7 down the file.
    EXPECT_GT(DispatchFFMCandidateGenerator(*root.m_pNode, a, false), 0);
    EXPECT_GT(GenerateFFMCandidatesAux(*root.m_pNode, a, false), 0);
}

}  // namespace
}  // namespace tarnwick
