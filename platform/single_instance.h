#pragma once
// Recognising a second instance of the program. Every instance holds a shared advisory lock on a
// file of the user's runtime folder until it ends (the system drops it then, also after a crash);
// a process that finds the lock held by anyone is a second instance. So the lock lasts while any
// instance runs, as a named mutex does while a handle to it is open: once the first has ended, a
// third beside the second is still a second instance.

#include <filesystem>
#include <string_view>

namespace tarnwick::platform {

// The folder of the lock files: the user's private runtime folder (PrivateRuntimeFolder); empty,
// with the failure said (ReportWriteFailure), when the user has none.
[[nodiscard]] std::filesystem::path SingleInstanceFolder();

// Opens and locks "<folder>/<sName>-<user id>.lock": the descriptor holding this instance's share
// of the lock (closing it releases that share), with bSecond true when another instance held one
// already. A lock file that cannot be opened (a symbolic link, a FIFO or a folder in its place, an
// empty folder) gives -1 with bSecond false, the failure said: nothing is shared then. Each call
// is an instance of its own (another open of the file), also within one process. Not inherited by
// programs started.
[[nodiscard]] int OpenSingleInstanceLock(const std::filesystem::path& folder, std::string_view sName, bool& bSecond);

// Takes a share of the lock for the rest of the process's life: instances are counted per user.
// True: no other instance held it, or no lock could be had (a first instance). False: another
// instance holds it.
[[nodiscard]] bool TakeSingleInstanceLock(const std::filesystem::path& folder, std::string_view sName);

}  // namespace tarnwick::platform
