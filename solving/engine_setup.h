// The engine's families join the search through hook tables of the folders below them. Every
// program (the command line, the window, the benchmarks) installs them alike at start-up, so a
// problem is solved the same way wherever it is run; what is off by default stays off until its
// setting turns it on.
#pragma once

namespace tarnwick {

// Installs every family once; further calls change nothing.
void InstallEngineFamilies();

}  // namespace tarnwick
