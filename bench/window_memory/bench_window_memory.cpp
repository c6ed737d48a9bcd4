// bench_window_memory FILE [--find-heuristic NAME] [--relaxed] [--regress N] [--save] [--max-rss-mb MB]:
// opens FILE in the window (offscreen unless QT_QPA_PLATFORM says otherwise), optionally finds
// its problems by the special heuristic NAME (with --relaxed: relaxed heuristics included) and
// runs the regression test over it, stopped after N problems (0: all of them). Prints one
// tab-separated line per phase:
//     phase  rss_mb  seconds  solved  not_solved
// with phase "empty" (the window before the open), "open", "find", "regress" and "save" (with
// --save: Ctrl+S over a copy of the file, every question answered Yes); rss_mb is the
// resident memory at the phase's end, seconds the phase's time. The highest resident memory seen
// during the regression goes to stderr. The process ends at once (exit code 3) when its resident
// memory passes MB (8000 by default), so that a measurement cannot exhaust a shared machine.
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "core/heuristic_flags.h"
#include "engine/search/main/search_engine.h"
#include "engine/threads/processor_counts.h"
#include "platform/prompt.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "problem/heuristic_options.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "registers/temporary/item_pools.h"
#include "solving/engine_setup.h"
#include "ui/main_window.h"
#include "ui/model/problem_search.h"
#include "bench/common/usage.h"

using namespace tarnwick;

namespace {

double ResidentMB() {
    std::ifstream in("/proc/self/status");
    std::string sLine;
    while (std::getline(in, sLine))
        if (sLine.rfind("VmRSS:", 0) == 0) return std::atof(sLine.c_str() + 6) / 1024.0;
    return 0.0;
}

void Wait(int nMilliseconds) {
    QEventLoop loop;
    QTimer::singleShot(nMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point t0) { return std::chrono::duration<double>(TClock::now() - t0).count(); }

// The phase lines; the window's own console lines (one per problem read) go to /dev/null.
std::FILE* g_pOut = stdout;

void PrintPhase(const char* szPhase, double fSeconds, int nSolved = 0, int nNotSolved = 0) {
    std::fprintf(g_pOut, "%s\t%.1f\t%.2f\t%d\t%d\n", szPhase, ResidentMB(), fSeconds, nSolved, nNotSolved);
    std::fflush(g_pOut);
}

std::uint32_t HeuristicByName(const std::string& sName) {
    for (int i = 0; i < 32; ++i)
        if (GetSpecialHeuristicName(1u << i) == sName) return 1u << i;
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_window_memory FILE [--find-heuristic NAME] [--relaxed] [--regress N] [--save] [--max-rss-mb MB]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2) return Usage();
    const std::string sFile = std::filesystem::absolute(argv[1]).string();
    std::string sHeuristic;
    bool bRelaxed = false;
    int nRegress = -1;
    bool bSave = false;
    double fMaxMB = 8000;
    for (int i = 2; i < argc; ++i) {
        const std::string s = argv[i];
        if (s == "--find-heuristic" && i + 1 < argc)
            sHeuristic = argv[++i];
        else if (s == "--relaxed")
            bRelaxed = true;
        else if (s == "--regress" && i + 1 < argc)
            nRegress = std::atoi(argv[++i]);
        else if (s == "--save")
            bSave = true;
        else if (s == "--max-rss-mb" && i + 1 < argc)
            fMaxMB = std::atof(argv[++i]);
        else
            return Usage();
    }
    const std::uint32_t uMask = sHeuristic.empty() ? 0 : HeuristicByName(sHeuristic);
    if (!sHeuristic.empty() && uMask == 0) {
        std::fprintf(stderr, "no special heuristic is named %s\n", sHeuristic.c_str());
        return 2;
    }
    std::fflush(stdout);
    if (const int fdOut = ::dup(1); fdOut >= 0)
        if (std::FILE* pOut = ::fdopen(fdOut, "w")) {
            g_pOut = pOut;
            if (std::FILE* pNull = std::freopen("/dev/null", "w", stdout); !pNull) g_pOut = stdout;
        }
    // The guard against a run that would take the machine's memory.
    std::atomic<double> fPeak{0.0};
    std::thread([fMaxMB, &fPeak] {
        for (;;) {
            const double f = ResidentMB();
            if (f > fPeak.load()) fPeak = f;
            if (f > fMaxMB) {
                std::fprintf(stderr, "resident memory %.0f MB passed the cap of %.0f MB: ended\n", f, fMaxMB);
                std::fflush(g_pOut);
                ::_exit(3);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }).detach();

    QApplication app(argc, argv);
    QTemporaryDir dir;
    SetOptionsFilePath(std::filesystem::path(dir.path().toStdString()) / "options.ini");
    // As the program starts: the register's pools fill in the background, every engine family
    // is installed, the options (the defaults here) are read.
    TRegisterItemPools::Instance().StartPreallocators(platform::GetMemoryStatus().m_nTotalPhys, false);
    InstallSearchEngine();
    InstallEngineFamilies();
    ReadOptions();
    (void)ApplyStartupCoreRule();
    SetLanguageIndex(kLanguageEnglish);
    ui::TMainWindow window;
    // Every question is answered No: no mirrored passes, nothing saved (the window's own boxes
    // would wait for a hand).
    auto pPrompt = std::make_shared<platform::THeadlessPrompt>(platform::TPromptAnswer::No);
    pPrompt->SetSink(nullptr);
    platform::SetPrompt(pPrompt);
    window.Model().SetRegressionLogPath(std::filesystem::path(dir.path().toStdString()) / "RegressionTest.log");
    window.show();
    Wait(200);
    PrintPhase("empty", 0.0);

    // With --save the window opens a copy of the file in its own folder, and Ctrl+S writes that.
    std::string sOpen = sFile;
    if (bSave) {
        sOpen = (std::filesystem::path(dir.path().toStdString()) / "collection.cp").string();
        std::filesystem::copy_file(sFile, sOpen);
    }
    TClock::time_point t0 = TClock::now();
    window.OpenFile(QString::fromStdString(sOpen));
    Wait(100);
    PrintPhase("open", SecondsSince(t0));
    if (!window.Model().Problem()) {
        std::fprintf(stderr, "no problem was read from %s\n", sFile.c_str());
        return 1;
    }

    if (uMask != 0) {
        ui::TFindCriteria criteria;
        criteria.m_nHeuristicMask = uMask;
        criteria.m_bIncludeRelaxed = bRelaxed;
        t0 = TClock::now();
        if (!window.Model().FindProblems(criteria)) {
            std::fprintf(stderr, "the Find was refused\n");
            return 1;
        }
        Wait(100);
        std::fprintf(stderr, "find: %zu problems found\n", window.Model().FoundProblems().m_setFound.size());
        PrintPhase("find", SecondsSince(t0));
    }

    if (nRegress >= 0) {
        ui::TWindowModel& model = window.Model();
        fPeak = ResidentMB();
        t0 = TClock::now();
        window.RunCommand(ui::kCmdRegression);
        if (!model.IsRegressionRunActive()) {
            std::fprintf(stderr, "the regression run did not start\n");
            return 1;
        }
        int nNext = 1000;
        while (model.IsRegressionRunActive()) {
            Wait(5);
            const TRegressionTally& t = model.RegressionTally();
            const int nDone = t.m_nPassed + t.m_nFailed + t.m_nNotChecked + t.m_nNotSolved;
            if (nRegress > 0 && nDone >= nRegress) {
                window.RunCommand(ui::kCmdStop);
                break;
            }
            if (nDone >= nNext) {
                std::fprintf(stderr, "%d problems, %.0f MB, %.0f s\n", nDone, ResidentMB(), SecondsSince(t0));
                nNext += 1000;
            }
        }
        while (model.IsRegressionRunActive() || model.SolveState() != ui::TSolveState::Idle) Wait(5);
        Wait(100);
        const TRegressionTally& t = model.RegressionTally();
        PrintPhase("regress", SecondsSince(t0), t.m_nPassed + t.m_nFailed + t.m_nNotChecked, t.m_nNotSolved);
        std::fprintf(stderr, "regress: highest resident memory %.1f MB; %s\n", fPeak.load(),
                     platform::WideToUtf8(model.StatusText()).c_str());
    }
    if (bSave) {
        // Every question of the save answered Yes (the comments it drops, among them).
        auto pYes = std::make_shared<platform::THeadlessPrompt>(platform::TPromptAnswer::Yes);
        pYes->SetSink(nullptr);
        platform::SetPrompt(pYes);
        t0 = TClock::now();
        window.RunCommand(ui::kCmdSave);
        Wait(100);
        PrintPhase("save", SecondsSince(t0));
        std::fprintf(stderr, "save: %ju bytes written (the file opened had %ju)\n",
                     std::uintmax_t(std::filesystem::file_size(sOpen)), std::uintmax_t(std::filesystem::file_size(sFile)));
    }
    std::fflush(g_pOut);
    // The window's own teardown of a large collection is not measured.
    ::_exit(0);
}
