#pragma once
// Theme tags: the built-in table of 52 theme names in the three user languages, the index of all
// tags known to the open collection, the translation of a problem's tags into the language of the
// user interface, and the three drop-down boxes of the side panel (tags, variant names, problems).
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tarnwick {

class TChessProblem;

// One built-in theme: its name in Polish, English and Ukrainian (language index 0, 1, 2).
struct TThemeTag {
    std::array<std::wstring, 3> m_aForms;
};

inline constexpr std::size_t kThemeTagCount = 52;

// The table, in its fixed order. The Ukrainian forms equal the English ones.
[[nodiscard]] const std::vector<TThemeTag>& ThemeTagTable();
// Per language index, the set of that language's forms of all entries.
[[nodiscard]] const std::array<std::set<std::wstring>, 3>& ThemeTagNames();

// Every tag known to the open collection: the tags of its problems, tags joined from other files
// and tags the user created. Window thread (the file reader fills it while the window waits).
[[nodiscard]] std::set<std::wstring>& TagIndex();

// Replaces in tags each table tag written in a language other than nLanguage by its form in
// nLanguage; returns the tags removed and added, so that the caller can mirror the change.
struct TTagTranslation {
    std::set<std::wstring> m_setRemoved;
    std::set<std::wstring> m_setAdded;
};
[[nodiscard]] TTagTranslation TranslateTags(const std::set<std::wstring>& tags, int nLanguage);
// Applies a translation to a set of tags: removals first, then additions.
void ApplyTagTranslation(std::set<std::wstring>& tags, const TTagTranslation& translation);

// Translates the problem's tags into nLanguage, in the problem, in TagIndex and, when given, in the
// window's editing copy of the current problem's tags. User tags are never changed.
void TranslateProblemTags(TChessProblem& problem, int nLanguage,
                          std::set<std::wstring>* pEditingCopy = nullptr);

// TagIndex := the union of the tags of the open collection.
void RebuildTagIndex();

// Asks for a .cp file and adds the tags of all its tag blocks to TagIndex; nothing else of the
// file is used. Returns false when no file was chosen or it could not be read (the user was told).
bool LoadTagsFromFile();
// The tag blocks of a problem file's text: decoded as UTF-8 when the first line starts (after
// blanks and tabs) with "UTF-8", else with the ANSI code page.
[[nodiscard]] std::vector<std::wstring> ReadTagBlocks(const std::string& sFileText);

// The side panel's boxes (control identifiers of the main window).
inline constexpr int kProblemComboBoxId = 501;
inline constexpr int kTagBoxId = 503;
inline constexpr int kVariantNameBoxId = 504;

enum class TTagBoxMode : std::uint8_t { Add = 0, Remove = 1 };

void ShowTagBox(TTagBoxMode eMode);
// Fills the open tag box; false (after telling the user) when there is nothing to remove.
bool FillTagBox(TTagBoxMode eMode);
// Carries out the tag box's text (Enter in the box). Returns true when the box was closed.
bool ApplyTagCommand();
void ShowVariantNameBox();
bool FillVariantNameBox();
void ShowProblemComboBox(bool bWithDescriptions);
void FillProblemComboBox(bool bWithDescriptions);
// Closes every open box (Escape in the message loop).
void CloseSidePanelBoxes();

}  // namespace tarnwick
