#pragma once
// Recognising a second instance of the program. The first process takes an advisory lock on a
// file of the user's runtime folder and keeps it until it ends (the system drops it then, also
// after a crash); a process that finds the lock held is a second instance.

#include <filesystem>
#include <string_view>

namespace tarnwick::platform {

// The folder of the lock files: $XDG_RUNTIME_DIR when it names a folder, else the temporary folder.
[[nodiscard]] std::filesystem::path SingleInstanceFolder();

// Takes the lock "<folder>/<sName>-<user id>.lock" for the rest of the process's life: instances
// are counted per user. True: this process holds it now (a first instance). False: another
// holder has it (a second instance). A lock file that cannot be opened (also a symbolic link in
// its place) counts as a first instance, since nothing is shared then. The file descriptor is not
// inherited by programs this process starts.
[[nodiscard]] bool TakeSingleInstanceLock(const std::filesystem::path& folder, std::string_view sName);

}  // namespace tarnwick::platform
