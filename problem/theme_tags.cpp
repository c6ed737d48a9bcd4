#include "problem/theme_tags.h"

#include <sstream>

#include "platform/text.h"
#include "problem/chess_problem.h"
#include "problem/text_utils.h"

namespace tarnwick {

namespace {

// English and Polish form of each built-in theme, in table order. Rows 5 and 6 are the same theme
// twice, rows 7 and 8 share their English name: translation always takes the first matching row,
// so an English "stalemate avoidance" becomes the Polish form of row 7.
struct TThemeTagSource {
    const wchar_t* m_sEnglish;
    const wchar_t* m_sPolish;
};

constexpr TThemeTagSource kThemeTagSources[] = {
    {L"castling", L"roszada"},
    {L"castling long", L"długa roszada"},
    {L"castling short", L"krótka roszada"},
    {L"skittles setup", L"klatka"},
    {L"sea snake", L"wąż morski"},
    {L"sea snake", L"wąż morski"},
    {L"stalemate avoidance", L"unikanie pata"},
    {L"stalemate avoidance", L"zagrożenie patem"},
    {L"pendulum", L"wahadło"},
    {L"underpromotion to Bishop", L"promocja na gońca"},
    {L"underpromotion to Knight", L"promocja na skoczka"},
    {L"underpromotion to Rook", L"promocja na wieżę"},
    {L"underpromotion to Bishop (multiple)", L"wielokrotna promocja na gońca"},
    {L"underpromotion to Knight (multiple)", L"wielokrotna promocja na skoczka"},
    {L"underpromotion to Black Knight (multiple)", L"wielokrotna promocja na skoczka w obronie"},
    {L"underpromotion to Rook (multiple)", L"wielokrotna promocja na wieżę"},
    {L"underpromotion to Black Rook (multiple)", L"wielokrotna promocja na wieżę w obronie"},
    {L"promotion to Queen (multiple)", L"wielokrotna promocja na hetmana"},
    {L"promotion to Black Queen (multiple)", L"wielokrotna promocja na hetmana w obronie"},
    {L"double check", L"podwójny szach"},
    {L"considerable sacrifice", L"poświęcenie dużej ilości materiału"},
    {L"symmetrical position", L"symetryczna pozycja"},
    {L"ideal mate", L"mat idealny"},
    {L"model mate", L"mat wzorowy"},
    {L"Siegfried (Rook)", L"wściekła wieża"},
    {L"Siegfried (Queen)", L"wściekła dama"},
    {L"Siegfried (Bishop)", L"wściekły goniec"},
    {L"smothered mate", L"mat Beniowskiego"},
    {L"dual zugzwang", L"obustronny zugzwang"},
    {L"pawn mate", L"mat pionkiem"},
    {L"scaccografia/letters/digits", L"cyfry/litery"},
    {L"illegal position", L"nieprawidłowa pozycja"},
    {L"staircase", L"wędrówka hetmana"},
    {L"Plachutta", L"przesłona Plachuty"},
    {L"Plachutta/Novotny", L"przesłona (Plachuty/Nowotnego etc.)"},
    {L"Plachutta/Novotny blocking + counterblocking", L"przesłona+kontrprzesłona"},
    {L"counterblocking (Plachutta/Novotny)", L"kontrprzesłona"},
    {L"one pawn's moves", L"ruchy jednym pionkiem"},
    {L"promoted material on board", L"figury z promocji na szachownicy"},
    {L"en passant", L"bicie w przelocie"},
    {L"the pawn's march", L"marsz pionka"},
    {L"pawn break", L"przeryw"},
    {L"change of places", L"nieoczekiwana zmiana miejsc"},
    {L"total passivity", L"totalna bierność :)"},
    {L"Phoenix", L"Feniks"},
    {L"favourites", L"ulubione"},
    {L"moves on diagonal", L"wędrówka po diagonali"},
    {L"bricking up", L"zamurowanie"},
    {L"bricking up a figure", L"zamurowanie figury"},
    {L"King's walk", L"wędrówka króla"},
    {L"pulling away", L"odciągnięcie"},
    {L"decastling", L"zderoszowanie"},
};
static_assert(std::size(kThemeTagSources) == kThemeTagCount);

}  // namespace

const std::vector<TThemeTag>& ThemeTagTable() {
    // The Ukrainian names are the English ones.
    static const std::vector<TThemeTag> s_table = [] {
        std::vector<TThemeTag> v;
        v.reserve(kThemeTagCount);
        for (const TThemeTagSource& src : kThemeTagSources)
            v.push_back(TThemeTag{{src.m_sPolish, src.m_sEnglish, src.m_sEnglish}});
        return v;
    }();
    return s_table;
}

const std::array<std::set<std::wstring>, 3>& ThemeTagNames() {
    static const std::array<std::set<std::wstring>, 3> s_names = [] {
        std::array<std::set<std::wstring>, 3> a;
        for (const TThemeTag& tag : ThemeTagTable())
            for (std::size_t i = 0; i < 3; ++i) a[i].insert(tag.m_aForms[i]);
        return a;
    }();
    return s_names;
}

std::set<std::wstring>& TagIndex() {
    static std::set<std::wstring> s_index;
    return s_index;
}

TTagTranslation TranslateTags(const std::set<std::wstring>& tags, int nLanguage) {
    TTagTranslation result;
    // Any language index other than Polish and Ukrainian stands for English.
    const std::size_t nTarget = (nLanguage == kLanguagePolish || nLanguage == kLanguageUkrainian)
                                    ? static_cast<std::size_t>(nLanguage)
                                    : static_cast<std::size_t>(kLanguageEnglish);
    const auto& aNames = ThemeTagNames();
    const auto& table = ThemeTagTable();
    for (const std::wstring& sTag : tags) {
        for (std::size_t i = 0; i < 3; ++i) {
            if (i == nTarget || !aNames[i].contains(sTag)) continue;
            std::wstring sNew;
            for (const TThemeTag& entry : table)
                if (entry.m_aForms[i] == sTag) {
                    sNew = entry.m_aForms[nTarget];
                    break;
                }
            result.m_setRemoved.insert(sTag);
            result.m_setAdded.insert(std::move(sNew));
        }
    }
    return result;
}

void ApplyTagTranslation(std::set<std::wstring>& tags, const TTagTranslation& translation) {
    for (const std::wstring& s : translation.m_setRemoved) tags.erase(s);
    for (const std::wstring& s : translation.m_setAdded) tags.insert(s);
}

void TranslateProblemTags(TChessProblem& problem, int nLanguage,
                          std::set<std::wstring>* pEditingCopy) {
    const TTagTranslation translation = TranslateTags(problem.m_setTags, nLanguage);
    if (translation.m_setRemoved.empty()) return;
    ApplyTagTranslation(problem.m_setTags, translation);
    ApplyTagTranslation(TagIndex(), translation);
    if (pEditingCopy) ApplyTagTranslation(*pEditingCopy, translation);
}

std::vector<std::wstring> ReadTagBlocks(const std::string& sFileText) {
    std::vector<std::wstring> vTags;
    std::istringstream in(sFileText);
    std::string sLine;
    bool bFirst = true;
    bool bUtf8 = false;
    bool bInBlock = false;
    while (std::getline(in, sLine)) {
        // Files written on Windows carry "\r\n"; a text-mode read there drops the "\r".
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (bFirst) {
            bFirst = false;
            const std::size_t n = sLine.find_first_not_of(" \t");
            bUtf8 = n != std::string::npos && sLine.compare(n, 5, "UTF-8") == 0;
        }
        if (bInBlock) {
            if (sLine.starts_with("//#")) {
                const std::string sText = sLine.substr(3);
                vTags.push_back(bUtf8 ? platform::Utf8ToWide(sText) : platform::AnsiToWide(sText));
                continue;
            }
            bInBlock = false;  // this line ends the block and is not looked at further
            continue;
        }
        if (sLine == "//#TAGS") bInBlock = true;
    }
    return vTags;
}

}  // namespace tarnwick
