#include "registers/temporary/tmpreg_load_log.h"

#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "core/fen.h"
#include "platform/file_write.h"
#include "registers/temporary/tmpreg_file.h"

namespace tarnwick {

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

}  // namespace tarnwick
