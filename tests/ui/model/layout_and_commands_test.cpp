#include <gtest/gtest.h>

#include "ui/model/tooltips.h"

#include <set>
#include <string>

#include "ui/model/board_geometry.h"
#include "ui/model/commands.h"
#include "ui/model/texts.h"

namespace tarnwick::ui {
namespace {

TEST(BoardGeometry, PointsToSquaresBothWaysRound) {
    const struct {
        int x, y;
        bool bRotated;
        std::optional<int> onSquare;
    } aRows[] = {
        {0, 429, false, 0},      // a1, bottom left
        {399, 31, false, 63},    // h8, top right
        {400, 31, false, 63},    // the right edge still belongs to the h-file
        {10, 420, true, 63},     // rotated: h8 bottom left
        {390, 40, true, 0},      // rotated: a1 top right
        {225, 355, false, 12},   // e2
        {0, 30, false, std::nullopt},
        {401, 200, false, std::nullopt},
        {200, 431, false, std::nullopt},
    };
    for (const auto& row : aRows)
        EXPECT_EQ(SquareAtPoint(row.x, row.y, row.bRotated), row.onSquare) << row.x << "," << row.y;
    for (int sq = 0; sq < 64; ++sq)
        for (bool bRotated : {false, true}) {
            const TRect r = SquareRect(sq, bRotated);
            EXPECT_EQ(SquareAtPoint(r.m_nLeft + 25, r.m_nTop + 25, bRotated), std::optional<int>(sq));
        }
}

TEST(BoardGeometry, PromotionByScreenQuarterAndPaletteCells) {
    const TRect e8 = SquareRect(60, false);
    EXPECT_EQ(PromotionAtPoint(e8.m_nLeft + 5, e8.m_nTop + 5), 12);     // upper left: queen
    EXPECT_EQ(PromotionAtPoint(e8.m_nLeft + 45, e8.m_nTop + 5), 8);     // upper right: rook
    EXPECT_EQ(PromotionAtPoint(e8.m_nLeft + 5, e8.m_nTop + 45), 4);     // lower left: bishop
    EXPECT_EQ(PromotionAtPoint(e8.m_nLeft + 45, e8.m_nTop + 45), 16);   // lower right: knight
    const TRect d1Rotated = SquareRect(3, true);                          // the quarters stay on screen
    EXPECT_EQ(PromotionAtPoint(d1Rotated.m_nLeft + 5, d1Rotated.m_nTop + 5), 12);
    EXPECT_EQ(PaletteManAtPoint(431, 31), 0x41);
    EXPECT_EQ(PaletteManAtPoint(430 + 32 + 5, 60), 0x8C);
    EXPECT_EQ(PaletteManAtPoint(430 + 6 * 32 + 1, 60), 0x82);
    EXPECT_EQ(PaletteManAtPoint(429, 40), 0);
    for (std::uint8_t ucMan : {0x41, 0x4C, 0x48, 0x44, 0x50, 0x42})
        EXPECT_EQ(PaletteManAtPoint(430 + 32 * PaletteColumn(ucMan) + 10, 40), ucMan);
}

TEST(Commands, AcceleratorsAreThoseOfTheWindow) {
    const struct {
        std::uint16_t nId;
        std::string_view sKeys;
    } aRows[] = {{kCmdSolve, "F5"},          {kCmdSolveAll, "Shift+F5"}, {kCmdUndo, "Ctrl+Z"},
                 {kCmdRedo, "Ctrl+Y"},       {kCmdCopy, "Ctrl+C"},       {kCmdCopyFen, "Ctrl+Shift+C"},
                 {kCmdPaste, "Ctrl+V"},      {kCmdOpen, "Ctrl+O"},       {kCmdSave, "Ctrl+S"},
                 {kCmdNewProblem, "Ctrl+N"}, {kCmdShiftLeft, "Ctrl+L"},  {kCmdShiftRight, "Ctrl+R"},
                 {kCmdShiftUp, "Ctrl+U"},    {kCmdShiftDown, "Ctrl+D"},  {kCmdFirst, "Ctrl+Home"},
                 {kCmdLast, "Ctrl+End"},     {kCmdHistoryBack, "Ctrl+-"}, {kCmdHistoryForward, "Ctrl++"},
                 {kCmdNext, "Ctrl+Shift+Right"}, {kCmdPrevious, "Ctrl+Shift+Left"}};
    for (const auto& row : aRows) {
        const auto it = std::find_if(kCommands.begin(), kCommands.end(), [&](const TCommand& c) { return c.m_nId == row.nId; });
        ASSERT_NE(it, kCommands.end()) << row.nId;
        EXPECT_EQ(it->m_sAccelerator, row.sKeys) << row.nId;
    }
    std::set<std::uint16_t> setIds;
    std::set<std::string_view> setKeys;
    for (const TCommand& c : kCommands) {
        EXPECT_TRUE(setIds.insert(c.m_nId).second) << "command " << c.m_nId << " twice";
        if (!c.m_sAccelerator.empty()) {
            EXPECT_TRUE(setKeys.insert(c.m_sAccelerator).second) << c.m_sAccelerator;
        }
    }
}

TEST(Commands, EnablingFollowsTheWindowState) {
    TMenuContext idleAtStart;
    idleAtStart.m_bHasProblem = true;
    TMenuContext moved = idleAtStart;
    moved.m_bMoved = true;
    moved.m_bWhiteToMove = false;
    TMenuContext busy = idleAtStart;
    busy.m_bBusy = true;
    busy.m_bMoved = true;
    busy.m_bRedo = true;
    TMenuContext paused = busy;
    paused.m_bPaused = true;
    TMenuContext pastEnd = moved;
    pastEnd.m_bPliesLeft = false;
    TMenuContext first = idleAtStart;
    first.m_bFirstProblem = true;
    first.m_nHistoryCursor = 0;
    first.m_nHistorySize = 2;
    const struct {
        const char* m_szName;
        const TMenuContext& m_c;
        std::uint16_t m_nId;
        bool m_bEnabled;
    } aRows[] = {
        {"solve at the start", idleAtStart, kCmdSolve, true},
        {"solve with Black to move (best defence)", moved, kCmdSolve, true},
        {"solve while solving", busy, kCmdSolve, false},
        {"all solutions after moves", moved, kCmdSolveAll, true},
        {"solve past the stipulation", pastEnd, kCmdSolve, false},
        {"all solutions past the stipulation", pastEnd, kCmdSolveAll, false},
        {"pause when idle", idleAtStart, kCmdPause, false},
        {"pause while solving", busy, kCmdPause, true},
        {"pause one thread while the panel follows every thread", busy, kCmdPauseThread, false},
        {"pause while paused", paused, kCmdPause, false},
        {"resume while running", busy, kCmdResume, false},
        {"resume while paused", paused, kCmdResume, true},
        {"stop while paused", paused, kCmdStop, true},
        {"stop when idle", idleAtStart, kCmdStop, false},
        {"stop while solving", busy, kCmdStop, true},
        {"take back at the start", idleAtStart, kCmdTakeBack, false},
        {"take back after moves", moved, kCmdTakeBack, true},
        {"take back while solving", busy, kCmdTakeBack, false},
        {"redo move while solving", busy, kCmdRedoMove, false},
        {"position setting while solving", busy, kCmdPositionSetting, false},
        {"copy moves after moves", moved, kCmdCopyMovesFull, true},
        {"save unmodified", idleAtStart, kCmdSave, false},
        {"previous from the first", first, kCmdPrevious, false},
        {"previous from another", idleAtStart, kCmdPrevious, true},
        {"history back at its start", first, kCmdHistoryBack, false},
        {"history forward before its end", first, kCmdHistoryForward, true},
        {"next is never disabled", busy, kCmdNext, true},
    };
    for (const auto& row : aRows) EXPECT_EQ(IsCommandEnabled(row.m_nId, row.m_c), row.m_bEnabled) << row.m_szName;
}

TEST(Texts, EveryTextHasThreeLanguagesAndUnknownIndicesReadEnglish) {
    for (const TTextRow& row : TextTable()) {
        EXPECT_FALSE(row.m_sPolish.empty()) << int(row.m_eId);
        EXPECT_FALSE(row.m_sEnglish.empty()) << int(row.m_eId);
        EXPECT_FALSE(row.m_sUkrainian.empty()) << int(row.m_eId);
    }
    EXPECT_EQ(Text(TText::SolveStart, 0), L"&Szukaj mata");
    EXPECT_EQ(Text(TText::SolveStart, 2), L"&Шукати мат");
    EXPECT_EQ(Text(TText::SolveStart, 7), L"&Search for mate");
}

// The Ukrainian texts call a problem by one word, "проблема", in the menus, the boxes, the status
// line and the tooltips alike (they had "задача" beside it).
TEST(Texts, UkrainianNamesAProblemByOneWord) {
    // (An accelerator's "&" inside the word hides nothing.)
    const auto Mixes = [](std::wstring_view sText) {
        std::wstring s(sText);
        std::erase(s, L'&');
        return s.find(L"задач") != std::wstring::npos || s.find(L"Задач") != std::wstring::npos;
    };
    for (const TTextRow& row : TextTable()) EXPECT_FALSE(Mixes(row.m_sUkrainian)) << int(row.m_eId);
    for (const TTipRow& row : TipTable()) EXPECT_FALSE(Mixes(row.m_sUkrainianTitle)) << int(row.m_eTip);
    EXPECT_EQ(Text(TText::MenuProblem, 2), L"Про&блема");
    EXPECT_EQ(Text(TText::NextProblem, 2), L"На&ступна проблема");
}

// The table-check questions have their Ukrainian text (they had the English one).
TEST(Texts, TheTableCheckQuestionsHaveTheirUkrainianText) {
    for (const TText e : {TText::TablesPackedDataQuestion, TText::TablesForceDiskQuestion}) {
        EXPECT_NE(Text(e, 2), Text(e, 1)) << int(e);
        EXPECT_NE(Text(e, 2).find(L"Бажаєте продовжити?"), std::wstring::npos) << int(e);
    }
}

// Polish and Ukrainian have their own text wherever the English one is words: only the language
// menu's names, the key and button names that Polish writes alike, a number's range and the
// one Polish joke stay the same (the table check's questions, its counts, "Cancelled", the
// engine's thread question and others had the English text in every language).
TEST(Texts, EveryWordedTextHasItsPolishAndUkrainianForm) {
    using enum TText;
    const std::set<TText> setSameInPolish{MenuProblem, MenuLanguage, NewProblemNoStipulationMenu, LanguagePolish,
                                          LanguageEnglish, LanguageUkrainian, PanelSeconds, OptLabelOk, FindLabelReset,
                                          FindLabelStop, OptOnlineLevelsRange, MegabytesUnit, GigabytesUnit};
    const std::set<TText> setSameInUkrainian{MenuLanguage, NewProblemNoStipulationMenu, LanguagePolish, LanguageEnglish,
                                             LanguageUkrainian, OptLabelOk};
    for (const TTextRow& row : TextTable()) {
        if (!setSameInPolish.count(row.m_eId)) {
            EXPECT_NE(row.m_sPolish, row.m_sEnglish) << int(row.m_eId);
        }
        if (!setSameInUkrainian.count(row.m_eId)) {
            EXPECT_NE(row.m_sUkrainian, row.m_sEnglish) << int(row.m_eId);
        }
    }
    EXPECT_EQ(Text(Cancelled, 0), L"Anulowano");
    EXPECT_EQ(Text(Cancelled, 2), L"Скасовано");
    EXPECT_EQ(TextWith(IndexPastTableEnd, 2, {L"50000", L"40959"}),
              L"Індекс 50000 виходить за кінець цієї таблиці: її позиції мають номери від 0 до 40959.");
}

// A value is put in as it stands: a "%s" in a path is not read as one more place to fill.
TEST(Texts, TextWithPutsEachValueInOnceInOrder) {
    EXPECT_EQ(TextWith(TText::TablesAdditionalPathQuestion, 1, {L"/data/%s"}),
              L"There is an additional PrecalcPath = /data/%s\nDo you want to continue?");
    EXPECT_EQ(TextWith(TText::FindStoppedAfter, 0, {L"10", L"%s", L"3"}),
              L"Wyszukiwanie przerwane po 10 z %s problemów: dotąd znaleziono 3");
    EXPECT_EQ(TextWith(TText::FindProblemOfMatching, 2, {L"2", L"5"}), L"Проблема 2 із 5, які відповідають критеріям");
}

}  // namespace
}  // namespace tarnwick::ui

#include "ui/model/tooltips.h"

namespace tarnwick::ui {
namespace {

TEST(Tooltips, PolishBodyWithATitleInTheOtherLanguages) {
    for (const TTipRow& row : TipTable()) {
        EXPECT_FALSE(row.m_sBody.empty());
        EXPECT_FALSE(row.m_sEnglishTitle.empty());
        EXPECT_FALSE(row.m_sUkrainianTitle.empty());
    }
    EXPECT_EQ(TipText(TTip::Save, 0), L"Zapisz zmiany do pliku");
    EXPECT_EQ(TipText(TTip::Save, 1), L"Save changes to file\nZapisz zmiany do pliku");
    EXPECT_EQ(TipText(TTip::Save, 2), L"Зберегти зміни у файл\nZapisz zmiany do pliku");
    EXPECT_EQ(TipText(TTip::Save, 9), TipText(TTip::Save, 1)) << "other indices read as English";
}

}  // namespace
}  // namespace tarnwick::ui
