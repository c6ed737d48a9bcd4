// The level searches against the reference solver on peer problems of two to five moves, with
// only SH_FINDFORCEDMATE active: every mate a level search reports is a mate the reference
// solver confirms within the node's budget, and the moves-log and register twins of a tuple give
// the same answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/perft.h"
#include "engine/levelmate/find_mate_level.h"
#include "engine/search/heur_params.h"
#include "engine/search/move_lists.h"
#include "engine/threads/level_tuples.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

int CountMen(const std::string& sFen) {
    int n = 0;
    for (char c : sFen) {
        if (c == ' ') break;
        n += std::isalpha(static_cast<unsigned char>(c)) ? 1 : 0;
    }
    return n;
}

// 30 problems of two to five moves with few men, spread over the lengths.
std::vector<test::TDirectmateRow> ChosenProblems() {
    std::vector<test::TDirectmateRow> aRows = test::PeerTable();
    std::vector<test::TDirectmateRow> aOut;
    std::map<int, int> mapTaken;
    for (const test::TDirectmateRow& row : aRows) {
        if (row.m_nMoves < 2 || row.m_nMoves > 5 || row.m_keysUci.empty()) continue;
        if (CountMen(row.m_sFen) > 12 || row.m_fReferenceSeconds > 0.2) continue;
        if (mapTaken[row.m_nMoves] >= 8) continue;
        ++mapTaken[row.m_nMoves];
        aOut.push_back(row);
    }
    return aOut;
}

// The tuples called: pass levels across the range, both verification modes, and for each the
// moves-log twin and the twin without the register; the node check's searches besides.
struct TCall {
    TLevelTuple m_tuple;
    int m_nTwinOf = -1;  // index of the call whose answers this one must repeat
};
std::vector<TCall> ChosenCalls() {
    std::vector<TCall> a;
    for (std::uint8_t p : {0, 2, 3, 6, 7, 9}) {
        for (std::int8_t v : {-1, 1}) {
            const std::int16_t q = p <= 6 ? 9 : 11;
            const int nBase = int(a.size());
            a.push_back({{p, v, 0, 1, 0, q}, -1});
            a.push_back({{p, v, 1, 1, 0, q}, nBase});
            a.push_back({{p, v, 0, 0, 0, q}, nBase});
        }
    }
    a.push_back({{0, 0, 0, 1, 1, 0}, -1});
    a.push_back({{3, 0, 0, 1, 0, 3}, -1});
    return a;
}

// The nodes asked: the root (budget n) and, after the key and one other first move, the first and
// the last Black reply (budget n - 1).
struct TAsked {
    TChessboard* m_pNode = nullptr;
    int m_nMoves = 0;
    std::string m_sLine;
};

struct TProblemRun : TFenRoot {
    std::vector<TAsked> m_aAsked;
    TProblemRun(const test::TDirectmateRow& row, std::uint8_t ucPass) : TFenRoot(row.m_sFen, row.m_nMoves) {
        StartSearch(1);
        // The moves-log twins run their logging code without writing files here.
        ThreadState(*m_pNode).m_bMovesLogOn = 0;
        TChessboard& root = *m_pNode;
        ThreadState(root).FFMPassLevel = ucPass;
        root.Heur = SH_FINDFORCEDMATE;
        root.HeurParams = ComputeHeurParams(root);
        m_aAsked.push_back({&root, row.m_nMoves, "root"});
        if (row.m_nMoves < 3) return;
        // Children live in the root's stack slots; each asked grandchild gets its own copy.
        TMove aMoves[kMoveListCapacity];
        const int n = GenerateAllWhiteMoves(root, aMoves);
        std::vector<TMove> aFirst;
        for (int i = 0; i < n; ++i)
            if (MoveToUci(aMoves[i]) == row.m_keysUci.front()) aFirst.push_back(aMoves[i]);
        for (int i = 0; i < n && aFirst.size() < 2; ++i)
            if (MoveToUci(aMoves[i]) != row.m_keysUci.front()) aFirst.push_back(aMoves[i]);
        for (const TMove& first : aFirst) {
            m_aChildren.push_back(std::make_unique<TChessboard>(root));
            TChessboard& child = *m_aChildren.back();
            child.m_pParent = &root;
            TMove m = first;
            if (!MakeWhiteMove(child, m)) {
                m_aChildren.pop_back();
                continue;
            }
            TMove aReplies[kMoveListCapacity + 8];
            const int nr = GenerateAllBlackReplies(child, aReplies);
            std::vector<int> aPicked;
            if (nr > 0) aPicked = {0, nr - 1};
            for (int k : aPicked) {
                m_aChildren.push_back(std::make_unique<TChessboard>(child));
                TChessboard& g = *m_aChildren.back();
                g.m_pParent = &child;
                TMove reply = aReplies[k];
                if (MakeBlackMove(g, reply, 0) != MAKE_DONE || g.m_nMoves < 3) {
                    m_aChildren.pop_back();
                    continue;
                }
                m_aAsked.push_back({&g, row.m_nMoves - 1, MoveToUci(first) + " " + MoveToUci(reply)});
            }
        }
    }
    std::vector<std::unique_ptr<TChessboard>> m_aChildren;
};

TEST(LevelDifferential, EveryMateIsRealAndTwinsAgree) {
    RegisterFindMateLevelInstances();
    const std::vector<test::TDirectmateRow> aRows = ChosenProblems();
    ASSERT_GE(aRows.size(), 20u);
    const std::vector<TCall> aCalls = ChosenCalls();
    int nMates = 0, nRootMates = 0, nAsked = 0;
    for (const test::TDirectmateRow& row : aRows) {
        std::map<std::string, bool> mapReference;  // line -> the reference solver's answer
        std::vector<std::vector<TSearchResult>> aAnswers(aCalls.size());
        for (std::size_t c = 0; c < aCalls.size(); ++c) {
            const TLevelTuple& t = aCalls[c].m_tuple;
            // A fresh problem for each call: no register entry of another tuple answers.
            TProblemRun run(row, t.FFMPassLevel);
            const TFindMateLevelFn fn = FindMateLevelInstance(std::size_t(LevelTupleIndex(t)));
            for (const TAsked& asked : run.m_aAsked) {
                const std::uint32_t uParams = asked.m_pNode->HeurParams;
                const TSearchResult r = fn(*asked.m_pNode, std::uint16_t(asked.m_nMoves));
                ASSERT_TRUE(r == RESULT_MATE || r == RESULT_NO_MATE);
                // The ladder's heuristics and a level-3 retry's pass level are back on every path.
                EXPECT_EQ(asked.m_pNode->Heur, SH_FINDFORCEDMATE) << row.m_sId << " " << asked.m_sLine;
                EXPECT_EQ(asked.m_pNode->HeurParams, uParams) << row.m_sId << " " << asked.m_sLine;
                EXPECT_EQ(ThreadState(*asked.m_pNode).FFMPassLevel, t.FFMPassLevel) << row.m_sId << " " << asked.m_sLine;
                aAnswers[c].push_back(r);
                ++nAsked;
                if (r != RESULT_MATE) continue;
                ++nMates;
                nRootMates += asked.m_sLine == "root";
                auto it = mapReference.find(asked.m_sLine);
                if (it == mapReference.end()) {
                    TChessboard copy = *asked.m_pNode;
                    it = mapReference.emplace(asked.m_sLine, test::ReferenceWhiteMates(copy, asked.m_nMoves)).first;
                }
                EXPECT_TRUE(it->second) << row.m_sId << " " << row.m_sFen << " #" << asked.m_nMoves << " after "
                                        << asked.m_sLine << ": no mate, yet level tuple <" << int(t.FFMPassLevel) << ","
                                        << int(t.VerifyHeuristics) << "," << int(t.bLogMoves) << ","
                                        << int(t.bUseTempRegister) << "," << int(t.bDepthCapTest) << ","
                                        << t.m_shLookForQuickerMateDepth << "> answered mate";
            }
            if (aCalls[c].m_nTwinOf >= 0) {
                EXPECT_EQ(aAnswers[c], aAnswers[std::size_t(aCalls[c].m_nTwinOf)])
                    << row.m_sId << ": twins of pass level " << int(t.FFMPassLevel) << " disagree";
            }
        }
    }
    std::printf("level differential: %zu problems, %d nodes asked, %d mates (%d at roots)\n", aRows.size(), nAsked, nMates, nRootMates);
    // The searches prove mates, not only refuse them.
    EXPECT_GT(nRootMates, int(aRows.size()));
    EXPECT_GT(nMates, nAsked / 10);
}

}  // namespace
}  // namespace tarnwick
