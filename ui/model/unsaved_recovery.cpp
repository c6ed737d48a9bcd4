#include "ui/model/unsaved_recovery.h"

#include <algorithm>
#include <vector>

#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "problem/text_utils.h"

namespace tarnwick::ui {
namespace {

constexpr std::wstring_view kSection = L"Unsaved";
constexpr std::string_view kPrefix = "Unsaved-";

// A path may hold any character but the ini's line ends: those are written as escapes.
std::string EscapeLine(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::wstring UnescapeLine(const std::wstring& s) {
    std::wstring out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != L'\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const wchar_t c = s[++i];
        out += c == L'n' ? L'\n' : c == L'r' ? L'\r' : c;
    }
    return out;
}

}  // namespace

std::filesystem::path UnsavedSetProblemsOfThisProcess(const std::filesystem::path& folder) {
    return folder / (std::string(kPrefix) + std::to_string(platform::GetCurrentProcessId()) + ".cp");
}

bool WriteUnsavedSet(const std::filesystem::path& folder, const std::wstring& sFile, const std::string& sText,
                     int nProblems, int nChanged, std::int32_t nCurrent, bool bWhole, std::string& sError) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::path path = UnsavedSetProblemsOfThisProcess(folder);
    if (!platform::WriteFileReplacing(path, sText, sError)) return false;
    // A value in quotes keeps its blanks at either end.
    const std::string sIni = "[Unsaved]\nFile=\"" + EscapeLine(platform::WideToUtf8(sFile)) + "\"\nProblems=" +
                             std::to_string(nProblems) + "\nChanged=" + std::to_string(nChanged) + "\nCurrent=" + std::to_string(nCurrent) +
                             "\nWhole=" + (bWhole ? "1" : "0") +
                             "\nProcessId=" + std::to_string(platform::GetCurrentProcessId()) + "\n";
    return platform::WriteFileReplacing(path.replace_extension(".ini"), sIni, sError);
}

std::optional<TUnsavedSet> FindUnsavedSet(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> vInis;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        const std::string sName = p.filename().string();
        if (sName.rfind(kPrefix, 0) != 0 || p.extension() != ".ini") continue;
        std::error_code ecFile;
        if (!it->is_regular_file(ecFile)) continue;
        std::filesystem::path problems = p;
        problems.replace_extension(".cp");
        if (!std::filesystem::is_regular_file(problems, ecFile)) continue;
        vInis.emplace_back(std::filesystem::last_write_time(p, ecFile), p);
    }
    if (vInis.empty()) return std::nullopt;
    std::sort(vInis.begin(), vInis.end());
    TUnsavedSet set;
    set.m_ini = vInis.front().second;
    set.m_problems = set.m_ini;
    set.m_problems.replace_extension(".cp");
    set.m_sFile = UnescapeLine(platform::ReadIniString(set.m_ini, kSection, L"File"));
    set.m_nProblems = std::max(1, platform::ReadIniInt(set.m_ini, kSection, L"Problems", 1));
    set.m_nCurrent = platform::ReadIniInt(set.m_ini, kSection, L"Current", -1);
    set.m_bWhole = platform::ReadIniInt(set.m_ini, kSection, L"Whole", 1) != 0;
    // Only the shown problem is kept unless the whole file is: then how many changed may be unknown.
    set.m_nChanged = set.m_bWhole ? std::max(-1, platform::ReadIniInt(set.m_ini, kSection, L"Changed", -1)) : 1;
    return set;
}

void RemoveUnsavedSet(const TUnsavedSet& set) {
    std::error_code ec;
    // The ini first: a set whose problems could not be removed is no longer offered.
    std::filesystem::remove(set.m_ini, ec);
    std::filesystem::remove(set.m_problems, ec);
}

namespace {

std::wstring SetFileName(const TUnsavedSet& set) {
    return set.m_sFile.empty() ? SelectLangText(L"(bez nazwy)", L"(no name)", L"(без назви)") : set.m_sFile;
}

// How many of a whole file's problems were changed, when that is known: " (1 changed)".
std::wstring ChangedCountNote(const TUnsavedSet& set) {
    if (set.m_nChanged < 0) return {};
    const std::wstring n = std::to_wstring(set.m_nChanged);
    return SelectLangText(L" (zmienione: " + n + L")", L" (" + n + L" changed)", L" (змінені: " + n + L")");
}

}  // namespace

std::wstring UnsavedSetQuestion(const TUnsavedSet& set) {
    const std::wstring sFile = SetFileName(set);
    const std::wstring sKept = set.m_problems.wstring();
    const std::wstring sHead = SelectLangText(
        L"Program został ostatnio zamknięty sygnałem systemu (wylogowanie, zatrzymanie usługi), bez pytania o "
        L"niezapisane zmiany.\n\n",
        L"The program was last closed by a stop signal of the system (a logout, a service stop), which could not "
        L"ask about unsaved changes.\n\n",
        L"Програму востаннє закрито сигналом системи (вихід із сеансу, зупинка служби), без питання про "
        L"незбережені зміни.\n\n");
    const std::wstring sTail = SelectLangText(
        L"\nzachowano w pliku\n" + sKept +
            L"\n\nCzy otworzyć je jako niezapisane zmiany tego pliku?\n(Nie usuwa zachowane problemy.)",
        (set.m_bWhole ? L"\nwere kept in file\n" : L"\nwas kept in file\n") + sKept +
            (set.m_bWhole ? L"\n\nDo you want to open them as unsaved changes of that file?"
                          : L"\n\nDo you want to open it as an unsaved change of that file?") +
            L"\n(No deletes the kept problems.)",
        L"\nзбережено у файлі\n" + sKept +
            L"\n\nВідкрити їх як незбережені зміни цього файлу?\n(Ні видаляє збережені проблеми.)");
    if (!set.m_bWhole)
        return sHead + SelectLangText(L"Zmieniony problem pliku\n", L"The changed problem of file\n",
                                      L"Змінену проблему файлу\n") + sFile + sTail;
    const std::wstring n = std::to_wstring(set.m_nProblems);
    return sHead +
           SelectLangText(L"Wszystkie problemy pliku (" + n + L"), z niezapisanymi zmianami" + ChangedCountNote(set) + L",\n",
                          L"The file's " + n + L" problems, with the unsaved changes" + ChangedCountNote(set) + L", of\n",
                          L"Усі проблеми файлу (" + n + L"), з незбереженими змінами" + ChangedCountNote(set) + L",\n") +
           sFile + sTail;
}

std::wstring UnsavedSetOpenedText(const TUnsavedSet& set) {
    const std::wstring sFile = SetFileName(set);
    const std::wstring sTail = SelectLangText(L", zachowane przy zamknięciu sygnałem, są znowu otwarte: zapisz je lub nie",
                                              L", kept when a stop signal closed the program, are open again: save them or not",
                                              L", збережені під час закриття сигналом, знову відкрито: збережіть їх або ні");
    if (!set.m_bWhole)
        return SelectLangText(L"Niezapisane zmiany problemu " + std::to_wstring(set.m_nCurrent) + L" pliku " + sFile,
                              L"The unsaved changes of problem " + std::to_wstring(set.m_nCurrent) + L" of " + sFile,
                              L"Незбережені зміни проблеми " + std::to_wstring(set.m_nCurrent) + L" файлу " + sFile) +
               sTail;
    const std::wstring n = std::to_wstring(set.m_nProblems);
    return SelectLangText(L"Wszystkie problemy (" + n + L") pliku " + sFile + L", z niezapisanymi zmianami" + ChangedCountNote(set),
                          L"The file's " + n + L" problems of " + sFile + L", with the unsaved changes" + ChangedCountNote(set),
                          L"Усі проблеми (" + n + L") файлу " + sFile + L", з незбереженими змінами" + ChangedCountNote(set)) +
           sTail;
}

}  // namespace tarnwick::ui
