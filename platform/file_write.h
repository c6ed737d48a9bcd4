#pragma once
// Opening a file for writing: the one way every writer of the program takes (logs, the lock, the
// autosave, the second instance's file, temporaries, failure lists).
//
// A name the program gives a file itself is never a way into another file: a symbolic link at the
// name is refused (not followed), a FIFO or device is refused by what it is without waiting for a
// reader, and a temporary file is created only where nothing of its name exists. New files get
// the mode given, less the process's umask. Every failure carries a text that names the file and
// gives the system's reason: "Cannot write <file>: <reason>".

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::platform {

enum class TWriteMode : std::uint8_t {
    // Created when missing, written at its end. Each Write (or each flush of the buffer) is one
    // write call, so lines another process appends meanwhile never land inside one of ours.
    AppendLog,
    // Created here and now: a name that holds anything already (a file, a link, a folder) is refused.
    CreateTemporary,
    // A regular file emptied, or created when missing.
    Truncate,
    // Created when missing and left as it is, open for reading too: a file that only holds a lock
    // (a record lock of either kind needs both).
    Lock,
};

// "Cannot write <file>: <reason>".
[[nodiscard]] std::string WriteFailureText(const std::filesystem::path& path, std::string_view sReason);

class TFileWriter {
public:
    TFileWriter() = default;
    ~TFileWriter();
    TFileWriter(TFileWriter&& other) noexcept;
    TFileWriter& operator=(TFileWriter&& other) noexcept;
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    // False with Error() set when the file cannot be opened as asked.
    bool Open(const std::filesystem::path& path, TWriteMode eMode);
    // Writes all of sText (through the buffer, when one is set). False with Error() set on the
    // first failure; once failed, every later write is refused at once.
    bool Write(std::string_view sText);
    // With a buffer, writes go out when it holds nBytes or more, up to its last line feed, so
    // that a buffered log still only ever appends whole lines. 0: every Write goes out at once.
    void SetBuffer(std::size_t nBytes) { m_nBufferLimit = nBytes; }
    // Writes out what the buffer holds and closes. False with Error() set when anything written
    // since Open failed (a failure of an earlier write is reported here again).
    bool Close();

    // Takes the open file for this writer until it is closed (an advisory lock other writers that
    // take it too respect): false when another writer has it, so that a log of one run is never a
    // mix of two runs' lines.
    [[nodiscard]] bool TakeForThisRun() noexcept;

    [[nodiscard]] bool IsOpen() const noexcept { return m_fd >= 0; }
    [[nodiscard]] bool Failed() const noexcept { return !m_sError.empty(); }
    // The first failure, "Cannot write <file>: <reason>"; empty when none.
    [[nodiscard]] const std::string& Error() const noexcept { return m_sError; }

private:
    // Writes out what the buffer holds.
    bool Flush();
    bool WriteOut(std::string_view sBytes);
    bool Fail(std::string_view sReason);
    void CloseQuietly() noexcept;

    std::filesystem::path m_path;
    std::string m_sError;
    std::string m_sBuffer;
    std::size_t m_nBufferLimit = 0;
    int m_fd = -1;
};

// Opens path as TWriteMode says, returning the descriptor (the caller closes it), or -1 with
// "Cannot write <file>: <reason>" in sError and errno at the cause (ELOOP: a link, EEXIST: a
// temporary's name taken, EISDIR: a folder, ENXIO: a FIFO, device or socket). For writers that
// keep their own descriptor.
[[nodiscard]] int OpenFileForWriting(const std::filesystem::path& path, TWriteMode eMode, std::string& sError,
                                     mode_t nMode = 0666);

// The same as a stream for writers of binary files (the caller closes it with fclose); null with
// errno set, for callers that word their own messages.
[[nodiscard]] std::FILE* OpenFileStream(const std::filesystem::path& path, TWriteMode eMode);

// Removes what a crashed run of this program may have left under one of its own temporary names
// (a file, or a link itself, never what it names; never a folder), so that CreateTemporary can
// make the file afresh. True when nothing is left at the name.
bool RemoveLeftoverTemporary(const std::filesystem::path& path);

// Appends sText to the file as one write (a line, or several whole lines) and closes it again:
// for logs written now and then. False with the failure text in sError.
bool AppendToLog(const std::filesystem::path& path, std::string_view sText, std::string& sError);

// Where the failures of the files the program writes on its own (logs, the lock, temporaries it
// can do without) are said: each text once in the process's life, so a log that cannot be written
// is said when it first fails, not at every line. With a hook installed (the driver: standard
// error) the text goes to it at once; without one the texts wait for TakeWriteFailures (the
// window takes them to its status line). Thread-safe; the hook runs on the thread that failed.
void SetWriteFailureHook(std::function<void(const std::string&)> fnSay);
void ReportWriteFailure(const std::string& sText);
[[nodiscard]] std::vector<std::string> TakeWriteFailures();
// Forgets which texts were said (tests).
void ForgetReportedWriteFailures();

// A folder of this user's own for files other users must not touch or foresee (the single-
// instance lock): $XDG_RUNTIME_DIR when it is a folder of this user that no one else may write,
// else "<home>/.cache/tarnwick" (made with mode 0700 when missing, refused when it is a link, is
// another user's or others may write to it). Empty with the reason in sError when neither will do.
[[nodiscard]] std::filesystem::path PrivateRuntimeFolder(std::string& sError);

}  // namespace tarnwick::platform
