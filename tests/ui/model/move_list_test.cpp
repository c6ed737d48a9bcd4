// The move list's cells: colours by how far the shown line follows the variants, comments of the
// variants on played moves, and the marks after played moves.
#include "ui/model/move_list.h"

#include "model_fixture.h"
#include "ui/model/commands.h"
#include "platform/inline_edit.h"
#include "problem/chess_problem.h"
#include "problem/problem_file.h"
#include "problem/theme_tags.h"
#include "problem/variant.h"

namespace tarnwick::ui::test {
namespace {

constexpr std::uint32_t kMainPlayed = 0x004000, kOtherPlayed = 0x000040, kOffPlayed = 0x000000;
constexpr std::uint32_t kMainAhead = 0xA6F0A6, kOtherAhead = 0xA6A6F0, kOffAhead = 0xBABABA;

class MoveList : public TModelTest {
protected:
    void OpenWithVariants() {
        Open(ProblemBlock(1, 3, "4k3/8/8/8/8/8/4P3/4K3"));
        TVariant main, other;
        ParseVariantLine(main, L"{Main variant} e2-e4 e8-d7[good] Ke1-d2", false);
        ParseVariantLine(other, L"{other} e2-e4 e8-d7 Ke1-e2[best] Kd7-d6", false);
        CurrentProblem()->m_mapVariants[main.GetName()] = main;
        CurrentProblem()->m_mapVariants[other.GetName()] = other;
    }
    void Play(std::initializer_list<const char*> vMoves) {
        for (const char* sz : vMoves)
            ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(sz), Sq(sz + 3))), TUserMoveResult::Made) << sz;
    }
    std::vector<TMoveListCell> Cells(bool bSearching = false) const {
        return BuildMoveListCells(CurrentProblem(), m_pModel->Line(), kLanguageEnglish, bSearching);
    }
};

TEST_F(MoveList, ColoursFollowTheVariants) {
    OpenWithVariants();
    const struct {
        std::vector<const char*> m_vPlay;
        int m_nTakeBack;
        std::vector<std::uint32_t> m_vColours;
    } aRows[] = {
        // Along the main variant for two plies, then along the other one, then off both.
        {{"e2 e4", "e8 d7", "e1 e2", "d7 d6"}, 0, {kMainPlayed, kMainPlayed, kOtherPlayed, kOtherPlayed}},
        {{"e2 e4", "e8 d7", "e1 d2"}, 0, {kMainPlayed, kMainPlayed, kMainPlayed}},
        {{"e2 e4", "e8 d7", "e1 f2"}, 0, {kMainPlayed, kMainPlayed, kOffPlayed}},
        {{"e2 e3"}, 0, {kOffPlayed}},
        // Moves taken back count with the line: light forms ahead of the shown position.
        {{"e2 e4", "e8 d7", "e1 d2"}, 2, {kMainPlayed, kMainAhead, kMainAhead}},
        {{"e2 e4", "e8 d7", "e1 e2", "d7 d6"}, 3, {kMainPlayed, kMainAhead, kOtherAhead, kOtherAhead}},
        {{"e2 e3", "e8 d7"}, 2, {kOffAhead, kOffAhead}},
    };
    for (const auto& r : aRows) {
        m_pModel->TakeBackAllMoves();
        for (const char* sz : r.m_vPlay) {
            // A move that differs from the next one to replay empties the redo list.
            ASSERT_EQ(m_pModel->PlayUserMove(MakeMove(Sq(sz), Sq(sz + 3))), TUserMoveResult::Made) << sz;
        }
        for (int i = 0; i < r.m_nTakeBack; ++i) ASSERT_TRUE(m_pModel->TakeBackMove());
        const std::vector<TMoveListCell> v = Cells();
        ASSERT_EQ(v.size(), r.m_vColours.size()) << r.m_vPlay.front();
        for (std::size_t j = 0; j < v.size(); ++j) {
            EXPECT_EQ(v[j].m_nColour, r.m_vColours[j]) << r.m_vPlay.size() << " plies, " << r.m_nTakeBack << " back, cell " << j;
            EXPECT_EQ(v[j].m_bPlayed, int(j) < int(r.m_vPlay.size()) - r.m_nTakeBack);
        }
    }
}

TEST_F(MoveList, CommentsComeFromTheMainVariantThenTheBestOne) {
    OpenWithVariants();
    Play({"e2 e4", "e8 d7", "e1 e2"});
    std::vector<TMoveListCell> v = Cells();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].m_sComment, L"");
    EXPECT_EQ(v[1].m_sComment, L"good");   // on the main variant
    EXPECT_EQ(v[2].m_sComment, L"best");   // past the main variant, on the other one
    // Off every variant a move has no comment, even where a variant comments that ply.
    m_pModel->TakeBackAllMoves();
    Play({"e2 e3", "e8 d7"});
    for (const TMoveListCell& c : Cells()) EXPECT_TRUE(c.m_sComment.empty());
    // Moves to replay carry no comment.
    m_pModel->TakeBackAllMoves();
    Play({"e2 e4", "e8 d7"});
    ASSERT_TRUE(m_pModel->TakeBackMove());
    v = Cells();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_FALSE(v[1].m_bPlayed);
    EXPECT_TRUE(v[1].m_sComment.empty());
}

TEST_F(MoveList, WithoutVariantsOrProblemEverythingIsPlainAndTheMarksFollowTheMoves) {
    Open(ProblemBlock(1, 2, "k7/8/1K6/8/8/8/8/6R1"));
    Play({"g1 g8"});
    std::vector<TMoveListCell> v = Cells();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].m_nColour, kOffPlayed);
    EXPECT_EQ(v[0].m_sText.back(), 'x');            // mate after the last move
    v = Cells(true);
    EXPECT_EQ(v[0].m_sText.substr(v[0].m_sText.size() - 1), "+");   // during a search only the check
    EXPECT_EQ(BuildMoveListCells(nullptr, m_pModel->Line(), kLanguageEnglish, false)[0].m_nColour, kOffPlayed);
    // A check that is not the last move keeps its "+"; "x" is only for the last one.
    ASSERT_TRUE(m_pModel->TakeBackMove());
    Play({"g1 a1", "a8 b8"});
    v = Cells();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].m_sText.back(), '+');
    EXPECT_EQ(v[1].m_sText.find_first_of("x+="), std::string::npos);
    ASSERT_TRUE(m_pModel->TakeBackMove());
    ASSERT_TRUE(m_pModel->TakeBackMove());
    Play({"g1 g7"});
    EXPECT_EQ(Cells()[0].m_sText.find_first_of("x+="), std::string::npos);
}


// Three variants: the main one and "other" share two plies and part at the third; "early" leaves
// at the first.
class VariantBranches : public MoveList {
protected:
    void OpenWithThreeVariants() {
        OpenWithVariants();
        TVariant early;
        ParseVariantLine(early, L"{early} e2-e3 e8-f7", false);
        CurrentProblem()->m_mapVariants[early.GetName()] = early;
    }
    static std::vector<std::wstring> Names(const TVariantList& v) {
        std::vector<std::wstring> vNames;
        for (const TVariant* p : v) vNames.push_back(p->GetName());
        return vNames;
    }
};

TEST_F(VariantBranches, MarkersStandWhereVariantsPart) {
    OpenWithVariants();
    // At the start both variants go on, by the same key: a slot of their own holds the marker.
    std::vector<TMoveListCell> v = Cells();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(v[0].m_bMarkerOnly);
    EXPECT_EQ(Names(v[0].m_vMenuVariants), (std::vector<std::wstring>{L"Main variant", L"other"}));
    Play({"e2 e4", "e8 d7", "e1 d2"});
    v = Cells();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FALSE(v[0].m_bBranch);
    EXPECT_FALSE(v[1].m_bBranch);
    // "other" plays Ke1-e2 where the line (and the main variant) plays Ke1-d2.
    EXPECT_TRUE(v[2].m_bBranch);
    EXPECT_EQ(Names(v[2].m_vMenuVariants), (std::vector<std::wstring>{L"Main variant", L"other"}));
    // Back at ply 2 with both continuations ahead: the first move to replay carries the marker of
    // the variants going on from here.
    ASSERT_TRUE(m_pModel->TakeBackMove());
    v = Cells();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FALSE(v[2].m_bPlayed);
    EXPECT_TRUE(v[2].m_bBranch);
    EXPECT_EQ(v[2].m_vMenuVariants.size(), 2u);
    // Leaving every variant is a branch where they part; past that nothing is marked.
    m_pModel->TakeBackAllMoves();
    Play({"e2 e3", "e8 d7", "e1 d2"});
    v = Cells();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(v[0].m_bBranch);
    EXPECT_EQ(v[0].m_vMenuVariants.size(), 2u);
    EXPECT_FALSE(v[1].m_bBranch);
    EXPECT_FALSE(v[2].m_bBranch);
}

TEST_F(VariantBranches, SeveralVariantsFromTheShownPositionGetASlotOfTheirOwn) {
    OpenWithThreeVariants();
    // Nothing played, nothing to replay, three variants going two ways: one slot, marker only.
    std::vector<TMoveListCell> v = Cells();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(v[0].m_bMarkerOnly);
    EXPECT_TRUE(v[0].m_bBranch);
    EXPECT_TRUE(v[0].m_sText.empty());
    EXPECT_EQ(Names(v[0].m_vMenuVariants), (std::vector<std::wstring>{L"Main variant", L"early", L"other"}));
    // The first move played is now a branch too ("early" leaves there), with all three offered;
    // the two going on from here get a slot of their own again.
    Play({"e2 e4"});
    v = Cells();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_TRUE(v[0].m_bBranch);
    EXPECT_EQ(v[0].m_vMenuVariants.size(), 3u);
    EXPECT_TRUE(v[1].m_bMarkerOnly);
    EXPECT_EQ(Names(v[1].m_vMenuVariants), (std::vector<std::wstring>{L"Main variant", L"other"}));
}

TEST_F(VariantBranches, MenuNumbersMovesAndGroupsThemByMove) {
    OpenWithThreeVariants();
    const TChessProblem& problem = *CurrentProblem();
    const TVariantList vAll{&problem.m_mapVariants.at(L"Main variant"), &problem.m_mapVariants.at(L"early"),
                            &problem.m_mapVariants.at(L"other")};
    const std::vector<TVariantMenuItem> v = BuildVariantsMenu(vAll, 0, true, kLanguageEnglish);
    const std::vector<std::wstring> vTexts{L"Variant Main variant (1. e2-e4 e.t.c.)",
                                           L"Variant early (1. e2-e3 e.t.c.)",
                                           L"Variant other (1. e2-e4 e.t.c.)",
                                           L"",
                                           // groups in the order of their joined names
                                           L"1. e2-e4 (Main variant)",
                                           L"1. e2-e4 (other)",
                                           L"1. e2-e3 (early)"};
    ASSERT_EQ(v.size(), vTexts.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].m_sText, vTexts[i]) << i;
        EXPECT_EQ(v[i].m_nId, kCmdVariantMenuFirst + i);
    }
    EXPECT_TRUE(v[0].m_sMoveText.empty());
    EXPECT_TRUE(v[3].m_sName.empty());
    EXPECT_EQ(v[6].m_sMoveText, L"1. e2-e3");
    EXPECT_EQ(v[6].m_sName, L"early");
    // Black's moves read "n...", in the language of the index; a variant without a move at that ply
    // is not offered.
    const std::vector<TVariantMenuItem> vBlack = BuildVariantsMenu(vAll, 3, true, 0);
    ASSERT_EQ(vBlack.size(), 3u);
    EXPECT_EQ(vBlack[0].m_sText, L"Wariant other (2...Kd7-d6 itd.)");
    EXPECT_EQ(vBlack[2].m_sMoveText, L"2...Kd7-d6");
}

TEST_F(VariantBranches, MenuNeverNumbersAnItemAbove1999) {
    OpenWithVariants();
    std::vector<TVariant> vMany(150);
    TVariantList vAll;
    for (std::size_t i = 0; i < vMany.size(); ++i) {
        ParseVariantLine(vMany[i], L"{v" + std::to_wstring(1000 + i) + L"} e2-e4", false);
        vAll.push_back(&vMany[i]);
    }
    const std::vector<TVariantMenuItem> v = BuildVariantsMenu(vAll, 0, true, kLanguageEnglish);
    // 100 variant items fill the numbers; no room is left for the grouped part.
    ASSERT_EQ(v.size(), 100u);
    EXPECT_EQ(v.back().m_nId, kCmdVariantMenuLast);
    // 60 variants leave room for the separator and 39 grouped items.
    vAll.resize(60);
    const std::vector<TVariantMenuItem> v60 = BuildVariantsMenu(vAll, 0, true, kLanguageEnglish);
    ASSERT_EQ(v60.size(), 100u);
    EXPECT_TRUE(v60[60].m_sText.empty());
    EXPECT_EQ(v60.back().m_nId, kCmdVariantMenuLast);
}

TEST(NumberedMoveTexts, ReadBackToTheirPly) {
    const struct {
        std::size_t m_nPly;
        bool m_bWhiteStarts;
        const wchar_t* m_szText;
    } aRows[] = {
        {0, true, L"1. e4"}, {1, true, L"1...e5"}, {2, true, L"2. Nf3"}, {9, true, L"5...Nc6"},
        {0, false, L"1...e5"}, {1, false, L"2. Nf3"}, {2, false, L"2...Nc6"}, {21, false, L"12. Qh5"},
    };
    for (const auto& r : aRows) {
        const std::string sMove = std::string(platform::WideToUtf8(r.m_szText)).substr(std::wstring(r.m_szText).find_first_not_of(L"0123456789. "));
        EXPECT_EQ(NumberedMoveText(r.m_nPly, r.m_bWhiteStarts, sMove), r.m_szText);
        EXPECT_EQ(PlyOfNumberedMoveText(r.m_szText, r.m_bWhiteStarts), r.m_nPly) << r.m_szText;
    }
    EXPECT_EQ(PlyOfNumberedMoveText(L"e4", true), std::nullopt);
    EXPECT_EQ(PlyOfNumberedMoveText(L"0. e4", true), std::nullopt);
    EXPECT_EQ(PlyOfNumberedMoveText(L"1. e4", false), std::nullopt);   // before a Black start
}

TEST_F(VariantBranches, MenuCommandsReplayUpToTheChosenMoveOrWhole) {
    OpenWithThreeVariants();
    const TChessProblem& problem = *CurrentProblem();
    const TVariantList vAll{&problem.m_mapVariants.at(L"Main variant"), &problem.m_mapVariants.at(L"other")};
    m_pModel->SetVariantsMenu(BuildVariantsMenu(vAll, 2, true, kLanguageEnglish));
    // "2. Ke1-e2 (other)": the board stops right after that move, the rest waits to be replayed.
    const auto& vItems = m_pModel->VariantsMenu();
    const auto it = std::find_if(vItems.begin(), vItems.end(),
                                 [](const TVariantMenuItem& i) { return i.m_sText == L"2. Ke1-e2 (other)"; });
    ASSERT_NE(it, vItems.end());
    ASSERT_TRUE(m_pModel->RunVariantsMenuCommand(it->m_nId));
    EXPECT_EQ(m_pModel->Line().Line().size(), 3u);
    EXPECT_EQ(m_pModel->Line().Texts().back().substr(0, 5), "Ke1-e");
    ASSERT_EQ(m_pModel->Line().RedoList().size(), 1u);
    EXPECT_EQ(m_pModel->StatusText(), L"other");
    // A variant's own item plays it whole.
    ASSERT_TRUE(m_pModel->RunVariantsMenuCommand(kCmdVariantMenuFirst));
    EXPECT_EQ(m_pModel->Line().Line().size(), 3u);
    EXPECT_TRUE(m_pModel->Line().RedoList().empty());
    EXPECT_EQ(m_pModel->StatusText(), L"Main variant");
    // The separator, numbers past the menu and outside the range do nothing.
    EXPECT_FALSE(m_pModel->RunVariantsMenuCommand(std::uint16_t(kCmdVariantMenuFirst + 2)));
    EXPECT_FALSE(m_pModel->RunVariantsMenuCommand(std::uint16_t(kCmdVariantMenuFirst + 50)));
    EXPECT_FALSE(m_pModel->RunVariantsMenuCommand(kCmdVariantMenuLast + 1));
}

TEST_F(VariantBranches, CommentsGoToTheVariantMoveAndUndo) {
    OpenWithVariants();
    platform::THeadlessInlineControlFactory factory;
    platform::SetInlineControlFactory(&factory);
    Play({"e2 e4", "e8 d7", "e1 e2"});
    // Plies 0 and 1 follow the main variant, ply 2 only "other"; a ply past both has none.
    EXPECT_EQ(m_pModel->CommentTargetAt(1), std::make_pair(std::wstring(L"Main variant"), std::size_t(1)));
    EXPECT_EQ(m_pModel->CommentTargetAt(2), std::make_pair(std::wstring(L"other"), std::size_t(2)));
    EXPECT_EQ(m_pModel->CommentTargetAt(3), std::nullopt);
    // Editing the comment of ply 2 (not the last move: ply 1) stores it on "other" and is one undo step.
    ASSERT_TRUE(m_pModel->BeginMoveCommentEditing(2));
    platform::THeadlessInlineControl* pEdit = factory.Find(kMoveCommentEditId);
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(pEdit->GetText(100), L"best");
    pEdit->SetText(L"the best");
    m_pModel->EndMoveCommentEditing(false);
    EXPECT_FALSE(m_pModel->IsMoveCommentEditOpen());
    EXPECT_EQ(CurrentProblem()->m_mapVariants.at(L"other").GetMoves()[2].m_sComment, L"the best");
    EXPECT_EQ(Cells()[2].m_sComment, L"the best");
    ASSERT_TRUE(m_pModel->UndoEdit());   // (an undo shows the start position again)
    EXPECT_EQ(CurrentProblem()->m_mapVariants.at(L"other").GetMoves()[2].m_sComment, L"best");
    Play({"e2 e4"});
    // Cancel puts the text back; a move of no variant is refused with the message.
    ASSERT_TRUE(m_pModel->BeginMoveCommentEditing(0));
    factory.Find(kMoveCommentEditId)->SetText(L"typed");
    m_pModel->EndMoveCommentEditing(true);
    EXPECT_TRUE(CurrentProblem()->m_mapVariants.at(L"Main variant").GetMoves()[0].m_sComment.empty());
    m_pModel->TakeBackAllMoves();
    Play({"e2 e3"});
    const std::size_t nMessages = m_pPrompt->History().size();
    EXPECT_FALSE(m_pModel->BeginMoveCommentEditing(0));
    ASSERT_EQ(m_pPrompt->History().size(), nMessages + 1);
    EXPECT_EQ(m_pPrompt->History().back().m_sText, L"You can add comments only to moves that belong to a variant");
    platform::SetInlineControlFactory(nullptr);
}

TEST_F(VariantBranches, MainVariantMarkAndItsCommands) {
    OpenWithVariants();
    EXPECT_EQ(MainVariantMarkOf(CurrentProblem(), m_pModel->Line(), kLanguageEnglish), TMainVariantMark::AtStart);
    Play({"e2 e4", "e8 d7"});
    EXPECT_EQ(MainVariantMarkOf(CurrentProblem(), m_pModel->Line(), kLanguageEnglish), TMainVariantMark::OnMainVariant);
    Play({"e1 e2"});
    EXPECT_EQ(MainVariantMarkOf(CurrentProblem(), m_pModel->Line(), kLanguageEnglish), TMainVariantMark::OffMainVariant);
    // Storing the moves played as the main variant (the user agrees to overwrite it) puts the line
    // on it again; undo gives the old one back.
    m_pPrompt->SetFixedAnswer(platform::TPromptAnswer::Yes);
    ASSERT_TRUE(m_pModel->SaveMovesAsMainVariant());
    EXPECT_EQ(MainVariantMarkOf(CurrentProblem(), m_pModel->Line(), kLanguageEnglish), TMainVariantMark::OnMainVariant);
    EXPECT_EQ(CurrentProblem()->m_mapVariants.at(L"Main variant").GetMoves()[1].m_sComment, L"good");
    ASSERT_TRUE(m_pModel->UndoEdit());
    Play({"e2 e4", "e8 d7", "e1 e2"});
    EXPECT_EQ(MainVariantMarkOf(CurrentProblem(), m_pModel->Line(), kLanguageEnglish), TMainVariantMark::OffMainVariant);
    // Declining the overwrite changes nothing.
    m_pPrompt->SetFixedAnswer(platform::TPromptAnswer::No);
    EXPECT_FALSE(m_pModel->SaveMovesAsMainVariant());
    // Showing the main variant leaves the start position on the board with the variant waiting in
    // the forward list; stepping forward plays it.
    ASSERT_TRUE(m_pModel->ShowMainVariant());
    EXPECT_TRUE(m_pModel->Line().AtStart());
    EXPECT_EQ(m_pModel->Line().RedoList().size(), 3u);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(m_pModel->RedoMove());
    EXPECT_EQ(m_pModel->Line().Line().size(), 3u);
    EXPECT_EQ(MainVariantMarkOf(CurrentProblem(), m_pModel->Line(), kLanguageEnglish), TMainVariantMark::OnMainVariant);
}

// The window starts in position-setting mode; leaving it with the position as read is the
// arrival at the first problem, which shows its main variant waiting in the forward list. An
// edited start position, or the option off, leaves the forward list empty.
TEST_F(VariantBranches, TheStartShowsTheFirstProblemsMainVariantOnceTheSetupModeIsLeft) {
    struct TCase {
        bool bOption;
        bool bEdit;
        std::size_t nRedo;
    };
    for (const TCase c : {TCase{true, false, 3u}, TCase{false, false, 0u}, TCase{true, true, 0u}}) {
        SCOPED_TRACE(testing::Message() << "option " << c.bOption << " edit " << c.bEdit);
        OpenWithVariants();
        const std::wstring sFile = platform::Utf8ToWide((m_dir / "start.cp").string());
        WriteProblemFile(sFile, OpenCollection().Problems());
        Options().m_bShowMainVariant = c.bOption;
        m_pModel = std::make_unique<TWindowModel>();
        m_pModel->Install();
        ASSERT_FALSE(m_pModel->OpenAtStart(sFile, false));
        m_pModel->EnterStartupPositionSetting();
        ASSERT_TRUE(m_pModel->IsSettingPosition());
        EXPECT_TRUE(m_pModel->Line().RedoList().empty());
        if (c.bEdit) {
            ASSERT_TRUE(m_pModel->MoveStartMan(Sq("e2"), Sq("d2")));
        }
        (void)m_pModel->TogglePositionSettingMode();
        EXPECT_FALSE(m_pModel->IsSettingPosition());
        EXPECT_TRUE(m_pModel->Line().AtStart());
        EXPECT_EQ(m_pModel->Line().RedoList().size(), c.nRedo);
    }
    Options().m_bShowMainVariant = true;
}

// The note that a variant is longer than the stipulation belongs to that variant: showing
// another one, or the main variant presented on its own, leaves it behind.
TEST_F(MoveList, TheTooLongNoteGoesWithItsVariant) {
    Open("1 #1\n//!VARIANTS\n//!{Main variant} Ne8-c7\n//!{Long} Ka6-b6 h6-h5 Ne8-c7\n//!ENDVARIANTS\n"
         "{\n\tFEN: k3N3/P7/K6p/8/8/8/8/8\n}\n");
    const std::wstring sTooLong = L"The stored variant is too long: 2 moves";
    ASSERT_TRUE(m_pModel->ShowVariant(L"Long"));
    EXPECT_EQ(m_pModel->StatusText(), sTooLong);
    ASSERT_TRUE(m_pModel->ShowVariant(L"Main variant"));
    EXPECT_EQ(m_pModel->StatusText(), L"Main variant");
    ASSERT_TRUE(m_pModel->ShowVariant(L"Long"));
    m_pModel->TakeBackAllMoves();
    const bool bShowMain = Options().m_bShowMainVariant;
    Options().m_bShowMainVariant = true;
    EXPECT_TRUE(m_pModel->PresentMainVariant(true));
    Options().m_bShowMainVariant = bShowMain;
    EXPECT_NE(m_pModel->StatusText(), sTooLong);
}

TEST_F(VariantBranches, TheVariantBoxSavesShowsAndRemovesByName) {
    OpenWithVariants();
    platform::THeadlessInlineControlFactory factory;
    platform::SetInlineControlFactory(&factory);
    Play({"e2 e4", "e8 d7", "e1 f2"});
    // Save the moves played under a typed name (one undo step); the box lists the main name first.
    m_pModel->OpenVariantBox(TVariantCommand::Save);
    platform::THeadlessInlineControl* pBox = factory.Find(kVariantNameBoxId);
    ASSERT_NE(pBox, nullptr);
    ASSERT_FALSE(pBox->Items().empty());
    EXPECT_EQ(pBox->Items().front(), L"Main variant");
    pBox->SetText(L"   ");
    EXPECT_FALSE(m_pModel->VariantBoxConfirmed());   // no name: nothing, the box stays
    EXPECT_TRUE(m_pModel->IsVariantBoxOpen());
    pBox->SetText(L"{twin}");
    EXPECT_TRUE(m_pModel->VariantBoxConfirmed());
    EXPECT_FALSE(m_pModel->IsVariantBoxOpen());
    ASSERT_TRUE(CurrentProblem()->m_mapVariants.contains(L"twin"));
    EXPECT_EQ(CurrentProblem()->m_mapVariants.at(L"twin").GetMoves().size(), 3u);
    EXPECT_TRUE(m_pModel->History().CanUndo());
    // Show a stored one: the start position, the variant waiting in the forward list.
    m_pModel->OpenVariantBox(TVariantCommand::Show);
    factory.Find(kVariantNameBoxId)->SetText(L"other");
    EXPECT_TRUE(m_pModel->VariantBoxConfirmed());
    EXPECT_TRUE(m_pModel->Line().AtStart());
    EXPECT_EQ(m_pModel->Line().RedoList().size(), 4u);
    EXPECT_EQ(m_pModel->StatusText(), L"other");
    // Remove, answered No then Yes.
    m_pModel->OpenVariantBox(TVariantCommand::Remove);
    factory.Find(kVariantNameBoxId)->SetText(L"twin");
    m_pPrompt->SetFixedAnswer(platform::TPromptAnswer::No);
    EXPECT_FALSE(m_pModel->VariantBoxConfirmed());
    EXPECT_TRUE(CurrentProblem()->m_mapVariants.contains(L"twin"));
    m_pModel->OpenVariantBox(TVariantCommand::Remove);
    factory.Find(kVariantNameBoxId)->SetText(L"twin");
    m_pPrompt->SetFixedAnswer(platform::TPromptAnswer::Yes);
    EXPECT_TRUE(m_pModel->VariantBoxConfirmed());
    EXPECT_FALSE(CurrentProblem()->m_mapVariants.contains(L"twin"));
    ASSERT_TRUE(m_pModel->UndoEdit());
    EXPECT_TRUE(CurrentProblem()->m_mapVariants.contains(L"twin"));
    platform::SetInlineControlFactory(nullptr);
}

// In the English window a variant saved under the Polish main-variant name is the user's own:
// a save and a new read keep it beside the main variant.
TEST_F(VariantBranches, AVariantNamedWithAnotherLanguagesMainNameSurvivesASave) {
    Open("\n1 #3\n//!VARIANTS\n//!{Main variant} Rh1-h2\n//!ENDVARIANTS\n{\n\tFEN: 8/8/8/8/R7/2k5/8/4K2R\n}\n");
    platform::THeadlessInlineControlFactory factory;
    platform::SetInlineControlFactory(&factory);
    Play({"h1 h3"});
    m_pModel->OpenVariantBox(TVariantCommand::Save);
    ASSERT_NE(factory.Find(kVariantNameBoxId), nullptr);
    factory.Find(kVariantNameBoxId)->SetText(L"Wariant g\u0142\u00f3wny");
    EXPECT_TRUE(m_pModel->VariantBoxConfirmed());
    platform::SetInlineControlFactory(nullptr);
    ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    const std::wstring sPath = OpenCollection().Path();
    OpenProblemFile(&sPath, false);
    const TVariantMap& variants = CurrentProblem()->m_mapVariants;
    ASSERT_EQ(variants.size(), 2u);
    EXPECT_EQ(variants.at(L"Main variant").GetMoves().at(0).m_sText, "Rh1-h2");
    EXPECT_EQ(variants.at(L"Wariant g\u0142\u00f3wny").GetMoves().at(0).m_sText, "Rh1-h3");
}

// A stored main variant longer than the stipulation is said when a file opens with it and while
// it is animated, not only when it is shown by name.
TEST_F(VariantBranches, AVariantLongerThanTheStipulationIsSaid) {
    const bool bShowMain = Options().m_bShowMainVariant;
    Options().m_bShowMainVariant = true;
    Open("\n1 #1\n//!VARIANTS\n//!{Main variant} Rh1-h2 Kc3-b3 Rh2-h3\n//!ENDVARIANTS\n{\n"
         "\tFEN: 8/8/8/8/R7/2k5/8/4K2R\n}\n");
    EXPECT_NE(m_pModel->StatusText().find(L"\nThe stored variant is too long: 2 moves"), std::wstring::npos)
        << platform::WideToUtf8(m_pModel->StatusText());
    (void)m_pModel->OpenAtStart(OpenCollection().Path(), false);
    EXPECT_NE(m_pModel->StatusText().find(L"The stored variant is too long: 2 moves"), std::wstring::npos)
        << platform::WideToUtf8(m_pModel->StatusText());
    ASSERT_TRUE(m_pModel->StartVariantPresentation(L"Main variant"));
    EXPECT_TRUE(m_pModel->StepVariantPresentation() || m_pModel->Line().Line().size() == 1u);
    EXPECT_EQ(m_pModel->StatusText(), L"The stored variant is too long: 2 moves");
    Options().m_bShowMainVariant = bShowMain;
}

// A switch of language keeps the main variant the main one: a variant the user named with the new
// language's main name steps aside, and no change is left to save.
TEST_F(VariantBranches, ALanguageSwitchKeepsTheMainVariantMain) {
    Open("\n1 #3\n//!VARIANTS\n//!{Main variant} Rh1-h2\n//!{Wariant g\xc5\x82\xc3\xb3wny} Rh1-h3\n//!ENDVARIANTS\n{\n"
         "\tFEN: 8/8/8/8/R7/2k5/8/4K2R\n}\n");
    ASSERT_TRUE(m_pModel->SwitchLanguage(kLanguagePolish));
    const TVariantMap& v = CurrentProblem()->m_mapVariants;
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v.at(L"Wariant g\u0142\u00f3wny").GetMoves().at(0).m_sText, "Rh1-h2");
    EXPECT_EQ(v.at(L"Wariant g\u0142\u00f3wny (2)").GetMoves().at(0).m_sText, "Rh1-h3");
    EXPECT_FALSE(IsCurrentProblemModified());
    ASSERT_TRUE(m_pModel->SwitchLanguage(kLanguageEnglish));
    EXPECT_EQ(CurrentProblem()->m_mapVariants.at(L"Main variant").GetMoves().at(0).m_sText, "Rh1-h2");
}

TEST_F(VariantBranches, RenamingTheVariantTheLineFollowsIsOneUndoStepAndReachesTheFile) {
    OpenWithVariants();
    ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    platform::THeadlessInlineControlFactory factory;
    platform::SetInlineControlFactory(&factory);
    // Only a line that follows another variant further than the main one offers a rename.
    EXPECT_EQ(m_pModel->VariantToRename(), nullptr);
    Play({"e2 e4", "e8 d7", "e1 d2"});
    EXPECT_EQ(m_pModel->VariantToRename(), nullptr);
    EXPECT_FALSE(m_pModel->OpenRenameVariantBox());
    m_pModel->TakeBackMove();
    Play({"e1 e2"});
    const TVariant* pChosen = m_pModel->VariantToRename();
    ASSERT_NE(pChosen, nullptr);
    EXPECT_EQ(pChosen->GetName(), L"other");
    // The box opens on the variant's name; a name taken by another variant is refused.
    ASSERT_TRUE(m_pModel->OpenRenameVariantBox());
    platform::THeadlessInlineControl* pBox = factory.Find(kVariantNameBoxId);
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetText(512), L"other");
    pBox->SetText(L"Main variant");
    EXPECT_FALSE(m_pModel->VariantBoxConfirmed());
    EXPECT_TRUE(CurrentProblem()->m_mapVariants.contains(L"other"));
    EXPECT_FALSE(m_pModel->History().CanUndo());
    ASSERT_TRUE(m_pModel->OpenRenameVariantBox());
    factory.Find(kVariantNameBoxId)->SetText(L"{king walk}");
    EXPECT_TRUE(m_pModel->VariantBoxConfirmed());
    EXPECT_FALSE(m_pModel->IsVariantBoxOpen());
    ASSERT_FALSE(CurrentProblem()->m_mapVariants.contains(L"other"));
    ASSERT_TRUE(CurrentProblem()->m_mapVariants.contains(L"king walk"));
    const TVariant& renamed = CurrentProblem()->m_mapVariants.at(L"king walk");
    EXPECT_EQ(renamed.GetName(), L"king walk");
    ASSERT_EQ(renamed.GetMoves().size(), 4u);
    EXPECT_EQ(renamed.GetMoves()[2].m_sComment, L"best");
    // The file gets the new name when the problem is saved.
    EXPECT_TRUE(IsCurrentProblemModified());
    ASSERT_EQ(SaveCurrentProblem(), TSaveResult::Saved);
    std::ifstream in(m_dir / "test.cp", std::ios::binary);
    const std::string sFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(sFile.find("king walk"), std::string::npos) << sFile;
    EXPECT_EQ(sFile.find("other"), std::string::npos) << sFile;
    // Undo gives the old name back.
    ASSERT_TRUE(m_pModel->UndoEdit());
    EXPECT_TRUE(CurrentProblem()->m_mapVariants.contains(L"other"));
    EXPECT_FALSE(CurrentProblem()->m_mapVariants.contains(L"king walk"));
    // A variant removed while the box was open leaves nothing to rename.
    m_pModel->TakeBackAllMoves();
    Play({"e2 e4", "e8 d7", "e1 e2"});
    ASSERT_TRUE(m_pModel->OpenRenameVariantBox());
    CurrentProblem()->m_mapVariants.erase(L"other");
    factory.Find(kVariantNameBoxId)->SetText(L"late");
    EXPECT_FALSE(m_pModel->VariantBoxConfirmed());
    EXPECT_FALSE(CurrentProblem()->m_mapVariants.contains(L"late"));
    EXPECT_FALSE(m_pModel->IsVariantBoxOpen());
    platform::SetInlineControlFactory(nullptr);
}

TEST_F(VariantBranches, APresentationPlaysTheVariantMoveByMoveUntilItEndsOrTheUserMoves) {
    OpenWithVariants();
    Play({"e2 e3"});
    ASSERT_TRUE(m_pModel->StartVariantPresentation(L"other"));
    EXPECT_TRUE(m_pModel->Line().AtStart());
    EXPECT_EQ(m_pModel->Line().RedoList().size(), 4u);
    int nSteps = 0;
    while (m_pModel->IsPresentingVariant() && nSteps < 10) {
        ASSERT_TRUE(m_pModel->StepVariantPresentation());
        ++nSteps;
    }
    EXPECT_EQ(nSteps, 4);
    EXPECT_EQ(m_pModel->Line().Line().size(), 4u);
    EXPECT_FALSE(m_pModel->StepVariantPresentation());
    // A move of the user's ends it; so does going back.
    ASSERT_TRUE(m_pModel->StartVariantPresentation(L"Main variant"));
    ASSERT_TRUE(m_pModel->StepVariantPresentation());
    Play({"e8 f7"});
    EXPECT_FALSE(m_pModel->IsPresentingVariant());
    EXPECT_FALSE(m_pModel->StepVariantPresentation());
    EXPECT_FALSE(m_pModel->StartVariantPresentation(L"no such variant"));
}

// Pause holds a presentation where it stands, Resume (or Start) lets it go on, Stop ends it; the
// menu follows.
TEST_F(VariantBranches, APresentationPausesAndResumes) {
    OpenWithVariants();
    ASSERT_TRUE(m_pModel->StartVariantPresentation(L"other"));
    ASSERT_TRUE(m_pModel->StepVariantPresentation());
    ASSERT_TRUE(m_pModel->PauseSolving(false));
    EXPECT_TRUE(m_pModel->IsPresentationPaused());
    TMenuContext c;
    c.m_bHasProblem = true;
    c.m_bPresenting = true;
    c.m_bPresentationPaused = true;
    EXPECT_FALSE(IsCommandEnabled(kCmdPause, c));
    EXPECT_TRUE(IsCommandEnabled(kCmdResume, c));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(m_pModel->StepVariantPresentation()) << "it waits";
    EXPECT_EQ(m_pModel->Line().Line().size(), 1u);
    ASSERT_TRUE(m_pModel->ResumeSolving());
    EXPECT_FALSE(m_pModel->IsPresentationPaused());
    ASSERT_TRUE(m_pModel->StepVariantPresentation());
    EXPECT_EQ(m_pModel->Line().Line().size(), 2u);
    // Start on a paused presentation resumes it; Stop ends it.
    ASSERT_TRUE(m_pModel->PauseSolving(false));
    EXPECT_FALSE(m_pModel->StartSolving(false));
    EXPECT_FALSE(m_pModel->IsPresentationPaused());
    EXPECT_TRUE(m_pModel->IsPresentingVariant());
    ASSERT_TRUE(m_pModel->PauseSolving(false));
    m_pModel->StopSolving();
    EXPECT_FALSE(m_pModel->IsPresentingVariant());
    EXPECT_FALSE(m_pModel->IsPresentationPaused());
}

}  // namespace
}  // namespace tarnwick::ui::test
