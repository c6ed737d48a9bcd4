#pragma once
// File names as the program's text, and back.
//
// On this platform a file name is a string of bytes that need not be UTF-8, whatever the locale;
// the program's narrow text is UTF-8 and its wide text one code point per wchar_t. These are the
// only conversions between a std::filesystem::path and text: the library's own wide ones
// (path::wstring(), path(std::wstring)) go through the "C" locale whatever the process set, and
// throw on any letter outside ASCII, and decoding a name as UTF-8 would replace the bytes of a
// name that is no UTF-8.
//
// The wide form keeps every byte: a byte that is not part of a UTF-8 sequence becomes one of
// U+DC80..U+DCFF (a lone low surrogate, which no valid text holds), and the way back turns them
// into the same bytes, so any name the system gives can be opened again. The narrow form is the
// name's own bytes, which are UTF-8 for every name a user's tools write.

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick::platform {

// Bytes of a name and its wide text.
[[nodiscard]] std::wstring PathFromBytes(std::string_view sBytes);
[[nodiscard]] std::string PathBytes(std::wstring_view sName);

// A path and its wide text.
[[nodiscard]] std::filesystem::path PathOf(std::wstring_view sName);
[[nodiscard]] std::wstring PathWide(const std::filesystem::path& path);

// A path and its UTF-8 bytes (the name's own bytes when they are no UTF-8).
[[nodiscard]] std::filesystem::path PathOfUtf8(std::string_view sBytes);
[[nodiscard]] std::string PathUtf8(const std::filesystem::path& path);

// What a file-system error says, in words for the user: the file or files it names and the
// system's reason ("\"/home/u/a.cp\": Permission denied"), or for an error that names no file,
// that a file name could not be used and why.
[[nodiscard]] std::string FileSystemErrorText(const std::filesystem::filesystem_error& e);

}  // namespace tarnwick::platform
