// The options dialog's check: ranges, adjustments, messages, and nothing applied on a refusal.
#include <gtest/gtest.h>

#include <functional>

#include "model_fixture.h"
#include "ui/model/options_dialog.h"
#include "ui/model/texts.h"

namespace tarnwick::ui::test {
namespace {

constexpr std::uint64_t kPhysical = 16ull << 30;
// The refusal of an online-levels entry, naming the default address.
const std::wstring kOnlineRefused =
    L"Invalid number of levels of analysis with solutions dowanloaded from https://tablebase.lichess.ovh/ (min=-1, max=255).";

TEST(OptionsCheck, FieldsAreCheckedInTheDialogsOrder) {
    SetLanguageIndex(kLanguageEnglish);
    TOptions before;
    before.m_nSchedulerLevels = 6;
    const TOptionsFields base = FieldsFromOptions(before, 4);
    const struct {
        const char* m_szName;
        std::function<void(TOptionsFields&)> m_fnEdit;
        bool m_bOk;
        std::wstring m_sLastNotice;   // empty: no notice
        std::function<bool(const TOptionsCheck&)> m_fnResult;
    } aRows[] = {
        {"unchanged", [](TOptionsFields&) {}, true, L"", [](const TOptionsCheck& c) { return !c.m_bThreadSettingsChanged; }},
        {"ratio 100: the register's cut to 50, said", [](TOptionsFields& f) { f.m_sTempRatio = L"100"; f.m_sPrecalcRatio = L" 100 "; }, true,
         L"\"Max. % of RAM that temporary data of a problem can occupy\" (100) is more than 50 percent of memory: 50 "
         L"is used, so that memory is left for the system and other programs.",
         [](const TOptionsCheck& c) { return c.m_options.m_nMaxMemRatioForTempReg == 50 && c.m_options.m_nPrecalculatedDataBudget == kPhysical; }},
        {"ratio 50 quietly", [](TOptionsFields& f) { f.m_sTempRatio = L"50"; }, true, L"",
         [](const TOptionsCheck& c) { return c.m_options.m_nMaxMemRatioForTempReg == 50 && c.m_vNotices.empty(); }},
        // The register's share as options.ini's reader takes it: OK once kept 0, which every start
        // then refused, and refused 150, which the file cuts to 50.
        {"ratio 101: cut as the file's", [](TOptionsFields& f) { f.m_sTempRatio = L"101"; }, true,
         TempRegRatioCutText(1, 101, L"\"" + Text(TText::OptLabelTempRatio) + L"\""),
         [](const TOptionsCheck& c) { return c.m_options.m_nMaxMemRatioForTempReg == 50; }},
        {"ratio 150 and ten digits: cut as the file's", [](TOptionsFields& f) { f.m_sTempRatio = L" 9999999999 "; }, true,
         L"\"Max. % of RAM that temporary data of a problem can occupy\" (9999999999) is more than 50 percent of memory: "
         L"50 is used, so that memory is left for the system and other programs.",
         [](const TOptionsCheck& c) { return c.m_options.m_nMaxMemRatioForTempReg == 50; }},
        {"ratio 0 refused", [](TOptionsFields& f) { f.m_sTempRatio = L"0"; }, false, Text(TText::OptTempRatio), nullptr},
        {"ratio +7 as the file takes it", [](TOptionsFields& f) { f.m_sTempRatio = L"+7"; f.m_sPrecalcRatio = L"+30"; }, true, L"",
         [](const TOptionsCheck& c) {
             return c.m_options.m_nMaxMemRatioForTempReg == 7 && c.m_options.m_nMaxMemRatioForPrecalculatedData == 30;
         }},
        {"precalculated ratio 101", [](TOptionsFields& f) { f.m_sPrecalcRatio = L"101"; }, false, Text(TText::OptPrecalcRatio),
         nullptr},
        {"ratio 5%", [](TOptionsFields& f) { f.m_sPrecalcRatio = L"5%"; }, false, Text(TText::OptPrecalcRatio), nullptr},
        {"ratio -5", [](TOptionsFields& f) { f.m_sTempRatio = L"-5"; }, false, Text(TText::OptTempRatio), nullptr},
        {"ratio blank", [](TOptionsFields& f) { f.m_sPrecalcRatio = L" "; }, false, Text(TText::OptPrecalcRatio), nullptr},
        {"scheduler 0", [](TOptionsFields& f) { f.m_sScheduler = L"0"; f.m_bCustomScheduler = true; }, true,
         Text(TText::OptCustomSchedulerOff), [](const TOptionsCheck& c) { return c.m_options.m_nSchedulerLevels == 0; }},
        {"scheduler 00", [](TOptionsFields& f) { f.m_sScheduler = L"00"; f.m_bCustomScheduler = false; }, true, L"",
         [](const TOptionsCheck& c) { return c.m_options.m_nSchedulerLevels == 0; }},
        {"scheduler 0x", [](TOptionsFields& f) { f.m_sScheduler = L"0x"; }, true, Text(TText::OptCustomSchedulerOff), nullptr},
        {"scheduler x", [](TOptionsFields& f) { f.m_sScheduler = L"x"; }, false, Text(TText::OptSchedulerLevels) + L"9).", nullptr},
        {"scheduler 10", [](TOptionsFields& f) { f.m_sScheduler = L"10"; }, false, Text(TText::OptSchedulerLevels) + L"9).", nullptr},
        {"online -1", [](TOptionsFields& f) { f.m_sOnlineLevels = L"-1"; }, true, L"",
         [](const TOptionsCheck& c) { return c.m_options.m_nLichessLevels == -1; }},
        {"online -2", [](TOptionsFields& f) { f.m_sOnlineLevels = L"-2"; }, false, kOnlineRefused, nullptr},
        {"online 256", [](TOptionsFields& f) { f.m_sOnlineLevels = L"256"; }, false, kOnlineRefused, nullptr},
        {"threads 0: one thread, said, levels unread", [](TOptionsFields& f) { f.m_sThreads = L"0"; f.m_sLevels = L"999"; }, true,
         ThreadCountAdjustedText(1, L"0", 1),
         [](const TOptionsCheck& c) { return c.m_nThreads == 1 && c.m_options.m_nMultithreadingLevels == 1 && c.m_bThreadSettingsChanged; }},
        {"threads 100", [](TOptionsFields& f) { f.m_sThreads = L"100"; }, true, ThreadCountAdjustedText(1, L"100", 64),
         [](const TOptionsCheck& c) { return c.m_nThreads == 64; }},
        {"threads 99999", [](TOptionsFields& f) { f.m_sThreads = L"99999"; }, true,
         L"Number of threads \"99999\" is not a number from 1 to 64: 64 is used.",
         [](const TOptionsCheck& c) { return c.m_nThreads == 64 && c.m_vNotices.size() == 1; }},
        {"threads -3: one thread, as 0 gives", [](TOptionsFields& f) { f.m_sThreads = L"-3"; }, true,
         ThreadCountAdjustedText(1, L"-3", 1), [](const TOptionsCheck& c) { return c.m_nThreads == 1; }},
        {"threads empty", [](TOptionsFields& f) { f.m_sThreads = L" "; }, true, ThreadCountAdjustedText(1, L"", 1),
         [](const TOptionsCheck& c) { return c.m_nThreads == 1; }},
        {"threads abc", [](TOptionsFields& f) { f.m_sThreads = L"abc"; }, true, ThreadCountAdjustedText(1, L"abc", 1),
         [](const TOptionsCheck& c) { return c.m_nThreads == 1; }},
        {"threads 3x: its leading number, said", [](TOptionsFields& f) { f.m_sThreads = L"3x"; }, true,
         ThreadCountAdjustedText(1, L"3x", 3), [](const TOptionsCheck& c) { return c.m_nThreads == 3; }},
        {"threads 8 quietly", [](TOptionsFields& f) { f.m_sThreads = L" 8 "; }, true, L"",
         [](const TOptionsCheck& c) { return c.m_nThreads == 8 && c.m_vNotices.empty(); }},
        {"threads +3 quietly, as the file takes it", [](TOptionsFields& f) { f.m_sThreads = L"+3"; }, true, L"",
         [](const TOptionsCheck& c) { return c.m_nThreads == 3 && c.m_vNotices.empty(); }},
        {"threads abc, levels 0: both said", [](TOptionsFields& f) { f.m_sThreads = L"abc"; f.m_sLevels = L"0"; }, true,
         ThreadCountAdjustedText(1, L"abc", 1), nullptr},
        {"threads 99, levels 0: both said", [](TOptionsFields& f) { f.m_sThreads = L"99"; f.m_sLevels = L"0"; }, true,
         Text(TText::OptLevelsAdjusted, 1),
         [](const TOptionsCheck& c) { return c.m_vNotices.size() == 2 && c.m_vNotices.front().m_sText == ThreadCountAdjustedText(1, L"99", 64); }},
        {"64 threads on 2 levels", [](TOptionsFields& f) { f.m_sThreads = L"64"; f.m_sLevels = L"2"; }, true, L"", nullptr},
        {"64 threads on 3 levels", [](TOptionsFields& f) { f.m_sThreads = L"64"; f.m_sLevels = L"3"; }, false, Text(TText::OptTooManyThreads), nullptr},
        {"2 threads on 14 levels", [](TOptionsFields& f) { f.m_sThreads = L"2"; f.m_sLevels = L"14"; }, true, L"",
         [](const TOptionsCheck& c) { return c.m_options.m_nMultithreadingLevels == 14; }},
        {"2 threads on 15 levels", [](TOptionsFields& f) { f.m_sThreads = L"2"; f.m_sLevels = L"15"; }, false, Text(TText::OptTooManyThreads), nullptr},
        {"levels 0 adjusted with a note", [](TOptionsFields& f) { f.m_sLevels = L"0"; }, true, Text(TText::OptLevelsAdjusted, 1),
         [](const TOptionsCheck& c) { return c.m_options.m_nMultithreadingLevels == 1; }},
        {"levels -7 quietly 1", [](TOptionsFields& f) { f.m_sLevels = L"-7"; }, true, L"",
         [](const TOptionsCheck& c) { return c.m_options.m_nMultithreadingLevels == 1 && c.m_vNotices.empty(); }},
        {"autosave empty and 0", [](TOptionsFields& f) { f.m_sAutoSaveMinutes = L""; f.m_sAutoSaveMB = L"0"; }, true, L"",
         [](const TOptionsCheck& c) { return c.m_options.m_nAutoSaveMinutes == 0 && c.m_options.m_nAutoSaveMB == 0; }},
        {"autosave 00", [](TOptionsFields& f) { f.m_sAutoSaveMinutes = L"00"; }, false, Text(TText::OptAutoSave), nullptr},
        {"autosave -1", [](TOptionsFields& f) { f.m_sAutoSaveMB = L"-1"; }, false, Text(TText::OptAutoSave), nullptr},
        {"manual control on", [](TOptionsFields& f) { f.m_bManualEngineControl = true; }, true, Text(TText::OptManualControlNote), nullptr},
        {"log with scheduler", [](TOptionsFields& f) { f.m_bLogMoves = true; }, true, Text(TText::OptLogWithScheduler), nullptr},
    };
    for (const auto& r : aRows) {
        TOptionsFields f = base;
        r.m_fnEdit(f);
        const TOptionsCheck c = CheckOptionsFields(f, before, 4, kPhysical);
        EXPECT_EQ(c.m_bOk, r.m_bOk) << r.m_szName;
        EXPECT_EQ(c.m_vNotices.empty() ? std::wstring() : c.m_vNotices.back().m_sText, r.m_sLastNotice) << r.m_szName;
        if (r.m_fnResult) {
            EXPECT_TRUE(r.m_fnResult(c)) << r.m_szName;
        }
    }
}

// The thread count's note is in the user's language and names what was typed (a long text cut)
// and the count used, its leading number here.
TEST(OptionsCheck, ThreadCountNoteNamesTheTextAndTheCountInEachLanguage) {
    TOptions before;
    TOptionsFields f = FieldsFromOptions(before, 4);
    f.m_sThreads = L"  7 threads, if you please ";
    std::vector<std::wstring> vTexts;
    for (int nLanguage : {kLanguagePolish, kLanguageEnglish, kLanguageUkrainian}) {
        SetLanguageIndex(nLanguage);
        const TOptionsCheck c = CheckOptionsFields(f, before, 4, kPhysical);
        ASSERT_TRUE(c.m_bOk);
        EXPECT_EQ(c.m_nThreads, 7);
        ASSERT_EQ(c.m_vNotices.size(), 1u) << nLanguage;
        EXPECT_FALSE(c.m_vNotices.front().m_bWarning);
        const std::wstring& s = c.m_vNotices.front().m_sText;
        const std::size_t nGiven = s.find(L"\"7 threads, if you pl...\"");
        ASSERT_NE(nGiven, std::wstring::npos) << nLanguage;
        EXPECT_NE(s.find(L'7', nGiven + 25), std::wstring::npos) << nLanguage;   // after the quoted text
        vTexts.push_back(s);
    }
    SetLanguageIndex(kLanguageEnglish);
    EXPECT_EQ(vTexts[1], L"Number of threads \"7 threads, if you pl...\" is not a number from 1 to 64: 7 is used.");
    EXPECT_NE(vTexts[0], vTexts[1]);
    EXPECT_NE(vTexts[2], vTexts[1]);
    EXPECT_NE(vTexts[0], vTexts[2]);
}

class OptionsModelTest : public TModelTest {};

// A save of the settings that cannot be written (a settings file that would not read a value back
// as written is refused the same way) says so; the settings still hold.
TEST_F(OptionsModelTest, AFailedSaveIsSaid) {
    const TOptions before = Options();
    SetOptionsFilePath(m_dir / "no such folder" / "options.ini");
    TOptionsFields f = m_pModel->OptionsFields();
    f.m_sAutoSaveMB = L"12";
    const TOptionsCheck c = m_pModel->ApplyOptionsFields(f, true);
    ASSERT_TRUE(c.m_bOk);
    ASSERT_FALSE(c.m_vNotices.empty());
    EXPECT_EQ(c.m_vNotices.back().m_sText, Text(TText::OptSaveFailed));
    EXPECT_EQ(Options().m_nAutoSaveMB, 12);
    SetOptionsFilePath(m_dir / "options.ini");
    Options() = before;
}

// A refused entry changes nothing, even after accepted ones; an accepted set during a run waits
// for its end; Save writes the file and notes that thread settings stay unsaved.
TEST_F(OptionsModelTest, AppliedOnlyWhenAcceptedAndOnlyWhileNothingRuns) {
    const TOptions before = Options();
    TOptionsFields f = m_pModel->OptionsFields();
    f.m_sScheduler = L"3";
    f.m_sThreads = L"8";
    f.m_bManualEngineControl = true;
    f.m_sAutoSaveMB = L"00";
    EXPECT_FALSE(m_pModel->ApplyOptionsFields(f, false).m_bOk);
    EXPECT_EQ(Options().m_nSchedulerLevels, before.m_nSchedulerLevels);
    EXPECT_EQ(Options().m_bEnableManualEngineControl, before.m_bEnableManualEngineControl);
    EXPECT_EQ(m_pModel->FirstMoveThreadCount(), 1);

    Open(ProblemBlock(1, 6, "3R2Kn/Q4NpR/3p1b2/1N1Bp3/Pkr1p3/5n2/P7/8"));
    ASSERT_TRUE(m_pModel->StartSolving(true));
    f.m_sAutoSaveMB = L"10";
    const TOptionsCheck c = m_pModel->ApplyOptionsFields(f, true);
    ASSERT_TRUE(c.m_bOk);
    EXPECT_EQ(c.m_vNotices.back().m_sText, Text(TText::OptThreadsNotSaved));
    EXPECT_TRUE(m_pModel->HasPendingOptions());
    EXPECT_EQ(Options().m_nSchedulerLevels, before.m_nSchedulerLevels) << "not while a search reads it";
    EXPECT_EQ(m_pModel->OptionsFields().m_sScheduler, L"3") << "the dialog reopens with what was accepted";
    EXPECT_TRUE(std::filesystem::exists(m_dir / "options.ini"));
    m_pModel->StopSolving();
    AwaitIdle();
    m_pModel->OnSolveFinished();
    EXPECT_FALSE(m_pModel->HasPendingOptions());
    EXPECT_EQ(Options().m_nSchedulerLevels, 3);
    EXPECT_EQ(Options().m_nAutoSaveMB, 10);
    EXPECT_EQ(m_pModel->FirstMoveThreadCount(), 8);
    Options() = before;
}

}  // namespace
}  // namespace tarnwick::ui::test
