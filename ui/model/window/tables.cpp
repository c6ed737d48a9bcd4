// TWindowModel: the endgame tables of the window's runs and the table commands (verify,
// status on disk, generate), run on a worker thread while the window stays live.
#include "ui/model/window_model.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include "platform/log.h"
#include "platform/system_info.h"
#include "platform/threads.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "solving/table_generation.h"
#include "solving/table_use.h"
#include "solving/user_moves.h"
#include "tables/custom_generator.h"
#include "tables/custom_type.h"
#include "tables/generator.h"
#include "tables/pos_type.h"
#include "tables/table_files.h"
#include "ui/model/table_check.h"
#include "ui/model/tables_on_disk.h"
#include "ui/model/window/internal.h"

namespace tarnwick::ui {

// ---- precalculated data ------------------------------------------------------------------------

std::optional<std::string> TWindowModel::ShownPosType() const {
    if (!m_bHasPosition) return std::nullopt;
    TChessboard b = PlainCopy(m_line.Shown());
    if (!b.UpdateFromBoard(false)) return std::nullopt;
    return tables::PosTypeFromKey(tables::GetPosTypeKey(b));
}

std::size_t TWindowModel::SyncTableUse(const TChessProblem& problem) {
    if (!TablesWantedFor(problem)) {
        // (the tables of runs going on stay theirs)
        if (!IsAnyRunGoing()) DropTableUse();
        m_nextTableFolders.reset();
        return 0;
    }
    const tables::TTableFolders folders = TableFolders();
    // The problem's own memory limit, when it has one, instead of the options' share.
    const std::size_t n = UseTablesForRun(problem, folders);
    m_bUsesTables = true;
    m_nextTableFolders = folders;
    return n;
}

void TWindowModel::DropTableUse() {
    if (!m_bUsesTables) return;
    m_bUsesTables = false;
    DropTablesOfRuns();
}

tables::TTableFolders TWindowModel::TableFolders() const {
    if (m_tableFolders) return *m_tableFolders;
    std::error_code ec;
    return tables::TTableFolders{std::filesystem::current_path(ec), std::filesystem::path(Options().m_sPrecalcPath)};
}

void TWindowModel::RunInBackground(const std::function<void()>& fnWork) {
    std::atomic<bool> bDone{false};
    std::thread worker([&] {
        try {
            fnWork();
        } catch (...) {
            // The job reports its own failures; nothing may escape its thread.
        }
        bDone.store(true, std::memory_order_release);
    });
    // The window stays live (Stop included) while the job runs; its commands wait. A table job's
    // status line follows the job five times a second.
    std::uint64_t nLastPaint = 0;
    const auto fnTick = [&] {
        const std::uint64_t nNow = platform::GetTickCount64();
        if (m_bTableJob && nNow - nLastPaint >= 200) {
            nLastPaint = nNow;
            std::lock_guard lock(m_mxTableStatus);
            if (m_sTableStatus != m_sStatus) SetStatus(m_sTableStatus);
        }
    };
    if (m_pView) {
        m_pView->PumpUntil(bDone, fnTick);
    } else {
        while (!bDone.load(std::memory_order_acquire)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            fnTick();
        }
    }
    worker.join();
}

bool TWindowModel::RunTableJob(const std::function<void(const std::atomic<bool>& bStop)>& fnWork) {
    if (m_bTableJob || m_bSearchRunning || IsAnyRunGoing()) return false;
    // The job may rewrite or add tables: the runs take the set afresh afterwards.
    for (auto& [nId, pRun] : m_runs) pRun->m_run.Join();
    DropTableUse();
    m_bTableJob = true;
    m_bTableStop = false;
    m_bTablePause = false;
    {
        std::lock_guard lock(m_mxTableStatus);
        m_sTableStatus = Text(TText::TableJobRunning);
    }
    SetStatus(Text(TText::TableJobRunning));
    UpdateMenuState();
    RunInBackground([&] { fnWork(m_bTableStop); });
    m_bTableJob = false;
    UpdateMenuState();
    Repaint();
    return true;
}

bool TWindowModel::RunTableCheck(const std::string& sType, bool bPartial, bool bAutomatic, bool& bStopped) {
    bStopped = false;
    TTableCheckSettings settings;
    settings.m_sPosType = sType;
    settings.m_bPartial = bPartial;
    std::error_code ec;
    settings.m_failureFolder = m_failureFolder.empty() ? std::filesystem::current_path(ec) : m_failureFolder;
    settings.m_nThreads = std::max<std::uint32_t>(1, platform::GetLogicalProcessorCount());
    settings.m_nRepair = 0;
    const tables::TTableFolders folders = TableFolders();
    // The two settings that slow the check down: kept, off for this run, or the run given up.
    const std::optional<TTableCheckMemory> memory = AskTableCheckMemory(
        Options().m_nUseDataPackedForRandomAccess, Options().m_bGlobalRegisterForceDiskAccess, bAutomatic);
    if (!memory) {
        SetStatus(Text(TText::Cancelled));
        return false;
    }
    if (!bAutomatic && !folders.m_additional.empty()) {
        const std::wstring sPath = folders.m_additional.wstring();
        const std::wstring sText = SelectLangText(L"Włączona jest dodatkowa PrecalcPath = " + sPath + L"\nCzy chcesz kontynuować?",
                                                  L"There is an additional PrecalcPath = " + sPath + L"\nDo you want to continue?",
                                                  L"Існує додатковий PrecalcPath = " + sPath + L"\nПродовжити?");
        if (platform::AskUser(sText, Text(TText::Question), TPromptButtons::YesNo, TPromptIcon::Question) != TPromptAnswer::Yes)
            return false;
    }
    if (!bAutomatic) {
        const TPromptAnswer eRepair = Ask(TText::RepairQuestion, TText::Question, TPromptButtons::YesNoCancel, TPromptIcon::Question);
        settings.m_nRepair = eRepair == TPromptAnswer::Yes ? 1 : eRepair == TPromptAnswer::No ? 0 : -1;
        const std::filesystem::path first = settings.m_failureFolder / FailureFileName(sType, false);
        if (std::filesystem::exists(first, ec) && std::filesystem::file_size(first, ec) > 0 && !ec) {
            wchar_t sz[512];
            std::swprintf(sz, 512, Text(TText::SecondPassQuestion).c_str(), first.filename().wstring().c_str());
            settings.m_bSecondPass = platform::AskUser(sz, Text(TText::Question), TPromptButtons::YesNo,
                                                       TPromptIcon::None) == TPromptAnswer::Yes;
        }
        // Asked on the job's thread: the window shows the question on its own thread.
        settings.m_fnAskRepair = [] {
            return platform::AskUser(Text(TText::TryFixQuestion), Text(TText::Question), TPromptButtons::YesNo,
                                     TPromptIcon::Question) == TPromptAnswer::Yes;
        };
    }
    if (bPartial && !bAutomatic)
        settings.m_fnLongestMate = [](int nMoves) {
            platform::AskUser(Text(TText::MaxMatePartial) + std::to_wstring(nMoves), Text(TText::Information),
                              TPromptButtons::Ok, TPromptIcon::Information);
        };
    settings.m_fnProgress = [this, sType](std::uint64_t nDone, std::uint64_t nFaults, std::uint64_t nFixable, std::uint64_t nFixed) {
        std::wstring sProgress = TableCheckProgressText(sType, nDone, nFaults, nFixable, nFixed);
        std::lock_guard lock(m_mxTableStatus);
        m_sTableStatus = std::move(sProgress);
    };
    TTableCheckResult result;
    RunTableJob([&](const std::atomic<bool>& bStop) {
        settings.m_pbStop = &bStop;
        tables::TGlobalRegisterMap map(folders);
        // The check's own budget: nine tenths of the machine's memory.
        map.SetMemoryBudget(std::uint64_t(double(platform::GetTotalPhysicalMemory()) * 0.9), memory->m_bForceDisk,
                            memory->m_nUseDataPacked);
        result = CheckAndRepairTable(map, settings);
    });
    bStopped = result.m_bStopped;
    m_nLastVerificationFaults = result.m_nFaults;
    if (!result.m_bRan && !result.m_bStopped) {
        if (!bAutomatic) Inform(Text(TText::CheckFailedReason) + Widen(result.m_sError));
        SetStatus(Text(TText::Cancelled));
        return false;
    }
    if (result.m_bStopped) {
        if (!bAutomatic)
            (void)platform::AskUser(Text(TText::CheckFailedReason) + L"Cancelled by user", Text(TText::Error),
                                    TPromptButtons::Ok, TPromptIcon::Information);
        SetStatus(Text(TText::Cancelled));
        return false;
    }
    wchar_t sz[200];
    std::swprintf(sz, 200, Text(TText::VerificationComplete).c_str(), (unsigned long long)result.m_nFaults,
                  (unsigned long long)result.m_nFixable, (unsigned long long)result.m_nFixed);
    std::wstring sStatus = sz;
    if (bPartial) sStatus += L"; " + Text(TText::MaxMatePartial) + std::to_wstring(result.m_nLimit > 0 ? result.m_nLimit / 2 + 1 : 0);
    SetStatus(sStatus);
    if (!bAutomatic && !result.m_sNote.empty()) Inform(Widen(result.m_sNote));
    return true;
}

bool TWindowModel::VerifyShownTable(bool bPartial) {
    if (IsSolvingCurrentProblem() || IsAnyRunGoing() || m_bTableJob) return false;
    const std::optional<std::string> sType = ShownPosType();
    if (!sType) {
        Inform(Text(TText::NoTablesOfType));
        return false;
    }
    bool bStopped = false;
    return RunTableCheck(*sType, bPartial, false, bStopped);
}

bool TWindowModel::ShowTablesOnDisk(bool bResume) {
    if (IsAnyRunGoing() || m_bTableJob) return false;
    bool bVerify = true;
    std::optional<std::string> sFrom;
    if (bResume) {
        sFrom = ShownPosType();
        if (!sFrom) sFrom = std::string();   // no type: nothing is verified
    } else {
        bVerify = Ask(TText::TablesVerifyQuestion, TText::Question, TPromptButtons::YesNo, TPromptIcon::Question) ==
                  TPromptAnswer::Yes;
    }
    const tables::TTableFolders folders = TableFolders();
    std::set<std::string> setFound;
    for (const tables::TTableListing& t : tables::ListPrecalculatedData(folders)) setFound.insert(t.m_sPosType);
    TDiskStatusCalls calls;
    calls.m_fnHasTable = [&](const std::string& s) {
        const auto oType = tables::CanonicalPosType(s);
        return oType && setFound.count(*oType) != 0;
    };
    calls.m_fnVerify = [&](const std::string& s) {
        const std::string sType = *tables::CanonicalPosType(s);
        platform::WriteLog(VerificationStartLogLine(sType));
        bool bStopped = false;
        m_nLastVerificationFaults = 0;
        // The material verified is shown on the board meanwhile; the problem's own position is
        // not touched and comes back afterwards.
        m_oTableWalkBoard = MaterialTestBoard(sType);
        Repaint();
        (void)RunTableCheck(sType, false, true, bStopped);
        m_oTableWalkBoard.reset();
        Repaint();
        platform::WriteLog(VerificationEndLogLine(sType, m_nLastVerificationFaults, bStopped));
        return !bStopped;
    };
    calls.m_fnShowMissing = [](const std::wstring& sText, bool bQuestion) {
        // A plain list: no icon, whether it asks or only informs.
        return platform::AskUser(sText, Text(TText::Information), bQuestion ? TPromptButtons::YesNo : TPromptButtons::Ok,
                                 TPromptIcon::None) == TPromptAnswer::Yes;
    };
    WalkTablesOnDisk(bVerify, sFrom, GetLanguageIndex(), calls);
    return true;
}

std::uint32_t TWindowModel::TableGenerationThreads() const {
    // One engine thread says nothing about the machine: the generation then takes one worker per
    // physical core, as the command line does. Another count is taken over every level,
    // threads^levels, at most one worker per core.
    if (m_nFirstMoveThreads <= 1) return TableGeneratorThreads(0);
    const std::uint64_t nCores = std::max<std::uint32_t>(platform::GetPhysicalCoreCount(), 1);
    const std::uint64_t nThreads = std::uint64_t(m_nFirstMoveThreads);
    std::uint64_t n = nThreads;
    for (int i = 1; i < int(Options().m_nMultithreadingLevels) && n < nCores; ++i) n *= nThreads;
    return TableGeneratorThreads(std::uint32_t(std::min(n, nCores)));
}

namespace {

std::wstring FailureText() { return SelectLangText(L"Niepowodzenie", L"Failure", L"Невдача"); }

// Yes/No/Cancel about a setting that slows a generation down: No cancels the run, Cancel turns
// the setting off for the run alone.
enum class TSettingAnswer { Keep, Off, Cancel };
TSettingAnswer AskAboutSetting(const std::wstring& sPolish, const std::wstring& sEnglish) {
    const TPromptAnswer e = platform::AskUser(SelectLangText(sPolish, sEnglish, sEnglish), Text(TText::Question),
                                              TPromptButtons::YesNoCancel, TPromptIcon::Question);
    return e == TPromptAnswer::No ? TSettingAnswer::Cancel : e == TPromptAnswer::Cancel ? TSettingAnswer::Off
                                                                                        : TSettingAnswer::Keep;
}

// The continuation question of a run that saved its levels up to #n: Yes goes on after them, No
// starts the type over, Cancel leaves it alone.
std::optional<tables::TContinuation> AskContinuation(int nSaved) {
    const std::wstring sN = std::to_wstring(nSaved);
    const std::wstring sText = SelectLangText(
        L"Plik już istnieje i zawiera maksymalnie #" + sN +
            L".\nAby kontynuować wypełnianie danych od następnego poziomu, wybierz 'Tak' lub, aby wypełniać zawartość od bieżącego #n wybierz 'Nie'.",
        L"File already exists and contains up to #" + sN +
            L".\nTo continue filling in the data from the next level, select 'Yes' or to fill in the contents from the current #n select 'No'.",
        L"Файл уже існує і містить до #" + sN +
            L".\nЩоб продовжити заповнення даних з наступного рівня, виберіть «Так» або для заповнення вмісту з поточного #n виберіть «Ні».");
    const TPromptAnswer e = platform::AskUser(sText, Text(TText::Question), TPromptButtons::YesNoCancel, TPromptIcon::Question);
    if (e == TPromptAnswer::Cancel) return std::nullopt;
    return e == TPromptAnswer::No ? tables::TContinuation::Restart : tables::TContinuation::Resume;
}

// A custom table's data file that has no manifest: the largest mate an unfinished run saved in
// it (0: none yet); empty when there is no such file.
std::optional<int> UnfinishedCustomLevel(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::exists(tables::ManifestPathOf(path), ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    int n = 0;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
        if (const auto c = std::uint8_t(*it); c != 0xFF) n = std::max<int>(n, c);
    return n;
}

// The custom type with its free Black pawns unconfined ("p" for "p(d7)"): every move of theirs
// analysed, captures included.
std::optional<tables::TCustomType> WithUnconfinedPawns(const tables::TCustomType& type, std::string& sError) {
    const std::string& s = type.PosType();
    const std::size_t nPlus = std::min(s.find('+'), s.size());
    std::string sFree;
    for (std::size_t i = 0; i < nPlus; ++i) {
        if (s[i] == '(') {
            i = s.find(')', i);
            if (i == std::string::npos) break;
            continue;
        }
        sFree += s[i];
    }
    return tables::TCustomType::Parse(sFree + s.substr(nPlus), sError);
}

}  // namespace

bool TWindowModel::GenerateShownTables() {
    if (IsSolvingCurrentProblem() || IsAnyRunGoing() || m_bTableJob) return false;
    if (!m_bHasPosition) {
        Inform(Text(TText::TablesMenRefused));
        return false;
    }
    const TChessboard shown = PlainCopy(m_line.Shown());
    int nPromotionPawns = 0;
    for (int nSq = 0; nSq < 64; ++nSq)
        if ((shown.m_board[nSq] == WHITE_PAWN && nSq >= 56) || (shown.m_board[nSq] == BLACK_PAWN && nSq < 8)) ++nPromotionPawns;
    if (nPromotionPawns > 1) {
        Inform(Text(TText::TablesPromotionPawnsRefused));
        SetStatus(FailureText());
        return false;
    }
    // A pawn on its first or last rank: a board fault is named; a single pawn on its promotion
    // square is a position no table is made for.
    if (tables::HasPawnOnEdgeRank(shown.m_board)) {
        const std::string sFault = tables::PromotionPawnBoardFault(shown.m_board);
        if (!sFault.empty()) Inform(Widen(sFault));
        SetStatus(FailureText());
        return false;
    }
    const std::optional<std::string> sType = ShownPosType();
    std::optional<tables::TCustomType> oCustom;
    if (!sType) {
        // More men than the plain tables hold: a type of fixed men and a few free ones.
        std::string sError;
        const int nMen = std::popcount(SquaresWithColour(shown.m_board, FIG_WHITE) | SquaresWithColour(shown.m_board, FIG_BLACK));
        if (nMen > int(tables::kMostTableMen) + 2) oCustom = tables::TCustomType::FromBoard(shown.m_board, sError);
        if (!oCustom) {
            Inform(Text(TText::TablesMenRefused));
            return false;
        }
    }
    // The settings that slow a generation down, each kept, turned off for the run, or the run
    // cancelled.
    std::uint8_t nUseDataPacked = Options().m_nUseDataPackedForRandomAccess;
    bool bForceDisk = Options().m_bGlobalRegisterForceDiskAccess;
    if (nUseDataPacked != 0) {
        const TSettingAnswer e = AskAboutSetting(
            kUseDataPackedQuestionPl, kUseDataPackedQuestionEn);
        if (e == TSettingAnswer::Cancel) {
            SetStatus(Text(TText::Cancelled));
            return false;
        }
        if (e == TSettingAnswer::Off) nUseDataPacked = 0;
    }
    if (bForceDisk) {
        const TSettingAnswer e = AskAboutSetting(
            L"Włączona jest opcja używania danych z dysku (ini: GlobalRegisterForceDiskAccess), która znacznie spowalnia generowanie danych.\nCzy chcesz kontynuować?\n\nWybierz ANULUJ, aby kontynuować ze zmienioną wartością parametru (aby ładować dane do pamięci)",
            L"There is an option on to use data from disk (ini: GlobalRegisterForceDiskAccess) that significatly slows down data generation.\nDo you want to continue?\n\nSelect CANCEL to continue with adjusted value of the parameter (to load data into memory)");
        if (e == TSettingAnswer::Cancel) {
            SetStatus(Text(TText::Cancelled));
            return false;
        }
        if (e == TSettingAnswer::Off) bForceDisk = false;
    }
    const tables::TTableFolders folders = TableFolders();
    if (!folders.m_additional.empty()) {
        const std::wstring sPath = folders.m_additional.wstring();
        const std::wstring sText = SelectLangText(L"Włączona jest dodatkowa PrecalcPath = " + sPath + L"\nCzy chcesz kontynuować?",
                                                  L"There is an additional PrecalcPath = " + sPath + L"\nDo you want to continue?",
                                                  L"Існує додатковий PrecalcPath = " + sPath + L"\nПродовжити?");
        if (platform::AskUser(sText, Text(TText::Question), TPromptButtons::YesNo, TPromptIcon::Question) != TPromptAnswer::Yes) {
            SetStatus(Text(TText::Cancelled));
            return false;
        }
    }
    tables::TContinuation eContinuation = tables::TContinuation::Resume;
    if (oCustom) {
        const bool bFreeBlackPawn = std::any_of(oCustom->FreeMen().begin(), oCustom->FreeMen().end(),
                                                [](const tables::TCustomType::TFreeMan& m) { return m.m_cLetter == 'p'; });
        if (bFreeBlackPawn &&
            platform::AskUser(SelectLangText(L"Czy użyć krótkiej analizy dla niezablokowanych czarnych pionków?",
                                             L"Should short analysis for unblocked black pawns be used?",
                                             L"Should short analysis for unblocked black pawns be used?"),
                              Text(TText::Question), TPromptButtons::YesNo, TPromptIcon::Question) != TPromptAnswer::Yes) {
            std::string sError;
            oCustom = WithUnconfinedPawns(*oCustom, sError);
            if (!oCustom) {
                Inform(Widen(sError));
                SetStatus(FailureText());
                return false;
            }
        }
        if (const auto oLevel = UnfinishedCustomLevel(tables::CustomDataFilePath(folders, oCustom->PosType()))) {
            const auto oAnswer = AskContinuation(*oLevel);
            if (!oAnswer) {
                SetStatus(Text(TText::Cancelled));
                return false;
            }
            eContinuation = *oAnswer;
        }
    } else {
        // A save that was under way when the program ended: its files are not trusted to go on.
        for (const std::string& s : tables::TypesOfRun(*sType)) {
            const tables::TRunFiles files = tables::RunFilesOf(folders, s);
            std::error_code ec;
            if (std::filesystem::is_regular_file(files.m_marker, ec)) {
                Inform(L"The following file exists: " + files.m_marker.wstring() +
                       L"\n\nThis indicates a failure during save.\nGeneration cannot be continued.");
                SetStatus(Text(TText::Cancelled));
                return false;
            }
        }
        for (const std::string& s : tables::TypesOfRun(*sType)) {
            const int nSaved = tables::SavedLevelOf(tables::RunFilesOf(folders, s));
            if (nSaved == 0) continue;
            if (nSaved > 0) {
                const auto oAnswer = AskContinuation(nSaved);
                if (!oAnswer) {
                    SetStatus(Text(TText::Cancelled));
                    return false;
                }
                eContinuation = *oAnswer;
            }
            break;
        }
    }
    tables::TGeneratorResult result;
    tables::TCustomGeneratorResult custom;
    const std::uint32_t nThreads = TableGenerationThreads();
    const std::string sShownType = oCustom ? oCustom->PosType() : *sType;
    RunTableJob([&](const std::atomic<bool>& bStop) {
        tables::TGlobalRegisterMap map(folders);
        // The generation's own budget: nine tenths of the machine's memory.
        map.SetMemoryBudget(std::uint64_t(double(platform::GetTotalPhysicalMemory()) * 0.9), bForceDisk, nUseDataPacked);
        tables::TGeneratorOptions options;
        options.m_nThreads = nThreads;
        options.m_pbStop = &bStop;
        options.m_pbPause = &m_bTablePause;
        options.m_fnProgress = [this, nLanguage = GetLanguageIndex()](const tables::TGeneratorProgress& p) {
            std::wstring s = m_bTablePause ? Text(TText::SearchPaused) : GeneratorProgressText(p, nLanguage);
            std::lock_guard lock(m_mxTableStatus);
            m_sTableStatus = std::move(s);
        };
        if (oCustom) {
            options.m_nThreads = TableGeneratorThreads(nThreads);
            tables::TGeneratorRunControl control;
            control.m_eContinuation = eContinuation;
            custom = tables::GenerateCustomType(folders, *oCustom, options, control);
            result.m_bOk = custom.m_bOk;
            result.m_bStopped = custom.m_bStopped;
            result.m_sError = custom.m_sError;
            result.m_nLongestMate = custom.m_nLongestMate;
        } else {
            result = GenerateTables(map, *sType, options, eContinuation);
        }
    });
    m_bTablePause = false;
    if (result.m_bOk) {
        SetStatus(Text(TText::GenerationDone) + Widen(sShownType + ", #" + std::to_string(int(result.m_nLongestMate))));
        Inform(SelectLangText(L"Sukces", L"Success", L"Успіх"));
        return true;
    }
    if (result.m_bStopped) {
        SetStatus(Text(TText::Cancelled));
        return false;
    }
    std::wstring sText = SelectLangText(L"Błąd generowania danych.\n", L"An error occurred during data generation.\n",
                                        L"An error occurred during data generation.\n") +
                         Widen(result.m_sError);
    // Levels saved by the failed run: offered for removal (finished tables are never touched).
    std::vector<tables::TRunFiles> vPartial;
    if (!oCustom)
        for (const std::string& s : tables::TypesOfRun(*sType)) {
            const tables::TRunFiles files = tables::RunFilesOf(folders, s);
            std::error_code ec;
            if (tables::SavedLevelOf(files) > 0 && !std::filesystem::exists(tables::ManifestPathOf(files.m_dataFile), ec))
                vPartial.push_back(files);
        }
    if (vPartial.empty()) {
        Inform(sText);
    } else if (platform::AskUser(sText + SelectLangText(L"\nCzy usunąć częściowo wygenerowany/e plik(i)?",
                                                        L"\nShould partially generated file(s) be removed from disk?",
                                                        L"\nShould partially generated file(s) be removed from disk?"),
                                 Text(TText::Question), TPromptButtons::YesNo, TPromptIcon::Question) == TPromptAnswer::Yes) {
        for (const tables::TRunFiles& files : vPartial) {
            std::error_code ec;
            for (const auto* p : {&files.m_dataFile, &files.m_valuesFile, &files.m_levelFile, &files.m_marker})
                std::filesystem::remove(*p, ec);
        }
    }
    SetStatus(FailureText());
    return false;
}

}  // namespace tarnwick::ui
