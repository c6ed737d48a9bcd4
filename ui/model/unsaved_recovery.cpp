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
                     int nChanged, std::int32_t nCurrent, bool bWhole, std::string& sError) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::path path = UnsavedSetProblemsOfThisProcess(folder);
    if (!platform::WriteFileReplacing(path, sText, sError)) return false;
    // A value in quotes keeps its blanks at either end.
    const std::string sIni = "[Unsaved]\nFile=\"" + EscapeLine(platform::WideToUtf8(sFile)) + "\"\nProblems=" +
                             std::to_string(nChanged) + "\nCurrent=" + std::to_string(nCurrent) +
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
    set.m_nChanged = std::max(1, platform::ReadIniInt(set.m_ini, kSection, L"Problems", 1));
    set.m_nCurrent = platform::ReadIniInt(set.m_ini, kSection, L"Current", -1);
    set.m_bWhole = platform::ReadIniInt(set.m_ini, kSection, L"Whole", 1) != 0;
    return set;
}

void RemoveUnsavedSet(const TUnsavedSet& set) {
    std::error_code ec;
    // The ini first: a set whose problems could not be removed is no longer offered.
    std::filesystem::remove(set.m_ini, ec);
    std::filesystem::remove(set.m_problems, ec);
}

std::wstring UnsavedSetQuestion(const TUnsavedSet& set) {
    const std::wstring sCount = std::to_wstring(set.m_nChanged);
    const std::wstring sFile = set.m_sFile.empty() ? SelectLangText(L"(bez nazwy)", L"(no name)", L"(без назви)") : set.m_sFile;
    const std::wstring sKept = set.m_problems.wstring();
    return SelectLangText(
        L"Program został ostatnio zamknięty sygnałem systemu (wylogowanie, zatrzymanie usługi), bez pytania o "
        L"niezapisane zmiany.\n\nZmienione problemy (" + sCount + L") pliku\n" + sFile +
            L"\nzachowano w pliku\n" + sKept +
            L"\n\nCzy otworzyć je jako niezapisane zmiany tego pliku?\n(Nie usuwa zachowane problemy.)",
        L"The program was last closed by a stop signal of the system (a logout, a service stop), which could not "
        L"ask about unsaved changes.\n\nThe changed problems (" + sCount + L") of file\n" + sFile +
            L"\nwere kept in file\n" + sKept +
            L"\n\nDo you want to open them as unsaved changes of that file?\n(No deletes the kept problems.)",
        L"Програму востаннє закрито сигналом системи (вихід із сеансу, зупинка служби), без питання про "
        L"незбережені зміни.\n\nЗмінені проблеми (" + sCount + L") файлу\n" + sFile +
            L"\nзбережено у файлі\n" + sKept +
            L"\n\nВідкрити їх як незбережені зміни цього файлу?\n(Ні видаляє збережені проблеми.)");
}

std::wstring UnsavedSetOpenedText(const TUnsavedSet& set) {
    const std::wstring sCount = std::to_wstring(set.m_nChanged);
    const std::wstring sFile = set.m_sFile.empty() ? SelectLangText(L"(bez nazwy)", L"(no name)", L"(без назви)") : set.m_sFile;
    return SelectLangText(
        L"Niezapisane zmiany problemów (" + sCount + L") pliku " + sFile +
            L", zachowane przy zamknięciu sygnałem, są znowu otwarte: zapisz je lub nie",
        L"The unsaved changes of " + sCount + L" problem(s) of " + sFile +
            L", kept when a stop signal closed the program, are open again: save them or not",
        L"Незбережені зміни проблем (" + sCount + L") файлу " + sFile +
            L", збережені під час закриття сигналом, знову відкрито: збережіть їх або ні");
}

}  // namespace tarnwick::ui
