/*
 * Plays the line out on child boards: the piece swings to its other square, the White king steps
 * onto nSq, and each move of the piece towards nSq is put to the short continuation test. The
 * early exits carry meaning: true says the shuttle is no obstacle to the step, false says the step
 * fails or too few plies are left to judge it.
 */
#include "engine/heuristics/seasnake/island_king_step.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/black_moves_toward.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/heuristics/seasnake/island_king_square.h"
#include "engine/heuristics/seasnake/sea_snake_state.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

bool IsSeaSnakeKingStepHeld(TChessboard& node, int nSq, const TSeaSnakeState& record) {
    // The swing, the king's step and the piece's answer each take a ply, and the continuation
    // test needs one more.
    if (node.m_pSearchData == nullptr || node.WhiteToMove() || node.m_nMoves < 4) return false;
    const std::uint8_t nPiece = FindSeaSnakePieceSquare(node, record);
    // A result above 63 means the piece was not found, so it has to be ruled out before the board
    // is indexed.
    if (nPiece > 63 || !IsBlackMan(node.m_board[nPiece])) return true;
    int nOther;
    if (nPiece == record.m_FirstSquare) nOther = record.m_SecondSquare;
    else if (nPiece == record.m_SecondSquare) nOther = record.m_FirstSquare;
    else return true;
    if (nOther > 63 || IsBlackMan(node.m_board[nOther])) return true;
    const int nDf = FileOf(nOther) - FileOf(nPiece), nDr = RankOf(nOther) - RankOf(nPiece);
    const bool bLined = nDf == 0 || nDr == 0 || nDf == nDr || nDf == -nDr;
    const bool bApart = std::max(nDf < 0 ? -nDf : nDf, nDr < 0 ? -nDr : nDr) > 1;
    // Neighbouring squares and pairs off a common line have nothing between them to test. From 0
    // to 18 both differences are 2, so square 9 must be empty.
    if (bLined && bApart && !detail::IsBetweenEmpty(node.m_board, nPiece, nOther)) return true;

    TChessboard& swung = PrepareChild(node);
    TMove swing = MakeMove(nPiece, nOther);
    const std::int8_t v = MakeBlackMove(swung, swing, 0);
    if (v == MAKE_HOPELESS) return false;
    if (v == MAKE_REFUSED) return true;
    // Asked after the swing, because the piece may cover nSq from its new square or have uncovered
    // another attacker.
    if (IsAttackedByBlack(swung, FileOf(nSq), RankOf(nSq))) return false;
    TMove aToward[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackMovesTowardSquare(swung, nOther, nSq, aToward);
    if (n == 0) return true;
    TChessboard& stepped = PrepareChild(swung);
    TMove step = MakeMove(swung.WhiteKingSquare(), nSq);
    if (MakeWhiteMove(stepped, step) == 0) return false;
    const TSeaSnakeState none;
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard& answered = PrepareChild(stepped);
        TMove m = aToward[i];
        const std::int8_t w = MakeBlackMove(answered, m, 0);
        if (w == MAKE_REFUSED) continue;
        if (w == MAKE_HOPELESS) return false;
        if (!IsReplyHeldByWhiteMoveShort(answered, ExcludedMove(aToward[i]), nullptr, none)) return false;
    }
    return true;
}

}  // namespace tarnwick
