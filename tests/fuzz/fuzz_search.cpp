// The mate search itself on any legal position: the input is decoded into a position with White
// to move, a stipulation of 2 to 12 moves, 1 to 4 threads, first key or every key and a time
// budget, and solved on the default road (special heuristics on, as both programs solve). What
// must hold of every run:
// - no fault of memory or arithmetic (ASan, UBSan) and no crash;
// - the run ends within its budget plus the time a stop takes: at the budget the watchdog asks
//   the run to stop through the problem's run control, as a user's stop or a signal does, and a
//   run still going a grace later is a hang (the watchdog aborts);
// - every key is a forced mate: checked by the reference solver of the tests within a node
//   budget, and where that runs out, by the plain exhaustive search within twice the run's
//   budget (which proves the key when it finds it, and refutes it when it ends without it);
// - a complete run for every key names each first move the reference proves to mate, and a
//   complete run that names no key faces no mate the reference finds.
//
// Input: byte 0 the stipulation (2 + b % 11), byte 1 the threads (1 + b % 4), bit 2 first key
// only, bits 3-5 the budget (100 ms x (1 + value)); bytes 2 and 3 the squares of the White and
// the Black king (a1 = 0, b1 = 1, ..., h8 = 63, modulo 64); then pairs of square and man (b % 10:
// White queen, rook, bishop, knight, pawn, then Black's), at most 30, a man on a taken square or
// a pawn on the first or last rank left out. A position the program would not search (Black in
// check, kings side by side, too many men of a kind) is not an input. make_search_seeds.py
// writes the seeds of corpus/fuzz_search from the project's tables.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/chessboard.h"
#include "core/make_move.h"
#include "core/perft.h"
#include "core/types.h"
#include "engine/search/main/engine_run.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"
#include "registers/temporary/register_budget.h"
#include "solving/engine_setup.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/reference_solver.h"

using namespace tarnwick;

namespace {

// The time a stop may take once asked for: the engine looks at its run control every few
// thousand nodes, and the sanitizers slow every node down several times.
constexpr auto kStopGrace = std::chrono::seconds(5);
// Positions the reference may make for one input before the plain search takes over.
constexpr std::uint64_t kReferenceBudget = 50'000;

struct TDecoded {
    std::string m_sFen;
    int m_nMoves = 2;
    int m_nThreads = 1;
    bool m_bAllSolutions = true;
    std::chrono::milliseconds m_budget{100};
};

std::optional<TDecoded> Decode(const std::uint8_t* p, std::size_t n) {
    if (n < 4) return std::nullopt;
    TDecoded d;
    d.m_nMoves = 2 + p[0] % 11;
    d.m_nThreads = 1 + (p[1] & 3);
    d.m_bAllSolutions = (p[1] & 4) == 0;
    d.m_budget = std::chrono::milliseconds(100 * (1 + ((p[1] >> 3) & 7)));
    char aBoard[64];
    std::fill(std::begin(aBoard), std::end(aBoard), '.');
    const int sqWhiteKing = p[2] % 64, sqBlackKing = p[3] % 64;
    if (sqWhiteKing == sqBlackKing) return std::nullopt;
    aBoard[sqWhiteKing] = 'K';
    aBoard[sqBlackKing] = 'k';
    static constexpr char kMen[] = "QRBNPqrbnp";
    int nMen = 0;
    for (std::size_t i = 4; i + 1 < n && nMen < 30; i += 2) {
        const int sq = p[i] % 64;
        const char c = kMen[p[i + 1] % 10];
        if (aBoard[sq] != '.') continue;
        if ((c == 'P' || c == 'p') && (sq < 8 || sq >= 56)) continue;
        aBoard[sq] = c;
        ++nMen;
    }
    for (int rank = 7; rank >= 0; --rank) {
        int nEmpty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = aBoard[rank * 8 + file];
            if (c == '.') {
                ++nEmpty;
                continue;
            }
            if (nEmpty > 0) d.m_sFen += char('0' + nEmpty);
            nEmpty = 0;
            d.m_sFen += c;
        }
        if (nEmpty > 0) d.m_sFen += char('0' + nEmpty);
        if (rank > 0) d.m_sFen += '/';
    }
    d.m_sFen += " w - - 0 1";
    return d;
}

// Asks a run to stop at its budget and aborts the process when it goes on past the grace: the
// run's thread may be the one that hangs, so the check lives on a thread of its own.
class TWatchdog {
public:
    TWatchdog() { std::thread([this] { Watch(); }).detach(); }

    void Arm(TChessProblem& problem, std::chrono::milliseconds budget, const std::string& sWhat) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pProblem = &problem;
        m_tStop = std::chrono::steady_clock::now() + budget;
        m_tHang = m_tStop + kStopGrace;
        m_bStopAsked = false;
        m_sWhat = sWhat;
        m_cv.notify_all();
    }
    void Disarm() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pProblem = nullptr;
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_pProblem == nullptr) {
                m_cv.wait(lock);
                continue;
            }
            const auto tNow = std::chrono::steady_clock::now();
            if (tNow >= m_tHang) {
                std::fprintf(stderr, "%s: still searching %lld s after the stop was asked for\n", m_sWhat.c_str(),
                             static_cast<long long>(kStopGrace.count()));
                fuzz::Fail("a run did not end within its budget and the stop's grace");
            }
            if (!m_bStopAsked && tNow >= m_tStop) {
                m_pProblem->RequestStop();
                m_bStopAsked = true;
            }
            m_cv.wait_for(lock, std::chrono::milliseconds(5));
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    TChessProblem* m_pProblem = nullptr;
    std::chrono::steady_clock::time_point m_tStop, m_tHang;
    bool m_bStopAsked = false;
    std::string m_sWhat;
};

TWatchdog& Watchdog() {
    static TWatchdog* s_pWatchdog = new TWatchdog;  // never destroyed: its thread outlives main
    return *s_pWatchdog;
}

struct TRun {
    TSolveOutcome m_outcome;
    bool m_bSetUp = false;
};

TRun Solve(const TDecoded& d, const TEngineRoad& road, int nThreads, bool bAllSolutions,
           std::chrono::milliseconds budget, const std::string& sWhat) {
    SetEngineRoad(road);
    TRun run;
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    if (!SetUpProblemFromFen(problem, history, d.m_sFen, d.m_nMoves, sError)) return run;
    if (!RefusedMateRun(problem).empty()) return run;
    run.m_bSetUp = true;
    TSolveRequest request;
    request.m_bAllSolutions = bAllSolutions;
    request.m_nThreads = nThreads;
    Watchdog().Arm(problem, budget, sWhat);
    run.m_outcome = SolveProblemWithThreads(problem, request);
    Watchdog().Disarm();
    return run;
}

bool Holds(const std::vector<TMove>& v, const TMove& m) {
    return std::any_of(v.begin(), v.end(), [&](const TMove& k) { return IsSameMove(k, m); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InstallEngineFamilies();
    // A small register: one input at a time, and the fuzzer's memory limit holds every run.
    RegisterSettings().m_nTempRegMemoryLimitMB.store(64);
    (void)Watchdog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::optional<TDecoded> d = Decode(pData, nSize);
    if (!d) return -1;
    TChessboard root;
    TRootHistory history;
    std::string sError;
    if (!SetUpRootFromFen(root, history, d->m_sFen, d->m_nMoves, sError) || root.IsBlackInCheck()) return -1;
    const std::string sWhat = d->m_sFen + " #" + std::to_string(d->m_nMoves) + ", " + std::to_string(d->m_nThreads) +
                              " thread(s), " + (d->m_bAllSolutions ? "every key" : "first key");

    const TRun run = Solve(*d, TEngineRoad{}, d->m_nThreads, d->m_bAllSolutions, d->m_budget, sWhat);
    if (!run.m_bSetUp) return -1;
    const TSolveOutcome& o = run.m_outcome;
    fuzz::Check(o.m_eCompletion != TSearchCompletion::Failed, sWhat + ": the run failed: " + o.m_sError);
    const bool bComplete = o.m_eCompletion == TSearchCompletion::Complete;

    // Each first move the reference settles within its budget; the keys it leaves open go to the
    // plain search.
    std::uint64_t nBudget = kReferenceBudget;
    std::vector<TMove> vOpen;
    for (const TMove& move : LegalMoves(root)) {
        const bool bKey = Holds(o.m_vKeys, move);
        if (!bKey && !(bComplete && (d->m_bAllSolutions || o.m_vKeys.empty()))) continue;
        const std::optional<bool> obMates =
            nBudget > 0 ? test::ReferenceMoveForcesMate(root, move, d->m_nMoves, nBudget) : std::nullopt;
        if (!obMates) {
            if (bKey) vOpen.push_back(move);
            continue;
        }
        const std::string sMove = MoveToLongAlgebraic(move);
        if (bKey) fuzz::Check(*obMates, sWhat + ": the key " + sMove + " is refuted by the reference solver");
        else if (o.m_vKeys.empty()) fuzz::Check(!*obMates, sWhat + ": a complete run found no key, but " + sMove + " mates");
        else fuzz::Check(!*obMates, sWhat + ": the complete run for every key misses the key " + sMove);
    }
    if (vOpen.empty()) return 0;
    const TRun plain = Solve(*d, TEngineRoad::Plain(), 1, true, 2 * d->m_budget, sWhat + " (plain)");
    fuzz::Check(plain.m_outcome.m_eCompletion != TSearchCompletion::Failed,
                sWhat + ": the plain run failed: " + plain.m_outcome.m_sError);
    if (plain.m_outcome.m_eCompletion != TSearchCompletion::Complete) return 0;
    for (const TMove& move : vOpen)
        fuzz::Check(Holds(plain.m_outcome.m_vKeys, move),
                    sWhat + ": the key " + MoveToLongAlgebraic(move) + " is not among the plain search's keys");
    return 0;
}
