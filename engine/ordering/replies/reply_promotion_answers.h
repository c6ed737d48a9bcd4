// How well White meets the promotion of a Black pawn one step from the first rank: White's answers
// to one promotion move, each scored 0 (solid), 1 (a man Black can win, or the square weakly held)
// or 2 (a check that leaves the square alone), and the rating of the threat built on them. The
// reply scorers lower a reply that leaves such a threat unanswered. Also here: whether a White
// move gives check without making it, and the small move tests the answers are judged by.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Check tests of a White move on the board before it (nothing made; men lifted for a moment).
// WhiteMoveGivesCheck: directly or by uncovering a White slider (a queen move is never judged for
// an uncovered check; castling by the rook on its new square).
[[nodiscard]] bool WhiteMoveGivesCheck(TChessboard& node, const TMove& move) noexcept;
// A White pawn's diagonal move onto an empty square: the pawn checks from there, or lifting both
// pawns opens a line of a White slider to the Black king.
[[nodiscard]] bool WhiteEnPassantGivesCheck(TChessboard& node, const TMove& move) noexcept;
// A White pawn's move onto the eighth rank: the new man checks (kind 0 reads as a queen), or the
// pawn's origin opens a line.
[[nodiscard]] bool WhitePromotionGivesCheck(TChessboard& node, const TMove& move) noexcept;

// 1 legal without making it, 0 illegal, -1 only making it tells (castling, en passant). For White
// not in check: a king step is legal when Black does not attack its destination, any other move
// when the pin test of a White move allows it.
[[nodiscard]] std::int8_t ClassifyWhiteMoveLegality(const TChessboard& node, const TMove& move) noexcept;
// After the move White attacks nSq: the moved man from its destination (a king only where Black
// does not attack nSq), or a White slider behind the origin on the line the move opens; a man
// other than a pawn leaving nSq itself counts.
[[nodiscard]] bool DoesMoveGuardSquare(TChessboard& node, const TMove& move, int nSq) noexcept;
// Black can take the man the White move brings to its destination: a Black man other than the king
// attacks it (the origin lifted), or the Black king stands next to it and no other White man
// guards it; never when the move uncovers a check.
[[nodiscard]] bool IsMovedManCapturable(TChessboard& node, const TMove& move) noexcept;
// White in check: White's legal evasions, every one scored 0.
std::uint8_t GenerateWhiteAnswersInCheck(TChessboard& node, int nPawnFile, int nPawnRank, int nTargetFile,
                                         int nTargetRank, TMove* pOut) noexcept;

// Black has counterplay enough that White's answers are judged strictly: White has one officer;
// or two, with no queen or rook or against four Black officers (a fifth counted for two heavy
// men); or the edge heuristic with a Black officer and three Black pawns low on the board; or
// Black's mobile officers outweigh White's by half with a king of three flights.
[[nodiscard]] bool IsBlackCounterplayDangerous(TChessboard& node) noexcept;

// White to move; the Black pawn on (nPawnFile, nPawnRank) would promote on (nTargetFile,
// nTargetRank). Writes White's answers with their scores into pOut (room for 248), sorted by
// score, and returns how many.
std::uint8_t GenerateWhiteAnswersToPromotion(TChessboard& node, int nPawnFile, int nPawnRank, int nTargetFile,
                                             int nTargetRank, TMove* pOut) noexcept;
// After the White move the pawn's step from nPawn to nTarget would expose the Black king.
[[nodiscard]] bool WhiteMovePinsPromotingPawn(TChessboard& node, const TMove& move, int nPawn, int nTarget) noexcept;
// Black gets the pawn through despite the pinning move: a repetition, or a king step next to the
// promotion square after which White has no answer or only weak ones. Only with more than 13
// plies left and the Black king next to the pawn and the promotion square.
[[nodiscard]] bool IsPromotionPinRefuted(TChessboard& node, const TMove& move, int nPawn, int nTarget) noexcept;

// White to move. The promotion threat of the Black pawn on (nFile, nRank) (the pawn part runs for
// nRank 1 only): 1 no threat or a solid answer, 2 only checking answers, 255 only weak answers or
// a White man on the promotion square that is lost, 0 a promotion with no answer at all.
[[nodiscard]] std::uint8_t RateBlackPromotionThreat(TChessboard& node, int nFile, int nRank) noexcept;

}  // namespace tarnwick
