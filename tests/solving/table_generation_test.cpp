// The one road of a generation the user asks for (window and command line): its worker count,
// the copies it writes and a stopped generation continued.
#include "solving/table_generation.h"

#include <gtest/gtest.h>

#include "platform/system_info.h"
#include "problem/options.h"
#include "tables/table_files.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick {
namespace {

TEST(TableGeneration, WorkersArePhysicalCoresAtMostSixtyFour) {
    EXPECT_EQ(TableGeneratorThreads(0), std::min<std::uint32_t>(64, std::max<std::uint32_t>(1, platform::GetPhysicalCoreCount())));
    EXPECT_EQ(TableGeneratorThreads(3), 3u);
    EXPECT_EQ(TableGeneratorThreads(100000), kMostGeneratorThreads);
    EXPECT_EQ(TableCopiesFor(0), tables::TTableCopies::Lz4);
    EXPECT_EQ(TableCopiesFor(2), tables::TTableCopies::Lz4AndPackedLzw);
}

// A generation stopped after a saved level is continued after it, and the finished table gets
// the copies the options ask for.
TEST(TableGeneration, StoppedRunIsContinuedAndGetsItsCopies) {
    platform::test::TTempDir dir;
    tables::TGlobalRegisterMap map({dir.Path(), {}});
    tables::TGeneratorOptions options;
    options.m_nThreads = 2;
    tables::TGeneratorRunControl kill;
    kill.m_fnSaveStep = [](int nLevel, tables::TSaveStep eStep) {
        return !(nLevel == 3 && eStep == tables::TSaveStep::Done);
    };
    ASSERT_FALSE(tables::GeneratePrecalculatedData(map, "Q", options, kill).m_bOk);

    const auto r = GenerateTables(map, "Q", options, tables::TContinuation::Resume);
    ASSERT_TRUE(r.m_bOk) << r.m_sError;
    EXPECT_EQ(r.m_nFirstLevel, 4);
    EXPECT_EQ(r.m_dataFile, dir / "Precalc" / "Q.precalc");
    const bool bPacked = TableCopiesFor(Options().m_nUseDataPackedForRandomAccess) ==
                         tables::TTableCopies::Lz4AndPackedLzw;
    std::string sError;
    EXPECT_TRUE(tables::CheckManifest(tables::Lz4CopyOf(r.m_dataFile), "Q", r.m_nIndexes, sError)) << sError;
    EXPECT_EQ(std::filesystem::exists(tables::PackedLzwCopyOf(r.m_dataFile)), bPacked);
}

}  // namespace
}  // namespace tarnwick
