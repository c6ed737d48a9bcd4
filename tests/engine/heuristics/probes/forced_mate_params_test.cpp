// The forced-mate settings from a code: the stage the first pass starts at and the widening
// steps, for a Black king that is exposed and for one that is not.
#include "engine/heuristics/probes/forced_mate_params.h"

#include <gtest/gtest.h>

#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using testing_oracle::FromFen;

struct TRoot {
    TChessboard m_node;
    explicit TRoot(const char* szFen) : m_node(FromFen(szFen, 13)) { AttachSearchData(m_node); }
    ~TRoot() { FreeSearchData(m_node); }
};

// A queen against a king with no Black man near it: exposed. A rook against a king with its
// pawn beside it: not exposed.
constexpr const char* kExposed = "k7/8/8/8/8/8/8/K6Q w - -";
constexpr const char* kSheltered = "k7/p7/8/8/8/8/8/K6R w - -";

TEST(ForcedMateParams, ExposedKing) {
    TRoot exposed(kExposed), sheltered(kSheltered);
    EXPECT_TRUE(IsBlackKingExposed(exposed.m_node));
    EXPECT_FALSE(IsBlackKingExposed(sheltered.m_node));
    // Four White pieces near the king with a rook in its box expose it too.
    TRoot crowded("k7/pRB5/1NN5/8/8/8/8/K7 w - -");
    EXPECT_TRUE(IsBlackKingExposed(crowded.m_node));
}

TEST(ForcedMateParams, StageAndDepthFromTheCode) {
    const struct {
        std::uint16_t m_usCode;
        const char* m_szFen;
        int m_nStage, m_nDepth;
    } kCases[] = {
        {1, kExposed, 2, 0},        // no widening, the exposed king not asked
        {2, kSheltered, 2, 1},      // one widening step
        {2, kExposed, 3, 1},
        {3, kSheltered, 2, 3},
        {4, kSheltered, 2, 4},
        {4, kExposed, 3, 3},        // four steps, three from stage 3
        {0x102, kSheltered, 3, 2},  // a raised stage keeps two steps for code 2
        {0x502, kSheltered, 7, 2},
        {0x502, kExposed, 8, 1},    // stage + steps stay within 9
        {0x709, kSheltered, 9, 0},
    };
    for (const auto& c : kCases) {
        TRoot root(c.m_szFen);
        TSearchStatePlain& td = ThreadState(root.m_node);
        td.VerifyHeuristics = 1;
        ApplyFindForcedMateParams(root.m_node, c.m_usCode);
        EXPECT_EQ(td.FFMPassLevel, c.m_nStage) << std::hex << c.m_usCode << ' ' << c.m_szFen;
        EXPECT_EQ(td.m_ucFFMStartPassLevel, c.m_nStage) << std::hex << c.m_usCode;
        EXPECT_EQ(td.m_ucFFMDepth, c.m_nDepth) << std::hex << c.m_usCode << ' ' << c.m_szFen;
        EXPECT_EQ(td.VerifyHeuristics, -1);
        EXPECT_EQ(td.m_bFFMAddKingAreaCaptures, 1);
    }
}

}  // namespace
}  // namespace tarnwick
