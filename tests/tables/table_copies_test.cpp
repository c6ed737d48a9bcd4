// The random-access copies written after a generation, every way the loader reads a table
// (in memory, packed, from disk), the memory budget of the map of loaded registers, and a
// generation whose successor tables are all read from disk.
#include "tables/table_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "tables/generator.h"
#include "tables/lz4_files.h"
#include "tables/pos_type.h"
#include "tables/table_files.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::tables {
namespace {

using platform::test::TTempDir;

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& a) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
}

TGeneratorResult GenerateWith(TGlobalRegisterMap& map, const std::string& sType, TTableCopies eCopies) {
    TGeneratorOptions options;
    options.m_nThreads = 4;
    options.m_eCopies = eCopies;
    return GeneratePrecalculatedData(map, sType, options);
}

// One generation of P (and its successors) with both copies, shared by the tests below.
class TableCopies : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pDir = new TTempDir;
        TGlobalRegisterMap map({s_pDir->Path(), {}});
        const auto result = GenerateWith(map, "P", TTableCopies::Lz4AndPackedLzw);
        ASSERT_TRUE(result.m_bOk) << result.m_sError;
    }
    static void TearDownTestSuite() {
        delete s_pDir;
        s_pDir = nullptr;
    }
    static std::filesystem::path Data() { return s_pDir->Path() / "Precalc" / "P.precalc"; }
    // A folder holding only the given files of P (each with its manifest).
    static void CopyInto(const TTempDir& dir, std::initializer_list<std::filesystem::path> files) {
        std::filesystem::create_directories(dir.Path() / "Precalc");
        for (const auto& file : files) {
            std::filesystem::copy_file(file, dir.Path() / "Precalc" / file.filename());
            std::filesystem::copy_file(ManifestPathOf(file), dir.Path() / "Precalc" / ManifestPathOf(file).filename());
        }
    }
    static TTempDir* s_pDir;
};
TTempDir* TableCopies::s_pDir = nullptr;

TEST_F(TableCopies, EveryFileAndEveryWayOfReadingGivesTheDataFilesValues) {
    const auto aPlain = ReadAll(Data());
    ASSERT_GT(aPlain.size(), 1000u);
    const std::uint64_t nKey = *KeyFromPosType("P");
    std::uint16_t nLongest = 0;
    for (std::size_t i = 1; i < aPlain.size(); ++i)
        if (aPlain[i] != kUnknownValue) nLongest = std::max<std::uint16_t>(nLongest, aPlain[i]);
    ASSERT_GT(nLongest, 1);

    TLoadPolicy memory, disk, unpacked, smallRoom;
    disk.m_bForceDisk = true;
    unpacked.m_nUseDataPackedForRandomAccess = 1;
    smallRoom.m_nRoomBytes = 1000;
    const struct {
        const char* m_pName;
        std::filesystem::path m_file;
        TLoadPolicy m_policy;
        bool m_bFromDisk;
    } aCases[] = {
        {"lz4 copy unpacked", Lz4CopyOf(Data()), memory, false},
        {"packed copy in memory", PackedLzwCopyOf(Data()), memory, false},
        {"packed copy read from its file", PackedLzwCopyOf(Data()), disk, true},
        {"packed copy too large for the room", PackedLzwCopyOf(Data()), smallRoom, true},
        {"packed copy unpacked into memory", PackedLzwCopyOf(Data()), unpacked, false},
        {"plain file in memory", Data(), memory, false},
        {"plain file read in place", Data(), disk, true},
        {"plain file too large for the room", Data(), smallRoom, true},
    };
    for (const auto& c : aCases) {
        TTempDir dir;
        CopyInto(dir, {c.m_file});
        TGlobalRegister reg(nKey);
        std::string sError;
        ASSERT_TRUE(reg.Load({dir.Path(), {}}, true, c.m_policy, sError)) << c.m_pName << ": " << sError;
        EXPECT_EQ(reg.DataFile().filename(), c.m_file.filename()) << c.m_pName;
        EXPECT_EQ(reg.IsReadFromDisk(), c.m_bFromDisk) << c.m_pName;
        EXPECT_EQ(reg.LongestMateMoves(), nLongest) << c.m_pName;
        std::uint64_t nWrong = 0;
        for (std::uint64_t i = 0; i < aPlain.size(); ++i)
            nWrong += reg.StoredValue(i) != aPlain[i];
        EXPECT_EQ(nWrong, 0u) << c.m_pName;
        EXPECT_EQ(reg.StoredValue(aPlain.size()), kUnknownValue) << c.m_pName;
        if (c.m_bFromDisk) {
            EXPECT_LT(reg.GetMemorySize(), aPlain.size()) << c.m_pName;
        }
    }

    // With every file there: the .lz4 copy in memory, the plain file read in place from disk.
    TGlobalRegister inMemory(nKey), fromDisk(nKey);
    std::string sError;
    ASSERT_TRUE(inMemory.Load({s_pDir->Path(), {}}, true, memory, sError)) << sError;
    EXPECT_EQ(inMemory.DataFile(), Lz4CopyOf(Data()));
    ASSERT_TRUE(fromDisk.Load({s_pDir->Path(), {}}, true, disk, sError)) << sError;
    EXPECT_EQ(fromDisk.DataFile(), Data());
}

// Ctrl and Shift held while a ".lz4" copy is unpacked into memory: its values are written
// beside it as "<copy>.unpacked", the plain data file's bytes; without the keys, or for another
// packing, nothing is written. The copy written is read by nothing: the next load takes the .lz4.
TEST_F(TableCopies, HeldKeysWriteTheLz4CopysValuesBesideIt) {
    const std::uint64_t nKey = *KeyFromPosType("P");
    const auto aPlain = ReadAll(Data());
    const struct {
        const char* m_pName;
        std::filesystem::path m_file;
        bool m_bHeld;
        bool m_bWritten;
    } aCases[] = {
        {"lz4 copy, keys held", Lz4CopyOf(Data()), true, true},
        {"lz4 copy, keys not held", Lz4CopyOf(Data()), false, false},
        {"packed copy, keys held", PackedLzwCopyOf(Data()), true, false},
    };
    for (const auto& c : aCases) {
        TTempDir dir;
        CopyInto(dir, {c.m_file});
        const auto placed = dir.Path() / "Precalc" / c.m_file.filename();
        SetUnpackedCopyKeysHeld(c.m_bHeld);
        TGlobalRegister reg(nKey);
        std::string sError;
        TLoadPolicy unpacked;
        unpacked.m_nUseDataPackedForRandomAccess = 1;
        const bool bLoaded = reg.Load({dir.Path(), {}}, true, unpacked, sError);
        SetUnpackedCopyKeysHeld(false);
        ASSERT_TRUE(bLoaded) << c.m_pName << ": " << sError;
        EXPECT_EQ(reg.DataFile(), placed) << c.m_pName;
        const auto copy = UnpackedCopyOf(placed);
        EXPECT_EQ(copy.filename().string(), placed.filename().string() + ".unpacked");
        ASSERT_EQ(std::filesystem::exists(copy), c.m_bWritten) << c.m_pName;
        if (c.m_bWritten) {
            EXPECT_EQ(ReadAll(copy), aPlain) << c.m_pName;
        }
        // Only the copy itself and no temporary is left beside the file loaded.
        std::size_t nFiles = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "Precalc")) nFiles += entry.is_regular_file();
        EXPECT_EQ(nFiles, c.m_bWritten ? 3u : 2u) << c.m_pName;
        TGlobalRegister again(nKey);
        ASSERT_TRUE(again.Load({dir.Path(), {}}, true, unpacked, sError)) << sError;
        EXPECT_EQ(again.DataFile(), placed) << c.m_pName;
    }
}

TEST_F(TableCopies, DamagedCopiesAreNeverRead) {
    const std::uint64_t nKey = *KeyFromPosType("P");
    for (const auto& copy : {Lz4CopyOf(Data()), PackedLzwCopyOf(Data())}) {
        TTempDir dir;
        CopyInto(dir, {copy});
        const auto placed = dir.Path() / "Precalc" / copy.filename();
        auto a = ReadAll(placed);
        // The last third of the file (the packed values, past every header) turned to ones.
        for (std::size_t i = a.size() * 2 / 3; i < a.size(); ++i) a[i] = 0xFF;
        WriteAll(placed, a);
        std::string sError;
        TGlobalRegister vouched(nKey);
        EXPECT_FALSE(vouched.Load({dir.Path(), {}}, true, sError)) << copy;
        EXPECT_NE(sError.find(copy.filename().string()), std::string::npos) << sError;
        // Without the manifest's word the copy is decoded whole before any value is read.
        TGlobalRegister unvouched(nKey);
        sError.clear();
        EXPECT_FALSE(unvouched.Load({dir.Path(), {}}, false, sError)) << copy;
        EXPECT_NE(sError.find(copy.filename().string()), std::string::npos) << sError;
    }
}

// A file read in place that another program rewrites in place (same name, same size) under the
// reader: no value of the new bytes is handed out; the register reads as unknown from the first
// changed block on, and the file is named once.
TEST_F(TableCopies, AFileChangedInPlaceUnderItsReaderGivesNoValueOfIt) {
    const std::uint64_t nKey = *KeyFromPosType("P");
    const std::vector<std::uint8_t> aPlain = ReadAll(Data());
    TLoadPolicy disk;
    disk.m_bForceDisk = true;
    (void)TakeTableNotices();
    for (const auto& file : {Data(), PackedLzwCopyOf(Data())}) {
        SCOPED_TRACE(file.filename().string());
        TTempDir dir;
        CopyInto(dir, {file});
        const auto placed = dir.Path() / "Precalc" / file.filename();
        TGlobalRegister reg(nKey);
        std::string sError;
        ASSERT_TRUE(reg.Load({dir.Path(), {}}, true, disk, sError)) << sError;
        ASSERT_TRUE(reg.IsReadFromDisk());
        EXPECT_EQ(reg.StoredValue(aPlain.size() / 2), aPlain[aPlain.size() / 2]);
        // Every byte after the first kilobyte set to 1 through the same inode: in the plain file
        // each position would read as a mate in one.
        std::vector<std::uint8_t> a = ReadAll(placed);
        std::fill(a.begin() + 1024, a.end(), std::uint8_t(1));
        {
            std::fstream out(placed, std::ios::in | std::ios::out | std::ios::binary);
            out.write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
        }
        std::uint64_t nOther = 0, nUnknown = 0;
        for (std::uint64_t i = 0; i < aPlain.size(); ++i) {
            const std::uint8_t v = reg.StoredValue(i);
            if (v == kUnknownValue) ++nUnknown;
            else nOther += v != aPlain[i];
        }
        EXPECT_EQ(nOther, 0u);
        EXPECT_GT(nUnknown, std::count(aPlain.begin(), aPlain.end(), kUnknownValue));
        EXPECT_TRUE(reg.HasChangedOnDisk());
        // Dropped: even the bytes that did not change are no longer read.
        EXPECT_EQ(reg.StoredValue(1), kUnknownValue);
        const std::vector<std::string> vNotes = TakeTableNotices();
        ASSERT_EQ(vNotes.size(), 1u);
        EXPECT_NE(vNotes[0].find(placed.string()), std::string::npos) << vNotes[0];

        // Cut short in place instead: the values past the cut are not read, and the register is
        // dropped as well.
        TTempDir cutDir;
        CopyInto(cutDir, {file});
        const auto cutFile = cutDir.Path() / "Precalc" / file.filename();
        TGlobalRegister cut(nKey);
        ASSERT_TRUE(cut.Load({cutDir.Path(), {}}, true, disk, sError)) << sError;
        std::filesystem::resize_file(cutFile, std::filesystem::file_size(cutFile) / 2);
        for (std::uint64_t i = 0; i < aPlain.size(); ++i) {
            const std::uint8_t v = cut.StoredValue(i);
            if (v != kUnknownValue) {
                EXPECT_EQ(v, aPlain[i]) << i;
            }
        }
        EXPECT_TRUE(cut.HasChangedOnDisk());
        EXPECT_EQ(TakeTableNotices().size(), 1u);
    }
}

TEST_F(TableCopies, ATableMadeAgainTakesNoOlderCopyAlong) {
    TTempDir dir;
    CopyInto(dir, {Lz4CopyOf(Data()), PackedLzwCopyOf(Data())});
    // The same table made anew without copies: the older copies and their manifests go.
    TGlobalRegisterMap map({dir.Path(), {}});
    for (const char* p : {"Q", "R", "B", "N"}) ASSERT_TRUE(GenerateWith(map, p, TTableCopies::None).m_bOk);
    TGeneratorOptions options;
    options.m_nThreads = 2;
    const auto made = dir.Path() / "Precalc" / "P.precalc";
    std::filesystem::remove(ManifestPathOf(made.string() + ".lz4"));  // not loadable: the run makes P
    std::filesystem::remove(ManifestPathOf(made.string() + ".packed.lzw"));
    std::ofstream(ManifestPathOf(made.string() + ".lz4")) << "stale";
    const auto result = GeneratePrecalculatedData(map, "P", options);
    ASSERT_TRUE(result.m_bOk) << result.m_sError;
    EXPECT_EQ(ReadAll(made), ReadAll(Data()));
    for (const char* pSuffix : {".lz4", ".packed.lzw", ".lz4.manifest", ".packed.lzw.manifest"})
        EXPECT_FALSE(std::filesystem::exists(made.string() + pSuffix)) << pSuffix;
}

// A plain file changed since it was made (its manifest no longer holds), beside a sound copy
// that a load reads instead: a generation makes the plain file again, so that the table it names
// is the one it made, and the copy still agrees.
TEST_F(TableCopies, AGenerationMakesADamagedPlainFileAgainThoughItsCopyServes) {
    TTempDir dir;
    CopyInto(dir, {Data(), Lz4CopyOf(Data())});
    const auto made = dir.Path() / "Precalc" / "P.precalc";
    std::vector<std::uint8_t> a = ReadAll(made);
    const std::vector<std::uint8_t> original = a;
    const auto it = std::find_if(a.begin() + 1, a.end(), [](std::uint8_t n) { return n >= 2 && n < 200; });
    ASSERT_NE(it, a.end());
    *it = std::uint8_t(*it + 1);
    WriteAll(made, a);
    TGlobalRegisterMap map({dir.Path(), {}});
    for (const char* p : {"Q", "R", "B", "N"}) ASSERT_TRUE(GenerateWith(map, p, TTableCopies::None).m_bOk);
    const auto result = GenerateWith(map, "P", TTableCopies::Lz4);
    ASSERT_TRUE(result.m_bOk) << result.m_sError;
    EXPECT_EQ(result.m_dataFile, made);
    EXPECT_EQ(ReadAll(made), original);
    std::string sWhy;
    EXPECT_TRUE(CheckPlainTableManifest(made, "P", sWhy)) << sWhy;
    EXPECT_TRUE(CheckPlainTableManifest(Lz4CopyOf(made), "P", sWhy)) << sWhy;
}

// The mirror case: a sound plain file beside a copy changed since it was made. The generation
// finds the table finished, and makes the copy again from the plain file, and says which.
TEST_F(TableCopies, AGenerationMakesADamagedCopyAgainFromItsSoundPlainFile) {
    const auto data = s_pDir->Path() / "Precalc" / "Q.precalc";
    TTempDir dir;
    CopyInto(dir, {data, Lz4CopyOf(data)});
    const auto made = dir.Path() / "Precalc" / "Q.precalc";
    const auto copy = Lz4CopyOf(made);
    std::vector<std::uint8_t> a = ReadAll(copy);
    const std::vector<std::uint8_t> original = a;
    ASSERT_GT(a.size(), 64u);
    a[a.size() / 2] ^= 0x10;
    WriteAll(copy, a);
    TGlobalRegisterMap map({dir.Path(), {}});
    const auto result = GenerateWith(map, "Q", TTableCopies::Lz4);
    ASSERT_TRUE(result.m_bOk) << result.m_sError;
    EXPECT_EQ(result.m_dataFile, made);
    EXPECT_EQ(result.m_aRemadeCopies, std::vector<std::filesystem::path>{copy});
    std::string sWhy;
    EXPECT_TRUE(CheckPlainTableManifest(copy, "Q", sWhy)) << sWhy;
    EXPECT_EQ(ReadAll(copy), original);
    // A second generation finds nothing wrong and says nothing.
    TGlobalRegisterMap again({dir.Path(), {}});
    EXPECT_TRUE(GenerateWith(again, "Q", TTableCopies::Lz4).m_aRemadeCopies.empty());
}

// Verification takes each file of the type whose manifest fails, and refuses a copy whose
// values are wrong even when its packing is sound.
// Every file a load may read is checked, whether its manifest holds or not.
TEST_F(TableCopies, VerificationTakesEveryFileALoadMayRead) {
    // The queen's table (no successor tables needed) and its copies.
    const auto data = s_pDir->Path() / "Precalc" / "Q.precalc";
    TTempDir dir;
    CopyInto(dir, {data, Lz4CopyOf(data), PackedLzwCopyOf(data)});
    const auto placed = [&](const std::filesystem::path& f) { return dir.Path() / "Precalc" / f.filename(); };
    std::filesystem::remove(ManifestPathOf(placed(data)));
    std::filesystem::remove(ManifestPathOf(placed(PackedLzwCopyOf(data))));
    TGeneratorOptions options;
    options.m_nThreads = 4;
    {
        TGlobalRegisterMap map({dir.Path(), {}});
        const auto result = VerifyPrecalculatedData(map, "Q", options);
        ASSERT_TRUE(result.m_bOk) << result.m_sError;
        EXPECT_EQ(result.m_aVerified, (std::vector<std::filesystem::path>{placed(data), placed(Lz4CopyOf(data)),
                                                                          placed(PackedLzwCopyOf(data))}));
    }
    const std::uint64_t nCount = ReadAll(data).size();
    for (const auto& f : {data, Lz4CopyOf(data), PackedLzwCopyOf(data)}) {
        std::string sError;
        EXPECT_TRUE(CheckManifest(placed(f), "Q", nCount, sError)) << sError;
    }

    // An .lz4 copy of values with one mate made shorter: packed soundly, refused by its values.
    auto aWrong = ReadAll(data);
    std::size_t nAt = 1;
    while (nAt < aWrong.size() && aWrong[nAt] < 3) ++nAt;
    ASSERT_LT(nAt, aWrong.size());
    --aWrong[nAt];
    std::filesystem::remove(placed(Lz4CopyOf(data)));
    ASSERT_TRUE(PackToLZ4eFile(aWrong, placed(Lz4CopyOf(data))));
    TGlobalRegisterMap map({dir.Path(), {}});
    const auto result = VerifyPrecalculatedData(map, "Q", options);
    EXPECT_FALSE(result.m_bOk);
    EXPECT_NE(result.m_sError.find("Q.precalc.lz4"), std::string::npos) << result.m_sError;
    std::string sError;
    EXPECT_FALSE(CheckManifest(placed(Lz4CopyOf(data)), "Q", nCount, sError));
}

// Loaded registers within a budget: those nobody holds go, least recently handed out first;
// a register that finds no room is read from disk.
TEST(RegisterMapBudget, UnloadsTheLeastRecentlyUsedUnheldRegistersThenReadsFromDisk) {
    TTempDir dir;
    {
        TGlobalRegisterMap map({dir.Path(), {}});
        for (const char* p : {"Q", "R", "B"}) ASSERT_TRUE(GenerateWith(map, p, TTableCopies::None).m_bOk);
    }
    const std::uint64_t nQ = *KeyFromPosType("Q"), nR = *KeyFromPosType("R"), nB = *KeyFromPosType("B");
    const std::uint64_t nSize = std::filesystem::file_size(dir.Path() / "Precalc" / "Q.precalc");
    auto fnTypes = [](TGlobalRegisterMap& map) {
        std::string s;
        for (const auto& r : map.DescribeLoaded()) s += r.m_sType + (r.m_nHolders ? "*" : "") + " ";
        return s;
    };
    TGlobalRegisterMap map({dir.Path(), {}});
    map.SetMemoryBudget(2 * nSize + nSize / 2);
    ASSERT_TRUE(map.GetOrLoad(nQ));
    ASSERT_TRUE(map.GetOrLoad(nR));
    ASSERT_TRUE(map.GetOrLoad(nQ));  // Q used again: R is now the least recently used
    EXPECT_EQ(map.GetMemoryUsage(), 2 * nSize);
    auto pB = map.GetOrLoad(nB);
    ASSERT_TRUE(pB);
    EXPECT_FALSE(pB->IsReadFromDisk());
    EXPECT_EQ(fnTypes(map), "B* Q ");

    // Held registers stay: with B and Q held there is no room, and R is read from disk.
    auto pQ = map.GetOrLoad(nQ);
    auto pR = map.GetOrLoad(nR);
    ASSERT_TRUE(pR);
    EXPECT_TRUE(pR->IsReadFromDisk());
    EXPECT_EQ(fnTypes(map), "B* Q* R* ");
    EXPECT_LE(map.GetMemoryUsage(), map.MemoryBudget());
    const auto aR = ReadAll(dir.Path() / "Precalc" / "R.precalc");
    std::uint64_t nWrong = 0;
    for (std::uint64_t i = 0; i < aR.size(); ++i) nWrong += pR->StoredValue(i) != aR[i];
    EXPECT_EQ(nWrong, 0u);

    // A register the map dropped stays whole for its holder.
    pB.reset();
    pR.reset();
    EXPECT_EQ(map.UnloadUnused(), 2u);
    EXPECT_EQ(fnTypes(map), "Q* ");
    EXPECT_EQ(pQ->StoredValue(0), ReadAll(dir.Path() / "Precalc" / "Q.precalc")[0]);
}

// Threads loading, reading and dropping tables under a budget that holds two and a half of them:
// every value read is the file's, whether its register stayed, was unloaded under a holder, or
// was read from disk.
TEST_F(TableCopies, ThreadsShareTheBudgetWithoutLosingAValue) {
    TTempDir dir;
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> aTables;
    for (const char* p : {"Q", "R", "B", "N"}) {
        const auto data = s_pDir->Path() / "Precalc" / (std::string(p) + ".precalc");
        CopyInto(dir, {data});
        aTables.emplace_back(*KeyFromPosType(p), ReadAll(data));
    }
    TGlobalRegisterMap map({dir.Path(), {}});
    map.SetMemoryBudget(aTables[0].second.size() * 5 / 2);
    std::atomic<std::uint64_t> nWrong{0}, nMissing{0};
    std::vector<std::thread> aThreads;
    for (unsigned t = 0; t < 4; ++t)
        aThreads.emplace_back([&, t] {
            std::uint64_t x = 0x9E3779B97F4A7C15ull * (t + 1);
            for (int n = 0; n < 150; ++n) {
                x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                const auto& [nKey, aBytes] = aTables[x % aTables.size()];
                TSearchAdmission admission;
                admission.m_nPlies = 99;
                auto p = n % 2 ? map.GetOrLoad(nKey) : map.GetOrLoadForSearch(nKey, admission);
                if (!p) {
                    ++nMissing;
                    continue;
                }
                for (std::uint64_t i = x % 61; i < aBytes.size(); i += 61) nWrong += p->StoredValue(i) != aBytes[i];
            }
        });
    for (auto& th : aThreads) th.join();
    EXPECT_EQ(nWrong.load(), 0u);
    EXPECT_EQ(nMissing.load(), 0u);
    EXPECT_LE(map.GetMemoryUsage(), map.MemoryBudget());
}

// A generation whose successor tables are all read from disk writes the same file.
TEST(RegisterMapBudget, GenerationWithTablesReadFromDiskWritesTheSameFile) {
    TTempDir inMemory, fromDisk;
    {
        TGlobalRegisterMap mapMemory({inMemory.Path(), {}});
        ASSERT_TRUE(GenerateWith(mapMemory, "P", TTableCopies::None).m_bOk);
        TGlobalRegisterMap mapSuccessors({fromDisk.Path(), {}});
        for (const char* p : {"Q", "R", "B", "N"})
            ASSERT_TRUE(GenerateWith(mapSuccessors, p, TTableCopies::Lz4AndPackedLzw).m_bOk);
    }
    TGlobalRegisterMap mapDisk({fromDisk.Path(), {}});
    mapDisk.SetMemoryBudget(1, true);
    const auto result = GenerateWith(mapDisk, "P", TTableCopies::None);
    ASSERT_TRUE(result.m_bOk) << result.m_sError;
    EXPECT_EQ(result.m_asMade, std::vector<std::string>{"P"});
    for (const auto& r : mapDisk.DescribeLoaded())
        if (r.m_sType != "P") {
            EXPECT_LT(r.m_nBytes, 4096u) << r.m_sType;  // read from disk
        }
    EXPECT_EQ(ReadAll(inMemory.Path() / "Precalc" / "P.precalc"), ReadAll(fromDisk.Path() / "Precalc" / "P.precalc"));
}

}  // namespace
}  // namespace tarnwick::tables
