// Targets the scorer of White's lists prepares once per call and asks of a move: the White king's
// walking distance to the Black king, the rammed Black pawns, the Black man that alone holds a
// seventh-rank pawn's promotion square, the pawn that promotes now, and what a capture frees.
// Boards are left as they came.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Steps of the White king's walk to the Black king, less two (a breadth flood from the Black king
// over squares without White men, expanded only where Black's men other than the king do not
// attack; in one-colour mode only the allowed colour, and no square that takes the Black king's
// last flight); 255 when the walk is shorter than two steps or there is none.
[[nodiscard]] std::uint8_t GetWhiteKingApproachDistance(TChessboard& node);

// Bishop moves the Black bishop on nBishop needs, with the White queen on nQueen lifted, to reach a
// square next to its king (of its colour, without a Black man): the fewest over those squares,
// resting only where White cannot take it on the way; 255 when it reaches none.
[[nodiscard]] std::uint8_t MeasureBlackKingBishopDistance(TChessboard& node, int nBishop, int nQueen);

// The Black pawns from the third rank up, not defended by Black, that face a White pawn directly
// below them or two squares below with the square between empty.
void ListRammedBlackPawns(const TChessboard& node, TSquareList& out) noexcept;

// The single Black man that holds the promotion square of White's first free, unpinned seventh-
// rank pawn, when White cannot take that man; 255 otherwise (also when nothing holds the square).
[[nodiscard]] std::uint8_t FindSeventhRankPromotionAttacker(TChessboard& node) noexcept;

// White's first seventh-rank pawn that promotes at once where Black cannot take back; 0 none.
[[nodiscard]] std::uint8_t FindPromotingPawnSquare(TChessboard& node) noexcept;

// child: Black to move. Every legal Black reply leaves White a seventh-rank pawn that promotes at
// once; a reply the heuristics reject makes it false; with no reply, true when Black is in check.
[[nodiscard]] bool DoAllBlackRepliesAllowPromotion(TChessboard& child);

// White can take on a listed square: 2 at once for a rim square, else 1 when an inner one is
// capturable; 0 none.
[[nodiscard]] int RateWhiteCapturesOnList(TChessboard& node, const TSquareList& list) noexcept;

// The White men able to take on nSq are two or more, or one that does not stand on nFrom.
[[nodiscard]] bool IsSquareDefendedByOtherWhiteMan(const TChessboard& node, int nSq, int nFrom) noexcept;

// child: after White's capture. The capture cleared the way of a White pawn to the eighth rank:
// its file upward was held only by the man taken (or by the square it alone attacked).
[[nodiscard]] bool DidCaptureFreeWhitePawnPath(TChessboard& child);

// White's lone rook on its first rank holds three or more Black pawns: two low ones on one file
// (pnFiles[0]) and another pawn (its file pnFiles[1]), each with empty neighbouring files. pnFiles
// (two entries) may be null.
[[nodiscard]] bool IsRookHoldingBlackPawns(const TChessboard& node, int* pnFiles) noexcept;

// White can win a Black piece now: in check, the king takes an officer beside it that Black does
// not cover, or (single check) the checker falls to its cheapest unpinned attacker; otherwise some
// Black officer does. An attacker worth at least the piece needs no recapture, and no capture may
// leave White more material at risk than it takes.
[[nodiscard]] bool CanWhiteWinBlackPiece(TChessboard& node);

// The distance code of a king on nKing to nSq: sixteen times the king distance plus the Manhattan
// distance (high nibble the one, low nibble the other).
[[nodiscard]] constexpr int KingDistanceCode(int nKing, int nSq) noexcept {
    const int df = FileOf(nKing) > FileOf(nSq) ? FileOf(nKing) - FileOf(nSq) : FileOf(nSq) - FileOf(nKing);
    const int dr = RankOf(nKing) > RankOf(nSq) ? RankOf(nKing) - RankOf(nSq) : RankOf(nSq) - RankOf(nKing);
    return 16 * (df > dr ? df : dr) + df + dr;
}
// Pawn endings: the Black pawns no Black pawn protects and the Black king does not stand beside go
// into the list; the White king's smallest code to one of them (127 none), the Black king's code
// to that pawn in *pnBlackKingCode (may be null).
[[nodiscard]] int FindNearestLooseBlackPawn(const TChessboard& node, TSquareList64& list, int* pnBlackKingCode) noexcept;
// The White pawns no White pawn protects go into the list; the White king's largest code to one
// of them (-1 when none).
[[nodiscard]] int FindFarthestUnprotectedWhitePawn(const TChessboard& node, TSquareList64& list) noexcept;

// The White king's route to the Black king over the squares it may use (no White man, not covered
// by Black's men other than the king, in one-colour mode only the allowed colour): the first step
// and the number of moves; both 255 when there is none.
struct TWhiteKingRoute {
    std::uint8_t m_ucFirstStep = 255;
    std::uint8_t m_ucLength = 255;
};
[[nodiscard]] TWhiteKingRoute GetWhiteKingRouteToBlackKing(TChessboard& node);

// One-colour mode 1 or 2: White can take a Black man (not the king) on a square of its colour
// without losing the taker; false in the other modes.
[[nodiscard]] bool CanWhiteCaptureOnColour(TChessboard& node) noexcept;

}  // namespace tarnwick
