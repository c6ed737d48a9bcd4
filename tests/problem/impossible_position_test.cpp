// Positions no game reaches, as the board alone proves it; and the near cases that a game does
// reach, which must pass.
#include "problem/impossible_position.h"

#include <gtest/gtest.h>

#include <string_view>

#include "core/chessboard.h"
#include "core/fen.h"

namespace tarnwick {
namespace {

TEST(ImpossiblePosition, TheBoardAloneProvesIt) {
    const struct {
        const char* m_szFen;
        TImpossibility m_e;
    } aRows[] = {
        // Promoted men: every bishop beyond one per square colour, with eight pawns on.
        {"4k3/8/8/8/8/8/PPPPPPPP/BBBBKBBB w - - 0 1", TImpossibility::WhitePromotedMen},
        {"bbbbkbbb/pppppppp/8/8/8/8/8/4K3 w - - 0 1", TImpossibility::BlackPromotedMen},
        {"4k3/8/8/8/8/8/PPPPPPPP/B1B1K3 w - - 0 1", TImpossibility::WhitePromotedMen},   // two dark bishops
        {"4k3/8/8/8/8/8/PPPPPPPP/2B1KB2 w - - 0 1", TImpossibility::None},               // one of each colour
        {"4k3/8/8/8/8/8/PPPPPPP1/QQ2K3 w - - 0 1", TImpossibility::None},                // one pawn became a queen
        {"4k3/8/8/8/8/8/PPPPPPP1/QQQ1K3 w - - 0 1", TImpossibility::WhitePromotedMen},
        // More than eight pawns are said as such (nine were "more promoted men than pawns missing").
        {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", TImpossibility::WhiteTooManyPawns},
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", TImpossibility::BlackTooManyPawns},
        {"4k3/8/8/8/8/P7/PPPPPPPP/QQ2K3 w - - 0 1", TImpossibility::WhiteTooManyPawns},
        // Checks no single move gives.
        {"4k3/8/3N4/1B6/8/8/8/4RK2 b - - 0 1", TImpossibility::TripleCheck},
        {"R2k3R/8/8/8/8/8/8/4K3 b - - 0 1", TImpossibility::DoubleCheckNoMoveGives},
        {"4k3/8/8/8/8/8/8/r3K2r w - - 0 1", TImpossibility::DoubleCheckNoMoveGives},   // the side to move's king
        {"k7/2N5/1N6/8/8/8/8/4K3 b - - 0 1", TImpossibility::DoubleCheckNoMoveGives},
        {"8/8/8/3k4/4P3/2N5/8/4K3 b - - 0 1", TImpossibility::DoubleCheckNoMoveGives},
        {"8/2B5/8/4k3/8/2B5/8/4K3 b - - 0 1", TImpossibility::DoubleCheckNoMoveGives},
        // Two lines that no move opens together: the rook and the queen (both checks stood before
        // any move of either), the rooks of a8 and e1 (the king's step from e2 uncovers only one),
        // the two diagonals of bishop and queen (no move leads from one to the other).
        {"4k2R/8/8/8/4Q3/8/8/4K3 b - - 0 1", TImpossibility::DoubleCheckNoMoveGives},
        {"R3k3/8/8/8/8/8/8/4RK2 b - - 0 1", TImpossibility::DoubleCheckNoMoveGives},
        {"4k3/8/8/1B5Q/8/8/8/5K2 b - - 0 1", TImpossibility::DoubleCheckNoMoveGives},
        // On d4 the queen would check itself: it cannot have uncovered the bishop.
        {"8/2Q5/8/4k3/8/2B5/8/4K3 b - - 0 1", TImpossibility::DoubleCheckNoMoveGives},
        // Double checks a move gives: a pawn taking on e8 and promoting to a rook opens the f-file;
        // a knight's move opens the long diagonal; a bishop's step from e2 to b5 opens the e-file;
        // a pawn taking on d6 opens the e-file; only en passant (e5xd6, the pawn of d5 taken)
        // opens both the e-file and the diagonal through d5; a Black pawn promoting to a knight
        // on d1 opens the second rank.
        {"4Rk2/8/8/8/8/8/8/5RK1 b - - 0 1", TImpossibility::None},
        {"7k/5N2/8/8/8/8/8/B3K3 b - - 0 1", TImpossibility::None},
        {"4k3/8/8/1B6/8/8/8/K3R3 b - - 0 1", TImpossibility::None},
        {"8/4k3/3P4/8/8/8/8/K3R3 b - - 0 1", TImpossibility::None},
        {"8/8/3Pk3/8/8/8/B7/K3R3 b - - 0 1", TImpossibility::None},
        {"4k3/8/8/8/8/8/r4K2/3n4 w - - 0 1", TImpossibility::None},
        {"R3k3/8/8/8/8/8/8/4K3 b - - 0 1", TImpossibility::None},
    };
    for (const auto& r : aRows) {
        TChessboard node{};
        bool bCastling = false, bEnPassant = false;
        ASSERT_TRUE(ParseFEN(node, r.m_szFen, bCastling, bEnPassant)) << r.m_szFen;
        // The side to move is the parity of the plies left, as a problem's root holds it.
        node.m_nMoves = std::string_view(r.m_szFen).find(" w ") != std::string_view::npos ? 3 : 2;
        EXPECT_EQ(FindImpossibility(node), r.m_e) << r.m_szFen;
    }
}

TEST(ImpossiblePosition, TheNoteSaysTheAnswerStands) {
    EXPECT_EQ(ImpossibilityNote(TImpossibility::None, 1), "");
    EXPECT_EQ(ImpossibilityNote(TImpossibility::DoubleCheckNoMoveGives, 1),
              "the position cannot arise in a game: no move gives the king's double check; it is solved as given");
    EXPECT_NE(ImpossibilityNote(TImpossibility::BlackPromotedMen, 0).find("czarne"), std::string::npos);
    EXPECT_EQ(ImpossibilityNote(TImpossibility::WhiteTooManyPawns, 1),
              "the position cannot arise in a game: White has more than eight pawns; it is solved as given");
    EXPECT_NE(ImpossibilityNote(TImpossibility::BlackTooManyPawns, 0).find("czarne mają więcej niż osiem pionków"),
              std::string::npos);
    EXPECT_NE(ImpossibilityNote(TImpossibility::WhiteTooManyPawns, 2).find("білі мають більше восьми пішаків"),
              std::string::npos);
}

}  // namespace
}  // namespace tarnwick
