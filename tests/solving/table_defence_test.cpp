// The best defence read from verified tables equals the one the engine finds by search.
#include "solving/table_defence.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "engine/search/main/best_defence.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "solving/longest_defence.h"
#include "solving/user_moves.h"
#include "tables/generator.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"
#include "tests/support/board_text.h"

namespace tarnwick {
namespace {

TEST(TableDefence, EqualsTheSearchOnThreeMenPositions) {
    InstallSearchEngine();
    const auto dir = std::filesystem::temp_directory_path() / ("tarnwick_tabledef_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    tables::TGlobalRegisterMap map({dir, {}});
    tables::TGeneratorOptions options;
    options.m_nThreads = 4;
    for (const char* p : {"R", "Q"}) ASSERT_TRUE(tables::GeneratePrecalculatedData(map, p, options).m_bOk) << p;
    const struct {
        const char* m_szFen;
        int m_nMoves;
    } rows[] = {
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", 2},   // one reply, mate in one after it
        {"8/8/8/3k4/8/8/8/R5K1 b - - 0 1", 3},  // not lost within three: refuted
        {"8/8/8/8/8/1k6/8/KR6 b - - 0 1", 2},   // the rook can be taken: bare kings refute
        {"7k/8/6K1/8/8/8/8/Q7 b - - 0 1", 2},
        {"8/8/8/8/8/2k5/8/K1Q5 b - - 0 1", 3},
        {"2k5/8/2K5/8/8/8/8/7R b - - 0 1", 3},
    };
    int nLost = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.m_szFen);
        TChessProblem problem;
        std::string sError;
        ASSERT_TRUE(SetUpDefenceFromFen(problem, r.m_szFen, r.m_nMoves, sError)) << sError;
        const TChessboard& node = *problem.GetPosition();
        const auto oTables = DefenceFromTables(node, map);
        ASSERT_TRUE(oTables.has_value());
        const TLongestDefence searched = FindLongestDefence(node);
        ASSERT_TRUE(searched.m_bComplete);
        if (searched.m_nMateMoves == 0) {
            EXPECT_TRUE(oTables->m_bRefuted);
            // The search names the first refutation it meets; the tables name every one.
            ASSERT_FALSE(searched.m_vBest.empty());
            const auto v = SortedMoveTexts(oTables->m_vMoves);
            EXPECT_TRUE(std::binary_search(v.begin(), v.end(), MoveToLongAlgebraic(searched.m_vBest.front())));
        } else {
            ++nLost;
            EXPECT_FALSE(oTables->m_bRefuted);
            EXPECT_EQ(oTables->m_nMateMoves, searched.m_nMateMoves);
            EXPECT_EQ(SortedMoveTexts(oTables->m_vMoves), SortedMoveTexts(searched.m_vBest));
        }
    }
    EXPECT_GE(nLost, 2);
    // A castling right the board still allows: the tables do not know it, so they decide nothing.
    {
        TChessProblem problem;
        std::string sError;
        ASSERT_TRUE(SetUpDefenceFromFen(problem, "8/8/8/3k4/8/8/8/R3K3 b Q - 0 1", 3, sError)) << sError;
        EXPECT_FALSE(DefenceFromTables(*problem.GetPosition(), map).has_value());
    }
    // Without a table for the material the tables decide nothing.
    TChessProblem problem;
    std::string sError;
    ASSERT_TRUE(SetUpDefenceFromFen(problem, "7k/8/6K1/8/8/8/8/B6B b - - 0 1", 2, sError)) << sError;
    EXPECT_FALSE(DefenceFromTables(*problem.GetPosition(), map).has_value());
    // The keys of White-to-move positions equal the reference's, shortest mates first.
    const struct {
        const char* m_szFen;
        int m_nMoves;
    } keyRows[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 2},
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 2},
        {"8/8/8/8/8/2k5/8/K2Q4 w - - 0 1", 3},
        {"8/k7/8/1K6/8/8/8/7R w - - 0 1", 3},
    };
    for (const auto& r : keyRows) {
        SCOPED_TRACE(r.m_szFen);
        TFenRoot root(r.m_szFen, r.m_nMoves);
        const auto oKeys = KeysFromTables(*root.m_pNode, map);
        ASSERT_TRUE(oKeys.has_value());
        EXPECT_EQ(SortedMoveTexts(oKeys->m_vKeys), SortedMoveTexts(test::ReferenceMatingKeys(*root.m_pNode, r.m_nMoves)));
        EXPECT_TRUE(std::is_sorted(oKeys->m_vMoves.begin(), oKeys->m_vMoves.end()));
        // The mate length of the first key is the shortest mate of the position.
        if (!oKeys->m_vKeys.empty()) {
            int nShortest = 0;
            for (int k = 1; k <= r.m_nMoves && nShortest == 0; ++k)
                if (!test::ReferenceMatingKeys(*root.m_pNode, k).empty()) nShortest = k;
            EXPECT_EQ(oKeys->m_vMoves.front(), nShortest);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The moves after which White mates only beyond the plies, with their mate lengths: equal to the
// reference's keys of each longer length (3-men tables).
// The tables answer for a reply whose position keeps no castling right by the line, whatever
// the board shows: the FEN withholds the right, or the rook has just come back to its corner.
// They name the search's defences and lengths; a right the line still holds keeps them out.
TEST(TableDefence, RightsAreThoseTheLineHolds) {
    InstallSearchEngine();
    const auto dir = std::filesystem::temp_directory_path() / ("tarnwick_tablerights_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    tables::TGlobalRegisterMap map({dir, {}});
    ASSERT_TRUE(tables::GeneratePrecalculatedData(map, "R", {}).m_bOk);
    const auto fnExpectTheSearch = [&](const TChessboard& node) {
        const auto oTables = DefenceFromTables(node, map);
        ASSERT_TRUE(oTables.has_value());
        const TLongestDefence searched = FindLongestDefence(node);
        ASSERT_TRUE(searched.m_bComplete);
        EXPECT_FALSE(oTables->m_bRefuted);
        EXPECT_EQ(oTables->m_nMateMoves, searched.m_nMateMoves);
        EXPECT_EQ(SortedMoveTexts(oTables->m_vMoves), SortedMoveTexts(searched.m_vBest));
    };
    // K e1 and R h1 against Ka1 and Kc1, lost in six after every reply.
    for (const char* szFen : {"8/8/8/8/8/8/8/k3K2R b - - 0 1", "8/8/8/8/8/8/8/2k1K2R b - - 0 1"}) {
        SCOPED_TRACE(szFen);
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpDefenceFromFen(problem, history, szFen, 6, sError)) << sError;
        fnExpectTheSearch(*problem.GetPosition());
        // Declared, the right stands and the tables know nothing of it.
        std::string sHeld(szFen);
        sHeld.replace(sHeld.find(" - -"), 4, " K -");
        TChessProblem held;
        ASSERT_TRUE(SetUpDefenceFromFen(held, sHeld, 6, sError)) << sError;
        EXPECT_FALSE(DefenceFromTables(*held.GetPosition(), map).has_value());
    }
    {
        SCOPED_TRACE("Rg1-h1");
        TFenRoot root("8/8/8/8/8/8/8/k3K1R1 w - - 0 1", 7);
        TChessboard after;
        ASSERT_TRUE(MakeGuiMove(*root.m_pNode, MakeMove(MoveTextSquare("g1"), MoveTextSquare("h1")), after));
        fnExpectTheSearch(after);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(TableDefence, MatesBeyondThePliesAndTheirText) {
    InstallSearchEngine();
    const auto dir = std::filesystem::temp_directory_path() / ("tarnwick_tablelong_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    tables::TGlobalRegisterMap map({dir, {}});
    ASSERT_TRUE(tables::GeneratePrecalculatedData(map, "R", {}).m_bOk);
    // Mate in three at best: two moves find nothing within the plies.
    TFenRoot root("8/k7/8/1K6/8/8/8/7R w - - 0 1", 2);
    ASSERT_TRUE(test::ReferenceMatingKeys(*root.m_pNode, 2).empty());
    const auto oKeys = KeysFromTables(*root.m_pNode, map);
    ASSERT_TRUE(oKeys.has_value());
    EXPECT_TRUE(oKeys->m_vKeys.empty());
    ASSERT_FALSE(oKeys->m_vLongKeys.empty());
    EXPECT_TRUE(std::is_sorted(oKeys->m_vLongMoves.begin(), oKeys->m_vLongMoves.end()));
    EXPECT_EQ(oKeys->m_vLongMoves.front(), 3);
    for (const int k : {3, 4}) {
        std::vector<TMove> vOfLength;
        for (std::size_t i = 0; i < oKeys->m_vLongKeys.size(); ++i)
            if (oKeys->m_vLongMoves[i] == k) vOfLength.push_back(oKeys->m_vLongKeys[i]);
        TFenRoot longer("8/k7/8/1K6/8/8/8/7R w - - 0 1", k);
        std::vector<std::string> vExpected = SortedMoveTexts(test::ReferenceMatingKeys(*longer.m_pNode, k));
        const std::vector<std::string> vShorter = SortedMoveTexts(test::ReferenceMatingKeys(*longer.m_pNode, k - 1));
        std::erase_if(vExpected, [&](const std::string& s) { return std::binary_search(vShorter.begin(), vShorter.end(), s); });
        EXPECT_EQ(SortedMoveTexts(vOfLength), vExpected) << "mates in exactly " << k;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // The text counts from the problem's start: a #4 (7 plies) seen 5 plies before its end, a mate
    // in five from there, is a #6.
    const struct {
        std::vector<std::string> m_vTexts;
        std::vector<int> m_vMoves;
        int m_nStipulation, m_nPlies;
        const char* m_szExpected;
    } rows[] = {
        {{"Ra1-a8"}, {5}, 7, 5, " >> #6 Ra1-a8"},
        // Six plies count as five: the position is the start, its lengths stand as they are.
        {{"a", "b", "c"}, {3, 3, 4}, 6, 5, " >> #3 a, b >> #4 c"},
        {{}, {}, 7, 5, ""},
    };
    for (const auto& r : rows) EXPECT_EQ(LongMatesText(r.m_vTexts, r.m_vMoves, r.m_nStipulation, r.m_nPlies), r.m_szExpected);
}

// Material no table holds is decided only where White could never mate; everything else is left
// to the search.
TEST(TableDefence, LightMaterialDecidesOnlyWhatIsExact) {
    const struct {
        const char* m_szFen;
        bool m_bNever;
    } rows[] = {
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", true},            // bare kings
        {"7k/6pp/8/8/8/8/8/K7 w - - 0 1", true},          // a lone White king
        {"7k/8/8/8/8/8/8/KB6 w - - 0 1", true},           // a bishop alone
        {"7k/8/8/8/8/8/8/KN6 w - - 0 1", true},           // a knight alone
        {"7k/7p/8/8/8/8/8/KN6 w - - 0 1", false},         // a Black man may hem its king in
        {"7k/8/8/8/8/8/8/KNN5 w - - 0 1", false},         // two knights: left to the search
        {"7k/8/8/8/8/8/P7/KB6 w - - 0 1", false},         // a pawn may promote
        {"7k/8/8/8/8/8/8/KR6 w - - 0 1", false},
    };
    for (const auto& r : rows) {
        TFenRoot root(r.m_szFen, 2);
        EXPECT_EQ(WhiteCanNeverMate(*root.m_pNode), r.m_bNever) << r.m_szFen;
    }
    // Black's only reply takes the rook: a bishop against the bare king never mates. No table of
    // the bishop exists, yet the pre-pass's reading decides it; the plain table reading does not.
    const auto dir = std::filesystem::temp_directory_path() / ("tarnwick_tablelight_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    tables::TGlobalRegisterMap map({dir, {}});
    TChessProblem problem;
    std::string sError;
    ASSERT_TRUE(SetUpDefenceFromFen(problem, "kR6/8/8/8/8/4B3/8/7K b - - 0 1", 2, sError)) << sError;
    EXPECT_FALSE(DefenceFromTables(*problem.GetPosition(), map).has_value());
    const auto oLight = DefenceFromTables(*problem.GetPosition(), map, true);
    ASSERT_TRUE(oLight.has_value());
    EXPECT_TRUE(oLight->m_bRefuted);
    EXPECT_EQ(SortedMoveTexts(oLight->m_vMoves), std::vector<std::string>{"a8b8"});
    EXPECT_EQ(oLight->m_nLongestMatePlies, -1);
    // A knight alone: every line decided, no key.
    TFenRoot knight("8/8/8/3k4/8/8/8/KN6 w - - 0 1", 3);
    const auto oKeys = KeysFromTables(*knight.m_pNode, map);
    ASSERT_TRUE(oKeys.has_value());
    EXPECT_TRUE(oKeys->m_vKeys.empty());
    EXPECT_TRUE(oKeys->m_vLongKeys.empty());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// With a four-men table (queen and rook against the king) the defences and the pre-pass's keys
// equal the reference solver's.
TEST(TableDefence, EqualsTheReferenceWithFourMen) {
    InstallSearchEngine();
    const auto dir = std::filesystem::temp_directory_path() / ("tarnwick_table4_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    tables::TGlobalRegisterMap map({dir, {}});
    tables::TGeneratorOptions options;
    options.m_nThreads = 2;
    for (const char* p : {"R", "Q", "QR"}) ASSERT_TRUE(tables::GeneratePrecalculatedData(map, p, options).m_bOk) << p;
    const struct {
        const char* m_szFen;
        int m_nMoves;
    } defenceRows[] = {
        {"8/8/8/4k3/8/8/8/1QR3K1 b - - 0 1", 2},
        {"k7/8/8/8/8/8/1R6/2Q3K1 b - - 0 1", 2},
        {"8/8/8/8/3k4/8/8/1QR3K1 b - - 0 1", 3},
        {"k7/8/8/1K6/8/8/8/1R1Q4 b - - 0 1", 2},
        {"7k/8/6K1/8/8/8/8/QR6 b - - 0 1", 2},
    };
    int nLost = 0, nRefuted = 0;
    for (const auto& r : defenceRows) {
        SCOPED_TRACE(r.m_szFen);
        TChessProblem problem;
        std::string sError;
        ASSERT_TRUE(SetUpDefenceFromFen(problem, r.m_szFen, r.m_nMoves, sError)) << sError;
        const TChessboard& node = *problem.GetPosition();
        const auto oTables = DefenceFromTables(node, map);
        ASSERT_TRUE(oTables.has_value());
        // The reference: after each reply, White's shortest mate within the moves left.
        std::vector<std::string> vRefuting, vLongest;
        int nLongest = 0;
        for (const TMove& reply : GuiLegalMoves(node)) {
            TChessboard child;
            ASSERT_TRUE(MakeGuiMove(node, reply, child));
            int nMate = 0;
            for (int k = 1; k <= r.m_nMoves && nMate == 0; ++k) {
                TChessboard copy = child;
                if (test::ReferenceWhiteMates(copy, k)) nMate = k;
            }
            if (nMate == 0) {
                vRefuting.push_back(MoveToLongAlgebraic(reply));
            } else if (nMate > nLongest) {
                nLongest = nMate;
                vLongest = {MoveToLongAlgebraic(reply)};
            } else if (nMate == nLongest) {
                vLongest.push_back(MoveToLongAlgebraic(reply));
            }
        }
        std::sort(vRefuting.begin(), vRefuting.end());
        std::sort(vLongest.begin(), vLongest.end());
        if (!vRefuting.empty()) {
            ++nRefuted;
            EXPECT_TRUE(oTables->m_bRefuted);
            EXPECT_EQ(SortedMoveTexts(oTables->m_vMoves), vRefuting);
        } else {
            ++nLost;
            EXPECT_FALSE(oTables->m_bRefuted);
            EXPECT_EQ(oTables->m_nMateMoves, nLongest);
            EXPECT_EQ(SortedMoveTexts(oTables->m_vMoves), vLongest);
        }
    }
    EXPECT_GE(nLost, 2);
    EXPECT_GE(nRefuted, 1);
    const struct {
        const char* m_szFen;
        int m_nMoves;
    } keyRows[] = {
        {"8/8/8/4k3/8/8/8/1QR3K1 w - - 0 1", 3},
        {"k7/8/8/8/8/8/8/1QR3K1 w - - 0 1", 2},
        {"8/8/3k4/8/8/8/8/1QR3K1 w - - 0 1", 3},
    };
    for (const auto& r : keyRows) {
        SCOPED_TRACE(r.m_szFen);
        TFenRoot root(r.m_szFen, r.m_nMoves);
        const auto oKeys = KeysFromTables(*root.m_pNode, map);
        ASSERT_TRUE(oKeys.has_value());
        EXPECT_EQ(SortedMoveTexts(oKeys->m_vKeys), SortedMoveTexts(test::ReferenceMatingKeys(*root.m_pNode, r.m_nMoves)));
        EXPECT_TRUE(std::is_sorted(oKeys->m_vMoves.begin(), oKeys->m_vMoves.end()));
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace tarnwick
