// The answer-cache reader against damaged copies of its seed file (tests/data/fuzz/lichess): the
// seed loads whole; a damaged copy loads its whole records before the damage, or is refused
// with a message, and never holds the reader. Special files are refused by name at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>

#include "tests/online/online_fixture.h"
#include "tests/support/seed_fuzz.h"

namespace tarnwick::test {
namespace {

using TLiChessSeedFuzz = TOnlineTest;

void WriteSeed(const std::string& sPath, const TSeedBytes& a) {
    std::ofstream(sPath, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
}

TEST_F(TLiChessSeedFuzz, DamagedCopiesOfTheSeed) {
    const auto aSeeds = ReadFuzzSeeds("lichess");
    ASSERT_FALSE(aSeeds.empty());
    std::mt19937 rng(4407);
    for (const auto& [sName, aSeed] : aSeeds) {
        WriteSeed("seed.lichess", aSeed);
        ClearLiChessCache();
        const TLiChessLoadResult whole = LoadLiChessCacheFile("seed.lichess");
        EXPECT_TRUE(whole.m_bLoaded) << sName;
        EXPECT_EQ(whole.m_nRecords, 3u) << sName;
        for (int nRound = 0; nRound < FuzzRounds(); ++nRound) {
            WriteSeed("fuzz.lichess", Mutate(aSeed, rng));
            ClearLiChessCache();
            const TLiChessLoadResult r = LoadLiChessCacheFile("fuzz.lichess", nRound % 2 == 0);
            EXPECT_LE(r.m_nRecords, 3u + 64u) << "round " << nRound;
            if (!r.m_bLoaded) {
                EXPECT_FALSE(r.m_vMessages.empty()) << "round " << nRound;
            }
        }
    }
}

TEST_F(TLiChessSeedFuzz, AFifoIsRefusedWithItsName) {
    ASSERT_EQ(::mkfifo("pipe.lichess", 0600), 0);
    auto future = std::async(std::launch::async, [] { return LoadLiChessCacheFile("pipe.lichess"); });
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the load waited on the FIFO";
    const TLiChessLoadResult r = future.get();
    EXPECT_FALSE(r.m_bLoaded);
    ASSERT_EQ(r.m_vMessages.size(), 1u);
    EXPECT_EQ(r.m_vMessages[0], "Error reading file pipe.lichess (it is a pipe (FIFO), not a regular file)");
    // Written answers never go into it either, and the note names the file and the cause.
    auto append = std::async(std::launch::async, [] { return AppendLiChessCache("q", TablebaseAnswer{}, "pipe.lichess"); });
    ASSERT_EQ(append.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the append waited on the FIFO";
    EXPECT_FALSE(append.get());
    const std::vector<std::string> vNotes = TakeLiChessNotices();
    ASSERT_EQ(vNotes.size(), 1u);
    EXPECT_EQ(vNotes[0].rfind("Error writing to file pipe.lichess (it is not a regular file)", 0), 0u) << vNotes[0];
}

}  // namespace
}  // namespace tarnwick::test
