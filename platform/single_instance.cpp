#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace tarnwick::platform {

std::filesystem::path SingleInstanceFolder() {
    if (const char* szRuntime = std::getenv("XDG_RUNTIME_DIR"); szRuntime != nullptr && *szRuntime != '\0') {
        std::error_code ec;
        if (std::filesystem::is_directory(szRuntime, ec)) return szRuntime;
    }
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : temp;
}

bool TakeSingleInstanceLock(const std::filesystem::path& folder, std::string_view sName) {
    const std::filesystem::path file = folder / (std::string(sName) + "-" + std::to_string(::getuid()) + ".lock");
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    int nResult = 0;
    do {
        nResult = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (nResult != 0 && errno == EINTR);
    if (nResult == 0) return true;  // the descriptor stays open: the lock lasts until the process ends
    const bool bHeldElsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return !bHeldElsewhere;
}

}  // namespace tarnwick::platform
