// TChessboardRegister<bool>: the base of every register, and on its own the solved-problems
// database of one root position (results kept on disk in a .cspdb file, the last found
// solution in a .cpdb file).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locks.h"
#include "registers/temporary/register_budget.h"
#include "registers/temporary/register_item.h"

namespace tarnwick {

class TAggregatedTemporaryChessboardRegister;

inline constexpr std::uint16_t kRegisterMarker991 = 991;  // written in every record, never tested

// The 64-byte key board of the database maps, ordered by IsChessboardLess.
struct TChessboardRegisterItem {
    TBoard64 m_board{};
    friend bool operator<(const TChessboardRegisterItem& a, const TChessboardRegisterItem& b) noexcept {
        return IsChessboardLess(a.m_board.data(), b.m_board.data());
    }
};

// TSubproblemRegisterInfo<bool>, 12 bytes: the tail of a .cspdb record.
// offset  size  field
//      0     2  m_nMoves   move count n
//      2     2  m_n991     991
//      4     4  m_nParam   parameter (0 when none is given)
//      8     1  m_bResult
//      9     3  (zero)
template <typename TResult>
struct TSubproblemRegisterInfo {
    std::uint16_t m_nMoves = 0;
    std::uint16_t m_n991 = kRegisterMarker991;
    std::uint32_t m_nParam = 0;
    TResult m_bResult{};
};
static_assert(sizeof(TSubproblemRegisterInfo<bool>) == 12);

// The 48-byte header of the .cpdb file (the last found solution), little-endian.
// offset  size  field
//      0     2  plies of the root position when recorded
//      2     1  1 when the key-move part was recorded
//      3     1  0
//      4     4  key-move part: local date yyyymmdd
//      8     4  key-move part: local time hhmmss
//     12     4  key-move part: solving time in ms
//     16     4  991
//     20     4  1 when a key move follows
//     24     3  key move: from, to, promotion kind (low 5 bits)
//     27     1  0
//     28     4  moves part: local date
//     32     4  moves part: local time
//     36     4  moves part: solving time in ms
//     40     4  991
//     44     4  count of moves that follow (signed)
using TFoundSolutionHeader = std::array<std::uint8_t, 48>;

enum class TUiLanguage : std::uint8_t { Polish, English, Ukrainian, Count };

template <typename TResult>
class TChessboardRegister;

template <>
class TChessboardRegister<bool> {
public:
    using TInnerMap = std::map<TChessboardRegisterItem, TSubproblemRegisterInfo<bool>>;
    using TEntries = std::map<std::uint16_t, TInnerMap>;

    TChessboardRegister();
    TChessboardRegister(const TChessboardRegister&) = delete;
    TChessboardRegister& operator=(const TChessboardRegister&) = delete;
    virtual ~TChessboardRegister() = default;

    // Results held, doubtful results held, and the removal of doubtful results nobody keeps.
    [[nodiscard]] virtual std::uint32_t ElementsIn() const noexcept { return m_nElements.load(); }
    [[nodiscard]] virtual std::uint32_t DoubtfulElementsIn() const noexcept { return m_nDoubtfulElements.load(); }
    virtual std::uint32_t RemoveDoubtful() { return 0; }

    // The budget from physical memory and TempRegMemoryLimitMB (called by the constructor;
    // again when the ratio option changes).
    void SetRegisterSizeLimit();
    void SetRegisterSizeLimit(std::uint64_t nPhysicalBytes, std::uint32_t nLimitMB);
    [[nodiscard]] std::uint32_t MaxElements() const noexcept { return m_nMaxElements.load(std::memory_order_relaxed); }
    [[nodiscard]] std::uint64_t MemoryBudget() const noexcept { return m_nMemoryBudget.load(std::memory_order_relaxed); }
    [[nodiscard]] std::uint64_t UsableMemory() const noexcept { return m_nUsableMemory.load(std::memory_order_relaxed); }

    [[nodiscard]] bool StoresShortResults() const noexcept { return m_bStoreShortResults.load(std::memory_order_relaxed); }
    void SetStoreShortResults(bool b) noexcept { m_bStoreShortResults.store(b, std::memory_order_relaxed); }
    [[nodiscard]] TAggregatedTemporaryChessboardRegister* Owner() const noexcept { return m_pOwner; }

    // ---- The solved-problems database of one root position -------------------------------
    // Binds the register to the board: nothing when it is the board already; otherwise the
    // board is taken, the entries cleared, and (unless bDeferLoad, or for a temporary register)
    // both files are named under the database folder and loaded.
    void SetPosition(TBoardBytes board, bool bDeferLoad);
    // The folder of the database files ("SolvedProblemsDB" in the working directory unless set).
    static void SetDatabaseFolder(std::filesystem::path folder);
    [[nodiscard]] static std::filesystem::path DatabaseFolder();
    // Names the two files directly (tests and callers that keep them elsewhere).
    void SetFileNames(std::filesystem::path solvedFile, std::filesystem::path foundSolutionFile);
    [[nodiscard]] const std::filesystem::path& SolvedFile() const noexcept { return m_strSolvedFile; }
    [[nodiscard]] const std::filesystem::path& FoundSolutionFile() const noexcept { return m_strFoundSolutionFile; }

    // Empties the entries and the key-move flag and the moves; returns the old element count.
    std::uint32_t Clear();
    // Empties the results only; the found solution (key move and moves) stays as it is.
    void ClearResults();
    // 1 or 0 from the first entry (ascending n, odd keys) that answers for n; 254 none.
    [[nodiscard]] std::uint8_t Find(std::uint16_t n, TBoardBytes board) const;
    // The same over even keys (Black to move); *pParam gets the entry's parameter.
    [[nodiscard]] std::uint8_t FindDefence(std::uint16_t n, TBoardBytes board, std::uint32_t* pParam = nullptr) const;
    // Odd n: White mates within n (true) or not (false). Throws the incoherence text when the
    // database already answers the opposite. With bSave the file is rewritten at once.
    void Insert(std::uint16_t n, TBoardBytes board, bool bResult, const std::uint32_t* pParam, bool bSave);
    // Even n: Black holds out n plies (true) or is mated within n (false).
    void InsertDefence(std::uint16_t n, TBoardBytes board, bool bResult, const std::uint32_t* pParam, bool bSave);

    // Loads the .cspdb file into the (cleared) entries. False when missing or refused; a
    // refused file (not a regular file, cut inside a record, a failed check, a record the
    // program never writes or one that contradicts another) leaves the entries empty and
    // SolvedFileProblem() says why. Never throws.
    bool LoadSolvedProblemsDB();
    // Writes every entry (no cap) and the check record to a temporary file that then replaces
    // the file; the old file is kept as ".BAK". False with the cause in LastWriteError().
    bool SaveSolvedProblemsDB();
    // The same for the .cpdb file (FoundSolutionFileProblem() says why a file was refused).
    bool LoadFoundSolution();
    bool SaveFoundSolution();
    // Why the last load refused the file (empty: read, or there was none), and whether it
    // carried a check (files of older versions do not).
    [[nodiscard]] const std::string& SolvedFileProblem() const noexcept { return m_sSolvedFileProblem; }
    [[nodiscard]] const std::string& FoundSolutionFileProblem() const noexcept { return m_sFoundSolutionFileProblem; }
    [[nodiscard]] bool SolvedFileChecked() const noexcept { return m_bSolvedFileChecked; }
    [[nodiscard]] bool FoundSolutionFileChecked() const noexcept { return m_bFoundSolutionFileChecked; }
    // What the last save said besides its result: a backup name held by something that is no
    // regular file (the file was then written without a backup). Empty otherwise.
    [[nodiscard]] const std::string& LastWriteNote() const noexcept { return m_sLastWriteNote; }
    [[nodiscard]] const std::string& LastWriteError() const noexcept { return m_sLastWriteError; }
    // The key-move part of the found solution (skipped when the key move equals the stored one).
    void RecordKeyMove(const std::uint8_t* pKeyMove, std::uint16_t nPlies, std::uint32_t nMs);
    // The moves part of the found solution.
    void RecordSolutionMoves(const std::vector<std::uint32_t>& aMoves, std::uint16_t nPlies, std::uint32_t nMs);

    [[nodiscard]] const TEntries& Entries() const noexcept { return m_entries; }
    [[nodiscard]] const TFoundSolutionHeader& FoundSolution() const noexcept { return m_foundSolution; }
    [[nodiscard]] const std::vector<std::uint32_t>& FoundSolutionMoves() const noexcept { return m_foundSolutionMoves; }
    [[nodiscard]] bool HasSolutionMoves() const noexcept { return m_bHasSolutionMoves; }
    [[nodiscard]] const TBoard64& Board() const noexcept { return m_board; }
    [[nodiscard]] bool IsTemporary() const noexcept { return m_bTemporary; }

    // The language of the incoherence texts (process-wide).
    static void SetLanguage(TUiLanguage eLanguage) noexcept;
    [[nodiscard]] static TUiLanguage Language() noexcept;

protected:
    void SwapBase(TChessboardRegister& other) noexcept;
    void ClearBaseForTemporary() noexcept;

    TEntries m_entries;
    TBoard64 m_board{};
    bool m_bRemoveSuperseded = true;
    bool m_bTemporary = false;
    std::atomic<bool> m_bStoreShortResults{true};
    std::string m_id;  // text of the board's identifier, empty until SetPosition
    TFoundSolutionHeader m_foundSolution{};
    std::vector<std::uint32_t> m_foundSolutionMoves;
    bool m_bHasSolutionMoves = false;
    std::filesystem::path m_strSolvedFile, m_strFoundSolutionFile;
    std::string m_sSolvedFileProblem, m_sFoundSolutionFileProblem, m_sLastWriteError, m_sLastWriteNote;
    bool m_bSolvedFileChecked = false;
    bool m_bFoundSolutionFileChecked = false;
    std::atomic<std::uint32_t> m_nElements{0};
    std::atomic<std::uint32_t> m_nDoubtfulElements{0};
    mutable CStripedRWLock m_lock;
    std::atomic<std::uint64_t> m_nMemoryBudget{0};
    std::atomic<std::uint64_t> m_nUsableMemory{0};
    std::atomic<std::uint32_t> m_nMaxElements{0};
    TAggregatedTemporaryChessboardRegister* m_pOwner = nullptr;

private:
    template <bool bDefence>
    void InsertImpl(std::uint16_t n, TBoardBytes board, bool bResult, const std::uint32_t* pParam, bool bSave);
    template <bool bDefence>
    [[nodiscard]] std::uint8_t FindImpl(std::uint16_t n, TBoardBytes board, std::uint32_t* pParam) const;
};

// An exclusive lock of a database folder for one read-merge-write of a problem's files, so that
// processes recording into one folder at once lose no record. It is a lock of the folder itself
// (no file is added to it), taken by every writer of the folder; it waits at most nWaitMs.
class TDatabaseWriteLock {
public:
    explicit TDatabaseWriteLock(const std::filesystem::path& folder, int nWaitMs = 30000);
    ~TDatabaseWriteLock();
    TDatabaseWriteLock(const TDatabaseWriteLock&) = delete;
    TDatabaseWriteLock& operator=(const TDatabaseWriteLock&) = delete;
    [[nodiscard]] bool Held() const noexcept { return m_fd >= 0; }
    [[nodiscard]] const std::string& Error() const noexcept { return m_sError; }

private:
    int m_fd = -1;
    std::string m_sError;
};

// A copy of a refused database file under a name of its own ("<name>.refused", then
// "<name>.refused-2", ...) that no routine write replaces; nullopt (sError) when it cannot be made.
[[nodiscard]] std::optional<std::filesystem::path> KeepRefusedDatabaseFile(const std::filesystem::path& file,
                                                                           std::string& sError);
// What a write of a database file does with the file there that a read refused (sProblem: why),
// said as the user reads it: a regular file is first copied (KeepRefusedDatabaseFile) and written
// anew, "<file> was refused (<why>): it is written anew, the refused file kept as <copy>";
// anything else at the name (a FIFO, a device, a folder, a link) is never written over, "<file> was
// refused (<why>): nothing is written over it", and bWrite is cleared. Empty when sProblem is.
[[nodiscard]] std::string RefusedDatabaseFileNote(const std::filesystem::path& file, const std::string& sProblem,
                                                  bool& bWrite);

// The database file names of a board: "<T>.<C>.cspdb" and ".cpdb", T the identifier text
// (6 bits a character) and C the case bits of its letters (5 bits a character), so names stay
// distinct where file names ignore case.
[[nodiscard]] std::string DatabaseFileStem(std::string_view sIdText);
// The identifier text of a board (empty when the board holds a code the identifier cannot pack).
[[nodiscard]] std::string BoardIdText(const std::uint8_t* pBoard);

}  // namespace tarnwick
