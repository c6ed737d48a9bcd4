// The help texts of the Help entries: the quick start and the readme, text files shipped with the
// program. They are looked for in the base folder first, then in "help" beside the program, and
// shown by the window's own viewer (no other program is started).
#pragma once

#include <filesystem>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::ui {

enum class THelpFile : std::uint8_t { QuickStart, Readme };

[[nodiscard]] std::string_view HelpFileName(THelpFile eFile) noexcept;

// The folders searched, in order: the base folder, then <program folder>/help.
[[nodiscard]] std::vector<std::filesystem::path> HelpFolders(const std::filesystem::path& baseFolder,
                                                             const std::filesystem::path& programFile);
// The first regular file of that name in the folders, or nullopt.
[[nodiscard]] std::optional<std::filesystem::path> FindHelpFile(THelpFile eFile,
                                                                const std::vector<std::filesystem::path>& vFolders);

// The text of a help file (UTF-8, or the ANSI code page when it is not UTF-8), at most 1 MiB;
// nullopt with sError set when it cannot be read.
[[nodiscard]] std::optional<std::wstring> ReadHelpText(const std::filesystem::path& path, std::string& sError);

}  // namespace tarnwick::ui
