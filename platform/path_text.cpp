#include "platform/path_text.h"

#include "platform/text.h"

namespace tarnwick::platform {

namespace {
constexpr wchar_t kEscapeBase = 0xDC00;
}  // namespace

std::wstring PathFromBytes(std::string_view sBytes) {
    std::wstring out;
    std::size_t nStart = 0;
    // Valid stretches decode as text; each byte between them is escaped on its own.
    for (std::size_t i = 0; i < sBytes.size();) {
        std::size_t nLen = 1;
        const auto b = static_cast<unsigned char>(sBytes[i]);
        if (b >= 0xC2 && b <= 0xDF) nLen = 2;
        else if (b >= 0xE0 && b <= 0xEF) nLen = 3;
        else if (b >= 0xF0 && b <= 0xF4) nLen = 4;
        else if (b >= 0x80) nLen = 0;
        if (nLen > 0 && i + nLen <= sBytes.size() && IsValidUtf8(sBytes.substr(i, nLen))) {
            i += nLen;
            continue;
        }
        out += Utf8ToWide(sBytes.substr(nStart, i - nStart));
        out += wchar_t(kEscapeBase + b);
        nStart = ++i;
    }
    out += Utf8ToWide(sBytes.substr(nStart));
    return out;
}

std::string PathBytes(std::wstring_view sName) {
    std::string out;
    std::size_t nStart = 0;
    for (std::size_t i = 0; i < sName.size(); ++i) {
        const wchar_t c = sName[i];
        if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            out += WideToUtf8(sName.substr(nStart, i - nStart));
            out += char(c - kEscapeBase);
            nStart = i + 1;
        }
    }
    out += WideToUtf8(sName.substr(nStart));
    return out;
}

std::filesystem::path PathOf(std::wstring_view sName) { return PathOfUtf8(PathBytes(sName)); }
std::wstring PathWide(const std::filesystem::path& path) { return PathFromBytes(path.native()); }

// The native form of a path here is its bytes: nothing is converted either way.
std::filesystem::path PathOfUtf8(std::string_view sBytes) { return std::filesystem::path(std::string(sBytes)); }
std::string PathUtf8(const std::filesystem::path& path) { return path.native(); }

std::string FileSystemErrorText(const std::filesystem::filesystem_error& e) {
    const std::string sReason = e.code() ? e.code().message() : std::string("unknown error");
    if (e.path1().empty()) return "a file name cannot be used (" + sReason + ")";
    std::string s = "\"" + PrintableText(PathUtf8(e.path1()), 400) + "\"";
    if (!e.path2().empty()) s += ", \"" + PrintableText(PathUtf8(e.path2()), 400) + "\"";
    return s + ": " + sReason;
}

}  // namespace tarnwick::platform
