#include "platform/whole_number.h"

#include <algorithm>

namespace tarnwick::platform {

namespace {

// The rule over narrow and wide text alike.
template <typename TChar>
std::optional<long long> WholeNumberOf(std::basic_string_view<TChar> sText) noexcept {
    const auto IsBlank = [](TChar c) { return c == TChar(' ') || c == TChar('\t'); };
    while (!sText.empty() && IsBlank(sText.front())) sText.remove_prefix(1);
    while (!sText.empty() && IsBlank(sText.back())) sText.remove_suffix(1);
    bool bNegative = false;
    if (!sText.empty() && (sText.front() == TChar('+') || sText.front() == TChar('-'))) {
        bNegative = sText.front() == TChar('-');
        sText.remove_prefix(1);
    }
    if (sText.empty()) return std::nullopt;
    long long n = 0;
    for (const TChar c : sText) {
        if (c < TChar('0') || c > TChar('9')) return std::nullopt;
        n = std::min(n * 10 + (c - TChar('0')), kBeyondEveryRange);
    }
    return bNegative ? -n : n;
}

}  // namespace

std::optional<long long> ReadWholeNumberText(std::string_view sText) noexcept { return WholeNumberOf(sText); }
std::optional<long long> ReadWholeNumberText(std::wstring_view sText) noexcept { return WholeNumberOf(sText); }

}  // namespace tarnwick::platform
