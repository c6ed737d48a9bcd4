// The data file of the long-problem benchmark (bench/long/positions.tsv): every row a legal
// position with White to move, the rows exactly the built-in tables' positions, each once, and a
// settled row's key a legal first move. The benchmark itself is never run here.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/heuristics/detection/predefined_heuristics.h"
#include "engine/search/main/solve.h"

namespace tarnwick {
namespace {

struct TLongRow {
    int m_nLine = 0;
    std::vector<std::string> m_vFields;  // id fen n status key seconds source note
};

std::vector<TLongRow> ReadLongRows() {
    std::ifstream in(std::string(TARNWICK_SOURCE_DIR) + "/bench/long/positions.tsv");
    std::vector<TLongRow> v;
    int nLine = 0;
    for (std::string s; std::getline(in, s);) {
        ++nLine;
        if (s.empty() || s[0] == '#' || s.rfind("id\t", 0) == 0) continue;
        TLongRow row{nLine, {}};
        std::istringstream fields(s);
        for (std::string f; std::getline(fields, f, '\t');) row.m_vFields.push_back(f);
        v.push_back(row);
    }
    return v;
}

// The board's White moves that its make-move accepts, in long algebraic notation.
std::set<std::string> LegalWhiteMoves(TChessboard& root) {
    std::array<TMove, kMaxMovesPerNode> aMoves{};
    const std::uint8_t n = GenerateWhiteMoveList(root, aMoves.data());
    std::set<std::string> set;
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard child = root;
        child.m_pParent = &root;
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m) != MAKE_REFUSED) set.insert(MoveToLongAlgebraic(m));
    }
    return set;
}

TEST(LongBenchPositions, RowsAreTheBuiltInPositionsLegalWithWhiteToMove) {
    const std::vector<TLongRow> vRows = ReadLongRows();
    ASSERT_FALSE(vRows.empty()) << "bench/long/positions.tsv has no rows";
    std::set<std::string> setIds, setPlacements;
    std::size_t nKnown = 0;
    for (const TLongRow& row : vRows) {
        const auto& f = row.m_vFields;
        ASSERT_EQ(f.size(), 8u) << "line " << row.m_nLine;
        const std::string& sFen = f[1];
        SCOPED_TRACE("line " + std::to_string(row.m_nLine) + ": " + f[0] + " " + sFen);
        EXPECT_TRUE(setIds.insert(f[0]).second) << "the id twice";
        const std::string sPlacement = sFen.substr(0, sFen.find(' '));
        EXPECT_TRUE(setPlacements.insert(sPlacement).second) << "the position twice";
        EXPECT_TRUE(IsBuiltInPosition(sPlacement)) << "not a position of the built-in tables";
        nKnown += HasKnownSolutionEntry(sPlacement) ? 1 : 0;
        const bool bPreset = !PredefinedHeuristicKeywords(sPlacement).empty();
        const std::string sSource = HasKnownSolutionEntry(sPlacement) ? (bPreset ? "known+preset" : "known") : "preset";
        EXPECT_EQ(f[6], sSource);

        const int nMoves = std::atoi(f[2].c_str());
        EXPECT_GE(nMoves, 1);
        EXPECT_TRUE(f[3] == "shortest" || f[3] == "mate" || f[3] == "open") << f[3];
        const std::vector<std::string_view> vFenFields = SplitFENFields(sFen);
        ASSERT_GE(vFenFields.size(), 2u);
        EXPECT_EQ(vFenFields[1], "w");
        // No pawn on the first or last rank, one king of each colour.
        int nWhiteKings = 0, nBlackKings = 0;
        for (const char c : sPlacement) {
            nWhiteKings += c == 'K' ? 1 : 0;
            nBlackKings += c == 'k' ? 1 : 0;
        }
        EXPECT_EQ(nWhiteKings, 1);
        EXPECT_EQ(nBlackKings, 1);
        const std::string sRank8 = sPlacement.substr(0, sPlacement.find('/'));
        const std::string sRank1 = sPlacement.substr(sPlacement.rfind('/') + 1);
        EXPECT_EQ((sRank8 + sRank1).find_first_of("Pp"), std::string::npos) << "a pawn on the first or last rank";

        // The set-up refuses a position with Black in check (White to move).
        TChessboard root{};
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpRootFromFen(root, history, sFen, std::max(nMoves, 1), sError)) << sError;
        EXPECT_FALSE(root.IsBlackInCheck());
        const std::set<std::string> setLegal = LegalWhiteMoves(root);
        EXPECT_FALSE(setLegal.empty()) << "White has no move";
        if (f[3] != "open") EXPECT_EQ(setLegal.count(f[4]), 1u) << "the key " << f[4] << " is no legal move";
        else EXPECT_EQ(f[4], "-");
    }
    // Every position of the tables is a row: the known solutions by their count, the presets by name.
    EXPECT_EQ(nKnown, KnownSolutionsCount());
    for (const std::string& s : PredefinedHeuristicPlacements())
        EXPECT_EQ(setPlacements.count(s), 1u) << "preset position " << s << " missing";
}

}  // namespace
}  // namespace tarnwick
