#include "platform/file_write.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <utility>

#include "platform/file_io.h"

namespace tarnwick::platform {

namespace {

const char* KindOf(mode_t nMode) noexcept {
    if (S_ISDIR(nMode)) return "it is a folder, not a file";
    if (S_ISFIFO(nMode)) return "it is a pipe (FIFO), not a regular file";
    if (S_ISCHR(nMode) || S_ISBLK(nMode)) return "it is a device, not a regular file";
    if (S_ISSOCK(nMode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

// The reason of a failed open, in the words a user can act on: the kind of thing in the way when
// the name is taken by something other than a regular file.
std::string OpenFailureReason(const std::filesystem::path& path, int nError) {
    struct stat st {};
    if (nError == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return "it is a symbolic link, which is not followed";
    // A FIFO without a reader (ENXIO) or a device (ENXIO, ENODEV): refused without waiting.
    if ((nError == ENXIO || nError == ENODEV || nError == EISDIR || nError == EOPNOTSUPP) &&
        ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return KindOf(st.st_mode);
    return std::strerror(nError);
}

// Said texts and those waiting for the window, with the hook that takes them instead.
struct TFailureReports {
    std::mutex m_mutex;
    std::set<std::string> m_said;
    std::deque<std::string> m_waiting;
    std::function<void(const std::string&)> m_fnSay;
};
TFailureReports& FailureReports() {
    static TFailureReports* const s_pReports = new TFailureReports;  // never destroyed: threads may fail at exit
    return *s_pReports;
}

// Whether path is a folder (not a link) owned by this user with no write access for others.
bool IsPrivateFolder(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::string WriteFailureText(const std::filesystem::path& path, std::string_view sReason) {
    std::string s = "Cannot write ";
    s += path.string();
    s += ": ";
    s += sReason;
    return s;
}

int OpenFileForWriting(const std::filesystem::path& path, TWriteMode eMode, std::string& sError, mode_t nMode) {
    // Non-blocking: a FIFO at the name must not hold the open until a reader comes. No link is
    // followed at the last step of the name; a folder higher up is the user's to choose.
    int nFlags = (eMode == TWriteMode::Lock ? O_RDWR : O_WRONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CREAT;
    if (eMode == TWriteMode::AppendLog) nFlags |= O_APPEND;
    if (eMode == TWriteMode::CreateTemporary) nFlags |= O_EXCL;
    int fd = -1;
    do {
        fd = ::open(path.c_str(), nFlags, nMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int nError = errno;
        sError = WriteFailureText(path, OpenFailureReason(path, nError));
        errno = nError;
        return -1;
    }
    // Every way out below leaves errno at its cause for callers that word their own messages.
    const auto Refuse = [&](int nError, std::string_view sReason) {
        sError = WriteFailureText(path, sReason);
        ::close(fd);
        errno = nError;
        return -1;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Refuse(errno, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return Refuse(S_ISDIR(st.st_mode) ? EISDIR : ENXIO, KindOf(st.st_mode));
    const int nNow = ::fcntl(fd, F_GETFL);
    if (nNow < 0 || ::fcntl(fd, F_SETFL, nNow & ~O_NONBLOCK) != 0 ||
        (eMode == TWriteMode::Truncate && ::ftruncate(fd, 0) != 0))
        return Refuse(errno, std::strerror(errno));
    return fd;
}

std::FILE* OpenFileStream(const std::filesystem::path& path, TWriteMode eMode) {
    std::string sError;
    const int fd = OpenFileForWriting(path, eMode, sError);
    if (fd < 0) return nullptr;
    std::FILE* pFile = ::fdopen(fd, eMode == TWriteMode::AppendLog ? "ab" : "wb");
    if (pFile == nullptr) {
        const int nError = errno;
        ::close(fd);
        errno = nError;
    }
    return pFile;
}

bool RemoveLeftoverTemporary(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    // A link goes, never what it names; a folder is never ours.
    return !S_ISDIR(st.st_mode) && ::unlink(path.c_str()) == 0;
}

TFileWriter::~TFileWriter() { (void)Close(); }

TFileWriter::TFileWriter(TFileWriter&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_sError(std::move(other.m_sError)),
      m_sBuffer(std::move(other.m_sBuffer)),
      m_nBufferLimit(other.m_nBufferLimit),
      m_fd(std::exchange(other.m_fd, -1)) {}

TFileWriter& TFileWriter::operator=(TFileWriter&& other) noexcept {
    if (this != &other) {
        (void)Close();
        m_path = std::move(other.m_path);
        m_sError = std::move(other.m_sError);
        m_sBuffer = std::move(other.m_sBuffer);
        m_nBufferLimit = other.m_nBufferLimit;
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool TFileWriter::Open(const std::filesystem::path& path, TWriteMode eMode) {
    CloseQuietly();
    m_path = path;
    m_sError.clear();
    m_sBuffer.clear();
    m_fd = OpenFileForWriting(path, eMode, m_sError);
    return m_fd >= 0;
}

bool TFileWriter::TakeForThisRun() noexcept {
    if (m_fd < 0) return false;
    int r = 0;
    do {
        r = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    // A file system without locks cannot say whether another run writes the file: taken.
    return r == 0 || (errno != EWOULDBLOCK && errno != EAGAIN);
}

bool TFileWriter::Fail(std::string_view sReason) {
    if (m_sError.empty()) m_sError = WriteFailureText(m_path, sReason);
    m_sBuffer.clear();
    return false;
}

bool TFileWriter::WriteOut(std::string_view sBytes) {
    while (!sBytes.empty()) {
        const ssize_t n = ::write(m_fd, sBytes.data(), sBytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(SystemErrorText(errno));
        if (n == 0) return Fail(SystemErrorText(ENOSPC));
        sBytes.remove_prefix(std::size_t(n));
    }
    return true;
}

bool TFileWriter::Write(std::string_view sText) {
    if (m_fd < 0 || Failed()) return Fail(m_fd < 0 ? "the file is not open" : "an earlier write failed");
    if (m_nBufferLimit == 0) return WriteOut(sText);
    m_sBuffer += sText;
    if (m_sBuffer.size() < m_nBufferLimit) return true;
    const std::size_t nEnd = m_sBuffer.rfind('\n');
    if (nEnd == std::string::npos) return true;
    const bool bOk = WriteOut(std::string_view(m_sBuffer).substr(0, nEnd + 1));
    if (bOk) m_sBuffer.erase(0, nEnd + 1);
    return bOk;
}

bool TFileWriter::Flush() {
    if (m_fd < 0) return !Failed();
    if (Failed()) return false;
    if (m_sBuffer.empty()) return true;
    const bool bOk = WriteOut(m_sBuffer);
    m_sBuffer.clear();
    return bOk;
}

bool TFileWriter::Close() {
    if (m_fd < 0) return !Failed();
    bool bOk = Flush();
    if (::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR) bOk = Fail(SystemErrorText(errno));
    return bOk && !Failed();
}

void TFileWriter::CloseQuietly() noexcept {
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
}

bool AppendToLog(const std::filesystem::path& path, std::string_view sText, std::string& sError) {
    TFileWriter file;
    if (!file.Open(path, TWriteMode::AppendLog) || !file.Write(sText) || !file.Close()) {
        sError = file.Error();
        return false;
    }
    return true;
}

void SetWriteFailureHook(std::function<void(const std::string&)> fnSay) {
    TFailureReports& reports = FailureReports();
    std::lock_guard lock(reports.m_mutex);
    reports.m_fnSay = std::move(fnSay);
}

void ReportWriteFailure(const std::string& sText) {
    TFailureReports& reports = FailureReports();
    std::function<void(const std::string&)> fnSay;
    {
        std::lock_guard lock(reports.m_mutex);
        if (!reports.m_said.insert(sText).second) return;
        if (!reports.m_fnSay) {
            reports.m_waiting.push_back(sText);
            return;
        }
        fnSay = reports.m_fnSay;
    }
    fnSay(sText);
}

std::vector<std::string> TakeWriteFailures() {
    TFailureReports& reports = FailureReports();
    std::lock_guard lock(reports.m_mutex);
    std::vector<std::string> v(reports.m_waiting.begin(), reports.m_waiting.end());
    reports.m_waiting.clear();
    return v;
}

void ForgetReportedWriteFailures() {
    TFailureReports& reports = FailureReports();
    std::lock_guard lock(reports.m_mutex);
    reports.m_said.clear();
    reports.m_waiting.clear();
}

std::filesystem::path PrivateRuntimeFolder(std::string& sError) {
    if (const char* sz = std::getenv("XDG_RUNTIME_DIR"); sz != nullptr && *sz == '/' && IsPrivateFolder(sz)) return sz;
    std::string sHome;
    if (const char* sz = std::getenv("HOME"); sz != nullptr && *sz == '/') {
        sHome = sz;
    } else {
        struct passwd pw {};
        struct passwd* pResult = nullptr;
        std::vector<char> aBuffer(16384);
        if (::getpwuid_r(::getuid(), &pw, aBuffer.data(), aBuffer.size(), &pResult) == 0 && pResult != nullptr &&
            pw.pw_dir != nullptr)
            sHome = pw.pw_dir;
    }
    if (sHome.empty()) {
        sError = "no runtime folder ($XDG_RUNTIME_DIR) and no home folder";
        return {};
    }
    const std::filesystem::path cache = std::filesystem::path(sHome) / ".cache";
    const std::filesystem::path folder = cache / "tarnwick";
    // A home folder that is missing or read-only is said as such, not as a folder of another's.
    for (const std::filesystem::path& made : {cache, folder}) {
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            sError = "cannot make " + made.string() + " (" + std::strerror(errno) + ")";
            return {};
        }
    }
    if (!IsPrivateFolder(folder)) {
        sError = folder.string() + " is not a folder of this user's own that only this user may write to";
        return {};
    }
    return folder;
}

}  // namespace tarnwick::platform
