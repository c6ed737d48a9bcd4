// Starting another program without a shell, and opening a web address in the user's browser.
//
// The program is started with posix_spawnp: its arguments reach it exactly as given, one array
// entry each, and no shell ever reads them, so blanks, quotes, ';', '$(...)' or line breaks in
// an argument are only characters. The caller does not wait; the child is reaped in the
// background.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarnwick::platform {

// Program name (looked up on PATH) and its arguments (argv[1..]). True when it was started.
using TSpawnFn = std::function<bool(const std::string& sProgram, const std::vector<std::string>& vArgs)>;

bool SpawnProgram(const std::string& sProgram, const std::vector<std::string>& vArgs);
// "xdg-open" with the address as its one argument.
bool OpenWebAddress(const std::string& sUrl);
// Opens the address as OpenWebAddress does, and says why it did not: xdg-open is missing, or it
// ended within nWaitMs with a failure (no browser set up, the browser refused the address). ""
// when it opened the address or is still at it after nWaitMs (a browser it runs in its place).
// The command line's form, which has no window to say it in later.
[[nodiscard]] std::string OpenWebAddressSayingWhy(const std::string& sUrl, int nWaitMs = 5000);
// Replaces the spawner (a recorder in tests, the scripted headless twin); an empty function
// restores posix_spawnp.
void SetSpawnHook(TSpawnFn fn);

}  // namespace tarnwick::platform
