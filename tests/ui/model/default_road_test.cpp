// The window on the engine's default road: the special heuristics chosen at the root are what the
// result line names, what the heuristics dialog (Ctrl+F5) opens with, and what the find dialog
// searches the collection by.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "core/heuristic_flags.h"
#include "model_fixture.h"
#include "problem/heuristic_options.h"
#include "solving/engine_setup.h"
#include "tests/support/engine_road.h"
#include "ui/model/heuristics_dialog.h"
#include "ui/model/problem_search.h"

namespace tarnwick::ui::test {
namespace {

// The bundled sample problems, without the file's encoding line (Open writes its own).
std::string SampleProblems() {
    std::ifstream in(TARNWICK_SOURCE_DIR "/data/sample_problems.cp", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string sText = s.str();
    if (sText.rfind("UTF-8", 0) == 0) sText.erase(0, sText.find('\n') + 1);
    return sText;
}

// The heuristics dialog's root as the engine hands it over, recorded.
struct TRecordingView final : IWindowView {
    std::uint32_t m_uAskedHeur = 0;
    int m_nAsked = 0;
    std::function<void(TChessboard&)> m_fnWhileAsked;   // what the user does in the dialog
    bool m_bCancel = false;                              // the user leaves it with Cancel
    THeuristicsFields m_asked;                           // the fields the dialog opened with
    bool AskHeuristics(TChessProblem& /*problem*/, TChessboard& node) override {
        m_uAskedHeur = node.Heur;
        m_asked = FillHeuristicsFields(node);
        ++m_nAsked;
        if (m_fnWhileAsked) m_fnWhileAsked(node);
        return !m_bCancel;
    }
};

class DefaultRoadTest : public TModelTest {
protected:
    void SetUp() override {
        TModelTest::SetUp();
        m_pRoad = std::make_unique<tarnwick::test::TRoadScope>(TEngineRoad{});
    }
    void TearDown() override {
        TModelTest::TearDown();
        m_pRoad.reset();
    }
    std::unique_ptr<tarnwick::test::TRoadScope> m_pRoad;
    // A model whose heuristics dialog is the view's.
    void ShowDialogsIn(TRecordingView& view) {
        m_pModel.reset();
        m_pModel = std::make_unique<TWindowModel>(&view);
        m_pModel->Install();
    }
    void Finish(TWindowModel& model) {
        for (int i = 0; i < 6000 && model.SolveState() != TSolveState::Idle; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(model.SolveState(), TSolveState::Idle);
        model.OnSolveFinished();
    }
};

// Problems 11 and 13 keep the Black king on the edge (11 in the strict form, 13 in the strict form
// with exceptions: each is found by its own form only), problem 7 has the kings near; the
// two-movers have no detection at all.
TEST_F(DefaultRoadTest, TheFindDialogFindsProblemsByTheirDetectedHeuristics) {
    Open(SampleProblems());
    struct TRow {
        std::uint32_t m_uMask;
        std::uint8_t m_nStrict;   // the edge heuristic's form: plain, strict, strict with exceptions
        std::set<std::int32_t> m_expected;
    };
    const TRow rows[] = {{SH_KEEPKINGONTHEEDGE, 0, {}}, {SH_KEEPKINGONTHEEDGE, 1, {11}}, {SH_KEEPKINGONTHEEDGE, 2, {13}},
                         {SH_AREKINGSNEAR, 0, {7}}, {SH_ZUGZWANGTRIANGLES, 0, {}}};
    for (const TRow& r : rows) {
        TFindCriteria c;
        c.m_nHeuristicMask = r.m_uMask;
        c.m_nStrictWanted = r.m_nStrict;
        ASSERT_TRUE(m_pModel->FindProblems(c));
        EXPECT_EQ(m_pModel->FoundProblems().m_setFound, r.m_expected) << GetSpecialHeuristicName(r.m_uMask) << int(r.m_nStrict);
    }
    // The shown problem is still solved as before the search.
    ASSERT_TRUE(m_pModel->StartSolving(false));
    Finish(*m_pModel);
    EXPECT_EQ(m_pModel->StatusText().rfind(L"Ka6-b6", 0), 0u) << platform::WideToUtf8(m_pModel->StatusText());
}

// F5 names the set it ran under; Ctrl+F5 opens the dialog with the set the detection chose.
TEST_F(DefaultRoadTest, ResultLineAndHeuristicsDialogShowTheDetectedSet) {
    Open(ProblemBlock(13, 5, "6K1/6p1/8/R7/4P1k1/4P1P1/5BP1/8"));
    ASSERT_TRUE(m_pModel->StartSolving(false));
    Finish(*m_pModel);
    const std::string sStatus = platform::WideToUtf8(m_pModel->StatusText());
    EXPECT_EQ(sStatus.rfind("Kg8-h7", 0), 0u) << sStatus;
    const std::size_t nAt = sStatus.find(" heuristics: ");
    ASSERT_NE(nAt, std::string::npos) << sStatus;
    // The edge heuristic in the strict form the detection chose, named apart from the plain one.
    EXPECT_EQ(sStatus.find("SH_DONTLETKINGMOVE(excptns)", nAt), nAt + 13) << sStatus;

    TRecordingView view;
    ShowDialogsIn(view);
    Open(ProblemBlock(13, 5, "6K1/6p1/8/R7/4P1k1/4P1P1/5BP1/8"));
    ASSERT_TRUE(m_pModel->StartSolving(false, TBruteForceMode::Off, true));
    Finish(*m_pModel);
    EXPECT_EQ(view.m_nAsked, 1);
    EXPECT_NE(view.m_uAskedHeur & SH_KEEPKINGONTHEEDGE, 0u) << SpecialHeuristicsText(view.m_uAskedHeur);
    // The dialog kept the strict form with exceptions.
    EXPECT_NE(platform::WideToUtf8(m_pModel->StatusText()).find(" heuristics: " + SpecialHeuristicsText(view.m_uAskedHeur, 2)),
              std::string::npos)
        << platform::WideToUtf8(m_pModel->StatusText());
    // A mate in two is searched without special heuristics: Ctrl+F5 solves it at once, as the
    // README says.
    Open(ProblemBlock(1, 2, "k3N3/P7/K6p/8/8/8/8/8"));
    ASSERT_TRUE(m_pModel->StartSolving(false, TBruteForceMode::Off, true));
    Finish(*m_pModel);
    EXPECT_EQ(view.m_nAsked, 1);
    EXPECT_EQ(m_pModel->StatusText().rfind(L"Ka6-b6", 0), 0u) << platform::WideToUtf8(m_pModel->StatusText());
    m_pModel.reset();  // before the view goes
}

// Problem > Settings of current analysis names the set the root started with: the engine's
// choice once the start position is examined, and the dialog's after an OK.
TEST_F(DefaultRoadTest, TheRunsSettingsNameTheRootsInitialHeuristics) {
    TRecordingView view;
    ShowDialogsIn(view);
    Open(ProblemBlock(13, 5, "6K1/6p1/8/R7/4P1k1/4P1P1/5BP1/8"));
    std::wstring sWhileAsked;
    view.m_fnWhileAsked = [&](TChessboard& node) {
        sWhileAsked = m_pModel->AnalysisSettings();
        node.Heur |= SH_AREKINGSNEAR;   // the user adds a heuristic and confirms
    };
    ASSERT_TRUE(m_pModel->StartSolving(false, TBruteForceMode::Off, true));
    Finish(*m_pModel);
    ASSERT_EQ(view.m_nAsked, 1);
    const std::string sAsked = platform::WideToUtf8(sWhileAsked);
    const std::string sPrefix = "* Initial set of heuristics: ";
    const std::size_t nAt = sAsked.find(sPrefix);
    ASSERT_NE(nAt, std::string::npos) << sAsked;
    std::string sDetected = sAsked.substr(nAt + sPrefix.size());
    sDetected.erase(sDetected.find_last_not_of('\n') + 1);
    // The edge heuristic in its strict form, as the detection chose it.
    EXPECT_EQ(sDetected.rfind("SH_DONTLETKINGMOVE", 0), 0u) << sAsked;
    EXPECT_EQ(CurrentProblem()->InitialHeuristics(), "SH_AREKINGSNEAR, " + sDetected);
    // A brute-force run searches without any.
    view.m_fnWhileAsked = nullptr;
    m_pModel->TakeBackAllMoves();   // the key the run played
    ASSERT_TRUE(m_pModel->StartSolving(true, TBruteForceMode::BruteForce));
    Finish(*m_pModel);
    EXPECT_EQ(CurrentProblem()->InitialHeuristics(), "none");
    m_pModel.reset();  // before the view goes
}

// What the user typed in one run's dialog is not the next run's: a zugzwang move named once
// neither comes back checked nor turns the heuristic on for a plain F5, and a quicker-mate depth
// the new run did not keep is said in the dialog.
TEST_F(DefaultRoadTest, WhatTheDialogWasGivenIsNotCarriedIntoTheNextRun) {
    TRecordingView view;
    ShowDialogsIn(view);
    Open(ProblemBlock(1, 2, "k3N3/P7/K6p/8/8/8/8/8") + ProblemBlock(13, 5, "6K1/6p1/8/R7/4P1k1/4P1P1/5BP1/8"));
    ASSERT_TRUE(m_pModel->GoToProblem(13, true, true));
    auto Heuristics = [&] {
        const std::string s = platform::WideToUtf8(m_pModel->StatusText());
        const std::size_t nAt = s.find(" heuristics: ");
        return nAt == std::string::npos ? std::string() : s.substr(nAt);
    };
    view.m_fnWhileAsked = [](TChessboard& node) {
        THeuristicsFields f = FillHeuristicsFields(node);
        f.m_nHeur |= SH_ZUGZWANG;
        f.m_sZugzwangMoves = L"Ra5-a1";
        f.m_sQuickerMateDepth = L"7";
        ASSERT_FALSE(ReadHeuristicsFields(f, node, kLanguageEnglish));
    };
    ASSERT_TRUE(m_pModel->StartSolving(false, TBruteForceMode::Off, true));
    Finish(*m_pModel);
    ASSERT_EQ(view.m_nAsked, 1);
    EXPECT_NE(Heuristics().find("SH_ZUGZWANG"), std::string::npos) << Heuristics();
    EXPECT_TRUE(view.m_asked.m_sQuickerMateDropped.empty());

    // Plain F5 on the same problem, then after another problem and back: as detected.
    view.m_fnWhileAsked = nullptr;
    for (int i = 0; i < 2; ++i) {
        m_pModel->TakeBackAllMoves();
        ASSERT_TRUE(m_pModel->StartSolving(false));
        Finish(*m_pModel);
        EXPECT_EQ(m_pModel->StatusText().rfind(L"Kg8-h7", 0), 0u) << platform::WideToUtf8(m_pModel->StatusText());
        EXPECT_EQ(Heuristics().find("SH_ZUGZWANG"), std::string::npos) << i << Heuristics();
        ASSERT_TRUE(m_pModel->GoToProblem(1, true, true));
        ASSERT_TRUE(m_pModel->GoToProblem(13, true, true));
    }
    // Ctrl+F5: the box opens as the detection left it, and the dropped depth is named.
    m_pModel->TakeBackAllMoves();
    view.m_bCancel = true;
    ASSERT_TRUE(m_pModel->StartSolving(false, TBruteForceMode::Off, true));
    Finish(*m_pModel);
    ASSERT_EQ(view.m_nAsked, 2);
    EXPECT_EQ(view.m_uAskedHeur & SH_ZUGZWANG, 0u);
    EXPECT_TRUE(view.m_asked.m_sZugzwangMoves.empty()) << platform::WideToUtf8(view.m_asked.m_sZugzwangMoves);
    EXPECT_TRUE(view.m_asked.m_sQuickerMateDepth.empty());
    EXPECT_NE(view.m_asked.m_sQuickerMateDropped.find(L"(7)"), std::wstring::npos)
        << platform::WideToUtf8(view.m_asked.m_sQuickerMateDropped);
    // That dialog was cancelled: the next Ctrl+F5 says nothing more of a depth the run before it
    // already dropped and named.
    m_pModel->TakeBackAllMoves();
    view.m_bCancel = false;
    ASSERT_TRUE(m_pModel->StartSolving(false, TBruteForceMode::Off, true));
    Finish(*m_pModel);
    ASSERT_EQ(view.m_nAsked, 3);
    EXPECT_TRUE(view.m_asked.m_sQuickerMateDropped.empty()) << platform::WideToUtf8(view.m_asked.m_sQuickerMateDropped);
    m_pModel.reset();  // before the view goes
}

// Cancel after the fields were read ("Show" writes them to the root): the stopped run names the
// heuristics it ran under, not the cancelled choice.
TEST_F(DefaultRoadTest, ACancelledDialogsRunNamesTheHeuristicsItRanUnder) {
    TRecordingView view;
    ShowDialogsIn(view);
    Open(ProblemBlock(13, 5, "6K1/6p1/8/R7/4P1k1/4P1P1/5BP1/8"));
    view.m_bCancel = true;
    view.m_fnWhileAsked = [](TChessboard& node) {
        THeuristicsFields f = FillHeuristicsFields(node);
        f.m_nHeur = SH_AREKINGSNEAR;
        f.m_bDontLetKingMove = f.m_bDontLetKingMoveExceptions = false;
        ASSERT_FALSE(ReadHeuristicsFields(f, node, kLanguageEnglish));
    };
    ASSERT_TRUE(m_pModel->StartSolving(false, TBruteForceMode::Off, true));
    Finish(*m_pModel);
    const std::string sStatus = platform::WideToUtf8(m_pModel->StatusText());
    EXPECT_EQ(sStatus.find("SH_AREKINGSNEAR"), std::string::npos) << sStatus;
    if (const std::size_t nAt = sStatus.find(" heuristics: "); nAt != std::string::npos) {
        EXPECT_NE(sStatus.find(SpecialHeuristicsText(view.m_uAskedHeur), nAt), std::string::npos) << sStatus;
    }
    m_pModel.reset();  // before the view goes
}

}  // namespace
}  // namespace tarnwick::ui::test
