// --help (or -h) for every bench tool: its usage is the comment at the head of its source file,
// printed as it stands without the comment marks, and the tool ends with exit 0 before it looks
// at any other argument. The tools run from the build tree of a checkout, so the source is at
// hand (its path is the one the compiler was given); where it is not, the path is named instead.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace tarnwick::bench {

// Call first in main with __FILE__.
inline void ExitOnHelp(int argc, char** argv, const char* szSource) {
    bool bHelp = false;
    for (int i = 1; i < argc && !bHelp; ++i) bHelp = std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h";
    if (!bHelp) return;
    std::ifstream in(szSource);
    bool bAny = false;
    for (std::string s; std::getline(in, s) && s.starts_with("//");) {
        s.erase(0, s.starts_with("// ") ? 3 : 2);
        std::printf("%s\n", s.c_str());
        bAny = true;
    }
    if (!bAny) std::printf("usage: see the comment at the head of %s\n", szSource);
    std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}

}  // namespace tarnwick::bench
