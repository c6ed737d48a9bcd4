#include "ui/model/remote_notices.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include "platform/ini_file.h"
#include "platform/text.h"
#include "problem/text_utils.h"
#include "ui/model/texts.h"

namespace tarnwick::ui {

namespace {

constexpr std::wstring_view kSection = L"chess";
constexpr std::wstring_view kLastIdKey = L"LastProcessedMsgId";
constexpr std::wstring_view kServerKey = L"RemoteNoticesUrl";

// Held around the one read and the one write of the last shown id.
std::mutex& NoticesLock() {
    static std::mutex cs;
    return cs;
}

// The leading decimal digits (none: 0), saturating.
std::uint64_t LeadingNumber(std::string_view s) {
    std::uint64_t n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') break;
        n = n > (UINT64_MAX - 9) / 10 ? UINT64_MAX : n * 10 + std::uint64_t(c - '0');
    }
    return n;
}

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Versions above 7.7.1 see a notice; "*", "ANY" and "ALL" are every version.
bool SelectorMatches(const std::string& sSelector) {
    if (sSelector == "*" || sSelector == "ANY" || sSelector == "ALL") return true;
    std::vector<std::string> vParts;
    SplitString(sSelector, vParts, ".");
    if (vParts.size() != 2 && vParts.size() != 3) return false;
    const std::uint64_t nMajor = LeadingNumber(vParts[0]), nMinor = LeadingNumber(vParts[1]);
    const std::uint64_t nPatch = vParts.size() == 3 ? LeadingNumber(vParts[2]) : 0;
    if (nMajor != 7) return nMajor > 7;
    if (nMinor != 7) return nMinor > 7;
    return nPatch >= 2;
}

// The page is normally UTF-8; older servers wrote the ANSI code page.
std::wstring NoticeText(std::string_view s) {
    if (auto o = platform::TryUtf8ToWide(s)) return *o;
    return platform::Utf8ToWide(platform::AnsiToUtf8(s));
}

}  // namespace

std::uint32_t ShowRemoteNoticeLine(std::string_view sLine, std::uint32_t nLastShown, const std::wstring& sCaption,
                                   const TShowNoticeFn& fnShow) {
    std::vector<std::string> vFields;
    SplitString(sLine, vFields, ";");
    if (vFields.size() != 4) return 0;
    for (std::string& s : vFields) s = Trim(s);
    const std::uint64_t nId = LeadingNumber(vFields[0]);
    if (nId <= nLastShown || nId > UINT32_MAX) return 0;
    if (!SelectorMatches(Upper(vFields[1]))) return 0;
    if (fnShow) fnShow(NoticeText(vFields[3]), sCaption);
    return std::uint32_t(nId);
}

std::uint32_t ProcessRemoteNotices(std::string_view sPage, const std::filesystem::path& optionsFile,
                                   const std::wstring& sCaption, const TShowNoticeFn& fnShow) {
    std::uint32_t nLast = 0;
    {
        std::lock_guard lock(NoticesLock());
        const std::string sValue = Trim(platform::WideToUtf8(platform::ReadIniString(optionsFile, kSection, kLastIdKey)));
        nLast = std::uint32_t(std::min<std::uint64_t>(LeadingNumber(sValue), UINT32_MAX));
    }
    std::vector<std::string> vLines;
    SplitString(sPage, vLines, "\n");
    for (const std::string& sRaw : vLines) {
        const std::string sLine = Trim(sRaw);
        if (sLine.empty() || sLine.starts_with("//")) continue;
        if (const std::uint32_t nId = ShowRemoteNoticeLine(sLine, nLast, sCaption, fnShow); nId != 0) {
            std::lock_guard lock(NoticesLock());
            platform::WriteIniString(optionsFile, kSection, kLastIdKey, std::to_wstring(nId));
            return nId;
        }
    }
    return 0;
}

std::wstring RemoteNoticeCaption(std::string_view sServerUrl) {
    std::string_view s = sServerUrl;
    if (const std::size_t n = s.find("://"); n != std::string_view::npos) s.remove_prefix(n + 3);
    s = s.substr(0, s.find_first_of("/?#"));
    if (!s.starts_with('[')) s = s.substr(0, s.find(':'));
    else s = s.substr(0, s.find(']') + 1);
    return TextWith(TText::RemoteNoticeFrom, {platform::Utf8ToWide(s)});
}

std::optional<std::string> RemoteNoticesServer(const std::filesystem::path& optionsFile) {
    const std::string s = Trim(platform::WideToUtf8(platform::ReadIniString(optionsFile, kSection, kServerKey, L"", 1000)));
    if (s.empty()) return std::nullopt;
    return s;
}

std::optional<std::string> FetchRemoteNotices(const std::string& sServerUrl, const THttpLimits& limits) {
    std::string sBase = sServerUrl;
    if (!sBase.ends_with('/')) sBase += '/';
    if (!IsAcceptableServiceAddress(sBase)) return std::nullopt;
    HTTPConnect connection(sBase, limits);
    THttpResult result = connection.GetHTMLPage(kRemoteNoticesObject);
    if (result.m_eStatus != THttpStatus::Ok) return std::nullopt;
    return std::move(result.m_sBody);
}

}  // namespace tarnwick::ui
