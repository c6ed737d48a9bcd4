#include "platform/single_instance.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_write.h"

namespace tarnwick::platform {

std::filesystem::path SingleInstanceFolder() {
    // Never a shared folder such as /tmp: there anyone could foresee the name and put a link, a
    // FIFO or a lock of their own in its place.
    std::string sError;
    std::filesystem::path folder = PrivateRuntimeFolder(sError);
    if (folder.empty()) ReportWriteFailure("Cannot keep the single-instance lock: " + sError);
    return folder;
}

int OpenSingleInstanceLock(const std::filesystem::path& folder, std::string_view sName, bool& bSecond) {
    bSecond = false;
    if (folder.empty()) return -1;
    const std::filesystem::path file = folder / (std::string(sName) + "-" + std::to_string(::getuid()) + ".lock");
    std::string sError;
    // Created when missing and never emptied (it holds nothing); a link or FIFO in its place is refused.
    const int fd = OpenFileForWriting(file, TWriteMode::AppendLog, sError, 0600);
    if (fd < 0) {
        ReportWriteFailure(sError);
        return -1;
    }
    int nResult = 0;
    do {
        nResult = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (nResult != 0 && errno == EINTR);
    if (nResult == 0) return fd;
    bSecond = errno == EWOULDBLOCK;
    ::close(fd);
    return -1;
}

bool TakeSingleInstanceLock(const std::filesystem::path& folder, std::string_view sName) {
    bool bSecond = false;
    (void)OpenSingleInstanceLock(folder, sName, bSecond);  // a lock taken lasts until the process ends
    return !bSecond;
}

}  // namespace tarnwick::platform
