// The dynamic guard squares White's scorer may install below the root when the Black king has
// almost no flights: the Black men around the king are kept in place (SH_DONTLETFIGUREUNBLOCK),
// the key square may follow the king, and a White king that can march to the Black king puts the
// subtree into king-march mode. Only a node already searched under an edge, surround or
// save-queen heuristic is touched, so plain passes stay exact chess.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/types.h"

namespace tarnwick {

// Black men other than pawns on the eight squares next to the Black king.
[[nodiscard]] int CountBlackPiecesNextToKing(const TChessboard& node) noexcept;

// The Black men on the eight squares next to the Black king, in square order (room for 8).
int CollectBlackKingAreaMen(const TChessboard& node, std::uint8_t* pSquares) noexcept;

// White can take a Black bishop, rook, queen or knight so that the capturer stands safe and Black
// is in check or faces a mate in one.
[[nodiscard]] bool HasForcingCaptureOfBlackPiece(TChessboard& node);

// Under SH_DONTLETFIGUREUNBLOCK, the guarded square holding the most valuable man (the first on
// ties); 255 when the heuristic is off or nothing is listed.
[[nodiscard]] std::uint8_t FindMostValuableDLFUSquare(const TChessboard& node) noexcept;

struct TDynamicDLFUStep {
    bool m_bDynamicDLFU = false;   // the squares stand
    bool m_bKingMarchMode = false; // the step entered king-march mode
    std::uint8_t m_ucApproachStep = 255;
    bool m_bApplied = false;       // what the byte behind pDynamicDLFUApplied receives
};
[[nodiscard]] TDynamicDLFUStep RunDynamicDLFUStep(TChessboard& node);

}  // namespace tarnwick
