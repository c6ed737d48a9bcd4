// The refutations of a best defence in one order whichever road found them: the tables name them
// as the defence search names them, so that the move said and played is the same with tables on
// the disk as without.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/search/main/best_defence.h"
#include "engine/threads/engine_entry.h"
#include "problem/chess_problem.h"
#include "solving/table_defence.h"
#include "solving/user_moves.h"
#include "tables/generator.h"
#include "tests/support/board_text.h"
#include "tests/support/engine_road.h"

namespace tarnwick {
namespace {

std::vector<std::string> Texts(const std::vector<TMove>& v) {
    std::vector<std::string> r;
    for (const TMove& m : v) r.push_back(MoveToLongAlgebraic(m));
    return r;
}

// The refutations as the defence search alone reports them (no tables in use): every one, or
// with bSingle the one a run for a single answer stops at (the window's F5).
std::vector<std::string> SearchedRefutations(const char* szFen, int nMoves, bool bSingle) {
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    EXPECT_TRUE(SetUpDefenceFromFen(problem, history, szFen, nMoves, sError)) << sError;
    problem.m_bDefenceSingleSolution = bSingle ? 1 : 0;
    const TBestDefenceOutcome outcome = SolveBestDefence(problem);
    EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
    return Texts(outcome.m_vRefutations);
}

// Queen, rook, and queen against rook, with castling open in some: each position refuted, the
// tables deciding every reply. Before, the tables kept the replies' generation order and put the
// one that delays the mate longest (or escapes it for good) in front.
TEST(TableRefutationOrder, TheTablesNameTheRefutationsAsTheSearchDoes) {
    // The programs' default road: the reply scorer orders the replies.
    const test::TRoadScope road{TEngineRoad{}};
    const auto dir = std::filesystem::temp_directory_path() / ("tarnwick_refutation_order_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    tables::TGlobalRegisterMap map({dir, {}});
    tables::TGeneratorOptions options;
    options.m_nThreads = 4;
    for (const char* p : {"Q", "R", "Qr"}) ASSERT_TRUE(tables::GeneratePrecalculatedData(map, p, options).m_bOk) << p;
    const struct {
        const char* m_szFen;
        int m_nMoves;
    } rows[] = {
        {"r3k3/8/8/8/8/8/1Q6/4K3 b q - 0 1", 6},   // the rook's checks and Black's castling among them
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 9},     // every reply mated, some later than the plies allow
        {"8/8/8/8/8/2R5/3k4/K7 b - - 0 1", 2},     // the king takes the rook: bare kings
        {"4Q3/8/8/8/4K3/7k/8/8 b - - 0 1", 1},
        {"4k2r/8/8/8/5Q2/8/8/3K4 b k - 0 1", 1},    // a check on h1 and castling short
        {"r3k3/8/8/5Q2/8/3K4/8/8 b q - 0 1", 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.m_szFen);
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpDefenceFromFen(problem, history, r.m_szFen, r.m_nMoves, sError)) << sError;
        const std::optional<TTableDefence> fromTables = DefenceFromTables(*problem.GetPosition(), map);
        ASSERT_TRUE(fromTables && fromTables->m_bRefuted);
        const std::vector<std::string> vTables = Texts(fromTables->m_vMoves);
        EXPECT_EQ(vTables, SearchedRefutations(r.m_szFen, r.m_nMoves, false));
        const std::vector<std::string> vFirst = SearchedRefutations(r.m_szFen, r.m_nMoves, true);
        ASSERT_FALSE(vFirst.empty());
        EXPECT_EQ(vTables.front(), vFirst.front());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The order is the search's own, en passant and castling replies in their places: the
// refutations a search reports are the order's, filtered to them.
TEST(TableRefutationOrder, TheOrderIsTheSearchsWithEnPassantAndCastling) {
    const test::TRoadScope road{TEngineRoad{}};
    for (const auto& [szFen, nMoves] : {std::pair{"K7/8/8/8/1Pp5/7k/8/8 b - b3 0 1", 1},
                                        std::pair{"4k3/8/8/8/4pP2/7K/8/8 b - f3 0 1", 1},
                                        std::pair{"r3k3/8/8/5Q2/8/3K4/8/8 b q - 0 1", 2}}) {
        SCOPED_TRACE(szFen);
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpDefenceFromFen(problem, history, szFen, nMoves, sError)) << sError;
        const std::vector<TMove> vOrder = DefenceSearchOrder(*problem.GetPosition());
        EXPECT_EQ(SortedMoveTexts(vOrder), SortedMoveTexts(GuiLegalMoves(*problem.GetPosition())));
        const std::vector<std::string> vSearched = SearchedRefutations(szFen, nMoves, false);
        std::vector<std::string> vFiltered;
        for (const std::string& s : Texts(vOrder))
            if (std::find(vSearched.begin(), vSearched.end(), s) != vSearched.end()) vFiltered.push_back(s);
        EXPECT_EQ(vFiltered, vSearched);
    }
}

}  // namespace
}  // namespace tarnwick
