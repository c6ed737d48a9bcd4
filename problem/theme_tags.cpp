/*
 * Translates built-in theme tags between languages, reads tag lines from problem files and runs
 * the drop-down boxes of the side panel. One process-wide set, TagIndex, holds the known tags: it
 * is refilled from the open collection, extended from files and changed by translation and by the
 * add and remove commands. The boxes and their modes live in the window state, so a Show function
 * creates its box there before the matching Fill function looks it up, and ApplyTagCommand later
 * acts on the mode that FillTagBox stored.
 */
#include "problem/theme_tags.h"

#include <algorithm>
#include <optional>
#include <fstream>
#include <sstream>

#include "platform/file_io.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "problem/collection.h"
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

// The order of rows matters wherever a name occurs twice, since the first row with it wins.
// Translating "zagrożenie patem" to English and back therefore ends at "unikanie pata".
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
// A row added or removed here needs kThemeTagCount changed with it, or the build stops.
static_assert(std::size(kThemeTagSources) == kThemeTagCount);

}  // namespace

// Built once, on the first call. The forms are put in the order of the language indices (0 Polish,
// 1 English, 2 Ukrainian), not in the source rows' English-first order, so m_aForms can be indexed
// by language.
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

// One set of names for each language index, for a quick test whether a tag is built in. Names that
// occur in two rows collapse into one entry.
const std::array<std::set<std::wstring>, 3>& ThemeTagNames() {
    static const std::array<std::set<std::wstring>, 3> s_names = [] {
        std::array<std::set<std::wstring>, 3> a;
        for (const TThemeTag& tag : ThemeTagTable())
            for (std::size_t i = 0; i < 3; ++i) a[i].insert(tag.m_aForms[i]);
        return a;
    }();
    return s_names;
}

// Callers get the set itself, not a copy, so a change through the reference is seen everywhere at
// once.
std::set<std::wstring>& TagIndex() {
    static std::set<std::wstring> s_index;
    return s_index;
}

// Looks each tag up among the names of the languages other than the target and swaps a hit for the
// target form of its row. With Polish as target, "castling long" is removed and "długa roszada"
// added; a tag that is in no table stays out of both sets.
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
            // English and Ukrainian names are equal, so an English tag with English as target is
            // still found under index 2. It then lands in both the removed and the added set,
            // unchanged.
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

// Erasing must come before inserting: a tag that translates to itself stands in both sets, and the
// opposite order would lose it.
void ApplyTagTranslation(std::set<std::wstring>& tags, const TTagTranslation& translation) {
    for (const std::wstring& s : translation.m_setRemoved) tags.erase(s);
    for (const std::wstring& s : translation.m_setAdded) tags.insert(s);
}

void TranslateProblemTags(TChessProblem& problem, int nLanguage,
                          std::set<std::wstring>* pEditingCopy) {
    // The change is worked out once, from the problem's tags before they are touched, and the same
    // result is then applied to the problem, the shared index and the editing copy.
    const TTagTranslation translation = TranslateTags(problem.m_setTags, nLanguage);
    if (translation.m_setRemoved.empty()) return;
    ApplyTagTranslation(problem.m_setTags, translation);
    ApplyTagTranslation(TagIndex(), translation);
    if (pEditingCopy) ApplyTagTranslation(*pEditingCopy, translation);
}

// Collects the tags from the blocks of a problem file. A line that is exactly "//#TAGS" opens a
// block, and each following line starting with "//#" gives one tag, the rest of that line taken as
// it stands, blanks included. Order and duplicates are kept; the callers' set removes the latter.
std::vector<std::wstring> ReadTagBlocks(const std::string& sFileText) {
    std::vector<std::wstring> vTags;
    std::istringstream in(sFileText);
    std::string sLine;
    bool bFirst = true;
    // As the file reader decides: the mark, or a text that is valid UTF-8 (the code page here).
    bool bUtf8 = platform::IsValidUtf8(sFileText);
    bool bInBlock = false;
    while (std::getline(in, sLine)) {
        // Files written on Windows carry "\r\n"; a text-mode read there drops the "\r".
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (bFirst) {
            bFirst = false;
            const std::size_t n = sLine.find_first_not_of(" \t");
            // The mark on the first line can only switch UTF-8 on. It matters when some bytes of
            // the file are not valid: the sound tags are then still read as UTF-8 and only the
            // broken ones are dropped.
            if (n != std::string::npos && sLine.compare(n, 5, "UTF-8") == 0) bUtf8 = true;
        }
        // The test for an open block comes before the test for a header, so a second "//#TAGS"
        // directly inside a block is read as a tag named "TAGS".
        if (bInBlock) {
            if (sLine.starts_with("//#")) {
                const std::string sText = sLine.substr(3);
                // A tag whose bytes are not the UTF-8 the file says it holds is left out, not
                // taken garbled.
                if (!bUtf8)
                    vTags.push_back(platform::AnsiToWide(sText));
                else if (std::optional<std::wstring> os = platform::TryUtf8ToWide(sText))
                    vTags.push_back(std::move(*os));
                continue;
            }
            bInBlock = false;  // this line ends the block and is not looked at further
            continue;
        }
        if (sLine == "//#TAGS") bInBlock = true;
    }
    return vTags;
}

// Starts from nothing, so known tags that no problem of the collection carries, such as those read
// by LoadTagsFromFile, are gone afterwards.
void RebuildTagIndex() {
    std::set<std::wstring>& index = TagIndex();
    index.clear();
    for (const auto& [nId, pProblem] : OpenCollection().Problems())
        if (pProblem) index.insert(pProblem->m_setTags.begin(), pProblem->m_setTags.end());
}

// Adds the tags of a chosen file to the known ones without assigning them to a problem. False
// means that no file was chosen, which passes silently, or that reading failed, which is reported;
// a file without tag blocks still counts as success.
bool LoadTagsFromFile() {
    const std::wstring sPath = AskOpenFileName(L"cp");
    if (sPath.empty()) return false;
    // Only a regular file is read: a FIFO or device never holds the program.
    std::string sText, sError;
    if (!platform::ReadWholeFile(platform::PathOf(sPath), sText, sError, {kMaxProblemFileBytes, platform::kNoLineLimit})) {
        ShowMessage(SelectLangText(L"Błąd odczytu pliku.", L"Error reading file.",
                                   L"Помилка читання файлу."),
                    SelectLangText(L"Informacja", L"Information", L"Інформація"),
                    platform::TPromptButtons::Ok, platform::TPromptIcon::Information);
        return false;
    }
    for (std::wstring& sTag : ReadTagBlocks(sText)) TagIndex().insert(std::move(sTag));
    return true;
}


// ------------------------------------------------------------------------------------------------
// The side panel's boxes.

namespace {

std::wstring CaptionInformation() {
    return SelectLangText(L"Informacja", L"Information", L"Інформація");
}
std::wstring CaptionQuestion() { return SelectLangText(L"Pytanie", L"Question", L"Питання"); }

// A drop-down box 20 pixels high, 5 pixels below the anchor, from x = 430 to x = 622.
std::unique_ptr<platform::IInlineControl> CreateSidePanelBox(int nId, const platform::TRect& anchor) {
    const int nTop = anchor.m_nBottom + 5;
    return platform::GetInlineControlFactory().Create(nId, platform::TInlineControlKind::ComboBox,
                                                      {430, nTop, 622, nTop + 20});
}

// Goes through the whole collection; ApplyTagCommand uses it to decide whether a removed tag stays
// known.
bool AnyProblemHasTag(const std::wstring& sTag) {
    for (const auto& [nId, p] : OpenCollection().Problems())
        if (p && p->m_setTags.contains(sTag)) return true;
    return false;
}

// The box is destroyed first, so the repaint and the menu update both run with no tag box open.
void CloseTagBoxAndRefresh() {
    WindowState().m_pTagBox.reset();
    GetProblemWindow().Repaint();
    GetProblemWindow().UpdateMenuState();
}

}  // namespace

void ShowTagBox(TTagBoxMode eMode) {
    MainWindowState& state = WindowState();
    // A box that is already open stays as it is, even when it was opened for the other mode.
    if (state.m_pTagBox) return;
    state.m_pTagBox = CreateSidePanelBox(kTagBoxId, GetProblemWindow().TagButtonRect());
    if (!state.m_pTagBox) return;
    // FillTagBox finds the box through the window state, so it must be stored there first. The box
    // is shown only once filled, and dropped when there is nothing to remove.
    if (!FillTagBox(eMode))
        state.m_pTagBox.reset();
    else
        state.m_pTagBox->Show();
}

// Lists the known tags that fit the mode: those the current problem has for removal, those it
// lacks otherwise. Without a current problem, adding offers all known tags and removing offers
// none.
bool FillTagBox(TTagBoxMode eMode) {
    MainWindowState& state = WindowState();
    // Stored before anything else because ApplyTagCommand reads the mode from here when the user
    // confirms.
    state.m_eTagBoxMode = eMode;
    platform::IInlineControl* pBox = state.m_pTagBox.get();
    const TChessProblem* pProblem = CurrentProblem();
    std::size_t nItems = 0;
    for (const std::wstring& sTag : TagIndex()) {
        const bool bHas = pProblem && pProblem->m_setTags.contains(sTag);
        // In Remove mode a tag the problem has gives true != true, which is false, so it is
        // listed; one it lacks is skipped. In the other mode the outcome is reversed.
        if (bHas != (eMode == TTagBoxMode::Remove)) continue;
        if (pBox) pBox->AddItem(sTag);
        ++nItems;
    }
    // The count is kept apart from the box, so this answer is also right when no box exists.
    if (eMode == TTagBoxMode::Remove && nItems == 0) {
        ShowMessage(SelectLangText(L"Brak tagów przypisanych do tego problemu",
                                   L"No tags are assigned to this problem",
                                   L"Для цієї проблеми не призначено тегів"),
                    CaptionInformation(), platform::TPromptButtons::Ok,
                    platform::TPromptIcon::Information);
        return false;
    }
    if (pBox) {
        pBox->SetText(eMode == TTagBoxMode::Remove
                          ? SelectLangText(L"Wybierz tag do usunięcia", L"Select tag/label to remove",
                                           L"Виберіть тег/мітку для видалення ")
                          : SelectLangText(L"Wybierz lub wpisz tag", L"Select or enter tag/label",
                                           L"Виберіть або введіть тег/мітку "));
        // With the prompt selected, the first typed character replaces it.
        pBox->SelectAllText();
        pBox->SetFocus();
    }
    return true;
}

// Carries out what was chosen or typed in the tag box. Adding a known tag is done at once, while
// creating a tag or removing one needs a confirmation. False leaves the tags unchanged and an open
// box open, so the user can try again.
bool ApplyTagCommand() {
    MainWindowState& state = WindowState();
    if (!state.m_pTagBox) return false;
    // A tag is one line of the file: a pasted line break becomes a blank.
    const std::wstring sTag = OneLineText(state.m_pTagBox->GetText(512));
    const bool bKnown = TagIndex().contains(sTag);
    TChessProblem* pProblem = CurrentProblem();
    const bool bRemove = state.m_eTagBoxMode == TTagBoxMode::Remove;
    if (bRemove && !bKnown) {
        ShowMessage(SelectLangText(L"Wybierz z listy tag do usunięcia",
                                   L"Select the tag to delete from the list",
                                   L"Виберіть зі списку тег, який потрібно видалити "),
                    CaptionInformation(), platform::TPromptButtons::Ok,
                    platform::TPromptIcon::Information);
        return false;
    }
    if (!bRemove && bKnown) {
        // The snapshot has to precede the change, or undo would come back to the state that
        // already has the tag.
        GetProblemWindow().PushUndoSnapshot();
        if (pProblem) pProblem->m_setTags.insert(sTag);
        CloseTagBoxAndRefresh();
        return true;
    }
    const std::wstring sQuestion =
        bRemove ? SelectLangText(L"Czy na pewno chcesz usunąć poniższy tag z tego problemu?\n",
                                 L"Are you sure you want to delete the following tag from this "
                                 L"problem?\n",
                                 L"Ви впевнені, що хочете видалити наступний тег із цієї проблеми?\n")
                : SelectLangText(L"Czy na pewno chcesz utworzyć nowy, poniższy tag?\n",
                                 L"Are you sure you want to create a new tag:\n",
                                 L"Ви впевнені, що хочете створити новий тег:\n");
    // Any answer but Ok ends here, before the snapshot, so a refused question leaves no empty undo
    // step.
    if (ShowMessage(sQuestion + sTag, CaptionQuestion(), platform::TPromptButtons::OkCancel,
                    platform::TPromptIcon::Question) != platform::TPromptAnswer::Ok)
        return false;
    GetProblemWindow().PushUndoSnapshot();
    if (bRemove) {
        if (pProblem) pProblem->m_setTags.erase(sTag);
        // The tag must already be off the current problem when the collection is searched;
        // otherwise that problem itself could be found and keep the tag known.
        if (!AnyProblemHasTag(sTag)) TagIndex().erase(sTag);
    } else {
        if (pProblem) pProblem->m_setTags.insert(sTag);
        // A new tag becomes known even when there is no current problem to carry it.
        TagIndex().insert(sTag);
    }
    CloseTagBoxAndRefresh();
    return true;
}

void ShowVariantNameBox() {
    MainWindowState& state = WindowState();
    if (state.m_pVariantNameBox) return;
    state.m_pVariantNameBox =
        CreateSidePanelBox(kVariantNameBoxId, GetProblemWindow().VariantIndicatorRect());
    if (!state.m_pVariantNameBox) return;
    if (state.m_nPendingVariantCommand == 4 && state.m_sVariantChosenForRename)
        state.m_pVariantNameBox->SetText(*state.m_sVariantChosenForRename);
    // Filling comes before showing, so the box appears with its names and its text in place.
    FillVariantNameBox();
    state.m_pVariantNameBox->Show();
}

// Offers the variant names of the current problem. Pending command 0 (save as variant) puts the
// main variant's name first, whether or not the problem has such an entry; for other commands the
// main name appears only if the map holds it. The result is true on each path, also without a box.
bool FillVariantNameBox() {
    MainWindowState& state = WindowState();
    platform::IInlineControl* pBox = state.m_pVariantNameBox.get();
    if (!pBox) return true;
    const std::wstring& sMain = MainVariantName(GetLanguageIndex());
    const bool bSaveAsVariant = state.m_nPendingVariantCommand == 0;
    // The loop below leaves this name out for the same command, so it is not listed twice.
    if (bSaveAsVariant) pBox->AddItem(sMain);
    if (const TChessProblem* pProblem = CurrentProblem())
        for (const auto& [sName, variant] : pProblem->m_mapVariants)
            if (!bSaveAsVariant || sName != sMain) pBox->AddItem(sName);
    // A chosen name is put in ready for editing; without one the text is only a prompt. Either is
    // selected afterwards, so typing replaces it.
    if (state.m_nPendingVariantCommand == 4 && state.m_sVariantChosenForRename)
        pBox->SetText(*state.m_sVariantChosenForRename);
    else
        pBox->SetText(SelectLangText(L"Wybierz/wpisz nazwę", L"Select/enter name",
                                     L"Виберіть/введіть назву"));
    pBox->SelectAllText();
    pBox->SetFocus();
    return true;
}

// Opens the box for choosing a problem by number. The plain form sits over the number field and
// grows with the digits of the ids; the form with descriptions has a fixed width and a longer
// list.
void ShowProblemComboBox(bool bWithDescriptions) {
    MainWindowState& state = WindowState();
    // No to the changes drops them (a new problem with them) and the box opens all the same.
    if (AskToSaveChanges(false) == kCancelled || state.m_pProblemBox) return;
    // The floor of 0 keeps a negative id from adding its minus sign to the digit count.
    const std::int32_t nLargest = std::max(OpenCollection().GetLargestProblemId(), 0);
    const int nDigits = static_cast<int>(std::to_string(nLargest).size());
    // A largest id of 250 has 3 digits, which gives 10 * (5 * 3 + 10) = 250 pixels. The form with
    // descriptions does not use this width.
    const int w = 10 * (5 * nDigits + 10);
    const platform::TRect field = GetProblemWindow().ProblemNumberFieldRect();
    const int nFieldHeight = field.m_nBottom - field.m_nTop;
    platform::TRect rect;
    if (!bWithDescriptions) {
        rect.m_nLeft = field.m_nLeft;
        rect.m_nTop = field.m_nTop + 2;
        rect.m_nRight = std::max(field.m_nRight, field.m_nLeft + w);
        // The offsets cancel out, so the list ends 150 pixels below the field: a field from 100 to
        // 120 gives a top of 102 and a bottom of 270.
        rect.m_nBottom = rect.m_nTop + 150 + nFieldHeight - 2;
    } else {
        rect.m_nLeft = 400;
        rect.m_nTop = field.m_nTop + 27;
        rect.m_nRight = 634;
        // By the same sum the bottom lies 300 pixels below the field: for a field from 100 to 120
        // the box runs from 127 to 420.
        rect.m_nBottom = rect.m_nTop + 300 + nFieldHeight - 27;
    }
    state.m_pProblemBox = platform::GetInlineControlFactory().Create(
        kProblemComboBoxId, platform::TInlineControlKind::ComboBox, rect);
    if (!state.m_pProblemBox) return;
    FillProblemComboBox(bWithDescriptions);
    state.m_pProblemBox->Show();
    // Set only after the box was really created and shown; CloseSidePanelBoxes clears it together
    // with the box.
    state.m_bProblemBoxOpen = true;
}

// Adds one item for each entry of the collection, in the collection's order. A mate in 3 with
// number 12 reads "12. #3 " followed by its description, a selfmate "12. s#3 "; an entry without a
// problem shows only its number.
void FillProblemComboBox(bool bWithDescriptions) {
    MainWindowState& state = WindowState();
    platform::IInlineControl* pBox = state.m_pProblemBox.get();
    if (!pBox) return;
    std::size_t nIndex = 0;
    for (const auto& [nId, p] : OpenCollection().Problems()) {
        std::wstring sItem = std::to_wstring(nId);
        if (bWithDescriptions && p) {
            // The stipulation as the problem's header shows it: none for a problem without one.
            std::wstring sStipulation;
            if (p->GetKind() == ProblemKind::Mate) sStipulation = L"#" + std::to_wstring(p->GetMoveCount()) + L" ";
            if (p->GetKind() == ProblemKind::Selfmate) sStipulation = L"s#" + std::to_wstring(p->GetMoveCount()) + L" ";
            // Only the first 1000 characters of a description go into the item, and a shorter one
            // is taken whole.
            sItem += L". " + sStipulation + p->m_sDescription.substr(0, 1000);
        }
        pBox->AddItem(sItem);
        // Selection goes by position, not by id, and the item must have been added before it can
        // be selected. nIndex therefore also counts entries without a problem, since they take a
        // place in the list too.
        if (state.m_nCurrentProblem && *state.m_nCurrentProblem == nId) pBox->SelectItem(nIndex);
        ++nIndex;
    }
    pBox->SetFocus();
}

// Closes whichever boxes are open; resetting an empty pointer does nothing, so it can be called at
// any time. Unlike CloseTagBoxAndRefresh it does not repaint or update the menu.
void CloseSidePanelBoxes() {
    MainWindowState& state = WindowState();
    state.m_pTagBox.reset();
    state.m_pVariantNameBox.reset();
    state.m_pProblemBox.reset();
    state.m_bProblemBoxOpen = false;
}

}  // namespace tarnwick
