// Small alternating searches for a decisive gain of material: can White net a given amount (with
// Black left without pieces, or with a capture or promotion worth more than a pawn on the way)
// whatever Black replies within a few plies? They only guide the scorers of White's moves.
#pragma once

#include <cstdint>

#include "core/chessboard.h"

namespace tarnwick {

// nPlies (at least 1; odd: White moves) alternate; sGained is what White netted so far. A White
// move succeeds when it reaches sTarget net of Black's best immediate answer (a promotion or the
// dearest White man Black can take) and Black keeps no queen, rook, bishop or knight. A Black
// reply the heuristics call hopeless ends the line against White; a mate with no reply is a
// success, a stalemate a failure.
[[nodiscard]] bool CanWhiteStripBlackPieces(TChessboard& node, std::uint8_t nPlies, std::int16_t sTarget,
                                            std::int16_t sGained);

// The same alternation where a White move succeeds when it reaches sTarget net of Black's answer
// and itself wins more than a pawn (after such a move the rest of the line no longer needs one).
// cEdgeLimit of 2 or more: at the last White ply a move also succeeds when the Black king stands
// nearer the edge than the limit, White is not behind, and every Black reply drops a piece; at
// Black plies the king does not step to squares within the limit's ring. A White pawn taken on the
// seventh rank counts 3.
[[nodiscard]] bool CanWhiteWinMaterial(TChessboard& node, std::uint8_t nPlies, std::int16_t sTarget,
                                       std::int16_t sGained, std::int8_t cEdgeLimit);
// CanWhiteWinMaterial without the condition that a succeeding White move itself wins more than a
// pawn.
[[nodiscard]] bool CanWhiteWinMaterialAfterGain(TChessboard& node, std::uint8_t nPlies, std::int16_t sTarget,
                                                std::int16_t sGained, std::int8_t cEdgeLimit);

// Black to move: every Black reply (king moves towards the edge not tried) is made, captures
// nothing, leaves Black a piece and lets White take a Black piece cleanly. True without replies.
[[nodiscard]] bool EveryBlackReplyDropsPiece(TChessboard& node);
// White to move: White can take a Black bishop, rook, queen or knight so that no other White
// piece is left for Black to take (the capturer itself is not asked about).
[[nodiscard]] bool HasCleanWhiteCapture(TChessboard& node);

}  // namespace tarnwick
