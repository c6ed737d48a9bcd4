/*
 * Pins down the contracts of core/types.h with independent tests that share no state: the static
 * tables, the conversions between text and moves or squares, and the small move and square lists.
 * Expected values are literals or a plain square-by-square recount. Squares are numbered file plus
 * eight times rank, so a1 is 0, e4 is 28 and h8 is 63. Bad input is reported in two ways, by a
 * ChessException or by a thrown std::string, and the tests fix which goes with which.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/types.h"

namespace tarnwick {
namespace {

TEST(StaticTables, LettersAndCodesAgree) {
    for (char c : std::string("KQRBNPkqrbnp")) {
        const std::uint8_t code = PieceCodeOfLetter[std::uint8_t(c)];
        // Zero counts as a valid code and is also what an unknown letter maps to, so validity
        // alone would let a missing table entry pass.
        EXPECT_TRUE(IsValidFigureCode(code) && code != 0) << c;
        EXPECT_EQ(LetterOfPieceCode[code], c);
    }
    EXPECT_EQ(PieceCodeOfLetter['x'], 0);
    EXPECT_EQ(LetterOfPieceCode[0], 'E');
    EXPECT_EQ(LetterOfPieceCode[BLACK_PAWN_MARKED], 'e');
    EXPECT_EQ(PopCountTable.size(), 256u);
    EXPECT_EQ(PopCountTable[0xFF], 8);
    EXPECT_EQ(PopCountTable[0x81], 2);
    EXPECT_EQ(PieceValueTable[FIG_KING], 10);
    EXPECT_EQ(PieceValueTable[FIG_QUEEN], 9);
    EXPECT_EQ(PieceValueTable[FIG_KNIGHT], 3);
    EXPECT_EQ(PieceValueTable[3], 0);
}

// The occupancy words against a square-by-square reading, on boards where every square holds
// any code (the marked pawn and both kings included), the colour order of the codes kept.
TEST(StaticTables, OccupancyWordsReadEverySquare) {
    const std::uint8_t aCodes[] = {EMPTY,        WHITE_KING,   WHITE_QUEEN, WHITE_ROOK,  WHITE_BISHOP,
                                   WHITE_KNIGHT, WHITE_PAWN,   BLACK_KING,  BLACK_QUEEN, BLACK_ROOK,
                                   BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN,  BLACK_PAWN_MARKED};
    // The fixed seed gives the same boards on every run, so the board number in a failure message
    // identifies the board.
    std::uint32_t x = 7;
    for (int nBoard = 0; nBoard < 2000; ++nBoard) {
        std::uint8_t aBoard[64];
        std::uint64_t uWhite = 0, uBlack = 0;
        for (int s = 0; s < 64; ++s) {
            // The top four bits of x, 0 to 15, are compared with nBoard % 17: 0 leaves the board
            // empty, 8 fills about half and 16 fills every square. The index 1 + (x >> 8) % 13
            // lies in 1 to 13 and so skips EMPTY.
            x = x * 1664525u + 1013904223u;
            // Mostly empty boards early, full ones later.
            aBoard[s] = (x >> 28) < unsigned(nBoard % 17) ? aCodes[1 + (x >> 8) % 13] : EMPTY;
            if (IsWhiteMan(aBoard[s])) uWhite |= std::uint64_t(1) << s;
            if (IsBlackMan(aBoard[s])) uBlack |= std::uint64_t(1) << s;
        }
        ASSERT_EQ(SquaresWithColour(aBoard, FIG_WHITE), uWhite) << nBoard;
        ASSERT_EQ(SquaresWithColour(aBoard, FIG_BLACK), uBlack) << nBoard;
        ASSERT_EQ(SquaresOccupied(aBoard), uWhite | uBlack) << nBoard;
    }
}

TEST(StaticTables, KnightJumpRowsStayOnTheBoard) {
    std::set<std::array<std::int8_t, 8>> rows;
    for (int s = 0; s < 64; ++s) {
        const auto& row = KnightJumpTable(s);
        rows.insert(row);
        std::set<int> targets;
        // Padding entries pass through the same checks as real jumps, so a short row must repeat a
        // jump; an offset of 0 would fail.
        for (int off : row) {
            const int t = s + off;
            ASSERT_TRUE(IsOnBoard(t));
            const int df = FileOf(t) - FileOf(s), dr = RankOf(t) - RankOf(s);
            // A product of 2 needs steps of 1 and 2, and it also exposes wrapping over the board
            // edge: h1 plus 10 is 17, b3, with df -6 and dr 2, product -12.
            ASSERT_EQ(std::abs(df * dr), 2) << s << " " << off;
            targets.insert(t);
        }
        int expected = 0;
        for (int t = 0; t < 64; ++t)
            expected += std::abs((FileOf(t) - FileOf(s)) * (RankOf(t) - RankOf(s))) == 2;
        EXPECT_EQ(int(targets.size()), expected) << s;
    }
    // A row depends on how near the square is to each edge: files a, b, c to f, g and h make five
    // classes, ranks likewise, hence 5 * 5 distinct rows.
    EXPECT_EQ(rows.size(), 25u);
    EXPECT_EQ(KnightJumpTable(0)[0], 10);  // a1: c2 and b3, the row filled with the last jump
    EXPECT_EQ(KnightJumpTable(0)[1], 17);
    EXPECT_EQ(KnightJumpTable(0)[7], 17);
}

TEST(StaticTables, LineTable) {
    EXPECT_EQ(LineSquareList.size(), 25924u);
    EXPECT_EQ(LineTable[0 * 64 + 0], LINE_ADJACENT);
    EXPECT_EQ(LineTable[9 * 64 + 0], LINE_ADJACENT);  // b2 next to a1
    // a1 and a8 share the a-file: aligned; a1 and b3 are a knight's jump apart: not aligned.
    EXPECT_TRUE(LineTable[56 * 64 + 0] & LINE_ALIGNED);
    const std::uint16_t entry = LineTable[17 * 64 + 0];
    ASSERT_NE(entry, LINE_ADJACENT);
    EXPECT_FALSE(entry & LINE_ALIGNED);
    // From a1 the queen rays are up the a-file, along rank 1 and the long diagonal; the squares
    // on them that see b3 (t = 17): a2, a3, a4 (file), b1 and d1 (rank), b2, c3 (diagonal)...
    const std::uint8_t* group = &LineSquareList[entry & 0x7FFF];
    std::set<int> squares;
    int firsts = 0;
    for (int i = 1; i <= group[0]; ++i) {
        squares.insert(group[i] & 63);
        firsts += (group[i] & 64) != 0;
    }
    for (int s : {8, 16, 24, 1, 3, 9, 18}) EXPECT_TRUE(squares.count(s)) << s;
    EXPECT_FALSE(squares.count(2));  // c1 sees neither rank, file nor diagonal of b3
    EXPECT_EQ(firsts, 3);            // one mark per ray with squares
}

// The first three fields are the arguments of MoveToText, and text is the result. The mover picks
// the letter: a pawn or 0 writes none, and a king going two files writes castling.
struct TMoveTextCase {
    TMove move;
    std::uint8_t mover;
    bool capture;
    const char* text;
};

TEST(MoveText, Writes) {
    const TMoveTextCase cases[] = {
        {MakeMove(12, 12), WHITE_KING, false, "-"},
        {MakeMove(12, 28), WHITE_PAWN, false, "e2-e4"},
        {MakeMove(38, 53), WHITE_KNIGHT, true, "Ng5:f7"},
        {MakeMove(52, 60, FIG_QUEEN), 0, false, "e7-e8Q"},
        {MakeMove(52, 59, FIG_QUEEN), WHITE_PAWN, true, "e7:d8Q"},
        {MakeMove(60, 58), BLACK_KING, false, "0-0-0"},
        {MakeMove(4, 6), WHITE_KING, false, "0-0"},
        {MakeMove(4, 70), WHITE_KING, false, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MoveToText(c.move, c.mover, c.capture), c.text);
}

// Castling text names no squares, so the white flag supplies the rank: 0-0 for White is 4 to 6,
// 0-0-0 for Black is 60 to 58. The promotion letter h yields 12, the same as Q.
TEST(MoveText, Parses) {
    struct {
        const char* text;
        bool white;
        int from, to, promo;
    } cases[] = {
        {"0-0", true, 4, 6, 0},      {"0-0-0", false, 60, 58, 0}, {"e7-e8Q", true, 52, 60, 12},
        {"Pe2-e4", true, 12, 28, 0}, {" e2-e4 ", true, 12, 28, 0}, {"E2:E4", true, 12, 28, 0},
        {"b7-b8h", false, 49, 57, 12}, {"Ng1-f3", true, 6, 21, 0},
    };
    for (const auto& c : cases) {
        // The score starts at 55 so that the zero expected below proves the parser overwrites it.
        TMove m = MakeMove(0, 0, 0, 55);
        ParseMoveDescription(m, c.text, c.white);
        EXPECT_EQ(m.m_from, c.from) << c.text;
        EXPECT_EQ(m.m_to, c.to) << c.text;
        EXPECT_EQ(m.m_promotion, c.promo) << c.text;
        EXPECT_EQ(m.m_score, 0) << c.text;
    }
}

// Blank text is reported by its length, not as empty, while e2-e4- has an accepted length and
// fails on its form.
TEST(MoveText, RejectsWhatIsNoMove) {
    struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "Empty string"},
        {"e2-e", "Improper string length"},
        {"e2-e4-", "Improper full description of move"},
        {"   ", "Improper string length"},
        {"e2-e4-e5", "Improper string length"},
        {"22-e4", "Improper full description of move"},
        {"i2-e4", "Improper full description of move"},  // files beyond h
        {"e9-e4", "Improper full description of move"},  // ranks beyond 8
        {"e0-e4", "Improper full description of move"},
        {"z2-a1", "Improper full description of move"},
    };
    for (const auto& c : cases) {
        TMove m;
        try {
            ParseMoveDescription(m, c.text, true);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const ChessException& e) {
            EXPECT_STREQ(e.GetText(), c.message) << c.text;
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
    TMove m;
    // A bad promotion letter throws a std::string, so a caller that catches only ChessException or
    // std::exception lets it through.
    try {
        ParseMoveDescription(m, "e7-e8X", true);
        ADD_FAILURE();
    } catch (const std::string& s) {
        EXPECT_EQ(s, "Unknown figure letter: X");
    }
}

TEST(Squares, TextForms) {
    EXPECT_EQ(String2Square("a1"), 0);
    EXPECT_EQ(String2Square("H8"), 63);
    EXPECT_EQ(String2Square("e4xyz"), 28);
    for (const char* bad : {"i1", "a9", "a0", "", "e"}) {
        try {
            (void)String2Square(bad);
            ADD_FAILURE() << bad;
        } catch (const std::string& s) {
            EXPECT_EQ(s, std::string("Error in String2Square() ") + bad);
        }
    }
    EXPECT_EQ(SquareToString(0), "A1");
    EXPECT_EQ(SquareToString(28), "E4");
    // The second argument is what a number beyond 63 returns; without it the result is empty.
    EXPECT_EQ(SquareToString(255, "--"), "--");
    EXPECT_EQ(SquareToString(255), "");
    EXPECT_EQ(SquareToString(64), "");
}

TEST(PieceCodes, ValidityAndLetters) {
    EXPECT_FALSE(IsValidFigureCode(0x40));
    EXPECT_FALSE(IsValidFigureCode(0x62));
    EXPECT_FALSE(IsValidFigureCode(0xC1));
    EXPECT_TRUE(IsValidFigureCode(0xA2));
    EXPECT_TRUE(IsValidFigureCode(0));
    for (char c : std::string("QqHh")) EXPECT_EQ(FigureLetterToKind(c), FIG_QUEEN);
    EXPECT_EQ(FigureLetterToKind('S'), FIG_KNIGHT);
    EXPECT_EQ(FigureLetterToKind('w'), FIG_ROOK);
    EXPECT_EQ(FigureLetterToKind('G'), FIG_BISHOP);
    try {
        (void)FigureLetterToKind('X');
        ADD_FAILURE();
    } catch (const std::string& s) {
        EXPECT_EQ(s, "Unknown figure letter: X");
    }
}

TEST(Moves, ComparisonsAndLists) {
    // Scores are ignored, and so is bit 0x20 of the promotion: 0x2C and 0x0C count as the same
    // figure.
    EXPECT_TRUE(IsSameMove(MakeMove(52, 60, 0x2C, 5), MakeMove(52, 60, 0x0C, -3)));
    EXPECT_FALSE(IsSameMove(MakeMove(52, 60, FIG_QUEEN), MakeMove(52, 60, FIG_KNIGHT)));
    const TMove a = MakeMove(0, 1, 0, -2), b = MakeMove(0, 1, 0, 100);
    EXPECT_LT(CompareMoveScores(&a, &b), 0);
    EXPECT_GT(CompareMoveScoresUnsigned(&a, &b), 0);  // -2 reads as 254

    TMoveList list;
    list.m_bUnique = true;
    AddMoveIfAbsent(list, MakeMove(12, 28));
    // The differing score does not make this a new move, so it is dropped and e2-e3 becomes the
    // second entry.
    AddMoveIfAbsent(list, MakeMove(12, 28, 0, 9));
    AddMoveIfAbsent(list, MakeMove(12, 20));
    EXPECT_EQ(list.m_moves.size(), 2u);
    TMoveList copy;
    AssignMoveList(copy, list);
    EXPECT_TRUE(copy.m_bUnique);
    EXPECT_EQ(copy.m_moves.size(), 2u);
    // Self-assignment must keep the moves; clearing the target before copying would lose them.
    AssignMoveList(copy, copy);
    EXPECT_EQ(copy.m_moves.size(), 2u);
}

TEST(SquareLists, NeverWritePastCapacity) {
    TSquareList list;
    for (int s = 0; s < 23; ++s) ASSERT_NE(list.Add(std::uint8_t(s)), nullptr);
    EXPECT_EQ(list.Add(40), nullptr);  // full: refused, nothing written
    EXPECT_EQ(list.m_count, 23);
    // Add returns a pointer to the entry, new or already there, and null when a new square finds
    // no room.
    EXPECT_EQ(*list.Add(5), 5);  // present squares are still found
    EXPECT_TRUE(list.Contains(22));
    EXPECT_FALSE(list.Contains(40));

    TSquareList a, b;
    b.Add(3);
    b.Add(4);
    a.Union(b);
    EXPECT_EQ(a.m_count, 2);
    a.Add(9);
    b.Add(9);
    b.Add(10);
    // Here a holds 3, 4, 9 and b holds 3, 4, 9, 10, so the union appends only 10, at index 3.
    a.Union(b);
    EXPECT_EQ(a.m_count, 4);
    EXPECT_EQ(a.m_squares[3], 10);
    a.Clear();
    EXPECT_EQ(a.m_count, 0);

    TSquareList64 all;
    for (int s = 0; s < 64; ++s) all.Add(std::uint8_t(s));
    EXPECT_EQ(all.Add(64), nullptr);
    EXPECT_EQ(AllocSquareListArray().size(), 64u);
}

TEST(ChessExceptionText, GivenByWhatAndGetText) {
    try {
        throw ChessException("Illegal number of kings.");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Illegal number of kings.");
        // The catch is by reference, so the thrown ChessException is not sliced and the downcast
        // is valid.
        EXPECT_STREQ(static_cast<const ChessException&>(e).GetText(), "Illegal number of kings.");
    }
    const ChessException copy(ChessException("x"));
    EXPECT_STREQ(copy.GetText(), "x");
}

}  // namespace
}  // namespace tarnwick
