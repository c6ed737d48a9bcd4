// The probes that admit forced-mate candidates: the mate-threat probes against the reference
// solver, and the move named by the sort indications, bounds included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/forcedmate/indicated_move.h"
#include "engine/forcedmate/threat_probes.h"
#include "engine/search/main/search_engine.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/main/solve.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"
#include "tests/support/directmates.h"
#include "tests/support/fen_root.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

struct TRoot : TFenRoot {
    TRoot(const std::string& sFen, int nMoves) : TFenRoot(sFen, nMoves) { StartSearch(2); }
};

int WhiteMoves(TChessboard& node, TMove* a) {
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsWhiteMan(node.m_board[sq])) n += GenerateWhiteManMoves(node, sq, a + n);
    return n;
}

// The threat after a Black pass, as the reference solver sees it within nMoves.
bool ReferenceThreat(TChessboard& child, int nMoves) {
    if (child.IsBlackInCheck()) return false;
    TChessboard pass;
    MakeBlackPassChild(child, pass);
    for (int k = 1; k <= nMoves; ++k)
        if (test::ReferenceWhiteMates(pass, k)) return true;
    return false;
}

// After every White move of the peer two- and three-movers: a check is never a threat; a true
// answer is a real mate within the probe's reach after a pass; the exact probes (the plain mate
// check and the quicker-mate probe, at plies where they decide fully) agree both ways; the node
// is not changed, and its child slot holds the pass copy.
TEST(ThreatProbes, AgreeWithTheReferenceSolverAfterEveryWhiteMove) {
    struct TProbe {
        const char* m_szName;
        bool (*m_fn)(TChessboard&);
        bool m_bExact;
    };
    const TProbe kProbes[] = {
        {"ThreatensMate", ThreatensMate, true},
        {"ThreatensPlainMate", ThreatensPlainMate, true},
        {"ThreatensQuickerMate", ThreatensQuickerMate, true},
        {"ThreatensMateInTwoByCheck", ThreatensMateInTwoByCheck, false},
        {"ThreatensMateInThree", ThreatensMateInThree, false},
    };
    int nCompared = 0, nThreats = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 3) continue;
        TRoot root(row.m_sFen, 3);  // 5 plies: the child has 4, the pass copy 3
        TChessboard& node = *root.m_pNode;
        TMove a[kMaxMovesPerNode];
        const int n = WhiteMoves(node, a);
        for (int i = 0; i < n && i < 24; ++i) {
            TChessboard& child = PrepareChild(node);
            TMove m = a[i];
            if (!MakeWhiteMove(child, m)) continue;
            // The child has 4 plies; the pass copy 3: a mate within two moves.
            const bool bRef = ReferenceThreat(child, 2);
            for (const TProbe& p : kProbes) {
                TChessboard before;
                std::memcpy(&before, &child, sizeof before);
                const bool b = p.m_fn(child);
                const std::string sWhere = std::string(p.m_szName) + " " + row.m_sId + " " + MoveToLongAlgebraic(a[i]);
                EXPECT_EQ(std::memcmp(&before, &child, sizeof before), 0) << sWhere;
                if (child.IsBlackInCheck()) {
                    EXPECT_FALSE(b) << sWhere;
                }
                if (b) {
                    EXPECT_TRUE(bRef) << sWhere;
                }
                if (p.m_bExact) {
                    EXPECT_EQ(b, bRef) << sWhere;
                }
                if (!child.IsBlackInCheck()) {
                    const TChessboard& slot = child.m_pSearchData->StackNode(child.m_nMoves);
                    EXPECT_EQ(slot.m_nMoves, child.m_nMoves - 1) << sWhere;
                    EXPECT_EQ(slot.m_pParent, &child) << sWhere;
                    EXPECT_TRUE(slot.m_lastMove.IsPass()) << sWhere;
                }
                ++nCompared;
                nThreats += b ? 1 : 0;
            }
        }
    }
    EXPECT_GT(nCompared, 1000);
    EXPECT_GT(nThreats, 50);
}

// With many plies after the pass the mate-in-three probe still looks for no more than three
// moves: every true is a mate within three moves after the pass.
TEST(ThreatProbes, MateInThreeLooksNoFurtherThanThreeMoves) {
    int nTrue = 0;
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 3) continue;
        TRoot root(row.m_sFen, 6);  // 11 plies: the pass copy has 9
        TChessboard& node = *root.m_pNode;
        TMove a[kMaxMovesPerNode];
        const int n = WhiteMoves(node, a);
        for (int i = 0; i < n && i < 8; ++i) {
            TChessboard& child = PrepareChild(node);
            TMove m = a[i];
            if (!MakeWhiteMove(child, m) || !ThreatensMateInThree(child)) continue;
            EXPECT_TRUE(ReferenceThreat(child, 3)) << row.m_sId << " " << MoveToLongAlgebraic(a[i]);
            ++nTrue;
        }
    }
    EXPECT_GT(nTrue, 5);
}

// The indicated move: which element is taken, and that no element reads outside its variant or
// the board.
TEST(IndicatedMove, TakesTheApplyingElementWithinBounds) {
    const std::string kFen = "4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1";
    auto Element = [](int nFrom, int nTo, int nNumber, const TVariant* pVariant = nullptr) {
        SortIndication e;
        e.m_nFrom = std::uint8_t(nFrom);
        e.m_nTo = std::uint8_t(nTo);
        e.m_nMoveNumber = std::int16_t(nNumber);
        e.m_pVariant = pVariant;
        return e;
    };
    constexpr int a1 = 0, a4 = 24, e2 = 12, e4 = 28, e3 = 20, e1 = 4, d1 = 3, e8 = 60, d8 = 59;
    // Variants: one move only (too short for move 3), and the line e2-e4 e8-d8 a1-a4 d8-e8 e4-e5.
    TVariant shortVariant(L"short");
    shortVariant.GetMoves().push_back(TVariantMove{MakeMove(e2, e4), "e2-e4", L""});
    TVariant line(L"line");
    for (TMove m : {MakeMove(e2, e4), MakeMove(e8, d8), MakeMove(a1, a4), MakeMove(d8, e8), MakeMove(e4, 36)})
        line.GetMoves().push_back(TVariantMove{m, "", L""});

    struct TCase {
        const char* m_szName;
        std::vector<SortIndication> m_vElements;
        int m_nDepth;  // plies played from the root along the line
        std::vector<TMove> m_vListed;
        std::size_t m_nCapacity;
        bool m_bInProbe;
        int m_nExpectedTo;  // -1: nothing appended
    };
    const std::vector<TCase> aCases = {
        {"root: first element of move 1, no variant needed", {Element(e2, e4, 1), Element(a1, a4, 1)}, 0, {}, 248, false, e4},
        {"root: the first listed already, no other tried", {Element(e2, e4, 1), Element(a1, a4, 1)}, 0, {MakeMove(e2, e4)}, 248, false, -1},
        {"root: a target-only element does not apply", {Element(255, e3, 1), Element(a1, a4, 1)}, 0, {}, 248, false, a4},
        {"root: only unnumbered elements", {Element(e1, d1, 0)}, 0, {}, 248, false, d1},
        {"root: a pass is not added", {Element(e1, e1, 1)}, 0, {}, 248, false, -1},
        {"root: not pseudo-legal", {Element(a1, e2, 1)}, 0, {}, 248, false, -1},
        {"root: a Black man's move", {Element(e8, d8, 1)}, 0, {}, 248, false, -1},
        {"root: full list", {Element(e2, e4, 1)}, 0, {MakeMove(a1, 8)}, 1, false, -1},
        {"inside a quicker-mate probe", {Element(e2, e4, 1)}, 0, {}, 248, true, -1},
        {"move 3: no variant never applies", {Element(e4, 36, 3)}, 4, {}, 248, false, -1},
        {"move 3: one-move variant too short", {Element(e4, 36, 3, &shortVariant)}, 4, {}, 248, false, -1},
        {"move 3: unnumbered with a variant", {Element(e4, 36, 0, &line)}, 4, {}, 248, false, -1},
        {"move 3: the line matches", {Element(e4, 36, 3, &shortVariant), Element(e4, 36, 3, &line)}, 4, {}, 248, false, 36},
        {"move 3: a target-only element with the line", {Element(255, 36, 3, &line)}, 4, {}, 248, false, -1},
    };
    for (const TCase& c : aCases) {
        TRoot root(kFen, 5);
        for (const SortIndication& e : c.m_vElements) AddSortIndication(root.m_problem.m_SortIndications, e);
        TChessboard* pNode = root.m_pNode;
        for (int k = 0; k < c.m_nDepth; ++k) {
            TChessboard& child = PrepareChild(*pNode);
            TMove m = line.GetMoves()[std::size_t(k)].m_Move;
            const int r = (k % 2 == 0) ? int(MakeWhiteMove(child, m)) : int(MakeBlackMove(child, m, 0));
            ASSERT_EQ(r, 1) << c.m_szName << " ply " << k;
            pNode = &child;
        }
        if (c.m_bInProbe) ThreadState(*pNode).m_nQuickerMateNesting = 1;
        TMove aList[kFFMListCapacity + 1];
        std::fill(std::begin(aList), std::end(aList), MakeMove(0xEE, 0xEE));
        for (std::size_t k = 0; k < c.m_vListed.size(); ++k) aList[k] = c.m_vListed[k];
        const std::uint8_t n0 = std::uint8_t(c.m_vListed.size());
        const std::uint8_t n = AppendIndicatedMove(*pNode, n0, aList, c.m_nCapacity);
        if (c.m_nExpectedTo < 0) {
            EXPECT_EQ(n, n0) << c.m_szName;
        } else {
            ASSERT_EQ(n, n0 + 1) << c.m_szName;
            EXPECT_EQ(aList[n0].m_to, c.m_nExpectedTo) << c.m_szName;
        }
        EXPECT_EQ(aList[c.m_nCapacity].m_from, 0xEE) << c.m_szName;  // nothing written past the capacity
        ThreadState(*pNode).m_nQuickerMateNesting = 0;
    }
}

}  // namespace
}  // namespace tarnwick
