#pragma once
// Whole-file reading with limits, and writing a file so that readers never see half of it.
//
// File names travel through the program as wide text; on this platform a name is a string of
// bytes that need not be UTF-8. PathFromBytes keeps every byte: a byte that is not part of a
// UTF-8 sequence becomes one of U+DC80..U+DCFF (a lone low surrogate, which no valid text
// holds), and PathBytes turns them back, so any name the system gives can be opened again.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace tarnwick::platform {

[[nodiscard]] std::wstring PathFromBytes(std::string_view sBytes);
[[nodiscard]] std::string PathBytes(std::wstring_view sName);
[[nodiscard]] std::filesystem::path PathOf(std::wstring_view sName);

struct TReadLimits {
    std::size_t m_nMaxBytes = std::size_t(256) << 20;  // the whole file
    std::size_t m_nMaxLineBytes = std::size_t(1) << 20;  // one line
};

// Reads the whole file into sText. False with a message in sError (it never names the file;
// the caller does) when the file cannot be opened or read, is a folder, or goes beyond a limit;
// reading stops at the first limit passed, so an endless source ends too.
bool ReadWholeFile(const std::filesystem::path& path, std::string& sText, std::string& sError,
                   const TReadLimits& limits = {});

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
