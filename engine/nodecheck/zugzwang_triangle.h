// The queen-rook zugzwang triangle: a White queen on a diagonal with the Black king, a Black rook
// between them next to the king. The queen shuttles between its square and two corner squares of
// the triangle it spans with the king until the rook has to leave its post. These functions build
// the pattern record, test a corner for the king's flights and judge one queen move of the
// manoeuvre; none of them leaves the node changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// The pattern record, 74 bytes. Squares are 255 when not set.
//   offset  size  field
//        0     1  m_ucFarSquare    m: beyond the queen on the king's diagonal, as far off as the king
//        1     1  m_ucCorner1      (king's file, m's rank); 255 when not usable
//        2     1  m_ucCorner2      (m's file, king's rank); 255 when not usable
//        3     1  m_ucQueenSquare  the queen's square; with bytes 0 to 2 where the queen may stand
//        4     1  m_ucRookSquare   the Black rook's square
//        5     2  m_aucRookAlt     (king's file, rook's rank), (rook's file, king's rank)
//        7     1  m_ucPlies        written by the caller
//        8    64  m_aucBoard       the caller's position the pattern was taken from
//       72     2  m_aucFlags       the caller's flags; cleared by SetupZugzwangTriangle
//     = 74
struct TZugzwangTriangle {
    std::uint8_t m_ucFarSquare = 255;
    std::uint8_t m_ucCorner1 = 255;
    std::uint8_t m_ucCorner2 = 255;
    std::uint8_t m_ucQueenSquare = 255;
    std::uint8_t m_ucRookSquare = 255;
    std::array<std::uint8_t, 2> m_aucRookAlt{255, 255};
    std::uint8_t m_ucPlies = 0;
    std::array<std::uint8_t, 64> m_aucBoard{};
    std::array<std::uint8_t, 2> m_aucFlags{};
};
static_assert(sizeof(TZugzwangTriangle) == 74 && std::is_trivially_copyable_v<TZugzwangTriangle>);
static_assert(offsetof(TZugzwangTriangle, m_ucRookSquare) == 4 && offsetof(TZugzwangTriangle, m_aucBoard) == 8 &&
              offsetof(TZugzwangTriangle, m_aucFlags) == 72);

// Fills bytes 0 to 6 of the record (as far as the pattern exists) for the White queen on
// nQueenSquare and clears the flags; bytes 7 to 71 are the caller's. Only a diagonal gives a
// pattern; m_ucFarSquare stays 255 when there is none or when neither corner is usable.
void SetupZugzwangTriangle(TChessboard& node, TZugzwangTriangle& record, int nQueenSquare) noexcept;

// With the White queen moved to nSquare for the call: some square next to the Black king is on
// the board, holds no Black man and is not attacked by White. A man standing on nSquare (a Black
// man on a corner of the pattern) is stood in for by the queen and put back: the node's bytes are
// as they were on return.
[[nodiscard]] bool BlackKingHasFlightWithQueenOn(TChessboard& node, int nSquare) noexcept;

// The node's board is the record's position, the White queen on one of the record's queen
// squares, the Black rook on one of its rook squares, Black pawns free to have moved.
[[nodiscard]] bool MatchesQueenRookPattern(const TChessboard& node, const TZugzwangTriangle& record) noexcept;

// White to move, node in the thread's node stack (or its root): after the queen move no Black
// reply leaves the pattern, or the first reply that leaves it is met by a mate found within 13
// plies (searched without the pattern's move restriction). A reply the heuristics reject makes
// the move unsound.
[[nodiscard]] bool IsTriangleQueenMoveSound(TChessboard& node, const TMove& move, const TZugzwangTriangle& record);

// White's candidates under SH_ZUGZWANGTRIANGLES: the legal moves of the White queen from one
// square of the record's queen squares (bytes 0 to 3) to another, those IsTriangleQueenMoveSound
// passes first (each group in generation order). 0 when the queen stands elsewhere or has none.
[[nodiscard]] int ZugzwangTriangleQueenMoves(TChessboard& node, const TZugzwangTriangle& record, TMove* pMoves);

// The two tests that keep the diagonal-rook shortcut out of positions its premise does not fit
// (Black runs out of moves while the queen walks its triangle). Both are this build's own
// readings of tests named only by their purpose; true keeps the shortcut out.
// A White man other than a pawn stops a Black pawn: it stands on the pawn's file ahead of it
// with nothing between. Such a blockader is tied to the pawn, and the pawn's moves once it is
// freed are tempo moves the shortcut's threat probe (run with Black's pawns held) never counts.
[[nodiscard]] bool TestWhiteManOnPawnLine(const TChessboard& node) noexcept;
// Under SH_DONTLETFIGUREUNBLOCK the guard list names Black pieces (queens, rooks, bishops,
// knights) still on their listed squares in this line and none of them can move: White's plan is
// to keep them shut in, which the main search with the guard list follows, while the queen's walk
// would leave them to the unblocking rules line by line.
[[nodiscard]] bool AreListedBlackPiecesBlocked(TChessboard& node) noexcept;

// The thread's pattern (its m_ZugzwangPattern holds bytes 0 to 71 of the record) as the searches
// reach it: fills the search's hooks for the pattern and the shortcut's two gates. Idempotent.
void InstallZugzwangTriangle() noexcept;

}  // namespace tarnwick
