#include "registers/temporary/register_budget.h"

#include <algorithm>
#include <mutex>

#include "platform/system_info.h"
#include "registers/temporary/register_item.h"

namespace tarnwick {

namespace {
std::mutex g_logPathMutex;
std::filesystem::path g_registerInfoLogPath = "registerInfo.log";
}  // namespace

std::uint32_t ComputeTempRegMemoryLimitMB(std::uint64_t nPhysicalBytes, std::uint32_t nRatioPercent) noexcept {
    const std::uint64_t nMiB = nPhysicalBytes >> 20;
    const std::uint64_t nLimit = nMiB * nRatioPercent / 100;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(nLimit, UINT32_MAX));
}

TRegisterBudget ComputeRegisterBudget(std::uint64_t nPhysicalBytes, std::uint32_t nLimitMB) noexcept {
    TRegisterBudget budget;
    budget.m_nMemoryBudget = std::min<std::uint64_t>(nPhysicalBytes, static_cast<std::uint64_t>(nLimitMB) << 20);
    budget.m_nUsableMemory = static_cast<std::uint64_t>(static_cast<double>(budget.m_nMemoryBudget) * kUsableMemoryShare);
    budget.m_nMaxElements = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(budget.m_nUsableMemory / kBytesPerRegisterResult, UINT32_MAX));
    return budget;
}

TRegisterSettings& RegisterSettings() noexcept {
    static TRegisterSettings s_settings;
    return s_settings;
}

void SetRegisterInfoLogPath(std::filesystem::path path) {
    std::lock_guard guard(g_logPathMutex);
    g_registerInfoLogPath = std::move(path);
}

std::filesystem::path GetRegisterInfoLogPath() {
    std::lock_guard guard(g_logPathMutex);
    return g_registerInfoLogPath;
}

std::uint64_t RegisterPhysicalMemory() {
    if (const std::uint64_t n = RegisterSettings().m_nPhysicalMemoryOverride.load(); n != 0) return n;
    return platform::GetMemoryStatus().m_nTotalPhys;
}

bool ApplyMaxMemRatioForTempReg(std::uint32_t nRatioPercent) {
    const std::uint32_t nNew = ComputeTempRegMemoryLimitMB(RegisterPhysicalMemory(), nRatioPercent);
    return RegisterSettings().m_nTempRegMemoryLimitMB.exchange(nNew) != nNew;
}

// Defined here, beside the other rules on what a register accepts.
bool IsStorableBoard(const std::uint8_t* pBoard, bool bAllowMarkedPawn) noexcept {
    int nWhiteKings = 0, nBlackKings = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const std::uint8_t c = pBoard[sq];
        switch (c) {
        case 0x00: continue;
        case 0x41: ++nWhiteKings; continue;
        case 0x81: ++nBlackKings; continue;
        case 0x44: case 0x48: case 0x4C: case 0x50:
        case 0x84: case 0x88: case 0x8C: case 0x90:
            continue;
        case 0xA2:
            if (!bAllowMarkedPawn) return false;
            [[fallthrough]];
        case 0x42: case 0x82:
            if (sq < 8 || sq >= 56) return false;
            continue;
        default:
            return false;
        }
    }
    return nWhiteKings == 1 && nBlackKings == 1;
}

}  // namespace tarnwick
