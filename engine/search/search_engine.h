// Start-up of the search engine: installs the services that the layers below call without
// linking against the engine (the problem record's register and root-data hooks, the thread-data
// upkeep of the make-moves). Call once, before the first problem is built and before any search
// thread runs; further calls do nothing.
#pragma once

namespace tarnwick {

void InstallSearchEngine();

}  // namespace tarnwick
