// register_mutants CLI [--per-family K] [--threads 1,4] [--work DIR]
// Damaged register files must never change an answer. For each problem below the tool solves it
// (all keys) and saves its register, then writes mutants of that file and solves the problem
// again with each loaded: the key set and "status: complete" must be those of the solve without
// a file. Families: a count flipped, the counts of two records swapped, a forged "no mate" record
// (a mate's board given a no-mate of the largest count of its group), "mate" turned into "no mate"
// and "no mate" into "mate"; each both as a file of the current format (its check recomputed
// over the damage) and of the older one (no check). K mutants per family, format and problem
// (default 14: 3 x 5 x 2 x 14 = 420). Prints every mismatch and the totals; exit 1 on any.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "registers/temporary/file_checksum.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

struct TProblem {
    const char* m_pName;
    const char* m_pFen;
    int m_nMoves;
};

// Five-movers whose saved registers hold mates and no-mates of several lengths.
constexpr TProblem kProblems[] = {
    {"cp54", "n1rb4/1p3p1p/1p6/1R5K/8/p3p1PN/1PP1R3/N6k w - - 0 1", 5},
    {"mt0184", "6K1/6p1/8/R7/4P1k1/4P1P1/5BP1/8 w - - 0 1", 5},
    {"kc7", "k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1", 5},
};

struct TAnswer {
    std::string m_sKeys;
    bool m_bComplete = false;
    bool operator==(const TAnswer&) const = default;
};

std::string Run(const std::string& sCommand) {
    std::string sOut;
    if (FILE* p = ::popen(sCommand.c_str(), "r")) {
        char a[4096];
        std::size_t n;
        while ((n = std::fread(a, 1, sizeof a, p)) > 0) sOut.append(a, n);
        ::pclose(p);
    }
    return sOut;
}

TAnswer Solve(const std::string& sCli, const TProblem& problem, int nThreads, const std::string& sArgs) {
    const std::string sOut = Run("'" + sCli + "' solve --fen '" + problem.m_pFen + "' --mate " +
                                 std::to_string(problem.m_nMoves) + " --all --quiet --threads " +
                                 std::to_string(nThreads) + " " + sArgs + " 2>/dev/null");
    TAnswer answer;
    std::istringstream in(sOut);
    std::string sLine;
    while (std::getline(in, sLine)) {
        if (sLine.rfind("keys: ", 0) == 0) {
            std::istringstream words(sLine.substr(6));
            std::set<std::string> keys{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
            for (const std::string& s : keys) answer.m_sKeys += s + " ";
        }
        if (sLine.rfind("status: complete", 0) == 0) answer.m_bComplete = true;
    }
    return answer;
}

TBytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const TBytes& a) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(a.data()), static_cast<std::streamsize>(a.size()));
}

constexpr std::size_t kItem = 68, kHeader = 12, kTrailer = 24;

// The record stream of a checked file without its lead and trailer.
TBytes StreamOf(const TBytes& aFile) {
    if (aFile.size() < kItem + kTrailer || aFile[66] != 'T' || aFile[67] != 'W') return {};
    return TBytes(aFile.begin() + kItem, aFile.end() - kTrailer);
}

TBytes Checked(const TBytes& aStream) {
    TBytes a(66, 0);
    a.push_back('T');
    a.push_back('W');
    a.insert(a.end(), aStream.begin(), aStream.end());
    const TBytes aTrailer{0xFF, 0xFF, 0xFF, 0xFF, 'T', 'W', 'C', 'R', 'C', '6', '4', 0, 0xFF, 0xFF, 0xFF, 0xFF};
    a.insert(a.end(), aTrailer.begin(), aTrailer.end());
    const std::uint64_t nCrc = tarnwick::Crc64(a);
    for (int i = 0; i < 8; ++i) a.push_back(static_cast<std::uint8_t>(nCrc >> (8 * i)));
    return a;
}

// Item offsets of the stream, and of the main store's (key 0) items.
struct TLayout {
    std::vector<std::size_t> m_vItems;
    std::vector<bool> m_vMain;
};

TLayout LayoutOf(const TBytes& a) {
    TLayout layout;
    bool bMain = true;
    for (std::size_t n = 0; n + 4 <= a.size();) {
        if (a[n] == 0xFF && a[n + 1] == 0xFF && a[n + 2] == 0xFF && a[n + 3] == 0xFF) {
            bMain = std::all_of(a.begin() + std::ptrdiff_t(n + 4), a.begin() + std::ptrdiff_t(n + kHeader),
                                [](std::uint8_t c) { return c == 0; });
            n += kHeader;
            continue;
        }
        layout.m_vItems.push_back(n);
        layout.m_vMain.push_back(bMain);
        n += kItem;
    }
    return layout;
}

std::uint16_t Get16(const TBytes& a, std::size_t n) { return static_cast<std::uint16_t>(a[n] | (a[n + 1] << 8)); }
void Put16(TBytes& a, std::size_t n, std::uint16_t v) {
    a[n] = static_cast<std::uint8_t>(v);
    a[n + 1] = static_cast<std::uint8_t>(v >> 8);
}

// One mutant of the stream by family; false when the stream offers no record for it.
bool Mutate(TBytes& a, int nFamily, std::mt19937& rng) {
    const TLayout layout = LayoutOf(a);
    std::vector<std::size_t> vMates, vNoMates, vAll;
    for (std::size_t i = 0; i < layout.m_vItems.size(); ++i) {
        const std::size_t n = layout.m_vItems[i];
        vAll.push_back(n);
        if (!layout.m_vMain[i]) continue;
        if (Get16(a, n) != 0 && Get16(a, n + 2) == 0) vMates.push_back(n);
        if (Get16(a, n + 2) != 0 && Get16(a, n) == 0) vNoMates.push_back(n);
    }
    const auto Pick = [&](const std::vector<std::size_t>& v) { return v[rng() % v.size()]; };
    switch (nFamily) {
    case 0: {  // flipped: one bit of a count field
        if (vAll.empty()) return false;
        const std::size_t n = Pick(vAll);
        a[n + rng() % 4] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        return true;
    }
    case 1: {  // swapped: the counts of two records
        if (vAll.size() < 2) return false;
        const std::size_t n = Pick(vAll), m = Pick(vAll);
        for (int k = 0; k < 4; ++k) std::swap(a[n + std::size_t(k)], a[m + std::size_t(k)]);
        return true;
    }
    case 2: {  // forged: a copy of a mate's board as a "no mate" of its count, beside it
        if (vMates.empty()) return false;
        const std::size_t n = Pick(vMates);
        TBytes aForged(a.begin() + std::ptrdiff_t(n), a.begin() + std::ptrdiff_t(n + kItem));
        Put16(aForged, 2, Get16(aForged, 0));
        Put16(aForged, 0, 0);
        a.insert(a.begin() + std::ptrdiff_t(n + kItem), aForged.begin(), aForged.end());
        return true;
    }
    case 3: {  // "mate" -> "no mate"
        if (vMates.empty()) return false;
        const std::size_t n = Pick(vMates);
        Put16(a, n + 2, Get16(a, n));
        Put16(a, n, 0);
        return true;
    }
    default: {  // "no mate" -> "mate"
        if (vNoMates.empty()) return false;
        const std::size_t n = Pick(vNoMates);
        Put16(a, n, Get16(a, n + 2));
        Put16(a, n + 2, 0);
        return true;
    }
    }
}

constexpr const char* kFamilies[] = {"flipped", "swapped", "forged", "mate->no mate", "no mate->mate"};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: register_mutants CLI [--per-family K] [--threads 1,4] [--work DIR]\n");
        return 2;
    }
    const std::string sCli = argv[1];
    int nPerFamily = 14;
    std::vector<int> vThreads{1, 4};
    std::filesystem::path work = std::filesystem::temp_directory_path() / ("register_mutants_" + std::to_string(::getpid()));
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string s = argv[i];
        if (s == "--per-family") nPerFamily = std::max(1, std::atoi(argv[i + 1]));
        else if (s == "--work") work = argv[i + 1];
        else if (s == "--threads") {
            vThreads.clear();
            std::istringstream in(argv[i + 1]);
            for (std::string w; std::getline(in, w, ',');) vThreads.push_back(std::max(1, std::atoi(w.c_str())));
        }
    }
    std::filesystem::create_directories(work);
    std::mt19937 rng(55);
    int nMutants = 0, nMismatches = 0, nSolves = 0;
    for (const TProblem& problem : kProblems) {
        const auto base = work / (std::string(problem.m_pName) + ".tmpReg");
        const TAnswer right = Solve(sCli, problem, 1, "--register-save '" + base.string() + "'");
        const TBytes aStream = StreamOf(ReadFile(base));
        if (aStream.empty() || !right.m_bComplete || right.m_sKeys.empty()) {
            std::printf("%s: no register saved or no complete answer\n", problem.m_pName);
            return 1;
        }
        for (int nFamily = 0; nFamily < 5; ++nFamily) {
            for (const bool bChecked : {true, false}) {
                for (int k = 0; k < nPerFamily; ++k) {
                    TBytes a = aStream;
                    if (!Mutate(a, nFamily, rng)) break;
                    const auto path = work / "mutant.tmpReg";
                    WriteFile(path, bChecked ? Checked(a) : a);
                    ++nMutants;
                    const int nThreads = vThreads[std::size_t(nMutants) % vThreads.size()];
                    const TAnswer got = Solve(sCli, problem, nThreads, "--register-load '" + path.string() + "'");
                    ++nSolves;
                    if (!(got == right)) {
                        ++nMismatches;
                        std::printf("MISMATCH %s %s %s #%d threads %d: keys %s%s (right: %s)\n", problem.m_pName,
                                    kFamilies[nFamily], bChecked ? "current" : "older", k, nThreads, got.m_sKeys.c_str(),
                                    got.m_bComplete ? "" : " not complete", right.m_sKeys.c_str());
                        std::filesystem::copy_file(path, work / ("mismatch_" + std::to_string(nMismatches) + ".tmpReg"),
                                                   std::filesystem::copy_options::overwrite_existing);
                    }
                }
            }
        }
    }
    std::printf("register mutants: %d problems, %d mutants, %d solves, %d mismatches\n", int(std::size(kProblems)),
                nMutants, nSolves, nMismatches);
    if (nMismatches == 0) std::filesystem::remove_all(work);
    return nMismatches == 0 ? 0 : 1;
}
