#pragma once
// The one reading of a count a user types: every settings reader (options.ini and --options, a
// problem's THREADS and stipulation, the command line's numbers, the dialogs' fields) takes a
// number by this rule and then applies its own range, so that "+3" or " 3" means one thing
// wherever it is typed.

#include <optional>
#include <string_view>

namespace tarnwick::platform {

// A number of more digits than any setting takes keeps its sign and reads as this, beyond every
// range and cap, rather than as no number (a count of 30 digits is out of range, not unreadable).
inline constexpr long long kBeyondEveryRange = 1'000'000'000'000LL;

// A whole decimal number: blanks (spaces, tabs) around it, an optional sign, digits only ("+3",
// " 3", "3 ", "03" and "-0" are numbers). Nothing for any other text ("1.5", "3.0", "0x3", "^2",
// "1e3", "3 threads", "", a sign alone).
[[nodiscard]] std::optional<long long> ReadWholeNumberText(std::string_view sText) noexcept;
[[nodiscard]] std::optional<long long> ReadWholeNumberText(std::wstring_view sText) noexcept;

}  // namespace tarnwick::platform
