#include "engine/search/node/black_take_after_white_move.h"

#include <cstring>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/marked_attacker_lists.h"
#include "core/material_gain.h"
#include "core/pins.h"

namespace tarnwick {

namespace {

// Lifts the man on nSq with its counter (a cached White slider or knight square moves up).
void LiftCounted(TChessboard& b, int nSq) noexcept {
    const std::uint8_t c = b.m_board[nSq];
    if (c == EMPTY) return;
    b.UncountPiece(nSq, c);
    b.m_board[nSq] = EMPTY;
}

// White's move on the board alone: the mover and a captured man off, the rook of a castling
// across, an en-passant victim off, the mover (or its promoted kind) on the target.
void PlayWhiteMoveLight(TChessboard& b, const TMove& m) noexcept {
    const int nFrom = m.m_from & 63, nTo = m.m_to & 63;
    std::uint8_t ucMover = b.m_board[nFrom];
    const bool bTargetEmpty = b.m_board[nTo] == EMPTY;
    LiftCounted(b, nFrom);
    LiftCounted(b, nTo);
    if (m.PromotionKind() != 0) ucMover = std::uint8_t(FIG_WHITE | m.PromotionKind());
    if (ucMover == WHITE_KING && Abs(FileOf(nTo) - FileOf(nFrom)) == 2) {
        const bool bShort = FileOf(nTo) == 6;
        const int nRookFrom = bShort ? 7 : 0, nRookTo = bShort ? 5 : 3;
        if (b.m_board[nRookFrom] == WHITE_ROOK) {
            LiftCounted(b, nRookFrom);
            b.PlacePiece(nRookTo, WHITE_ROOK);
        }
    }
    if (ucMover == WHITE_PAWN && bTargetEmpty && FileOf(nTo) != FileOf(nFrom))
        LiftCounted(b, SquareOf(FileOf(nTo), RankOf(nFrom)));
    b.PlacePiece(nTo, ucMover);
}

// The Black check state after White's move: the White men other than the king that attack the
// Black king (a pinned man gives check all the same).
void SetBlackCheckState(TChessboard& b) noexcept {
    std::uint8_t aList[kAttackerListCapacity];
    const std::uint8_t n = ListWhiteAttackersNoKingPinMarked(b, b.m_cBlackKingFile, b.m_cBlackKingRank, aList);
    b.m_cBlackKingCheck = n == 0 ? 255 : n == 1 ? std::uint8_t(aList[0] & ATTACKER_SQUARE_MASK) : CHECK_DOUBLE;
}

}  // namespace

bool CanBlackTakeAfterWhiteMove(TChessboard& node, int s, const TMove& m) {
    TChessboard saved;
    std::memcpy(static_cast<void*>(&saved), &node, sizeof(TChessboard));
    PlayWhiteMoveLight(node, m);
    SetBlackCheckState(node);
    bool bTakes = CanBlackTakeOn(node, s);
    // White's double step onto s: a Black pawn beside it takes en passant unless that exposes the
    // Black king.
    const int nFrom = m.m_from & 63, nTo = m.m_to & 63;
    if (!bTakes && (!node.IsBlackInCheck() || node.m_cBlackKingCheck == s) && nTo == s && node.m_board[s] == WHITE_PAWN && nFrom == s - 16 &&
        RankOf(s) == 3) {
        for (const int pf : {FileOf(s) - 1, FileOf(s) + 1}) {
            if (pf < 0 || pf > 7 || node.m_board[SquareOf(pf, 3)] != BLACK_PAWN) continue;
            const TMove ep = MakeMove(SquareOf(pf, 3), s - 8);
            if (!IsBlackMoveExposingKing(node, &ep)) {
                bTakes = true;
                break;
            }
        }
    }
    std::memcpy(static_cast<void*>(&node), &saved, sizeof(TChessboard));
    return bTakes;
}

}  // namespace tarnwick
