// What the engine's start-up installs into the problem record, seen through the record: the
// reader keys the start position's solved-problems register, the memory ratio of the options
// sizes each problem's temporary register (when it is made and when the ratio changes), and the
// remembered mates of a run go into the register; the move-origin walk sees the later-position flag.
#include "engine/search/main/search_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/fen.h"
#include "engine/search/main/solve.h"
#include "platform/text.h"
#include "problem/chess_problem.h"
#include "problem/options.h"
#include "problem/problem_file.h"
#include "problem/text_utils.h"
#include "registers/temporary/chessboard_register.h"
#include "registers/temporary/register_budget.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {
namespace {

// The process-wide settings a test changes come back afterwards.
class SearchEngineHooks : public ::testing::Test {
protected:
    void SetUp() override {
        InstallSearchEngine();
        m_options = Options();
        m_nLimitMB = RegisterSettings().m_nTempRegMemoryLimitMB.load();
        m_nPhysical = RegisterSettings().m_nPhysicalMemoryOverride.load();
    }
    void TearDown() override {
        Options() = m_options;
        RegisterSettings().m_nTempRegMemoryLimitMB.store(m_nLimitMB);
        RegisterSettings().m_nPhysicalMemoryOverride.store(m_nPhysical);
    }

private:
    TOptions m_options;
    std::uint32_t m_nLimitMB = 0;
    std::uint64_t m_nPhysical = 0;
};

TEST_F(SearchEngineHooks, ReadingAProblemKeysItsPositionRegisterWithoutTouchingFiles) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tarnwick_keying_" + std::to_string(::getpid()) + ".cp");
    std::ofstream(file) << "UTF-8\n\n1 #2\n{\n\tFEN: 8/3Q4/5k2/8/8/3PB1P1/8/K2B4\n}\n\n"
                           "2 #3\n{\n\tFEN: 7B/8/8/8/8/p1K3Q1/5P2/1k6\n}\n";
    TProblemMap map;
    ReadProblemFile(platform::Utf8ToWide(file.string()), map, false, false);
    std::filesystem::remove(file);
    ASSERT_EQ(map.size(), 2u);
    for (const auto& [nId, pProblem] : map) {
        const TChessboardRegister<bool>* pRegister = PositionRegister(*pProblem);
        ASSERT_NE(pRegister, nullptr);
        EXPECT_EQ(std::memcmp(pRegister->Board().data(), pProblem->GetPosition()->m_board, 64), 0) << nId;
        EXPECT_TRUE(pRegister->SolvedFile().empty()) << nId;  // named only when first consulted
    }
    EXPECT_NE(std::memcmp(PositionRegister(*map.at(1))->Board().data(), PositionRegister(*map.at(2))->Board().data(), 64), 0);
}

TEST_F(SearchEngineHooks, MemoryRatioSizesTheTemporaryRegister) {
    constexpr std::uint64_t kPhysical = std::uint64_t(4) << 30;  // 4 GiB
    RegisterSettings().m_nPhysicalMemoryOverride.store(kPhysical);
    Options().m_nMaxMemRatioForTempReg = 50;
    PublishOptionsToRegisters();
    EXPECT_EQ(RegisterSettings().m_nTempRegMemoryLimitMB.load(), 2048u);
    TChessProblem problem;
    ASSERT_NE(problem.GetTempRegister(), nullptr);
    EXPECT_EQ(problem.GetTempRegister()->MaxElements(), ComputeRegisterBudget(kPhysical, 2048).m_nMaxElements);

    // A changed ratio reaches the register of a problem that exists already.
    Options().m_nTempRegMemoryLimitMB = 2048;
    Options().m_nMaxMemRatioForTempReg = 10;
    TChessProblem* const apProblems[] = {&problem};
    EXPECT_TRUE(ApplyMaxMemRatioForTempReg(kPhysical, apProblems, 1));
    EXPECT_EQ(problem.GetTempRegister()->MaxElements(), ComputeRegisterBudget(kPhysical, 409).m_nMaxElements);
    EXPECT_LT(ComputeRegisterBudget(kPhysical, 409).m_nMaxElements, ComputeRegisterBudget(kPhysical, 2048).m_nMaxElements);
}

// The registers write their errors and file notes in the user's language: the language set at
// start (or by the window's switch) reaches them with the options, so that a Polish user's
// contradiction in the solved-problems register reads in Polish.
TEST_F(SearchEngineHooks, TheRegistersSpeakTheUsersLanguage) {
    struct TCase {
        int nLanguage;
        TUiLanguage eRegister;
        const char* szInsertText;
    };
    for (const TCase& c : {TCase{kLanguagePolish, TUiLanguage::Polish, "Sprzeczna informacja w TChessboardRegister::Insert()"},
                           TCase{kLanguageUkrainian, TUiLanguage::Ukrainian, "Incoherent information in TChessboardRegister::Insert()"},
                           TCase{kLanguageEnglish, TUiLanguage::English, "Incoherent information in TChessboardRegister::Insert()"}}) {
        SetLanguageIndex(c.nLanguage);
        PublishOptionsToRegisters();
        EXPECT_EQ(TChessboardRegister<bool>::Language(), c.eRegister) << c.nLanguage;
        TChessboardRegister<bool> reg;
        TBoard64 board{};
        board[4] = WHITE_KING;
        board[60] = BLACK_KING;
        reg.Insert(3, board, true, nullptr, false);
        try {
            reg.Insert(5, board, false, nullptr, false);
            ADD_FAILURE() << "a contradiction was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.szInsertText) << c.nLanguage;
        }
    }
    // A switch of language alone (no options read) reaches them too.
    SetLanguageIndex(kLanguagePolish);
    PublishLanguageToRegisters();
    EXPECT_EQ(TChessboardRegister<bool>::Language(), TUiLanguage::Polish);
    SetLanguageIndex(kLanguageEnglish);
    PublishLanguageToRegisters();
    EXPECT_EQ(TChessboardRegister<bool>::Language(), TUiLanguage::English);
}

TEST_F(SearchEngineHooks, RememberedMatesGoIntoTheTemporaryRegister) {
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, "7B/8/8/8/8/p1K3Q1/5P2/1k6 w - - 0 1", 2, sError)) << sError;
    TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister();
    ASSERT_NE(pRegister, nullptr);
    pRegister->SetHashSize(0x4000, false);
    const TChessboard& root = *problem.GetPosition();
    EXPECT_EQ(pRegister->FindResult(3, root), 254);  // nothing known

    problem.RememberMate(root.m_board, 3);
    EXPECT_EQ(problem.RegisterRememberedMates(root), 1u);
    EXPECT_EQ(pRegister->FindResult(3, root), 1);  // a mate within 3 plies
}

// The root of a later-position run has real moves behind it: the move-origin walk looks through
// them only then. History: d7-d5 was played; the root's d5 pawn came from a Black pawn on d7.
TEST(SearchEngine, MoveOriginWalkSeesTheProblemsLaterPositionFlag) {
    InstallSearchEngine();
    TChessboard history;
    bool bMismatch = false, bEp = false;
    ASSERT_TRUE(ParseFEN(history, "4k3/3p4/8/8/8/8/8/R3K3 b - - 0 1", bMismatch, bEp));
    TChessboard root = history;
    root.m_pParent = &history;
    root.m_lastMove = MakeMove(SquareOf(3, 6), SquareOf(3, 4));
    root.m_board[SquareOf(3, 6)] = EMPTY;
    root.m_board[SquareOf(3, 4)] = BLACK_PAWN;
    root.m_nMoves = root.m_nRootMoves = 5;
    ASSERT_TRUE(root.IsSearchRoot());

    TChessProblem problem;
    root.m_pProblem = &problem;
    problem.m_bLaterPositionRun = 1;
    EXPECT_TRUE(root.CameFromBlackPawn(SquareOf(3, 4)));
    problem.m_bLaterPositionRun = 0;
    EXPECT_FALSE(root.CameFromBlackPawn(SquareOf(3, 4)));
    root.m_pProblem = nullptr;  // no problem: no later-position run
    EXPECT_FALSE(root.CameFromBlackPawn(SquareOf(3, 4)));
}

}  // namespace
}  // namespace tarnwick
