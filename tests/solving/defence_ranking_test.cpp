// The trials that rank a lost position's defences, on a board whose three replies (Ka8-a7, -b7,
// -b8) White never mates, with White's mating moves after each given by a table: the counts, the
// threat, the stages and the stop, as the ranking reads them. The counts of a real position are
// checked against the reference solver, through both programs, in the window's and the command
// line's tests.
#include "solving/defence_ranking.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/fen.h"
#include "engine/search/main/best_defence.h"
#include "problem/chess_problem.h"
#include "solving/position_repetition.h"
#include "solving/user_moves.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }
TMove Mv(const char* sz) { return MakeMove(Sq(sz), Sq(sz + 2)); }

std::string Uci(const std::vector<TDefenceRecord>& v) {
    std::string s;
    for (const TDefenceRecord& r : v) s += (s.empty() ? "" : " ") + MoveToLongAlgebraic(r.m_move) + (r.m_bThreat ? "!" : "");
    return s;
}

// Black to move with nMoves for White after the reply.
struct TKingsOnly : TSearchEngineInstalled {
    TChessProblem m_problem;
    explicit TKingsOnly(int nMoves) {
        std::string sError;
        EXPECT_TRUE(SetUpDefenceFromFen(m_problem, "k7/8/8/8/8/8/8/K7 b - - 0 1", nMoves, sError)) << sError;
    }
    [[nodiscard]] const TChessboard& Node() const { return *m_problem.GetPosition(); }
};

// White's mating first moves after each reply (by its UCI text); none: no mate.
TMatingMovesSearch TableSearch(std::map<std::string, std::vector<TMove>> table, int* pnCalls = nullptr) {
    return [table = std::move(table), pnCalls](const TChessboard& position, int, bool) -> std::optional<std::vector<TMove>> {
        if (pnCalls) ++*pnCalls;
        const auto it = table.find(MoveToLongAlgebraic(position.m_lastMove));
        return it == table.end() ? std::vector<TMove>{} : it->second;
    };
}

TEST(DefenceTrials, TheFewestMatesWinAndTheThreatGoesLast) {
    const TMove a = Mv("a1a2"), b = Mv("a1b1"), c = Mv("a1b2"), t = Mv("a1b2");
    const struct {
        const char* m_szCase;
        std::map<std::string, std::vector<TMove>> m_table;
        std::optional<TMove> m_threat;
        const char* m_szRecords;
        const char* m_szChosen;
    } aRows[] = {
        {"two defences leave two mates, one leaves one: the third alone",
         {{"a8a7", {a, b}}, {"a8b7", {a, c}}, {"a8b8", {b}}}, std::nullopt, "a8b8", "a8b8"},
        {"equal counts: all, in generation order", {{"a8a7", {a}}, {"a8b7", {b}}, {"a8b8", {a, b}}}, std::nullopt,
         "a8a7 a8b7", "a8a7"},
        {"the threat as the only mate goes after the other defence, which is played",
         {{"a8a7", {t}}, {"a8b7", {a}}, {"a8b8", {a, b}}}, t, "a8b7 a8a7!", "a8b7"},
        {"a threat that is one of two mates is no threat-only defence",
         {{"a8a7", {t, a}}, {"a8b7", {t, b}}, {"a8b8", {t, a, b}}}, t, "a8a7 a8b7", "a8a7"},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.m_szCase);
        TKingsOnly k(2);
        const TTrialOutcome o = FindBestDefenceBySearch(k.Node(), 3, r.m_threat, TableSearch(r.m_table), nullptr);
        EXPECT_EQ(Uci(o.m_vRecords), r.m_szRecords);
        ASSERT_TRUE(o.m_chosen);
        EXPECT_EQ(MoveToLongAlgebraic(*o.m_chosen), r.m_szChosen);
        EXPECT_EQ(o.m_nStages, 1);
    }
}

// A reply not mated within the length tried ends its stage; the next stage skips fewer. Mates of
// three plies run stage 1 only, mates of nine stages 1, 3, 5 and 7; a reply left out by the run is
// never searched.
TEST(DefenceTrials, FailedStagesAndLeftOutReplies) {
    for (const auto& [nMoves, nPlies, nStages] : {std::tuple{2, 3, 1}, std::tuple{5, 9, 4}}) {
        TKingsOnly k(nMoves);
        int nCalls = 0;
        const TTrialOutcome o = FindBestDefenceBySearch(k.Node(), nPlies, std::nullopt, TableSearch({}, &nCalls), nullptr);
        EXPECT_FALSE(o.m_chosen) << nPlies;
        EXPECT_EQ(o.m_nStages, nStages) << nPlies;
        EXPECT_EQ(nCalls, nStages) << "each stage ends at its first reply, " << nPlies;
    }
    TKingsOnly k(2);
    int nCalls = 0;
    const TTrialOutcome o = FindBestDefenceBySearch(k.Node(), 3, std::nullopt, TableSearch({{"a8b7", {Mv("a1a2")}}}, &nCalls),
                                                    nullptr, [](const TMove& m) { return MoveToLongAlgebraic(m) == "a8b7"; });
    EXPECT_EQ(Uci(o.m_vRecords), "a8b7");
    EXPECT_EQ(nCalls, 1);
}

TEST(DefenceTrials, AStopEndsTheTrialsAndTheRankingKeepsTheLongest) {
    TKingsOnly k(2);
    const std::atomic<bool> bStop{true};
    EXPECT_THROW((void)FindBestDefenceBySearch(k.Node(), 3, std::nullopt, TableSearch({}), &bStop), TTrialStopped);
    TLongestDefence longest;
    longest.m_vBest = {Mv("a8a7"), Mv("a8b7"), Mv("a8b8")};
    longest.m_nMateMoves = 2;
    longest.m_bComplete = true;
    RankLongestDefences(k.Node(), longest, false, TableSearch({{"a8b8", {Mv("a1a2")}}}), &bStop);
    EXPECT_FALSE(longest.m_bRanked);
    EXPECT_EQ(longest.m_vBest.size(), 3u);
    EXPECT_EQ(longest.m_eRankingEnd, TLongestDefence::TRankingEnd::Stopped);
}

// A trial whose search ends neither complete nor stopped knows no count: the ranking fails and
// says so, and no reply reads as "no mate" or "not unique" for it. Whether the failure is the
// first trial's or one of the dual-free line's (a mate in three asks for them), the same end.
TEST(DefenceTrials, AFailedTrialFailsTheRanking) {
    const TMove w = Mv("a1a2");
    const TMatingMovesSearch fnFailFirst = [](const TChessboard&, int, bool) -> std::optional<std::vector<TMove>> {
        return std::nullopt;
    };
    int nCalls = 0;
    // Every trial answers one mate; the dual-free searches after it fail.
    const TMatingMovesSearch fnFailDeeper = [&](const TChessboard&, int nPlies, bool) -> std::optional<std::vector<TMove>> {
        ++nCalls;
        if (nPlies == 5) return std::vector<TMove>{w};
        return std::nullopt;
    };
    for (const auto& [szCase, nMoves, fn] : {std::tuple{"the trial itself", 2, fnFailFirst},
                                             std::tuple{"a search of the dual-free line", 3, fnFailDeeper}}) {
        SCOPED_TRACE(szCase);
        TKingsOnly k(nMoves);
        EXPECT_THROW((void)FindBestDefenceBySearch(k.Node(), 2 * nMoves - 1, std::nullopt, fn, nullptr), TTrialFailed);
        TLongestDefence longest;
        longest.m_vBest = {Mv("a8a7"), Mv("a8b7"), Mv("a8b8")};
        longest.m_nMateMoves = nMoves;
        longest.m_bComplete = true;
        RankLongestDefences(k.Node(), longest, false, fn, nullptr);
        EXPECT_FALSE(longest.m_bRanked);
        EXPECT_EQ(longest.m_eRankingEnd, TLongestDefence::TRankingEnd::Failed);
        EXPECT_EQ(longest.m_vBest.size(), 3u);
    }
    EXPECT_GT(nCalls, 0);
}

// Of equally good defences the first in generation order is played, however the lengths were
// found; the trials run only for positions of at most 8 plies, or 10 with every solution asked.
TEST(DefenceTrials, TheRankingPlaysTheFirstOfTheBest) {
    TKingsOnly k(2);
    TLongestDefence longest;
    longest.m_vBest = {Mv("a8b7"), Mv("a8a7"), Mv("a8b8")};
    longest.m_nMateMoves = 2;
    longest.m_bComplete = true;
    const TMove w = Mv("a1a2");
    RankLongestDefences(k.Node(), longest, false, TableSearch({{"a8a7", {w}}, {"a8b7", {w}}, {"a8b8", {w}}}), nullptr);
    ASSERT_TRUE(longest.m_bRanked);
    std::vector<std::string> v;
    for (const TMove& m : longest.m_vBest) v.push_back(MoveToLongAlgebraic(m));
    EXPECT_EQ(v, (std::vector<std::string>{"a8a7", "a8b7", "a8b8"}));
    EXPECT_EQ(longest.m_nSeparator, 3u) << "no threat here";
    EXPECT_TRUE(IsSameMove(DefencesInReportOrder(longest).front(), longest.m_vBest.front()));
    for (const auto& [nPlies, bAll, bRanks] :
         {std::tuple{8, false, true}, std::tuple{10, false, false}, std::tuple{10, true, true}, std::tuple{12, true, false}})
        EXPECT_EQ(RanksDefencesAt(nPlies, bAll), bRanks) << nPlies << " " << bAll;
}

// The repetition of a line's position: four plies back and more, not across a pawn move or a
// capture, Black's castling possibilities the same, and only positions with plies left.
TEST(LineRepetition, RepeatsAsTheRuleSays) {
    const struct {
        const char* m_szCase;
        const char* m_szFen;
        int m_nMoves;
        std::vector<const char*> m_vLine;
        int m_nBound;
        bool m_bRepeats;
    } aRows[] = {
        {"rook and king shuttle back", "7k/5p1p/5K1P/8/8/B7/8/R7 w - - 0 1", 5, {"a1b1", "h8g8", "b1a1", "g8h8"}, 9, true},
        {"two plies back is no repetition", "7k/5p1p/5K1P/8/8/B7/8/R7 w - - 0 1", 5, {"a1b1", "h8g8", "b1a1"}, 9, false},
        {"a repetition beyond the bound", "7k/5p1p/5K1P/8/8/B7/8/R7 w - - 0 1", 5, {"a1b1", "h8g8", "b1a1", "g8h8"}, 8, false},
        {"a pawn move between", "7k/5p1p/5K1P/8/8/B7/P7/R7 w - - 0 1", 5, {"a1b1", "h8g8", "a2a3", "g8h8", "b1a1", "h8g8", "a1b1", "g8h8"}, 9, false},
        {"the same board once Black's rook has moved: castling lost", "4k2r/8/8/8/8/8/8/R3K3 w k - 0 1", 5,
         {"a1a2", "h8g8", "a2a1", "g8h8"}, 9, false},
        {"the same board, the king having moved twice", "4k2r/8/8/8/8/8/8/R3K3 w k - 0 1", 5,
         {"a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8d8", "a2a1", "d8e8"}, 9, true},
    };
    for (const auto& r : aRows) {
        TFenRoot root(r.m_szFen, r.m_nMoves);
        std::vector<TMove> vLine;
        for (const char* sz : r.m_vLine) vLine.push_back(Mv(sz));
        EXPECT_EQ(IsLineRepetition(*root.m_pNode, vLine, r.m_nBound), r.m_bRepeats) << r.m_szCase;
    }
}

}  // namespace
}  // namespace tarnwick
