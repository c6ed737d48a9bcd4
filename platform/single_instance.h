#pragma once
// Recognising a second instance of the program. The first process takes an advisory lock on a
// file of the user's runtime folder and keeps it until it ends (the system drops it then, also
// after a crash); a process that finds the lock held is a second instance.

#include <filesystem>
#include <string_view>

namespace tarnwick::platform {

// The folder of the lock files: the user's private runtime folder (PrivateRuntimeFolder); empty,
// with the failure said (ReportWriteFailure), when the user has none.
[[nodiscard]] std::filesystem::path SingleInstanceFolder();

// Opens and locks "<folder>/<sName>-<user id>.lock": the descriptor holding the lock (closing it
// releases the lock), or -1 with bSecond true when another holder has it. A lock file that cannot
// be opened (a symbolic link, a FIFO or a folder in its place, an empty folder) gives -1 with
// bSecond false, the failure said: nothing is shared then. Not inherited by programs started.
[[nodiscard]] int OpenSingleInstanceLock(const std::filesystem::path& folder, std::string_view sName, bool& bSecond);

// Takes the lock for the rest of the process's life: instances are counted per user. True: this
// process holds it now, or no lock could be had (a first instance). False: another holder has it.
[[nodiscard]] bool TakeSingleInstanceLock(const std::filesystem::path& folder, std::string_view sName);

}  // namespace tarnwick::platform
