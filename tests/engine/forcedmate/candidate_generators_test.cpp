// The forced-mate candidate lists over a corpus of nodes (peer roots and the nodes two plies
// below the short ones) at every level through both dispatchers: every entry a pseudo-legal move
// of a White man, none twice except a repeated bishop move at levels 1 and 2, the node unchanged,
// nothing written past the capacity; the level mapping of the dispatchers; the flag only at levels
// 1 and 2; the early-exit form empty exactly when the full list is; and a position with more than
// 200 White moves at small and full capacities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/forcedmate/candidate_adders.h"
#include "engine/forcedmate/candidate_generators.h"
#include "engine/forcedmate/threat_probes.h"
#include "engine/search/node/forcing_moves.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

struct TRoot : TFenRoot {
    TRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) { StartSearch(1); }
};

constexpr TMove kSentinel{0xEE, 0xEE, 0xEE, 0};
using TGenerate = std::function<std::uint8_t(TChessboard&, TMove*, std::size_t)>;

// Runs the generator on the node with the list's capacity and checks the entries and the node.
std::vector<TMove> RunChecked(TChessboard& node, const TGenerate& generate, std::size_t nCapacity, int nLevel,
                              const std::string& sWhere) {
    TChessboard before;
    std::memcpy(&before, &node, sizeof before);
    std::vector<TMove> aList(nCapacity + 8, kSentinel);
    const std::uint8_t n = generate(node, aList.data(), nCapacity);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << sWhere;
    EXPECT_LE(n, nCapacity) << sWhere;
    for (std::size_t k = nCapacity; k < aList.size(); ++k)
        EXPECT_TRUE(std::memcmp(&aList[k], &kSentinel, sizeof kSentinel) == 0) << sWhere << ": written past the capacity";
    std::vector<TMove> v(aList.begin(), aList.begin() + n);
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_TRUE(IsWhiteMan(node.m_board[v[i].m_from]) && IsMovePseudoLegal(node, &v[i]))
            << sWhere << ": entry " << i << " " << MoveToLongAlgebraic(v[i]);
        for (std::size_t j = 0; j < i; ++j)
            if (IsSameMove(v[i], v[j])) {
                const bool bBishopRepeat = (nLevel == 1 || nLevel == 2) && node.m_board[v[i].m_from] == WHITE_BISHOP;
                EXPECT_TRUE(bBishopRepeat) << sWhere << ": " << MoveToLongAlgebraic(v[i]) << " twice";
            }
    }
    return v;
}

bool SameList(const std::vector<TMove>& a, const std::vector<TMove>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const TMove& x, const TMove& y) {
               return IsSameMove(x, y);
           });
}

// The White nodes of the corpus, each passed with a name.
template <typename F>
void ForEachCorpusNode(F&& fn) {
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 3) continue;
        TRoot root(row.m_sFen, 3);
        fn(*root.m_pNode, row.m_sId);
        if (row.m_nMoves > 2) continue;
        TChessboard& r = *root.m_pNode;
        TMove aWhite[kMaxMovesPerNode], aBlack[kMaxMovesPerNode];
        const int nWhite = GenerateWhiteMoveList(r, aWhite);
        for (int i = 0; i < nWhite && i < 4; ++i) {
            TChessboard& child = PrepareChild(r);
            if (!MakeWhiteMove(child, aWhite[i])) continue;
            const int nBlack = GenerateLegalBlackMoves(child, aBlack);
            for (int j = 0; j < nBlack && j < 2; ++j) {
                TChessboard& grand = PrepareChild(child);
                if (MakeBlackMove(grand, aBlack[j], 1) != MAKE_DONE) continue;
                fn(grand, row.m_sId + " " + MoveToLongAlgebraic(aWhite[i]) + " " + MoveToLongAlgebraic(aBlack[j]));
            }
        }
    }
}

TEST(FFMCandidates, EveryLevelOverTheCorpus) {
    int nNodes = 0, nNonEmpty = 0;
    ForEachCorpusNode([&](TChessboard& node, const std::string& sId) {
        ++nNodes;
        std::vector<TMove> aLevel9;
        for (int nLevel = 0; nLevel <= 13; ++nLevel) {
            for (bool bVerify : {false, true}) {
                std::vector<std::vector<TMove>> aByFlag;
                for (bool bFlag : {false, true}) {
                    const std::string sWhere = sId + " level " + std::to_string(nLevel) + (bVerify ? " verify" : "") +
                                               (bFlag ? " flag" : "");
                    const TGenerate gen = [&](TChessboard& b, TMove* p, std::size_t c) {
                        return bVerify ? GenerateFFMCandidatesByLevelVerify(b, nLevel, p, bFlag, c)
                                       : GenerateFFMCandidatesByLevel(b, nLevel, p, bFlag, c);
                    };
                    aByFlag.push_back(RunChecked(node, gen, kFFMListCapacity, nLevel, sWhere));
                    if (nLevel == 13) {
                        EXPECT_TRUE(aByFlag.back().empty()) << sWhere;
                    }
                }
                // The knight-cycle flag matters only at levels 1 and 2.
                if (nLevel != 1 && nLevel != 2) {
                    EXPECT_TRUE(SameList(aByFlag[0], aByFlag[1])) << sId << " level " << nLevel;
                }
                if (nLevel == 9 && !bVerify) aLevel9 = aByFlag[0];
                // Levels 10 to 12 are level 9.
                if (nLevel >= 10 && nLevel <= 12 && !bVerify) {
                    EXPECT_TRUE(SameList(aByFlag[0], aLevel9)) << sId << " level " << nLevel;
                }
                if (!aByFlag[0].empty()) ++nNonEmpty;
                // The early-exit form: empty exactly when the full list is, and nothing it holds
                // is missing from the full list.
                if (nLevel <= 9) {
                    for (int f = 0; f < 2; ++f) {
                        const std::string sWhere = sId + " first, level " + std::to_string(nLevel) + (bVerify ? " verify" : "") +
                                                   (f ? " flag" : "");
                        const std::vector<TMove> aFirst = RunChecked(node, [&](TChessboard& b, TMove* p, std::size_t c) {
                            return GenerateFirstFFMCandidatesByLevel(b, nLevel, bVerify, p, f != 0, c);
                        }, kFFMListCapacity, nLevel, sWhere);
                        const std::vector<TMove>& aFull = aByFlag[std::size_t(f)];
                        EXPECT_EQ(aFirst.empty(), aFull.empty()) << sWhere;
                        for (const TMove& m : aFirst)
                            EXPECT_TRUE(std::any_of(aFull.begin(), aFull.end(), [&](const TMove& x) { return IsSameMove(x, m); }))
                                << sWhere << ": " << MoveToLongAlgebraic(m);
                    }
                }
            }
        }
    });
    EXPECT_GT(nNodes, 150);
    EXPECT_GT(nNonEmpty, 500);
}

// A level above 12 leaves the list as it was.
TEST(FFMCandidates, LevelAboveTwelveTouchesNothing) {
    TRoot root("8/Q7/8/8/8/8/8/2k1K2R w K - 0 1", 2);
    std::vector<TMove> a(8, kSentinel);
    EXPECT_EQ(GenerateFFMCandidatesByLevel(*root.m_pNode, 13, a.data(), false), 0);
    EXPECT_EQ(GenerateFFMCandidatesByLevelVerify(*root.m_pNode, 200, a.data(), true), 0);
    for (const TMove& m : a) EXPECT_EQ(std::memcmp(&m, &kSentinel, sizeof m), 0);
}

// 218 White moves: every level at full capacity and at small capacities stays inside the list.
TEST(FFMCandidates, ManyWhiteMovesStayWithinTheList) {
    TRoot root("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 3);
    TMove a[kMaxMovesPerNode];
    ASSERT_GT(GenerateWhiteMoveList(*root.m_pNode, a), 200);
    for (int nLevel = 0; nLevel <= 12; ++nLevel)
        for (std::size_t nCapacity : {kFFMListCapacity, std::size_t(3), std::size_t(0)}) {
            const std::string sWhere = "level " + std::to_string(nLevel) + " capacity " + std::to_string(nCapacity);
            const std::vector<TMove> v = RunChecked(*root.m_pNode, [&](TChessboard& b, TMove* p, std::size_t c) {
                return GenerateFFMCandidatesByLevelVerify(b, nLevel, p, true, c);
            }, nCapacity, nLevel, sWhere);
            (void)RunChecked(*root.m_pNode, [&](TChessboard& b, TMove* p, std::size_t c) {
                return GenerateFirstFFMCandidatesByLevel(b, std::min(nLevel, 9), false, p, true, c);
            }, nCapacity, nLevel, "first, " + sWhere);
            // Seven queens threaten mate after nearly every move: the lists fill up.
            EXPECT_EQ(v.size(), std::min<std::size_t>(nCapacity, nLevel == 0 ? 7 : 218)) << sWhere;
        }
    // The adders one by one, with a list already holding entries up to one below the capacity.
    const std::vector<std::pair<const char*, TGenerate>> aAdders = {
        {"forcing 9", [](TChessboard& b, TMove* p, std::size_t c) { return AddForcingWhiteMoves<9, true>(b, 3, p, c); }},
        {"captures", [](TChessboard& b, TMove* p, std::size_t c) { return AddMateThreatCaptures(b, 3, p, c); }},
        {"bishops", [](TChessboard& b, TMove* p, std::size_t c) { return AddMateThreatBishopMoves(b, 3, p, c); }},
        {"queen or checker", [](TChessboard& b, TMove* p, std::size_t c) { return AddQueenOrCheckerCaptures(b, 3, p, c); }},
        {"defenders", [](TChessboard& b, TMove* p, std::size_t c) { return AddPawnCapturesOfKingDefenders(b, 3, p, c); }},
        {"pawns 9", [](TChessboard& b, TMove* p, std::size_t c) { return AddAdvancingPawnMoves<9>(b, 3, p, c); }},
    };
    for (const auto& [szName, gen] : aAdders) {
        std::vector<TMove> v(kFFMListCapacity + 8, kSentinel);
        for (int k = 0; k < 3; ++k) v[std::size_t(k)] = MakeMove(63, 62 - k);  // entries no move equals
        const std::uint8_t n = gen(*root.m_pNode, v.data(), 4);
        EXPECT_LE(n, 4) << szName;
        for (std::size_t k = 4; k < v.size(); ++k) EXPECT_EQ(std::memcmp(&v[k], &kSentinel, sizeof kSentinel), 0) << szName;
    }
}

// The first-move worker's list: the twin's list with the first-move step inserted. Every move of
// the twin is there in the twin's order; every other move is a single-escape move or the first
// move; the first move is listed exactly when the twin or the single-escape moves hold it or its
// threat probe admits it.
template <int Level>
void CheckForMoveTwin(TChessboard& node, const std::string& sId) {
    TMove aMoves[kMaxMovesPerNode];
    const int nMoves = GenerateWhiteMoveList(node, aMoves);
    for (int i = 0; i < nMoves && i < 6; ++i) {
        const std::string sWhere = sId + " level " + std::to_string(Level) + " first " + MoveToLongAlgebraic(aMoves[i]);
        TMove aTwin[kFFMListCapacity], aFor[kFFMListCapacity], aEscapes[kFFMListCapacity];
        const std::uint8_t nTwin = GenerateFFMCandidates<Level>(node, aTwin, false);
        TMove first = aMoves[i];
        const std::uint8_t nFor = GenerateFFMCandidatesForMove<Level>(node, aFor, first, false);
        const std::uint8_t nEscapes = AddSingleEscapeMoves(node, 0, aEscapes);
        std::size_t k = 0;
        for (int j = 0; j < nFor; ++j) {
            if (k < nTwin && IsSameMove(aFor[j], aTwin[k])) {
                ++k;
                continue;
            }
            const bool bEscape = IsMoveListed(aEscapes, nEscapes, aFor[j]);
            EXPECT_TRUE(bEscape || IsSameMove(aFor[j], first)) << sWhere << ": extra " << MoveToLongAlgebraic(aFor[j]);
        }
        // Twin moves that the inserted step took earlier are skipped by the later steps.
        for (; k < nTwin; ++k)
            EXPECT_TRUE(IsMoveListed(aFor, nFor, aTwin[k])) << sWhere << ": lost " << MoveToLongAlgebraic(aTwin[k]);
        const bool bListed = IsMoveListed(aFor, nFor, first);
        if (!IsMoveListed(aTwin, nTwin, first) && !IsMoveListed(aEscapes, nEscapes, first)) {
            TChessboard& child = PrepareChild(node);
            TMove m = aMoves[i];
            const bool bMade = MakeWhiteMove(child, m);
            const bool bKing = node.m_board[m.m_from] == WHITE_KING;
            const auto Dist = [&](int sq) {
                return std::max(std::abs((sq & 7) - node.m_cBlackKingFile), std::abs((sq >> 3) - node.m_cBlackKingRank));
            };
            const bool bDeep = bKing && Dist(m.m_from) > 2 && Dist(m.m_to) == 2;
            const bool bThreat = bMade && (bDeep ? ThreatensMate(child) : ThreatensMateInOne(child));
            EXPECT_EQ(bListed, bThreat) << sWhere;
        }
    }
}

TEST(FFMCandidates, FirstMoveListIsTheTwinWithTheFirstMoveStep) {
    int nRoots = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves != 2) continue;
        TRoot root(row.m_sFen, 2);
        CheckForMoveTwin<0>(*root.m_pNode, row.m_sId);
        CheckForMoveTwin<2>(*root.m_pNode, row.m_sId);
        CheckForMoveTwin<3>(*root.m_pNode, row.m_sId);
        CheckForMoveTwin<9>(*root.m_pNode, row.m_sId);
        ++nRoots;
    }
    EXPECT_GT(nRoots, 30);
}

// Level 5 at a 23-ply root takes the ThreatLevel-1 forcing moves while at most four plies have been
// played and the ThreatLevel-5 ones from six on; at a 21-ply root always the latter.
TEST(FFMCandidates, LevelFiveForcingMemberByPliesPlayed) {
    struct TCase {
        int m_nRoot, m_nPlies, m_nMember;
    };
    const TCase aCases[] = {{23, 19, 1}, {23, 17, 5}, {21, 19, 5}, {21, 21, 5}};
    int nTelling = 0;
    for (const TCase& c : aCases) {
        int nRows = 0;
        for (const test::TDirectmateRow& row : test::PeerTable()) {
            // Small positions: the deeper threat probes run at every move.
            const std::string sPlacement = row.m_sFen.substr(0, row.m_sFen.find(' '));
            if (row.m_nMoves > 2 || std::count_if(sPlacement.begin(), sPlacement.end(), ::isalpha) > 7 || ++nRows > 12)
                continue;
            TRoot root(row.m_sFen, 2);
            TChessboard& node = *root.m_pNode;
            node.m_nRootMoves = std::uint16_t(c.m_nRoot);
            node.m_nMoves = std::uint16_t(c.m_nPlies);
            TMove aOne[kFFMListCapacity], aFive[kFFMListCapacity], aList[kFFMListCapacity];
            const std::uint8_t nOne = AddForcingWhiteMoves<1>(node, 0, aOne);
            const std::uint8_t nFive = AddForcingWhiteMoves<5>(node, 0, aFive);
            const std::uint8_t n = GenerateFFMCandidates<5>(node, aList, false);
            const TMove* pChosen = c.m_nMember == 1 ? aOne : aFive;
            const TMove* pOther = c.m_nMember == 1 ? aFive : aOne;
            const std::uint8_t nChosen = c.m_nMember == 1 ? nOne : nFive, nOther = c.m_nMember == 1 ? nFive : nOne;
            for (int i = 0; i < nChosen; ++i)
                EXPECT_TRUE(IsMoveListed(aList, n, pChosen[i])) << row.m_sId << " root " << c.m_nRoot << " plies " << c.m_nPlies;
            for (int i = 0; i < nOther; ++i)
                if (!IsMoveListed(pChosen, nChosen, pOther[i]) && !IsMoveListed(aList, n, pOther[i])) ++nTelling;
        }
    }
    // Some nodes tell the members apart: a move of the other member is missing from the list.
    EXPECT_GT(nTelling, 0);
}

// The pawn on e7, pinned by the bishop on d8 against the king on h4, may only take the bishop;
// with the king off the diagonal the push and the other capture come too. The queens keep a
// threat after every reply, so the reply test passes whatever the pawn does.
TEST(FFMCandidates, PinnedPawnTakesOnlyAlongThePin) {
    struct TCase {
        const char* m_szFen;
        std::vector<std::string> m_vExpected;
    };
    const TCase aCases[] = {
        {"3b1r1k/4P3/8/Q7/Q6K/Q7/8/8 w - - 0 1", {"e7d8q"}},
        {"3b1r1k/4P3/8/Q7/Q7/Q7/7K/8 w - - 0 1", {"e7e8q", "e7d8q", "e7f8q"}},
    };
    for (const TCase& c : aCases) {
        TRoot root(c.m_szFen, 3);
        TMove a[kFFMListCapacity];
        const std::uint8_t n = AddAdvancingPawnMoves<3>(*root.m_pNode, 0, a);
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back(MoveToLongAlgebraic(a[i]));
        EXPECT_EQ(v, c.m_vExpected) << c.m_szFen;
    }
}

}  // namespace
}  // namespace tarnwick
