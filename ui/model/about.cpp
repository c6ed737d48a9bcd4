#include "ui/model/about.h"

#include <algorithm>
#include <cwctype>

#include "platform/text.h"
#include "problem/text_utils.h"

#ifndef TARNWICK_VERSION
#define TARNWICK_VERSION "0.1.0"
#endif

namespace tarnwick::ui {

std::string GetVersionString() { return TARNWICK_VERSION; }

std::wstring BuildAboutText(int nLanguage) {
    std::string sHead = "Tarnwick\nA solver of orthodox chess problems (White mates in n)\n";
    // The revision is the one the solved-problem records carry.
    sHead += "Ver. " + GetVersionString() + " rev. 991 " + std::to_string(sizeof(void*) * 8) + "bit for Linux (" + __DATE__ +
             " " + __TIME__ + ")\n\n";
    std::wstring s = platform::Utf8ToWide(sHead);
    s += L"https://tarnwick.example.org/\n";
    s += SelectLangText(nLanguage, L"E-mail: ", L"Email: ", L"Електронна адреса: ");
    s += L"tarnwick@example.org\n";
    s += SelectLangText(nLanguage,
                        L"(Nie mogę zagwarantować, że odpowiem na wszystkie e-maile - zależy to od ich ilości)",
                        L"(I cannot guarantee that I will be able to answer/address all the emails - it depends on the quantity of them)",
                        L"(Я не можу гарантувати, що зможу відповісти на всі листи - це залежить від їх кількості)");
    s += L"\n\n";
    s += SelectLangText(nLanguage,
                        L"Od wersji 3.0 dodano obsługę języka ukraińskiego - jest to symboliczny gest solidarności w niezwykle "
                        L"trudnych czasach dla narodu ukraińskiego.",
                        L"From version 3.0, support for the Ukrainian language has been added - it is a symbolic gesture of "
                        L"solidarity in extremely difficult times for the Ukrainian people.",
                        L"Починаючи з версії 3.0, додано підтримку української мови - це символічний жест солідарності в "
                        L"надзвичайно важкі для українського народу часи.");
    s += L"\n\n";
    s += SelectLangText(nLanguage, L"Niezawodność silnika dodatkowo zweryfikowana przy pomocy",
                        L"Engine robustness validated with", L"Міцність двигуна підтверджена");
    s += L" ThreadSanitizer\nhttps://clang.llvm.org/docs/ThreadSanitizer.html";
    return s;
}

bool IsLinkPiece(const std::wstring& sPiece) {
    std::wstring u = sPiece.substr(0, 8);
    std::transform(u.begin(), u.end(), u.begin(), [](wchar_t c) { return wchar_t(std::towupper(c)); });
    return u.rfind(L"HTTPS://", 0) == 0 || u.rfind(L"HTTP://", 0) == 0;
}

std::vector<std::wstring> SplitTextAndLinks(const std::wstring& sText) {
    std::wstring u = sText;
    std::transform(u.begin(), u.end(), u.begin(), [](wchar_t c) { return wchar_t(std::towupper(c)); });
    std::vector<std::wstring> v;
    std::size_t nPos = 0;
    while (nPos < sText.size()) {
        const std::size_t a = u.find(L"HTTPS://", nPos), b = u.find(L"HTTP://", nPos);
        const std::size_t nLink = std::min(a, b);
        if (nLink == std::wstring::npos) break;
        if (nLink == nPos) {
            const std::size_t nEnd = sText.find_first_of(L" \r\n", nPos);
            if (nEnd == std::wstring::npos) break;   // the link runs to the end: the last piece
            v.push_back(sText.substr(nPos, nEnd - nPos));
            nPos = nEnd;
        } else {
            v.push_back(sText.substr(nPos, nLink - nPos));
            nPos = nLink;
        }
    }
    if (nPos < sText.size() || v.empty()) v.push_back(sText.substr(nPos));
    return v;
}

const TLinkRect* LinkAt(const std::vector<TLinkRect>& vLinks, int x, int y) noexcept {
    for (const TLinkRect& r : vLinks)
        if (r.Contains(x, y)) return &r;
    return nullptr;
}

}  // namespace tarnwick::ui
