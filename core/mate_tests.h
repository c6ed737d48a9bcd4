// Short mate tests on a node: mate in one, the mate-in-one threat after a Black pass, "every Black
// reply allows mate in one", and the mate-in-two-by-check probe.
//
// Children are byte copies of the node made on this thread's C++ stack with m_pParent pointing to
// the node, so the line (castling, en passant) reads as it would from the node stack; the node
// itself is the same on return as on entry. Nothing throws or allocates.
//
// Contract of the answers:
//   - IsWhiteMateInOne is exact: true exactly when White (to move) has a move after which Black is
//     in check without a defence (under active special heuristics, moves that MakeWhiteMove refuses
//     do not count).
//   - IsMateInTwoByCheck proves, it does not refute: true means White mates in at most two moves
//     starting with a check; false means only that this probe found no such mate.
//   - A Black reply that MakeBlackMove judges hopeless for White (255) makes the tests answer false.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// ---- per-move tests -------------------------------------------------------------------------
// Copy test: the move is made on a child (MakeWhiteMove) and mates when it was made, Black is in
// check and CanBlackDefendCheck is false.
[[nodiscard]] bool WhitePromotionMates(TChessboard& b, int nFrom, int nTo, int nPromotionKind) noexcept;
[[nodiscard]] inline bool WhiteMoveMates(TChessboard& b, int nFrom, int nTo) noexcept {
    return WhitePromotionMates(b, nFrom, nTo, 0);
}
[[nodiscard]] inline bool WhiteMoveMatesByFileRank(TChessboard& b, int nFromFile, int nFromRank, int nToFile,
                                                   int nToRank) noexcept {
    return WhitePromotionMates(b, SquareOf(nFromFile, nFromRank), SquareOf(nToFile, nToRank), 0);
}
// Castling from e1 to nTarget (6 or 2).
[[nodiscard]] inline bool WhiteCastlingMates(TChessboard& b, int nTarget) noexcept {
    return WhitePromotionMates(b, 4, nTarget, 0);
}

// In-place tests for a quiet rook, bishop or knight move to a square from which the piece checks:
// the piece is moved on the node itself for the length of one CanBlackDefendCheck call and put
// back. An occupied target, or a move the piece cannot make because it is pinned, falls back to
// the copy test. The special-heuristic refusals of the make-move are not applied on this path.
[[nodiscard]] bool WhiteMoveMatesAt(TChessboard& b, int nFromFile, int nFromRank, int nToFile, int nToRank) noexcept;
[[nodiscard]] bool WhiteBishopMoveMatesAt(TChessboard& b, int nFromFile, int nFromRank, int nToFile,
                                          int nToRank) noexcept;
[[nodiscard]] bool WhiteKnightMoveMatesAt(TChessboard& b, int nFromFile, int nFromRank, int nToFile,
                                          int nToRank) noexcept;

// One White move (White to move, not in check) judged as the mate-in-one walk judges its checks:
// the flight test, then in plain chess the move written on the node for the defence test and
// taken back, else the copy test. The same answer as WhitePromotionMates wherever no search
// heuristic is active; the board is the same on return.
[[nodiscard]] bool WhiteMoveMatesAsTheWalkTests(TChessboard& b, const TMove& move) noexcept;

// ---- mate in one ----------------------------------------------------------------------------
// White to move: can White mate at once?
[[nodiscard]] bool IsWhiteMateInOne(TChessboard& b) noexcept;
// Black to move: IsWhiteMateInOne after a Black pass (with Black in check no pass is made and the
// position itself is tested).
[[nodiscard]] bool PassAndTestMateInOne(TChessboard& b) noexcept;
// Black to move: every legal reply allows a mate in one (Black mated: true; stalemated: false).
[[nodiscard]] bool AllBlackRepliesAllowMateInOne(TChessboard& b) noexcept;

// White to move: White mates within at most three plies (every White move, every Black reply,
// then a mate in one). Exact (no register, no shortcuts besides those of IsWhiteMateInOne).
[[nodiscard]] bool IsWhiteMateInTwoPlain(TChessboard& b) noexcept;

// ---- mate in two by check ---------------------------------------------------------------------
// The per-move test: the White move checks, and either mates or (with more than one ply left, a
// checking man that Black cannot take) leaves only replies that allow mate in one.
[[nodiscard]] bool IsMateInTwoAfterPromotion(TChessboard& b, int nFrom, int nTo, int nPromotionKind) noexcept;
[[nodiscard]] inline bool IsMateInTwoAfterCheckMove(TChessboard& b, int nFrom, int nTo) noexcept {
    return IsMateInTwoAfterPromotion(b, nFrom, nTo, 0);
}
[[nodiscard]] inline bool IsMateInTwoAfterCheck(TChessboard& b, int nFromFile, int nFromRank, int nToFile,
                                                int nToRank) noexcept {
    return IsMateInTwoAfterPromotion(b, SquareOf(nFromFile, nFromRank), SquareOf(nToFile, nToRank), 0);
}
[[nodiscard]] inline bool IsMateInTwoAfterCastling(TChessboard& b, int nTarget) noexcept {
    return IsMateInTwoAfterPromotion(b, 4, nTarget, 0);
}
// As IsMateInTwoAfterCheck; on true writes the move (from, to, promotion kind) into mateMove.
[[nodiscard]] bool FindMateInTwoAfterCheck(TChessboard& b, int nFromFile, int nFromRank, int nToFile, int nToRank,
                                           TMove& mateMove) noexcept;

// White to move: a check after which Black is mated or every reply allows mate in one.
[[nodiscard]] bool IsMateInTwoByCheck(TChessboard& b) noexcept;
// The same; on true mateMove holds the first move (castling as e1-g1 / e1-c1, kind 0). The thread
// data's mating-move slot is the caller's to fill from it.
[[nodiscard]] bool FindMateInTwoByCheck(TChessboard& b, TMove& mateMove) noexcept;

// White to move: White's checks (in GenerateWhiteCheckingMoves order) after which the checking man
// cannot simply be taken (IsSafeCheck). Black to move and not in check: the same after a Black
// pass. Black to move in check: 0 (no pass is possible). pOut needs room for 248 entries.
std::uint8_t ListSafeChecks(TChessboard& b, TMove* pOut) noexcept;

// ---- helpers shared with the other node tests ---------------------------------------------------
// Writes into child a copy of b turned into Black's pass (b: Black to move, not in check): last
// move from and to the Black king's square, promotion byte 0, one ply less, m_pParent = &b; the
// thread's per-ply word of the new ply is cleared through the hook table.
void MakeBlackPassChild(TChessboard& b, TChessboard& child) noexcept;

// The flight map of the mate-in-one pre-tests: the number of squares next to the Black king (off
// the edge; White's cached piece squares valid) that hold no Black man and that neither the White
// king, White pawns nor White's cached rooks, bishops and knights control. With 2 squares
// *pPair says whether they are opposite corners of the king's field or two edge middles touching
// diagonally; with 3, *pRow whether they lie on one rank.
[[nodiscard]] int ComputeBlackKingFlightMap(const TChessboard& b, std::uint8_t* pPair, std::uint8_t* pRow) noexcept;

}  // namespace tarnwick
