#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/text.h"

namespace tarnwick::platform {

namespace {

constexpr wchar_t kEscapeBase = 0xDC00;

std::string ErrnoText(int nError) { return std::strerror(nError); }

// Closes the descriptor on every path out.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) noexcept : m_fd(fd) {}
    ~TFileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    [[nodiscard]] int Get() const noexcept { return m_fd; }
    int Release() noexcept {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

}  // namespace

std::wstring PathFromBytes(std::string_view sBytes) {
    std::wstring out;
    std::size_t nStart = 0;
    // Valid stretches decode as text; each byte between them is escaped on its own.
    for (std::size_t i = 0; i < sBytes.size();) {
        std::size_t nLen = 1;
        const auto b = static_cast<unsigned char>(sBytes[i]);
        if (b >= 0xC2 && b <= 0xDF) nLen = 2;
        else if (b >= 0xE0 && b <= 0xEF) nLen = 3;
        else if (b >= 0xF0 && b <= 0xF4) nLen = 4;
        else if (b >= 0x80) nLen = 0;
        if (nLen > 0 && i + nLen <= sBytes.size() && IsValidUtf8(sBytes.substr(i, nLen))) {
            i += nLen;
            continue;
        }
        out += Utf8ToWide(sBytes.substr(nStart, i - nStart));
        out += wchar_t(kEscapeBase + b);
        nStart = ++i;
    }
    out += Utf8ToWide(sBytes.substr(nStart));
    return out;
}

std::string PathBytes(std::wstring_view sName) {
    std::string out;
    std::size_t nStart = 0;
    for (std::size_t i = 0; i < sName.size(); ++i) {
        const wchar_t c = sName[i];
        if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            out += WideToUtf8(sName.substr(nStart, i - nStart));
            out += char(c - kEscapeBase);
            nStart = i + 1;
        }
    }
    out += WideToUtf8(sName.substr(nStart));
    return out;
}

std::filesystem::path PathOf(std::wstring_view sName) { return std::filesystem::path(PathBytes(sName)); }

namespace {

std::mutex g_stopHookMutex;
std::function<bool()> g_fnReadStop;

bool ReadStopAsked(const std::function<bool()>& fnStop) {
    if (fnStop) return fnStop();
    std::function<bool()> fn;
    {
        std::lock_guard lock(g_stopHookMutex);
        fn = g_fnReadStop;
    }
    return fn && fn();
}

const char* KindOfSpecialFile(mode_t nMode) noexcept {
    if (S_ISDIR(nMode)) return "it is a folder, not a file";
    if (S_ISFIFO(nMode)) return "it is a pipe (FIFO), not a regular file";
    if (S_ISCHR(nMode) || S_ISBLK(nMode)) return "it is a device, not a regular file";
    if (S_ISSOCK(nMode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

// Reads the open descriptor chunk by chunk into out (a std::string or byte vector) until its end,
// a limit or a stop; fnEachChunk checks what was added.
template <typename TBuffer, typename FnChunk>
bool ReadDescriptor(int fd, TBuffer& out, std::string& sError, std::size_t nMaxBytes,
                    const std::function<bool()>& fnStop, FnChunk&& fnEachChunk) {
    std::vector<char> aBuffer(std::size_t(1) << 20);
    for (;;) {
        if (ReadStopAsked(fnStop)) {
            sError = "reading was stopped";
            return false;
        }
        const ssize_t n = ::read(fd, aBuffer.data(), aBuffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            sError = ErrnoText(errno);
            return false;
        }
        if (n == 0) return true;
        const std::size_t nOld = out.size();
        if (nOld + std::size_t(n) > nMaxBytes) {
            sError = "the file is larger than " + std::to_string(nMaxBytes) + " bytes";
            return false;
        }
        out.insert(out.end(), aBuffer.data(), aBuffer.data() + n);
        if (!fnEachChunk(nOld)) return false;
    }
}

}  // namespace

bool IsReadStopRequested() { return ReadStopAsked({}); }

void SetReadStopHook(std::function<bool()> fnStopped) {
    std::lock_guard lock(g_stopHookMutex);
    g_fnReadStop = std::move(fnStopped);
}

std::string LastErrorText(const std::string& sFallback) {
    const int nError = errno;
    return nError != 0 ? ErrnoText(nError) : sFallback;
}

int OpenRegularFileForReading(const std::filesystem::path& path, std::string& sError, std::uint64_t* pnSize) {
    // Non-blocking, so that a FIFO without a writer cannot hold the open; a regular file reads
    // the same either way, and the flag is cleared before the caller reads.
    TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) {
        sError = ErrnoText(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        sError = ErrnoText(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        sError = KindOfSpecialFile(st.st_mode);
        ::close(fd.Release());
        errno = EINVAL;
        return -1;
    }
    const int nFlags = ::fcntl(fd.Get(), F_GETFL);
    if (nFlags < 0 || ::fcntl(fd.Get(), F_SETFL, nFlags & ~O_NONBLOCK) != 0) {
        sError = ErrnoText(errno);
        return -1;
    }
    if (pnSize != nullptr) *pnSize = std::uint64_t(st.st_size);
    return fd.Release();
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& sText, std::string& sError,
                   const TReadLimits& limits, const std::function<bool()>& fnStop) {
    sText.clear();
    std::uint64_t nSize = 0;
    TFileDescriptor fd(OpenRegularFileForReading(path, sError, &nSize));
    if (fd.Get() < 0) return false;
    if (nSize > limits.m_nMaxBytes) {
        sError = "the file is larger than " + std::to_string(limits.m_nMaxBytes) + " bytes";
        return false;
    }
    std::size_t nLineStart = 0, nLine = 1;
    return ReadDescriptor(fd.Get(), sText, sError, limits.m_nMaxBytes, fnStop, [&](std::size_t nOld) {
        if (limits.m_nMaxLineBytes == kNoLineLimit) return true;
        for (std::size_t i = nOld; i < sText.size(); ++i) {
            if (sText[i] == '\n') {
                nLineStart = i + 1;
                ++nLine;
            } else if (i - nLineStart >= limits.m_nMaxLineBytes) {
                sError = "line " + std::to_string(nLine) + " is longer than " + std::to_string(limits.m_nMaxLineBytes) +
                         " bytes";
                return false;
            }
        }
        return true;
    });
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& aBytes, std::string& sError,
                   std::size_t nMaxBytes, const std::function<bool()>& fnStop) {
    aBytes.clear();
    std::uint64_t nSize = 0;
    TFileDescriptor fd(OpenRegularFileForReading(path, sError, &nSize));
    if (fd.Get() < 0) return false;
    if (nSize > nMaxBytes) {
        sError = "the file is larger than " + std::to_string(nMaxBytes) + " bytes";
        return false;
    }
    try {
        aBytes.reserve(std::size_t(nSize));
        return ReadDescriptor(fd.Get(), aBytes, sError, nMaxBytes, fnStop, [](std::size_t) { return true; });
    } catch (const std::bad_alloc&) {
        aBytes.clear();
        aBytes.shrink_to_fit();
        sError = "not enough memory to read " + std::to_string(nSize) + " bytes";
        return false;
    }
}

bool WriteFileReplacing(const std::filesystem::path& path, const std::function<bool(std::ostream&)>& fnWrite,
                        std::string& sError) {
    // A name of its own beside the target: two writers of one file never share a temporary one.
    std::string sTemp = path.string() + ".XXXXXX";
    {
        TFileDescriptor fd(::mkstemp(sTemp.data()));
        if (fd.Get() < 0) {
            sError = ErrnoText(errno);
            return false;
        }
        // The file keeps the permission bits of the one it replaces; mkstemp's 0600 would hide a
        // new file from other users.
        struct stat st {};
        ::fchmod(fd.Get(), ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    }
    const std::filesystem::path tmp(sTemp);
    auto fail = [&](std::string sWhy) {
        sError = std::move(sWhy);
        ::unlink(tmp.c_str());
        return false;
    };
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return fail(ErrnoText(errno));
        bool bWritten = false;
        try {
            bWritten = fnWrite(out);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        if (!bWritten) return fail("the text was not complete");
        out.flush();
        if (!out) return fail("cannot write (" + ErrnoText(errno) + ")");
        out.close();
        if (!out) return fail("cannot write (" + ErrnoText(errno) + ")");
    }
    // On the disk before it takes the name, so that a crash leaves the old file or the new one.
    {
        TFileDescriptor fd(::open(tmp.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.Get() < 0 || (::fsync(fd.Get()) != 0 && errno != EINVAL && errno != EROFS))
            return fail(ErrnoText(errno));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(ErrnoText(errno));
    return true;
}

bool WriteFileReplacing(const std::filesystem::path& path, std::string_view sText, std::string& sError) {
    return WriteFileReplacing(
        path, [&](std::ostream& out) { return static_cast<bool>(out.write(sText.data(), std::streamsize(sText.size()))); },
        sError);
}

bool WriteFileReplacingWithBackup(const std::filesystem::path& path, std::string_view sText, std::string& sError) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        // The copy is made under a name of its own and renamed to ".BAK" only when whole: a full
        // disk leaves the previous backup, never an empty or cut one, and the file is then not
        // replaced either, so nothing is lost.
        std::filesystem::path bak = path;
        bak += ".BAK";
        std::string sTemp = bak.string() + ".XXXXXX";
        {
            TFileDescriptor fd(::mkstemp(sTemp.data()));
            if (fd.Get() < 0) {
                sError = "cannot keep a backup (" + ErrnoText(errno) + ")";
                return false;
            }
        }
        std::filesystem::copy_file(path, sTemp, std::filesystem::copy_options::overwrite_existing, ec);
        if (!ec) {
            TFileDescriptor fd(::open(sTemp.c_str(), O_RDONLY | O_CLOEXEC));
            if (fd.Get() < 0 || (::fsync(fd.Get()) != 0 && errno != EINVAL && errno != EROFS))
                ec = std::error_code(errno, std::generic_category());
        }
        if (!ec && ::rename(sTemp.c_str(), bak.c_str()) != 0) ec = std::error_code(errno, std::generic_category());
        if (ec) {
            ::unlink(sTemp.c_str());
            sError = "cannot keep a backup (" + ec.message() + ")";
            return false;
        }
    }
    return WriteFileReplacing(path, sText, sError);
}

}  // namespace tarnwick::platform
