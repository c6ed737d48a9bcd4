// What the window takes into a one-line field of the problem file (description, tag, variant
// names, sort indications) stays on one line, so that the saved file reads back as the window
// holds it; and what a pasted FEN says that the problem does not keep is said.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/inline_edit.h"
#include "problem/problem_file.h"
#include "problem/theme_tags.h"
#include "problem/variant.h"
#include "problem/variant_commands.h"
#include "ui/model/sort_indications_text.h"
#include "ui/model/texts.h"
#include "model_fixture.h"

namespace tarnwick::ui::test {
namespace {

class OneLineEntry : public TModelTest {
protected:
    void SetUp() override {
        TModelTest::SetUp();
        platform::SetInlineControlFactory(&m_factory);
    }
    void TearDown() override {
        platform::SetInlineControlFactory(nullptr);
        TModelTest::TearDown();
    }
    void Play(std::initializer_list<const char*> vMoves) {
        for (const char* sz : vMoves)
            ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(sz), Sq(sz + 3))), TUserMoveResult::Made) << sz;
    }
    // Types the text into the open box or editor of that identifier.
    void Type(int nId, const std::wstring& sText) {
        platform::THeadlessInlineControl* p = m_factory.Find(nId);
        ASSERT_NE(p, nullptr) << nId;
        p->SetText(sText);
    }
    // `tarnwick-cli read` on the file: its exit code and what it printed.
    std::pair<int, std::string> CliRead(const std::filesystem::path& file) const {
        const std::filesystem::path out = m_dir / "cli_read.txt";
        const std::string sCommand =
            std::string("\"") + TARNWICK_CLI + "\" read \"" + file.string() + "\" > \"" + out.string() + "\" 2>&1";
        const int nStatus = std::system(sCommand.c_str());
        std::ifstream in(out);
        return {WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1,
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
    }
    platform::THeadlessInlineControlFactory m_factory;
};

TEST_F(OneLineEntry, EveryFieldTakesALineBreakAsABlankAndTheSavedFileReadsBackAsTheWindowHoldsIt) {
    const struct {
        const char* m_szName;
        const wchar_t* m_szBreak;
    } aBreaks[] = {{"LF", L"\n"}, {"CR", L"\r"}, {"CR LF", L"\r\n"}};
    for (const auto& br : aBreaks) {
        SCOPED_TRACE(br.m_szName);
        const std::wstring sBreak = br.m_szBreak;
        Open(ProblemBlock(1, 3, "4k3/8/8/8/8/8/4P3/4K3"));
        TVariant other;
        ParseVariantLine(other, L"{other} e2-e4 e8-d7 Ke1-e2[best]", false);
        CurrentProblem()->m_mapVariants[other.GetName()] = other;

        // The description, as the inline editor takes it.
        m_pModel->BeginDescriptionEditing();
        Type(500, L"Київ" + sBreak + L"line two" + sBreak + L"three");
        m_pModel->EndDescriptionEditing(false);
        EXPECT_EQ(CurrentProblem()->m_sDescription, L"Київ line two three");

        // A new tag typed into the tag box (the question that creates it answered OK).
        ShowTagBox(TTagBoxMode::Add);
        Type(kTagBoxId, L"multi" + sBreak + L"line tag");
        m_pPrompt->SetFixedAnswer(platform::TPromptAnswer::Ok);
        ASSERT_TRUE(ApplyTagCommand());
        EXPECT_TRUE(CurrentProblem()->m_setTags.contains(L"multi line tag"));

        // The moves played saved under a new name.
        Play({"e2 e4", "e8 d7", "e1 f2"});
        m_pModel->OpenVariantBox(TVariantCommand::Save);
        Type(kVariantNameBoxId, L"{saved" + sBreak + L"twin}");
        ASSERT_TRUE(m_pModel->VariantBoxConfirmed());
        EXPECT_TRUE(CurrentProblem()->m_mapVariants.contains(L"saved twin"));

        // The variant the line follows renamed.
        m_pModel->TakeBackAllMoves();
        Play({"e2 e4", "e8 d7", "e1 e2"});
        ASSERT_TRUE(m_pModel->OpenRenameVariantBox());
        Type(kVariantNameBoxId, L"Київ" + sBreak + L"Var");
        ASSERT_TRUE(m_pModel->VariantBoxConfirmed());
        EXPECT_TRUE(CurrentProblem()->m_mapVariants.contains(L"Київ Var"));
        m_pModel->TakeBackAllMoves();

        // Sort indications as their dialog takes them.
        ASSERT_FALSE(ApplySortIndicationsLine(CurrentProblem()->m_FileSortIndications,
                                              L"1. Ke1-f1," + sBreak + L"~2. e2-e4", kLanguageEnglish));

        ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
        const auto [nExit, sOut] = CliRead(m_dir / "test.cp");
        EXPECT_EQ(nExit, 0) << sOut;
        EXPECT_NE(sOut.find("\"Київ line two three\""), std::string::npos) << sOut;
        EXPECT_NE(sOut.find("1 problem read\n"), std::string::npos) << sOut;
        TProblemMap map;
        TProblemReadReport report;
        ReadProblemFile(platform::Utf8ToWide((m_dir / "test.cp").string()), map, false, false, &report);
        EXPECT_TRUE(report.m_vSkipped.empty());
        ASSERT_EQ(map.size(), 1u);
        std::string sDiff;
        EXPECT_TRUE(IsSameProblemRecord(*CurrentProblem(), *map.begin()->second, &sDiff)) << sDiff;
    }
}

TEST_F(OneLineEntry, APastedFenOfBlackToMoveIsSaidAndRefusedWhenBlackIsInCheck) {
    Open(ProblemBlock(1, 2, "k3N3/P7/K6p/8/8/8/8/8", "Original"));
    const std::wstring sSide = Text(TText::SideToMoveNote), sCastling = Text(TText::CastlingNote);
    const struct {
        const char* m_szName;
        const wchar_t* m_szFen;
        std::wstring m_sNote;   // empty: none
    } aAccepted[] = {
        {"White to move, nothing dropped", L"8/8/8/8/8/2k5/8/K2Q4 w - - 0 1", L""},
        {"Black to move", L"8/8/8/8/8/2k5/8/K2Q4 b - - 0 1", sSide},
        {"Black to move, a castling field the board agrees with", L"4k3/8/8/8/8/8/8/R3K3 b Q - 0 1", sSide},
        {"Black to move, castling withheld", L"4k3/8/8/8/8/8/8/R3K3 b - - 0 1",
         sCastling + Text(TText::CastlingKeptNote) + L"Q\n\n" + sSide},
        {"castling withheld that the problem allows: 0-0 is a key",
         L"8/8/8/8/4R3/6k1/8/4K2R w - - 0 1", sCastling + Text(TText::CastlingKeptNote) + L"K"},
        {"an en passant square", L"4k3/8/8/4pP2/8/8/8/4K3 w - e6 0 1", sCastling},
    };
    for (const auto& row : aAccepted) {
        SCOPED_TRACE(row.m_szName);
        const std::size_t nBefore = m_pPrompt->History().size();
        ASSERT_TRUE(m_pModel->PasteText(row.m_szFen, false));
        EXPECT_EQ(StartPlacement(), platform::WideToUtf8(std::wstring(row.m_szFen).substr(0, std::wstring(row.m_szFen).find(L' '))));
        if (row.m_sNote.empty()) {
            EXPECT_EQ(m_pPrompt->History().size(), nBefore);
        } else {
            ASSERT_EQ(m_pPrompt->History().size(), nBefore + 1);
            EXPECT_EQ(m_pPrompt->History().back().m_sText, row.m_sNote);
        }
    }
    // Black to move and in check: with White to move that is no position; refused with the reason,
    // the problem as it was. The same placement without the side to move, or with White to move,
    // is refused as well: a problem starts with White to move.
    const std::string sStart = StartPlacement();
    EXPECT_FALSE(m_pModel->PasteText(L"4k3/8/8/8/8/8/4Q3/4K3 b - - 0 1", false));
    EXPECT_EQ(StartPlacement(), sStart);
    EXPECT_EQ(m_pPrompt->History().back().m_sText,
              L"Operation failed:\nInvalid position: the FEN gives Black to move with the Black king in check; a "
              L"problem is White to move, and then the Black king cannot be checked.");
    for (const wchar_t* szText : {L"4k3/8/8/8/8/8/4Q3/4K3", L"4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1"}) {
        EXPECT_FALSE(m_pModel->PasteText(szText, false));
        EXPECT_EQ(StartPlacement(), sStart);
        EXPECT_EQ(m_pPrompt->History().back().m_sText,
                  L"Operation failed:\nInvalid position: Black king cannot be checked in starting position.");
    }
}

}  // namespace
}  // namespace tarnwick::ui::test
