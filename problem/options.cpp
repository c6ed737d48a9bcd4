#include "problem/options.h"

#include <mutex>

namespace tarnwick {

namespace {
std::mutex g_csOptionsPath;
std::filesystem::path& OptionsPathOverride() {
    static std::filesystem::path s_path;
    return s_path;
}
// The working directory captured at first use, as the program keeps its start directory.
const std::filesystem::path& StartDirectory() {
    static const std::filesystem::path s_dir = [] {
        std::error_code ec;
        auto p = std::filesystem::current_path(ec);
        return ec ? std::filesystem::path(".") : p;
    }();
    return s_dir;
}
}  // namespace

TOptions& Options() noexcept {
    static TOptions s_options;
    return s_options;
}

std::filesystem::path OptionsFilePath() {
    std::lock_guard lock(g_csOptionsPath);
    if (!OptionsPathOverride().empty()) return OptionsPathOverride();
    return StartDirectory() / "options.ini";
}

void SetOptionsFilePath(const std::filesystem::path& path) {
    std::lock_guard lock(g_csOptionsPath);
    OptionsPathOverride() = path;
}

}  // namespace tarnwick
