#include "ui/model/window_place.h"

#include <climits>

#include "platform/ini_file.h"

namespace tarnwick::ui {

namespace {

constexpr const wchar_t* kLeft = L"Left";
constexpr const wchar_t* kTop = L"Top";
constexpr const wchar_t* kWidth = L"Width";
constexpr const wchar_t* kHeight = L"Height";
constexpr const wchar_t* kMaximized = L"Maximized";

}  // namespace

std::optional<TWindowPlace> ReadWindowPlace(const std::filesystem::path& iniFile) {
    const auto Read = [&iniFile](const wchar_t* szKey) { return platform::ReadIniInt(iniFile, kWindowPlaceSection, szKey, INT_MIN); };
    TWindowPlace place{{Read(kLeft), Read(kTop), Read(kWidth), Read(kHeight)}, Read(kMaximized) > 0};
    const TRect& r = place.m_normal;
    if (r.m_nLeft == INT_MIN || r.m_nTop == INT_MIN || r.m_nWidth <= 0 || r.m_nHeight <= 0) return std::nullopt;
    return place;
}

bool WriteWindowPlace(const std::filesystem::path& iniFile, const TWindowPlace& place) {
    bool bAll = true;
    const auto Write = [&](const wchar_t* szKey, int n) { bAll = platform::WriteIniInt(iniFile, kWindowPlaceSection, szKey, n) && bAll; };
    Write(kLeft, place.m_normal.m_nLeft);
    Write(kTop, place.m_normal.m_nTop);
    Write(kWidth, place.m_normal.m_nWidth);
    Write(kHeight, place.m_normal.m_nHeight);
    Write(kMaximized, place.m_bMaximized ? 1 : 0);
    return bAll;
}

bool LiesOnAScreen(const TRect& rect, std::span<const TRect> spScreens) noexcept {
    for (const TRect& screen : spScreens)
        if (rect.m_nLeft >= screen.m_nLeft && rect.m_nTop >= screen.m_nTop &&
            rect.m_nLeft + rect.m_nWidth <= screen.m_nLeft + screen.m_nWidth &&
            rect.m_nTop + rect.m_nHeight <= screen.m_nTop + screen.m_nHeight)
            return true;
    return false;
}

}  // namespace tarnwick::ui
