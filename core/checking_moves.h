// White's checking moves: every White move that gives check to the Black king, direct or
// discovered, worked out from the geometry between each White man and the Black king instead of
// generating all moves and filtering them.
//
// The lists are pseudo-legal as the move generators are (a pinned man's moves are listed, a king
// step may go to an attacked square); MakeWhiteMove refuses the illegal ones. Castling and en
// passant are listed only when they give check and are allowed.
//
// The ORDER of GenerateWhiteCheckingMoves is part of its contract (the searches try checks in list
// order): men in square order a1..h8; for each man its direct checks, then its discovered checks
// without the moves already listed as direct ones.
//
// Nothing here writes the node, throws or allocates. Output arrays are the caller's; 255 entries
// hold every list (a position has fewer than 220 pseudo-legal White moves).
#pragma once

#include <cstdint>

#include "core/board_sets.h"
#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

inline constexpr std::size_t kCheckingMovesCapacity = 255;

// Every checking move of White (White to move), in the contract order. Returns the count.
std::uint8_t GenerateWhiteCheckingMoves(TChessboard& b, TMove* pOut) noexcept;

// The checking moves of the one White man on nSq, in the order GenerateWhiteCheckingMoves gives
// them for that man (direct, then discovered without repeats). 0 for a square without a White man.
// *pDirectCount, when given, receives how many of them (the first ones) are direct checks.
std::uint8_t GenerateWhiteCheckingMovesOfMan(TChessboard& b, int nSq, TMove* pOut,
                                             std::uint8_t* pDirectCount = nullptr) noexcept;

// Every White man's checking moves, man by man in square order (pawns only when bPawnsOnly), each
// list as GenerateWhiteCheckingMovesOfMan gives it, handed to the visitor until it answers true;
// true then. Men without a checking move are skipped. The lines to the Black king are worked out
// once for the walk, so the visitor must leave the board as it found it. m_pSets, when given,
// receives the board's sets from the walk's own reading of the board before the first man is
// visited (a visitor that needs them reads the board no second time). m_fnQueenTargets, when
// given, names the squares the visitor wants to see the queen on nFrom check from: her checks
// from the others are not listed (the rest keep their order).
struct TCheckingManVisitor {
    void* m_pContext;
    bool (*m_fn)(void* pContext, const TMove* pMoves, std::uint8_t nMoves, std::uint8_t nDirect);
    TBoardSets* m_pSets = nullptr;
    std::uint64_t (*m_fnQueenTargets)(void* pContext, int nFrom) = nullptr;
};
bool ForEachWhiteCheckingMan(TChessboard& b, bool bPawnsOnly, const TCheckingManVisitor& visitor) noexcept;

// The moves of the White pawn on (f, r) that leave its line to the Black king. With White in check
// only those of the pawn's check evasions that leave the line.
std::uint8_t GenerateWhitePawnMovesOffLine(TChessboard& b, int f, int r, TMove* pOut) noexcept;
// The moves of the White king on (f, r) that leave its line to the Black king (target safety not
// tested), then castling along the first rank when the Black king stands there.
std::uint8_t GenerateWhiteKingMovesOffLine(const TChessboard& b, int f, int r, TMove* pOut) noexcept;

// Castling by the rules of the move generator: king and rook home here and in the root node, no
// move of the line arrived on either square, empty path, not in check, the king's squares not
// attacked by Black.
[[nodiscard]] bool IsWhiteCastlingAllowed(const TChessboard& b, bool bKingSide) noexcept;

// ---------------------------------------------------------------------------------------------
// Line geometry shared by the checking-move tests.
namespace geom {

// a and b share a file, a rank or a diagonal (a != b).
[[nodiscard]] constexpr bool SharesLine(int a, int b) noexcept {
    if (a == b) return false;
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return df == 0 || dr == 0 || df == dr || df == -dr;
}
[[nodiscard]] constexpr bool SharesDiagonal(int a, int b) noexcept {
    if (a == b) return false;
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return df == dr || df == -dr;
}
[[nodiscard]] constexpr bool SharesFileOrRank(int a, int b) noexcept {
    return a != b && (FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b));
}
// Step (in square index) from a towards b; both must share a line.
[[nodiscard]] constexpr int StepTowards(int a, int b) noexcept {
    const int df = FileOf(b) - FileOf(a), dr = RankOf(b) - RankOf(a);
    return ((dr > 0) - (dr < 0)) * 8 + ((df > 0) - (df < 0));
}
// Every square strictly between the aligned squares a and b is empty (nIgnore counts as empty).
[[nodiscard]] inline bool IsClear(const std::uint8_t* pBoard, int a, int b, int nIgnore = -1) noexcept {
    const int nStep = StepTowards(a, b);
    for (int s = a + nStep; s != b; s += nStep)
        if (pBoard[s] && s != nIgnore) return false;
    return true;
}
// First occupied square walking from nSq by (nDf, nDr); -1 at the edge.
[[nodiscard]] inline int FirstManOnRay(const std::uint8_t* pBoard, int nSq, int nDf, int nDr) noexcept {
    int f = FileOf(nSq) + nDf, r = RankOf(nSq) + nDr;
    while (IsFileRankOnBoard(f, r)) {
        if (pBoard[SquareOf(f, r)]) return SquareOf(f, r);
        f += nDf;
        r += nDr;
    }
    return -1;
}

// The squares a rook (bishop) on nSq reaches on a board whose men stand on uOccupied: along each
// way of its lines up to and with the first man.
[[nodiscard]] std::uint64_t StraightReach(int nSq, std::uint64_t uOccupied) noexcept;
[[nodiscard]] std::uint64_t DiagonalReach(int nSq, std::uint64_t uOccupied) noexcept;

}  // namespace geom

}  // namespace tarnwick
