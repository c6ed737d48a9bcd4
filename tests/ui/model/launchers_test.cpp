// A second instance on the shown position: its numbered one-problem file, a path with blanks that
// reaches the new process whole, and the quit question.
#include "ui/model/launchers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "model_fixture.h"
#include "platform/process.h"

namespace tarnwick::ui::test {
namespace {

class LaunchersTest : public TModelTest {
protected:
    // A program that writes its argument count and first argument into out.txt beside it.
    std::filesystem::path Recorder(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        const std::filesystem::path script = folder / "record args.sh";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/out.txt\"\n";
        ::chmod(script.c_str(), 0755);
        return script;
    }
    static std::string WaitForFile(const std::filesystem::path& p) {
        for (int i = 0; i < 500 && !std::filesystem::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(LaunchersTest, TempFilesAreNumberedFromOne) {
    const std::filesystem::path first = WriteTempProblemFile(m_dir, "12_", L"1 #2 {}", false);
    const std::filesystem::path second = WriteTempProblemFile(m_dir, "12_", L"1 #2 {}", false);
    EXPECT_EQ(first, m_dir / "tmp" / "12_1.cp");
    EXPECT_EQ(second, m_dir / "tmp" / "12_2.cp");
    EXPECT_EQ(WriteTempProblemFile(m_dir, "", L"x", true), m_dir / "tmp" / "1.cpx");
    std::ifstream in(first);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "UTF-8\n\n1 #2 {}");
}

TEST_F(LaunchersTest, TheShownPositionReachesTheNewInstanceWhole) {
    Open(ProblemBlock(7, 2, "k3N3/P7/K6p/8/8/8/8/8", "Two keys"));
    ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq("a6"), Sq("b6"))), TUserMoveResult::Made);
    const std::filesystem::path base = m_dir / "a base folder with blanks";
    const std::filesystem::path program = Recorder(m_dir / "bin dir");
    const std::filesystem::path file = m_pModel->StartNewInstanceWithShownPosition(program, base);
    ASSERT_EQ(file, base / "tmp" / "7_1.cp");
    EXPECT_EQ(WaitForFile(m_dir / "bin dir" / "out.txt"), "1|" + file.string());
    // The file holds one problem: the position after the move, the remaining stipulation.
    TProblemMap map;
    ReadProblemFile(platform::Utf8ToWide(file.string()), map, false, false);
    ASSERT_EQ(map.size(), 1u);
    const TChessProblem& p = *map.begin()->second;
    EXPECT_EQ(map.begin()->first, 1);
    EXPECT_EQ(GetFENString(*p.GetPosition(), true), "k3N3/P7/1K5p/8/8/8/8/8");
    EXPECT_NE(p.m_sDescription.find(L"Two keys"), std::wstring::npos);
}

TEST_F(LaunchersTest, QuitAsksOnlyWhileSearchesRun) {
    EXPECT_TRUE(ConfirmQuitWhileSearching(0));
    EXPECT_TRUE(m_pPrompt->History().empty());
    m_pPrompt->Script({platform::TPromptAnswer::No});
    EXPECT_FALSE(ConfirmQuitWhileSearching(2));
    EXPECT_EQ(m_pPrompt->History().back().m_sText,
              L"Search for solution is pending for 2 problem(s).\nAre you sure you want to quit?");
    m_pPrompt->Script({platform::TPromptAnswer::Yes});
    EXPECT_TRUE(ConfirmQuitWhileSearching(1));
}

}  // namespace
}  // namespace tarnwick::ui::test
