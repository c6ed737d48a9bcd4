// Four-men and pawn materials against the brute-force retrograde solver.
#include <gtest/gtest.h>

#include "tests/platform/temp_dir.h"
#include "tests/tables/generator_support.h"

namespace tarnwick::tables {
namespace {

TEST(GeneratorSlow, MaterialsMatchTheRetrogradeSolver) {
    platform::test::TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    for (const char* pType : {"P", "Qr", "Rn", "Nn", "QR"}) {
        const auto result = test::Generate(map, pType, 8);
        ASSERT_TRUE(result.m_bOk) << result.m_sError;
        test::ExpectTableMatchesReference(map, pType);
    }
}

}  // namespace
}  // namespace tarnwick::tables
