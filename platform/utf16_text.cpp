#include "platform/utf16_text.h"

#include <algorithm>

#include "platform/file_io.h"
#include "platform/text.h"

namespace tarnwick::platform {

TUtf16Mark Utf16MarkOf(std::string_view s) noexcept {
    if (HasUtf32Mark(s)) return TUtf16Mark::None;
    if (s.starts_with("\xFF\xFE")) return TUtf16Mark::Little;
    if (s.starts_with("\xFE\xFF")) return TUtf16Mark::Big;
    return TUtf16Mark::None;
}

bool HasUtf32Mark(std::string_view s) noexcept {
    return s.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || s.starts_with(std::string_view("\0\0\xFE\xFF", 4));
}

std::optional<bool> UnmarkedUtf16Order(std::string_view sText) noexcept {
    constexpr std::size_t kFewestPairs = 4;
    const std::size_t nPairs = std::min(sText.size(), kUnmarkedUtf16LookedBytes) / 2;
    if (nPairs < kFewestPairs) return std::nullopt;
    std::size_t nLittle = 0, nBig = 0;
    for (std::size_t i = 0; i < nPairs; ++i) {
        const bool bFirstZero = sText[2 * i] == '\0', bSecondZero = sText[2 * i + 1] == '\0';
        if (bSecondZero && !bFirstZero) ++nLittle;
        else if (bFirstZero && !bSecondZero) ++nBig;
    }
    if (nLittle * 10 > nPairs * 9) return true;
    if (nBig * 10 > nPairs * 9) return false;
    return std::nullopt;
}

std::string Utf16ToUtf8(std::string_view s, bool bLittle, bool bAskStop) {
    const auto unit = [&](std::size_t i) {
        const auto lo = static_cast<unsigned char>(s[2 * i + (bLittle ? 0 : 1)]);
        const auto hi = static_cast<unsigned char>(s[2 * i + (bLittle ? 1 : 0)]);
        return std::uint32_t(lo) | (std::uint32_t(hi) << 8);
    };
    std::string sOut;
    sOut.reserve(s.size() / 2);
    const std::size_t nUnits = s.size() / 2;
    for (std::size_t i = 0; i < nUnits; ++i) {
        if (bAskStop && (i & 0xFFFFF) == 0xFFFFF && IsReadStopRequested()) throw std::string("reading was stopped");
        std::uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < nUnits) {
            if (const std::uint32_t d = unit(i + 1); d >= 0xDC00 && d <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            sOut += char(c);
        } else if (c < 0x800) {
            sOut += char(0xC0 | (c >> 6));
            sOut += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            sOut += char(0xE0 | (c >> 12));
            sOut += char(0x80 | ((c >> 6) & 0x3F));
            sOut += char(0x80 | (c & 0x3F));
        } else {
            sOut += char(0xF0 | (c >> 18));
            sOut += char(0x80 | ((c >> 12) & 0x3F));
            sOut += char(0x80 | ((c >> 6) & 0x3F));
            sOut += char(0x80 | (c & 0x3F));
        }
    }
    return sOut;
}

std::optional<std::string> Utf8ToUtf16(std::string_view sUtf8, bool bLittle) {
    const std::optional<std::wstring> osWide = TryUtf8ToWide(sUtf8);
    if (!osWide) return std::nullopt;
    std::string sOut;
    sOut.reserve(osWide->size() * 2);
    const auto put = [&](std::uint32_t u) {
        const char lo = char(u & 0xFF), hi = char(u >> 8);
        sOut += bLittle ? lo : hi;
        sOut += bLittle ? hi : lo;
    };
    for (const wchar_t wc : *osWide) {
        const auto c = std::uint32_t(wc);
        if (c < 0x10000) {
            put(c);
        } else {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return sOut;
}

}  // namespace tarnwick::platform
