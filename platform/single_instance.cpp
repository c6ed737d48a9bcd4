#include "platform/single_instance.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
    const int fd = OpenFileForWriting(file, TWriteMode::Lock, sError, 0600);
    if (fd < 0) {
        ReportWriteFailure(sError);
        return -1;
    }
    // Locks of the open file description (not of the process): each open is an instance, and a
    // write lock turns into a read lock in one step, with no moment in which the file is free.
    const auto Lock = [fd](short nType, bool bWait) {
        struct flock lock{};
        lock.l_type = nType;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 1;
        int nResult = 0;
        do {
            nResult = ::fcntl(fd, bWait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
        } while (nResult != 0 && errno == EINTR);
        return nResult == 0 ? 0 : errno;
    };
    // Alone when no instance holds a share: then this one's write lock becomes its share. Else a
    // share beside theirs, waited for only while a first instance holds its write lock (the moment
    // between its test and its share).
    const int nError = Lock(F_WRLCK, false);
    bSecond = nError == EAGAIN || nError == EACCES;
    const int nShareError = nError == 0 || bSecond ? Lock(F_RDLCK, true) : nError;
    if (nShareError == 0) return fd;
    ReportWriteFailure("Cannot keep the single-instance lock: " + std::string(std::strerror(nShareError)));
    ::close(fd);
    return -1;
}

bool TakeSingleInstanceLock(const std::filesystem::path& folder, std::string_view sName) {
    bool bSecond = false;
    (void)OpenSingleInstanceLock(folder, sName, bSecond);  // a share taken lasts until the process ends
    return !bSecond;
}

}  // namespace tarnwick::platform
