// The White pawns that can break a sea-snake position open: which of them to follow, how good a
// capture by one of them is, whether it lets the shuttling piece give a check that matters, and
// their pushes. They only narrow and order White's candidates; the search proves every mate.
#pragma once

#include <array>
#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/state/sea_snake_record.h"

namespace tarnwick {

// The White pawn on (nFile, nRank) joins the list unless it is a guard, a Black pawn blocks its
// file, or (on the fifth rank or lower) the mirror file of Black's last move holds a Black pawn
// that has an open road down with no White pawn beside it to stop it.
void AddPawnToCaptureList(const TChessboard& node, TSquareList& list, int nFile, int nRank);

// A capture by the pawn on (pf, pr) to (tf, tr): 1 accept, -1 accept as forcing (Black has to
// answer it), 0 reject.
[[nodiscard]] std::int8_t RateTrackedPawnCapture(const TChessboard& node, int pf, int pr, int tf, int tr) noexcept;

// After the pawn's move from (pf, pr) to (tf, tr) (queen on the back rank): the shuttling piece on
// nPiece has a check off its approachable square nP1 onto a square the king cannot use or cannot
// reach at once (bFlag set, and the thread's pendulum-check flag); true rejects the move when such
// a check lands diagonally in front of the pawn's starting square. pIsland null: no map.
[[nodiscard]] bool EvaluatePawnCaptureForPendulum(TChessboard& node, int pf, int pr, int tf, int tr, int nPiece,
                                                  bool& bFlag, const std::array<std::int8_t, 64>* pIsland, int nP1);

// Scores pawn captures (best first: a capture no Black pawn can answer on a file Black cannot
// use), other moves 0, refused moves 127 at the end, and sorts the list.
void ScoreAndSortPawnCaptures(TChessboard& node, TMove* pMoves, int nCount);

// The pushes of the listed pawns (promotions as queen, rook, bishop, knight) that keep the
// shuttling piece without a useful check; pushes without such checks lead. Returns the count.
[[nodiscard]] int GenerateTrackedPawnPushes(TChessboard& node, const TSquareList& pawns, int nPiece, TMove* pMoves,
                                            const std::array<std::int8_t, 64>* pIsland, int nP1);

// The tracked pawns of the node: the stop pawns, followed from the root, still White pawns.
[[nodiscard]] TSquareList CollectTrackedPawns(const TChessboard& node);

// The Black rook, queen or bishop on nSq can give the White king a check next move (a man between
// that Black can take, or a free corner square of the two lines) and is not pinned.
[[nodiscard]] bool CanBlackSliderCheckWhiteKing(const TChessboard& node, int nSq) noexcept;

}  // namespace tarnwick
