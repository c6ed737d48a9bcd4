#pragma once
// Whole-file reading with limits, and writing a file so that readers never see half of it.
//
// File names travel through the program as wide text; on this platform a name is a string of
// bytes that need not be UTF-8. PathFromBytes keeps every byte: a byte that is not part of a
// UTF-8 sequence becomes one of U+DC80..U+DCFF (a lone low surrogate, which no valid text
// holds), and PathBytes turns them back, so any name the system gives can be opened again.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::platform {

[[nodiscard]] std::wstring PathFromBytes(std::string_view sBytes);
[[nodiscard]] std::string PathBytes(std::wstring_view sName);
[[nodiscard]] std::filesystem::path PathOf(std::wstring_view sName);

struct TReadLimits {
    std::size_t m_nMaxBytes = std::size_t(256) << 20;    // the whole file
    std::size_t m_nMaxLineBytes = std::size_t(1) << 20;  // one line; kNoLineLimit for none
};
inline constexpr std::size_t kNoLineLimit = ~std::size_t{0};

// The process-wide question "was a stop asked for?" that every whole-file read asks between
// chunks, so that a stop signal ends a long read. Installed once at start-up; empty: never.
void SetReadStopHook(std::function<bool()> fnStopped);
// The same question for work on what was read (unpacking, parsing): false when no hook is set.
[[nodiscard]] bool IsReadStopRequested();

// Opens path for reading only when it names a regular file (after following links). A FIFO,
// device, socket or folder is refused by what it is, without waiting for a writer; the caller
// closes the descriptor. -1 with a message in sError (never naming the file) otherwise; errno
// is then ENOENT only when nothing of that name exists. *pnSize, when given, receives the size.
[[nodiscard]] int OpenRegularFileForReading(const std::filesystem::path& path, std::string& sError,
                                            std::uint64_t* pnSize = nullptr);

// Reads the whole file into sText. False with a message in sError (it never names the file;
// the caller does) when the file cannot be opened or read, is not a regular file (a folder,
// FIFO, device or socket: refused before anything is read), goes beyond a limit or the read
// was stopped; reading stops at the first limit passed. fnStop is asked between chunks (true
// ends the read with "reading was stopped"); unset, the process's read stop (SetReadStopHook).
bool ReadWholeFile(const std::filesystem::path& path, std::string& sText, std::string& sError,
                   const TReadLimits& limits = {}, const std::function<bool()>& fnStop = {});
// The same for a binary file (no line limit).
bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& aBytes, std::string& sError,
                   std::size_t nMaxBytes, const std::function<bool()>& fnStop = {});

// A cause for an error message: the system's text of errno when it has one ("No space left on
// device"), else sFallback.
[[nodiscard]] std::string LastErrorText(const std::string& sFallback = "unknown error");

// Whether a file name is one this program gives its temporary files (a hidden name with an infix
// of its own, never one a user would write). Only such files are ever removed as leftovers.
[[nodiscard]] bool IsProgramTemporaryName(std::string_view sName);

// Writes sText to a temporary file beside path, flushes it to the disk and renames it over
// path, so that the file is either the old one or the whole new one. False with a message in
// sError when any step fails (the temporary file is then removed).
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view sText, std::string& sError);
// The same for a text written piece by piece: fnWrite writes it into the stream; the file is
// replaced only when fnWrite returns true and every write succeeded.
bool WriteFileReplacing(const std::filesystem::path& path, const std::function<bool(std::ostream&)>& fnWrite,
                        std::string& sError);
// The same, keeping the file it replaces as name + ".BAK" (an older backup is replaced).
bool WriteFileReplacingWithBackup(const std::filesystem::path& path, std::string_view sText, std::string& sError);

}  // namespace tarnwick::platform
