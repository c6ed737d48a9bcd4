#include "platform/system_info.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace tarnwick::platform {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadFirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string sLine;
    if (!in || !std::getline(in, sLine)) return std::nullopt;
    while (!sLine.empty() && (sLine.back() == ' ' || sLine.back() == '\r' || sLine.back() == '\t')) sLine.pop_back();
    return sLine;
}

std::optional<std::uint64_t> ParseU64(std::string_view s) {
    std::uint64_t n = 0;
    const auto [pEnd, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc{} || pEnd != s.data() + s.size() || s.empty()) return std::nullopt;
    return n;
}

// A limit file: a number of bytes, or "max" for none.
std::optional<std::uint64_t> ReadLimit(const fs::path& path) {
    const auto osLine = ReadFirstLine(path);
    if (!osLine) return std::nullopt;
    if (*osLine == "max") return UINT64_MAX;
    return ParseU64(*osLine);
}

// The group's folder and its parents up to the mount root; when the group's own folder is
// not there (a container that shows the host's path), only the root.
std::vector<fs::path> GroupChain(const fs::path& root, std::string_view sGroup) {
    std::vector<fs::path> aDirs;
    fs::path rel = fs::path(std::string(sGroup)).relative_path();
    std::error_code ec;
    if (!rel.empty() && fs::is_directory(root / rel, ec)) {
        for (; !rel.empty(); rel = rel.parent_path()) {
            aDirs.push_back(root / rel);
            if (rel == rel.parent_path()) break;
        }
    }
    aDirs.push_back(root);
    return aDirs;
}

// "MemAvailable" of /proc/meminfo in bytes (the kernel's estimate of what can be had
// without swapping), when the kernel gives it.
std::optional<std::uint64_t> ReadMemAvailable() {
    std::ifstream in("/proc/meminfo");
    std::string sKey, sUnit;
    std::uint64_t nValue = 0;
    std::string sLine;
    while (std::getline(in, sLine)) {
        std::istringstream line(sLine);
        if (line >> sKey >> nValue && sKey == "MemAvailable:") {
            line >> sUnit;
            return sUnit == "kB" ? nValue * 1024 : nValue;
        }
    }
    return std::nullopt;
}

}  // namespace

namespace detail {

TCgroupMemory ReadCgroupMemory(const fs::path& procSelfCgroup, const fs::path& cgroupRoot) {
    TCgroupMemory result;
    std::ifstream in(procSelfCgroup);
    std::string sLine;
    while (std::getline(in, sLine)) {
        // "hierarchy-id:controller-list:path"
        const std::size_t nColon1 = sLine.find(':');
        const std::size_t nColon2 = nColon1 == std::string::npos ? std::string::npos : sLine.find(':', nColon1 + 1);
        if (nColon2 == std::string::npos) continue;
        const std::string_view sControllers = std::string_view(sLine).substr(nColon1 + 1, nColon2 - nColon1 - 1);
        const std::string_view sGroup = std::string_view(sLine).substr(nColon2 + 1);

        const char* pszLimit = nullptr;
        const char* pszUsage = nullptr;
        fs::path root;
        if (sLine.compare(0, nColon1, "0") == 0 && sControllers.empty()) {
            root = cgroupRoot;  // v2: one unified tree
            pszLimit = "memory.max";
            pszUsage = "memory.current";
        } else {
            bool bMemory = false;
            for (std::size_t nPos = 0; nPos <= sControllers.size();) {
                const std::size_t nComma = std::min(sControllers.find(',', nPos), sControllers.size());
                if (sControllers.substr(nPos, nComma - nPos) == "memory") bMemory = true;
                nPos = nComma + 1;
            }
            if (!bMemory) continue;
            root = cgroupRoot / "memory";  // v1: the memory controller's own tree
            pszLimit = "memory.limit_in_bytes";
            pszUsage = "memory.usage_in_bytes";
        }
        for (const fs::path& dir : GroupChain(root, sGroup)) {
            if (const auto onLimit = ReadLimit(dir / pszLimit)) result.m_nLimit = std::min(result.m_nLimit, *onLimit);
            if (!result.m_onUsage)
                if (const auto osUsage = ReadFirstLine(dir / pszUsage)) result.m_onUsage = ParseU64(*osUsage);
        }
    }
    return result;
}

std::uint32_t CountPhysicalCores(const TCpuSet& cpus, const fs::path& cpuRoot) {
    std::set<std::pair<std::uint64_t, std::uint64_t>> cores;  // {package, core}
    for (std::size_t i = 0; i < cpus.Capacity(); ++i) {
        if (!cpus.Test(i)) continue;
        const fs::path topology = cpuRoot / ("cpu" + std::to_string(i)) / "topology";
        const auto osPackage = ReadFirstLine(topology / "physical_package_id");
        const auto osCore = ReadFirstLine(topology / "core_id");
        if (!osPackage || !osCore) return 0;
        // A package id of -1 (unknown) still tells cores of one package apart.
        const auto onPackage = ParseU64(*osPackage == "-1" ? "0" : *osPackage);
        const auto onCore = ParseU64(*osCore);
        if (!onPackage || !onCore) return 0;
        cores.emplace(*onPackage, *onCore);
    }
    return static_cast<std::uint32_t>(cores.size());
}

}  // namespace detail

TMemoryStatus GetMemoryStatus() {
    TMemoryStatus status;
    struct sysinfo info {};
    std::uint64_t nTotal = 0, nAvail = 0;
    if (::sysinfo(&info) == 0) {
        const std::uint64_t nUnit = info.mem_unit == 0 ? 1 : info.mem_unit;
        nTotal = static_cast<std::uint64_t>(info.totalram) * nUnit;
        nAvail = (static_cast<std::uint64_t>(info.freeram) + info.bufferram) * nUnit;
    }
    if (const auto onAvail = ReadMemAvailable()) nAvail = *onAvail;

    const detail::TCgroupMemory group = detail::ReadCgroupMemory("/proc/self/cgroup", "/sys/fs/cgroup");
    if (group.m_nLimit < nTotal || nTotal == 0) {
        nTotal = group.m_nLimit == UINT64_MAX ? nTotal : group.m_nLimit;
        const std::uint64_t nUsage = group.m_onUsage.value_or(0);
        nAvail = std::min(nAvail, nTotal > nUsage ? nTotal - nUsage : 0);
    }
    status.m_nTotalPhys = nTotal;
    status.m_nAvailPhys = std::min(nAvail, nTotal);
    status.m_nMemoryLoad =
        nTotal == 0 ? 0 : static_cast<std::uint32_t>((nTotal - status.m_nAvailPhys) * 100.0 / static_cast<double>(nTotal));
    return status;
}

std::uint64_t GetTotalPhysicalMemory() {
    static const std::uint64_t s_nTotal = GetMemoryStatus().m_nTotalPhys;
    return s_nTotal;
}

std::optional<std::uint64_t> GetAddressSpaceRoom() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const std::uint64_t nLimit = limit.rlim_cur;
    // The first field of statm: the pages mapped now.
    std::uint64_t nMapped = 0;
    if (const std::optional<std::string> sLine = ReadFirstLine("/proc/self/statm")) {
        const std::string_view s(*sLine);
        if (const auto n = ParseU64(s.substr(0, s.find(' ')))) nMapped = *n * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    }
    return nLimit > nMapped ? nLimit - nMapped : 0;
}

namespace {
// The assumed machine: logical count in the high half, physical in the low; 0 when none.
std::atomic<std::uint64_t> g_nAssumedProcessors{0};
}  // namespace

void detail::AssumeProcessors(std::optional<TAssumedProcessors> oCounts) noexcept {
    if (!oCounts) {
        g_nAssumedProcessors.store(0);
        return;
    }
    const std::uint32_t nLogical = std::max<std::uint32_t>(oCounts->m_nLogical, 1);
    const std::uint32_t nPhysical = std::clamp<std::uint32_t>(oCounts->m_nPhysical, 1, nLogical);
    g_nAssumedProcessors.store(std::uint64_t{nLogical} << 32 | nPhysical);
}

std::optional<detail::TAssumedProcessors> detail::AssumedProcessors() noexcept {
    const std::uint64_t n = g_nAssumedProcessors.load();
    if (n == 0) return std::nullopt;
    return TAssumedProcessors{static_cast<std::uint32_t>(n >> 32), static_cast<std::uint32_t>(n)};
}

std::uint32_t GetLogicalProcessorCount() {
    if (const auto oAssumed = detail::AssumedProcessors()) return oAssumed->m_nLogical;
    const std::size_t n = GetProcessAffinity().Count();
    return static_cast<std::uint32_t>(std::max<std::size_t>(n, 1));
}

std::uint32_t GetPhysicalCoreCount() {
    if (const auto oAssumed = detail::AssumedProcessors()) return oAssumed->m_nPhysical;
    const TCpuSet cpus = GetProcessAffinity();
    const std::uint32_t nLogical = static_cast<std::uint32_t>(std::max<std::size_t>(cpus.Count(), 1));
    // The topology scan reads two files a processor (a millisecond and more at start-up, where
    // several parts ask): its answer is kept for the processor set it was made for.
    static std::mutex s_mutex;
    static std::optional<std::pair<TCpuSet, std::uint32_t>> s_oLast;
    std::uint32_t nPhysical = 0;
    {
        std::lock_guard lock(s_mutex);
        if (s_oLast && s_oLast->first == cpus) {
            nPhysical = s_oLast->second;
        } else {
            nPhysical = detail::CountPhysicalCores(cpus, "/sys/devices/system/cpu");
            s_oLast.emplace(cpus, nPhysical);
        }
    }
    return nPhysical == 0 ? nLogical : std::min(nPhysical, nLogical);
}

std::uint32_t GetPhysicalCoreCountAtFirstCall() {
    if (const auto oAssumed = detail::AssumedProcessors()) return oAssumed->m_nPhysical;
    static const std::uint32_t s_nCores = GetPhysicalCoreCount();
    return s_nCores;
}

}  // namespace tarnwick::platform
