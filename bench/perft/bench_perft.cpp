// bench_perft [--quick]: leaf count, time and nodes per second on the standard perft positions
// (one thread), the counts checked against the published ones. When stockfish is found (PATH or
// /usr/games), the same positions are run through its "go perft" and the time ratio printed
// (a reference, not a target).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/heuristic_rules.h"
#include "core/perft.h"
#include "bench/common/usage.h"

namespace {

using namespace tarnwick;

struct TRow {
    const char* szFen;
    int nDepth;
    std::uint64_t nExpected;
};

constexpr TRow kRows[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119'060'324},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 193'690'690},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 7, 178'633'661},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5, 15'833'292},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 1", 5, 89'941'194},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 1", 5, 164'075'551},
};
constexpr TRow kQuickRows[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4'865'609},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4'085'603},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6, 11'030'083},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5, 15'833'292},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 1", 4, 2'103'487},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 1", 4, 3'894'594},
};

std::string FindStockfish() {
    if (const char* szPath = std::getenv("PATH")) {
        std::string_view sPath(szPath);
        while (!sPath.empty()) {
            const auto n = sPath.find(':');
            const std::filesystem::path p = std::filesystem::path(std::string(sPath.substr(0, n))) / "stockfish";
            if (std::filesystem::exists(p)) return p.string();
            if (n == std::string_view::npos) break;
            sPath.remove_prefix(n + 1);
        }
    }
    return std::filesystem::exists("/usr/games/stockfish") ? "/usr/games/stockfish" : "";
}

// Seconds stockfish takes for "go perft" (one thread), or a negative value when it failed.
double StockfishSeconds(const std::string& sExe, const TRow& row) {
    const std::string sCommand = "printf 'setoption name Threads value 1\\nposition fen " + std::string(row.szFen) +
                                 "\\ngo perft " + std::to_string(row.nDepth) + "\\nquit\\n' | " + sExe + " 2>/dev/null";
    const auto tStart = std::chrono::steady_clock::now();
    FILE* pPipe = popen(sCommand.c_str(), "r");
    if (!pPipe) return -1;
    char aLine[512];
    std::uint64_t nNodes = 0;
    while (std::fgets(aLine, sizeof aLine, pPipe))
        if (std::strncmp(aLine, "Nodes searched:", 15) == 0) nNodes = std::strtoull(aLine + 15, nullptr, 10);
    pclose(pPipe);
    const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    return nNodes == row.nExpected ? d : -1;
}

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    tarnwick::InstallCoreHeuristicRules();  // as the programs start: inert while no heuristic is on
    const bool bQuick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const std::string sStockfish = FindStockfish();
    std::uint64_t nTotalNodes = 0;
    double dTotal = 0, dTotalStockfish = 0;
    bool bAllRight = true, bStockfishOk = !sStockfish.empty();
    std::printf("%-72s %5s %13s %8s %10s%s\n", "position", "depth", "nodes", "seconds", "Mnodes/s",
                sStockfish.empty() ? "" : "  stockfish s  ratio");
    for (const TRow& row : bQuick ? std::span<const TRow>(kQuickRows) : std::span<const TRow>(kRows)) {
        TFenPosition position(row.szFen, row.nDepth);
        const auto tStart = std::chrono::steady_clock::now();
        const std::uint64_t nNodes = Perft(position.Node(), row.nDepth);
        const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
        const bool bRight = nNodes == row.nExpected;
        bAllRight = bAllRight && bRight;
        nTotalNodes += nNodes;
        dTotal += d;
        std::printf("%-72s %5d %13llu %8.3f %10.2f", row.szFen, row.nDepth, (unsigned long long)nNodes, d,
                    double(nNodes) / d / 1e6);
        if (!sStockfish.empty()) {
            const double ds = StockfishSeconds(sStockfish, row);
            if (ds > 0) {
                dTotalStockfish += ds;
                std::printf("  %11.3f  %5.2f", ds, d / ds);
            } else {
                bStockfishOk = false;
                std::printf("  %11s", "failed");
            }
        }
        std::printf("%s\n", bRight ? "" : "  WRONG COUNT");
    }
    std::printf("total: %llu nodes in %.3f s, %.2f Mnodes/s", (unsigned long long)nTotalNodes, dTotal,
                double(nTotalNodes) / dTotal / 1e6);
    if (bStockfishOk) std::printf("; stockfish %.3f s, ratio %.2f", dTotalStockfish, dTotal / dTotalStockfish);
    std::printf("\n");
    return bAllRight ? 0 : 1;
}
