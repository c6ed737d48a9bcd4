// The score terms of a Black reply that gives check, and the small piece values the reply terms
// share. A lower score puts a reply earlier; the terms only order the replies.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Small values of a man (by its kind): king 5, pawn 1, bishop 2, rook 3, queen 4, knight 2; a
// bishop or knight counts 3 when neither side has a rook or queen left.
[[nodiscard]] int ReplySmallValue(const TChessboard& b, std::uint8_t ucKind) noexcept;

// A reply gives a discovered check that counts as one: the checker does not stand on the
// to-square, unless the moved man stands beside the White king on a square Black does not guard.
[[nodiscard]] bool GivesDiscoveredCheck(TChessboard& child, int nTo) noexcept;

// What the checking terms read of their scorer call and pass.
struct TCheckTermSettings {
    bool m_bSecondPass = false;
    bool m_bLight = false;
    int m_nWhiteOfficers = 0;   // in the node
    bool m_bBlackAhead = false;  // traits 0x100, or Black's material at least twice White's less 2
    bool m_bReduced = false;     // light, or few plies left
};

// White to move: White can take the man on nSq with a capture that gives check. Not in check, or
// in check from the man on nSq: some White man that takes there checks (a pawn on the eighth rank
// as a queen, else as a knight; a king capture only where Black does not guard the square). In
// double check only the White king's capture counts, when it uncovers a White slider on the Black
// king. The board is as it was on return.
[[nodiscard]] bool CanWhiteCaptureOnSquareWithCheck(TChessboard& child, int nSq) noexcept;

// White to move, not in check or in check from the man on nSq: White's captures on nSq that give
// check, written to pOut (room for the attackers of a square plus eight). Taken by the king only
// where Black does not guard the square; a pawn reaching the eighth rank as a queen, then as a rook
// and a bishop where the queen checks, and as a knight. Returns the count; the board is unchanged.
[[nodiscard]] int ListWhiteCheckingCaptures(TChessboard& b, int nSq, TMove* pOut) noexcept;

// White to move, a Black man on nSq: White takes it and keeps the gain. The White king takes it
// where Black does not guard the square; else (not in check from elsewhere) a checking capture
// wins that uncovers a check of its own or that no Black man but the king can answer by taking
// back, except when it is White's only capturing man and the Black king stands beside the square.
// The board is as it was on return.
[[nodiscard]] bool CanWhiteWinOnSquare(TChessboard& b, int nSq) noexcept;

// The checker square of the child (White in check): the single checker's square, the moved man's
// square for a double check; 255 when White is not in check.
[[nodiscard]] std::uint8_t RateCheckingPiece(const TChessboard& child) noexcept;
// White can simply take the single checker with a man other than its king that no pin holds: the
// check does not stand against the king. False for a double check.
[[nodiscard]] bool TestCheckerAgainstWhiteKing(const TChessboard& child) noexcept;
// The primary change for a checker c that stands (see above) on the check square s (the child's
// single checker, else nTo). s beside the White king: with no White taker left once pinned men
// are set aside (when more than one is listed), or one on a square Black guards, -1 (-2 with at
// most two White officers); one on an unguarded square: where Black has a knight and the node's
// man on c is a rook or queen (or White has at most two officers), the king takes on a copy and,
// when TestWhiteKingDistanceParity (copy, c) holds, minus the small value of the man on s plus 1
// (plus 2 with at most two officers). s elsewhere and not attacked by White: -1 (-2).
[[nodiscard]] int CheckSquareKingTerm(const TChessboard& node, TChessboard& child, int nTo, int c,
                                      int nWhiteOfficers) noexcept;

// node: Black to move; child: after the reply, White in check. Changes the primary and fine
// scores: in the second pass a flat -15; otherwise by the kind of check (a knight promotion, the
// edge-king traits, a checker White wins, any other), a discovered check that now hits White's
// queen or rook, a safe check while Black is well ahead, and a checker White's king cannot reach
// that nothing else of White's attacks; a check the White king answers with a step that forks
// Black's men goes later (not light, not reduced).
void ScoreCheckingReplyTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                             std::uint8_t ucCaptured, const TCheckTermSettings& settings, int& nPrimary,
                             int& nFine) noexcept;

}  // namespace tarnwick
