#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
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

bool ReadWholeFile(const std::filesystem::path& path, std::string& sText, std::string& sError,
                   const TReadLimits& limits) {
    sText.clear();
    TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        sError = ErrnoText(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        sError = ErrnoText(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        sError = "it is a folder, not a file";
        return false;
    }
    if (S_ISREG(st.st_mode) && std::size_t(st.st_size) > limits.m_nMaxBytes) {
        sError = "the file is larger than " + std::to_string(limits.m_nMaxBytes) + " bytes";
        return false;
    }
    std::size_t nLineStart = 0, nLine = 1;
    char aBuffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), aBuffer, sizeof aBuffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            sError = ErrnoText(errno);
            return false;
        }
        if (n == 0) break;
        const std::size_t nOld = sText.size();
        sText.append(aBuffer, std::size_t(n));
        for (std::size_t i = nOld; i < sText.size(); ++i) {
            if (sText[i] == '\n') {
                nLineStart = i + 1;
                ++nLine;
            } else if (i - nLineStart >= limits.m_nMaxLineBytes) {
                sError = "line " + std::to_string(nLine) + " is longer than " +
                         std::to_string(limits.m_nMaxLineBytes) + " bytes";
                return false;
            }
        }
        if (sText.size() > limits.m_nMaxBytes) {
            sError = "the file is larger than " + std::to_string(limits.m_nMaxBytes) + " bytes";
            return false;
        }
    }
    return true;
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
        std::filesystem::path bak = path;
        bak += ".BAK";
        std::filesystem::copy_file(path, bak, std::filesystem::copy_options::overwrite_existing, ec);
    }
    return WriteFileReplacing(path, sText, sError);
}

}  // namespace tarnwick::platform
