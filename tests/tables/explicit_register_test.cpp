// A register read under an explicit name (a path below the working directory): the name serves the
// packings whose suffix it ends with (the plain packing always), the others find no file; the
// values load whole from the packed copy or the plain file, and a damaged file is refused whole or
// read in full, never out of bounds (run under the asan-ubsan preset to see the latter).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tables/generator.h"
#include "tables/global_register.h"
#include "tables/lz4_files.h"
#include "tables/pos_type.h"
#include "tables/table_files.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::tables {
namespace {

using platform::test::TTempDir;

constexpr const char* kName = "CustomPrecalc/P_no_move.precalc.lz4";

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const std::vector<std::uint8_t>& a) { return {a.begin(), a.end()}; }

TEST(ExplicitRegister, NamesOfEachPacking) {
    const std::filesystem::path dir = "/w";
    EXPECT_EQ(ExplicitDataFilePath(dir, kName, TPacking::Plain), dir / kName);
    EXPECT_EQ(ExplicitDataFilePath(dir, kName, TPacking::Lz4), dir / kName);
    EXPECT_EQ(ExplicitDataFilePath(dir, kName, TPacking::PackedLzw), dir / (std::string(kName) + "_SKIPTHIS"));
    EXPECT_EQ(ExplicitDataFilePath(dir, kName, TPacking::PackedLz4), dir / (std::string(kName) + "_SKIPTHIS"));
    EXPECT_EQ(ExplicitDataFilePath(dir, "T.precalc", TPacking::Lz4), dir / "T.precalc_SKIPTHIS");
    EXPECT_EQ(ExplicitDataFilePath(dir, "T.precalc", TPacking::Plain), dir / "T.precalc");
}

class ExplicitRegisterFiles : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pDir = new TTempDir;
        TGlobalRegisterMap map({s_pDir->Path(), {}});
        ASSERT_TRUE(GeneratePrecalculatedData(map, "P", {}).m_bOk);
        s_aPlain = Bytes(platform::test::ReadFile(NewDataFilePath({s_pDir->Path(), {}}, "P", TPacking::Plain)));
    }
    static void TearDownTestSuite() {
        delete s_pDir;
        s_pDir = nullptr;
    }
    // Loads the bytes written under the name; on success every value must read.
    static bool Load(const std::filesystem::path& dir, const std::vector<std::uint8_t>& a, std::uint64_t* pSum = nullptr) {
        platform::test::WriteFile(dir / kName, Text(a));
        TGlobalRegister r(*KeyFromPosType("P"));
        std::string sError;
        if (!r.LoadExplicit(dir, kName, sError)) {
            EXPECT_FALSE(sError.empty());
            return false;
        }
        std::uint64_t nSum = 0;
        for (std::uint64_t i = 0; i < r.GetIndexCount(); ++i) nSum += r.StoredValue(i);
        if (pSum) *pSum = nSum;
        return true;
    }
    static inline TTempDir* s_pDir = nullptr;
    static inline std::vector<std::uint8_t> s_aPlain;
};

TEST_F(ExplicitRegisterFiles, PackedOrPlainUnderTheName) {
    const TTempDir dir;
    TGlobalRegister missing(*KeyFromPosType("P"));
    std::string sError;
    EXPECT_FALSE(missing.LoadExplicit(dir.Path(), kName, sError));
    EXPECT_FALSE(sError.empty());

    std::uint64_t nPlainSum = 0, nPackedSum = 0;
    ASSERT_TRUE(Load(dir.Path(), s_aPlain, &nPlainSum));
    EXPECT_GT(nPlainSum, 0u);
    std::filesystem::remove(dir / kName);
    ASSERT_TRUE(PackToLZ4eFile(s_aPlain, dir / kName));
    TGlobalRegister packed(*KeyFromPosType("P"));
    ASSERT_TRUE(packed.LoadExplicit(dir.Path(), kName, sError)) << sError;
    for (std::uint64_t i = 0; i < packed.GetIndexCount(); ++i) nPackedSum += packed.StoredValue(i);
    EXPECT_EQ(nPackedSum, nPlainSum);
    EXPECT_FALSE(packed.IsReadFromDisk());
    // A register of another material refuses the file.
    TGlobalRegister other(*KeyFromPosType("Q"));
    EXPECT_FALSE(other.LoadExplicit(dir.Path(), kName, sError));
}

TEST_F(ExplicitRegisterFiles, DamagedFilesAreRefusedWholeOrReadInFull) {
    const TTempDir dir;
    std::filesystem::create_directories((dir / kName).parent_path());
    ASSERT_TRUE(PackToLZ4eFile(s_aPlain, dir / kName));
    const std::vector<std::uint8_t> aPacked = Bytes(platform::test::ReadFile(dir / kName));
    ASSERT_GT(aPacked.size(), 64u);
    std::uint64_t nSum = 0;
    ASSERT_TRUE(Load(dir.Path(), aPacked, &nSum));
    EXPECT_GT(nSum, 0u);
    for (const std::size_t nCut : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(16), aPacked.size() / 2,
                                   aPacked.size() - 1})
        EXPECT_FALSE(Load(dir.Path(), std::vector<std::uint8_t>(aPacked.begin(), aPacked.begin() + std::ptrdiff_t(nCut))))
            << nCut;
    // Plain values one byte short, or with the wrong flag byte.
    EXPECT_FALSE(Load(dir.Path(), std::vector<std::uint8_t>(s_aPlain.begin(), s_aPlain.end() - 1)));
    std::vector<std::uint8_t> aFlag = s_aPlain;
    aFlag[0] ^= 0x40;
    EXPECT_FALSE(Load(dir.Path(), aFlag));
    // Flipped and replaced bytes all over the packed file, and random tails.
    std::mt19937 rng(19);
    const std::size_t nStep = std::max<std::size_t>(1, aPacked.size() / 97);
    for (std::size_t i = 0; i < aPacked.size(); i += nStep)
        for (const std::uint8_t ucMask : {0x01, 0x80, 0xFF}) {
            std::vector<std::uint8_t> a = aPacked;
            a[i] ^= ucMask;
            (void)Load(dir.Path(), a);
        }
    for (int n = 0; n < 20; ++n) {
        std::vector<std::uint8_t> a = aPacked;
        a.resize(a.size() + 1 + rng() % 64, std::uint8_t(rng()));
        (void)Load(dir.Path(), a);
    }
}

}  // namespace
}  // namespace tarnwick::tables
