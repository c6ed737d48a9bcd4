#include "platform/own_writes.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tarnwick::platform {
namespace {

struct TOwnWriteRecord {
    int m_nWriting = 0;                // writes under way
    std::optional<TFileStamp> m_oLeft; // the file the last write left
    std::uint64_t m_nDigest = 0;
    std::uint64_t m_nSize = 0;
};

std::mutex g_mutex;
std::map<std::filesystem::path, TOwnWriteRecord> g_records;

// One name for the file however it is named (relative to the working folder, through links).
std::filesystem::path KeyOf(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path key = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path.lexically_normal() : key;
}

std::uint64_t DigestOf(std::string_view s) { return std::hash<std::string_view>{}(s); }

}  // namespace

void NoteOwnWriteBegins(const std::filesystem::path& path) {
    const std::filesystem::path key = KeyOf(path);
    std::lock_guard lock(g_mutex);
    ++g_records[key].m_nWriting;
}

void NoteOwnWriteEnds(const std::filesystem::path& path, std::string_view sWritten, bool bWritten) {
    const std::filesystem::path key = KeyOf(path);
    // Looked at before the write counts as ended: a watch that sees the file meanwhile waits.
    const TFileStamp left = StampOf(path);
    std::lock_guard lock(g_mutex);
    TOwnWriteRecord& r = g_records[key];
    if (r.m_nWriting > 0) --r.m_nWriting;
    if (!bWritten) return;
    r.m_oLeft = left;
    r.m_nDigest = DigestOf(sWritten);
    r.m_nSize = sWritten.size();
}

TOwnWrite OwnWriteOf(const std::filesystem::path& path, const TFileStamp& now) {
    const std::filesystem::path key = KeyOf(path);
    std::uint64_t nDigest = 0, nSize = 0;
    {
        std::lock_guard lock(g_mutex);
        const auto it = g_records.find(key);
        if (it == g_records.end()) return TOwnWrite::None;
        if (it->second.m_nWriting > 0) return TOwnWrite::Writing;
        if (!it->second.m_oLeft || *it->second.m_oLeft != now || !now.m_identity.m_bExists) return TOwnWrite::None;
        nDigest = it->second.m_nDigest;
        nSize = it->second.m_nSize;
    }
    // The same stamp, and the bytes this process wrote (read only when all else agrees).
    if (now.m_nSize != nSize) return TOwnWrite::None;
    std::ifstream in(path, std::ios::binary);
    const std::string sNow{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return in.bad() || DigestOf(sNow) != nDigest ? TOwnWrite::None : TOwnWrite::Done;
}

}  // namespace tarnwick::platform
