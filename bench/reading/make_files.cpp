// make_files DIR [N] [MB]: writes the files that bench/reading/read_files.sh times with the
// driver's "read": N good and N bad problems (a FEN with a letter no placement has), and a file
// of MB megabytes of random bytes beside one of as many megabytes of good problems.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include "bench/common/usage.h"

namespace {

const char* const kGood = " #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n";
const char* const kBad = " #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4X\n}\n";

void WriteProblems(const std::string& sPath, const char* szBody, std::size_t nProblems, std::size_t nBytes) {
    std::ofstream out(sPath, std::ios::binary);
    out << "UTF-8\n";
    std::size_t nWritten = 6;
    for (std::size_t i = 1; nProblems ? i <= nProblems : nWritten < nBytes; ++i) {
        const std::string s = std::to_string(i) + szBody;
        out << s;
        nWritten += s.size();
    }
}

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_files DIR [N] [MB]\n");
        return 2;
    }
    const std::string sDir = argv[1];
    const std::size_t n = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 200000;
    const std::size_t nBytes = (argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 200) << 20;
    WriteProblems(sDir + "/good.cp", kGood, n, 0);
    WriteProblems(sDir + "/bad.cp", kBad, n, 0);
    WriteProblems(sDir + "/good_large.cp", kGood, 0, nBytes);
    std::ofstream out(sDir + "/random.cp", std::ios::binary);
    std::mt19937_64 rng(116);
    std::string sBlock(1 << 20, '\0');
    for (std::size_t nDone = 0; nDone < nBytes; nDone += sBlock.size()) {
        for (char& c : sBlock) c = char(rng());
        out.write(sBlock.data(), std::streamsize(sBlock.size()));
    }
    return 0;
}
