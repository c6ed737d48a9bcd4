/*
 * Writes the trace of the relaxation steps, one formatted line per call. The option is tested
 * first; after that a single lock covers the clock reading, the formatting and the append, so
 * times are taken in the order the lines are written and the path cannot change in between. The
 * clock pointer is atomic and can be swapped without that lock.
 */
#include "engine/heuristics/relaxation/relaxation_log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "engine/state/heuristic_texts.h"
#include "engine/state/search_thread_data.h"
#include "platform/file_write.h"
#include "problem/options.h"

namespace tarnwick {

namespace {

// localtime_r fills the caller's own buffer, so threads do not share the static one of localtime.
std::tm LocalNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tmNow{};
    localtime_r(&t, &tmNow);
    return tmNow;
}

std::mutex g_csLog;  // keeps each line whole and the lines of one step in order
std::atomic<TRelaxationLogClock> g_fnClock{nullptr};
std::string g_sPath = "TryRelaxSpecialHeuristics.log";

}  // namespace

void SetRelaxationLogClock(TRelaxationLogClock fn) noexcept { g_fnClock.store(fn); }

void SetRelaxationLogPath(const std::string& sPath) {
    const std::lock_guard lock(g_csLog);
    g_sPath = sPath.empty() ? std::string("TryRelaxSpecialHeuristics.log") : sPath;
}

std::string FormatRelaxationLogLine(const TChessboard& node, bool bBefore, const std::tm& when) {
    char szTime[64];
    std::snprintf(szTime, sizeof szTime, "%d-%02d-%02d %02d:%02d:%02d", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    // A node without search data is logged as thread 0.
    const long nThread = node.m_pSearchData ? long(ThreadState(node).m_nThreadNumber) : 0L;
    return std::string(szTime) + ' ' + (bBefore ? "BEFORE" : "AFTER ") + " th=" + std::to_string(nThread) + ' ' +
           FormatSpecialHeuristics(node, true);
}

void LogRelaxationStep(const TChessboard& node, bool bBefore) {
    if (!Options().m_bTryRelaxSpecialHeuristicsLog) return;
    const std::lock_guard lock(g_csLog);
    const TRelaxationLogClock fn = g_fnClock.load();
    const std::string sLine = FormatRelaxationLogLine(node, bBefore, fn ? fn() : LocalNow());
    std::string sError;
    if (!platform::AppendToLog(g_sPath, sLine + '\n', sError)) platform::ReportWriteFailure(sError);
}

}  // namespace tarnwick
