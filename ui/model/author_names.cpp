#include "ui/model/author_names.h"

#include <cwctype>
#include <exception>
#include <locale>
#include <vector>

namespace tarnwick::ui {
namespace {

// Letters and case beyond ASCII (Polish and Cyrillic names) need a Unicode locale; without one
// non-ASCII characters count as letters of unknown case.
const std::ctype<wchar_t>* UnicodeCtype() {
    static const std::ctype<wchar_t>* const pCtype = []() -> const std::ctype<wchar_t>* {
        try {
            static const std::locale loc("C.UTF-8");
            return &std::use_facet<std::ctype<wchar_t>>(loc);
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return pCtype;
}

bool IsLetter(wchar_t c) {
    if (const auto* p = UnicodeCtype()) return p->is(std::ctype_base::alpha, c);
    return c > 127 || std::iswalpha(std::wint_t(c));
}

bool IsUpper(wchar_t c) {
    if (const auto* p = UnicodeCtype()) return p->is(std::ctype_base::upper, c);
    return std::iswupper(std::wint_t(c));
}

bool IsSurname(const std::wstring& w) {
    if (w.empty() || !IsUpper(w[0])) return false;
    int nHyphens = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == L'-') {
            if (i == 0 || i + 1 == w.size() || ++nHyphens > 1) return false;
        } else if (!IsLetter(w[i])) {
            return false;
        }
    }
    return true;
}

bool IsFirstName(const std::wstring& w) {
    if (w.size() <= 2 || !IsUpper(w[0])) return false;
    for (wchar_t c : w)
        if (!IsLetter(c)) return false;
    return true;
}

void AppendWord(std::wstring& s, const std::wstring& w) {
    if (!s.empty() && s.back() != L' ') s += L' ';
    s += w;
}

}  // namespace

std::wstring AbbreviateFirstNames(const std::wstring& sPart) {
    std::vector<std::wstring> vWords(1);
    for (wchar_t c : sPart) {
        if (c == L' ')
            vWords.emplace_back();
        else
            vWords.back() += c;
    }
    if (vWords.size() < 2) return sPart;
    std::size_t nSurname = vWords.size();
    for (std::size_t i = vWords.size(); i-- > 0;)
        if (IsSurname(vWords[i])) {
            nSurname = i;
            break;
        }
    if (nSurname == vWords.size() || nSurname == 0) return sPart;
    std::wstring s;
    for (std::size_t i = 0; i < nSurname; ++i) {
        const std::wstring& w = vWords[i];
        if (w.empty())
            s += L' ';   // an extra blank stays
        else if (IsFirstName(w))
            AppendWord(s, std::wstring(1, w[0]) + L". ");
        else
            AppendWord(s, w);
    }
    for (std::size_t i = nSurname; i < vWords.size(); ++i) AppendWord(s, vWords[i]);
    return s;
}

std::wstring AbbreviateAuthorList(const std::wstring& sText) {
    std::wstring s;
    std::size_t nStart = 0;
    bool bFirst = true, bDigitSeen = false;
    for (;;) {
        const std::size_t nComma = sText.find(L',', nStart);
        const std::wstring sPart = sText.substr(nStart, nComma == std::wstring::npos ? std::wstring::npos : nComma - nStart);
        if (!bDigitSeen) bDigitSeen = sPart.find_first_of(L"0123456789") != std::wstring::npos;
        if (!bFirst) s += L',';
        s += bDigitSeen ? sPart : AbbreviateFirstNames(sPart);
        bFirst = false;
        if (nComma == std::wstring::npos) break;
        nStart = nComma + 1;
    }
    return s;
}

}  // namespace tarnwick::ui
