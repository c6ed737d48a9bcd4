#include "tools/cli_commands.h"

#include <charconv>

namespace tarnwick::cli {

std::vector<TCommand>& Commands() {
    static std::vector<TCommand> aCommands;
    return aCommands;
}

std::string_view TakeValue(std::span<const std::string_view> aArgs, std::size_t& i) {
    if (i + 1 >= aArgs.size()) throw TUsageError{"missing value after " + std::string(aArgs[i])};
    return aArgs[++i];
}

long long ParseCount(std::string_view sValue, std::string_view sFlag) {
    long long n = 0;
    const auto [p, ec] = std::from_chars(sValue.data(), sValue.data() + sValue.size(), n);
    if (ec != std::errc{} || p != sValue.data() + sValue.size() || n < 0)
        throw TUsageError{"invalid number '" + std::string(sValue) + "' for " + std::string(sFlag)};
    return n;
}

}  // namespace tarnwick::cli
