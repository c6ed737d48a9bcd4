#include "ui/model/tmpreg_files.h"

#include <cstring>
#include <cwctype>
#include <fstream>
#include <functional>
#include <mutex>

#include "core/fen.h"
#include "platform/file_write.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "registers/temporary/tmpreg_file.h"
#include "ui/model/texts.h"

namespace tarnwick::ui {

std::wstring TmpRegStatsText(const TTmpRegLoadStats& s) {
    std::wstring t = L"Total number of positions: " + std::to_wstring(s.m_nItems);
    t += L"\n#n range: #" + std::to_wstring(s.m_nSmallest / 2 + 1) + L"-#" + std::to_wstring(s.m_nLargest / 2 + 1);
    t += L"\nTotal number of 'mate' positions: " + std::to_wstring(s.m_nMainMate);
    t += L"\nTotal number of 'no mate' positions: " + std::to_wstring(s.m_nMainNoMate);
    t += L"\nTotal number of 'mate doubtful' positions: " + std::to_wstring(s.m_nSubNoMate);
    t += L"\nTotal number of 'mate not doubtful' positions: " + std::to_wstring(s.m_nSubMate);
    return t;
}

TTmpRegLoadReport LoadTempRegisterReport(TChessProblem& problem, const std::filesystem::path& path, bool bSilent) {
    TTmpRegLoadReport r;
    const int nLanguage = GetLanguageIndex();
    const std::wstring sPath = path.wstring();
    const int nPlies = problem.GetPosition() ? problem.GetPosition()->m_nRootMoves : 0;
    const std::uint32_t nBuckets = nPlies < 15   ? 0x4000
                                   : nPlies < 23 ? 0x80000
                                   : Options().m_nTempRegMemoryLimitMB > 8192 ? 0x400000
                                                                               : 0x80000;
    TTmpRegLoadStats stats;
    bool bClean = false;
    TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister();
    try {
        if (!pRegister) throw TRegisterFileError("Not enough memory.", "no register");
        std::function<void(const TTmpRegLoadItem&)> fnLog;
        std::function<void(std::span<const std::uint8_t>)> fnLogUnpacked;
        if (Options().m_bLogToFileTmpRegLoad) {
            fnLog = [](const TTmpRegLoadItem& item) { WriteTmpRegLoadLog(item); };
            fnLogUnpacked = [](std::span<const std::uint8_t> sp) { WriteTmpRegLoadUnpacked(sp); };
        }
        bClean = LoadTempRegisterFromFile(*pRegister, path, nBuckets, &stats, false, fnLog, fnLogUnpacked);
    } catch (const TRegisterFileError& e) {
        r.m_bShow = true;
        const std::wstring sHead = Text(TText::TmpRegReadError, nLanguage);
        const std::wstring sOpen = Text(TText::TmpRegOpenError, nLanguage);
        const bool bOpenFailed = !std::filesystem::is_regular_file(path);
        r.m_sText = (bOpenFailed ? sOpen : sHead) + sPath;
        if (!bOpenFailed) r.m_sText += L"\n\n" + platform::Utf8ToWide(e.what());
        if (!e.Detail().empty()) r.m_sText += L"\n(" + platform::Utf8ToWide(e.Detail()) + L")";
        return r;
    }
    r.m_bLoaded = true;
    r.m_sText = (bClean ? Text(TText::TmpRegFileRead, nLanguage)
                        : Text(TText::TmpRegFileReadWithErrors, nLanguage)) +
                sPath;
    r.m_bShow = !bSilent;
    if (!bClean) {
        r.m_bWarning = true;
        r.m_bShow = true;   // invalid positions are told even for a silent load
        r.m_sText += L"\n\n" + Text(TText::TmpRegInvalidPositions, nLanguage);
    }
    if (!stats.m_bChecked && stats.m_nItems != 0) {
        r.m_bWarning = true;
        r.m_bShow = true;
        r.m_sText += L"\n\n" + Text(TText::TmpRegNoChecksum, nLanguage);
    }
    r.m_sText += L"\n\n" + TmpRegStatsText(stats);
    if (stats.m_nMainMateNotTaken != 0)
        r.m_sText += L"\n" + Text(TText::TmpRegMatesNotTaken, nLanguage);
    if (Options().m_bClearRegisterOnStartSolving)
        r.m_sText += L"\n\n" + Text(TText::TmpRegClearOnStartNote, nLanguage);
    return r;
}

namespace {

struct TTmpRegLoadLog {
    std::mutex m_mutex;
    std::filesystem::path m_folder;
    platform::TFileWriter m_file;
    std::uint64_t m_nLines = 0;   // since the program started: one header per run
};

TTmpRegLoadLog& LoadLog() {
    static TTmpRegLoadLog s_log;
    return s_log;
}

}  // namespace

void SetTmpRegLoadLogFolder(std::filesystem::path folder) {
    TTmpRegLoadLog& log = LoadLog();
    const std::lock_guard lock(log.m_mutex);
    if (!log.m_file.Close()) platform::ReportWriteFailure(log.m_file.Error());
    log.m_folder = std::move(folder);
    log.m_nLines = 0;
}

void WriteTmpRegLoadLog(const TTmpRegLoadItem& item) {
    TTmpRegLoadLog& log = LoadLog();
    const std::lock_guard lock(log.m_mutex);
    if (!log.m_file.IsOpen()) {
        std::error_code ec;
        const std::filesystem::path folder = log.m_folder.empty() ? std::filesystem::current_path(ec) : log.m_folder;
        // A link, FIFO or folder at the name is refused (never followed, never waited on).
        if (!log.m_file.Open(folder / "TmpRegLoad.log", platform::TWriteMode::AppendLog)) {
            platform::ReportWriteFailure(log.m_file.Error());
            return;   // the line is lost; the next one tries again
        }
    }
    TChessboard board{};
    if (item.m_pBoard) std::memcpy(board.m_board, item.m_pBoard, 64);
    std::string sLine;
    if (log.m_nLines == 0) sLine = "nMovesMate/Doubtful,nMovesNoMate/NotDoubtful,Heuristics,HeurParams,FEN\n";
    sLine += std::to_string(std::int16_t(item.m_nMate)) + ',' + std::to_string(std::int16_t(item.m_nNoMate)) + ',' +
             std::to_string(std::int32_t(std::uint32_t(std::uint64_t(item.m_nKey)))) + ',' +
             std::to_string(std::int32_t(std::uint32_t(std::uint64_t(item.m_nKey) >> 32))) + ',' +
             GetFENString(board, true) + '\n';
    // One write per line keeps it whole among other appenders; a failed write is said once and
    // the file given up (the next line opens it again).
    if (!log.m_file.Write(sLine)) {
        platform::ReportWriteFailure(log.m_file.Error());
        log.m_file = platform::TFileWriter();
        return;
    }
    // Kept open between lines; closed now and then so that the file is whole on disk.
    if ((++log.m_nLines & 0xFFFF) == 0 && !log.m_file.Close()) platform::ReportWriteFailure(log.m_file.Error());
}

void WriteTmpRegLoadUnpacked(std::span<const std::uint8_t> spRecords) {
    std::filesystem::path folder;
    {
        TTmpRegLoadLog& log = LoadLog();
        const std::lock_guard lock(log.m_mutex);
        folder = log.m_folder;
    }
    std::error_code ec;
    if (folder.empty()) folder = std::filesystem::current_path(ec);
    std::string sError;
    (void)WriteUnpackedLoadData(folder, spRecords, sError);   // a log: the load goes on without it
}

std::optional<int> ReadSaveSizeMB(const std::wstring& sField) {
    std::size_t i = 0;
    const std::wstring s = sField.substr(0, 1022);
    while (i < s.size() && std::iswspace(s[i])) ++i;
    long long n = 0;
    bool bDigits = false;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
        n = std::min<long long>(n * 10 + (s[i] - L'0'), 0x7FFFFFFF);
        bDigits = true;
    }
    if (!bDigits || n <= 0) return std::nullopt;
    return int(n);
}

}  // namespace tarnwick::ui
