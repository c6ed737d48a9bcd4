// The forms a user types a count in, each with the number the one count reader takes it as (or
// none). Every reader of a count (the command line's flags, options.ini, a problem's THREADS and
// stipulation, the dialogs' fields) is tested over this one table, each reader with its own range,
// so that a form read one way in one place and another way elsewhere shows as a failed row.
#pragma once

#include <optional>
#include <string_view>

namespace tarnwick {

struct TCountForm {
    std::string_view m_sText;
    std::optional<long long> m_onNumber;  // nothing: no number at all
};

// A number of twenty digits reads as beyond every range (platform::kBeyondEveryRange), not as none.
inline constexpr long long kCountFormHuge = 1'000'000'000'000LL;

inline constexpr TCountForm kCountForms[] = {
    {"3", 3},
    {"+3", 3},
    {" 3", 3},
    {"3 ", 3},
    {"\t3\t", 3},
    {"03", 3},
    {"-0", 0},
    {"-3", -3},
    {"0x3", std::nullopt},
    {"3.0", std::nullopt},
    {"1.5", std::nullopt},
    {"^2", std::nullopt},
    {"3x", std::nullopt},
    {"1e3", std::nullopt},
    {"+", std::nullopt},
    {"+-3", std::nullopt},
    {"3 3", std::nullopt},
    {"", std::nullopt},
    {"99999999999999999999", kCountFormHuge},
};

}  // namespace tarnwick
