// When a search may load a table it has not loaded yet, and what the search's get-or-load
// remembers.
#include <gtest/gtest.h>

#include <thread>

#include "core/heuristic_flags.h"
#include "tables/global_register.h"
#include "tables/pos_type.h"
#include "tests/platform/temp_dir.h"
#include "tests/tables/generator_support.h"

namespace tarnwick::tables {
namespace {

TEST(Admission, RulesByPliesMenHeuristicsAndMode) {
    struct TCase {
        std::uint16_t m_nPlies;
        std::uint32_t m_nHeur;
        std::uint8_t m_nMen;
        bool m_bQueen, m_bMode, m_bScoring;
        std::uint8_t m_nPacked;
        bool m_bAdmitted;
    };
    const std::uint32_t H = SH_KEEPKINGONTHEEDGE;
    const TCase aCases[] = {
        // not strict (a White queen, no strict heuristic), mode bit set: 13 / 9 with two men
        {13, 0, 3, true, true, false, 2, true},
        {12, 0, 3, true, true, false, 2, false},
        {12, 0, 2, true, true, false, 2, true},
        {9, 0, 2, true, true, false, 2, true},
        {8, 0, 2, true, true, false, 2, false},
        // mode bit clear: 19 / 15
        {19, 0, 4, true, false, false, 2, true},
        {18, 0, 4, true, false, false, 2, false},
        {15, 0, 1, true, false, false, 2, true},
        {14, 0, 1, true, false, false, 2, false},
        // strict by a heuristic, mode bit set: 15 / 13 / 11 only with the queen
        {15, H, 4, true, true, false, 2, true},
        {14, H, 4, true, true, false, 2, false},
        {13, H, 2, true, true, false, 2, true},
        {12, H, 2, true, true, false, 2, true},
        {11, H, 2, true, true, false, 2, true},
        {10, H, 2, true, true, false, 2, false},
        {12, SH_ASSERTBLACKKINGSURROUNDED, 2, true, true, false, 2, true},
        {12, SH_DONTLETFIGUREUNBLOCK, 3, true, true, false, 2, false},
        // strict by the missing queen: 11 and 12 never
        {12, 0, 2, false, true, false, 2, false},
        {13, 0, 2, false, true, false, 2, true},
        // strict, mode bit clear: 21 / 19 / 17 with the queen
        {21, SH_KEEPKINGWITHINEXTEDGE, 5, true, false, false, 2, true},
        {20, SH_KEEPKINGWITHINEXTEDGE, 5, true, false, false, 2, false},
        {17, SH_KEEPKINGWITHINEXTEDGE, 2, true, false, false, 2, true},
        {17, 0, 2, false, false, false, 2, false},
        {16, SH_KEEPKINGWITHINEXTEDGE, 2, true, false, false, 2, false},
        // while Black's replies are scored: at most five on the board, four when packed
        // tables are not kept for random access
        {40, 0, 3, true, true, true, 2, true},
        {40, 0, 3, true, true, true, 1, false},
        {40, 0, 2, true, true, true, 0, true},
        {40, 0, 4, true, true, true, 3, false},
        // eight men on the board are never loaded outside a custom key
        {40, 0, 6, true, true, false, 2, false},
    };
    for (const TCase& c : aCases) {
        TSearchAdmission a;
        a.m_nPlies = c.m_nPlies;
        a.m_nHeur = c.m_nHeur;
        a.m_nMen = c.m_nMen;
        a.m_bWhiteQueen = c.m_bQueen;
        a.m_bModeBit1 = c.m_bMode;
        a.m_bScoringBlackReplies = c.m_bScoring;
        a.m_nUseDataPackedForRandomAccess = c.m_nPacked;
        EXPECT_EQ(IsRegisterLoadAdmitted(a), c.m_bAdmitted)
            << "plies " << c.m_nPlies << " heur " << c.m_nHeur << " men " << int(c.m_nMen) << " queen " << c.m_bQueen
            << " mode " << c.m_bMode << " scoring " << c.m_bScoring << " packed " << int(c.m_nPacked);
    }
    TSearchAdmission custom;
    custom.m_nPlies = 40;
    custom.m_nMen = 6;
    custom.m_bWhiteQueen = true;
    custom.m_bCustomKey = true;
    EXPECT_TRUE(IsRegisterLoadAdmitted(custom));
}

TEST(Admission, SearchLoadsRememberFailuresAndHandOutLoadedTables) {
    platform::test::TTempDir dir;
    const std::uint64_t nKey = *KeyFromPosType("R");
    TSearchAdmission deep;
    deep.m_nPlies = 41;
    deep.m_nMen = 1;
    TSearchAdmission shallow = deep;
    shallow.m_nPlies = 1;

    TGlobalRegisterMap map({dir.Path(), {}});
    // No file: the first admitted ask fails and is remembered; a refused ask records nothing.
    EXPECT_EQ(map.GetOrLoadForSearch(nKey, shallow), nullptr);
    EXPECT_EQ(map.GetOrLoadForSearch(nKey, deep), nullptr);
    {
        TGlobalRegisterMap other({dir.Path(), {}});
        ASSERT_TRUE(test::Generate(other, "R").m_bOk);
    }
    EXPECT_EQ(map.GetOrLoadForSearch(nKey, deep), nullptr);  // the failure stands
    map.RemoveRegister(nKey);                                 // until the key is dropped
    // A shallow node does not load it; a deep one does, from several threads at once, and
    // then every node gets it.
    EXPECT_EQ(map.GetOrLoadForSearch(nKey, shallow), nullptr);
    std::shared_ptr<const TGlobalRegister> ap[4];
    {
        std::vector<std::jthread> aThreads;
        for (auto& p : ap) aThreads.emplace_back([&] { p = map.GetOrLoadForSearch(nKey, deep); });
    }
    ASSERT_TRUE(ap[0]);
    for (const auto& p : ap) EXPECT_EQ(p, ap[0]);
    EXPECT_EQ(map.GetOrLoadForSearch(nKey, shallow), ap[0]);
    EXPECT_EQ(map.GetOrLoadForSearch(0, deep), nullptr);
}

}  // namespace
}  // namespace tarnwick::tables
