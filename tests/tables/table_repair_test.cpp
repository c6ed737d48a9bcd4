// What the table files meet outside a clean run: a data file that changed size under its
// manifest, manifests that are no regular files or no manifests at all, a stop during the check,
// the copies a killed generation left missing, the path shown for tables made as successors,
// and tables whose equal men are ranked as one group.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tables/combination_index.h"
#include "tables/generator.h"
#include "tables/pos_type.h"
#include "tables/table_copies.h"
#include "tables/table_files.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::tables {
namespace {

using platform::test::TTempDir;

TGeneratorResult Generate(TGlobalRegisterMap& map, const std::string& sType, TTableCopies eCopies,
                          TContinuation eContinuation = TContinuation::Refuse) {
    TGeneratorOptions options;
    options.m_nThreads = 4;
    options.m_eCopies = eCopies;
    TGeneratorRunControl control;
    control.m_eContinuation = eContinuation;
    return GeneratePrecalculatedData(map, sType, options, control);
}

std::filesystem::path WithSuffix(std::filesystem::path path, const std::string& s) {
    path += s;
    return path;
}

// The verified table Q, made once; each test copies what it needs.
class TableRepair : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pDir = new TTempDir;
        TGlobalRegisterMap map({s_pDir->Path(), {}});
        ASSERT_TRUE(Generate(map, "Q", TTableCopies::Lz4AndPackedLzw).m_bOk);
    }
    static void TearDownTestSuite() {
        delete s_pDir;
        s_pDir = nullptr;
    }
    // The table Q with both copies and their manifests in a fresh folder; its data file.
    static std::filesystem::path PlaceQ(const TTempDir& dir) {
        std::filesystem::create_directories(dir / "Precalc");
        for (const auto& entry : std::filesystem::directory_iterator(s_pDir->Path() / "Precalc"))
            std::filesystem::copy_file(entry.path(), dir / "Precalc" / entry.path().filename());
        return dir / "Precalc" / "Q.precalc";
    }
    static TTempDir* s_pDir;
};
TTempDir* TableRepair::s_pDir = nullptr;

// A data file that grew to a terabyte (sparse) under its old manifest is refused by its size at
// once: hashing it would take the better part of an hour.
TEST_F(TableRepair, SizeIsComparedBeforeTheDigest) {
    TTempDir dir;
    const auto data = PlaceQ(dir);
    ASSERT_EQ(::truncate(data.c_str(), off_t(1) << 40), 0);
    std::string sError;
    EXPECT_FALSE(CheckManifest(data, "Q", 40960, sError));
    EXPECT_NE(sError.find("1099511627776 bytes where its manifest says 40960"), std::string::npos) << sError;
    const auto aListed = ListPrecalculatedData({dir.Path(), {}});
    bool bListed = false;
    for (const auto& t : aListed)
        if (t.m_dataFile == data) {
            bListed = true;
            EXPECT_FALSE(t.m_bVerified);
        }
    EXPECT_TRUE(bListed);
    TGlobalRegisterMap map({dir.Path(), {}});
    std::filesystem::remove(Lz4CopyOf(data));
    std::filesystem::remove(PackedLzwCopyOf(data));
    EXPECT_EQ(map.GetOrLoad(*KeyFromPosType("Q"), &sError), nullptr);
}

// Manifests that are no manifest: each refused with its name, none waited on or read without end.
TEST_F(TableRepair, ManifestReaderRefusesSpecialAndOversizedFiles) {
    struct TCase {
        const char* m_pName;
        std::function<void(const std::filesystem::path& manifest)> m_fnMake;
        const char* m_pWhy;
    };
    const TCase aCases[] = {
        {"a FIFO (open would wait for a writer)",
         [](const auto& m) { ASSERT_EQ(::mkfifo(m.c_str(), 0600), 0); }, "is no regular file"},
        {"a link to /dev/zero (endless)",
         [](const auto& m) { std::filesystem::create_symlink("/dev/zero", m); }, "is no regular file"},
        {"a folder", [](const auto& m) { std::filesystem::create_directory(m); }, "is no regular file"},
        {"a manifest padded beyond any manifest's size",
         [](const auto& m) {
             std::ifstream in(WithSuffix(s_pDir->Path() / "Precalc" / "Q.precalc", ".manifest"));
             std::string s{std::istreambuf_iterator<char>(in), {}};
             std::ofstream(m) << s << std::string(kMostManifestBytes, ' ');
         },
         "larger than 4096 bytes"},
    };
    for (const TCase& c : aCases) {
        SCOPED_TRACE(c.m_pName);
        TTempDir dir;
        const auto data = PlaceQ(dir);
        const auto manifest = ManifestPathOf(data);
        std::filesystem::remove(manifest);
        c.m_fnMake(manifest);
        std::string sError;
        EXPECT_FALSE(ReadManifest(data, sError));
        EXPECT_NE(sError.find(c.m_pWhy), std::string::npos) << sError;
        EXPECT_NE(sError.find(manifest.string()), std::string::npos) << sError;
        EXPECT_FALSE(CheckManifest(data, "Q", 40960, sError));
    }
    // A data file that is a FIFO under a good manifest is refused too, without waiting.
    TTempDir dir;
    const auto data = PlaceQ(dir);
    std::filesystem::remove(data);
    ASSERT_EQ(::mkfifo(data.c_str(), 0600), 0);
    std::string sError;
    EXPECT_FALSE(CheckManifest(data, "Q", 40960, sError));
    EXPECT_NE(sError.find("is no regular file"), std::string::npos) << sError;
}

// A stop asked while a file is checked against its manifest ends the check: the table is not
// used, and says why.
TEST_F(TableRepair, StopEndsTheCheckOfADataFile) {
    TTempDir dir;
    const auto data = PlaceQ(dir);
    SetLongReadStop([] { return true; });
    std::string sError;
    const bool bChecked = CheckManifest(data, "Q", 40960, sError);
    SetLongReadStop({});
    EXPECT_FALSE(bChecked);
    EXPECT_NE(sError.find("was stopped"), std::string::npos) << sError;
    EXPECT_TRUE(CheckManifest(data, "Q", 40960, sError)) << sError;
}

// A generation killed after the data file's manifest and before its copies were done: a rerun,
// --resume, --restart and verify each make the missing copies and remove the stale temporaries.
TEST_F(TableRepair, MissingCopiesAreRemadeAndStaleTemporariesRemoved) {
    enum class TWay { Rerun, Resume, Restart, Verify };
    for (const TWay eWay : {TWay::Rerun, TWay::Resume, TWay::Restart, TWay::Verify}) {
        SCOPED_TRACE(int(eWay));
        TTempDir dir;
        const auto data = PlaceQ(dir);
        // The .lz4 copy renamed into place but without its manifest, the packed copy never made,
        // and the temporary of a writer that no longer runs (no process has this number).
        std::filesystem::remove(ManifestPathOf(Lz4CopyOf(data)));
        std::filesystem::remove(ManifestPathOf(PackedLzwCopyOf(data)));
        std::filesystem::remove(PackedLzwCopyOf(data));
        const auto stale = WithSuffix(PackedLzwCopyOf(data), ".tmp99999999");
        std::ofstream(stale) << "half a copy";
        // Killed before its working files were removed, too (verify refuses a type whose
        // generation looks unfinished, so only the generate ways meet that).
        const auto levelFile = RunFilesOf({dir.Path(), {}}, "Q").m_levelFile;
        if (eWay != TWay::Verify) std::ofstream(levelFile, std::ios::binary).write("\x05\0\0\0", 4);
        TGlobalRegisterMap map({dir.Path(), {}});
        if (eWay == TWay::Verify) {
            TGeneratorOptions options;
            options.m_nThreads = 4;
            options.m_eCopies = TTableCopies::Lz4AndPackedLzw;
            const auto r = VerifyPrecalculatedData(map, "Q", options);
            ASSERT_TRUE(r.m_bOk) << r.m_sError;
        } else {
            const TContinuation e = eWay == TWay::Resume    ? TContinuation::Resume
                                    : eWay == TWay::Restart ? TContinuation::Restart
                                                            : TContinuation::Refuse;
            const auto r = Generate(map, "Q", TTableCopies::Lz4AndPackedLzw, e);
            ASSERT_TRUE(r.m_bOk) << r.m_sError;
        }
        for (const auto& copy : {Lz4CopyOf(data), PackedLzwCopyOf(data)}) {
            std::string sError;
            EXPECT_TRUE(CheckManifest(copy, "Q", 40960, sError)) << sError;
        }
        EXPECT_FALSE(std::filesystem::exists(stale));
        EXPECT_FALSE(std::filesystem::exists(levelFile));
    }
}

// Tables made as successors earlier in the same command are reported with their files.
TEST(TableResults, SuccessorMadeEarlierHasItsDataFile) {
    TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    ASSERT_TRUE(Generate(map, "P", TTableCopies::None).m_bOk);
    for (const char* p : {"B", "N"}) {
        const auto r = Generate(map, p, TTableCopies::None);
        ASSERT_TRUE(r.m_bOk) << r.m_sError;
        EXPECT_TRUE(r.m_asMade.empty());
        EXPECT_EQ(r.m_dataFile, dir / "Precalc" / (std::string(p) + ".precalc"));
    }
}

// Equal men of six or more are ranked as one group only where a run of equal letters exists.
TEST(CombinationTables, LayoutAndLoadFollowTheFlagByte) {
    struct TRow {
        const char* m_pType;
        bool m_bMapped;
    };
    for (const TRow& row : {TRow{"QQqr", true}, TRow{"PPPP", true}, TRow{"QRqr", false}, TRow{"RRr", false}}) {
        SCOPED_TRACE(row.m_pType);
        EXPECT_EQ(TIndexLayout::CanUseCombinationMapping(row.m_pType), row.m_bMapped);
        EXPECT_EQ(TIndexLayout::Create(row.m_pType, true)->UsesCombinationMapping(), row.m_bMapped);
    }

    TTempDir dir;
    auto fnSparse = [&](const std::string& sName, std::uint64_t nBytes, std::uint8_t ucFlag) {
        const auto path = dir / sName;
        std::ofstream(path, std::ios::binary).put(char(ucFlag));
        EXPECT_EQ(::truncate(path.c_str(), off_t(nBytes)), 0);
        return path;
    };
    TLoadPolicy disk;
    disk.m_bForceDisk = true;
    // Four White pawns ranked as one group: C(48, 4) x 32 x 64 values; a stored value at the
    // index of a position is read back through that position.
    const std::uint64_t nMapped = Binomial(48, 4) * 2048;
    const auto pppp = fnSparse("PPPP.precalc", nMapped, kFlagPawn48 | kFlagCombination);
    const auto oLayout = TIndexLayout::Create("PPPP", true);
    std::array<std::uint8_t, 64> aBoard{};
    aBoard.fill(EMPTY);
    for (int sq : {12, 9, 30, 15}) aBoard[std::size_t(sq)] = WHITE_PAWN;
    aBoard[1] = WHITE_KING;
    aBoard[60] = BLACK_KING;
    const std::uint64_t nIndex = oLayout->Encode(aBoard.data(), 1, 60);
    {
        std::fstream f(pppp, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(std::streamoff(nIndex));
        f.put(char(7));
    }
    TGlobalRegister reg(*KeyFromPosType("PPPP"));
    std::string sError;
    ASSERT_TRUE(reg.LoadFile(pppp, disk, sError)) << sError;
    EXPECT_TRUE(reg.Layout().UsesCombinationMapping());
    EXPECT_EQ(reg.GetIndexCount(), nMapped);
    EXPECT_EQ(reg.StoredValue(nIndex), 7);
    EXPECT_EQ(reg.LongestMate(), 7);

    // Bit 1 on a type without equal men is refused by name; on a type of five men or fewer it
    // means nothing (no such table is ranked).
    const auto qrqr = fnSparse("QRqr.precalc", 10 * (1ull << 30), kFlagPawn48 | kFlagCombination);
    TGlobalRegister refused(*KeyFromPosType("QRqr"));
    EXPECT_FALSE(refused.LoadFile(qrqr, disk, sError));
    EXPECT_NE(sError.find(qrqr.string()), std::string::npos) << sError;
    EXPECT_NE(sError.find("no equal men"), std::string::npos) << sError;
    const auto q = fnSparse("Q.precalc", 40960, kFlagPawn48 | kFlagCombination);
    TGlobalRegister small(*KeyFromPosType("Q"));
    EXPECT_TRUE(small.LoadFile(q, disk, sError)) << sError;
    EXPECT_FALSE(small.Layout().UsesCombinationMapping());
}

}  // namespace
}  // namespace tarnwick::tables
