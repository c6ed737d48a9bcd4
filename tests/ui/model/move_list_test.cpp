// The move list's cells: colours by how far the shown line follows the variants, comments of the
// variants on played moves, and the marks after played moves.
#include "ui/model/move_list.h"

#include "model_fixture.h"
#include "problem/chess_problem.h"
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

}  // namespace
}  // namespace tarnwick::ui::test
