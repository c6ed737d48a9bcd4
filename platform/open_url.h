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
// Replaces the spawner (a recorder in tests, the scripted headless twin); an empty function
// restores posix_spawnp.
void SetSpawnHook(TSpawnFn fn);

}  // namespace tarnwick::platform
