#include "ui/model/window_place.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "problem/collection.h"
#include "tests/platform/temp_dir.h"
#include "ui/model/board_geometry.h"

namespace tarnwick::ui::test {
namespace {

// The scale of the layout by the client area's size and the enlarged panel's growth: the board
// and the panels fill the room the window has, in width or in height, and nothing is drawn
// beyond it.
TEST(ClientScale, TheLayoutFillsTheClientAreaAndNeverRunsPastIt) {
    const struct {
        const char* m_szWhat;
        int m_nWidth, m_nHeight, m_nGrowth;
        double m_fScale;
        int m_nPanelNeed = 0;
    } aRows[] = {
        {"the first size", 640, 505, 0, 1.0},
        {"the first size, panel enlarged", 640, 587, 82, 1.0},
        {"a pixel short at a fractional scale", 639, 504, 0, 1.0},
        {"taller only: the panel takes the height", 640, 800, 0, 1.0},
        {"wider only: the panel takes the width", 1000, 505, 0, 1.0},
        {"maximised at 1280x1024", 1280, 963, 0, 963.0 / 505},
        {"maximised at 1280x1024, panel enlarged", 1280, 963, 82, 963.0 / 587},
        {"1024x600: the enlarged panel takes what is left", 1024, 538, 82, 1.0},
        {"1024x600 at 144 DPI", 683, 335, 0, 335.0 / 505},
        {"1024x600 at 144 DPI, panel enlarged", 683, 335, 82, 335.0 / 505},
        {"the longest problems' panel on a large screen", 1280, 963, 402, 963.0 / 907},
        {"a window too small for anything", 100, 100, 0, kLeastClientScale},
        // A run's lines need more than the scale leaves the enlarged panel: the layout is drawn
        // smaller, never where the panel has the room already, never for more than the growth,
        // and never for the smallest panel (its lines are cut and said whole in the tooltip).
        {"1024x600 at 144 DPI, the panel's third line", 683, 335, 82, 335.0 / 519, 14},
        {"1024x600: the panel has room for its lines", 1024, 538, 82, 1.0, 28},
        {"the first size, the panel's third line", 640, 505, 0, 1.0, 14},
        {"1024x600 at 144 DPI, the smallest panel's third line", 683, 335, 0, 335.0 / 505, 14},
        {"1024x600 at 144 DPI, a need beyond the growth", 683, 335, 82, 335.0 / 587, 120},
        {"maximised at 1280x1024, enlarged: room enough", 1280, 963, 82, 963.0 / 587, 60},
        {"a need beyond the smallest scale", 683, 335, 402, kLeastClientScale, 400},
    };
    for (const auto& row : aRows) {
        const double fScale = ClientScale(row.m_nWidth, row.m_nHeight, row.m_nGrowth, row.m_nPanelNeed);
        EXPECT_NEAR(fScale, row.m_fScale, 1e-9) << row.m_szWhat;
        // The layout at that scale is whole inside the client area (the smallest window cuts it).
        const int nLayoutWidth = LayoutLength(row.m_nWidth, fScale), nLayoutHeight = LayoutLength(row.m_nHeight, fScale);
        if (fScale > kLeastClientScale) {
            EXPECT_GE(nLayoutWidth, kClientWidth - kClientFitSlack) << row.m_szWhat;
            EXPECT_GE(nLayoutHeight, kClientHeight - kClientFitSlack) << row.m_szWhat;
            // The need that is met: the panel takes it whole.
            if (const int nNeed = std::min(row.m_nPanelNeed, row.m_nGrowth); nNeed > 0) {
                EXPECT_GE(nLayoutHeight, kClientHeight + nNeed) << row.m_szWhat;
            }
        }
        EXPECT_LE(nLayoutWidth * fScale, row.m_nWidth + 1e-6) << row.m_szWhat;
        EXPECT_LE(nLayoutHeight * fScale, row.m_nHeight + 1e-6) << row.m_szWhat;
    }
    // A scale that divides the client area exactly gives the layout's own length, not one less.
    EXPECT_EQ(LayoutLength(1280, 1280.0 / 640), 640);
    EXPECT_EQ(LayoutLength(963, 963.0 / 505), 505);
}

class WindowPlaceKept : public ::testing::Test {
protected:
    // In a state folder not made yet, as on a first start.
    [[nodiscard]] std::filesystem::path File() const { return m_dir / "state" / "tarnwick" / "window.ini"; }
    void Write(const std::string& s) const { platform::test::WriteFile(File(), s); }
    [[nodiscard]] std::string Read() const { return platform::test::ReadFile(File()); }
    platform::test::TTempDir m_dir;
};

// The file is the user's state folder's: $XDG_STATE_HOME when it is absolute, else the home's.
TEST_F(WindowPlaceKept, TheFileIsInTheUsersStateFolder) {
    const platform::test::TScopedEnv state("XDG_STATE_HOME"), home("HOME", (m_dir / "home").string());
    state.Set((m_dir / "state").string());
    EXPECT_EQ(WindowPlaceFile(), File());
    state.Set("state");   // a relative folder counts as none
    EXPECT_EQ(WindowPlaceFile(), m_dir / "home" / ".local" / "state" / "tarnwick" / "window.ini");
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(WindowPlaceFile(), m_dir / "home" / ".local" / "state" / "tarnwick" / "window.ini");
    home.Set("");
    EXPECT_TRUE(WindowPlaceFile().empty());
}

// The place written at a close is read back whole; the file (its folder made) holds the place and
// nothing else, whatever stood there before.
TEST_F(WindowPlaceKept, APlaceWrittenReadsBackAndTheFileIsWrittenWhole) {
    EXPECT_FALSE(ReadWindowPlace(File()));   // the first start: none kept
    std::string sError;
    const TWindowPlace place{{99, 60, 800, 620}, true};
    ASSERT_TRUE(WriteWindowPlace(File(), place, sError)) << sError;
    EXPECT_EQ(ReadWindowPlace(File()), place);
    EXPECT_EQ(Read(), "[window]\nLeft=99\nTop=60\nWidth=800\nHeight=620\nMaximized=1\n");
    // Over a file of another kind (a window moved to the left of the first screen): the same
    // keys, once each, and nothing of the old file.
    Write("[chess]\r\nLanguageId=2\r\n[window]\r\nLeft=5\r\n");
    ASSERT_TRUE(WriteWindowPlace(File(), TWindowPlace{{-1200, 0, 700, 500}, false}, sError)) << sError;
    EXPECT_EQ(ReadWindowPlace(File()), (TWindowPlace{{-1200, 0, 700, 500}, false}));
    EXPECT_EQ(Read(), "[window]\nLeft=-1200\nTop=0\nWidth=700\nHeight=500\nMaximized=0\n");
    // No temporary is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(File().parent_path()), {}), 1);
}

// A folder that cannot be made, or no folder known: false with the reason, nothing written.
TEST_F(WindowPlaceKept, APlaceThatCannotBeWrittenSaysWhy) {
    platform::test::WriteFile(m_dir / "state", "a file where the folder would be");
    std::string sError;
    EXPECT_FALSE(WriteWindowPlace(File(), TWindowPlace{{0, 0, 640, 480}, false}, sError));
    EXPECT_NE(sError.find("cannot make"), std::string::npos) << sError;
    sError.clear();
    EXPECT_FALSE(WriteWindowPlace({}, TWindowPlace{{0, 0, 640, 480}, false}, sError));
    EXPECT_FALSE(sError.empty());
}

// A damaged or foreign file is no place: the first start's size, without a word.
TEST_F(WindowPlaceKept, ADamagedOrForeignFileIsNoPlace) {
    const std::string sKeys = "Left=10\nTop=10\nWidth=640\nHeight=600\nMaximized=0\n";
    Write("[window]\n" + sKeys);
    ASSERT_TRUE(ReadWindowPlace(File()));
    for (const std::string& s : std::vector<std::string>{"[window]\nLeft=10\nTop=10\nWidth=640\nHeight=600\n",
                                 "[window]\nLeft=10\nTop=10\nWidth=0\nHeight=600\nMaximized=0\n",
                                 "[window]\nLeft=x\nTop=10\nWidth=640\nHeight=600\nMaximized=0\n",
                                 "[window]\nLeft=10abc\nTop=10\nWidth=640\nHeight=600\nMaximized=0\n",
                                 "[window]\nLeft=10\nTop=10\nWidth=99999999999\nHeight=600\nMaximized=0\n",
                                 "[window]\nLeft=10\nTop=10\nWidth=640\nHeight=600\nMaximized=2\n",
                                 "[chess]\n" + sKeys,
                                 "[window]\n" + sKeys + std::string(1, '\0'),   // a zero byte: no settings file
                                 "\x89PNG\r\n\x1a\n"}) {
        Write(s);
        EXPECT_FALSE(ReadWindowPlace(File())) << s;
    }
    std::filesystem::remove(File());
    std::filesystem::create_directory(File());
    EXPECT_FALSE(ReadWindowPlace(File())) << "a folder at its name";
    EXPECT_FALSE(ReadWindowPlace({})) << "no folder known";
}

// A normal window's place is taken back only where it lies wholly on a screen there is now.
TEST(WindowPlace, AFormerPlaceIsTakenOnlyOnAScreenThereIsNow) {
    const std::array<TRect, 2> aScreens{TRect{0, 0, 1280, 1024}, TRect{1280, 0, 1024, 600}};
    EXPECT_TRUE(LiesOnAScreen(TRect{100, 80, 800, 620}, aScreens));
    EXPECT_TRUE(LiesOnAScreen(TRect{1300, 0, 700, 590}, aScreens));
    EXPECT_FALSE(LiesOnAScreen(TRect{1300, 0, 700, 610}, aScreens)) << "lower than the second screen";
    EXPECT_FALSE(LiesOnAScreen(TRect{1000, 80, 800, 620}, aScreens)) << "across two screens";
    EXPECT_FALSE(LiesOnAScreen(TRect{2500, 80, 640, 600}, aScreens)) << "a screen unplugged since";
    EXPECT_FALSE(LiesOnAScreen(TRect{100, 80, 800, 620}, {})) << "no screen";
    EXPECT_FALSE(LiesOnAScreen(TRect{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, aScreens)) << "a damaged file's place far out";
}

// The title names the file, not its folder, whatever form its path came in.
TEST(WindowTitle, TheTitleNamesTheFileWithoutItsFolder) {
    EXPECT_EQ(TitleWithFile(L"Tarnwick", L"kept.cp"), L"Tarnwick - kept.cp");
    EXPECT_EQ(TitleWithFile(L"Tarnwick", L"/home/u/zadania/zadań.cp"), L"Tarnwick - zadań.cp");
    EXPECT_EQ(TitleWithFile(L"Tarnwick", L"../a/b.cp"), L"Tarnwick - b.cp");
}

}  // namespace
}  // namespace tarnwick::ui::test
