// Shortening the authors at the head of a problem's description so that it fits the narrow
// strip above the board: first names become initials ("John Smith" -> "J. Smith").
#pragma once

#include <string>

namespace tarnwick::ui {

// One author: every word before the surname (the last capitalised word of letters, one inner
// hyphen allowed) that looks like a name becomes its initial and ". ".
[[nodiscard]] std::wstring AbbreviateFirstNames(const std::wstring& sPart);

// A comma-separated list of authors; the first part holding a digit (a source, a year) and all
// after it stay as they are.
[[nodiscard]] std::wstring AbbreviateAuthorList(const std::wstring& sText);

}  // namespace tarnwick::ui
