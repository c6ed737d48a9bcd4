// The guard list of SH_DONTLETFIGUREUNBLOCK.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/fen.h"
#include "core/heuristic_hooks.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {
namespace {

TEST(DLFUSquares, AddsTracesAndRefuses) {
    TChessboard root;
    bool bMismatch = false, bEp = false;
    ASSERT_TRUE(ParseFEN(root, "k7/p7/8/3r4/8/8/8/K7 w - - 0 1", bMismatch, bEp));
    root.m_nMoves = root.m_nRootMoves = 5;
    AttachSearchData(root);
    ThreadState(root).m_DLFU.m_bRoot = 1;  // left over from an earlier list
    // Below the root the rook has moved d5-d4: its origin is d5.
    TChessboard child = root;
    child.m_pParent = &root;
    child.m_nMoves = 4;
    child.m_board[SquareOf(3, 4)] = EMPTY;
    child.m_board[SquareOf(3, 3)] = BLACK_ROOK;
    child.m_lastMove = MakeMove(SquareOf(3, 4), SquareOf(3, 3));
    EXPECT_EQ(AddDLFUSquare(child, SquareOf(3, 3)), 0);
    EXPECT_TRUE(child.Heur & SH_DONTLETFIGUREUNBLOCK);
    const TSearchStatePlain& td = ThreadState(child);
    EXPECT_EQ(td.m_DLFU.m_aucOrigins[0], SquareOf(3, 4));
    EXPECT_EQ(td.m_DLFU.m_nSetAtPlies, 4);
    EXPECT_EQ(td.m_DLFU.m_bRoot, 0) << "first set below the root: not a root list";
    EXPECT_EQ(child.DLFUSquares[0], SquareOf(3, 3));
    // Listed already.
    EXPECT_EQ(AddDLFUSquare(child, SquareOf(3, 3)), 255);
    // A Black pawn while pawns are not allowed.
    EXPECT_EQ(AddDLFUSquare(child, SquareOf(0, 6)), 255);
    FreeSearchData(root);
}

TEST(DLFUSquares, FullListRefuses) {
    TChessboard root;
    bool bMismatch = false, bEp = false;
    ASSERT_TRUE(ParseFEN(root, "k7/8/8/8/8/8/8/K7 w - - 0 1", bMismatch, bEp));
    root.m_nMoves = root.m_nRootMoves = 5;
    AttachSearchData(root);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(AddDLFUSquare(root, 16 + i), i);
    EXPECT_EQ(AddDLFUSquare(root, 30), 255);
    FreeSearchData(root);
}


// A root node with search data and a guard list of the given squares, set entry by entry so that
// the squares, the origins and the node's copy hold distinct values (origins = square + 64 would
// be off the board, so they are given apart).
struct TListFixture {
    TChessboard m_root;
    explicit TListFixture(const char* szFen) {
        bool bMismatch = false, bEp = false;
        EXPECT_TRUE(ParseFEN(m_root, szFen, bMismatch, bEp));
        m_root.m_nMoves = m_root.m_nRootMoves = 5;
        AttachSearchData(m_root);
    }
    ~TListFixture() { FreeSearchData(m_root); }
    TDLFUList& List() { return ThreadState(m_root).m_DLFU; }
    void Set(std::initializer_list<int> squares) {
        int i = 0;
        for (int s : squares) {
            List().m_aucSquares[std::size_t(i)] = std::uint8_t(s);
            List().m_aucOrigins[std::size_t(i)] = std::uint8_t(s ^ 7);  // any value that differs
            m_root.DLFUSquares[i] = std::uint8_t(s);
            ++i;
        }
        List().m_ucCount = std::uint8_t(i);
        m_root.Heur |= SH_DONTLETFIGUREUNBLOCK;
    }
    // The three arrays in force, as (square, origin, node copy) per entry.
    std::vector<std::array<int, 3>> InForce() {
        std::vector<std::array<int, 3>> v;
        for (unsigned i = 0; i < List().m_ucCount; ++i)
            v.push_back({List().m_aucSquares[i], List().m_aucOrigins[i], m_root.DLFUSquares[i]});
        return v;
    }
};

TEST(DLFUSquares, RemoveMovesTheTailInAllThreeArrays) {
    struct TCase {
        std::initializer_list<int> m_squares;
        unsigned m_nIndex;
        std::vector<int> m_expected;  // squares left in force
    };
    const TCase aCases[] = {
        {{10, 20, 30}, 0, {20, 30}},
        {{10, 20, 30}, 1, {10, 30}},
        {{10, 20, 30}, 2, {10, 20}},
        {{10}, 0, {}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 3, {1, 2, 3, 5, 6, 7, 8}},
    };
    for (const TCase& c : aCases) {
        TListFixture f("k7/8/8/8/8/8/8/K7 w - - 0 1");
        f.Set(c.m_squares);
        RemoveDLFUSquare(f.m_root, c.m_nIndex);
        const auto v = f.InForce();
        ASSERT_EQ(v.size(), c.m_expected.size()) << "index " << c.m_nIndex;
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_EQ(v[i][0], c.m_expected[i]);
            EXPECT_EQ(v[i][1], c.m_expected[i] ^ 7) << "the origin moved with its square";
            EXPECT_EQ(v[i][2], c.m_expected[i]) << "the node's copy moved with its square";
        }
    }
}

TEST(DLFUSquares, RemovingTheLastEntryKeepsItsSlot) {
    TListFixture f("k7/8/8/8/8/8/8/K7 w - - 0 1");
    f.Set({10, 20, 30});
    RemoveDLFUSquare(f.m_root, 2);
    EXPECT_EQ(f.List().m_ucCount, 2);
    EXPECT_EQ(f.List().m_aucSquares[2], 30);
    EXPECT_EQ(f.List().m_aucOrigins[2], 30 ^ 7);
    EXPECT_EQ(f.m_root.DLFUSquares[2], 30);
}

TEST(DLFUSquares, AddThenRemoveRestoresTheList) {
    // The level searches' protocol: a temporary entry appended and removed again.
    TListFixture f("kr6/8/8/8/8/8/8/K7 w - - 0 1");
    f.Set({10, 20});
    const auto before = f.InForce();
    const std::uint8_t i = AddDLFUSquare(f.m_root, SquareOf(1, 7));
    ASSERT_EQ(i, 2);
    RemoveDLFUSquare(f.m_root, i);
    EXPECT_EQ(f.InForce(), before);
}

TEST(DLFUSquares, KeepOnlyOneSquare) {
    struct TCase {
        std::initializer_list<int> m_squares;
        int m_nKeep;
        bool m_bKept;
    };
    const TCase aCases[] = {
        {{10, 20, 30, 40}, 30, true},  // the third of four: index 0, count 1
        {{10, 20, 30, 40}, 10, true},
        {{10, 20, 30, 40}, 40, true},
        {{10, 20, 30, 40}, 50, false},  // not listed: the list empties
        {{10, 20, 30, 20}, 20, true},   // (two entries of one square cannot occur; both would stay)
    };
    for (const TCase& c : aCases) {
        TListFixture f("k7/8/8/8/8/8/8/K7 w - - 0 1");
        f.Set(c.m_squares);
        f.List().m_ucHeldCount = 6;
        KeepOnlyDLFUSquare(f.m_root, c.m_nKeep);
        const auto v = f.InForce();
        if (c.m_bKept) {
            ASSERT_GE(v.size(), 1u) << c.m_nKeep;
            for (const auto& e : v) EXPECT_EQ(e, (std::array<int, 3>{c.m_nKeep, c.m_nKeep ^ 7, c.m_nKeep}));
        } else {
            EXPECT_TRUE(v.empty());
        }
        for (unsigned k = f.List().m_ucCount; k < 8; ++k) {
            EXPECT_EQ(f.List().m_aucSquares[k], 255) << k;
            EXPECT_EQ(f.List().m_aucOrigins[k], 255) << k;
            EXPECT_EQ(f.m_root.DLFUSquares[k], 255) << k;
        }
        EXPECT_EQ(f.List().m_ucHeldCount, 6) << "left to the relaxation";
    }
}

TEST(DLFUSquares, SquareNextToAListedSquare) {
    TListFixture f("k7/8/8/8/8/8/8/K7 w - - 0 1");
    f.Set({String2Square("e5")});
    const struct {
        const char* m_szSquare;
        bool m_bNext;
    } aCases[] = {{"e5", true}, {"d4", true}, {"f6", true}, {"e6", true}, {"g5", false}, {"e3", false}, {"h5", false}};
    for (const auto& c : aCases) EXPECT_EQ(IsSquareNextToDLFUSquare(f.m_root, String2Square(c.m_szSquare)), c.m_bNext) << c.m_szSquare;
    // A freed slot of the node's copy (the man was taken) counts no more.
    f.m_root.DLFUSquares[0] = 255;
    EXPECT_FALSE(IsSquareNextToDLFUSquare(f.m_root, String2Square("e5")));
    // The heuristic off: false although the node's copy still holds the square.
    f.m_root.DLFUSquares[0] = String2Square("e5");
    f.m_root.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
    EXPECT_FALSE(IsSquareNextToDLFUSquare(f.m_root, String2Square("e5")));
}

TEST(DLFUSquares, SquareReachedByAListedMan) {
    struct TCase {
        const char* m_szFen;
        const char* m_szListed;
        const char* m_szTrue;   // squares that answer true
        const char* m_szFalse;  // squares that answer false
    };
    const TCase aCases[] = {
        {"6n1/8/8/8/8/8/8/K6k w - - 0 1", "g8", "f6 h6 e7", "g7 f7 h8 g8 g6"},
        {"r7/8/8/8/8/8/8/K6k w - - 0 1", "a8", "a7 b8", "b7 a6 a8"},
        {"2b5/8/8/8/8/8/8/K6k w - - 0 1", "c8", "b7 d7", "c7 b8 a6"},
        {"8/8/8/3q4/8/8/8/K6k w - - 0 1", "d5", "c4 c5 c6 d4 d6 e4 e5 e6", "d5 d3 f7"},
        {"8/8/8/3k4/3p4/8/8/K7 w - - 0 1", "d5 d4", "", "c4 c5 e5 d3 c3 e3"},  // king and pawn
        {"8/8/8/8/8/8/8/K6k w - - 0 1", "g8", "", "f6 h6 e7 g7"},  // the listed man was taken
    };
    for (const TCase& c : aCases) {
        TListFixture f(c.m_szFen);
        std::vector<int> listed;
        for (std::string_view s(c.m_szListed); !s.empty(); s.remove_prefix(std::min<std::size_t>(3, s.size())))
            listed.push_back(String2Square(std::string(s.substr(0, 2)).c_str()));
        int i = 0;
        for (int s : listed) {
            f.List().m_aucSquares[std::size_t(i++)] = std::uint8_t(s);
        }
        f.List().m_ucCount = std::uint8_t(i);
        auto check = [&](const char* szSquares, bool bExpected) {
            for (std::string_view s(szSquares); !s.empty(); s.remove_prefix(std::min<std::size_t>(3, s.size())))
                EXPECT_EQ(IsSquareNextToDLFUFigure(f.m_root, String2Square(std::string(s.substr(0, 2)).c_str())), bExpected)
                    << c.m_szFen << " " << s.substr(0, 2);
        };
        check(c.m_szTrue, true);
        check(c.m_szFalse, false);
    }
}

}  // namespace
}  // namespace tarnwick
