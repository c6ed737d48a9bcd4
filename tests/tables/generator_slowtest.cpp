// Larger materials: the pawn table against the brute-force retrograde solver (its closure
// holds every three-men material), four-men tables against the exhaustive reference solver on
// drawn positions and against their own full recomputation.
#include <gtest/gtest.h>

#include <random>

#include "core/perft.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/reference_solver.h"
#include "tests/tables/generator_support.h"

namespace tarnwick::tables {
namespace {

TEST(GeneratorSlow, PawnTableMatchesTheRetrogradeSolver) {
    platform::test::TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    const auto result = test::Generate(map, "P", 8);
    ASSERT_TRUE(result.m_bOk) << result.m_sError;
    test::ExpectTableMatchesReference(map, "P");
}

TEST(GeneratorSlow, FourMenTablesAgreeWithTheReferenceSolver) {
    platform::test::TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    for (const char* pType : {"Qr", "Rn"}) {
        const auto result = test::Generate(map, pType, 8);
        ASSERT_TRUE(result.m_bOk) << result.m_sError;
        const auto pRegister = map.GetOrLoad(*KeyFromPosType(pType));
        std::mt19937 rng(7);
        int anChecked[4] = {};
        for (int nTries = 0; nTries < 2000000 && (anChecked[0] < 10 || anChecked[1] < 10 || anChecked[2] < 10 ||
                                                   anChecked[3] < 5);
             ++nTries) {
            const std::uint64_t i = 1 + rng() % (pRegister->GetIndexCount() - 1);
            const std::uint8_t v = pRegister->StoredValue(i);
            if (v > 3 || anChecked[v] >= 10) continue;
            TPlacement placement;
            if (!pRegister->Layout().Decode(i, placement)) continue;
            try {
                TFenPosition position(tarnwick::test::FenOfBoard(placement.m_aBoard, true), 4);
                TChessboard& node = position.Node();
                if (node.IsBlackInCheck()) continue;
                ++anChecked[v];
                if (v == 0) {
                    EXPECT_FALSE(tarnwick::test::ReferenceWhiteMates(node, 2)) << pType << " " << i;
                } else {
                    EXPECT_TRUE(tarnwick::test::ReferenceWhiteMates(node, v)) << pType << " " << i;
                    EXPECT_FALSE(tarnwick::test::ReferenceWhiteMates(node, v - 1)) << pType << " " << i;
                }
            } catch (...) {
            }
        }
        for (int v = 0; v <= 3; ++v) EXPECT_GE(anChecked[v], 5) << pType << " value " << v;
        const auto verified = VerifyPrecalculatedData(map, pType, {8, {}, nullptr});
        EXPECT_TRUE(verified.m_bOk) << verified.m_sError;
    }
}

}  // namespace
}  // namespace tarnwick::tables
