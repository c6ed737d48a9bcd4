// bench_reading [N]: reads generated problem texts of N and 2N problems (default 100,000) and
// prints the seconds of each and their ratio, per form: bad lines that are each skipped, valid
// problems that all repeat one number, valid problems of distinct numbers. Then the resident
// heap a text of N one-line problems takes, held as records and as texts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>

#include "problem/problem_file.h"
#include "bench/common/usage.h"

namespace {

using namespace tarnwick;

std::string Text(int nProblems, int nForm) {
    std::string s = "UTF-8\n\n";
    for (int i = 1; i <= nProblems; ++i) {
        if (nForm == 0) s += "}\n";
        else s += std::to_string(nForm == 1 ? 1 : i) + " #1\n{\n\tFEN: 7k/5K2/6Q1/8/8/8/8/8\n}\n";
    }
    return s;
}

double SecondsToRead(const std::string& sText) {
    const auto t0 = std::chrono::steady_clock::now();
    TProblemMap map;
    TProblemReadReport report;
    report.m_bLean = true;
    ReadProblemText(sText, map, false, &report);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The heap's bytes in use (the resident size would not grow into memory freed before).
double HeapBytes() { return double(mallinfo2().uordblks); }

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const char* aNames[] = {"skipped bad lines", "one repeated number", "distinct numbers"};
    for (int nForm = 0; nForm < 3; ++nForm) {
        const double f1 = SecondsToRead(Text(n, nForm)), f2 = SecondsToRead(Text(2 * n, nForm));
        std::printf("%-22s %8d: %7.3f s  %8d: %7.3f s  ratio %.2f\n", aNames[nForm], n, f1, 2 * n, f2, f2 / f1);
    }
    std::string sOneLine = "UTF-8\n";
    for (int i = 1; i <= n; ++i) sOneLine += std::to_string(i) + " #1 { FEN: 7k/5K2/6Q1/8/8/8/8/8 }\n";
    {
        const double fBefore = HeapBytes();
        TProblemTextMap texts;
        ReadProblemTextAsTexts(sOneLine, texts);
        std::printf("as texts:   %zu problems, %.0f bytes each\n", texts.size(), (HeapBytes() - fBefore) / n);
    }
    {
        const double fBefore = HeapBytes();
        TProblemMap map;
        TProblemReadReport report;
        report.m_bLean = true;
        ReadProblemText(sOneLine, map, false, &report);
        std::printf("as records: %zu problems, %.0f bytes each\n", map.size(), (HeapBytes() - fBefore) / n);
    }
    return 0;
}
