#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/file_io.h"
#include "platform/text.h"
#include "platform/utf16_text.h"

namespace tarnwick::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) noexcept {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

wchar_t Fold(wchar_t c) noexcept {
    if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// One line of the file, by byte offsets into the file's text.
struct TLine {
    enum class TKind : std::uint8_t { Other, Section, Key };
    std::size_t m_nBegin = 0;  // first byte
    std::size_t m_nEnd = 0;    // end of the content, before the line break
    std::size_t m_nNext = 0;   // start of the next line
    TKind m_eKind = TKind::Other;
    std::string_view m_sName;   // section or key name, trimmed
    std::size_t m_nValueBegin = 0;  // key lines: the value's bytes, trimmed
    std::size_t m_nValueEnd = 0;
};

// The file split into lines. The delimiters ('[', ']', '=', ';', blanks, line breaks)
// are single bytes in UTF-8 and in the ANSI code page alike, so lines are cut as bytes and
// only names and values are decoded.
class TIniText {
public:
    // sBytes as the file holds them, or (bDecoded) already as the reader takes them.
    explicit TIniText(std::string sBytes, bool bDecoded = false) : m_eUtf16(bDecoded ? TUtf16Mark::None : Utf16MarkOf(sBytes)) {
        m_sBytes = m_eUtf16 == TUtf16Mark::None ? std::move(sBytes) : IniFileText(std::move(sBytes));
        const std::string_view sAll(m_sBytes);
        const std::size_t nStart = sAll.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
        // UTF-16 text is Unicode whatever its UTF-8 form holds (half a character stays a fault).
        m_bAnsi = m_eUtf16 == TUtf16Mark::None && !IsValidUtf8(sAll.substr(nStart));
        // Lines end in "\r\n", "\n" or a lone "\r" (older Macintosh files), as problem files do.
        for (std::size_t nPos = nStart; nPos < m_sBytes.size();) {
            TLine line;
            line.m_nBegin = nPos;
            const std::size_t nBreak = m_sBytes.find_first_of("\r\n", nPos);
            line.m_nEnd = nBreak == std::string::npos ? m_sBytes.size() : nBreak;
            line.m_nNext = nBreak == std::string::npos ? m_sBytes.size()
                           : m_sBytes.compare(nBreak, 2, "\r\n") == 0 ? nBreak + 2
                                                                    : nBreak + 1;
            Classify(line);
            m_aLines.push_back(line);
            nPos = line.m_nNext;
        }
    }

    [[nodiscard]] const std::string& Bytes() const noexcept { return m_sBytes; }
    [[nodiscard]] bool IsBlankLine(const TLine& line) const noexcept {
        return Trim(std::string_view(m_sBytes).substr(line.m_nBegin, line.m_nEnd - line.m_nBegin)).empty();
    }
    [[nodiscard]] const std::vector<TLine>& Lines() const noexcept { return m_aLines; }
    [[nodiscard]] bool IsAnsi() const noexcept { return m_bAnsi; }
    // The bytes a write puts into the file for sText (the text as the reader takes it): a UTF-16
    // file's in UTF-16 with its mark again; nothing when that cannot be (half a character).
    [[nodiscard]] std::optional<std::string> FileBytesOf(const std::string& sText) const {
        if (m_eUtf16 == TUtf16Mark::None) return sText;
        const bool bLittle = m_eUtf16 == TUtf16Mark::Little;
        std::optional<std::string> os = Utf8ToUtf16(sText, bLittle);
        if (os) os->insert(0, bLittle ? "\xFF\xFE" : "\xFE\xFF");
        return os;
    }

    [[nodiscard]] std::wstring Decode(std::string_view s) const { return m_bAnsi ? AnsiToWide(s) : Utf8ToWide(s); }
    // nullopt when an ANSI file's code page lacks a character of the text.
    [[nodiscard]] std::optional<std::string> Encode(std::wstring_view s) const {
        return m_bAnsi ? TryWideToAnsi(s) : TryWideToUtf8(s);
    }

    // The line break the file uses, as its first one is ("\n" for a file without one).
    [[nodiscard]] std::string_view LineBreak() const noexcept {
        const std::size_t nBreak = m_sBytes.find_first_of("\r\n");
        if (nBreak == std::string::npos || m_sBytes[nBreak] == '\n') return "\n";
        return m_sBytes.compare(nBreak, 2, "\r\n") == 0 ? "\r\n" : "\r";
    }

    // Whether a name of the file is sName, letter case aside. A name of ASCII letters alone (as
    // every key the program reads is) is compared as it stands: a file of many lines is not
    // decoded once per key looked up.
    [[nodiscard]] bool NameIs(std::string_view sRaw, std::wstring_view sName) const {
        if (std::all_of(sRaw.begin(), sRaw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            if (sRaw.size() != sName.size()) return false;
            for (std::size_t i = 0; i < sRaw.size(); ++i)
                if (Fold(static_cast<wchar_t>(sRaw[i])) != Fold(sName[i])) return false;
            return true;
        }
        return EqualNoCase(Decode(sRaw), sName);
    }
    // Index of the first line of the first section named so, or -1.
    [[nodiscard]] std::ptrdiff_t FindSection(std::wstring_view sSection) const {
        for (std::size_t i = 0; i < m_aLines.size(); ++i)
            if (m_aLines[i].m_eKind == TLine::TKind::Section && NameIs(m_aLines[i].m_sName, sSection))
                return static_cast<std::ptrdiff_t>(i);
        return -1;
    }
    // Index one past the last line of the section that starts at nSection.
    [[nodiscard]] std::size_t SectionEnd(std::size_t nSection) const {
        std::size_t i = nSection + 1;
        while (i < m_aLines.size() && m_aLines[i].m_eKind != TLine::TKind::Section) ++i;
        return i;
    }
    // The section's end is found once: a file of many lines is looked through once per key.
    [[nodiscard]] std::ptrdiff_t FindKey(std::size_t nSection, std::wstring_view sKey) const {
        const std::size_t nEnd = SectionEnd(nSection);
        for (std::size_t i = nSection + 1; i < nEnd; ++i)
            if (m_aLines[i].m_eKind == TLine::TKind::Key && NameIs(m_aLines[i].m_sName, sKey))
                return static_cast<std::ptrdiff_t>(i);
        return -1;
    }

private:
    void Classify(TLine& line) const {
        const std::string_view sContent = Trim(std::string_view(m_sBytes).substr(line.m_nBegin, line.m_nEnd - line.m_nBegin));
        if (sContent.empty() || sContent.front() == ';') return;
        if (sContent.front() == '[') {
            const std::size_t nClose = sContent.rfind(']');
            if (nClose == std::string_view::npos) return;  // a broken header is no section
            line.m_eKind = TLine::TKind::Section;
            line.m_sName = Trim(sContent.substr(1, nClose - 1));
            return;
        }
        line.m_eKind = TLine::TKind::Key;
        const std::size_t nEq = sContent.find('=');
        line.m_sName = Trim(sContent.substr(0, nEq));
        const std::size_t nContentBegin = static_cast<std::size_t>(sContent.data() - m_sBytes.data());
        if (nEq == std::string_view::npos) {
            line.m_nValueBegin = line.m_nValueEnd = nContentBegin + sContent.size();
            return;
        }
        const std::string_view sValue = Trim(sContent.substr(nEq + 1));
        line.m_nValueBegin = sValue.empty() ? nContentBegin + sContent.size()
                                            : static_cast<std::size_t>(sValue.data() - m_sBytes.data());
        line.m_nValueEnd = line.m_nValueBegin + sValue.size();
    }

    TUtf16Mark m_eUtf16 = TUtf16Mark::None;
    std::string m_sBytes;
    std::vector<TLine> m_aLines;
    bool m_bAnsi = false;
};

// A settings file is read whole or not at all: a stop does not cut it (its few MiB at most take
// moments), since the keys after the cut would read as their defaults. The caller looks at the
// stop once the settings are read.
bool NeverStop() noexcept { return false; }

// A file larger than kMaxIniFileBytes, or a FIFO or device, is no settings file and reads as
// absent (never waited for, never read without end); so is one whose text holds a zero byte.
std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::string sBytes, sError;
    if (!platform::ReadWholeFile(path, sBytes, sError, {kMaxIniFileBytes, kNoLineLimit}, &NeverStop)) return std::nullopt;
    if (IniFileText(sBytes).find('\0') != std::string::npos) return std::nullopt;
    return sBytes;
}

// The one reading of a file for the live TIniReadOnce of this thread, which owns it: the
// thread-local is a plain pointer (no destructor to register per thread).
struct TReadOnce {
    bool m_bRead = false;
    fs::path m_path;
    std::optional<TIniText> m_oText;
};
thread_local TReadOnce* g_pReadOnce = nullptr;

// The file split into lines for a read of path: the live scope's one reading of it, else a
// reading of this call's own, kept in own. nullptr when the file cannot be read.
const TIniText* ParsedFile(const fs::path& path, std::optional<TIniText>& own) {
    TReadOnce* pOnce = g_pReadOnce;
    const bool bScoped = pOnce != nullptr && pOnce->m_path == path;
    if (bScoped && pOnce->m_bRead) return pOnce->m_oText ? &*pOnce->m_oText : nullptr;
    std::optional<TIniText>& text = bScoped ? pOnce->m_oText : own;
    if (bScoped) pOnce->m_bRead = true;
    if (auto osBytes = ReadWholeFile(path)) text.emplace(std::move(*osBytes));
    return text ? &*text : nullptr;
}

std::mutex& WriteMutex() {
    static std::mutex mutex;
    return mutex;
}

// Writes the bytes to a new file beside path and renames it over path. The old file's
// permission bits are kept.
bool ReplaceFile(const fs::path& path, const std::string& sBytes) {
    std::string sError;
    return WriteFileReplacing(path, sBytes, sError);
}

bool HasLineBreak(std::wstring_view s) noexcept { return s.find_first_of(L"\r\n") != std::wstring_view::npos; }

}  // namespace

std::string IniFileText(std::string sBytes) {
    const TUtf16Mark eMark = Utf16MarkOf(sBytes);
    if (eMark == TUtf16Mark::None) return sBytes;
    return Utf16ToUtf8(std::string_view(sBytes).substr(2), eMark == TUtf16Mark::Little, false);
}

int ParseIniInt(std::wstring_view sValue, int nDefault) noexcept {
    std::size_t i = 0;
    while (i < sValue.size() && (sValue[i] == L' ' || sValue[i] == L'\t')) ++i;
    bool bNegative = false;
    if (i < sValue.size() && (sValue[i] == L'+' || sValue[i] == L'-')) bNegative = sValue[i++] == L'-';
    const std::size_t nFirstDigit = i;
    long long nValue = 0;
    for (; i < sValue.size() && sValue[i] >= L'0' && sValue[i] <= L'9'; ++i)
        if (nValue <= static_cast<long long>(INT_MAX) + 1) nValue = nValue * 10 + (sValue[i] - L'0');
    if (i == nFirstDigit) return nDefault;
    if (bNegative) nValue = -nValue;
    if (nValue > INT_MAX) return INT_MAX;
    if (nValue < INT_MIN) return INT_MIN;
    return static_cast<int>(nValue);
}

namespace {

std::optional<std::wstring> FindValueInText(const TIniText& text, std::wstring_view sSection, std::wstring_view sKey) {
    const std::ptrdiff_t nSection = text.FindSection(sSection);
    if (nSection < 0) return std::nullopt;
    const std::ptrdiff_t nKey = text.FindKey(static_cast<std::size_t>(nSection), sKey);
    if (nKey < 0) return std::nullopt;
    const TLine& line = text.Lines()[static_cast<std::size_t>(nKey)];
    std::string_view sValue = std::string_view(text.Bytes()).substr(line.m_nValueBegin, line.m_nValueEnd - line.m_nValueBegin);
    if (sValue.size() >= 2 && (sValue.front() == '"' || sValue.front() == '\'') && sValue.back() == sValue.front())
        sValue = sValue.substr(1, sValue.size() - 2);
    return text.Decode(sValue);
}

// A value the reader would change (blanks at its ends, or quotes around it) is written in
// quotes, which the reader takes off.
bool NeedsQuotes(std::wstring_view s) noexcept {
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f'; };
    if (s.empty()) return false;
    if (blank(s.front()) || blank(s.back())) return true;
    return s.size() >= 2 && (s.front() == L'"' || s.front() == L'\'') && s.back() == s.front();
}

}  // namespace

TIniReadOnce::TIniReadOnce(const fs::path& path) {
    if (g_pReadOnce != nullptr) return;
    auto pOnce = std::make_shared<TReadOnce>();
    pOnce->m_path = path;
    g_pReadOnce = pOnce.get();
    m_pState = std::move(pOnce);
}

TIniReadOnce::~TIniReadOnce() {
    if (m_pState && g_pReadOnce == m_pState.get()) g_pReadOnce = nullptr;
}

std::optional<std::wstring> FindIniValue(const fs::path& path, std::wstring_view sSection, std::wstring_view sKey) {
    std::optional<TIniText> own;
    const TIniText* pText = ParsedFile(path, own);
    if (pText == nullptr) return std::nullopt;
    return FindValueInText(*pText, sSection, sKey);
}

std::optional<TIniValueAt> FindIniValueAt(const fs::path& path, std::wstring_view sSection, std::wstring_view sKey) {
    std::optional<TIniText> own;
    const TIniText* pText = ParsedFile(path, own);
    if (pText == nullptr) return std::nullopt;
    const TIniText& text = *pText;
    std::optional<std::wstring> osValue = FindValueInText(text, sSection, sKey);
    if (!osValue) return std::nullopt;
    const std::ptrdiff_t nKey = text.FindKey(static_cast<std::size_t>(text.FindSection(sSection)), sKey);
    return TIniValueAt{std::move(*osValue), static_cast<int>(nKey) + 1};
}

std::vector<TIniLineNotRead> IniKeyLinesNotRead(const fs::path& path, std::wstring_view sSection) {
    std::vector<TIniLineNotRead> aNotRead;
    std::optional<TIniText> own;
    const TIniText* pText = ParsedFile(path, own);
    if (pText == nullptr) return aNotRead;
    const TIniText& text = *pText;
    const std::ptrdiff_t nFirst = text.FindSection(sSection);
    bool bBeforeEvery = true, bRepeated = false;
    for (std::size_t i = 0; i < text.Lines().size(); ++i) {
        const TLine& line = text.Lines()[i];
        if (line.m_eKind == TLine::TKind::Section) {
            bBeforeEvery = false;
            bRepeated = static_cast<std::ptrdiff_t>(i) != nFirst && EqualNoCase(text.Decode(line.m_sName), sSection);
            continue;
        }
        if (line.m_eKind == TLine::TKind::Key && !line.m_sName.empty() && (bBeforeEvery || bRepeated))
            aNotRead.push_back({text.Decode(line.m_sName), static_cast<int>(i) + 1, bRepeated});
    }
    return aNotRead;
}

TIniFileFault FindIniFileFault(const fs::path& path, std::string* psText) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return TIniFileFault::None;
    std::string sBytes, sError;
    if (platform::ReadWholeFile(path, sBytes, sError, {kMaxIniFileBytes, kNoLineLimit}, &NeverStop)) {
        if (IniFileText(std::move(sBytes)).find('\0') == std::string::npos) return TIniFileFault::None;
        if (psText != nullptr) *psText = kIniZeroByteReason;
        return TIniFileFault::ZeroByte;
    }
    if (psText != nullptr) *psText = sError;
    switch (status.type()) {
    case fs::file_type::directory: return TIniFileFault::Folder;
    case fs::file_type::fifo: return TIniFileFault::Pipe;
    case fs::file_type::block:
    case fs::file_type::character: return TIniFileFault::Device;
    case fs::file_type::socket: return TIniFileFault::Socket;
    default: break;
    }
    if (sError.starts_with("the file is larger than")) return TIniFileFault::TooLarge;
    if (::access(path.c_str(), R_OK) != 0 && errno == EACCES) return TIniFileFault::NoPermission;
    return TIniFileFault::Other;
}

std::wstring ReadIniString(const fs::path& path, std::wstring_view sSection, std::wstring_view sKey,
                           std::wstring_view sDefault, std::size_t nMaxChars) {
    std::wstring sValue = FindIniValue(path, sSection, sKey).value_or(std::wstring(sDefault));
    if (sValue.size() > nMaxChars) sValue.resize(nMaxChars);
    return sValue;
}

int ReadIniInt(const fs::path& path, std::wstring_view sSection, std::wstring_view sKey, int nDefault) {
    const auto osValue = FindIniValue(path, sSection, sKey);
    return osValue ? ParseIniInt(*osValue, nDefault) : nDefault;
}

bool WriteIniString(const fs::path& pathIn, std::wstring_view sSection, std::wstring_view sKey,
                    std::wstring_view sValue) {
    if (sSection.empty() || sKey.empty() || HasLineBreak(sSection) || HasLineBreak(sKey) || HasLineBreak(sValue) ||
        sSection.find(L']') != std::wstring_view::npos || sKey.find(L'=') != std::wstring_view::npos ||
        sKey.front() == L';' || sKey.front() == L'[')
        return false;

    std::lock_guard lock(WriteMutex());
    // A scope's reading of the file is older than this write: the next read takes the file anew.
    if (g_pReadOnce != nullptr) g_pReadOnce->m_bRead = false;
    // Write through a link to its target, so the link stays a link.
    std::error_code ec;
    fs::path path;
    if (std::string sWhy; !ResolveLinkTarget(pathIn, path, sWhy)) return false;
    std::string sOld;
    if (fs::exists(path, ec)) {
        auto osBytes = ReadWholeFile(path);
        if (!osBytes) return false;
        sOld = std::move(*osBytes);
    }
    const TIniText text(std::move(sOld));
    const std::string& sBytes = text.Bytes();
    const std::string_view sBreak = text.LineBreak();
    const std::wstring sWritten = NeedsQuotes(sValue) ? L"\"" + std::wstring(sValue) + L"\"" : std::wstring(sValue);
    const auto osSection = text.Encode(sSection), osKey = text.Encode(sKey), osValue = text.Encode(sWritten);
    if (!osSection || !osKey || !osValue) return false;
    const std::string sKeyLine = *osKey + "=" + *osValue;

    std::string sNew;
    const std::ptrdiff_t nSection = text.FindSection(sSection);
    if (nSection < 0) {
        // A new section at the end, after a blank line when the file has text.
        sNew = sBytes;
        if (!text.Lines().empty()) {
            if (sNew.back() != '\n' && sNew.back() != '\r') sNew += sBreak;
            if (!text.IsBlankLine(text.Lines().back())) sNew += sBreak;
        }
        sNew += "[" + *osSection + "]";
        sNew += sBreak;
        sNew += sKeyLine;
        sNew += sBreak;
    } else if (const std::ptrdiff_t nKey = text.FindKey(static_cast<std::size_t>(nSection), sKey); nKey >= 0) {
        // Only the value's bytes change; the name, blanks and line break stay.
        const TLine& line = text.Lines()[static_cast<std::size_t>(nKey)];
        const bool bHasEq = std::string_view(sBytes).substr(line.m_nBegin, line.m_nEnd - line.m_nBegin).find('=') !=
                            std::string_view::npos;
        sNew = sBytes.substr(0, line.m_nValueBegin);
        if (!bHasEq) sNew += "=";
        sNew += *osValue;
        sNew += sBytes.substr(line.m_nValueEnd);
    } else {
        // A new key after the section's last non-blank line.
        std::size_t nAfter = static_cast<std::size_t>(nSection);
        const std::size_t nEnd = text.SectionEnd(nAfter);
        for (std::size_t i = nAfter + 1; i < nEnd; ++i)
            if (!text.IsBlankLine(text.Lines()[i])) nAfter = i;
        const TLine& line = text.Lines()[nAfter];
        sNew = sBytes.substr(0, line.m_nNext);
        if (line.m_nNext == line.m_nEnd) sNew += sBreak;  // the last line had no break
        sNew += sKeyLine;
        sNew += sBreak;
        sNew += sBytes.substr(line.m_nNext);
    }
    // A write the reader would not read back as written (another line taking the key's place, a
    // text the file's encoding turns into something else) fails and leaves the file as it was.
    const TIniText written(sNew, true);
    if (FindValueInText(written, sSection, sKey) != std::optional<std::wstring>(sValue)) return false;
    // A file read in the code page only for the bytes of the value replaced would read as UTF-8
    // afterwards: every other text of it beyond ASCII would change.
    if (written.IsAnsi() != text.IsAnsi() &&
        std::any_of(sNew.begin(), sNew.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return false;
    if (sNew == sBytes && fs::exists(path, ec)) return true;
    const std::optional<std::string> osFileBytes = text.FileBytesOf(sNew);
    return osFileBytes && ReplaceFile(path, *osFileBytes);
}

bool WriteIniInt(const fs::path& path, std::wstring_view sSection, std::wstring_view sKey, int nValue) {
    return WriteIniString(path, sSection, sKey, std::to_wstring(nValue));
}

}  // namespace tarnwick::platform
