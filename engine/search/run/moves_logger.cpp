#include "engine/search/run/moves_logger.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "core/chessboard_id.h"
#include "core/types.h"
#include "engine/state/heuristic_texts.h"
#include "engine/state/search_thread_data.h"
#include "platform/file_write.h"
#include "problem/chess_problem.h"
#include "problem/heuristic_options.h"

namespace tarnwick {

namespace {

// One lock for every line of every thread, including the opening of a file.
std::mutex& LogLock() {
    static std::mutex s_lock;
    return s_lock;
}

// An open moves-log file. Lines are gathered and written whole (a write of whole lines goes in
// one piece among another process's appends to the same file); the rest goes out at the close.
struct TMovesLogFile {
    platform::TFileWriter m_file;
    bool m_bFailureSaid = false;

    ~TMovesLogFile() {
        if (!m_file.Close()) SayFailure();
    }
    void Write(std::string_view sText) {
        if (!m_file.Write(sText)) SayFailure();
    }
    void SayFailure() {
        if (m_bFailureSaid) return;
        m_bFailureSaid = true;
        platform::ReportWriteFailure(m_file.Error());
    }
};
constexpr std::size_t kMovesLogBuffer = std::size_t(64) << 10;

// The file each thread data writes to (under LogLock). A clone starts with its parent's file,
// held jointly: a file is closed when the last thread data writing to it lets it go (its logged
// search ends, or the data itself ends), so no clone ever writes to a closed file and no file
// outlives the threads that wrote to it.
std::map<const TSearchThreadData*, std::shared_ptr<TMovesLogFile>>& OpenFiles() {
    static std::map<const TSearchThreadData*, std::shared_ptr<TMovesLogFile>> s_files;
    return s_files;
}
// Entries in OpenFiles, read without the lock: with the moves log off it stays 0 and the thread
// data's copy and end never take the lock.
std::atomic<std::size_t> g_nOpenFiles{0};

[[nodiscard]] TMovesLogFile* FileOf(const TSearchThreadData& data) {
    const auto it = OpenFiles().find(&data);
    return it == OpenFiles().end() ? nullptr : it->second.get();
}

void SetFileLocked(const TSearchThreadData& data, std::shared_ptr<TMovesLogFile> pFile) {
    auto& files = OpenFiles();
    if (pFile)
        files[&data] = std::move(pFile);
    else
        files.erase(&data);
    g_nOpenFiles.store(files.size(), std::memory_order_relaxed);
}

// Plies at the root minus remaining plies minus one, in 16 bits: the root itself wraps to 65535.
[[nodiscard]] unsigned DepthIndex(const TChessboard& node) noexcept {
    return std::uint16_t(node.m_nRootMoves - node.m_nMoves - 1);
}

// The common gate: logging on for the thread, no probe or node check running, a node within
// the stack. True when a line may be written.
[[nodiscard]] bool GateOpen(const TChessboard& node) noexcept {
    if (!node.m_pSearchData) return false;
    const TSearchStatePlain& td = node.m_pSearchData->m_State.m_Plain;
    return td.m_bMovesLogOn && td.m_nQuickerMateNesting == 0 && td.m_nSpecialHeuristicsCheckNesting == 0;
}

void AppendIndent(std::string& sLine, unsigned d) { sLine.append(std::size_t(d) + 1, '\t'); }

[[gnu::format(printf, 2, 3)]] void AppendFormat(std::string& sLine, const char* szFormat, ...) {
    char sz[512];
    va_list args;
    va_start(args, szFormat);
    const int n = std::vsnprintf(sz, sizeof sz, szFormat, args);
    va_end(args);
    if (n > 0) sLine.append(sz, std::min(std::size_t(n), sizeof sz - 1));
}

// A clone writes to its parent's file until it has a thread number of its own.
void ShareMovesLogger(const TSearchThreadData& parent, const TSearchThreadData& clone) {
    if (g_nOpenFiles.load(std::memory_order_relaxed) == 0) return;
    const std::lock_guard<std::mutex> lock(LogLock());
    const auto it = OpenFiles().find(&parent);
    SetFileLocked(clone, it == OpenFiles().end() ? nullptr : it->second);
}

// Opening under the lock (the caller holds it).
void OpenLocked(TSearchThreadData& data) {
    // From the first file on, the thread data's copies and ends are followed.
    static const bool bHooked = [] {
        SetMovesLogHooks({&ShareMovesLogger, &CloseMovesLogger});
        return true;
    }();
    (void)bHooked;
    TSearchStatePlain& td = data.m_State.m_Plain;
    const bool bHadFile = FileOf(data) != nullptr;
    if (bHadFile && td.m_nMovesLogThread == td.m_nThreadNumber) return;
    const TChessboard* pRoot = td.m_pRootNode;
    const std::int32_t nId = pRoot && pRoot->m_pProblem ? pRoot->m_pProblem->m_nId : 0;
    td.m_nMovesLogThread = td.m_nThreadNumber;
    // A file open under another number is the one of the thread data this one was cloned from:
    // it stays open for that owner, this data lets its share of it go.
    auto pFile = std::make_shared<TMovesLogFile>();
    const std::string sName = MovesLogFileName(nId, td.m_nThreadNumber);
    const bool bOpen = pFile->m_file.Open(sName, platform::TWriteMode::AppendLog);
    // Another run in the folder writes this log (it holds the file while it is open): this run
    // writes a file of its own beside it, so that no log is a mix of two runs' lines.
    if (bOpen && !pFile->m_file.TakeForThisRun()) {
        pFile = std::make_shared<TMovesLogFile>();
        if (pFile->m_file.Open(RunMovesLogFileName(sName), platform::TWriteMode::AppendLog))
            (void)pFile->m_file.TakeForThisRun();
    }
    if (!pFile->m_file.IsOpen()) {
        platform::ReportWriteFailure(pFile->m_file.Error());
        pFile->m_bFailureSaid = true;
        SetFileLocked(data, nullptr);
        return;
    }
    pFile->m_file.SetBuffer(kMovesLogBuffer);
    pFile->Write("----------------------------------------------------\n");
    if (bHadFile) pFile->Write("NextMultithreadingLevel analysis...\n");
    SetFileLocked(data, std::move(pFile));
}

}  // namespace

std::string MovesLogFileName(std::int32_t nProblemId, std::int32_t nThread) {
    return "MovesLogger_problem" + std::to_string(nProblemId) + "_thread" + std::to_string(nThread) + ".log";
}

std::string RunMovesLogFileName(const std::string& sName) {
    return sName.substr(0, sName.size() - 4) + "_run" + std::to_string(::getpid()) + ".log";
}

void OpenMovesLogger(TSearchThreadData& data) {
    const std::lock_guard<std::mutex> lock(LogLock());
    OpenLocked(data);
}

void CloseMovesLogger(const TSearchThreadData& data) noexcept {
    if (g_nOpenFiles.load(std::memory_order_relaxed) == 0) return;
    const std::lock_guard<std::mutex> lock(LogLock());
    // Under the lock, so that the last lines go out before another opening of the same name.
    if (FileOf(data)) SetFileLocked(data, nullptr);
}

void LogMove(const TChessboard& node) {
    if (!GateOpen(node)) return;
    const std::lock_guard<std::mutex> lock(LogLock());
    const unsigned d = DepthIndex(node);
    if (d > 600) return;
    TSearchThreadData& data = *node.m_pSearchData;
    const TSearchStatePlain& td = data.m_State.m_Plain;
    if (!FileOf(data) || td.m_nMovesLogThread != td.m_nThreadNumber) OpenLocked(data);
    TMovesLogFile* pFile = FileOf(data);
    if (!pFile) return;

    const TMove& m = node.m_lastMove;
    std::uint8_t ucMover = node.m_board[m.m_to & 63];
    bool bCapture = false;
    if (const TChessboard* pParent = node.m_pParent) {
        ucMover = pParent->m_board[m.m_from & 63];
        if (!m.IsPass()) {
            bCapture = pParent->m_board[m.m_to & 63] != EMPTY;
            const std::uint8_t ucNow = node.m_board[m.m_to & 63];
            if ((ucNow & FIG_KIND_MASK) == FIG_PAWN && (m.m_from & 7) != (m.m_to & 7) && pParent->m_board[m.m_to & 63] == EMPTY)
                bCapture = true;  // en passant
        }
    }
    char szNumber[32];
    const unsigned nMoveNumber = d / 2 + 1;
    if (d % 2 == 0)
        std::snprintf(szNumber, sizeof szNumber, "%u.", nMoveNumber);
    else
        std::snprintf(szNumber, sizeof szNumber, "%u ... ", nMoveNumber);
    const std::string sMove = MoveToText(m, ucMover, bCapture);
    std::string sId;
    try {
        TChessboardId id;
        id.SetBoard(node.m_board);
        sId = ToAlphanum6(id);
    } catch (const std::string&) {
        sId = "?";
    }
    std::string sLine;
    AppendIndent(sLine, d);
    if (d == 0) {
        std::string sPass;
        if (node.m_ucSearchType == 1) {
            char sz[64];
            std::snprintf(sz, sizeof sz, "1%c Heur=%d HeurParams=%d ", char('a' + td.m_ucRelaxStep), int(node.Heur),
                          int(node.HeurParams));
            sPass = sz + FormatSpecialHeuristics(node, true);
        } else {
            sPass = std::to_string(node.m_ucSearchType);
        }
        sLine += szNumber + sMove + ' ' + sId + " Pass " + sPass + '\n';
    } else {
        sLine += szNumber + sMove + ' ' + sId + '\n';
    }
    pFile->Write(sLine);
}

void LogText(const TChessboard& node, const char* szText) {
    if (!GateOpen(node)) return;
    const std::lock_guard<std::mutex> lock(LogLock());
    const unsigned d = DepthIndex(node);
    if (d > 600) return;
    TMovesLogFile* pFile = FileOf(*node.m_pSearchData);
    if (!pFile) return;
    std::string sLine;
    AppendIndent(sLine, d);
    sLine += szText;
    sLine += '\n';
    pFile->Write(sLine);
}

void LogResult(const TChessboard& node, std::uint8_t ucResult) {
    if (!GateOpen(node)) return;
    const std::lock_guard<std::mutex> lock(LogLock());
    const unsigned d = DepthIndex(node);
    if (d > 600) return;
    TMovesLogFile* pFile = FileOf(*node.m_pSearchData);
    if (!pFile) return;
    const int nMoveNumber = int(d / 2 + 1);
    const char* szMark = d % 2 == 0 ? "." : " ...";
    std::string sLine;
    AppendIndent(sLine, d);
    switch (ucResult) {
    case 0: AppendFormat(sLine, "%d%sno mate\n", nMoveNumber, szMark); break;
    case 1: AppendFormat(sLine, "%d%smate\n", nMoveNumber, szMark); break;
    case 0xFC: AppendFormat(sLine, "%d%send of FindForcedMate depth\n", nMoveNumber, szMark); break;
    case 0xFD: AppendFormat(sLine, "%d%sposition repetition\n", nMoveNumber, szMark); break;
    case 0xFF: {
        char szHead[48];
        std::snprintf(szHead, sizeof szHead, "%d%sdoubtful", nMoveNumber, szMark);
        const std::int32_t nReason = node.m_pSearchData->m_State.m_Plain.m_nDoubtfulReason;
        if (nReason == 0 || nReason == -1)
            AppendFormat(sLine, "%s (%d (temp.reg.))\n", szHead, int(nReason));
        else if (nReason >= -32 && nReason <= -2)
            AppendFormat(sLine, "%s/impossible (%d)\n", szHead, int(nReason));
        else
            AppendFormat(sLine, "%s (%s)\n", szHead, std::string(GetSpecialHeuristicName(std::uint32_t(nReason))).c_str());
        break;
    }
    default: AppendFormat(sLine, "%d%sresult error\n", nMoveNumber, szMark); break;
    }
    pFile->Write(sLine);
}

}  // namespace tarnwick
