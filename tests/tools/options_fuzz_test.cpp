// The options-file readers against damaged copies of their seed files (tests/data/fuzz/options):
// the seeds give no finding at all (every key there is one the program reads), a damaged copy is
// checked and read without a crash, and every finding quotes the file in printable text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/text.h"
#include "problem/options.h"
#include "tests/support/seed_fuzz.h"
#include "tools/cli_settings.h"

namespace tarnwick::cli {
namespace {

TEST(OptionsFuzz, DamagedCopiesOfTheSeeds) {
    const auto aSeeds = test::ReadFuzzSeeds("options");
    ASSERT_GE(aSeeds.size(), 2u);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tarnwick_options_fuzz_" + std::to_string(::getpid()) + ".ini");
    std::mt19937 rng(4408);
    const TOptions saved = Options();
    for (const auto& [sName, aSeed] : aSeeds) {
        const std::string sSeed(aSeed.begin(), aSeed.end());
        const auto aFindings = CheckOptionsText(sSeed);
        EXPECT_TRUE(aFindings.empty()) << sName << ": " << (aFindings.empty() ? "" : aFindings.front().m_sText);
        for (int nRound = 0; nRound < test::FuzzRounds(); ++nRound) {
            const test::TSeedBytes a = test::Mutate(aSeed, rng);
            const std::string sText(a.begin(), a.end());
            for (const TOptionsFileFinding& f : CheckOptionsText(sText)) {
                EXPECT_GE(f.m_nLine, 1) << "round " << nRound;
                EXPECT_TRUE(platform::IsValidUtf8(f.m_sText)) << "round " << nRound;
                EXPECT_TRUE(std::none_of(f.m_sText.begin(), f.m_sText.end(), [](char c) { return std::uint8_t(c) < 0x20; }))
                    << "round " << nRound << ": " << f.m_sText;
            }
            if (nRound % 8 == 0) {
                std::ofstream(path, std::ios::binary | std::ios::trunc) << sText;
                TOptions o;
                ReadOptions(o, path, std::uint64_t(16) << 30);
            }
        }
    }
    Options() = saved;
    std::filesystem::remove(path);
}

// The keys of the online tablebase are read by the program: no note calls them unknown.
TEST(OptionsFuzz, OnlineKeysAreKnown) {
    EXPECT_TRUE(CheckOptionsText("[chess]\nOnlineTablebase=1\nOnlineTablebaseURL=http://x/\n").empty());
    const auto aFindings = CheckOptionsText("[chess]\nNoSuchKey\x01\xFF=1\n");
    ASSERT_EQ(aFindings.size(), 1u);
    EXPECT_EQ(aFindings[0].m_sText, "unknown key 'NoSuchKey\\x01\\xFF' (ignored)");
}

}  // namespace
}  // namespace tarnwick::cli
