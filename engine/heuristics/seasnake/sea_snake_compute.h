// Does a position have the sea-snake structure? Exactly one Black bishop, rook or queen that can
// only swing between two squares, every other Black man frozen (each of its moves loses by force)
// or stopped, and White free to lose a tempo with its king. The computation fills the record and
// the lists the detection keeps beside it.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"
#include "engine/heuristics/probes/frozen_man_probe.h"
#include "engine/state/sea_snake_record.h"

namespace tarnwick {

// The lists the computation adds to (add: append unless present); the caller owns them.
struct TSeaSnakeLists {
    TSquareList64 m_frozenPieces;   // Black officers every move of which is refuted
    TFrozenManLists m_refutations;  // White guards, mate-by-capture and pawn-push mate squares, worst kind
    TSquareList m_watchers;         // White men that keep a Black piece off a square
    TSquareList m_stopPawns;        // White pawns that stop Black pawns
    TSquareList m_frozenMobile;     // frozen Black men that could still move (stored mode: misfits too)
};

// The record of the pattern, its first square 255 when there is none. Black to move: examined
// after a Black pass (nothing when the Black king is in check). bUseStored: start from the
// thread's stored record and only sort the Black men that do not fit into the lists. The node is
// left as it was found.
[[nodiscard]] TSeaSnakeState ComputeSeaSnakeState(TChessboard& node, TSeaSnakeLists& lists, bool bUseStored = false,
                                                  bool bAfterPass = false);

// The Black officer on nSq has a first step onto an empty square or a White man.
[[nodiscard]] bool CanBlackPieceStep(const TChessboard& node, int nSq) noexcept;

// A White pawn on the seventh rank beside a Black bishop on the seventh or eighth rank (or below
// it on the eighth), on the other colour, its square in front empty or the bishop's, no Black man
// on the eighth-rank squares diagonally in front: its square, 0 when none.
[[nodiscard]] std::uint8_t FindWhitePawnBesideBlackBishop(const TChessboard& node, int nBishop) noexcept;

}  // namespace tarnwick
