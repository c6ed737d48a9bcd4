// The search with the endgame tables switched on: positions drawn from the tables (mates in
// one to four, and their lengths minus one) give the reference solver's keys; positions that
// keep a castling right are not judged by a table; a table whose manifest fails is never read.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/fen.h"
#include "core/make_move.h"
#include "engine/ordering/white_scorer/register_mated_replies.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "engine/search/stores/table_probe.h"
#include "problem/chess_problem.h"
#include "tables/generator.h"
#include "tables/pos_type.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"
#include "tests/support/retrograde_reference.h"

namespace tarnwick {
namespace {

std::string SortedKeys(const std::vector<TMove>& aMoves) {
    std::vector<std::string> a;
    for (const TMove& m : aMoves) a.push_back(MoveToLongAlgebraic(m));
    std::sort(a.begin(), a.end());
    std::string s;
    for (const std::string& k : a) s += (s.empty() ? "" : " ") + k;
    return s.empty() ? "-" : s;
}

// Our keys (tables on) and the reference solver's for the FEN and length.
void ExpectReferenceKeys(const std::string& sFen, int nMoves) {
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    ASSERT_TRUE(SetUpProblemFromFen(problem, history, sFen, nMoves, sError)) << sError;
    problem.m_nEngineMode = ENGINE_ALL_SOLUTIONS;
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
    ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << outcome.m_sError;
    TChessboard plain;
    TRootHistory plainHistory;
    ASSERT_TRUE(SetUpRootFromFen(plain, plainHistory, sFen, nMoves, sError)) << sError;
    EXPECT_EQ(SortedKeys(outcome.m_vKeys), SortedKeys(test::ReferenceMatingKeys(plain, nMoves)))
        << sFen << " #" << nMoves;
}

class TablesInSearch : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pDir = new platform::test::TTempDir;
        tables::TGlobalRegisterMap map({s_pDir->Path(), {}});
        for (const char* pType : {"Q", "R", "P", "Qr"}) {
            tables::TGeneratorOptions options;
            options.m_nThreads = 8;
            const auto result = tables::GeneratePrecalculatedData(map, pType, options);
            ASSERT_TRUE(result.m_bOk) << result.m_sError;
        }
    }
    static void TearDownTestSuite() {
        DisableTableProbes();
        delete s_pDir;
        s_pDir = nullptr;
    }
    void SetUp() override { InstallSearchEngine(); }
    void TearDown() override { DisableTableProbes(); }

    // Legal White-to-move positions of the type with the stored value v, spread over the table.
    static std::vector<std::string> Draw(const char* pType, std::uint8_t v, int nCount) {
        tables::TGlobalRegisterMap map({s_pDir->Path(), {}});
        const auto pRegister = map.GetOrLoad(*tables::KeyFromPosType(pType));
        std::vector<std::string> a;
        const std::uint64_t nStep = pRegister->GetIndexCount() / 997 + 1;
        for (std::uint64_t i = 1; i < pRegister->GetIndexCount() && int(a.size()) < nCount; i += nStep) {
            for (std::uint64_t j = i; j < std::min(i + nStep, pRegister->GetIndexCount()); ++j) {
                if (pRegister->StoredValue(j) != v) continue;
                tables::TPlacement placement;
                if (!pRegister->Layout().Decode(j, placement)) continue;
                a.push_back(test::FenOfBoard(placement.m_aBoard, true));
                break;
            }
        }
        return a;
    }

    static platform::test::TTempDir* s_pDir;
};
platform::test::TTempDir* TablesInSearch::s_pDir = nullptr;

TEST_F(TablesInSearch, DrawnEndingsGiveTheReferenceKeys) {
    ASSERT_EQ(EnableTableProbes({s_pDir->Path(), {}}), 7u);  // Q R P Qr and B N r
    ASSERT_TRUE(TableProbesEnabled());
    struct TDraw {
        const char* pType;
        int nLongest;  // the reference solver's depth limit for this material
    };
    for (const TDraw& d : {TDraw{"Q", 4}, TDraw{"R", 4}, TDraw{"P", 3}, TDraw{"Qr", 3}}) {
        for (int v = 1; v <= d.nLongest; ++v) {
            for (const std::string& sFen : Draw(d.pType, std::uint8_t(v), 2)) {
                ExpectReferenceKeys(sFen, v);
                if (v > 1) ExpectReferenceKeys(sFen, v - 1);
            }
        }
    }
    EXPECT_GT(TableProbeVerdicts(), 100u);  // the searches did ask the tables
}

// The move trial's reader: the table's length in plies, 0 for a position without a mate, and no
// answer once the probes are off.
TEST_F(TablesInSearch, TrialReaderGivesTheTablesLengths) {
    ASSERT_EQ(EnableTableProbes({s_pDir->Path(), {}}), 7u);
    struct TDraw {
        const char* pType;
        std::uint8_t v;
        int nExpected;
    };
    std::vector<std::string> vFens;
    for (const TDraw& d : {TDraw{"Q", 1, 1}, TDraw{"Q", 3, 5}, TDraw{"R", 4, 7}, TDraw{"Qr", 0, 0}}) {
        // A stored 0 also stands for boards no game reaches (both kings in check): those are left out.
        int nUsed = 0;
        for (const std::string& sFen : Draw(d.pType, d.v, d.v == 0 ? 12 : 2)) {
            TChessboard b;
            TRootHistory history;
            std::string sError;
            if (!SetUpRootFromFen(b, history, sFen, 9, sError)) continue;
            EXPECT_EQ(ReadTableMateLength(b), d.nExpected) << sFen;
            vFens.push_back(sFen);
            if (++nUsed == 2) break;
        }
        EXPECT_GT(nUsed, 0) << d.pType << int(d.v);
    }
    DisableTableProbes();
    for (const std::string& sFen : vFens) {
        TChessboard b;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpRootFromFen(b, history, sFen, 9, sError)) << sError;
        EXPECT_EQ(ReadTableMateLength(b), -1) << sFen;
    }
}

// A castling right makes the board no whole position: the tables stay out and the keys still
// include the castling.
TEST_F(TablesInSearch, CastlingRightsKeepTheTablesOut) {
    ASSERT_GT(EnableTableProbes({s_pDir->Path(), {}}), 0u);
    ExpectReferenceKeys("8/8/8/8/8/8/8/R3K2k w Q - 0 1", 2);
    ExpectReferenceKeys("8/8/8/8/8/4k3/8/R3K3 w Q - 0 1", 3);
    ExpectReferenceKeys("8/8/8/8/8/8/1k6/R3K3 w Q - 0 1", 2);
}

// The rights a table must see gone are those the line holds, not those the board suggests: a
// rook that has just come back to its corner, or a right the FEN withholds, leaves the position
// whole and the table answers; a right the line still holds keeps it out.
TEST_F(TablesInSearch, RightsTheLineNoLongerHoldsLetTheTablesIn) {
    ASSERT_EQ(EnableTableProbes({s_pDir->Path(), {}}), 7u);
    tables::TGlobalRegisterMap map({s_pDir->Path(), {}});
    const auto pRook = map.GetOrLoad(*tables::KeyFromPosType("R"));
    ASSERT_TRUE(pRook);
    const auto fnTableLength = [&](const TChessboard& node) {
        const tables::TTableValue v = pRook->IsMateByIndex(node);
        return v.Kind() == tables::TTableValue::TKind::Mate ? int(v.Plies()) : -2;
    };
    // The same board four ways: K e1 and R h1 against Kd3, White to move.
    {
        // Rg1-h1 and Kc4-d3 from a root whose rook stood on g1: no right.
        TFenRoot root("8/8/8/8/2k5/8/8/4K1R1 w - - 0 1", 20);
        TChessboard& after = PlayBlackReply(root.BlackToMoveAfter("g1h1", 40), "c4d3");
        ASSERT_TRUE(HasNoCastlingOrEnPassantRights(after));
        EXPECT_FALSE(BoardIdentifiesPosition(after)) << "the register still keeps out of it";
        EXPECT_GT(fnTableLength(after), 0);
        EXPECT_EQ(ReadTableMateLength(after), fnTableLength(after));
        EXPECT_EQ(ProbeTablesForWhite(after, fnTableLength(after)), 1);
        EXPECT_EQ(ProbeTablesForWhite(after, fnTableLength(after) - 2), 0);
    }
    for (const char* szFen : {"8/8/8/8/8/3k4/8/4K2R w - - 0 1", "8/8/8/8/8/3k4/8/4K2R w K - 0 1"}) {
        SCOPED_TRACE(szFen);
        TChessboard b;
        TRootHistory history;
        std::string sError;
        ASSERT_TRUE(SetUpRootFromFen(b, history, szFen, 20, sError)) << sError;
        const bool bWithheld = std::string_view(szFen).find(" - -") != std::string_view::npos;
        EXPECT_EQ(HasNoCastlingOrEnPassantRights(b), bWithheld);
        EXPECT_EQ(ReadTableMateLength(b), bWithheld ? fnTableLength(b) : -1);
        EXPECT_EQ(ProbeTablesForWhite(b, 39), bWithheld ? 1 : -1);
    }
}

// Values changed behind the manifest's back: the table is refused, and the search answers as
// without it.
TEST_F(TablesInSearch, TableWithFailingManifestIsNeverRead) {
    const auto path = s_pDir->Path() / "Precalc" / "R.precalc";
    std::vector<char> aBytes;
    {
        std::ifstream in(path, std::ios::binary);
        aBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::vector<char> aSaved = aBytes;
    for (std::size_t i = 1; i < aBytes.size(); ++i) aBytes[i] = 1;  // every position "mate in one"
    std::ofstream(path, std::ios::binary).write(aBytes.data(), std::streamsize(aBytes.size()));
    EXPECT_EQ(EnableTableProbes({s_pDir->Path(), {}}), 6u);
    ExpectReferenceKeys("8/8/8/3k4/8/8/8/R3K3 w - - 0 1", 2);
    ExpectReferenceKeys("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 2);
    ExpectReferenceKeys("8/8/8/8/8/2k5/8/R3K3 w - - 0 1", 3);
    DisableTableProbes();
    std::ofstream(path, std::ios::binary).write(aSaved.data(), std::streamsize(aSaved.size()));
    EXPECT_EQ(EnableTableProbes({s_pDir->Path(), {}}), 7u);
}

// A table that is not loaded when the probes are switched on is loaded by the first node with
// enough plies left: shallow searches leave it unread, a deep one loads it and finds the keys
// the preloaded table gives.
TEST_F(TablesInSearch, LargerTablesLoadOnlyForDeepNodes) {
    ASSERT_EQ(EnableTableProbes({s_pDir->Path(), {}}, 0), 7u);
    for (const std::string& sFen : Draw("Q", 2, 3)) ExpectReferenceKeys(sFen, 2);
    EXPECT_EQ(TableProbeVerdicts(), 0u);  // three plies: no load admitted

    const auto aDeep = Draw("Q", 9, 1);
    ASSERT_EQ(aDeep.size(), 1u);
    auto fnKeys = [&] {
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(problem, history, aDeep[0], 9, sError)) << sError;
        problem.m_nEngineMode = ENGINE_ALL_SOLUTIONS;
        const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
        EXPECT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete);
        return SortedKeys(outcome.m_vKeys);
    };
    const std::string sLazy = fnKeys();
    EXPECT_GT(TableProbeVerdicts(), 0u);  // fifteen plies below the root: the queen table loaded
    EXPECT_NE(sLazy, "-");
    ASSERT_EQ(EnableTableProbes({s_pDir->Path(), {}}), 7u);
    EXPECT_EQ(fnKeys(), sLazy);
}

// A node of the FEN with the given plies and its own search data.
struct TProbeNode {
    TChessboard m_node;
    TProbeNode(const char* szFen, int nPlies) {
        bool bMismatch = false, bEp = false;
        EXPECT_TRUE(ParseFEN(m_node, szFen, bMismatch, bEp)) << szFen;
        m_node.m_nMoves = m_node.m_nRootMoves = std::uint16_t(nPlies);
        AttachSearchData(m_node);
    }
    ~TProbeNode() { FreeSearchData(m_node); }
    TProbeNode(const TProbeNode&) = delete;
    TProbeNode& operator=(const TProbeNode&) = delete;
};

// Black to move: every reply mated by a table within the plies left gives 1, a reply the table
// knows to last longer gives 0; a table that is not read (switched off, refused, not loaded)
// gives no verdict, and the reply stays unknown (255), never mated.
TEST_F(TablesInSearch, RepliesMatedByTheRegistersCountOnlyTableVerdicts) {
    constexpr const char* kMatedAfterKg8 = "7k/8/6K1/8/8/8/8/R7 b - - 0 1";  // Kg8 only, Ra8#
    constexpr const char* kLonger = "7k/8/5K2/8/8/8/8/R7 b - - 0 1";        // Kg8 / Kh7: no mate in one
    const auto fnAnswer = [](const char* szFen, int nPlies) {
        TProbeNode n(szFen, nPlies);
        return int(AreAllBlackRepliesMatedByGlobalRegister(n.m_node));
    };
    ASSERT_EQ(EnableTableProbes({s_pDir->Path(), {}}), 7u);
    EXPECT_EQ(fnAnswer(kMatedAfterKg8, 2), 1);
    EXPECT_EQ(fnAnswer(kLonger, 2), 0);
    EXPECT_EQ(fnAnswer("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 0), 255);  // no plies: no claim

    DisableTableProbes();
    EXPECT_EQ(fnAnswer(kMatedAfterKg8, 2), 255);

    // Tables present, the rook table not loaded yet: two plies admit no load.
    ASSERT_EQ(EnableTableProbes({s_pDir->Path(), {}}, 0), 7u);
    EXPECT_EQ(fnAnswer(kMatedAfterKg8, 2), 255);
    EXPECT_EQ(fnAnswer(kLonger, 2), 255);
    DisableTableProbes();

    // The rook table's read fails (its values no longer match the manifest): no verdict.
    const auto path = s_pDir->Path() / "Precalc" / "R.precalc";
    std::vector<char> aBytes;
    {
        std::ifstream in(path, std::ios::binary);
        aBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::vector<char> aSaved = aBytes;
    for (std::size_t i = 1; i < aBytes.size(); ++i) aBytes[i] = 1;
    std::ofstream(path, std::ios::binary).write(aBytes.data(), std::streamsize(aBytes.size()));
    EXPECT_EQ(EnableTableProbes({s_pDir->Path(), {}}), 6u);
    EXPECT_EQ(fnAnswer(kMatedAfterKg8, 2), 255);
    EXPECT_EQ(fnAnswer(kLonger, 2), 255);
    DisableTableProbes();
    std::ofstream(path, std::ios::binary).write(aSaved.data(), std::streamsize(aSaved.size()));
}

// The White scorer's use of the answer: a candidate after which every reply is a known mate sorts
// first, one a reply escapes from sorts last among the kept moves, an unknown one gets no verdict.
TEST_F(TablesInSearch, RegisterVerdictOrdersWhiteCandidates) {
    ASSERT_EQ(EnableTableProbes({s_pDir->Path(), {}}), 7u);
    TProbeNode n("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 3);
    struct TCase {
        const char* szMove;
        bool bVerdict;
        int nScore;
    };
    // Kf6-g6 leaves Black only Kg8, Ra8 mate; after Ra8+ the king escapes to h7 (no mate in one
    // there), and after Ra2 there is none either.
    for (const TCase& c : {TCase{"f6g6", true, kWhiteScoreRegisterMated}, TCase{"a1a8", true, kWhiteScoreWorstKept},
                           TCase{"a1a2", true, kWhiteScoreWorstKept}}) {
        TChessboard& child = PrepareChild(n.m_node);
        const std::string s = c.szMove;
        TMove m = MakeMove((s[0] - 'a') + 8 * (s[1] - '1'), (s[2] - 'a') + 8 * (s[3] - '1'));
        ASSERT_TRUE(MakeWhiteMove(child, m)) << c.szMove;
        TMove scored = m;
        scored.m_score = 3;
        EXPECT_EQ(ApplyRegisterMatedRepliesVerdict(n.m_node, child, scored), c.bVerdict) << c.szMove;
        EXPECT_EQ(scored.m_score, c.nScore) << c.szMove;
    }
    DisableTableProbes();
    TChessboard& child = PrepareChild(n.m_node);
    TMove m = MakeMove(5 + 8 * 5, 6 + 8 * 5);  // Kf6-g6 without the tables: no verdict
    ASSERT_TRUE(MakeWhiteMove(child, m));
    TMove scored = m;
    scored.m_score = 3;
    EXPECT_FALSE(ApplyRegisterMatedRepliesVerdict(n.m_node, child, scored));
    EXPECT_EQ(scored.m_score, 3);
}

}  // namespace
}  // namespace tarnwick
