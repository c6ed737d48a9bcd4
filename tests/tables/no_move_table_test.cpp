// The no-move table written from the verified P table: it loads under its fixed name as the move
// ordering's probe loads it, with every value equal; without the P table nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tables/generator.h"
#include "tables/global_register.h"
#include "tables/no_move_table.h"
#include "tables/pos_type.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::tables {
namespace {

using platform::test::TTempDir;

TEST(NoMoveTable, WrittenFromThePTableAndReadBackWhole) {
    TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    ASSERT_TRUE(GeneratePrecalculatedData(map, "P", {}).m_bOk);
    std::string sError;
    ASSERT_TRUE(WriteNoMoveTable(map, sError)) << sError;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path() / kNoMoveTableName));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "CustomPrecalc" / "P_no_move.writing.lz4"));
    const auto pTable = map.GetOrLoad(*KeyFromPosType("P"));
    ASSERT_NE(pTable, nullptr);
    TGlobalRegister noMove(*KeyFromPosType("P"));
    ASSERT_TRUE(noMove.LoadExplicit(dir.Path(), kNoMoveTableName, sError)) << sError;
    ASSERT_EQ(noMove.GetIndexCount(), pTable->GetIndexCount());
    std::uint64_t nMates = 0;
    for (std::uint64_t i = 0; i < pTable->GetIndexCount(); ++i) {
        ASSERT_EQ(noMove.StoredValue(i), pTable->StoredValue(i)) << i;
        nMates += i != 0 && pTable->StoredValue(i) != 0 && pTable->StoredValue(i) != kUnknownValue;
    }
    EXPECT_GT(nMates, 0u);
    // Written again over the old file: still whole.
    ASSERT_TRUE(WriteNoMoveTable(map, sError)) << sError;
    TGlobalRegister again(*KeyFromPosType("P"));
    EXPECT_TRUE(again.LoadExplicit(dir.Path(), kNoMoveTableName, sError)) << sError;
}

TEST(NoMoveTable, NothingWrittenWithoutThePTable) {
    TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    std::string sError;
    EXPECT_FALSE(WriteNoMoveTable(map, sError));
    EXPECT_FALSE(sError.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / kNoMoveTableName));
}

}  // namespace
}  // namespace tarnwick::tables
