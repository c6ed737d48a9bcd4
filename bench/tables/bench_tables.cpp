// Generation of endgame tables and their effect on solving.
// Usage: bench_tables [--dir D] [--threads N] [--endings FROM-TO] [MATERIAL...]
//   MATERIAL defaults to Q R P Qr Rn (add a five-men one, e.g. QRr, for the large case; it
//   takes far longer). Tables already in D with valid manifests are reused, not timed.
//   --endings: the mate lengths of the endings solved with and without tables (default 7-9);
//   the endings are drawn from the Qr and R tables.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/search/search_engine.h"
#include "engine/search/solve.h"
#include "engine/search/table_probe.h"
#include "platform/system_info.h"
#include "problem/chess_problem.h"
#include "tables/generator.h"
#include "tables/pos_type.h"
#include "tests/support/retrograde_reference.h"

namespace {

using namespace tarnwick;

double SolveSeconds(const std::string& sFen, int nMoves, std::string& sKeys) {
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    if (!SetUpProblemFromFen(problem, history, sFen, nMoves, sError)) return -1;
    problem.m_nEngineMode = ENGINE_ALL_SOLUTIONS;
    const auto tStart = std::chrono::steady_clock::now();
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
    const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    std::vector<std::string> a;
    for (const TMove& m : outcome.m_vKeys) a.push_back(MoveToLongAlgebraic(m));
    std::sort(a.begin(), a.end());
    sKeys.clear();
    for (const auto& k : a) sKeys += (sKeys.empty() ? "" : " ") + k;
    return outcome.m_eCompletion == TSearchCompletion::Complete ? d : -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tarnwick_bench_tables";
    std::uint32_t nThreads = platform::GetPhysicalCoreCount();
    int nFrom = 7, nTo = 9;
    std::vector<std::string> asTypes;
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        if (s == "--dir" && i + 1 < argc) dir = argv[++i];
        else if (s == "--threads" && i + 1 < argc) nThreads = std::uint32_t(std::atoi(argv[++i]));
        else if (s == "--endings" && i + 1 < argc) std::sscanf(argv[++i], "%d-%d", &nFrom, &nTo);
        else asTypes.push_back(s);
    }
    if (asTypes.empty()) asTypes = {"Q", "R", "P", "Qr", "Rn"};
    tables::TGlobalRegisterMap map({dir, {}});
    std::printf("tables in %s, %u threads\n", dir.string().c_str(), nThreads);
    std::printf("%-8s %12s %12s %8s %10s\n", "material", "positions", "bytes", "longest", "seconds");
    for (const auto& sType : asTypes) {
        tables::TGeneratorOptions options;
        options.m_nThreads = nThreads;
        const auto r = tables::GeneratePrecalculatedData(map, sType, options);
        if (!r.m_bOk) {
            std::printf("%-8s failed: %s\n", sType.c_str(), r.m_sError.c_str());
            return 1;
        }
        std::printf("%-8s %12llu %12llu %8d %10.2f%s\n", sType.c_str(), (unsigned long long)r.m_nIndexes,
                    (unsigned long long)r.m_nBytes, int(r.m_nLongestMate), r.m_dSeconds,
                    r.m_asMade.empty() ? " (reused)" : "");
    }

    InstallSearchEngine();
    std::printf("\n%-44s %4s %10s %10s %s\n", "ending", "#", "plain s", "tables s", "keys agree");
    for (const char* pType : {"R", "Qr"}) {
        const auto pRegister = map.GetOrLoad(*tables::KeyFromPosType(pType));
        if (!pRegister) continue;
        for (int n = nFrom; n <= nTo; ++n) {
            // The first legal position of the table with that value.
            std::string sFen;
            for (std::uint64_t i = 1; i < pRegister->GetIndexCount() && sFen.empty(); i += 7919) {
                for (std::uint64_t j = i; j < std::min(i + 7919, pRegister->GetIndexCount()); ++j) {
                    tables::TPlacement placement;
                    if (pRegister->StoredValue(j) != n || !pRegister->Layout().Decode(j, placement)) continue;
                    sFen = test::FenOfBoard(placement.m_aBoard, true);
                    break;
                }
            }
            if (sFen.empty()) continue;
            std::string sPlain, sTables;
            DisableTableProbes();
            const double dPlain = SolveSeconds(sFen, n, sPlain);
            EnableTableProbes({dir, {}});
            const double dTables = SolveSeconds(sFen, n, sTables);
            DisableTableProbes();
            std::printf("%-44s %4d %10.3f %10.3f %s\n", sFen.c_str(), n, dPlain, dTables,
                        sPlain == sTables ? "yes" : "NO");
        }
    }
    return 0;
}
