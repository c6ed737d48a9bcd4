/*
 * Keeps the process-wide language index and offers small functions that choose a text by language,
 * trim, join lines, format numbers and split. Apart from the index they hold no state and return
 * new strings or fill the caller's vector, and both split functions share one template.
 */
#include "problem/text_utils.h"

#include <atomic>
#include <cstdio>

namespace tarnwick {

namespace {
// Atomic, so threads may read it while another sets it. Relaxed order is enough because no other
// data is published through it.
std::atomic<int> g_nLanguageIndex{kLanguageEnglish};
}

int GetLanguageIndex() noexcept { return g_nLanguageIndex.load(std::memory_order_relaxed); }

void SetLanguageIndex(int nLanguage) noexcept {
    g_nLanguageIndex.store(nLanguage, std::memory_order_relaxed);
}

// The texts come in the order Polish, English, Ukrainian; all are wide views, so swapped arguments
// would still compile.
std::wstring SelectLangText(int nLanguage, std::wstring_view sPolish, std::wstring_view sEnglish,
                            std::wstring_view sUkrainian) {
    if (nLanguage == kLanguagePolish) return std::wstring(sPolish);
    if (nLanguage == kLanguageUkrainian) return std::wstring(sUkrainian);
    return std::wstring(sEnglish);
}

std::wstring SelectLangText(std::wstring_view sPolish, std::wstring_view sEnglish,
                            std::wstring_view sUkrainian) {
    return SelectLangText(GetLanguageIndex(), sPolish, sEnglish, sUkrainian);
}

std::wstring TrimW(std::wstring_view s, wchar_t c) {
    const std::size_t nFirst = s.find_first_not_of(c);
    // An empty text, or one made only of c, has no first position to cut from and gives an empty
    // result.
    if (nFirst == std::wstring_view::npos) return {};
    const std::size_t nLast = s.find_last_not_of(c);
    return std::wstring(s.substr(nFirst, nLast - nFirst + 1));
}

std::string Trim(std::string_view s) {
    const std::size_t nFirst = s.find_first_not_of(' ');
    if (nFirst == std::string_view::npos) return {};
    const std::size_t nLast = s.find_last_not_of(' ');
    return std::string(s.substr(nFirst, nLast - nFirst + 1));
}

// "a\r\nb" becomes "a b", while two line breaks in a row leave two blanks, since runs are not
// merged.
std::wstring OneLineText(std::wstring_view s) {
    std::wstring sOut;
    sOut.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'\r' && i + 1 < s.size() && s[i + 1] == L'\n') continue;   // the LF of CR LF stands for both
        sOut += s[i] == L'\r' || s[i] == L'\n' ? L' ' : s[i];
    }
    return sOut;
}

// The width includes a minus sign: 7 with width 3 gives "007", -5 gives "-05". Widths must stay
// below 32 to fit the buffer.
std::string Int2String(int n, std::uint16_t nWidth) {
    char aBuffer[32];
    if (nWidth == 0)
        std::snprintf(aBuffer, sizeof aBuffer, "%d", n);
    else
        std::snprintf(aBuffer, sizeof aBuffer, "%0*d", static_cast<int>(nWidth), n);
    return aBuffer;
}

std::string IntToString(unsigned n) { return std::to_string(n); }

namespace {
// With "," as separator, "a,,b," gives "a", "" and "b", and an empty text gives nothing. Because
// out is cleared first, s must not view a string stored in it.
template <class TChar>
void SplitAt(std::basic_string_view<TChar> s, std::vector<std::basic_string<TChar>>& out,
             std::basic_string_view<TChar> sSeparators) {
    out.clear();
    std::size_t nStart = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (sSeparators.find(s[i]) == std::basic_string_view<TChar>::npos) continue;
        out.emplace_back(s.substr(nStart, i - nStart));
        nStart = i + 1;
    }
    if (nStart < s.size()) out.emplace_back(s.substr(nStart));
}
}  // namespace

void SplitString(std::string_view s, std::vector<std::string>& out, std::string_view sSeparators) {
    SplitAt(s, out, sSeparators);
}

void SplitStringW(std::wstring_view s, std::vector<std::wstring>& out,
                  std::wstring_view sSeparators) {
    SplitAt(s, out, sSeparators);
}

}  // namespace tarnwick
