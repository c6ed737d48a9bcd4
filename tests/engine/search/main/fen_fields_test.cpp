// The FEN of a solve is checked field by field: a field the board does not allow, a missing
// field, a bad counter or trailing text is refused, and the message says what is wrong.
#include <gtest/gtest.h>

#include "core/chessboard.h"
#include "engine/search/main/solve.h"

namespace tarnwick {
namespace {

// Feeds one FEN per row to SetUpRootFromFen and compares both the answer and the whole error text.
// A row's expected error does double duty: when it is empty the FEN must be taken and no message
// left behind, otherwise the FEN must be refused with exactly that wording. Changing a message in
// the set-up therefore means changing its row here.
TEST(FenFields, EveryFieldIsCheckedWithWhatIsWrong) {
    // Kings and rooks stand on their home squares, so all four castling rights fit and a row built
    // on this board fails only through the field it spoils.
    const std::string sBoard = "r3k2r/8/8/8/8/8/8/R3K2R";
    struct TRow {
        const char* m_szName;
        std::string m_sFen;
        std::string m_sError;  // empty: taken
    };
    // The number of fields decides first for some rows: " w - - 0" makes five with the placement
    // and is refused, though each field given is well formed. The counters differ in their lowest
    // value: halfmove 0 is taken in "0 1", move number 0 is not.
    const TRow aRows[] = {
        {"placement alone", sBoard, ""},
        {"four fields", sBoard + " w KQkq -", ""},
        {"six fields", sBoard + " w Kq - 0 1", ""},
        {"unknown castling letters", sBoard + " w XYZ - 0 1",
         "the castling field must be '-' or some of KQkq in that order, not 'XYZ'"},
        {"castling letters twice", sBoard + " w KK - 0 1",
         "the castling field must be '-' or some of KQkq in that order, not 'KK'"},
        {"castling without the rook", "r3k3/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
         "castling right k needs the black king on e8 and a rook on h8"},
        {"castling without the king", "r3k2r/8/8/8/8/8/8/R4K1R w Q - 0 1",
         "castling right Q needs the white king on e1 and a rook on a1"},
        {"side to move and nothing else", sBoard + " w",
         "the FEN has 2 fields: give the placement alone, or placement, side to move, castling and en passant, "
         "and optionally the two move counters"},
        {"five fields", sBoard + " w - - 0",
         "the FEN has 5 fields: give the placement alone, or placement, side to move, castling and en passant, "
         "and optionally the two move counters"},
        {"trailing text", sBoard + " w - - 0 1 x",
         "the FEN has 7 fields: give the placement alone, or placement, side to move, castling and en passant, "
         "and optionally the two move counters"},
        {"bad halfmove counter", sBoard + " w - - -1 1", "the halfmove counter must be a whole number, not '-1'"},
        {"move number zero", sBoard + " w - - 0 0", "the move number must be a whole number from 1, not '0'"},
        {"en passant off its ranks", sBoard + " w - e4 0 1",
         "the en-passant field must be '-' or a square on the third or sixth rank, not 'e4'"},
        {"raw bytes shown as text", sBoard + " w K\x01\xFF - 0 1",
         "the castling field must be '-' or some of KQkq in that order, not 'K\\x01\\xFF'"},
    };
    for (const TRow& row : aRows) {
        // Board, history and error text are new for each row, so no message from an earlier
        // refusal can reach a row that expects none.
        TChessboard root{};
        TRootHistory history;
        std::string sError;
        EXPECT_EQ(SetUpRootFromFen(root, history, row.m_sFen, 2, sError), row.m_sError.empty()) << row.m_szName;
        EXPECT_EQ(sError, row.m_sError) << row.m_szName;
    }
}

}  // namespace
}  // namespace tarnwick
