// How freely Black can move: whether Black men have moves after which White has no mate at once,
// loses no material, or runs into the active heuristics, and how many such men there are; and two
// tests of White's threats. Every trial is made on the thread's node stack (the node needs search
// data and is never changed). With White to move a test answers for the position after a White
// pass; after a pass made while White was in check, the checking Black man could take the king
// and counts as mobile as each test states.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Black pieces (no king, no pawns) with a legal move that the heuristics reject or after which White
// has no mate in one; at most 127.
[[nodiscard]] std::uint8_t CountBlackPiecesEscapingMateInOne(TChessboard& node) noexcept;
[[nodiscard]] bool HasBlackPieceEscapingMateInOne(TChessboard& node) noexcept;
// A Black piece has a legal move that is rejected or after which White has no mate within the
// plain mate check's depth.
[[nodiscard]] bool HasBlackPieceEscapingPlainMate(TChessboard& node);
// Black pieces with a legal move that is rejected or after which White has no mate in two (mate in
// one with one ply left); 0 or less: none.
[[nodiscard]] int CountBlackPiecesAvoidingMateInTwo(TChessboard& node);
// The same over every Black man but the pawns (the king included).
[[nodiscard]] std::uint8_t CountBlackMenEscapingMateInOne(TChessboard& node) noexcept;
// Black men but pawns with a move (the make-move judges legality) that is rejected, or after which
// White neither mates at once nor wins the moved man; counting stops at 2.
[[nodiscard]] std::uint8_t CountBlackPiecesWithSafeMove(TChessboard& node) noexcept;
// Black men but pawns with a legal safe move under the tolerance rule (one sacrifice forgiven);
// counting stops at 3.
[[nodiscard]] std::uint8_t CountBlackMenWithSafeMove(TChessboard& node) noexcept;
// A Black piece has a legal move that does not leave it en prise (mate is not asked), with the
// tolerance rule.
[[nodiscard]] bool HasBlackPieceSafeSpareMove(TChessboard& node) noexcept;
// Every Black man with a move that is rejected or escapes mate in one; each counted man's square
// is added to pList when given. Returns the count.
std::uint8_t ListBlackMenEscapingMateInOne(TChessboard& node, TSquareList* pList) noexcept;
// Some Black man but the king has a safe move (BlackManHasSafeMove).
[[nodiscard]] bool HasBlackManSafeMove(TChessboard& node);

// White to move: a White move threatens mate in two: a check whose every evasion is mated at
// once, or a quiet move after which a Black pass allows mate in one while Black cannot take the
// moved man. False with one ply left.
[[nodiscard]] bool IsMoveMateInTwoThreat(TChessboard& node) noexcept;
// White to move: a quiet move that leaves the Black king no flight and lands where Black does not
// attack, after which a Black pass allows mate in one.
[[nodiscard]] bool HasWhiteQuietMateThreat(TChessboard& node) noexcept;

}  // namespace tarnwick
