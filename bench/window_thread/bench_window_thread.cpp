// bench_window_thread [SECONDS] [THREADS] [KIND]: solves a long problem in the window (offscreen
// unless QT_QPA_PLATFORM says otherwise) with the given first-move threads (4) and prints the
// processor time of the window's own thread and of the whole process over SECONDS (10) of the
// run, as a share of one core. The window's thread should stay near idle: the search runs
// elsewhere. KIND: "start" (all keys from the start position, the default), "later" (a search
// from the position after one move) or "pause" (the run paused as a whole while measured).
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/search/main/search_engine.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "ui/main_window.h"

using namespace tarnwick;

namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double ProcessSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Wait(int nMilliseconds) {
    QEventLoop loop;
    QTimer::singleShot(nMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int nSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int nThreads = argc > 2 ? std::atoi(argv[2]) : 4;
    const std::string sKind = argc > 3 ? argv[3] : "start";
    if (sKind != "start" && sKind != "later" && sKind != "pause") {
        std::fprintf(stderr, "KIND is start, later or pause\n");
        return 2;
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SetOptionsFilePath(std::filesystem::path(dir.path().toStdString()) / "options.ini");
    InstallSearchEngine();
    SetLanguageIndex(kLanguageEnglish);
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "long.cp";
    // No mate in 8 is known here: every kind of run goes on for minutes.
    std::ofstream(file) << "UTF-8\n1 #9 { FEN: 8/pp1p4/rrbQ4/kp1n4/1p6/8/P1N5/K7 }\n";
    ui::TMainWindow window;
    window.show();
    window.OpenFile(QString::fromStdString(file.string()));
    window.Model().SetFirstMoveThreadCount(nThreads);
    if (sKind == "later") {
        auto Sq = [](const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); };
        if (window.Model().PlayUserMove(MakeMove(Sq("c2"), Sq("e1"))) != ui::TUserMoveResult::Made ||
            window.Model().PlayUserMove(MakeMove(Sq("d5"), Sq("c3"))) != ui::TUserMoveResult::Made) {
            std::fprintf(stderr, "the moves before the run were refused\n");
            return 1;
        }
    }
    window.RunCommand(ui::kCmdSolveAll);
    if (sKind == "pause") {
        Wait(500);
        window.RunCommand(ui::kCmdPause);
    }
    Wait(2000);   // past the start of the run
    if (window.Model().SolveState() == ui::TSolveState::Idle) {
        std::fprintf(stderr, "the run ended before the measurement\n");
        return 1;
    }
    const double fThread0 = ThreadSeconds(), fProcess0 = ProcessSeconds();
    Wait(nSeconds * 1000);
    const double fThread = ThreadSeconds() - fThread0, fProcess = ProcessSeconds() - fProcess0;
    const bool bStillRunning = window.Model().SolveState() != ui::TSolveState::Idle;
    std::printf("%s, threads %d, %d s%s: window thread %.1f%% of a core, whole process %.1f%%\n", sKind.c_str(), nThreads, nSeconds,
                bStillRunning ? "" : " (the run ended meanwhile)", 100.0 * fThread / nSeconds, 100.0 * fProcess / nSeconds);
    window.RunCommand(ui::kCmdStop);
    while (window.Model().SolveState() != ui::TSolveState::Idle) Wait(20);
    return 0;
}
