// Notices from the program's home server: a small text file of "id;version;flags;text" lines of
// which each start shows at most one the user has not seen yet. Off unless the options file names
// the server ("RemoteNoticesUrl"); fetched after the window shows, without credentials, over
// HTTPS (plain http only for a loopback host), and shown as plain text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "online/http_connect.h"

namespace tarnwick::ui {

// The notice file under the server's address.
inline constexpr std::string_view kRemoteNoticesObject = "cfg/config.cfg";

// Shows a notice: its text and the box's caption.
using TShowNoticeFn = std::function<void(const std::wstring& sText, const std::wstring& sCaption)>;

// Examines one trimmed line: when it is a notice above nLastShown for this version it is shown
// and its id returned, else 0.
std::uint32_t ShowRemoteNoticeLine(std::string_view sLine, std::uint32_t nLastShown, const std::wstring& sCaption,
                                   const TShowNoticeFn& fnShow);

// Shows the first new notice of the page and stores its id as "LastProcessedMsgId" in the
// options file; the id, or 0 when nothing was shown (the file then stays as it was).
std::uint32_t ProcessRemoteNotices(std::string_view sPage, const std::filesystem::path& optionsFile,
                                   const std::wstring& sCaption, const TShowNoticeFn& fnShow);

// "Message received from " and the host of the address.
[[nodiscard]] std::wstring RemoteNoticeCaption(std::string_view sServerUrl);

// The server address of the options file ("RemoteNoticesUrl"); nullopt when notices are off
// (the key is missing or empty).
[[nodiscard]] std::optional<std::string> RemoteNoticesServer(const std::filesystem::path& optionsFile);

// One GET of the notice file. nullopt for a refused address or any failure; the body otherwise.
[[nodiscard]] std::optional<std::string> FetchRemoteNotices(const std::string& sServerUrl,
                                                            const THttpLimits& limits = {3000, 5000, 64 * 1024});

}  // namespace tarnwick::ui
