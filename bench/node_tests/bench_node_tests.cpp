// bench_node_tests (no arguments): prints the cost of the short mate searches per White node and how often each proves a mate.
// Nodes: every peer problem (seven plies), and the White nodes two plies below every eighth one,
// with their parent chains.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/mate_tests/white_node_tree.h"
#include "core/heuristic_rules.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/plain_mate_check.h"
#include "bench/common/usage.h"

using namespace tarnwick;

namespace {

bench::TWhiteNodeTree g_tree;

template <class F>
void Measure(const char* szName, F&& fn) {
    long nHits = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (TChessboard* p : g_tree.WhiteNodes()) nHits += fn(*p) ? 1 : 0;
    const auto t1 = std::chrono::steady_clock::now();
    const double dUs = std::chrono::duration<double, std::micro>(t1 - t0).count() / double(g_tree.WhiteNodes().size());
    std::printf("%-36s %9.2f us/node  %6ld true\n", szName, dUs, nHits);
}

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    tarnwick::InstallCoreHeuristicRules();  // as the programs start: inert while no heuristic is on
    int nRow = 0;
    for (const std::string& sFen : bench::PeerFens()) {
        const int nDepth = nRow++ % 8 == 0 ? 2 : 0;
        g_tree.AddRoot(sFen, nDepth, std::uint16_t(7 + nDepth));
    }
    std::printf("White nodes: %zu\n", g_tree.WhiteNodes().size());
    Measure("IsMateInTwoPlain (exhaustive)", [](TChessboard& b) { return IsMateInTwoPlain(b); });
    Measure("IsMateInTwoForEvaluation", [](TChessboard& b) { return IsMateInTwoForEvaluation(b); });
    Measure("IsMateInTwoWithCastling", [](TChessboard& b) { return IsMateInTwoWithCastling(b); });
    Measure("IsWhiteMateInOneForShortSearch", [](TChessboard& b) { return IsWhiteMateInOneForShortSearch(b); });
    Measure("IsMateInThree", [](TChessboard& b) { return IsMateInThree(b); });
    Measure("FindShortForcedMateNoLookup", [](TChessboard& b) { return FindShortForcedMateNoLookup(b); });
    Measure("FindShortForcedMateDeepNoLookup", [](TChessboard& b) { return FindShortForcedMateDeepNoLookup(b); });
    Measure("FindForcingMateLine", [](TChessboard& b) { return FindForcingMateLine(b); });
    return 0;
}
