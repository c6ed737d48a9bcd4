// The register-file and database readers against damaged copies of their seed files
// (tests/data/fuzz): every copy is taken or refused whole, nothing taken is invalid, a file never
// gives the main store a mate, and a refusal says why in printable text.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/text.h"
#include "registers/temporary/chessboard_register.h"
#include "registers/temporary/tmpreg_file.h"
#include "register_test_support.h"
#include "tests/support/seed_fuzz.h"

namespace tarnwick {
namespace {

bool IsPrintable(const std::string& s) {
    return platform::IsValidUtf8(s) && std::none_of(s.begin(), s.end(), [](char c) { return std::uint8_t(c) < 0x20; });
}

TEST(ReaderFuzz, RegisterFiles) {
    const auto aSeeds = test::ReadFuzzSeeds("register");
    ASSERT_GE(aSeeds.size(), 2u);
    const TBoard64 own = test::MakeBoard(4, 60, {{27, 0x4C}});
    std::mt19937 rng(44);
    std::size_t nTaken = 0, nRefused = 0;
    for (const auto& [sName, aSeed] : aSeeds) {
        {
            TAggregatedTemporaryChessboardRegister reg;
            TTmpRegLoadStats stats;
            EXPECT_NO_THROW(reg.LoadBytes(aSeed, 0x400, &stats)) << sName;
            EXPECT_GT(stats.m_nItems, 0u) << sName;
        }
        for (int nRound = 0; nRound < test::FuzzRounds(); ++nRound) {
            TAggregatedTemporaryChessboardRegister reg;
            reg.SetHashSize(0x100, true);
            reg.StoreResult(9, own, false, 0, 0, 1);
            try {
                reg.LoadBytes(test::Mutate(aSeed, rng), 0x100, nullptr);
                ++nTaken;
                bool bValid = true;
                reg.Map().ForEachItem([&](const TRegisterCombinedMapItem& item) {
                    const bool bOwn = std::memcmp(item.m_board, own.data(), 64) == 0;
                    bValid = bValid && IsStorableBoard(item.m_board, false) && (bOwn || MateCount(item.m_nCounts) == 0);
                    return true;
                });
                EXPECT_TRUE(bValid) << sName << " round " << nRound;
            } catch (const TRegisterFileError& e) {
                ++nRefused;
                EXPECT_EQ(reg.ElementsIn(), 1u) << sName << " round " << nRound;
                EXPECT_TRUE(IsPrintable(e.what()) && IsPrintable(e.Detail())) << sName << " round " << nRound;
            }
            EXPECT_EQ(reg.FindResult(9, own, 0, 0), kRegisterNoMate) << sName << " round " << nRound;
        }
    }
    EXPECT_GT(nTaken, 0u);
    EXPECT_GT(nRefused, 0u);
}

TEST(ReaderFuzz, DatabaseFiles) {
    const auto aSolved = test::ReadFuzzSeeds("database", ".cspdb");
    const auto aSolutions = test::ReadFuzzSeeds("database", ".cpdb");
    ASSERT_GE(aSolved.size(), 2u);
    ASSERT_GE(aSolutions.size(), 2u);
    test::TTempDir dir("dbfuzz");
    const auto solved = dir.Path() / "x.cspdb", solution = dir.Path() / "x.cpdb";
    auto fnWrite = [](const std::filesystem::path& path, const test::TSeedBytes& a) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
    };
    std::mt19937 rng(4406);
    for (std::size_t i = 0; i < aSolved.size(); ++i) {
        const auto& aSeedSolved = aSolved[i].second;
        const auto& aSeedSolution = aSolutions[i % aSolutions.size()].second;
        TChessboardRegister<bool> db;
        db.SetFileNames(solved, solution);
        fnWrite(solved, aSeedSolved);
        fnWrite(solution, aSeedSolution);
        EXPECT_TRUE(db.LoadSolvedProblemsDB()) << aSolved[i].first << ": " << db.SolvedFileProblem();
        EXPECT_TRUE(db.LoadFoundSolution()) << db.FoundSolutionFileProblem();
        EXPECT_EQ(db.SolvedFileChecked(), aSolved[i].first.starts_with("checked")) << aSolved[i].first;
        // Two files written per round: half the rounds of the in-memory readers.
        for (int nRound = 0; nRound < test::FuzzRounds() / 2; ++nRound) {
            fnWrite(solved, test::Mutate(aSeedSolved, rng));
            fnWrite(solution, test::Mutate(aSeedSolution, rng));
            bool bSolved = false, bSolution = false;
            ASSERT_NO_THROW(bSolved = db.LoadSolvedProblemsDB()) << "round " << nRound;
            ASSERT_NO_THROW(bSolution = db.LoadFoundSolution()) << "round " << nRound;
            if (!bSolved) {
                EXPECT_TRUE(db.Entries().empty()) << "round " << nRound;
                EXPECT_TRUE(IsPrintable(db.SolvedFileProblem())) << "round " << nRound;
            }
            for (const auto& [n, inner] : db.Entries())
                for (const auto& [key, info] : inner) EXPECT_TRUE(IsStorableBoard(key.m_board.data(), true)) << "round " << nRound;
            if (!bSolution) {
                EXPECT_TRUE(IsPrintable(db.FoundSolutionFileProblem())) << "round " << nRound;
            }
        }
    }
}

}  // namespace
}  // namespace tarnwick
