/*
 * Checks the text form of a board: SetBoard packs the squares into bits, ToAlphanum6 writes six
 * bits per character, and FromAlphanum6 with GetBoard, or SetBoardFromAlphanum6 in one call, leads
 * back to the 64 squares. An empty square takes one bit and a man five, so an id holds 64 bits
 * plus 4 per man, at most 320. Failures show in two ways: the text readers return false, while
 * SetBoard, AppendBit and GetBoard throw a std::string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/chessboard_id.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

TEST(ChessboardId, EmptyBoard) {
    const std::uint8_t board[64] = {};
    TChessboardId id;
    id.SetBoard(board);
    EXPECT_EQ(id.m_nBits, 64);
    EXPECT_EQ(ToAlphanum6(id), std::string(11, '0'));
    // The node starts with two kings, so the loop below also proves that squares empty in the text
    // are cleared.
    TChessboard node = testing::NodeFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    ASSERT_TRUE(SetBoardFromAlphanum6(node, ToAlphanum6(id)));
    for (int s = 0; s < 64; ++s) EXPECT_EQ(node.m_board[s], 0);
}

TEST(ChessboardId, LoneKingOnA1) {
    std::uint8_t board[64] = {};
    board[0] = WHITE_KING;
    TChessboardId id;
    id.SetBoard(board);
    EXPECT_EQ(id.m_nBits, 68);
    // Bit 0 marks a man and the next four zeros are the king's index 0; the other 63 squares add
    // one zero each: 1 + 4 + 63 = 68.
    EXPECT_TRUE(id.GetBit(0));
    for (int k = 1; k < 68; ++k) EXPECT_FALSE(id.GetBit(k)) << k;
    const std::string text = ToAlphanum6(id);
    EXPECT_EQ(text.size(), 12u);
    // The first bit is the lowest one of its character, so it alone gives 1 and not 32.
    EXPECT_EQ(text[0], '1');
}

TEST(ChessboardId, RoundTripsFullBoards) {
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}) {
        const TChessboard b = testing::NodeFromFen(fen);
        TChessboardId id;
        id.SetBoard(b.m_board);
        const std::string text = ToAlphanum6(id);
        TChessboardId back;
        ASSERT_TRUE(back.FromAlphanum6(text));
        std::uint8_t board[64];
        back.GetBoard(board);
        EXPECT_EQ(std::memcmp(board, b.m_board, 64), 0) << fen;
        TChessboard node;
        ASSERT_TRUE(SetBoardFromAlphanum6(node, text));
        EXPECT_EQ(std::memcmp(node.m_board, b.m_board, 64), 0);
    }
    // 32 men: 192 bits, 32 characters.
    TChessboardId id;
    id.SetBoard(testing::NodeFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1").m_board);
    EXPECT_EQ(id.m_nBits, 192);
    EXPECT_EQ(ToAlphanum6(id).size(), 32u);
}

TEST(ChessboardId, SixtyFourMenFillTheBits) {
    std::uint8_t board[64];
    for (int s = 0; s < 64; ++s) board[s] = (s & 1) ? BLACK_QUEEN : WHITE_QUEEN;
    TChessboardId id;
    id.SetBoard(board);
    EXPECT_EQ(id.m_nBits, 320);
    EXPECT_THROW(id.AppendBit(true), std::string);
    // 54 characters carry 324 bits, so the reader has to accept four padding bits beyond the 320;
    // a 55th character is refused.
    const std::string text = ToAlphanum6(id);
    EXPECT_EQ(text.size(), 54u);
    TChessboard node;
    ASSERT_TRUE(SetBoardFromAlphanum6(node, text));
    EXPECT_EQ(std::memcmp(node.m_board, board, 64), 0);
}

TEST(ChessboardId, Refusals) {
    std::uint8_t board[64] = {};
    board[10] = BLACK_PAWN_MARKED;
    TChessboardId id;
    try {
        id.SetBoard(board);
        ADD_FAILURE();
    } catch (const std::string& s) {
        EXPECT_EQ(s, "Unknown figure code");
    }
    TChessboard node;
    EXPECT_FALSE(id.FromAlphanum6("00-0"));
    EXPECT_FALSE(SetBoardFromAlphanum6(node, "00-0"));
    EXPECT_FALSE(id.FromAlphanum6(std::string(55, '0')));  // beyond 320 bits
    EXPECT_FALSE(SetBoardFromAlphanum6(node, "0000"));     // bits end before 64 squares
    // Reading the text alone does not count squares: 24 zero bits are accepted here, and only
    // GetBoard finds that 40 squares are missing.
    ASSERT_TRUE(id.FromAlphanum6("0000"));
    std::uint8_t out[64];
    try {
        id.GetBoard(out);
        ADD_FAILURE();
    } catch (const std::string& s) {
        EXPECT_EQ(s, "Wrong chessboard id");
    }
    ASSERT_TRUE(id.FromAlphanum6(")"));  // a 1 bit and the index 15
    try {
        id.GetBoard(out);
        ADD_FAILURE();
    } catch (const std::string& s) {
        EXPECT_EQ(s, "Unknown figure short code");
    }
}

TEST(ChessboardId, CacheFileName) {
    const std::uint8_t empty[64] = {};
    TChessboardId id;
    id.SetBoard(empty);
    std::string name;
    GetLiChessCacheFileName(id, name);
    EXPECT_EQ(name, "SavedTmpSyzygyData/00000000000..lichess");
    EXPECT_EQ(GetLetterCaseCode("aB1c)D"), "a");  // bits 0,1,0,1 -> 10
    EXPECT_EQ(GetLetterCaseCode("123"), "");
}

}  // namespace
}  // namespace tarnwick
