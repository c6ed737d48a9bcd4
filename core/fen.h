// FEN text: reading a placement into a node, writing a node, and the distance between a board
// and a placement (allowing for a mirrored or shifted diagram).
//
// The reader takes the placement, the declared castling letters and whether an en-passant field
// is given; it does not read the side to move (the caller sets m_nMoves). Castling and en passant
// are not stored in the node: the writers derive them from the board, the root node and the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/chessboard.h"

namespace tarnwick {

// Room for every text GetFEN writes (placement 71, fields, a five-digit move number, terminator).
inline constexpr std::size_t kFenBufferSize = 96;

// Reads the placement into the node's board and derives the node (InitFromBoard with the
// heuristics cleared). bCastlingMismatch: some castling the board allows was not declared;
// bEnPassantGiven: a fourth field not starting with '-' is present. Returns false for a malformed
// placement (no '/', a '{', a digit 0 or 9, a rank not of 8 files, not 8 ranks), leaving the
// board untouched. Throws ChessException from InitFromBoard and the narrow "Unknown figure
// letter: " text for an unknown piece letter.
bool ParseFEN(TChessboard& node, std::string_view sText, bool& bCastlingMismatch, bool& bEnPassantGiven);

// ParseFEN into a scratch node; its exceptions pass through.
[[nodiscard]] bool IsValidFEN(std::string_view sText);

// The blank-separated fields of a full FEN text: placement, side to move, castling, en passant, ...
// The views point into sText.
[[nodiscard]] std::vector<std::string_view> SplitFENFields(std::string_view sText);

// The one reading of a FEN for every command (solve, perft, the tablebase query): tabs and line
// breaks count as blanks, and blanks around the text and runs of them between its fields are no
// part of it.
[[nodiscard]] std::string NormalizedFenText(std::string_view sText);

// What is wrong with a FEN's fields after the placement (empty: nothing): the placement alone (as
// problem files give it), the four fields of a position, or all six are taken, and each field must
// say something the board allows (a castling letter its king and rook, a move number from 1).
[[nodiscard]] std::string CheckFENFields(const TChessboard& board, const std::vector<std::string_view>& aFields);

// Why an en-passant field (a square on the sixth rank for White to move, the third for Black) does
// not fit the board: the pawn that would have just made its double step is not there.
[[nodiscard]] std::string EnPassantFault(std::string_view sEnPassant, bool bWhiteToMove);

// Reads a FEN as every command reads it into node: the placement (and the node derived from it),
// the fields checked by CheckFENFields, the side to move (White for a placement alone: m_nMoves 1,
// Black 2; no parent, no last move), the side not to move out of check, an en-passant square with
// the pawn that passed it. Returns why it cannot ("" when it reads); sRead gets the text read
// (NormalizedFenText), whose fields the caller's castling and en passant come from.
[[nodiscard]] std::string ReadFenPosition(TChessboard& node, std::string_view sText, std::string& sRead);
// The same reading without the test of the side not to move, for a reader that makes the
// position another side's to move (a pasted FEN starts a problem with White to move): what is
// wrong with the text itself ("" when it reads).
[[nodiscard]] std::string ReadFenText(TChessboard& node, std::string_view sText, std::string& sRead);

// One reading of a FEN's fields after the placement for every set-up (solving, perft).
// The castling rights the FEN withholds: the squares of the rooks whose king and rook stand on
// their home squares while the castling field lacks their letter (K, Q, k, q). Without a
// castling field nothing is withheld: the board decides, as for a problem file's placement.
[[nodiscard]] std::vector<int> WithheldCastlingRookSquares(const TChessboard& board, std::string_view sCastling,
                                                           bool bFieldGiven);
// The same rights as FEN letters in KQkq order ("" when none is withheld).
[[nodiscard]] std::string WithheldCastlingLetters(const TChessboard& board, std::string_view sCastling);
// The en-passant field fits the board: "-", or the square a pawn of the side not to move has
// just passed on its double step (that pawn on its fourth rank, the square passed and the one
// it came from empty).
[[nodiscard]] bool IsEnPassantFieldValid(const TChessboard& board, std::string_view sEnPassant, bool bWhiteToMove);

// Writes the node's FEN into spBuffer (terminated, truncated to its size). nMoveNumber 0 takes
// the full-move number from the plies: (m_nRootMoves - m_nMoves) / 2 + 1.
char* GetFEN(const TChessboard& node, std::span<char> spBuffer, bool bPlacementOnly, std::uint16_t nMoveNumber = 0);
[[nodiscard]] std::string GetFENString(const TChessboard& node, bool bPlacementOnly);

// Castling by the root-and-line rule: king and rook on their home squares in the node and in the
// root node, and no move of the line arrived on either square.
[[nodiscard]] bool IsCastlingAvailable(const TChessboard& node, bool bWhite, bool bKingSide) noexcept;

// Reads one rank at nIndex into eight codes (unknown characters are skipped, missing squares
// stay empty; never writes past the eighth); returns the index after the rank and its '/'.
std::size_t ParseFENRank(std::string_view sText, std::size_t nIndex, std::uint8_t (&aCodes)[8]) noexcept;

// Distance 0-64 between the node's board and a placement; with bAllowVariants also against the
// mirrored placement (+1) and the placement shifted by one or two files or one rank (+ men lost).
[[nodiscard]] int CountDifferingSquares(const TChessboard& node, std::string_view sPlacement, bool bAllowVariants);

// The placement moved by one file or rank; ucLost counts the men pushed off the board. A
// placement without '/' gives an empty text.
[[nodiscard]] std::string ShiftFENLeft(std::string_view sPlacement, std::uint8_t& ucLost);
[[nodiscard]] std::string ShiftFENRight(std::string_view sPlacement, std::uint8_t& ucLost);
[[nodiscard]] std::string ShiftFENUp(std::string_view sPlacement, std::uint8_t& ucLost);
[[nodiscard]] std::string ShiftFENDown(std::string_view sPlacement, std::uint8_t& ucLost);

// Award-text helpers: the first word after the first ':'; a reference key ("P123", "Y123",
// "M" + word after the colon for a text holding a FEN in parentheses) or an empty string.
[[nodiscard]] std::wstring GetWordAfterColon(std::wstring_view sText);
[[nodiscard]] std::wstring ExtractProblemReference(std::wstring_view sText);

}  // namespace tarnwick
