// TChessboardId: a bit-packed identifier of a board (the 64 squares only), and its text form
// ToAlphanum6, which names cache and database files and can be read back into a board.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/chessboard.h"

namespace tarnwick {

// Bit k is bit (k mod 8) of m_aBits[k / 8]. An empty square is one 0 bit; a man is a 1 bit and its
// 4-bit index, least significant bit first: K 0, k 1, P 2, p 3, Q 4, q 5, R 6, r 7, B 8, b 9,
// N 10, n 11. A full board of 32 men takes 192 bits; 64 men take the whole 320.
struct TChessboardId {
    static constexpr int kMaxBits = 320;

    std::int16_t m_nBits = 0;
    std::uint8_t m_aBits[40] = {};

    void Clear() noexcept;
    // Clears and appends the 64 squares. Throws the narrow string "Unknown figure code" for a code
    // that is no man (the marked pawn among them).
    void SetBoard(const std::uint8_t* pBoard);
    // Throws the narrow string "Exception in TChessboardId" beyond 320 bits.
    void AppendBit(bool bBit);
    // Decodes 64 squares into pBoard. Throws "Unknown figure short code" for an index above 11 and
    // "Wrong chessboard id" when the bits end before 64 squares.
    void GetBoard(std::uint8_t* pBoard) const;
    // Clears and appends six bits per character; false for a character outside 0-9 a-z A-Z ( )
    // or beyond 320 bits.
    [[nodiscard]] bool FromAlphanum6(std::string_view sText) noexcept;

    [[nodiscard]] bool GetBit(int k) const noexcept { return (m_aBits[k >> 3] >> (k & 7)) & 1; }
};
static_assert(sizeof(TChessboardId) == 42);

// Six bits per character: 0-9, a-z, A-Z, '(', ')'; ceil(bits / 6) characters.
[[nodiscard]] std::string ToAlphanum6(const TChessboardId& id);

// Reads a text form into the node's 64 board bytes (derived fields are the caller's business);
// false when the text cannot be read or decoded.
[[nodiscard]] bool SetBoardFromAlphanum6(TChessboard& node, std::string_view sText) noexcept;

// Five bits per character, least significant first: '0'-'9', 'a'-'v'.
[[nodiscard]] std::string ToAlphanum5(const std::uint8_t* pBits, int nBits);
// One bit per letter of the text (1 upper case, 0 lower case), written by ToAlphanum5; empty
// when the text has no letter. File systems here may ignore case; this code keeps it.
[[nodiscard]] std::string GetLetterCaseCode(std::string_view sText);

// The online-answer cache file of a position: "SavedTmpSyzygyData/<text>.<case code>.lichess",
// relative to the working directory.
void GetLiChessCacheFileName(const TChessboardId& id, std::string& sOut);

}  // namespace tarnwick
