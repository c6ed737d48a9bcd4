#pragma once
// Position types: a material of at most five men besides the kings, named two ways. The
// register key is a number made from the node's counters (one hexadecimal digit per man, in
// the kind order Q R B N P q r b n p, then doubled: plain keys are even); the PosType is the
// same men as letters in that order ("Qr", "RBnp"). A digit d reads back as letter d of
// "QRBNPqrbnpXx".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/chessboard.h"

namespace tarnwick::tables {

inline constexpr std::string_view kKindLetters = "QRBNPqrbnpXx";
inline constexpr std::size_t kMostTableMen = 5;  // besides the kings

// The plain key of the node's material; 0 for the bare kings and for more than five men.
[[nodiscard]] std::uint64_t GetPosTypeKey(const TChessboard& node) noexcept;
// The PosType of a plain key; empty for key 0, a digit 0, marker letters (X, x: no layout)
// or more than five letters.
[[nodiscard]] std::optional<std::string> PosTypeFromKey(std::uint64_t nKey);
// The key of a PosType written in any letter order ("rQ" is "Qr"); empty for a letter that is
// no man, marker letters, or more than five men.
[[nodiscard]] std::optional<std::uint64_t> KeyFromPosType(std::string_view sPosType);
// The canonical PosType (kind order) of the letters, or empty as KeyFromPosType.
[[nodiscard]] std::optional<std::string> CanonicalPosType(std::string_view sPosType);

// Ten counters from a PosType (Q R B N P for White, then Black): throws std::invalid_argument
// "Error in InitForGenerator" at a letter that is no man.
void InitForGenerator(TChessboard& node, std::string_view sPosType);

// A board asked to be generated that holds a pawn on its first or last rank: the first fault of
// "White pawn cannot be located on first line", "Black pawn cannot be located on 8th line"
// (squares a1 to h8 in order), "Improper number of pawns on promotion square" (not exactly one
// White pawn on rank 8 or Black pawn on rank 1), "Improper number of kings"; empty when the board
// has exactly one pawn on its promotion square and one king of each side (no table is made for
// such a board).
[[nodiscard]] std::string PromotionPawnBoardFault(const std::uint8_t* pBoard);
// Whether some pawn stands on the first or last rank.
[[nodiscard]] bool HasPawnOnEdgeRank(const std::uint8_t* pBoard) noexcept;

// The name of a type's files: each Black letter gets "_" so that file systems that ignore
// case keep "Qr" ("Qr_") and "QR" apart.
[[nodiscard]] std::string PosTypeToFileName(std::string_view sPosType);

}  // namespace tarnwick::tables
