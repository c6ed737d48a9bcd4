// Best-defence answers that need no search of the engine: what the solved problem's register
// proves after each reply, the only reply, the defence by elimination and the quick mate checks,
// all checked against the reference solver on the peer problems.
#include "solving/register_defence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/perft.h"
#include "engine/search/main/best_defence.h"
#include "engine/search/main/solve.h"
#include "engine/threads/engine_entry.h"
#include "solving/longest_defence.h"
#include "solving/short_mate_probes.h"
#include "solving/user_moves.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

// White's shortest mate after reply (moves), by the reference; 0 none within nMost.
int ReferenceShortestMate(const TChessboard& node, const TMove& reply, int nMost) {
    TChessboard after;
    if (!MakeGuiMove(node, reply, after)) return 0;
    for (int k = 1; k <= nMost; ++k) {
        TChessboard copy = PlainCopy(after);
        if (test::ReferenceWhiteMates(copy, k)) return k;
    }
    return 0;
}

// After a solve of each small peer problem, the positions after its keys: every reply the
// register claims mated is mated within the claimed plies, "every reply mated" holds for the
// reference too, and the defence by elimination is one of the replies that hold out longest.
TEST(RegisterDefence, ClaimsAfterASolveHoldForTheReference) {
    int nPositions = 0, nKnown = 0, nAllProved = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves < 3 || row.m_nMoves > 3 || row.m_fReferenceSeconds > 0.3 || nPositions >= 12) continue;
        if (row.m_keysUci.empty()) continue;
        TFenRoot root(row.m_sFen, row.m_nMoves);
        TAggregatedTemporaryChessboardRegister* pRegister = root.m_problem.GetTempRegister();
        ASSERT_NE(pRegister, nullptr) << row.m_sId;
        const TSolveOutcome outcome = SolveProblem(root.m_problem, TSolveRequest{true, 1});
        ASSERT_EQ(outcome.m_eCompletion, TSearchCompletion::Complete) << row.m_sId;
        TChessboard start = PlainCopy(*root.m_pNode);
        start.m_pParent = nullptr;
        for (const TMove& key : outcome.m_vKeys) {
            TChessboard node;
            if (!MakeGuiMove(start, key, node) || GuiLegalMoves(node).size() < 2) continue;
            ++nPositions;
            const int nChildMoves = (int(node.m_nMoves) - 1 + 1) / 2;
            const TRegisterReplies known = ReadRegisterReplies(node, root.m_problem);
            ASSERT_EQ(known.m_vReplies.size(), known.m_vMateKnown.size());
            ASSERT_EQ(known.m_vReplies.size(), known.m_vRegisterMating.size());
            for (std::size_t i = 0; i < known.m_vReplies.size(); ++i) {
                if (known.m_vMateKnown[i] == 0 && known.m_vRegisterMating[i] == 0) continue;
                ++nKnown;
                EXPECT_EQ(IsMateKnownAfterBlackMove(known, known.m_vReplies[i]), known.m_vMateKnown[i] != 0);
                // Within the plies left after the reply.
                EXPECT_GT(ReferenceShortestMate(node, known.m_vReplies[i], nChildMoves), 0) << row.m_sId;
            }
            if (AreAllRepliesProvedMated(node, known)) {
                ++nAllProved;
                for (const TMove& reply : GuiLegalMoves(node))
                    EXPECT_GT(ReferenceShortestMate(node, reply, nChildMoves), 0) << row.m_sId;
            }
            // The reply left by elimination holds out longest (the stages reach every length here).
            const TLongestDefence longest = FindLongestDefence(node);
            ASSERT_TRUE(longest.m_bComplete);
            const TEliminatedDefence elim = FindDefenceByElimination(node, &known, nullptr);
            ASSERT_TRUE(elim.m_move.has_value()) << row.m_sId;
            EXPECT_TRUE(std::any_of(longest.m_vBest.begin(), longest.m_vBest.end(),
                                    [&](const TMove& m) { return IsSameMove(m, *elim.m_move); }))
                << row.m_sId << " " << MoveToUci(*elim.m_move);
        }
    }
    EXPECT_GT(nPositions, 4);
    // (The searches of such short problems store nothing in the register: nKnown may stay 0.)
    (void)nKnown;
    EXPECT_GT(nAllProved, 0);
}

// Only the main store counts: a "no mate", or a mate stored under special heuristics, proves
// nothing about a reply; a main-store mate does.
TEST(RegisterDefence, OnlyMainStoreMatesAreProofs) {
    InstallSearchEngine();
    const struct {
        const char* m_szName;
        bool m_bStore, m_bMainStore, m_bMate;
        bool m_bKnown;
    } aRows[] = {
        {"an empty register", false, true, false, false},
        {"a no-mate in the main store", true, true, false, false},
        {"a mate under special heuristics", true, false, true, false},
        {"a mate in the main store", true, true, true, true},
    };
    for (const auto& r : aRows) {
        // After 1.Kb6 of k3N3/P7/K6p, two moves to go: h5 is Black's only move and Nc7 mates.
        TChessProblem problem;
        std::string sError;
        ASSERT_TRUE(SetUpDefenceFromFen(problem, "k3N3/P7/1K5p/8/8/8/8/8 b - - 0 1", 2, sError)) << sError;
        const TChessboard node = PlainCopy(*problem.GetPosition());
        const std::vector<TMove> vReplies = GuiLegalMoves(node);
        ASSERT_EQ(vReplies.size(), 1u);
        TChessboard after;
        ASSERT_TRUE(MakeGuiMove(node, vReplies.front(), after));
        TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister();
        ASSERT_NE(pRegister, nullptr);
        pRegister->SetHashSize(0x4000, false);
        if (!r.m_bStore) {
            // nothing stored
        } else if (r.m_bMainStore)
            pRegister->StoreResult(1, after.m_board, r.m_bMate, 0, 0, 1);
        else
            pRegister->StoreSubRegisterResult(1, after.m_board, 0x1000, 0, !r.m_bMate);
        const TRegisterReplies known = ReadRegisterReplies(node, problem);
        EXPECT_EQ(IsMateKnownAfterBlackMove(known, vReplies.front()), r.m_bKnown) << r.m_szName;
        // The one reply is mated in one: the quick checks prove that without the register.
        EXPECT_TRUE(AreAllRepliesProvedMated(node, known)) << r.m_szName;
    }
}

// The register's answers after each reply of a hand-filled register, Black to move with 12 plies
// (a queen far from a cornered king: no reply is mated quickly, so only the register proves
// anything). A reply proves mated when its own position is a stored mate, or when a White move
// after it leaves only stored mates; one stored "no mate" refutes the claim that all are mated.
TEST(RegisterDefence, RepliesProvedByTheRegisterAnalyses) {
    InstallSearchEngine();
    TChessProblem problem;
    std::string sError;
    ASSERT_TRUE(SetUpDefenceFromFen(problem, "k7/7p/8/8/8/8/8/3Q3K b - - 0 1", 6, sError)) << sError;
    const TChessboard node = PlainCopy(*problem.GetPosition());
    const std::vector<TMove> vReplies = GuiLegalMoves(node);
    ASSERT_EQ(vReplies.size(), 5u);   // Ka7, Kb7, Kb8, h6, h5
    auto after = [&](const TMove& reply) {
        TChessboard a;
        EXPECT_TRUE(MakeGuiMove(node, reply, a));
        return a;
    };
    auto byText = [&](const char* sz) {
        const auto it = std::find_if(vReplies.begin(), vReplies.end(), [&](const TMove& m) { return MoveToUci(m) == sz; });
        EXPECT_NE(it, vReplies.end()) << sz;
        return *it;
    };
    TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister();
    ASSERT_NE(pRegister, nullptr);
    const struct {
        const char* m_szName;
        std::vector<const char*> m_vStoredMates;   // replies whose positions are stored mates (11 plies)
        const char* m_szNoMate;                    // a reply whose position is a stored "no mate"
        bool m_bMatingAfterKb8;                    // every reply to 2.Qd1-d8+ after Kb8 a stored mate (9 plies)
        std::uint8_t m_ucAllMated;
        bool m_bProved;
    } aRows[] = {
        {"an empty register", {}, nullptr, false, 255, false},
        {"every reply a stored mate", {"a8a7", "a8b7", "a8b8", "h7h6", "h7h5"}, nullptr, false, 1, true},
        {"one reply not stored", {"a8a7", "a8b7", "h7h6", "h7h5"}, nullptr, false, 255, false},
        // Kb8 is proved by the White move after it; the test at the position itself leaves it undecided.
        {"the last one mated through a White move after it", {"a8a7", "a8b7", "h7h6", "h7h5"}, nullptr, true, 255, true},
        {"a stored no mate", {"a8a7", "a8b7", "h7h6", "h7h5"}, "a8b8", false, 0, false},
    };
    for (const auto& r : aRows) {
        pRegister->Clear(0, true);
        pRegister->SetHashSize(0x4000, false);
        for (const char* sz : r.m_vStoredMates) pRegister->StoreResult(11, after(byText(sz)).m_board, true, 0, 0, 1);
        if (r.m_szNoMate) pRegister->StoreResult(11, after(byText(r.m_szNoMate)).m_board, false, 0, 0, 1);
        if (r.m_bMatingAfterKb8) {
            TChessboard kb8 = after(byText("a8b8"));
            TChessboard check;
            ASSERT_TRUE(MakeGuiMove(kb8, MakeMove(MoveTextSquare("d1"), MoveTextSquare("d8")), check));
            for (const TMove& reply : GuiLegalMoves(check)) {
                TChessboard next;
                ASSERT_TRUE(MakeGuiMove(check, reply, next));
                pRegister->StoreResult(9, next.m_board, true, 0, 0, 1);
            }
        }
        const TRegisterReplies known = ReadRegisterReplies(node, problem);
        ASSERT_EQ(known.m_vReplies.size(), vReplies.size()) << r.m_szName;
        EXPECT_EQ(known.m_ucAllMated, r.m_ucAllMated) << r.m_szName;
        for (std::size_t i = 0; i < vReplies.size(); ++i) {
            const std::string sReply = MoveToUci(vReplies[i]);
            const bool bStored = std::any_of(r.m_vStoredMates.begin(), r.m_vStoredMates.end(),
                                             [&](const char* sz) { return sReply == sz; });
            EXPECT_EQ(IsMateKnownAfterBlackMove(known, vReplies[i]), bStored) << r.m_szName << " " << sReply;
            const bool bMating = sReply == "a8b8" && r.m_bMatingAfterKb8;
            EXPECT_EQ(known.m_vRegisterMating[i] != 0, bMating) << r.m_szName << " " << sReply;
        }
        EXPECT_EQ(AreAllRepliesProvedMated(node, known), r.m_bProved) << r.m_szName;
    }
    // Fewer than 12 plies: the White moves after a reply are not asked for.
    TChessProblem shorter;
    ASSERT_TRUE(SetUpDefenceFromFen(shorter, "k7/7p/8/8/8/8/8/3Q3K b - - 0 1", 5, sError)) << sError;
    ASSERT_NE(shorter.EnsureTempRegister(), nullptr);
    shorter.EnsureTempRegister()->SetHashSize(0x4000, false);
    const TRegisterReplies none = ReadRegisterReplies(PlainCopy(*shorter.GetPosition()), shorter);
    EXPECT_TRUE(std::none_of(none.m_vRegisterMating.begin(), none.m_vRegisterMating.end(), [](char c) { return c != 0; }));
}

// A position the register cannot know by its board (an en-passant capture open after Black's
// double step) is never looked up, even when the register holds that board.
TEST(RegisterDefence, AnOpenEnPassantCaptureIsNeverLookedUp) {
    InstallSearchEngine();
    TChessProblem problem;
    std::string sError;
    ASSERT_TRUE(SetUpDefenceFromFen(problem, "k7/7p/8/6P1/8/8/8/3Q3K b - - 0 1", 6, sError)) << sError;
    TChessboard node = PlainCopy(*problem.GetPosition());
    TAggregatedTemporaryChessboardRegister* pRegister = problem.EnsureTempRegister();
    ASSERT_NE(pRegister, nullptr);
    pRegister->SetHashSize(0x4000, false);
    const TMove h6 = MakeMove(MoveTextSquare("h7"), MoveTextSquare("h6"));
    const TMove h5 = MakeMove(MoveTextSquare("h7"), MoveTextSquare("h5"));
    for (const TMove& m : {h6, h5}) {
        TChessboard a;
        ASSERT_TRUE(MakeGuiMove(node, m, a));
        pRegister->StoreResult(11, a.m_board, true, 0, 0, 1);
    }
    const TRegisterReplies known = ReadRegisterReplies(node, problem);
    EXPECT_TRUE(IsMateKnownAfterBlackMove(known, h6));
    EXPECT_FALSE(IsMateKnownAfterBlackMove(known, h5));
    // The same answers from the node itself.
    TChessboard analysed = RegisterAnalysisNode(node, problem);
    EXPECT_TRUE(IsMateKnownAfterBlackMove(analysed, h6));
    EXPECT_FALSE(IsMateKnownAfterBlackMove(analysed, h5));
}

// The quick exact checks agree with the reference on the peer problems' start positions, at each
// length up to the stipulation (up to five moves).
TEST(RegisterDefence, QuickMateChecksAgreeWithTheReference) {
    int nChecked = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves < 1 || row.m_nMoves > 5 || row.m_fReferenceSeconds > 0.05 || nChecked >= 30) continue;
        TFenRoot root(row.m_sFen, row.m_nMoves);
        TChessboard start = PlainCopy(*root.m_pNode);
        start.m_pParent = nullptr;
        for (int k = std::max(1, row.m_nMoves - 1); k <= row.m_nMoves; ++k) {
            TChessboard ref = start;
            EXPECT_EQ(IsQuickMateWithin(start, k), test::ReferenceWhiteMates(ref, k)) << row.m_sId << " within " << k;
        }
        if (row.m_nMoves == 5) {
            TChessboard ref = start;
            EXPECT_EQ(IsWhiteMateInFive(start), test::ReferenceWhiteMates(ref, 5)) << row.m_sId;
        }
        ++nChecked;
    }
    EXPECT_GT(nChecked, 10);
    // A mate at once counts; with one ply left only the mate at once does.
    TFenRoot mateInOne("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 1);
    EXPECT_TRUE(IsWhiteMateInFive(*mateInOne.m_pNode));
    TFenRoot bareKing("k7/8/1K6/8/8/8/8/8 w - - 0 1", 1);   // a king alone never mates
    EXPECT_FALSE(IsWhiteMateInFive(*bareKing.m_pNode));
}

// A peer problem set in a seven-mover's tree (13 plies) with a small empty register, and the
// position after its first key (12 plies, Black to move). m_bKey is false for a key the copy
// without its line does not have (an en-passant one); m_bMade says that it was played.
struct TAfterKeyInSevenMover {
    TFenRoot m_root;
    TAggregatedTemporaryChessboardRegister* m_pRegister = nullptr;
    TChessboard m_start, m_node;
    bool m_bKey = false, m_bMade = false;
    explicit TAfterKeyInSevenMover(const test::TDirectmateRow& row) : m_root(row.m_sFen, 7) {
        m_pRegister = m_root.m_problem.EnsureTempRegister();
        if (!m_pRegister) return;
        m_pRegister->SetHashSize(0x4000, false);
        m_start = PlainCopy(*m_root.m_pNode);
        m_start.m_pParent = nullptr;
        for (const TMove& m : GuiLegalMoves(m_start))
            if (MoveToUci(m) == row.m_keysUci.front()) {
                m_bKey = true;
                m_bMade = MakeGuiMove(m_start, m, m_node);
            }
    }
    TAfterKeyInSevenMover(const TAfterKeyInSevenMover&) = delete;
    TAfterKeyInSevenMover& operator=(const TAfterKeyInSevenMover&) = delete;
};

// The best defence read from the register, after the key of four-movers set in a seven-mover's
// tree (12 plies left, Black to move): with every reply stored as "mate within 11 plies", only
// the shortening (a White move that mates by the registers within two plies less) tells the
// replies apart. The replies mated in one or two come down to 3 plies, those mated in three stay
// at 11, and those are exactly the reference's longest defences; their length is named only as
// proved, the mate in three (5 plies), not the register's bound. Without a register the quick
// checks settle the same replies; with 2 plies left nothing is answered.
TEST(RegisterDefence, BestDefenceByTheRegisterShortensKnownMates) {
    int nPositions = 0, nTold = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves != 4 || row.m_keysUci.empty() || nPositions >= 8) continue;
        for (const bool bStored : {true, false}) {
            TAfterKeyInSevenMover fixture(row);
            ASSERT_NE(fixture.m_pRegister, nullptr);
            if (!fixture.m_bKey) break;   // an en-passant key: the copy without its line has no such move
            ASSERT_TRUE(fixture.m_bMade) << row.m_sId;
            TAggregatedTemporaryChessboardRegister* pRegister = fixture.m_pRegister;
            const TChessboard& node = fixture.m_node;
            ASSERT_EQ(node.m_nMoves, 12);
            const TChessboard analysed = RegisterAnalysisNode(node, fixture.m_root.m_problem, 13);
            std::vector<std::string> vLongest;
            for (const TMove& reply : GuiLegalMoves(node)) {
                TChessboard after;
                ASSERT_TRUE(MakeGuiMove(analysed, reply, after));
                if (bStored) pRegister->StoreResult(11, after.m_board, true, 0, 0, 2);
                TChessboard copy = PlainCopy(after);
                if (!test::ReferenceWhiteMates(copy, 2)) vLongest.push_back(MoveToUci(reply));
            }
            ASSERT_FALSE(vLongest.empty()) << row.m_sId;
            const TRegisterDefence d = FindBestDefenceByTempRegister(analysed, nullptr);
            ASSERT_EQ(d.m_ucAnswer, 1) << row.m_sId;
            std::vector<std::string> vFound;
            for (const TMove& m : d.m_vMoves) vFound.push_back(MoveToUci(m));
            std::sort(vFound.begin(), vFound.end());
            std::sort(vLongest.begin(), vLongest.end());
            EXPECT_EQ(vFound, vLongest) << row.m_sId << (bStored ? " stored" : " empty");
            EXPECT_EQ(d.m_nMatePlies, 5) << row.m_sId;
            EXPECT_EQ(d.m_nLegalReplies, int(GuiLegalMoves(node).size()));
            if (bStored) ++nPositions;
            if (bStored && vLongest.size() < GuiLegalMoves(node).size()) ++nTold;
        }
    }
    EXPECT_EQ(nPositions, 8);
    EXPECT_GE(nTold, 2);   // replies of unequal length to tell apart
    TFenRoot shortRoot("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 2);
    TChessboard start = PlainCopy(*shortRoot.m_pNode);
    TChessboard node;
    ASSERT_TRUE(MakeGuiMove(start, MakeMove(2, 10), node));   // Qc1-c2, 2 plies left
    EXPECT_EQ(FindBestDefenceByTempRegister(RegisterAnalysisNode(node, shortRoot.m_problem), nullptr).m_ucAnswer,
              0xFE);
}

// The same after the key of five-movers, every reply stored as "mate within 11 plies": the
// shortening tells the replies mated in one or two apart, not those mated in three from those
// mated in four. The longest defences named are the reference's (mated in four, none sooner), in
// the order of Black's legal moves, with the length proved, also where replies mated in three
// stand beside them with the same bound.
TEST(RegisterDefence, TheRegistersLongestDefencesAreNotMatedSooner) {
    int nPositions = 0, nSooner = 0;
    for (const test::TDirectmateRow& row : test::RequireDirectmates(TARNWICK_PEER_TABLE)) {
        if (row.m_nMoves != 5 || row.m_keysUci.size() != 1 || row.m_fReferenceSeconds > 2.0 || nPositions >= 6) continue;
        TAfterKeyInSevenMover fixture(row);
        ASSERT_NE(fixture.m_pRegister, nullptr);
        if (!fixture.m_bKey) continue;
        ASSERT_TRUE(fixture.m_bMade) << row.m_sId;
        TAggregatedTemporaryChessboardRegister* pRegister = fixture.m_pRegister;
        const TChessboard& node = fixture.m_node;
        const TChessboard analysed = RegisterAnalysisNode(node, fixture.m_root.m_problem, 13);
        std::vector<int> vMoves;
        for (const TMove& reply : GuiLegalMoves(node)) {
            TChessboard after;
            ASSERT_TRUE(MakeGuiMove(analysed, reply, after));
            pRegister->StoreResult(11, after.m_board, true, 0, 0, 2);
            vMoves.push_back(ReferenceShortestMate(node, reply, 4));
        }
        const int nLongest = *std::max_element(vMoves.begin(), vMoves.end());
        ASSERT_GT(nLongest, 0) << row.m_sId;
        std::vector<std::string> vExpected;
        const std::vector<TMove> vReplies = GuiLegalMoves(node);
        for (std::size_t i = 0; i < vReplies.size(); ++i)
            if (vMoves[i] == nLongest) vExpected.push_back(MoveToUci(vReplies[i]));
        const TRegisterDefence d = FindBestDefenceByTempRegister(analysed, nullptr);
        ASSERT_EQ(d.m_ucAnswer, 1) << row.m_sId;
        std::vector<std::string> vFound;
        for (const TMove& m : d.m_vMoves) vFound.push_back(MoveToUci(m));
        EXPECT_EQ(vFound, vExpected) << row.m_sId;
        EXPECT_EQ(d.m_nMatePlies, 2 * nLongest - 1) << row.m_sId;
        ++nPositions;
        if (std::count(vMoves.begin(), vMoves.end(), nLongest - 1) > 0 && nLongest >= 4) ++nSooner;
    }
    EXPECT_EQ(nPositions, 6);
    EXPECT_GE(nSooner, 1) << "replies mated in three beside the longest";
}

}  // namespace
}  // namespace tarnwick
