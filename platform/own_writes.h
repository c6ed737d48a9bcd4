#pragma once
// The files this process writes now and then while the user may have them open in the window (the
// autosave's one-problem file, which a resumed analysis opens): what each write left, so that the
// window's watch of its open file does not take the program's own write for another program's.
//
// A write is noted before it starts and when it has ended; the file it left is known by its stamp
// (the file, its size and times to the nanosecond) and a digest of the bytes written.

#include <filesystem>
#include <string_view>

#include "platform/file_io.h"

namespace tarnwick::platform {

void NoteOwnWriteBegins(const std::filesystem::path& path);
// bWritten: the file now holds sWritten (else it is as it was before the write).
void NoteOwnWriteEnds(const std::filesystem::path& path, std::string_view sWritten, bool bWritten);

enum class TOwnWrite : std::uint8_t {
    None,      // the file is not what this process last wrote there
    Writing,   // this process is writing it now
    Done,      // it is what this process last wrote there, byte for byte
};
// What the file (its stamp now) is to this process.
[[nodiscard]] TOwnWrite OwnWriteOf(const std::filesystem::path& path, const TFileStamp& now);

}  // namespace tarnwick::platform
