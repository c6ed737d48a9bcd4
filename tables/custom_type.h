#pragma once
// Custom position types: positions of more men than the plain tables hold in which most men
// stand fixed on given squares (blocked pawn chains, hemmed-in pieces) and a few move freely.
//
// The PosType lists the free men first, then after "+" signs the fixed men with their squares:
// "Qkp(d7)+Kh1+Pa2+pa3" is a free White queen, a free Black king and a free Black pawn confined
// to the d-file at d7 or below, with the White king fixed on h1, a White pawn on a2 and a Black
// pawn on a3. White never moves a fixed man and takes none but the capturable Black pawns
// (CapturablePawnSquares); any Black move of a fixed man is a way out for Black.
//
// Custom index: one digit per free man, the first letter most significant, no king digits and no
// symmetry. A man confined to a file has the radix of its range (its square and the squares
// below it down to the first fixed square; a1 never) and the digit (top - square) / 8; any other
// free man the radix 64 - F (F fixed squares) and the number of free squares below its square.
//
// Equal letters of free men that are not confined ("Qkpp") stand for men of one kind: the j-th
// such letter takes the j-th man of that kind in the order of FindManSquare, so a position has
// one index of its own (the decoder also gives the other orders of the same men, which the
// generator values alike).
//
// Limits here: at most seven free men, only Black pawns confined, no two confined pawns on one
// file, and no kind both confined and not.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/chessboard.h"
#include "tables/index_layout.h"

namespace tarnwick::tables {

inline constexpr std::size_t kMostFreeMen = 7;
inline constexpr std::size_t kMostCapturablePawns = 4;

class TCustomType {
public:
    struct TFreeMan {
        char m_cLetter = 0;
        std::uint8_t m_ucCode = 0;
        int m_nTop = -1;   // confined to a file: the top square of its range; -1 otherwise
        int m_nRange = 0;  // confined: the squares of its range
    };
    struct TFixedMan {
        char m_cLetter = 0;
        std::uint8_t m_ucCode = 0;
        int m_nSquare = 0;
    };

    // The type of a PosType; empty (sError says why) for text that names no type within the
    // limits above.
    [[nodiscard]] static std::optional<TCustomType> Parse(std::string_view sPosType, std::string& sError);
    // The type of a board: the fixed men are every White man but the queens, every Black queen,
    // rook, bishop and knight, and each Black pawn on the second rank or with every square below
    // it on its file down to the second rank fixed; the rest are free, a free Black pawn confined
    // to its file from the top its walk reaches. Empty (sError) outside the limits.
    [[nodiscard]] static std::optional<TCustomType> FromBoard(const std::uint8_t* pBoard, std::string& sError);

    [[nodiscard]] const std::string& PosType() const noexcept { return m_sPosType; }
    [[nodiscard]] const std::vector<TFreeMan>& FreeMen() const noexcept { return m_aFree; }
    [[nodiscard]] const std::vector<TFixedMan>& FixedMen() const noexcept { return m_aFixed; }
    [[nodiscard]] bool IsFixedSquare(int nSq) const noexcept { return (m_nFixedMask >> nSq) & 1; }
    [[nodiscard]] std::uint64_t FixedMask() const noexcept { return m_nFixedMask; }
    [[nodiscard]] std::uint64_t IndexCount() const noexcept { return m_nCount; }
    // Two free men share a letter: their other orders are indexes of the same positions.
    [[nodiscard]] bool HasEqualFreeLetters() const noexcept { return m_bEqualLetters; }

    // The fixed Black pawns White may take, each capture leading to the type without that
    // pawn: every fixed Black pawn when there are at most kMostCapturablePawns, else none (each
    // one doubles the tables of a run). A function of the type alone, so a table's name says
    // which captures its values allow.
    [[nodiscard]] std::vector<int> CapturablePawnSquares() const;
    // The type without the fixed men on the squares of the mask (free men kept).
    [[nodiscard]] TCustomType WithoutFixedMen(std::uint64_t nSquares) const;
    // The type with the free men of the mask kept (bit k: free man k), in their order.
    [[nodiscard]] TCustomType WithFreeMen(std::uint32_t nMask) const;
    // The square of free man k on the board: the man of its code on a free square (confined: on
    // its range), the j-th such man for the j-th letter of its kind; -1 when it is not there.
    // Black pawns are counted from the a-file to the h-file, each file from the seventh rank
    // down, other men from a1 upwards.
    [[nodiscard]] int FindManSquare(const std::uint8_t* pBoard, std::size_t k) const noexcept;
    // The index of free men standing on the squares given (one per free man).
    [[nodiscard]] std::uint64_t IndexOfSquares(const int* pnSquares) const noexcept;
    // The index of a board that is exactly a position of the type: every fixed man on its
    // square, each free man found on its own square, no other man. Empty otherwise.
    [[nodiscard]] std::optional<std::uint64_t> IndexOfBoard(const std::uint8_t* pBoard) const noexcept;
    // The placement of an index: the free men, then the fixed men; false for two men on one
    // square, a pawn on its last rank or an index beyond the count.
    [[nodiscard]] bool Decode(std::uint64_t nIndex, TPlacement& placement) const noexcept;

private:
    void Finish();

    std::string m_sPosType;
    std::vector<TFreeMan> m_aFree;
    std::vector<TFixedMan> m_aFixed;
    std::uint64_t m_nFixedMask = 0;
    std::array<std::int8_t, 64> m_anFreeNumber{};  // free squares below; -1 on a fixed square
    std::array<std::uint8_t, 64> m_anSquareOfNumber{};
    std::vector<std::uint64_t> m_anRadix;  // per free man
    std::uint64_t m_nCount = 0;
    bool m_bEqualLetters = false;
};

// The register key of a custom position (lowest bit 1): the number of fixed men, the White
// king's square, the free men's kinds, the capturable fixed pawns' squares and the free Black
// pawns' files and tops. It leaves out the squares of the other fixed men, so two types can
// share it: custom tables are found by their PosType, and this key only names them. 0 for more
// than seven free men.
[[nodiscard]] std::uint64_t GetCustomRegisterKey(const std::uint8_t* pBoard, std::uint64_t nFixedMask,
                                                 std::uint64_t nCapturableMask);

// The file-name form of a custom PosType: a Black letter outside parentheses gets "_".
[[nodiscard]] std::string CustomPosTypeToFileName(std::string_view sPosType);

}  // namespace tarnwick::tables
