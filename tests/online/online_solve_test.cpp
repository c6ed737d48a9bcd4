// Online answers around the solve: a lying service and a lying cache file (every move but the key
// claimed as a quick mate, the key claimed as a loss) change no key set; the preparation keeps
// every move; and a true claim is what the search itself proves.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/movegen.h"
#include "core/perft.h"
#include "engine/search/stores/online_answer.h"
#include "engine/search/main/prepare_first_moves.h"
#include "engine/search/main/search_engine.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "online/online_solve.h"
#include "problem/chess_problem.h"
#include "tests/engine/search/small_directmates.h"
#include "tests/online/online_fixture.h"
#include "tests/support/directmates.h"

namespace tarnwick::test {
namespace {

struct TRow {
    std::string m_sName, m_sFen;
    int m_nMoves = 0;
};

// The rows of up to seven men: the peer table up to #4 and the small directmates.
std::vector<TRow> SmallRows() {
    std::vector<TRow> v;
    auto Men = [](const std::string& sFen) {
        return int(std::count_if(sFen.begin(), sFen.begin() + std::ptrdiff_t(sFen.find(' ')),
                                 [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }));
    };
    for (const TDirectmateRow& r : ReadDirectmates(TARNWICK_PEER_TABLE))
        if (r.m_nMoves <= 4 && Men(r.m_sFen) <= 7) v.push_back({r.m_sId, r.m_sFen, r.m_nMoves});
    for (const TSmallDirectmate& c : kSmallDirectmates)
        if (Men(c.m_szFen) <= 7) v.push_back({c.m_szName, c.m_szFen, c.m_nMoves});
    return v;
}

std::string SortedKeys(const std::vector<TMove>& v) {
    std::vector<std::string> a;
    for (const TMove& m : v) a.push_back(MoveToUci(m));
    std::sort(a.begin(), a.end());
    std::string s;
    for (const std::string& k : a) s += (s.empty() ? "" : " ") + k;
    return s.empty() ? "-" : s;
}

// Solves with the prefetch of `solve --online` (a no-op while the switch is off).
std::string Solve(const TRow& row, std::string* pError = nullptr) {
    InstallSearchEngine();
    TChessProblem problem;
    TRootHistory history;
    std::string sError;
    if (!SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) return "setup: " + sError;
    (void)PrefetchOnlineAnswer(*problem.GetPosition());
    const TSolveOutcome outcome = SolveProblem(problem, TSolveRequest{});
    (void)FinishOnlineSolve();
    if (outcome.m_eCompletion != TSearchCompletion::Complete && pError) *pError = outcome.m_sError;
    return SortedKeys(outcome.m_vKeys);
}

// The lie for a root: every legal move, the keys claimed as losses for White (Black wins), every
// other move claimed as a quick mate (Black mated two plies later).
// The root as the solve sets it up (castling and en passant as the FEN declares them).
struct TSolveRoot {
    bool m_bEngine = (InstallSearchEngine(), true);  // before the problem: its root needs search data
    TChessProblem m_problem;
    TRootHistory m_history;
    TSolveRoot(const std::string& sFen, int nMoves) {
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(m_problem, m_history, sFen, nMoves, sError)) << sError;
    }
    TChessboard& Node() { return *m_problem.GetPosition(); }
};

std::string LyingAnswer(const std::string& sFen, const std::set<std::string>& keys) {
    TSolveRoot root(sFen, 1);
    const TChessboard& node = root.Node();
    std::ostringstream os;
    os << R"({"category":"win","dtm":3,"dtz":1,"moves":[)";
    bool bFirst = true;
    for (const TMove& m : CollectLegalMoves(node)) {
        const bool bKey = keys.count(MoveToUci(m)) != 0;
        os << (bFirst ? "" : ",") << R"({"uci":")" << MoveToUci(m) << R"(",)"
           << (bKey ? R"("category":"win","dtm":5,"dtz":5})" : R"("category":"loss","dtm":-2,"dtz":-2})");
        bFirst = false;
    }
    os << "]}";
    return os.str();
}

std::set<std::string> KeySet(const std::string& sKeys) {
    std::set<std::string> s;
    std::istringstream is(sKeys);
    for (std::string k; is >> k;)
        if (k != "-") s.insert(k);
    return s;
}

// The first position (White king e1, the queen and the Black king in square order) whose Gaviota
// value is a White mate in exactly nPlies plies, with its answer.
std::optional<std::pair<std::string, TablebaseAnswer>> FindKqkPosition(int nPlies) {
    for (int q = 0; q < 64; ++q)
        for (int k = 0; k < 64; ++k) {
            if (q == 4 || k == 4 || q == k) continue;
            std::string sFen;
            for (int r = 7; r >= 0; --r) {
                int nEmpty = 0;
                for (int f = 0; f < 8; ++f) {
                    const int sq = 8 * r + f;
                    const char c = sq == 4 ? 'K' : sq == q ? 'Q' : sq == k ? 'k' : 0;
                    if (!c) {
                        ++nEmpty;
                        continue;
                    }
                    if (nEmpty) sFen += char('0' + nEmpty);
                    nEmpty = 0;
                    sFen += c;
                }
                if (nEmpty) sFen += char('0' + nEmpty);
                if (r) sFen += '/';
            }
            sFen += " w - - 0 1";
            const auto json = GaviotaAnswerJson(sFen);
            if (!json) continue;
            const auto answer = ParseTablebaseAnswer(*json);
            if (answer && answer->m_result == 1 && answer->m_dtm == nPlies) return std::make_pair(sFen, *answer);
        }
    return std::nullopt;
}

// The moves the answer names as mating in its shortest distance.
std::set<std::string> ShortestClaims(const TablebaseAnswer& answer) {
    std::set<std::string> claimed;
    for (const TablebaseMove& m : answer.m_vMoves)
        if (m.m_result == -1 && m.m_dtm == -(answer.m_dtm - 1)) claimed.insert(MoveToUci(MakeMove(m.m_from, m.m_to, m.m_promotion)));
    return claimed;
}

using TOnlineSolveTest = TOnlineTest;

TEST_F(TOnlineSolveTest, LyingServiceChangesNoKeySet) {
    const std::vector<TRow> rows = SmallRows();
    ASSERT_GT(rows.size(), 30u);
    std::map<std::string, std::string> offKeys;
    Options().m_bOnlineTablebase = false;
    for (const TRow& r : rows) offKeys[r.m_sName] = Solve(r);

    TLoopbackTablebaseServer server;
    Use(server);
    const std::uint64_t nRejected = GetLiChessStats().m_nRejected;
    for (const TRow& r : rows) server.SetCanned(r.m_sFen, TCannedPage{200, LyingAnswer(r.m_sFen, KeySet(offKeys[r.m_sName])), 0});
    Options().m_bOnlineTablebase = true;
    for (const TRow& r : rows) {
        std::string sError;
        EXPECT_EQ(Solve(r, &sError), offKeys[r.m_sName]) << r.m_sName << " " << r.m_sFen << " " << sError;
    }
    // Every root was asked about, and the lies were kept (they are plausible and legal).
    const std::vector<std::string> vAsked = server.Queries();
    for (const TRow& r : rows)
        EXPECT_TRUE(std::any_of(vAsked.begin(), vAsked.end(), [&](const std::string& s) {
            return FenWithoutCounters(s) == FenWithoutCounters(r.m_sFen);
        })) << r.m_sName << " " << r.m_sFen;
    EXPECT_EQ(GetLiChessStats().m_nRejected, nRejected);
}

TEST_F(TOnlineSolveTest, LyingCacheFileChangesNoKeySetAndAsksNobody) {
    TLoopbackTablebaseServer server;
    Use(server);
    for (const TRow& r : SmallRows()) {
        if (r.m_nMoves < 4) continue;  // the preparation reads answers from four moves on
        Options().m_bOnlineTablebase = false;
        const std::string sOff = Solve(r);
        Options().m_bOnlineTablebase = true;
        TSolveRoot position(r.m_sFen, r.m_nMoves);
        const std::string sQuery = GetLiChessQuery(position.Node(), 64);
        const auto answer = ParseTablebaseAnswer(LyingAnswer(r.m_sFen, KeySet(sOff)));
        ASSERT_TRUE(answer) << r.m_sName;
        ASSERT_TRUE(AppendLiChessCache(sQuery, *answer, LiChessCacheFileOf(position.Node()))) << r.m_sName;
        const int nBefore = server.RequestCount();
        EXPECT_EQ(Solve(r), sOff) << r.m_sName;
        EXPECT_EQ(server.RequestCount(), nBefore) << r.m_sName << " " << sQuery;
    }
}

TEST_F(TOnlineSolveTest, PreparationKeepsEveryMoveOfALyingAnswer) {
    InstallSearchEngine();
    const TRow row{"pr12", "5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1", 4};
    auto Prepared = [&](bool bOnline) {
        Options().m_bOnlineTablebase = bOnline;
        TChessProblem problem;
        TRootHistory history;
        std::string sError;
        EXPECT_TRUE(SetUpProblemFromFen(problem, history, row.m_sFen, row.m_nMoves, sError)) << sError;
        TChessboard& root = *problem.GetPosition();
        std::vector<TMove> aMoves = CollectLegalMoves(root);
        aMoves.resize(aMoves.size() + 8);
        int n = int(aMoves.size()) - 8;
        int nProven = -1;
        if (bOnline) {
            const auto answer = ParseTablebaseAnswer(LyingAnswer(row.m_sFen, {"e1c1"}));
            EXPECT_TRUE(answer);
            EXPECT_TRUE(AppendLiChessCache(GetLiChessQuery(root, 64), *answer, "lie.lichess"));
            EXPECT_TRUE(LoadLiChessCacheFile("lie.lichess").m_bLoaded);
            EXPECT_TRUE(FindCachedLiChessAnswer(root));
        }
        n = PrepareFirstMoves(root, n, aMoves.data(), &nProven);
        EXPECT_EQ(nProven, 0);
        std::set<std::string> s;
        for (int i = 0; i < n; ++i) s.insert(MoveToUci(aMoves[i]));
        return s;
    };
    const std::set<std::string> off = Prepared(false);
    const std::set<std::string> on = Prepared(true);
    EXPECT_EQ(on, off);
    EXPECT_TRUE(on.count("e1c1"));
}

// A KQK position whose Gaviota value is a mate in four or five: with the honest service the keys
// are the moves the answer names as shortest, and the reference solver's keys.
TEST_F(TOnlineSolveTest, TrueClaimIsConfirmedByTheSearch) {
    if (!HaveGaviotaTables()) GTEST_SKIP() << "Gaviota tables missing: run tools/setup.sh";
    TLoopbackTablebaseServer server;
    Use(server);
    std::vector<std::pair<std::string, TablebaseAnswer>> vFound;
    for (int nWanted : {7, 9})
        if (auto found = FindKqkPosition(nWanted)) vFound.push_back(*found);
    int nChecked = 0;
    for (const auto& [sFen, found] : vFound) {
        const char* szFen = sFen.c_str();
        const std::optional<TablebaseAnswer> answer = found;
        const int nMoves = (answer->m_dtm + 1) / 2;
        const std::set<std::string> claimed = ShortestClaims(*answer);
        std::string sClaimed;
        for (const std::string& k : claimed) sClaimed += (sClaimed.empty() ? "" : " ") + k;

        TFenPosition position(szFen, nMoves);
        // The claimed mates go first in the distance order.
        const TTablebaseMoves tb = BuildAnswerDistanceMap(position.Node(), *answer);
        TMove aMoves[kMaxMovesPerNode];
        const std::vector<TMove> vLegal = CollectLegalMoves(position.Node());
        std::copy(vLegal.begin(), vLegal.end(), aMoves);
        EXPECT_EQ(KeepTablebaseWinningMoves(position.Node(), aMoves, int(vLegal.size()), tb), int(vLegal.size()));
        EXPECT_TRUE(claimed.count(MoveToUci(aMoves[0]))) << szFen;

        EXPECT_EQ(Solve(TRow{"kqk", szFen, nMoves}), sClaimed) << szFen;
        ++nChecked;
    }
    EXPECT_EQ(nChecked, 2) << "no position with a mate in four or five";
    EXPECT_GT(server.RequestCount(), 0);
}

}  // namespace
}  // namespace tarnwick::test

namespace tarnwick::test {
namespace {

// A long search of few men that the answer-count order does not suit: the preparation asks the
// service itself (waiting at most 1.5 s) and puts the claimed shortest mates first, keeping every
// move.
TEST_F(TOnlineSolveTest, LongSearchAsksAndOrdersClaimedMatesFirst) {
    if (!HaveGaviotaTables()) GTEST_SKIP() << "Gaviota tables missing: run tools/setup.sh";
    const auto found = FindKqkPosition(13);
    ASSERT_TRUE(found) << "no position with a mate in seven";
    const std::set<std::string> claimed = ShortestClaims(found->second);
    ASSERT_FALSE(claimed.empty());
    TLoopbackTablebaseServer server;
    Use(server);
    auto Prepared = [&](bool bOnline) {
        Options().m_bOnlineTablebase = bOnline;
        ClearLiChessCache();
        TSolveRoot root(found->first, 7);
        std::vector<TMove> v = CollectLegalMoves(root.Node());
        const std::size_t n = v.size();
        v.resize(n + 8);
        int nProven = -1;
        v.resize(std::size_t(PrepareFirstMoves(root.Node(), int(n), v.data(), &nProven)));
        EXPECT_EQ(nProven, 0);
        return v;
    };
    const std::vector<TMove> vOff = Prepared(false);
    EXPECT_EQ(server.RequestCount(), 0);
    const std::vector<TMove> vOn = Prepared(true);
    EXPECT_EQ(server.RequestCount(), 1);
    ASSERT_EQ(vOn.size(), vOff.size());
    std::set<std::string> sOn, sOff;
    for (std::size_t i = 0; i < vOn.size(); ++i) {
        sOn.insert(MoveToUci(vOn[i]));
        sOff.insert(MoveToUci(vOff[i]));
    }
    EXPECT_EQ(sOn, sOff);
    for (std::size_t i = 0; i < claimed.size(); ++i) EXPECT_TRUE(claimed.count(MoveToUci(vOn[i]))) << i;
}

}  // namespace
}  // namespace tarnwick::test
