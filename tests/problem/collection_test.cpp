#include "problem/collection.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "core/chessboard.h"
#include "core/fen.h"
#include "platform/file_dialog.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "problem/read_report_text.h"
#include "problem/text_utils.h"
#include "problem/theme_tags.h"
#include "tests/problem/open_file_fixture.h"
#include "platform/path_text.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using platform::TPromptAnswer;
using platform::TPromptButtons;

std::string Placement(const TChessProblem& p) { return GetFENString(*p.m_pPosition, true); }

// A problem block of a .cp file.
std::string ProblemText(int nId, int nMoves, const std::string& sPlacement, const std::string& sDesc = "") {
    std::ostringstream s;
    s << "\n" << nId << " #" << nMoves << "\n{\n";
    if (!sDesc.empty()) s << "\tDescription: " << sDesc << "\n";
    s << "\tFEN: " << sPlacement << "\n}\n";
    return s.str();
}

// Distinct legal placements: the White king walks along the first ranks.
std::string KingsAt(int nWhiteKingSquare) {
    std::uint8_t aBoard[64] = {};
    aBoard[nWhiteKingSquare] = 0x41;
    aBoard[63] = 0x81;  // Black king h8
    std::string s;
    for (int r = 7; r >= 0; --r) {
        int nEmpty = 0;
        for (int f = 0; f < 8; ++f) {
            const std::uint8_t c = aBoard[8 * r + f];
            if (!c) {
                ++nEmpty;
                continue;
            }
            if (nEmpty) s += char('0' + nEmpty);
            nEmpty = 0;
            s += c == 0x41 ? 'K' : 'k';
        }
        if (nEmpty) s += char('0' + nEmpty);
        if (r) s += '/';
    }
    return s;
}

class CollectionTest : public test::OpenFileTest {
protected:
    static std::string Read(const std::wstring& sPath) {
        std::ifstream in(fs::path(sPath), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Open(const std::wstring& sPath) { OpenProblemFile(&sPath, false); }
    std::vector<platform::THeadlessPrompt::TRecord> Questions() { return m_pPrompt->History(); }
    std::wstring LastText() {
        const auto h = m_pPrompt->History();
        return h.empty() ? L"" : h.back().m_sText;
    }
};

// An empty file stays the open file under the window's two-kings problem, which no save writes
// into a file until it is changed.
TEST_F(CollectionTest, OpenEmptyFileGivesTheTwoKingsProblemAndStaysOpen) {
    const std::wstring sEmpty = Write("empty.cp", "UTF-8\n\n");
    Open(sEmpty);
    ProblemCollection& coll = OpenCollection();
    ASSERT_EQ(coll.Problems().size(), 1u);
    const TChessProblem* p = coll.Find(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Placement(*p), "4k3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(coll.Path(), sEmpty);
    EXPECT_TRUE(coll.IsWatching());
    EXPECT_EQ(WindowState().m_nCurrentProblem, 1);
    EXPECT_FALSE(IsCurrentProblemModified());

    // A save goes into the file, without the untouched problem and without asking for a name.
    EXPECT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    EXPECT_TRUE(platform::HeadlessFileDialog().Requests().empty());
    EXPECT_EQ(Read(sEmpty).find("4k3/8/8/8/8/8/8/4K3"), std::string::npos) << Read(sEmpty);

    // Save As asks for a name; cancelling the dialog is a cancel, not a success.
    EXPECT_EQ(SaveProblemFileAs(), TSaveResult::Cancelled);
    const auto requests = platform::HeadlessFileDialog().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].m_eKind, platform::TFileDialogKind::Save);
    EXPECT_EQ(requests[0].m_vFilters[0].first, L"CP Files (*.cp)");
    EXPECT_EQ(requests[0].m_vFilters[0].second, L"*.cp");
    EXPECT_EQ(requests[0].m_sDefaultExtension, L"cp");

    // Changed, the problem is written, here under a new name that the collection is then tied to.
    CurrentProblem()->m_sDescription = L"mine";
    const std::wstring sTarget = platform::PathWide(m_dir / "saved.cp");
    platform::HeadlessFileDialog().PushAnswer(sTarget);
    EXPECT_EQ(SaveProblemFileAs(), TSaveResult::Saved);
    EXPECT_EQ(coll.Path(), sTarget);
    EXPECT_NE(Read(sTarget).find("4k3/8/8/8/8/8/8/4K3"), std::string::npos);
    EXPECT_EQ(m_window.m_sTitle, L"Tarnwick - saved.cp");
}

// A file of which nothing reads (binary bytes, stray lines, a broken problem) opens as one without
// problems: the summary says none could be read, the window's own two kings are not counted, and
// no save writes them, in the file or under a new name, while the file's text goes back as it was.
TEST_F(CollectionTest, AFileOfWhichNothingReadsGetsNoProblemTheUserNeverMade) {
    const std::string sText = "\x88\xE3lb\xCF\n-8\n7 #2 { FEN: 8/8/8/8/8/8/8/8X }\n\x01\x02 binary\n";
    const std::wstring sPath = Write("binary.cp", sText);
    Open(sPath);
    ASSERT_EQ(OpenCollection().Problems().size(), 1u) << "the window shows its own problem";
    const std::wstring sSummary = OpenedFileSummaryText();
    EXPECT_TRUE(sSummary.starts_with(L"No problem could be read from the opened file")) << sSummary;
    EXPECT_EQ(sSummary.find(L"contains 1"), std::wstring::npos) << sSummary;
    EXPECT_EQ(FileProblemCount(), 0u);

    const std::wstring sTarget = platform::PathWide(m_dir / "saved_as.cp");
    platform::HeadlessFileDialog().PushAnswer(sTarget);
    ASSERT_EQ(SaveProblemFileAs(), TSaveResult::Saved);
    const std::string sSaved = Read(sTarget);
    EXPECT_EQ(sSaved.find("4k3/8/8/8/8/8/8/4K3"), std::string::npos) << sSaved;
    EXPECT_NE(sSaved.find("7 #2 { FEN: 8/8/8/8/8/8/8/8X }"), std::string::npos) << sSaved;
    EXPECT_NE(sSaved.find("-8"), std::string::npos) << sSaved;

    // Once the user makes it a problem of their own, it is one of the file.
    CurrentProblem()->m_sDescription = L"mine";
    ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    EXPECT_NE(Read(sTarget).find("4k3/8/8/8/8/8/8/4K3"), std::string::npos);
    EXPECT_EQ(FileProblemCount(), 1u);
}

TEST_F(CollectionTest, NewFileWritesTheTemplateButNeverReplacesAFileUnasked) {
    const std::wstring sNew = platform::PathWide(m_dir / "new.cp");
    platform::HeadlessFileDialog().PushAnswer(sNew);
    NewProblemFile();
    ASSERT_EQ(OpenCollection().Problems().size(), 1u);
    const TChessProblem* p = OpenCollection().Find(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Placement(*p), "4k3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(p->m_nPlies, 3);
    EXPECT_EQ(p->m_sDescription, L"Click here to change problem description");
    EXPECT_EQ(OpenCollection().Path(), sNew);
    EXPECT_EQ(platform::HeadlessFileDialog().Requests().back().m_eKind, platform::TFileDialogKind::Save);

    // Choosing an existing file: the user is asked, "No" leaves file and collection alone.
    const std::wstring sOld = Write("old.cp", "UTF-8\n" + ProblemText(4, 2, KingsAt(1)) + ProblemText(5, 2, KingsAt(2)));
    const std::string sOldText = Read(sOld);
    platform::HeadlessFileDialog().PushAnswer(sOld);
    m_pPrompt->Script({TPromptAnswer::No});
    NewProblemFile();
    EXPECT_TRUE(LastText().ends_with(L"already exists.\nDo you want to replace it with a new file?"));
    EXPECT_EQ(Read(sOld), sOldText);
    EXPECT_EQ(OpenCollection().Path(), sNew);
}

TEST_F(CollectionTest, UnreadableFileShowsTheErrorAndLeavesTheDefaultProblem) {
    // A default clause the reader refuses refuses the whole file.
    Open(Write("bad.cp", "UTF-8\n//!default #0 AllSolutions\n1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 }\n"));
    EXPECT_EQ(OpenCollection().Problems().size(), 1u);
    ASSERT_FALSE(Questions().empty());
    EXPECT_EQ(Questions().front().m_sCaption, L"An error occurred");
    EXPECT_NE(Questions().front().m_sText.find(L"when loading file"), std::wstring::npos);
    EXPECT_EQ(m_window.m_sStatus, L"Error opening file");
    EXPECT_EQ(OpenCollection().Path(), L"");

    // With a file open, an unreadable one leaves it open, at the problem shown.
    const std::wstring sGood = Write("good.cp", "UTF-8\n" + ProblemText(3, 2, KingsAt(1)) + ProblemText(5, 3, KingsAt(2)));
    Open(sGood);
    ASSERT_EQ(OpenCollection().Problems().size(), 2u);
    WindowState().m_nCurrentProblem = 5;
    Open(Write("bad2.cp", "UTF-8\n//!default #0 AllSolutions\n"));
    EXPECT_EQ(m_window.m_sStatus, L"Error opening file");
    EXPECT_EQ(OpenCollection().Path(), sGood);
    EXPECT_EQ(OpenCollection().Problems().size(), 2u);
    EXPECT_EQ(WindowState().m_nCurrentProblem, std::optional<std::int32_t>(5));
}

// What the read says of a file it opened is a warning, not an error: the problems it skipped and
// those it read as Windows-1250, by number; a great many skipped are counted, not all listed.
TEST_F(CollectionTest, TheReadReportOfAnOpenFileIsAWarning) {
    std::string s = ProblemText(1, 2, KingsAt(1), "\xA3\xF3" "d\x9F");
    for (int i = 2; i <= 150; ++i) s += std::to_string(i) + " #2 { FEN: 8/8/8/8/8/8/8/8X }\n";
    Open(Write("report.cp", s));
    EXPECT_EQ(OpenCollection().Problems().size(), 1u);
    ASSERT_FALSE(Questions().empty());
    const auto said = Questions().back();
    EXPECT_EQ(said.m_sCaption, L"Warning");
    EXPECT_NE(said.m_sText.find(L"Problems of the file that cannot be read: 149."), std::wstring::npos);
    EXPECT_NE(said.m_sText.find(L"... and more: 129"), std::wstring::npos);
    EXPECT_NE(said.m_sText.find(L"Problems read as Windows-1250 (their text is not UTF-8):\nproblem 1, line 2"),
              std::wstring::npos)
        << platform::WideToUtf8(said.m_sText);
}

// A file refused as a whole, a problem with a letter that is no man's, and a failure to open
// are said in the window's language; the file's name in them stays as it is.
TEST_F(CollectionTest, RefusalsAndFigureLettersSpeakTheWindowsLanguage) {
    const std::wstring sRefused = Write("bad32.cp", std::string("\xFF\xFE\0\0" "1\0\0\0", 8));
    const std::wstring sBadLetter = Write("letter.cp", "UTF-8\n1 #2\n{\n\tWhite: Xa1 Ke1\n\tBlack: Ke8\n}\n" +
                                                          ProblemText(2, 2, KingsAt(2)));
    const struct {
        int m_nLanguage;
        std::wstring m_sRefusal, m_sLetter;
    } aRows[] = {
        {kLanguagePolish, L"Plik jest tekstem UTF-32, którego program nie czyta: zapisz go jako UTF-8.\n"
                          L"podczas wczytywania pliku " + sRefused,
         L"Nieznana litera bierki: X"},
        {kLanguageUkrainian, L"Файл є текстом UTF-32, який програма не читає: збережіть його як UTF-8.\n"
                             L"під час завантаження файлу " + sRefused,
         L"Невідома літера фігури: X"},
    };
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.m_nLanguage);
        SetLanguageIndex(row.m_nLanguage);
        Open(sRefused);
        EXPECT_EQ(LastText(), row.m_sRefusal);
        Open(sBadLetter);
        EXPECT_NE(LastText().find(row.m_sLetter), std::wstring::npos) << platform::WideToUtf8(LastText());
        EXPECT_EQ(LastText().find(L"Unknown"), std::wstring::npos);
        // The reason a file does not open is translated between its name and the parentheses.
        EXPECT_EQ(ReadErrorText(L"Error opening file: /a (b).cp (the file is larger than 268435456 bytes)", row.m_nLanguage),
                  SelectLangText(L"Błąd otwarcia pliku: /a (b).cp (plik jest większy niż 268435456 bajtów)", L"",
                                 L"Помилка відкриття файлу: /a (b).cp (файл більший за 268435456 байтів)"));
        // A save's step and the system's reason in its parentheses: the step is translated too.
        EXPECT_EQ(ReadErrorText(L"Error opening file: /a (b).cp (cannot keep a backup (File too large (over the "
                                L"system's limit on the size of a file)))",
                                row.m_nLanguage),
                  SelectLangText(L"Błąd otwarcia pliku: /a (b).cp (nie można zachować kopii zapasowej (File too large "
                                 L"(ponad systemowy limit rozmiaru pliku)))",
                                 L"",
                                 L"Помилка відкриття файлу: /a (b).cp (не вдалося зберегти резервну копію (File too "
                                 L"large (понад системне обмеження розміру файлу)))"));
    }
    SetLanguageIndex(kLanguageEnglish);
}

// The report of an open speaks the window's language, its lines too (the place, the reason, what
// the read did); the file's own words in them stay as the file has them.
TEST_F(CollectionTest, TheReadReportLinesSpeakTheWindowsLanguage) {
    const std::string sFile = "UTF-8\n" + ProblemText(1, 2, KingsAt(1)) + "2 #2 { FEN: 8/8/8/8/8/8/8/8 }\nstray words\n" +
                              ProblemText(1, 2, KingsAt(2));
    const struct {
        int m_nLanguage;
        std::vector<std::wstring> m_vSaid;
    } aRows[] = {
        {kLanguageEnglish,
         {L"problem 2, line 7: Illegal number of kings.", L"line 8: text outside any problem: Problem number expected. Found: stray",
          L"repeats the number of an earlier problem: kept as problem 3"}},
        {kLanguagePolish,
         {L"problem 2, wiersz 7: Niedozwolona liczba króli.",
          L"wiersz 8: tekst poza problemami: Oczekiwano numeru problemu. Znaleziono: stray (zachowany bez zmian)",
          L"powtarza numer wcześniejszego problemu: zachowany jako problem 3"}},
        {kLanguageUkrainian,
         {L"проблема 2, рядок 7: Неприпустима кількість королів.",
          L"рядок 8: текст поза проблемами: Очікувався номер проблеми. Знайдено: stray (збережено без змін)",
          L"повторює номер попередньої проблеми: збережено як проблему 3"}},
    };
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.m_nLanguage);
        SetLanguageIndex(row.m_nLanguage);
        Open(Write("report.cp", sFile));
        const std::wstring sReport = LastText();
        for (const std::wstring& sSaid : row.m_vSaid)
            EXPECT_NE(sReport.find(sSaid), std::wstring::npos) << platform::WideToUtf8(sSaid) << "\n--- in\n"
                                                               << platform::WideToUtf8(sReport);
        if (row.m_nLanguage != kLanguageEnglish) {
            EXPECT_EQ(sReport.find(L"line "), std::wstring::npos) << platform::WideToUtf8(sReport);
        }
    }
    SetLanguageIndex(kLanguageEnglish);
}

// A problem's thread count the reader cut or left out is said in the open report as the command
// line says it, in the window's language (THREADS 300 ran 64 threads and THREADS abc a thread per
// core, without a word); the problems are read.
TEST_F(CollectionTest, TheOpenReportSaysAThreadCountNotTakenAsWritten) {
    const std::string sFile = "UTF-8\n1 #2 THREADS 300 { FEN: " + KingsAt(1) + " }\n2 #2 THREADS abc { FEN: " + KingsAt(2) +
                              " }\n";
    const struct {
        int m_nLanguage;
        std::vector<std::wstring> m_vSaid;
    } aRows[] = {
        {kLanguageEnglish,
         {L"problem 1, line 2: THREADS is a whole number from 0 (one per physical core) to 64, not 300: 64 is used.",
          L"problem 2, line 3: THREADS is a whole number from 0 (one per physical core) to 64, not abc: it is left out "
          L"(the run's thread count is used)."}},
        {kLanguagePolish,
         {L"problem 1, wiersz 2: THREADS przyjmuje liczbę całkowitą od 0 (jeden wątek na rdzeń fizyczny) do 64, nie 300: "
          L"użyto 64.",
          L"nie abc: pominięto (użyto liczby wątków uruchomienia)."}},
        {kLanguageUkrainian,
         {L"проблема 1, рядок 2: THREADS — ціле число від 0 (один потік на фізичне ядро) до 64, а не 300: використано 64.",
          L"а не abc: пропущено (використано кількість потоків запуску)."}},
    };
    for (const auto& row : aRows) {
        SCOPED_TRACE(row.m_nLanguage);
        SetLanguageIndex(row.m_nLanguage);
        Open(Write("threads.cp", sFile));
        EXPECT_EQ(OpenCollection().Problems().size(), 2u);
        const std::wstring sReport = LastText();
        for (const std::wstring& sSaid : row.m_vSaid)
            EXPECT_NE(sReport.find(sSaid), std::wstring::npos) << platform::WideToUtf8(sSaid) << "\n--- in\n"
                                                               << platform::WideToUtf8(sReport);
    }
    SetLanguageIndex(kLanguageEnglish);
}

// After a file that read nothing (the window showed its own problem 1), the next file's count,
// by an open or by a reload of that file changed outside, is all of its problems, its 1 included.
TEST_F(CollectionTest, TheCountAfterAFileThatReadNothingHoldsEveryProblem) {
    const std::string sThree = "UTF-8\n" + ProblemText(1, 2, KingsAt(1)) + ProblemText(2, 2, KingsAt(2)) +
                               ProblemText(3, 2, KingsAt(3));
    const std::string sBinary("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe\x10\0\0\x03", 16);
    Open(Write("binary.cp", sBinary));
    ASSERT_TRUE(OpenCollection().Problems().contains(1));
    Open(Write("three.cp", sThree));
    EXPECT_TRUE(m_window.m_sStatus.starts_with(L"The opened file contains 3 chess problem(s)")) << platform::WideToUtf8(m_window.m_sStatus);

    const std::wstring sPath = Write("changed.cp", sBinary);
    Open(sPath);
    ASSERT_TRUE(OpenCollection().Problems().contains(1));
    (void)Write("changed.cp", sThree);
    ASSERT_TRUE(ReloadProblemFile());
    EXPECT_EQ(OpenCollection().Problems().size(), 3u);
    EXPECT_TRUE(m_window.m_sStatus.starts_with(L"The opened file contains 3 chess problem(s)")) << platform::WideToUtf8(m_window.m_sStatus);
}

TEST_F(CollectionTest, SummaryHintDependsOnTheProblemCount) {
    for (int nCount : {9, 10}) {
        std::string s = "UTF-8\n";
        for (int i = 1; i <= nCount; ++i) s += ProblemText(i, 2, KingsAt(i));
        Open(Write("n" + std::to_string(nCount) + ".cp", s));
        EXPECT_EQ(OpenCollection().Problems().size(), static_cast<std::size_t>(nCount));
        const std::wstring sStatus = m_window.m_sStatus;
        EXPECT_TRUE(sStatus.starts_with(L"The opened file contains " + std::to_wstring(nCount) +
                                        L" chess problem(s)\n"));
        // The samples are opened from their menu item: sample_problems.cp is in no working folder.
        EXPECT_EQ(sStatus.find(L"File -> Open sample compositions") != std::wstring::npos, nCount == 9);
        EXPECT_EQ(sStatus.find(L"sample_problems.cp"), std::wstring::npos);
        EXPECT_EQ(sStatus.find(L"Ctrl+F") != std::wstring::npos, nCount == 10);
    }
}

TEST_F(CollectionTest, FailedReloadKeepsTheOldProblemsAndTheCurrentOne) {
    const std::wstring sPath =
        Write("a.cp", "UTF-8\n" + ProblemText(3, 2, KingsAt(1)) + ProblemText(5, 3, KingsAt(2)));
    Open(sPath);
    WindowState().m_nCurrentProblem = 5;
    Write("a.cp", "");  // emptied by another program
    EXPECT_FALSE(ReloadProblemFile());
    EXPECT_EQ(LastText(), L"File cannot be empty.");
    EXPECT_EQ(Questions().back().m_sCaption, L"An error occurred");
    EXPECT_EQ(OpenCollection().Problems().size(), 2u);
    EXPECT_EQ(WindowState().m_nCurrentProblem, 5);
    EXPECT_EQ(OpenCollection().Path(), sPath);
    EXPECT_TRUE(OpenCollection().IsWatching());

    Write("a.cp", "UTF-8\n//!default 3 AllSolutions\n1 #3 {}");  // a file refused as a whole keeps them as well
    EXPECT_FALSE(ReloadProblemFile());
    EXPECT_EQ(OpenCollection().Problems().size(), 2u);

    // Until a save writes them, the file does not hold the window's problems.
    EXPECT_TRUE(IsCollectionUnsaved());

    Write("a.cp", "UTF-8\n" + ProblemText(8, 4, KingsAt(3)));
    EXPECT_TRUE(ReloadProblemFile());
    EXPECT_FALSE(IsCollectionUnsaved());
    ASSERT_EQ(OpenCollection().Problems().size(), 1u);
    EXPECT_EQ(WindowState().m_nCurrentProblem, 8);
    EXPECT_EQ(WindowState().m_vViewingHistory, std::vector<std::int32_t>{8});
}

// The open file deleted outside: another file opened asks first, as quitting does; No drops the
// window's problems, and the other file opens.
TEST_F(CollectionTest, AFileDeletedOutsideIsAskedAboutBeforeAnotherOpens) {
    const std::wstring sPath = Write("gone.cp", "UTF-8\n" + ProblemText(3, 2, KingsAt(1)));
    Open(sPath);
    ASSERT_TRUE(fs::remove(fs::path(sPath)));
    EXPECT_FALSE(ReloadProblemFile());
    EXPECT_TRUE(IsCollectionUnsaved());
    const std::size_t nBefore = Questions().size();
    m_pPrompt->Script({TPromptAnswer::No});
    Open(Write("other.cp", "UTF-8\n" + ProblemText(4, 2, KingsAt(2))));
    ASSERT_GT(Questions().size(), nBefore);
    EXPECT_NE(Questions()[nBefore].m_sText.find(L"no longer holds the problems of the window"), std::wstring::npos)
        << Questions()[nBefore].m_sText;
    EXPECT_NE(OpenCollection().Find(4), nullptr);
    EXPECT_FALSE(IsCollectionUnsaved());
    EXPECT_FALSE(fs::exists(fs::path(sPath)));
}

TEST_F(CollectionTest, OutsideChangeIsNoticedAndOfferedForReload) {
    const std::wstring sPath = Write("w.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1)));
    Open(sPath);
    EXPECT_FALSE(CheckOpenFileForOutsideChange());

    // The program's own save is not an outside change.
    TChessProblem* p = CurrentProblem();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    EXPECT_FALSE(CheckOpenFileForOutsideChange());

    // Another program rewrites the file: the user is asked, and "Yes" reloads it.
    Write("w.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1)) + ProblemText(2, 2, KingsAt(2)));
    fs::last_write_time(fs::path(sPath), fs::last_write_time(fs::path(sPath)) + std::chrono::seconds(5));
    m_pPrompt->Script({TPromptAnswer::Yes});
    EXPECT_TRUE(CheckOpenFileForOutsideChange());
    EXPECT_TRUE(LastText().starts_with(L"The opened file has been changed by an external application."));
    EXPECT_EQ(Questions().back().m_eButtons, TPromptButtons::YesNo);
    EXPECT_EQ(OpenCollection().Problems().size(), 2u);

    // With unsaved changes only a warning is shown and nothing is reloaded.
    CurrentProblem()->m_sDescription = L"edited";
    Write("w.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1)));
    fs::last_write_time(fs::path(sPath), fs::last_write_time(fs::path(sPath)) + std::chrono::seconds(10));
    EXPECT_FALSE(CheckOpenFileForOutsideChange());
    EXPECT_NE(LastText().find(L"Any unsaved changes will be lost."), std::wstring::npos);
    EXPECT_EQ(OpenCollection().Problems().size(), 2u);
    EXPECT_EQ(CurrentProblem()->m_sDescription, L"edited");
}

TEST_F(CollectionTest, DeclinedDuplicateSaveIsCancelledAndKeepsTheEdits) {
    const std::wstring sPath = Write(
        "d.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1)) + ProblemText(7, 3, KingsAt(2), "seven"));
    Open(sPath);
    TChessProblem* p = CurrentProblem();
    ASSERT_NE(p, nullptr);
    std::memcpy(p->m_pPosition->m_board, OpenCollection().Find(7)->m_pPosition->m_board, 64);
    p->m_sDescription = L"my edit";
    ASSERT_TRUE(IsCurrentProblemModified());
    const std::string sBefore = Read(sPath);

    m_pPrompt->Script({TPromptAnswer::No});
    EXPECT_EQ(SaveCurrentProblem(), TSaveResult::Cancelled);
    EXPECT_EQ(LastText(),
              L"The same position already exists in this file as the following problem:\n7. #3 seven"
              L"\n\nDo you want to save changes anyway?");
    EXPECT_EQ(Read(sPath), sBefore) << "nothing written";
    EXPECT_TRUE(IsCurrentProblemModified()) << "the edits are kept";
    EXPECT_EQ(p->m_sDescription, L"my edit");

    // Inside the save-changes question the declined duplicate also cancels the command.
    m_pPrompt->Script({TPromptAnswer::Yes, TPromptAnswer::No});
    EXPECT_EQ(AskToSaveChanges(false), kCancelled);
    EXPECT_EQ(p->m_sDescription, L"my edit");

    m_pPrompt->Script({TPromptAnswer::Yes});
    EXPECT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    EXPECT_NE(Read(sPath).find("my edit"), std::string::npos);
    EXPECT_FALSE(IsCurrentProblemModified());
}

// A problem file no one may write is replaced only on a Yes, by any user: root, whom the bits do
// not bind, wrote it over without a question (a save needs only the folder). No writes nothing
// and keeps the edits.
TEST_F(CollectionTest, AReadOnlyFileIsReplacedOnlyOnAYes) {
    const std::wstring sPath = Write("ro.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1)));
    Open(sPath);
    ::chmod(fs::path(sPath).c_str(), 0444);
    TChessProblem* p = CurrentProblem();
    ASSERT_NE(p, nullptr);
    p->m_sDescription = L"my edit";
    const std::string sBefore = Read(sPath);
    m_pPrompt->Script({TPromptAnswer::No});
    EXPECT_EQ(SaveCurrentProblem(), TSaveResult::Cancelled);
    EXPECT_EQ(LastText(), L"File " + sPath + L" is read-only (no one may write to it).\n\nSaving replaces it with the "
                          L"problems of the window (the old file is kept as .BAK).\n\nDo you want to replace it?");
    EXPECT_EQ(Read(sPath), sBefore);
    EXPECT_TRUE(IsCurrentProblemModified());
    m_pPrompt->Script({TPromptAnswer::Yes});
    EXPECT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    EXPECT_NE(Read(sPath).find("my edit"), std::string::npos);
    ::chmod(fs::path(sPath).c_str(), 0644);
}

TEST_F(CollectionTest, AskToSaveChangesAnswers) {
    Open(Write("s.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1))));
    CurrentProblem()->m_sDescription = L"x";

    m_pPrompt->Script({TPromptAnswer::Cancel});
    EXPECT_EQ(AskToSaveChanges(true), kCancelled);
    EXPECT_EQ(Questions().back().m_eButtons, TPromptButtons::OkCancel);

    m_pPrompt->Script({TPromptAnswer::No});
    EXPECT_EQ(AskToSaveChanges(false), kGoOn);
    EXPECT_EQ(Questions().back().m_eButtons, TPromptButtons::YesNoCancel);
    EXPECT_EQ(CurrentProblem()->m_sDescription, L"") << "reverted from the snapshot";

    // During a regression run changes are dropped without a question.
    CurrentProblem()->m_sDescription = L"y";
    WindowState().m_bRegressionRunActive = true;
    const std::size_t nAsked = Questions().size();
    EXPECT_EQ(AskToSaveChanges(false), kGoOn);
    EXPECT_EQ(Questions().size(), nAsked);
    EXPECT_EQ(CurrentProblem()->m_sDescription, L"");
    WindowState().m_bRegressionRunActive = false;

    CurrentProblem()->m_sDescription = L"z";
    m_pPrompt->Script({TPromptAnswer::Ok});
    EXPECT_EQ(AskToSaveChanges(true), kGoOn);
    EXPECT_NE(Read(OpenCollection().Path()).find("z"), std::string::npos);
}

// Before the program ends "No" only leaves the changes unwritten: a search may still run on the
// problem, so its position is not put back.
TEST_F(CollectionTest, TheQuestionBeforeQuittingLeavesTheFileAsItIs) {
    const std::wstring sPath = Write("q.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1)));
    Open(sPath);
    const std::string sFile = Read(sPath);
    CurrentProblem()->m_sDescription = L"x";
    m_pPrompt->Script({TPromptAnswer::Cancel, TPromptAnswer::No});
    EXPECT_EQ(AskToSaveChangesBeforeQuit(), kCancelled);
    EXPECT_EQ(Questions().back().m_eButtons, TPromptButtons::YesNoCancel);
    EXPECT_EQ(AskToSaveChangesBeforeQuit(), kGoOn);
    EXPECT_EQ(CurrentProblem()->m_sDescription, L"x");
    EXPECT_EQ(Read(sPath), sFile);
    m_pPrompt->Script({TPromptAnswer::Yes});
    EXPECT_EQ(AskToSaveChangesBeforeQuit(), kGoOn);
    EXPECT_NE(Read(sPath).find("Description: x"), std::string::npos);
}

// A problem the window could not read keeps its number: problems appended or added later are
// numbered above it, and a reload after an outside change keeps it as an open does.
TEST_F(CollectionTest, AnUnreadProblemKeepsItsNumberAndOutlivesAReload) {
    const std::string sBad = "7 #2 { FEN: K7/8/8/8/8/8/8/kk6 }";
    const std::wstring sPath = Write("u.cp", "UTF-8\n" + ProblemText(3, 2, KingsAt(1)) + sBad + "\n");
    Open(sPath);
    ASSERT_EQ(OpenCollection().UnreadProblems().size(), 1u);
    EXPECT_EQ(OpenCollection().GetLargestProblemId(), 3);
    EXPECT_EQ(OpenCollection().GetLargestNumberOfFile(), 7);
    const std::wstring sOther = Write("o.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(2)));
    platform::HeadlessFileDialog().PushAnswer(sOther);
    m_pPrompt->Script({TPromptAnswer::Yes});
    AppendProblemsFromFile();
    ASSERT_NE(OpenCollection().Find(8), nullptr);
    const std::string sSaved = Read(sPath);
    EXPECT_LT(sSaved.find(sBad), sSaved.find("\n8 #2")) << sSaved;

    Write("u.cp", sSaved + ProblemText(9, 2, KingsAt(3)));
    EXPECT_TRUE(ReloadProblemFile());
    EXPECT_EQ(OpenCollection().Problems().size(), 3u);
    ASSERT_EQ(OpenCollection().UnreadProblems().size(), 1u);
    EXPECT_EQ(OpenCollection().UnreadProblems()[0].m_sText, sBad);
    EXPECT_NE(LastText().find(L"problem 7, line "), std::wstring::npos) << LastText();
    CurrentProblem()->m_sDescription = L"after the reload";
    EXPECT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    EXPECT_NE(Read(sPath).find(sBad), std::string::npos);

    // Another program leaves only the bad problem: the reload keeps it, as an open does, and the
    // window shows its default problem numbered above it, the file still open.
    Write("u.cp", "UTF-8\n" + sBad + "\n");
    EXPECT_TRUE(ReloadProblemFile());
    EXPECT_EQ(OpenCollection().Path(), sPath);
    ASSERT_EQ(OpenCollection().UnreadProblems().size(), 1u);
    ASSERT_EQ(OpenCollection().Problems().size(), 1u);
    EXPECT_NE(OpenCollection().Find(8), nullptr);
    EXPECT_EQ(WindowState().m_nCurrentProblem, 8);
    EXPECT_TRUE(m_window.m_sStatus.starts_with(L"No problem could be read from the opened file (1 that cannot be read"))
        << platform::WideToUtf8(m_window.m_sStatus);
}

// A variant name broken over two lines: the problem cannot be read, and the rest of its block
// stands outside any problem. The window says so under a heading of its own (no number changed),
// and a save writes the stretch back as the file held it, its lines whole.
TEST_F(CollectionTest, AStretchThatCannotBeReadIsNamedAndSavedAsItStood) {
    const std::string sStretch = "1 #2\n//!VARIANTS\n//!{Main\nLine} Bd1-h5 Kf6-e5\n//!ENDVARIANTS\n{\n"
                                 "\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}";
    const std::wstring sPath = Write("split.cp", "UTF-8\n\n" + sStretch + "\n" + ProblemText(2, 2, KingsAt(1)));
    // The window prints nothing of what it reads (a million problems were 31 MB of lines).
    testing::internal::CaptureStdout();
    Open(sPath);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(OpenCollection().Problems().size(), 1u);
    const std::wstring sReport = LastText();
    EXPECT_NE(sReport.find(L"Text outside any problem:"), std::wstring::npos) << sReport;
    EXPECT_EQ(sReport.find(L"Problem numbers changed:"), std::wstring::npos) << sReport;
    CurrentProblem()->m_sDescription = L"saved";
    ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    EXPECT_NE(Read(sPath).find("\n" + sStretch + "\n"), std::string::npos) << Read(sPath);
}

// A comment left open at the end of a file is the user's text: a save writes it back as it stood,
// after every problem (a problem the save put after it would be read as part of it), without the
// question a dropped comment asks, and the file opens again as it did.
TEST_F(CollectionTest, ACommentLeftOpenAtTheEndOutlivesASave) {
    const std::string sTwo = ProblemText(1, 2, KingsAt(1)) + ProblemText(2, 2, KingsAt(2));
    auto crLf = [](std::string s) {
        for (std::size_t n = 0; (n = s.find('\n', n)) != std::string::npos; n += 2) s.insert(n, 1, '\r');
        return s;
    };
    const struct {
        const char* m_szName;
        std::string m_sHead;      // the file up to the comment
        std::string m_sComment;   // from its "/*" to the end of the file
    } aCases[] = {
        {"after the last of two problems", "UTF-8\n" + sTwo, "/* a note never closed"},
        {"alone in the file", "UTF-8\n\n", "/* only a note\n"},
        {"over several lines, a bracket in it", "UTF-8\n" + ProblemText(1, 2, KingsAt(1)),
         "/* first line\n  second } line\n\n  third line\n"},
        {"CRLF lines", crLf("UTF-8\n" + sTwo), "/* written on Windows\r\n  second line\r\n"},
        {"in the code page of a file without the mark", ProblemText(1, 2, KingsAt(1)), "/* \xB3\xF3\x64\x9F\n"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.m_szName);
        ResetState();
        const std::wstring sPath = Write("open.cp", c.m_sHead + c.m_sComment);
        Open(sPath);
        const std::size_t nProblems = OpenCollection().Problems().size();
        const std::size_t nAsked = Questions().size();
        CurrentProblem()->m_sDescription = L"changed";
        ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
        for (std::size_t i = nAsked; i < Questions().size(); ++i)
            EXPECT_EQ(Questions()[i].m_sText.find(L"holds comments"), std::wstring::npos) << Questions()[i].m_sText;
        const std::string sSaved = Read(sPath);
        EXPECT_TRUE(sSaved.ends_with(c.m_sComment)) << sSaved;
        EXPECT_NE(sSaved.find("changed"), std::string::npos) << sSaved;

        // A problem added later goes before it.
        const std::wstring sOther = Write("other.cp", "UTF-8\n" + ProblemText(1, 3, KingsAt(5)));
        platform::HeadlessFileDialog().PushAnswer(sOther);
        m_pPrompt->Script({TPromptAnswer::Yes});
        AppendProblemsFromFile();
        const std::string sAppended = Read(sPath);
        EXPECT_LT(sAppended.find(KingsAt(5)), sAppended.find(c.m_sComment)) << sAppended;
        EXPECT_TRUE(sAppended.ends_with(c.m_sComment)) << sAppended;

        Open(sPath);
        EXPECT_EQ(OpenCollection().Problems().size(), nProblems + 1) << sAppended;
        EXPECT_EQ(OpenCollection().UnreadProblems().size(), 1u) << sAppended;
        EXPECT_EQ(OpenCollection().UnreadProblemCount(), 0u);
    }
}

// A UTF-16 file without its mark is read, and the window says how, under a heading of its own:
// no problem number changed.
TEST_F(CollectionTest, AMarklessUtf16FileIsSaidUnderItsOwnHeading) {
    std::string sBytes;
    for (const char c : "1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n" + std::string())
        sBytes += std::string{c, '\0'};
    const std::wstring sPath = Write("wide.cp", sBytes);
    Open(sPath);
    ASSERT_EQ(OpenCollection().Problems().size(), 1u);
    const std::wstring sReport = LastText();
    EXPECT_NE(sReport.find(L"Notes:\n"), std::wstring::npos) << sReport;
    EXPECT_NE(sReport.find(L"read as UTF-16"), std::wstring::npos) << sReport;
    EXPECT_EQ(sReport.find(L"Problem numbers changed:"), std::wstring::npos) << sReport;
}

// The window opens a file with a zero byte in one problem and two variants of one name: the others
// are read, the report names both under their headings, and a save writes the zero byte back.
TEST_F(CollectionTest, AZeroByteAndARepeatedVariantNameAreNamedAndKept) {
    const std::string sBad = std::string("2 #2 {\n\tDescription: a") + '\0' + "b\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}";
    const std::wstring sPath =
        Write("z.cp", "UTF-8\n\n1 #2\n//!VARIANTS\n//!{x} Bd1-h5\n//!{x} Bd1-b3\n//!ENDVARIANTS\n{\n"
                      "\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n\n" + sBad + "\n");
    Open(sPath);
    ASSERT_EQ(OpenCollection().Problems().size(), 1u);
    EXPECT_EQ(OpenCollection().Find(1)->m_mapVariants.size(), 2u);
    const std::wstring sReport = LastText();
    EXPECT_NE(sReport.find(L"problem 2, line 13: Unexpected zero byte in the file."), std::wstring::npos) << sReport;
    EXPECT_NE(sReport.find(L"Variants renamed:"), std::wstring::npos) << sReport;
    EXPECT_EQ(sReport.find(L"Problem numbers changed:"), std::wstring::npos) << sReport;
    CurrentProblem()->m_sDescription = L"saved";
    ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    EXPECT_NE(Read(sPath).find(sBad), std::string::npos);
    EXPECT_NE(Read(sPath).find("//!{x (2)} Bd1-b3\n"), std::string::npos) << Read(sPath);
}

// Damaged copies of the samples, each through the reader and through the window's open and save:
// every problem header of the file is read or named in the report, the text of what was not read
// is in the saved file byte for byte, no number is held twice, and a problem added before the
// save is read back from the saved file (none is taken into an unread text that runs to the end).
TEST_F(CollectionTest, DamagedCopiesOfTheSamplesLoseNoProblem) {
    std::string sSamples;
    {
        std::ifstream in(TARNWICK_SOURCE_DIR "/data/sample_problems.cp", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        sSamples = s.str();
    }
    ASSERT_TRUE(sSamples.starts_with("UTF-8\n"));
    auto replaced = [&](const std::string& sFrom, const std::string& sTo) {
        std::string s = sSamples;
        const std::size_t n = s.find(sFrom);
        EXPECT_NE(n, std::string::npos) << sFrom;
        return n == std::string::npos ? s : s.replace(n, sFrom.size(), sTo);
    };
    auto lineOf = [](const std::string& s, const std::string& sPart) {
        return std::to_string(1 + std::count(s.begin(), s.begin() + std::ptrdiff_t(s.find(sPart)), '\n'));
    };
    const std::string sOpenComment = replaced("\n5 #2\n", "\n/* a note the user meant to close\n\n5 #2\n");
    const std::string sNo7Brace = [&] {
        std::string s = sSamples;
        return s.erase(s.find('}', s.find("\n7 #3")), 1);
    }();
    const std::string sCut = sSamples.substr(0, sSamples.find("FEN: 6K1/6p") + 11);
    std::string sCr = replaced("UTF-8\n", "UTF-8\n// a file of an old Mac\n");
    std::replace(sCr.begin(), sCr.end(), '\n', '\r');
    const std::string sRepeated = [&] {
        std::string s = sSamples;
        s.replace(s.find("\n3 #2\n"), 6, "\n2 #2\n");
        s.replace(s.find("\n4 #2\n"), 6, "\n4 #Z\n");
        return s.replace(s.find("\n5 #2\n"), 6, "\n3 #2\n");
    }();

    struct TCase {
        const char* m_szName;
        std::string m_sFile;
        std::size_t m_nRead;
        std::vector<std::string> m_vSaid;   // in the report and in the window's message
    };
    const TCase aCases[] = {
        {"a comment left open between problems 4 and 5", sOpenComment, 4,
         {"problem 5, line " + lineOf(sOpenComment, "5 #2") + ": the comment opened at line " +
              lineOf(sOpenComment, "/* a note") + " is not closed",
          "problem 13, line " + lineOf(sOpenComment, "13 #5") + ": the comment opened at line "}},
        {"a comment left open before the first problem", replaced("UTF-8\n", "UTF-8\n/* about the file\n"), 0,
         {"problem 1, line 5: the comment opened at line 2 is not closed"}},
        {"a copy cut inside the FEN of problem 13", sCut, 12, {"problem 13, line " + lineOf(sCut, "FEN: 6K1")}},
        {"lone carriage returns with a comment line at the top", sCr, 13, {}},
        {"problem 7 without its closing bracket", sNo7Brace, 11,
         {"problem 7, line ", "problem 8, line " + lineOf(sNo7Brace, "8 #3") + ": inside the unread text of problem 7"}},
        {"a bad problem whose description opens a comment",
         replaced("3 #2\n{\n\tDescription: cp24", "3 #Z\n{\n\tDescription: see /* note; cp24"), 12,
         {"problem 3, line "}},
        {"a bad problem whose description holds a bracket",
         replaced("3 #2\n{\n\tDescription: cp24", "3 #Z\n{\n\tDescription: a } in it; cp24"), 12, {"problem 3, line "}},
        {"a number repeated, and the next one unread", sRepeated, 12,
         {"problem 4, line ", "problem 2 at line " + lineOf(sRepeated, "2 #2\n{\n\tDescription: cp24") +
                                  " repeats the number of an earlier problem: kept as problem 14"}},
        {"an unread problem with the highest number", replaced("\n13 #5\n", "\n2147483647 #Z\n"), 12,
         {"problem 2147483647, line "}},
    };
    for (const TCase& c : aCases) {
        SCOPED_TRACE(c.m_szName);
        std::size_t nHeaders = 0;
        {
            std::istringstream in(c.m_sFile);
            for (std::string sLine; std::getline(in, sLine, c.m_sFile.find('\r') != std::string::npos ? '\r' : '\n');)
                nHeaders += !sLine.empty() && sLine[0] >= '0' && sLine[0] <= '9';
        }
        ASSERT_EQ(nHeaders, 13u);

        // The reader, as the command line reads.
        TProblemMap map;
        TProblemReadReport report;
        ASSERT_NO_THROW(ReadProblemText(c.m_sFile, map, false, &report));
        EXPECT_EQ(map.size(), c.m_nRead);
        EXPECT_EQ(map.size() + report.m_vSkipped.size(), nHeaders);
        std::string sSaid;
        for (const std::string& s : report.m_vSkipped) {
            EXPECT_TRUE(s.ends_with(" (skipped)")) << s;
            sSaid += s + "\n";
        }
        for (const std::string& s : report.m_vWarnings) sSaid += s + "\n";
        for (const std::string& s : c.m_vSaid) EXPECT_NE(sSaid.find(s), std::string::npos) << s << " in\n" << sSaid;

        // The window: the same problems read, the others kept, no number twice.
        const std::wstring sPath = Write("damaged.cp", c.m_sFile);
        const std::size_t nAsked = Questions().size();
        Open(sPath);
        ProblemCollection& coll = OpenCollection();
        EXPECT_EQ(coll.Path(), sPath);
        EXPECT_EQ(coll.Problems().size(), std::max<std::size_t>(c.m_nRead, 1));   // the default problem
        EXPECT_EQ(coll.UnreadProblemCount(), report.m_vSkipped.size());
        std::multiset<std::int32_t> setNumbers;
        for (const auto& [nId, p] : coll.Problems()) setNumbers.insert(nId);
        for (const TUnreadProblem& u : coll.UnreadProblems()) {
            if (u.m_nId) setNumbers.insert(*u.m_nId);
            setNumbers.insert(u.m_vInnerIds.begin(), u.m_vInnerIds.end());
        }
        EXPECT_EQ(std::set<std::int32_t>(setNumbers.begin(), setNumbers.end()).size(), setNumbers.size());
        EXPECT_GE(setNumbers.size(), nHeaders);
        const std::wstring sMessage = Questions().size() > nAsked ? Questions().back().m_sText : L"";
        for (const std::string& s : c.m_vSaid)
            EXPECT_NE(sMessage.find(platform::Utf8ToWide(s)), std::wstring::npos) << s;
        if (c.m_vSaid.empty()) {
            EXPECT_EQ(Questions().size(), nAsked);
        }
        if (report.m_vSkipped.size() != 0) {
            const std::wstring sCount = std::to_wstring(report.m_vSkipped.size());
            const std::wstring sCountSaid = FileProblemCount() == 0 ? L" (" + sCount + L" that cannot be read"
                                                               : L" and " + sCount + L" that cannot be read";
            EXPECT_NE(m_window.m_sStatus.find(sCountSaid), std::wstring::npos) << platform::WideToUtf8(m_window.m_sStatus);
        }
        // The window's own problem of a file of which nothing reads is not the file's.
        const std::size_t nFileProblems = FileProblemCount();

        // A problem added, then the save.
        std::optional<std::int32_t> nAdded = coll.NumberAboveTheFile();
        if (nAdded) {
            auto p = std::make_unique<TChessProblem>();
            p->m_nId = *nAdded;
            bool bCastlingMismatch = false, bEnPassant = false;
            ASSERT_TRUE(ParseFEN(*p->GetPosition(), KingsAt(5), bCastlingMismatch, bEnPassant));
            coll.Problems()[*nAdded] = std::move(p);
        }
        ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
        const std::string sSaved = Read(sPath);
        for (const TUnreadProblem& u : coll.UnreadProblems())
            EXPECT_NE(sSaved.find(u.m_sText), std::string::npos) << u.m_sText.substr(0, 80) << "\n--- in\n" << sSaved;
        TProblemMap again;
        TProblemReadReport againReport;
        ASSERT_NO_THROW(ReadProblemText(sSaved, again, false, &againReport));
        EXPECT_EQ(again.size(), nFileProblems + (nAdded ? 1 : 0));
        EXPECT_EQ(againReport.m_vSkipped.size(), report.m_vSkipped.size());
        if (nAdded) {
            EXPECT_TRUE(again.contains(*nAdded)) << sSaved;
        }
    }
}

// With the highest number held by a problem the window cannot read, an append takes no number in
// use: it says so and leaves the problems out.
TEST_F(CollectionTest, AnAppendTakesNoNumberInUse) {
    Open(Write("top.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1)) + "\n2147483647 #Z { FEN: " + KingsAt(2) + " }\n"));
    ASSERT_EQ(OpenCollection().UnreadProblems().size(), 1u);
    EXPECT_FALSE(OpenCollection().NumberAboveTheFile());
    const std::wstring sOther = Write("other.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(3)) + ProblemText(2, 2, KingsAt(4)));
    platform::HeadlessFileDialog().PushAnswer(sOther);
    AppendProblemsFromFile();
    EXPECT_EQ(LastText(), L"Appended problems: 0\nProblems not appended: 2 (no number above 2147483647 is free)");
    EXPECT_EQ(Questions().back().m_sCaption, L"Information");
    ASSERT_EQ(OpenCollection().Problems().size(), 1u);
    EXPECT_EQ(Placement(*OpenCollection().Find(1)), KingsAt(1));
    EXPECT_TRUE(m_window.m_sStatus.starts_with(L"The opened file contains 1 chess problem(s) and 1 that cannot be read"));
}

// A file none of whose problems reads, the highest number among them: the window's default
// problem takes the lowest number no unread problem holds, and a save keeps them all, without
// that problem until the user changes it.
TEST_F(CollectionTest, TheDefaultProblemOfAnUnreadFileTakesTheLowestFreeNumberWhenNoneIsLeftAbove) {
    const std::string sTop = "2147483647 #Z { FEN: " + KingsAt(2) + " }";
    const std::string sOne = "1 #Z { FEN: " + KingsAt(3) + " }";
    const std::wstring sPath = Write("unread.cp", "UTF-8\n\n" + sOne + "\n\n" + sTop + "\n");
    Open(sPath);
    ProblemCollection& coll = OpenCollection();
    ASSERT_EQ(coll.UnreadProblems().size(), 2u);
    ASSERT_EQ(coll.Problems().size(), 1u);
    const TChessProblem* p = coll.Find(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Placement(*p), "4k3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(WindowState().m_nCurrentProblem, 2);
    EXPECT_EQ(coll.Path(), sPath);

    ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    const std::string sSaved = Read(sPath);
    EXPECT_NE(sSaved.find(sOne), std::string::npos) << sSaved;
    EXPECT_NE(sSaved.find(sTop), std::string::npos) << sSaved;
    EXPECT_EQ(sSaved.find("\n2 #"), std::string::npos) << sSaved;
    CurrentProblem()->m_sDescription = L"mine";
    ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    EXPECT_NE(Read(sPath).find("\n2 #"), std::string::npos) << Read(sPath);
}

TEST_F(CollectionTest, AppendNumbersNewProblemsAfterTheLargestAndReportsStipulationDifferences) {
    Open(Write("main.cp", "UTF-8\n" + ProblemText(4, 2, KingsAt(1)) + ProblemText(9, 2, KingsAt(2))));
    const std::wstring sOther =
        Write("other.cp", "UTF-8\n" + ProblemText(1, 3, KingsAt(2)) + ProblemText(2, 2, KingsAt(3)) +
                              ProblemText(3, 2, KingsAt(4)));
    platform::HeadlessFileDialog().PushAnswer(sOther);
    m_pPrompt->Script({TPromptAnswer::No});
    AppendProblemsFromFile();
    EXPECT_EQ(LastText(),
              L"Appended problems: 2\nSkipped as already present in this file: 1\n"
              L"Moreover some problems differ only by stipulation (#n): \n"
              L"9 #2 vs. #3\n\nDo you want to save changes? (select 'No' to reject them)");
    EXPECT_EQ(OpenCollection().Problems().size(), 2u) << "'No' takes the appended problems out";

    platform::HeadlessFileDialog().PushAnswer(sOther);
    m_pPrompt->Script({TPromptAnswer::Yes});
    AppendProblemsFromFile();
    ASSERT_EQ(OpenCollection().Problems().size(), 4u);
    EXPECT_EQ(Placement(*OpenCollection().Find(10)), KingsAt(3));
    EXPECT_EQ(Placement(*OpenCollection().Find(11)), KingsAt(4));
    EXPECT_EQ(OpenCollection().Find(11)->m_nId, 11);
    EXPECT_EQ(WindowState().m_nCurrentProblem, 4);
    EXPECT_NE(Read(OpenCollection().Path()).find(KingsAt(4)), std::string::npos) << "saved";
    EXPECT_TRUE(m_window.m_sStatus.starts_with(L"The opened file contains 4 chess problem(s)\n")) << "the count after it";

    // Nothing new: information only.
    platform::HeadlessFileDialog().PushAnswer(sOther);
    AppendProblemsFromFile();
    EXPECT_TRUE(LastText().starts_with(L"Appended problems: 0"));
    EXPECT_EQ(Questions().back().m_sCaption, L"Information");
}

TEST_F(CollectionTest, AppendIntoAnEmptyCollectionStartsAtZero) {
    const std::wstring sOther = Write("other.cp", "UTF-8\n" + ProblemText(5, 2, KingsAt(1)));
    platform::HeadlessFileDialog().PushAnswer(sOther);
    m_pPrompt->Script({TPromptAnswer::No});
    AppendProblemsFromFile();
    EXPECT_TRUE(LastText().starts_with(L"Appended problems: 1"));
}

TEST_F(CollectionTest, RemoveKeepsTheShownProblemAndPutsBackOnNo) {
    Open(Write("main.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1)) + ProblemText(2, 2, KingsAt(2)) +
                              ProblemText(3, 2, KingsAt(3))));
    const std::wstring sOther =
        Write("other.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1)) + ProblemText(2, 5, KingsAt(3)));
    platform::HeadlessFileDialog().PushAnswer(sOther);
    m_pPrompt->Script({TPromptAnswer::No});
    RemoveProblemsFoundInOtherFile();
    EXPECT_EQ(LastText(),
              L"Removed problems: 1\nWarning: the current problem cannot be removed."
              L"\n\nDo you want to save changes? (select 'No' to reject them)");
    EXPECT_EQ(OpenCollection().Problems().size(), 3u) << "'No' puts them back";
    EXPECT_NE(OpenCollection().Find(3), nullptr);

    platform::HeadlessFileDialog().PushAnswer(sOther);
    m_pPrompt->Script({TPromptAnswer::Yes});
    RemoveProblemsFoundInOtherFile();
    EXPECT_EQ(OpenCollection().Problems().size(), 2u);
    EXPECT_EQ(OpenCollection().Find(3), nullptr);
    EXPECT_EQ(Read(OpenCollection().Path()).find(KingsAt(3)), std::string::npos) << "saved";
    EXPECT_EQ(WindowState().m_nCurrentProblem, 1);
    EXPECT_TRUE(m_window.m_sStatus.starts_with(L"The opened file contains 2 chess problem(s)\n")) << "the count after it";
}

// An append says what it left out and why; its save asks nothing about the shown problem, whose
// twin the file held before (the question named that twin, not anything appended).
TEST_F(CollectionTest, AnAppendSaysWhatItSkippedAndItsSaveAsksNothingElse) {
    Open(Write("main.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1)) + ProblemText(2, 2, KingsAt(2)) +
                              ProblemText(3, 2, KingsAt(1), "the shown problem's twin")));
    const std::wstring sOther =
        Write("other.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(2)) + ProblemText(2, 2, KingsAt(3)) +
                              ProblemText(3, 2, KingsAt(3)) + ProblemText(4, 2, KingsAt(4)) + ProblemText(5, 2, KingsAt(1)));
    platform::HeadlessFileDialog().PushAnswer(sOther);
    const std::size_t nAsked = Questions().size();
    m_pPrompt->Script({TPromptAnswer::Yes});
    AppendProblemsFromFile();
    ASSERT_EQ(Questions().size(), nAsked + 1) << platform::WideToUtf8(LastText());
    EXPECT_EQ(LastText(), L"Appended problems: 2\nSkipped as already present in this file: 2\n"
                          L"Skipped as repeats of a position appended before from the same file: 1"
                          L"\n\nDo you want to save changes? (select 'No' to reject them)");
    EXPECT_EQ(OpenCollection().Problems().size(), 5u);
    const std::string sSaved = Read(OpenCollection().Path());
    EXPECT_NE(sSaved.find(KingsAt(3)), std::string::npos) << sSaved;
    EXPECT_NE(sSaved.find(KingsAt(4)), std::string::npos) << sSaved;
}

// Every copy of a position the other file holds goes, the shown problem aside, and the summary
// says how many of them were further copies.
TEST_F(CollectionTest, RemoveTakesEveryCopyOfAPosition) {
    Open(Write("main.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1)) + ProblemText(2, 2, KingsAt(2)) +
                              ProblemText(3, 2, KingsAt(3)) + ProblemText(4, 3, KingsAt(3)) +
                              ProblemText(5, 2, KingsAt(3)) + ProblemText(6, 2, KingsAt(1))));
    const std::wstring sOther = Write("other.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(3)) + ProblemText(2, 2, KingsAt(1)));
    platform::HeadlessFileDialog().PushAnswer(sOther);
    m_pPrompt->Script({TPromptAnswer::Yes});
    RemoveProblemsFoundInOtherFile();
    EXPECT_EQ(LastText(), L"Removed problems: 4\nOf them further copies of positions this file held more than once: 3"
                          L"\nWarning: the current problem cannot be removed."
                          L"\n\nDo you want to save changes? (select 'No' to reject them)");
    std::vector<std::int32_t> vLeft;
    for (const auto& [nId, p] : OpenCollection().Problems()) vLeft.push_back(nId);
    EXPECT_EQ(vLeft, (std::vector<std::int32_t>{1, 2}));
    const std::string sSaved = Read(OpenCollection().Path());
    EXPECT_EQ(sSaved.find(KingsAt(3)), std::string::npos) << sSaved;
}

TEST_F(CollectionTest, StopAllSearchesWaitsForTheSearchesToFinish) {
    Open(Write("a.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1)) + ProblemText(2, 2, KingsAt(2))));
    TChessProblem* p = OpenCollection().Find(2);
    p->Run().m_bSolving = 1;
    p->Run().m_bDone = 0;
    m_window.m_nRunning = 1;
    // A search that needs a while to notice the stop and wind down.
    std::thread search([&] {
        while (p->GetRunState().m_eState != RunState::Stop) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        p->Run().m_bSolving = 0;
        p->Run().m_bDone = 1;
        m_window.m_nRunning = 0;
    });
    EXPECT_TRUE(StopAllSearches(std::chrono::seconds(20)));
    EXPECT_EQ(p->Run().m_bSolving.load(), 0) << "returned only after the search finished";
    EXPECT_EQ(m_window.m_nClears, 1);
    search.join();

    // A search that does not finish: the command gives up and deletes nothing.
    p->Run().m_bSolving = 1;
    EXPECT_FALSE(StopAllSearches(std::chrono::milliseconds(50)));
    m_window.m_nRunning = 1;
    m_pPrompt->Script({TPromptAnswer::Yes});
    const std::wstring sOther = Write("b.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(5)));
    // OpenProblemFile uses the default time-out; make the search end on its own after the stop.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        p->Run().m_bSolving = 0;
        m_window.m_nRunning = 0;
    });
    Open(sOther);
    late.join();
    EXPECT_EQ(Questions().front().m_sText,
              L"All pending threads of mate search will be stopped.\nDo you want to continue?");
    EXPECT_EQ(OpenCollection().Path(), sOther);
}

TEST_F(CollectionTest, MovedCollectionTakesTheWatchAndLeavesTheSourceEmpty) {
    Open(Write("m.cp", "UTF-8\n" + ProblemText(1, 2, KingsAt(1))));
    ProblemCollection moved = std::move(OpenCollection());
    EXPECT_TRUE(OpenCollection().Problems().empty());
    EXPECT_EQ(OpenCollection().Path(), L"");
    EXPECT_FALSE(OpenCollection().IsWatching());
    EXPECT_TRUE(moved.IsWatching());
    EXPECT_EQ(moved.Problems().size(), 1u);
    EXPECT_EQ(moved.GetLargestProblemId(), 1);
    EXPECT_EQ(ProblemCollection().GetLargestProblemId(), -1);
    MoveIntoOpenCollection(std::move(moved));
    EXPECT_EQ(OpenCollection().Problems().size(), 1u);
}

TEST_F(CollectionTest, DialogFilterDropsALeadingDot) {
    (void)AskOpenFileName(L".cp");
    (void)AskOpenFileName(L"*");
    const auto r = platform::HeadlessFileDialog().Requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].m_vFilters[0].first, L"CP Files (*.cp)");
    EXPECT_TRUE(r[0].m_bFileMustExist);
    EXPECT_TRUE(r[0].m_sDefaultExtension.empty());
    EXPECT_EQ(r[1].m_vFilters[0].second, L"*.*");
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// Files whose save once wrote what the window could not open again as it was: opened, saved with
// Ctrl+S and opened again, they give the same problems under the same numbers and the same texts
// kept unread, and the window counts only the problems the file has.
TEST_F(CollectionTest, WhatCtrlSWritesOpensAsItWasRead) {
    const std::string sGood = "{\nFEN: " + KingsAt(1) + "\n}\n";
    struct TRow {
        const char* m_szName;
        std::string m_sFile;
        std::size_t m_nUnread;
    };
    const TRow aRows[] = {
        {"a lone slash after a special line", "UTF-8\n//!note\n/ }\n1 #2\n" + sGood, 0},
        {"a kept text ending in a comment's }", "UTF-8\n1 #2\n" + sGood + "1//}\n", 1},
        {"a word before a problem 0", "UTF-8\nfoo:\n0 #2\n" + sGood, 0},
        {"a comment mark in a bad problem's FEN", "UTF-8\n1 #2 Foo\n{\nFEN: 8/8/*\n}\n2 #2\n" + sGood + "// */\n", 1},
    };
    for (const TRow& row : aRows) {
        SCOPED_TRACE(row.m_szName);
        const std::wstring sPath = Write("s.cp", row.m_sFile);
        Open(sPath);
        std::vector<std::int32_t> vIds;
        for (const auto& [nId, p] : OpenCollection().Problems()) vIds.push_back(nId);
        std::vector<std::string> vTexts;
        for (const TUnreadProblem& u : OpenCollection().UnreadProblems()) vTexts.push_back(u.m_sText);
        EXPECT_EQ(OpenCollection().UnreadProblemCount(), row.m_nUnread);
        ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
        const std::string sSaved = Read(sPath);
        Open(sPath);
        std::vector<std::int32_t> vAgain;
        for (const auto& [nId, p] : OpenCollection().Problems()) vAgain.push_back(nId);
        std::vector<std::string> vTextsAgain;
        for (const TUnreadProblem& u : OpenCollection().UnreadProblems()) vTextsAgain.push_back(u.m_sText);
        EXPECT_EQ(vAgain, vIds) << sSaved;
        EXPECT_EQ(vTextsAgain, vTexts) << sSaved;
        EXPECT_EQ(OpenCollection().UnreadProblemCount(), row.m_nUnread) << sSaved;
    }
}

}  // namespace
}  // namespace tarnwick
