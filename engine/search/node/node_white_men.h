// Small questions about White's men around one square, for the move scorers and node checks:
// who takes on it, who can move onto it, can White meet a check, does a move attack it.
//
// The pin rule shared by these tests: a White man may take or move when it is not pinned to its
// king, or when the move keeps it on the line through the king. Capturer scans go pawns (from
// below, left then right), knights (the cached squares while valid, else the jump table), the
// diagonals (up-right, down-right, up-left, down-left), then the lines (down, up, left, right);
// on each ray the first man is the candidate. The node is read only; a man lifted for a test is
// back before the function returns.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

inline constexpr std::uint8_t CAPTURER_PINNED = 64;   // the capturer is pinned off the capture
inline constexpr std::uint8_t CAPTURER_BEHIND = 128;  // the capturer stands behind a pinned man

// The first White man, the king first when it stands on or next to the square, that may take on
// it. A pinned pawn or slider that may not take lets the look go on along its diagonal or ray: a
// slider further on that may take is returned with CAPTURER_BEHIND added.
[[nodiscard]] bool FindWhiteCapturerWithKing(const TChessboard& b, int f, int r, std::uint8_t* pSquare) noexcept;
// The first White man other than the king that attacks the square; + CAPTURER_PINNED when it is
// pinned and the capture would leave the pin line.
[[nodiscard]] bool FindWhiteCapturerPinMarked(const TChessboard& b, int f, int r, std::uint8_t* pSquare) noexcept;
// The first White man other than the king that may legally move onto the empty square (pawn push
// or double step, knight, then the cached queen, rooks and bishops or the scanned rays).
[[nodiscard]] bool ListWhiteInterposersLegal(const TChessboard& b, int f, int r, int* pFile, int* pRank) noexcept;
// White in check has a legal answer: a king move, a capture of a single checker, an interposition,
// or the en-passant capture of a checking pawn.
[[nodiscard]] bool CanWhiteMeetCheck(TChessboard& b) noexcept;
// After the White move, the man that made it attacks nSq, or the move uncovers a White slider's
// attack on it (castling: the rook on its new square).
[[nodiscard]] bool DoesMoveAttackSquare(const TChessboard& b, const TMove& move, int nSq) noexcept;
// Promotions of the pawn on (pf, pr) to (qf, qr) whose new man attacks (tf, tr), the pawn's square
// counted as empty: the knight; or the queen then the rook (rank, file) or bishop (diagonal).
std::uint8_t GetPromotionsAttackingSquare(const TChessboard& b, int pf, int pr, int qf, int qr, int tf, int tr,
                                          TMove* pOut) noexcept;
// 'to' is a knight's jump from 'from', or they share a line whose squares between are empty once
// the vacated square is.
[[nodiscard]] bool AttacksThroughVacatedSquare(const TChessboard& b, int vf, int vr, int ff, int fr, int tf,
                                               int tr) noexcept;

// A White bishop or queen (CanWhiteBishopOrQueenWinOn), rook or queen (CanWhiteRookOrQueenWinOn)
// that can take on (f, r) does so where Black cannot take back: judged with that man lifted
// (counters in step, the cached squares set aside), Black takes back with its king when White no
// longer guards the square, or with another man; a Black king in check from elsewhere only with
// its king, judged with the king lifted too. False while the White king is in check from another
// square, and without such White men. The node is as it was on return.
[[nodiscard]] bool CanWhiteBishopOrQueenWinOn(TChessboard& b, int f, int r) noexcept;
[[nodiscard]] bool CanWhiteRookOrQueenWinOn(TChessboard& b, int f, int r) noexcept;

}  // namespace tarnwick
