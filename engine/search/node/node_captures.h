// White's capture generators: the captures one White man can make at a node, for the threat
// ratings, the forcing lines and the short forced-mate searches.
//
// The lists are pseudo-legal: neither pins nor the safety of White's own king are tested (the
// make-move refuses what is illegal), except for pawns while White is in check, whose captures
// are then the check answers only. A capture is a move onto a Black man, for a slider the first
// man on its ray; the Black king counts like any other Black man. The ORDER of each list is part
// of the contract (the searches try captures in list order):
//   rook rays up, down, right, left; bishop rays +9, +7, -7, -9; a queen's rook-wise captures
//   before its bishop-wise ones; knight jumps (-1,-2) (-1,+2) (-2,-1) (-2,+1) (+1,-2) (+1,+2)
//   (+2,-1) (+2,+1); pawns left before right, each capture (four promotions Q R B N from the
//   seventh rank) before the en passant on that side; king steps in the generator's order.
//
// The score byte of a written move is left as the caller's array had it. Room: 8 moves per man.
#pragma once

#include <cstdint>

#include "core/chessboard.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/types.h"

namespace tarnwick {

inline constexpr int kMaxCapturesPerMan = 8;

// Dispatches on the man on nSq; 0 for anything but a White man.
std::uint8_t GenerateWhitePieceCaptures(const TChessboard& b, int nSq, TMove* pOut) noexcept;

std::uint8_t GenerateWhitePawnCaptures(const TChessboard& b, int f, int r, TMove* pOut) noexcept;
// The pawn's captures that answer a check: none in double check; the capture of a checker one rank
// up on a neighbouring file unless the pawn is pinned off that line; en passant against a checking
// pawn that has just double-stepped (never while the White king stands on the fifth rank).
std::uint8_t GenerateWhitePawnCapturesInCheck(const TChessboard& b, int f, int r, TMove* pOut) noexcept;
std::uint8_t GenerateWhiteRookCaptures(const TChessboard& b, int nSq, TMove* pOut) noexcept;
std::uint8_t GenerateWhiteBishopCaptures(const TChessboard& b, int nSq, TMove* pOut) noexcept;
std::uint8_t GenerateWhiteKnightCaptures(const TChessboard& b, int f, int r, TMove* pOut) noexcept;
// The White king's steps onto Black men (target safety not tested).
std::uint8_t GenerateWhiteKingCaptures(const TChessboard& b, int f, int r, TMove* pOut) noexcept;

// Some White man captures on nTarget legally and fnAccept(child) holds for the position after it.
// Men in square order, each man's captures in list order; the first accepted capture ends the search.
template <class F>
bool AnyWhiteCaptureOnto(TChessboard& node, int nTarget, F&& fnAccept) {
    TMove aCaptures[kMaxCapturesPerMan];
    TChessboard child;
    for (int s = 0; s < 64; ++s) {
        if (!IsWhiteMan(node.m_board[s])) continue;
        const std::uint8_t n = GenerateWhitePieceCaptures(node, s, aCaptures);
        for (std::uint8_t i = 0; i < n; ++i) {
            if (aCaptures[i].m_to != nTarget) continue;
            CopyChild(child, node);
            TMove m = aCaptures[i];
            if (MakeWhiteMove(child, m) && fnAccept(child)) return true;
        }
    }
    return false;
}

}  // namespace tarnwick
