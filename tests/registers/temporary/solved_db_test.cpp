#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>
#include <vector>
#include <stdexcept>

#include "registers/temporary/chessboard_register.h"
#include "registers/temporary/file_checksum.h"
#include "register_test_support.h"

namespace tarnwick {
namespace {

using test::MakeBoard;

std::size_t EntryCount(const TChessboardRegister<bool>& reg) {
    std::size_t n = 0;
    for (const auto& [nMoves, inner] : reg.Entries()) n += inner.size();
    return n;
}

class SolvedDb : public ::testing::Test {
protected:
    void SetUp() override {
        reg.SetFileNames(dir.Path() / "a.cspdb", dir.Path() / "a.cpdb");
    }
    test::TTempDir dir{"solveddb"};
    TChessboardRegister<bool> reg;
    TBoard64 b = MakeBoard(4, 60, {{27, 0x4C}});
    TBoard64 c = MakeBoard(0, 63, {{9, 0x88}});
};

TEST_F(SolvedDb, WhiteResultsAnswerForLongerMatesAndShorterNoMates) {
    reg.Insert(5, b, true, nullptr, false);
    EXPECT_EQ(reg.Find(7, b), 1);
    EXPECT_EQ(reg.Find(5, b), 1);
    EXPECT_EQ(reg.Find(3, b), 254);
    reg.Insert(9, b, true, nullptr, false);  // already known
    EXPECT_EQ(EntryCount(reg), 1u);
    EXPECT_EQ(reg.ElementsIn(), 1u);

    reg.Insert(5, c, false, nullptr, false);
    reg.Insert(7, c, false, nullptr, false);  // supersedes the no-mate of 5
    EXPECT_EQ(EntryCount(reg), 2u);
    EXPECT_EQ(reg.Entries().count(5), 1u);
    EXPECT_EQ(reg.Entries().at(5).size(), 1u);  // only b remains under 5
    EXPECT_EQ(reg.Find(3, c), 0);
    EXPECT_EQ(reg.Find(9, c), 254);
}

TEST_F(SolvedDb, ContradictionThrowsTheIncoherenceText) {
    reg.Insert(3, b, true, nullptr, false);
    try {
        reg.Insert(5, b, false, nullptr, false);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Incoherent information in TChessboardRegister::Insert()");
    }
    TChessboardRegister<bool>::SetLanguage(TUiLanguage::Polish);
    reg.InsertDefence(4, c, true, nullptr, false);
    EXPECT_THROW(
        {
            try {
                reg.InsertDefence(2, c, false, nullptr, false);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Sprzeczna informacja w TChessboardRegister::InsertDefence()");
                throw;
            }
        },
        std::runtime_error);
    TChessboardRegister<bool>::SetLanguage(TUiLanguage::English);
}

TEST_F(SolvedDb, DefenceResults) {
    std::uint32_t nParam = 77;
    reg.InsertDefence(6, b, true, &nParam, false);
    for (std::uint16_t n : {2, 4, 6}) EXPECT_EQ(reg.FindDefence(n, b), 1) << n;
    EXPECT_EQ(reg.FindDefence(8, b), 254);
    std::uint32_t nRead = 0;
    EXPECT_EQ(reg.FindDefence(4, b, &nRead), 1);
    EXPECT_EQ(nRead, 77u);
    reg.InsertDefence(4, c, false, nullptr, false);
    for (std::uint16_t n : {4, 6, 8}) EXPECT_EQ(reg.FindDefence(n, c), 0) << n;
    EXPECT_EQ(reg.FindDefence(2, c), 254);
    EXPECT_EQ(reg.ElementsIn(), 0u);  // defence entries are not counted
    EXPECT_EQ(reg.Find(5, b), 254);  // White and Black results stay apart
}

TEST_F(SolvedDb, RoundTripKeepsEveryRecordBeyondTheOldCap) {
    const auto aBoards = test::DistinctBoards(14'000, 41);
    for (std::size_t i = 0; i < aBoards.size(); ++i) {
        const std::uint32_t nParam = static_cast<std::uint32_t>(i);
        if (i % 5 == 0) reg.InsertDefence(static_cast<std::uint16_t>(2 + 2 * (i % 3)), aBoards[i], i % 2 == 0, &nParam, false);
        else reg.Insert(static_cast<std::uint16_t>(5 + 2 * (i % 3)), aBoards[i], i % 2 == 0, &nParam, false);
    }
    ASSERT_EQ(EntryCount(reg), 14'000u);
    ASSERT_TRUE(reg.SaveSolvedProblemsDB());
    EXPECT_EQ(std::filesystem::file_size(reg.SolvedFile()), 14'001u * 76);  // and the check record
    ASSERT_TRUE(reg.SaveSolvedProblemsDB());  // a second save keeps the first as backup
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "a.cspdb.BAK"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "a.cspdb.tmp"));

    TChessboardRegister<bool> loaded;
    loaded.SetFileNames(reg.SolvedFile(), reg.FoundSolutionFile());
    ASSERT_TRUE(loaded.LoadSolvedProblemsDB());
    EXPECT_TRUE(loaded.SolvedFileChecked());
    EXPECT_EQ(EntryCount(loaded), 14'000u);
    for (const auto& [n, inner] : reg.Entries()) {
        for (const auto& [key, info] : inner) {
            const auto& other = loaded.Entries().at(n).at(key);
            EXPECT_EQ(other.m_bResult, info.m_bResult);
            EXPECT_EQ(other.m_nParam, info.m_nParam);
        }
    }
}

TEST_F(SolvedDb, RecordLayoutAndRefusedFiles) {
    const std::uint32_t nParam = 0x01020304;
    reg.Insert(7, b, true, &nParam, true);  // bSave: on disk at once
    std::ifstream in(reg.SolvedFile(), std::ios::binary);
    std::vector<std::uint8_t> a((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_EQ(a.size(), 2 * 76u);
    EXPECT_TRUE(std::equal(b.begin(), b.end(), a.begin()));
    EXPECT_EQ((std::vector<std::uint8_t>(a.begin() + 64, a.begin() + 76)),
              (std::vector<std::uint8_t>{7, 0, 0xDF, 0x03, 0x04, 0x03, 0x02, 0x01, 1, 0, 0, 0}));
    // The check record: kings on a1 and b1, n 1, 991, the CRC-32 of the record before, "TW1".
    EXPECT_EQ(a[76], 0x41);
    EXPECT_EQ(a[77], 0x81);
    const std::uint32_t nCrc = Crc32(std::span(a.data(), 76));
    EXPECT_EQ((std::vector<std::uint8_t>(a.begin() + 76 + 64, a.end())),
              (std::vector<std::uint8_t>{1, 0, 0xDF, 0x03, std::uint8_t(nCrc), std::uint8_t(nCrc >> 8),
                                         std::uint8_t(nCrc >> 16), std::uint8_t(nCrc >> 24), 0, 'T', 'W', '1'}));
    a.resize(76);  // the record alone: a file of an older version

    struct TRow {
        const char* m_pName;
        std::vector<std::uint8_t> m_aBytes;
    };
    std::vector<std::uint8_t> aTwoRecords = a;
    aTwoRecords.insert(aTwoRecords.end(), a.begin(), a.end());
    std::copy(c.begin(), c.end(), aTwoRecords.begin() + 76);
    std::vector<std::uint8_t> aTruncated = aTwoRecords;
    aTruncated.resize(aTruncated.size() - 5);
    std::vector<std::uint8_t> aBadBoard = aTwoRecords;
    aBadBoard[76 + 20] = 0x41;  // a second White king
    std::vector<std::uint8_t> aCount = aTwoRecords;
    aCount[76 + 64] = 0;  // n 0
    std::vector<std::uint8_t> aContradiction = aTwoRecords;
    std::copy(b.begin(), b.end(), aContradiction.begin() + 76);  // b: mate within 7, and within 9 no mate
    aContradiction[76 + 64] = 9;
    aContradiction[76 + 72] = 0;
    std::vector<std::uint8_t> aChecked;
    {
        reg.Insert(9, c, false, &nParam, true);
        std::ifstream again(reg.SolvedFile(), std::ios::binary);
        aChecked.assign(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(aChecked.size(), 3 * 76u);
    std::vector<std::uint8_t> aCheckedFlip = aChecked;
    aCheckedFlip[76 + 64] ^= 2;  // "no mate within 9" becomes "within 11": the check fails
    struct TRefusal {
        const char* m_pName;
        std::vector<std::uint8_t> m_aBytes;
        std::string m_sProblem;
    };
    const TRefusal aRows[] = {
        {"cut inside the second record", aTruncated, "it is cut inside a record"},
        {"invalid board", aBadBoard, "the record at byte 76 is not one the program writes"},
        {"no count", aCount, "the record at byte 76 is not one the program writes"},
        {"a record contradicting another", aContradiction, "the record at byte 76 contradicts one before it"},
        {"one bit changed in a checked file", aCheckedFlip, "its check does not match its contents"},
    };
    for (const TRefusal& row : aRows) {
        std::ofstream out(reg.SolvedFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(row.m_aBytes.data()), static_cast<std::streamsize>(row.m_aBytes.size()));
        out.close();
        TChessboardRegister<bool> loaded;
        loaded.SetFileNames(reg.SolvedFile(), reg.FoundSolutionFile());
        EXPECT_FALSE(loaded.LoadSolvedProblemsDB()) << row.m_pName;
        EXPECT_EQ(EntryCount(loaded), 0u) << row.m_pName;
        EXPECT_EQ(loaded.SolvedFileProblem(), row.m_sProblem) << row.m_pName;
    }
    // Files of older versions (no check record) still load.
    {
        std::ofstream out(reg.SolvedFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(a.data()), 76);
    }
    TChessboardRegister<bool> older;
    older.SetFileNames(reg.SolvedFile(), reg.FoundSolutionFile());
    EXPECT_TRUE(older.LoadSolvedProblemsDB());
    EXPECT_FALSE(older.SolvedFileChecked());
    EXPECT_EQ(older.Find(7, b), 1);
    TChessboardRegister<bool> missing;
    missing.SetFileNames(dir.Path() / "none.cspdb", dir.Path() / "none.cpdb");
    EXPECT_FALSE(missing.LoadSolvedProblemsDB());
    EXPECT_FALSE(missing.LoadFoundSolution());
    EXPECT_EQ(missing.SolvedFileProblem(), "");
    // A folder or a FIFO of the file's name is refused by what it is, at once.
    std::filesystem::create_directory(dir.Path() / "folder.cspdb");
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo.cpdb").c_str(), 0600), 0);
    TChessboardRegister<bool> special;
    special.SetFileNames(dir.Path() / "folder.cspdb", dir.Path() / "fifo.cpdb");
    EXPECT_FALSE(special.LoadSolvedProblemsDB());
    EXPECT_EQ(special.SolvedFileProblem(), "it is a folder, not a file");
    EXPECT_FALSE(special.LoadFoundSolution());
    EXPECT_EQ(special.FoundSolutionFileProblem(), "it is a pipe (FIFO), not a regular file");
}

TEST_F(SolvedDb, FoundSolutionRoundTripAndUncheckedCounts) {
    const std::uint8_t aKey[3] = {12, 28, 0};
    reg.RecordKeyMove(aKey, 5, 1234);
    reg.RecordSolutionMoves({0x00001C0C, 0x00003424, 0x0000150D}, 5, 99);
    TChessboardRegister<bool> loaded;
    loaded.SetFileNames(reg.SolvedFile(), reg.FoundSolutionFile());
    ASSERT_TRUE(loaded.LoadFoundSolution());
    EXPECT_EQ(loaded.FoundSolution(), reg.FoundSolution());
    EXPECT_EQ(loaded.FoundSolutionMoves(), reg.FoundSolutionMoves());
    EXPECT_EQ(loaded.FoundSolution()[20], 1);
    EXPECT_EQ(loaded.FoundSolution()[24], 12);
    EXPECT_EQ(loaded.FoundSolution()[3], 1) << "the all-solutions part is marked present";
    // A key record for other plies rewrites the shared plies field: the all part no longer applies.
    const std::uint8_t aOtherKey[3] = {13, 29, 0};
    TChessboardRegister<bool> later;
    later.SetFileNames(reg.SolvedFile(), reg.FoundSolutionFile());
    ASSERT_TRUE(later.LoadFoundSolution());
    later.RecordKeyMove(aOtherKey, 3, 10);
    EXPECT_EQ(later.FoundSolution()[3], 0);

    auto writeHeaderWithCount = [&](std::int32_t nCount, std::size_t nMovesPresent) {
        std::vector<std::uint8_t> a(reg.FoundSolution().begin(), reg.FoundSolution().end());
        for (int i = 0; i < 4; ++i) a[static_cast<std::size_t>(44 + i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(nCount) >> (8 * i));
        a.resize(48 + 4 * nMovesPresent, 0x11);
        std::ofstream out(reg.FoundSolutionFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(a.data()), static_cast<std::streamsize>(a.size()));
    };
    writeHeaderWithCount(0, 0);
    ASSERT_TRUE(loaded.LoadFoundSolution());
    EXPECT_TRUE(loaded.FoundSolutionMoves().empty());
    writeHeaderWithCount(0x40000000, 2);  // a count the file cannot hold
    EXPECT_FALSE(loaded.LoadFoundSolution());
    EXPECT_TRUE(loaded.FoundSolutionMoves().empty());
    writeHeaderWithCount(3, 2);
    EXPECT_FALSE(loaded.LoadFoundSolution());
    writeHeaderWithCount(2, 2);
    EXPECT_TRUE(loaded.LoadFoundSolution());
    EXPECT_EQ(loaded.FoundSolutionMoves().size(), 2u);
    // A file written now carries its check: a changed move is refused.
    reg.RecordSolutionMoves({0x00001C0C, 0x00003424}, 5, 99);
    ASSERT_TRUE(loaded.LoadFoundSolution());
    {
        std::fstream f(reg.FoundSolutionFile(), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(48);
        f.put(0x0D);
    }
    EXPECT_FALSE(loaded.LoadFoundSolution());
    EXPECT_EQ(loaded.FoundSolutionFileProblem(), "its check does not match its contents");
}

// A file of this version whose check cannot be found is refused by name: read as an older file it
// would be taken without any check. Files of older versions (no check) still load.
TEST_F(SolvedDb, FoundSolutionWithADamagedCheckTagIsRefused) {
    reg.RecordSolutionMoves({0x00001C0C, 0x00003424}, 5, 99);
    std::vector<char> aWritten;
    {
        std::ifstream in(reg.FoundSolutionFile(), std::ios::binary);
        aWritten.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(aWritten.size(), 48u + 8u + 16u);
    const std::size_t nTag = 48 + 8;
    auto fnFlip = [](std::size_t nOffset) { return [=](std::vector<char>& a) { a[nOffset] ^= 0x20; }; };
    struct TRow {
        const char* m_szName;
        std::function<void(std::vector<char>&)> m_fnDamage;
        const char* m_szProblem;  // "" loads
    };
    const TRow aRows[] = {
        {"as written", [](std::vector<char>&) {}, ""},
        {"first byte of the tag", fnFlip(nTag), "its check's tag is damaged"},
        {"last byte of the tag", fnFlip(nTag + 7), "its check's tag is damaged"},
        {"the check value", fnFlip(nTag + 12), "its check does not match its contents"},
        {"a move", fnFlip(48), "its check does not match its contents"},
        {"count lowered to 1, tag damaged",
         [&](std::vector<char>& a) {
             a[44] = 1;
             a[nTag + 1] ^= 0x01;
         },
         "its check's tag is damaged"},
        {"older file: no check", [&](std::vector<char>& a) { a.resize(nTag); }, ""},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szName);
        std::vector<char> a = aWritten;
        r.m_fnDamage(a);
        std::ofstream(reg.FoundSolutionFile(), std::ios::binary | std::ios::trunc).write(a.data(), std::streamsize(a.size()));
        TChessboardRegister<bool> loaded;
        loaded.SetFileNames(reg.SolvedFile(), reg.FoundSolutionFile());
        EXPECT_EQ(loaded.LoadFoundSolution(), *r.m_szProblem == '\0');
        EXPECT_EQ(loaded.FoundSolutionFileProblem(), r.m_szProblem);
        if (*r.m_szProblem == '\0') {
            EXPECT_EQ(loaded.FoundSolutionMoves().size(), 2u);
        }
    }
}

TEST_F(SolvedDb, SetPositionNamesAndLoadsTheFilesOfTheBoard) {
    TChessboardRegister<bool>::SetDatabaseFolder(dir.Path());
    TChessboardRegister<bool> first;
    first.SetPosition(b, false);
    const std::string sName = first.SolvedFile().filename().string();
    EXPECT_EQ(sName.substr(sName.size() - 6), ".cspdb");
    first.Insert(5, c, true, nullptr, true);
    TChessboardRegister<bool> second;
    second.SetPosition(b, false);
    EXPECT_EQ(second.SolvedFile(), first.SolvedFile());
    EXPECT_EQ(second.Find(5, c), 1);
    second.SetPosition(c, false);  // another board: emptied, other files
    EXPECT_EQ(second.Find(5, c), 254);
    EXPECT_NE(second.SolvedFile(), first.SolvedFile());
    TChessboardRegister<bool>::SetDatabaseFolder("SolvedProblemsDB");
}

}  // namespace
}  // namespace tarnwick
