// Under an address-space limit ("ulimit -v") a register's budget follows what the process may
// still map, not the machine's memory: a register that counts on memory it cannot have ends the
// run when a thread or a table asks for the rest.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/system_info.h"
#include "registers/temporary/register_budget.h"

namespace tarnwick {
namespace {

// Each limit in a child of its own (the limit cannot be raised again once lowered), given as
// the room above what the child has mapped already.
TEST(RegisterBudget, AnAddressSpaceLimitBoundsTheBudget) {
    ASSERT_FALSE(platform::GetAddressSpaceRoom().has_value()) << "the tests run without a limit";
    // A machine of 64 GiB with a limit of 20 GiB: without an address-space limit the budget is
    // the limit's.
    constexpr std::uint64_t kPhysical = std::uint64_t(64) << 30;
    constexpr std::uint32_t kLimitMB = 20 << 10;
    ASSERT_EQ(ComputeRegisterBudget(kPhysical, kLimitMB).m_nMemoryBudget, std::uint64_t(kLimitMB) << 20);
    struct TCase {
        std::uint64_t m_nRoomMiB;
        std::uint64_t m_nLowestMiB, m_nHighestMiB;   // the budget
    };
    const TCase aCases[] = {
        {1024, 400, 512},   // half of the room (what the child maps meanwhile takes a little)
        {8, 32, 32},        // never below a small register's worth
    };
    const std::uint64_t nPhysical = RegisterPhysicalMemory();
    for (const TCase& c : aCases) {
        EXPECT_EXIT(
            {
                struct rlimit limit {};
                std::uint64_t nPages = 0;
                if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                    if (std::fscanf(f, "%lu", &nPages) != 1) nPages = 0;
                    std::fclose(f);
                }
                limit.rlim_cur = limit.rlim_max = nPages * std::uint64_t(::sysconf(_SC_PAGESIZE)) + (c.m_nRoomMiB << 20);
                if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
                const std::uint64_t n = ComputeRegisterBudget(kPhysical, kLimitMB).m_nMemoryBudget >> 20;
                // The ratio of the options still reads the machine's memory.
                const bool bOk = n >= c.m_nLowestMiB && n <= c.m_nHighestMiB && RegisterPhysicalMemory() == nPhysical;
                std::_Exit(bOk ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.m_nRoomMiB << " MiB of room";
    }
}

}  // namespace
}  // namespace tarnwick
