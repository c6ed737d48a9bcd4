#pragma once
// Small text helpers shared by the problem files, the collection commands and the window:
// the user-interface language, trimming, number texts and splitting.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The language of the user interface: 0 Polish, 1 English, 2 Ukrainian. Any other value reads as
// English wherever a text is chosen. Process-wide; the window sets it from the options.
inline constexpr int kLanguagePolish = 0;
inline constexpr int kLanguageEnglish = 1;
inline constexpr int kLanguageUkrainian = 2;

[[nodiscard]] int GetLanguageIndex() noexcept;
void SetLanguageIndex(int nLanguage) noexcept;

// The text of the current language: 0 Polish, 2 Ukrainian, anything else English.
[[nodiscard]] std::wstring SelectLangText(std::wstring_view sPolish, std::wstring_view sEnglish,
                                          std::wstring_view sUkrainian);
// The same choice for an explicit language index.
[[nodiscard]] std::wstring SelectLangText(int nLanguage, std::wstring_view sPolish,
                                          std::wstring_view sEnglish, std::wstring_view sUkrainian);

// Copy without the runs of c at the start and at the end.
[[nodiscard]] std::wstring TrimW(std::wstring_view s, wchar_t c);
// Copy without leading and trailing blanks (' ' only).
[[nodiscard]] std::string Trim(std::string_view s);

// Copy with each line break (LF, CR or CR LF) turned into one blank: a description, a tag, a
// variant's name and the like stand on one line of a problem file, and a line break inside
// one would end the field there and leave the rest as text the reader cannot read.
[[nodiscard]] std::wstring OneLineText(std::wstring_view s);

// Decimal text of n ("%d"), padded with leading zeros to nWidth when nWidth is not 0.
[[nodiscard]] std::string Int2String(int n, std::uint16_t nWidth = 0);
// Decimal text of n.
[[nodiscard]] std::string IntToString(unsigned n);

// Every character of s found in sSeparators ends a piece (empty pieces included); the rest after
// the last separator is a piece only when it is not empty. out is emptied first.
void SplitString(std::string_view s, std::vector<std::string>& out, std::string_view sSeparators);

// Wide-text twin of SplitString, used on pasted award texts.
void SplitStringW(std::wstring_view s, std::vector<std::wstring>& out, std::wstring_view sSeparators);

}  // namespace tarnwick
