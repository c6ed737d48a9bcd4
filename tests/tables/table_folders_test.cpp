// Where a table is found: under Precalc/ or the additional folder, each also in its men's
// sub-folder ("3pieces-pawns", "3pieces+pawns") when that folder exists.
#include <gtest/gtest.h>

#include "tables/generator.h"
#include "tables/pos_type.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::tables {
namespace {

using platform::test::TTempDir;

TEST(TableFolders, TablesAreFoundInTheMensSubFolders) {
    TTempDir made;
    {
        TGlobalRegisterMap map({made.Path(), {}});
        TGeneratorOptions options;
        options.m_nThreads = 2;
        for (const char* p : {"Q", "P"}) ASSERT_TRUE(GeneratePrecalculatedData(map, p, options).m_bOk) << p;
    }
    struct TCase {
        const char* m_pType;
        const char* m_pFolder;  // under the working folder
        bool m_bAdditional;     // that folder is PrecalcPath
    };
    for (const TCase& c : {TCase{"Q", "Precalc/3pieces-pawns", false}, TCase{"P", "Precalc/3pieces+pawns", false},
                           TCase{"Q", "tables/3pieces-pawns", true}, TCase{"P", "tables", true}}) {
        SCOPED_TRACE(std::string(c.m_pType) + " in " + c.m_pFolder);
        TTempDir dir;
        std::filesystem::create_directories(dir.Path() / c.m_pFolder);
        const std::string sFile = PosTypeToFileName(c.m_pType) + ".precalc";
        for (const std::string& s : {sFile, sFile + ".manifest"})
            std::filesystem::copy_file(made.Path() / "Precalc" / s, dir.Path() / c.m_pFolder / s);
        TGlobalRegisterMap map({dir.Path(), c.m_bAdditional ? dir.Path() / "tables" : std::filesystem::path()});
        std::string sWhy;
        const auto p = map.GetOrLoad(*KeyFromPosType(c.m_pType), &sWhy);
        ASSERT_TRUE(p) << sWhy;
        EXPECT_EQ(p->DataFile(), dir.Path() / c.m_pFolder / sFile);
        EXPECT_GT(p->LongestMateMoves(), 0);
    }
    // A sub-folder of another count of men is not looked in.
    TTempDir dir;
    std::filesystem::create_directories(dir.Path() / "Precalc/4pieces-pawns");
    for (const char* s : {"Q.precalc", "Q.precalc.manifest"})
        std::filesystem::copy_file(made.Path() / "Precalc" / s, dir.Path() / "Precalc/4pieces-pawns" / s);
    TGlobalRegisterMap map({dir.Path(), {}});
    EXPECT_FALSE(map.GetOrLoad(*KeyFromPosType("Q")));
}

}  // namespace
}  // namespace tarnwick::tables
