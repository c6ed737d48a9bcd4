#pragma once
// A window model over a problem file written for the test, with a scripted prompt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "core/fen.h"
#include "engine/search/main/search_engine.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "problem/collection.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "ui/model/window_model.h"

namespace tarnwick::ui::test {

inline std::string ProblemBlock(int nId, int nMoves, const std::string& sPlacement, const std::string& sDescription = "") {
    std::ostringstream s;
    s << "\n" << nId << " #" << nMoves << "\n{\n";
    if (!sDescription.empty()) s << "\tDescription: " << sDescription << "\n";
    s << "\tFEN: " << sPlacement << "\n}\n";
    return s.str();
}

inline int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

class TModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> s_nCounter{0};
        m_dir = std::filesystem::temp_directory_path() /
                ("tarnwick_ui_" + std::to_string(::getpid()) + "_" + std::to_string(s_nCounter++));
        std::filesystem::create_directories(m_dir);
        SetOptionsFilePath(m_dir / "options.ini");
        InstallSearchEngine();
        SetLanguageIndex(kLanguageEnglish);
        m_pPrompt = std::make_shared<platform::THeadlessPrompt>(platform::TPromptAnswer::No);
        m_pPrompt->SetSink(nullptr);
        platform::SetPrompt(m_pPrompt);
        m_pModel = std::make_unique<TWindowModel>();
        // The runs of these tests search with one thread whatever the machine (the window itself
        // starts with one per core).
        m_pModel->SetFirstMoveThreadCount(1);
        m_pModel->Install();
    }
    void TearDown() override {
        m_pModel.reset();
        platform::SetPrompt(nullptr);
        WindowState().ClearHistory();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // Waits (a minute at most, unless told) for the run to end.
    void AwaitIdle(int nSeconds = 60) {
        for (int i = 0; i < nSeconds * 100 && m_pModel->SolveState() != TSolveState::Idle; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The run ended, and its end reported as the window does.
    void Finish(int nSeconds = 60) {
        AwaitIdle(nSeconds);
        ASSERT_EQ(m_pModel->SolveState(), TSolveState::Idle);
        m_pModel->OnSolveFinished();
    }
    // Writes the problems to a file and opens it as the window does.
    void Open(const std::string& sProblems) {
        const std::filesystem::path path = m_dir / "test.cp";
        std::ofstream(path, std::ios::binary) << "UTF-8\n" << sProblems;
        const std::wstring sPath = platform::Utf8ToWide(path.string());
        OpenProblemFile(&sPath, false);
        WindowState().ClearHistory();
        if (const TChessProblem* p = CurrentProblem()) WindowState().PushHistory(p->m_nId);
        ASSERT_NE(CurrentProblem(), nullptr);
    }
    [[nodiscard]] std::string StartPlacement() const {
        return GetFENString(*CurrentProblem()->GetPosition(), true);
    }
    [[nodiscard]] std::string ShownPlacement() const { return GetFENString(*m_pModel->ShownPosition(), true); }

    std::filesystem::path m_dir;
    std::shared_ptr<platform::THeadlessPrompt> m_pPrompt;
    std::unique_ptr<TWindowModel> m_pModel;
};

}  // namespace tarnwick::ui::test
