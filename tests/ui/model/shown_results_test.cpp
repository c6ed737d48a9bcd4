// What the window shows of a finished run belongs to the problem it was found for: its keys leave
// with another problem, file or position, its status line is in the user's language, and the
// window's settings and table jobs say what they did.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "model_fixture.h"
#include "engine/threads/processor_counts.h"
#include "platform/system_info.h"
#include "solving/table_generation.h"
#include "tests/support/assumed_processors.h"
#include "ui/model/options_dialog.h"
#include "ui/model/texts.h"

namespace tarnwick::ui::test {
namespace {

// Problem 1 of the samples: one key, Ka6-b6; problem 2 another two-mover.
const std::string kTwoProblems = ProblemBlock(1, 2, "k3N3/P7/K6p/8/8/8/8/8") + ProblemBlock(2, 2, "8/3Q4/5k2/8/8/3PB1P1/8/K2B4");

class ShownResultsTest : public TModelTest {
protected:
    // F5 from the start position (a finished run leaves its key played on the board).
    void Solve() {
        m_pModel->TakeBackAllMoves();
        ASSERT_TRUE(m_pModel->StartSolving(false));
        AwaitIdle();
        ASSERT_EQ(m_pModel->SolveState(), TSolveState::Idle);
        m_pModel->OnSolveFinished();
    }
    [[nodiscard]] std::string Status() const { return platform::WideToUtf8(m_pModel->StatusText()); }
};

TEST_F(ShownResultsTest, KeysAndStatusLeaveWithTheirProblem) {
    Open(kTwoProblems);
    Solve();
    ASSERT_EQ(m_pModel->SolutionTexts(), std::vector<std::string>{"Ka6-b6"});
    EXPECT_NE(Status().find(" heuristics: "), std::string::npos) << Status();

    // Another problem: neither the key nor the status line of the run stays.
    ASSERT_TRUE(m_pModel->GoToProblem(2, true, true));
    EXPECT_TRUE(m_pModel->SolutionTexts().empty());
    EXPECT_EQ(Status(), "");

    // A position pasted over the solved problem is not what the key was found for.
    ASSERT_TRUE(m_pModel->GoToProblem(1, true, true));
    Solve();
    ASSERT_FALSE(m_pModel->SolutionTexts().empty());
    ASSERT_TRUE(m_pModel->PasteText(L"4k3/8/4K3/8/8/8/8/7R w - - 0 1", false));
    EXPECT_TRUE(m_pModel->SolutionTexts().empty());
    m_pModel->UndoEdit();   // the solved position again: its key is true for it
    EXPECT_EQ(StartPlacement(), "k3N3/P7/K6p/8/8/8/8/8");
    EXPECT_EQ(m_pModel->SolutionTexts(), std::vector<std::string>{"Ka6-b6"});

    // Another file whose problem 1 is another position.
    Open(ProblemBlock(1, 2, "8/8/8/8/8/2k5/8/K1Q5"));
    EXPECT_TRUE(m_pModel->SolutionTexts().empty());
}

// The words the status line adds to a result (time, heuristics, threat) are the user's language's.
// A later position's keys go with the line they were found on: shown while the board passes
// through that position, gone once other moves are played instead.
TEST_F(ShownResultsTest, ALaterPositionsKeysGoWithTheirLine) {
    Open(kTwoProblems);
    for (const char* sz : {"a6b6", "h6h5"})
        ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(sz), Sq(sz + 2))), TUserMoveResult::Made);
    ASSERT_TRUE(m_pModel->StartSolving(false));
    AwaitIdle();
    m_pModel->OnSolveFinished();
    ASSERT_EQ(m_pModel->SolutionTexts().size(), 1u);
    EXPECT_EQ(m_pModel->SolutionTexts().front().rfind("Ne8-c7", 0), 0u);
    EXPECT_EQ(m_pModel->Line().Line().size(), 3u) << "the mate is played";
    ASSERT_TRUE(m_pModel->TakeBackMove());
    EXPECT_FALSE(m_pModel->SolutionTexts().empty()) << "still the position it was found for";
    m_pModel->TakeBackAllMoves();
    for (const char* sz : {"e8d6", "h6h5"})
        ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(sz), Sq(sz + 2))), TUserMoveResult::Made);
    EXPECT_TRUE(m_pModel->SolutionTexts().empty());
    // The line found on, played again: its keys are true for it again.
    m_pModel->TakeBackAllMoves();
    for (const char* sz : {"a6b6", "h6h5"})
        ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(sz), Sq(sz + 2))), TUserMoveResult::Made);
    EXPECT_EQ(m_pModel->SolutionTexts().size(), 1u);
}

// A later position's key is played when the run ends only while the board shows the position it
// was found for: another line of the same length (Ka6-b5 instead of Ka6-b6), where the key
// Ne8-c7 is a legal move too, gets no move played.
TEST_F(ShownResultsTest, ALaterPositionsKeyIsPlayedOnlyOnItsOwnLine) {
    Open(kTwoProblems);
    const auto Play = [&](std::initializer_list<const char*> vMoves) {
        m_pModel->TakeBackAllMoves();
        for (const char* sz : vMoves)
            ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(sz), Sq(sz + 2))), TUserMoveResult::Made) << sz;
    };
    Play({"a6b6", "h6h5"});
    ASSERT_TRUE(m_pModel->StartSolving(false));
    AwaitIdle();
    // The run has ended; before its end is reported, the board goes to the other line.
    Play({"a6b5", "h6h5"});
    m_pModel->OnSolveFinished();
    ASSERT_EQ(m_pModel->Line().Line().size(), 2u) << "no key played on the other line";
    EXPECT_TRUE(IsSameMove(m_pModel->Line().Line().front(), MakeMove(Sq("a6"), Sq("b5"))));
}

// A solved problem shows the keys its run proved whenever the user comes back to it: after other
// problems, a new problem saved on the way (Ctrl+N, Yes), and a run that ended while another
// problem was shown. That run says so once, in a box in the window's language (no ". :" for a
// problem without a description), and not again on the way back.
TEST_F(ShownResultsTest, ASolvedProblemShowsItsKeysWheneverTheUserComesBack) {
    Open(kTwoProblems + ProblemBlock(3, 1, "k7/8/1K6/8/8/8/8/7R"));
    Solve();
    ASSERT_EQ(m_pModel->SolutionTexts(), std::vector<std::string>{"Ka6-b6"});
    ASSERT_TRUE(m_pModel->GoToProblem(2, true, true));
    ASSERT_TRUE(m_pModel->GoToProblem(3, true, true));
    ASSERT_TRUE(m_pModel->GoToProblem(1, true, true));
    EXPECT_EQ(m_pModel->SolutionTexts(), std::vector<std::string>{"Ka6-b6"}) << "after other problems";
    ASSERT_TRUE(m_pModel->CreateNewProblem());
    m_pPrompt->SetFixedAnswer(platform::TPromptAnswer::Yes);   // the new problem saved on the way back
    ASSERT_TRUE(m_pModel->GoToProblem(1, true, true));
    m_pPrompt->SetFixedAnswer(platform::TPromptAnswer::No);
    EXPECT_EQ(m_pModel->SolutionTexts(), std::vector<std::string>{"Ka6-b6"}) << "after Ctrl+N and a save";

    // Problem 3's run ends while problem 2 is shown.
    for (const int nLanguage : {kLanguageUkrainian, kLanguageEnglish}) {
        SCOPED_TRACE(nLanguage);
        SetLanguageIndex(nLanguage);
        ASSERT_TRUE(m_pModel->GoToProblem(3, true, true));
        m_pModel->TakeBackAllMoves();
        ASSERT_TRUE(m_pModel->StartSolving(false));
        ASSERT_TRUE(m_pModel->GoToProblem(2, true, true));   // the run goes on (No to the stop)
        const std::size_t nBoxes = m_pPrompt->History().size();
        Finish();
        const auto vBoxes = m_pPrompt->History();
        ASSERT_EQ(vBoxes.size(), nBoxes + 1);
        EXPECT_EQ(vBoxes.back().m_sText, L"1" + Text(TText::SolutionsFoundOfProblem) + L"3: Rh1-h8");
        EXPECT_EQ(vBoxes.back().m_sCaption, Text(TText::SolvingThreadForProblem) + L"3" + Text(TText::ThreadCompletedWord));
        EXPECT_TRUE(m_pModel->SolutionTexts().empty()) << "problem 2 shows its own";
        ASSERT_TRUE(m_pModel->GoToProblem(1, true, true));
        ASSERT_TRUE(m_pModel->GoToProblem(3, true, true));
        ASSERT_EQ(m_pModel->SolutionTexts().size(), 1u) << "a run ended behind another problem";
        EXPECT_EQ(m_pModel->SolutionTexts().front().rfind("Rh1-h8x", 0), 0u);   // (an ideal mate, said so)
        EXPECT_EQ(m_pPrompt->History().size(), nBoxes + 1) << "said once";
    }
}

TEST_F(ShownResultsTest, TheResultLineSpeaksTheUsersLanguage) {
    const struct {
        int m_nLanguage;
        const char* m_szHeuristics;
        const char* m_szSeconds;
    } aRows[] = {{kLanguageEnglish, " heuristics: none", " sec.)"},
                 {kLanguagePolish, " heurystyki: brak", " sek.)"},
                 {kLanguageUkrainian, " \u0435\u0432\u0440\u0438\u0441\u0442\u0438\u043a\u0438: \u043d\u0435\u043c\u0430\u0454",
                  " \u0441\u0435\u043a.)"}};
    Open(kTwoProblems);
    for (const auto& r : aRows) {
        SetLanguageIndex(r.m_nLanguage);
        Solve();
        const std::string s = Status();
        EXPECT_NE(s.find(r.m_szHeuristics), std::string::npos) << s;
        EXPECT_NE(s.find(r.m_szSeconds), std::string::npos) << s;
        if (r.m_nLanguage != kLanguageEnglish) {
            EXPECT_EQ(s.find("heuristics"), std::string::npos) << s;
            EXPECT_EQ(s.find("sec."), std::string::npos) << s;
        }
    }
    SetLanguageIndex(kLanguageEnglish);
}

// Saving the settings writes what was changed and keeps the rest: with one thread the levels,
// which only more threads use, stay as the file had them; only a changed thread count is noted
// as not saved.
TEST_F(ShownResultsTest, SavedSettingsNoteOnlyWhatIsNotSaved) {
    Options().m_nMultithreadingLevels = 3;
    TOptionsFields f = m_pModel->OptionsFields();
    f.m_sAutoSaveMinutes = L"7";
    const TOptionsCheck c = m_pModel->ApplyOptionsFields(f, true);
    ASSERT_TRUE(c.m_bOk);
    EXPECT_TRUE(c.m_vNotices.empty()) << platform::WideToUtf8(c.m_vNotices.front().m_sText);
    std::ifstream in(m_dir / "options.ini");
    const std::string sFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(sFile.find("MultithreadingLevels=3"), std::string::npos) << sFile;
    EXPECT_NE(sFile.find("AutoSaveMinutes=7"), std::string::npos) << sFile;
    EXPECT_EQ(Options().m_nMultithreadingLevels, 3);

    f = m_pModel->OptionsFields();
    f.m_sThreads = L"2";
    const TOptionsCheck d = m_pModel->ApplyOptionsFields(f, true);
    ASSERT_TRUE(d.m_bOk);
    ASSERT_EQ(d.m_vNotices.size(), 1u);
    EXPECT_EQ(d.m_vNotices.back().m_sText, Text(TText::OptThreadsNotSaved));
    EXPECT_NE(platform::WideToUtf8(d.m_vNotices.back().m_sText).find("thread count"), std::string::npos);
    Options().m_nMultithreadingLevels = 1;
}

// The notes of Save settings say what the next start does: the thread count comes from the
// machine (never "one thread"), and levels saved on a machine whose start sets two are named.
TEST_F(ShownResultsTest, TheSaveNotesSayWhatTheNextStartDoes) {
    const std::string sThreads = platform::WideToUtf8(Text(TText::OptThreadsNotSaved));
    EXPECT_NE(sThreads.find("each start takes it from the machine"), std::string::npos) << sThreads;
    EXPECT_EQ(sThreads.find("one thread)"), std::string::npos) << sThreads;
    const struct {
        int m_nBefore, m_nSaved;
        bool m_bMachineSetsLevels;
        bool m_bNote;
    } aRows[] = {{2, 1, true, true}, {2, 3, true, true}, {1, 2, true, false}, {2, 2, true, false},
                 {2, 1, false, false}, {1, 3, false, false}};
    for (const auto& r : aRows) {
        const std::optional<std::wstring> sNote = SavedLevelsNote(r.m_nBefore, r.m_nSaved, r.m_bMachineSetsLevels, 1);
        EXPECT_EQ(sNote.has_value(), r.m_bNote) << r.m_nBefore << " -> " << r.m_nSaved << " " << r.m_bMachineSetsLevels;
        if (sNote) {
            EXPECT_EQ(*sNote, L"The multithreading levels were saved, but on this machine each start sets them to 2.");
        }
    }
    // Through the dialog: the note comes exactly when the machine's start sets the levels (eight
    // cores do, four do not).
    const std::uint64_t nPhysicalBefore = PhysicalCoreCountAtStart.load(), nLogicalBefore = LogicalProcessorCount.load();
    for (const std::uint64_t nCores : {8u, 4u}) {
        PhysicalCoreCountAtStart.store(nCores);
        LogicalProcessorCount.store(nCores);
        Options().m_nMultithreadingLevels = 2;
        TOptionsFields f = m_pModel->OptionsFields();
        f.m_sThreads = std::to_wstring(std::max(2, m_pModel->FirstMoveThreadCount()));
        f.m_sLevels = L"3";
        const TOptionsCheck c = m_pModel->ApplyOptionsFields(f, true);
        ASSERT_TRUE(c.m_bOk);
        const bool bNoted = std::any_of(c.m_vNotices.begin(), c.m_vNotices.end(), [](const TOptionsNotice& n) {
            return n.m_sText.find(L"multithreading levels") != std::wstring::npos;
        });
        EXPECT_EQ(bNoted, nCores == 8) << nCores << " cores";
    }
    PhysicalCoreCountAtStart.store(nPhysicalBefore);
    LogicalProcessorCount.store(nLogicalBefore);
    Options().m_nMultithreadingLevels = 1;
}

// A table made from the window takes the machine's cores, as the command line does, while the
// window's thread count is the one it starts with; a count the user raised is taken over the
// levels, at most one worker per core.
TEST_F(ShownResultsTest, TableJobsTakeTheMachinesCores) {
    Open(ProblemBlock(1, 3, "8/8/8/4k3/8/8/8/R3K3"));
    for (const std::uint32_t nCores : {6u, 1u}) {
        const tarnwick::test::TAssumedProcessors machine(2 * nCores, nCores);
        EXPECT_EQ(m_pModel->TableGenerationThreads(), TableGeneratorThreads(0));
        EXPECT_EQ(m_pModel->TableGenerationThreads(), std::min(nCores, kMostGeneratorThreads));
        ASSERT_TRUE(m_pModel->StepThreadCount(true));
        EXPECT_EQ(m_pModel->TableGenerationThreads(), std::min<std::uint32_t>(2, nCores)) << nCores << " cores";
        ASSERT_TRUE(m_pModel->StepThreadCount(false));
    }
}

}  // namespace
}  // namespace tarnwick::ui::test
