// The steps White's scorer runs on a node before any move: each row plays a short line from a
// FEN root and looks at what the step leaves on the node.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "engine/ordering/white_scorer/white_scorer_entry.h"
#include "engine/state/move_lists.h"
#include "engine/ordering/heuristic_questions.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

// Numbers the squares from a1 = 0 to h8 = 63, file first: "b8" gives 1 + 8 * 7 = 57. It reads two
// characters and ignores the rest, so it can be pointed into the middle of a longer move string.
int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

// A FEN root that remembers the last node reached. m_pCurrent starts at the root and moves down
// with each accepted move, so a second call to Play would continue the line, not restart it.
struct TLineRoot : TFenRoot {
    TChessboard* m_pCurrent = nullptr;
    TLineRoot(const std::string& sFen, std::uint32_t uHeur) : TFenRoot(sFen, 4) {
        StartSearch(1);
        m_pNode->Heur = uHeur;
        m_pCurrent = m_pNode;
    }
    // Plays the moves in long algebraic form ("b7b8q" promotes to a queen) from the root.
    TChessboard& Play(const std::vector<std::string>& aMoves) {
        for (const std::string& s : aMoves) {
            TChessboard& child = PrepareChild(*m_pCurrent);
            // For "b7b8q" the two calls read b7 (49) and b8 (57), and the length of 5 selects the
            // queen. The fifth letter itself is not looked at, so any suffix promotes to a queen.
            TMove m = MakeMove(Sq(s.c_str()), Sq(s.c_str() + 2), s.size() > 4 ? FIG_QUEEN : 0);
            // The side to move is asked of the parent node, before the move. A refused move
            // throws, so a mistyped row fails by name and its checks never run on the wrong
            // position.
            if (m_pCurrent->WhiteToMove()) {
                if (!MakeWhiteMove(child, m))
                    throw std::runtime_error("refused " + s);
            } else if (MakeBlackMove(child, m, 0) == MAKE_REFUSED) {
                throw std::runtime_error("refused " + s);
            }
            m_pCurrent = &child;
        }
        // With an empty move list this is still the root, which the "root is never marked" row
        // relies on.
        return *m_pCurrent;
    }
};

TEST(WhiteScorerEntry, PromotedQueenSwitch) {
    struct TRow { const char* m_szWhat; const char* m_szFen; std::uint32_t m_uHeur; std::vector<std::string> m_aLine; bool m_bSwitch; };
    // The first two rows share position and line and differ in the root's heuristic flags alone.
    // Each line ends with a Black move, so the step is tried with White to move.
    const TRow aRows[] = {
        {"a fresh queen Black cannot win", "8/1P6/8/8/7k/8/8/K7 w - - 0 1", SH_KEYWHITEFIGURE, {"b7b8q", "h4h5"}, true},
        {"a plain pass stays plain chess", "8/1P6/8/8/7k/8/8/K7 w - - 0 1", 0, {"b7b8q", "h4h5"}, false},
        {"a Black rook covers the promotion square", "7r/1P6/8/8/7k/8/8/K7 w - - 0 1", SH_KEYWHITEFIGURE, {"b7b8q", "h4h5"}, false},
        {"Black took the new queen", "8/1P1n4/8/8/7k/8/8/K7 w - - 0 1", SH_KEYWHITEFIGURE, {"b7b8q", "d7b8"}, false},
        {"the queen was no promotion", "8/8/8/8/7k/8/8/KQ6 w - - 0 1", SH_KEYWHITEFIGURE, {"b1b2", "h4h5"}, false},
    };
    for (const TRow& r : aRows) {
        SCOPED_TRACE(r.m_szWhat);
        TLineRoot root(r.m_szFen, r.m_uHeur);
        TChessboard& node = root.Play(r.m_aLine);
        // Taken after the line is played, so the comparison below covers what the step itself
        // changes. A declined switch must leave every flag as it was.
        const std::uint32_t uBefore = node.Heur;
        EXPECT_EQ(ApplyPromotedQueenSwitch(node), r.m_bSwitch) << r.m_szWhat;
        EXPECT_EQ((node.Heur & SH_SAVEQUEENROOK) != 0, r.m_bSwitch) << r.m_szWhat;
        if (!r.m_bSwitch) { EXPECT_EQ(node.Heur, uBefore) << r.m_szWhat; }
    }
}

TEST(WhiteScorerEntry, PromotionChanceMarker) {
    struct TRow { const char* m_szWhat; const char* m_szFen; std::vector<std::string> m_aLine; bool m_bMarked; };
    // The "eight men" rows count the men after the capture: nine stand on the board before c3b5.
    // Those two rows differ only in whether a knight or a pawn is taken on b5.
    const TRow aRows[] = {
        {"the root is never marked", "4k3/2p4p/3K4/8/8/8/8/8 w - - 0 1", {}, false},
        {"few men after a capture, the king free", "4k3/2p4p/3K4/8/8/8/8/8 w - - 0 1", {"d6c7", "h7h6"}, true},
        {"few men, the king boxed in", "k7/ppp4p/3K4/8/8/8/8/8 w - - 0 1", {"d6c7", "h7h6"}, false},
        {"no capture on the way", "4k3/2p4p/3K4/8/8/8/8/8 w - - 0 1", {"d6d5", "h7h6"}, false},
        {"eight men: a knight taken", "4k3/5ppp/8/1n6/8/1PN5/P7/7K w - - 0 1", {"c3b5", "e8d8"}, true},
        {"eight men: only a pawn taken", "4k3/5ppp/8/1p6/8/1PN5/P7/7K w - - 0 1", {"c3b5", "e8d8"}, false},
    };
    for (const TRow& r : aRows) {
        TLineRoot root(r.m_szFen, 0);
        TChessboard& node = root.Play(r.m_aLine);
        // Clears the mark bit first, so that a bit already present on the node cannot pass for the
        // work of the call below.
        node.m_shPositionTraits &= std::uint16_t(~0x2);
        EXPECT_EQ(MarkPromotionChance(node), r.m_bMarked) << r.m_szWhat;
        EXPECT_EQ((node.m_shPositionTraits & 0x2) != 0, r.m_bMarked) << r.m_szWhat;
    }
}

TEST(WhiteScorerEntry, KeyWhiteFigure) {
    struct TRow { const char* m_szWhat; const char* m_szFen; const char* m_szKey; bool m_bRook; int m_nFound; };
    // Seen from the Black king, the key square lies beyond the wanted figure. In the first row the
    // e-file runs king e8, pawn e6, knight e5, rook e2, key e1, and the answer is e2. The value
    // 255 means no figure was found.
    const TRow aRows[] = {
        {"rook behind a White pawn and a Black knight", "4k3/8/4P3/4n3/8/8/4R3/K7 w - - 0 1", "e1", true, Sq("e2")},
        {"a Black pawn before the screen", "4k3/4p3/4P3/4n3/8/8/4R3/K7 w - - 0 1", "e1", true, 255},
        {"a bishop key never looks along the file", "4k3/8/4P3/4n3/8/8/4R3/K7 w - - 0 1", "e1", false, 255},
        {"bishop behind a Black rook on the diagonal", "k7/1r6/8/8/4B3/8/8/6K1 w - - 0 1", "h1", false, Sq("e4")},
        {"a rook key never looks along the diagonal", "k7/1r6/8/8/4B3/8/8/6K1 w - - 0 1", "h1", true, 255},
        {"rook along the rank behind a Black bishop", "8/8/8/8/k1b2R2/8/8/6K1 w - - 0 1", "h4", true, Sq("f4")},
    };
    for (const TRow& r : aRows) {
        TLineRoot root(r.m_szFen, SH_KEYWHITEFIGURE);
        // The key square and the kind of line are set in the thread state, not on the node, so
        // both must be filled in before the search for the figure. A 1 stands for a file or rank,
        // a 0 for a diagonal.
        ThreadState(*root.m_pNode).m_cKeyFigureSquare = std::uint8_t(Sq(r.m_szKey));
        ThreadState(*root.m_pNode).m_bKeyLineStraight = r.m_bRook ? 1 : 0;
        const TKeyFigure key = FindKeyWhiteFigure(*root.m_pNode);
        EXPECT_EQ(int(key.m_ucSquare), r.m_nFound) << r.m_szWhat;
        EXPECT_FALSE(key.m_bRepeated) << r.m_szWhat;
    }
}

TEST(WhiteScorerEntry, BoardHelpers) {
    struct TPawnRow { const char* m_szFen; bool m_bMobile; };
    const TPawnRow aPawns[] = {
        {"4k3/8/8/8/p7/8/8/K7 w - - 0 1", true},   // a free step
        {"4k3/8/8/8/8/p7/P7/K7 w - - 0 1", false}, // blocked, nothing to take
        {"4k3/8/8/8/8/p7/PP6/K7 w - - 0 1", true}, // blocked, but b2 can be taken
    };
    for (const TPawnRow& r : aPawns) {
        TLineRoot root(r.m_szFen, 0);
        EXPECT_EQ(HasMobileBlackPawn(*root.m_pNode), r.m_bMobile) << r.m_szFen;
    }

    // The box of c1 and c3 is widened to files b-d; its first square not covered by the Black rook
    // on the b-file is c2.
    TLineRoot box("1r2k3/8/8/8/8/8/8/K7 w - - 0 1", 0);
    EXPECT_EQ(int(FindSafeSquareInBox(*box.m_pNode, Sq("c1"), Sq("c3"))), Sq("c2"));
    TLineRoot open("4k3/8/8/8/8/8/8/K7 w - - 0 1", 0);
    // The same box without the rook yields b1, which shows that the rook on the open b-file is
    // what rules b1 out above.
    EXPECT_EQ(int(FindSafeSquareInBox(*open.m_pNode, Sq("c1"), Sq("c3"))), Sq("b1"));
}

std::uint8_t g_ucFakeStep = 255;
std::uint8_t FakeApproachStep(TChessboard&) { return g_ucFakeStep; }

TEST(WhiteScorerEntry, KingMarchStep) {
    TOrderingQuestionStandIns standIns;
    standIns.fnFindWhiteKingApproachStep = &FakeApproachStep;
    const TOrderingStandInScope scope(standIns);
    g_ucFakeStep = std::uint8_t(Sq("d4"));
    {
        TLineRoot root("4k3/8/8/8/8/8/8/K7 w - - 0 1", SH_DONTLETFIGUREUNBLOCK);
        EXPECT_FALSE(RunKingMarchStep(*root.m_pNode).m_bKingMarchMode);  // the mode is off
        // The heuristic flag was already set for the call above, so this node flag is the one
        // difference that turns the mode on.
        root.m_pNode->m_usNodeFlags |= NODE_FLAG_WHITE_KING_MARCH;
        const TKingMarchStep step = RunKingMarchStep(*root.m_pNode);
        EXPECT_TRUE(step.m_bKingMarchMode);
        EXPECT_EQ(int(step.m_ucApproachStep), Sq("d4"));
        // A key square away from the Black king: nothing is computed.
        root.m_pNode->Heur |= SH_KEYSQUARE;
        ThreadState(*root.m_pNode).m_cKeySquare = std::int8_t(Sq("a8"));
        EXPECT_EQ(int(RunKingMarchStep(*root.m_pNode).m_ucApproachStep), 255);
    }
    {
        // White takes a man on one of the grandparent's guarded squares: the mode ends.
        TLineRoot root("4k3/8/8/8/8/8/p7/K7 w - - 0 1", SH_DONTLETFIGUREUNBLOCK);
        root.m_pNode->m_usNodeFlags |= NODE_FLAG_WHITE_KING_MARCH;
        TSearchStatePlain& td = ThreadState(*root.m_pNode);
        // The number of guarded squares is kept in the thread state and the squares themselves on
        // the node. With a count of 1, entry 0 is the whole list, here a2.
        td.m_DLFU.m_ucCount = 1;
        root.m_pNode->DLFUSquares[0] = std::uint8_t(Sq("a2"));
        // Two plies on, the root is the grandparent of the tested node. The king's capture on a2
        // hits the one guarded square listed there.
        TChessboard& node = root.Play({"a1a2", "e8d8"});
        const TKingMarchStep step = RunKingMarchStep(node);
        EXPECT_EQ(int(step.m_ucApproachStep), 255);
        // Checked after the step has run, on the played node and not on the root: ending the mode
        // means clearing this flag as well as returning no square.
        EXPECT_FALSE(node.m_usNodeFlags & NODE_FLAG_WHITE_KING_MARCH);
    }
}

}  // namespace
}  // namespace tarnwick
