/*
 * Scores White's pressure on the Black king as one signed sum. The safe checks come first, then
 * each square within two steps adds White's attackers and subtracts Black's defenders, with finer
 * weights on the squares next to the king. Counting checks needs White to move, so with Black to
 * move the count is taken in a pass position built in the node stack. King moves among the checks
 * go through the unmasking test, castling excepted.
 */
#include "engine/heuristics/positions/king_zone_pressure.h"

#include "core/attackers.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/types.h"
#include "engine/search/node/node_checks.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

bool KingStepUnmasksSlider(const TChessboard& b, int nFrom, int nTo) noexcept {
    const int nKing = b.BlackKingSquare();
    const int df = FileOf(nFrom) - FileOf(nKing), dr = RankOf(nFrom) - RankOf(nKing);
    if (df == 0 && dr == 0) return false;
    if (df != 0 && dr != 0 && Abs(df) != Abs(dr)) return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    // The alignment tests above guarantee that this walk meets nFrom, which is its only end apart
    // from a man in between.
    for (int f = FileOf(nKing) + sf, r = RankOf(nKing) + sr; SquareOf(f, r) != nFrom; f += sf, r += sr)
        if (b.m_board[SquareOf(f, r)] != EMPTY) return false;
    // The step stays on the line when its offset is a multiple of the direction.
    const int tf = FileOf(nTo) - FileOf(nFrom), tr = RankOf(nTo) - RankOf(nFrom);
    // With the Black king on e8 and White's on e5 the direction is (0,-1). A step to e4 gives 0 =
    // 0 and stays on the line; a step to d5 gives 1 against 0 and leaves it.
    if (tf * sr == tr * sf) return false;
    const bool bDiagonal = sf != 0 && sr != 0;
    for (int f = FileOf(nFrom) + sf, r = RankOf(nFrom) + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr) {
        const std::uint8_t c = b.m_board[SquareOf(f, r)];
        if (c == EMPTY) continue;
        // The bit test can let through more than one kind, so knight, king and pawn are then ruled
        // out by their full kind.
        return IsWhiteMan(c) && (c & (bDiagonal ? FIG_BISHOP : FIG_ROOK)) != 0 && PieceKind(c) != FIG_KNIGHT &&
               PieceKind(c) != FIG_KING && PieceKind(c) != FIG_PAWN;
    }
    return false;
}

int CountSafeWhiteChecks(TChessboard& node) {
    if (!node.WhiteToMove()) {
        if (node.IsBlackInCheck()) return 0;
        TChessboard& pass = node.m_pSearchData->StackNode(node.m_nMoves);
        pass = node;
        pass.m_pParent = &node;
        const int nKing = node.BlackKingSquare();
        pass.m_lastMove = MakeMove(nKing, nKing);
        // One move less turns the side to move, so the call below counts directly and does not
        // pass again.
        pass.m_nMoves = std::uint16_t(node.m_nMoves - 1);
        ThreadState(node).m_ashRepetitionPly[pass.m_nMoves] = 0;
        return CountSafeWhiteChecks(pass);
    }
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t nChecks = FilterLegalWhiteMoves(node, aChecks, GenerateWhiteCheckingMoves(node, aChecks));
    int nSafe = 0;
    for (int i = 0; i < nChecks; ++i) {
        const TMove& m = aChecks[i];
        const int nFrom = m.m_from, nTo = m.m_to;
        if (node.m_board[nFrom] == WHITE_KING) {
            // Castling to the g-file puts the rook on file 5, to the c-file on file 3; that
            // square, not the king's, must be beyond Black's reach.
            if (Abs(FileOf(nTo) - FileOf(nFrom)) == 2) {
                // Castling: the rook gives the check.
                if (!CanBlackCaptureWithManRemoved(node, FileOf(nTo) == 6 ? 5 : 3, RankOf(nTo), nFrom)) ++nSafe;
                continue;
            }
            // A king gives no check itself, so its step counts only when it opens a line.
            if (!KingStepUnmasksSlider(node, nFrom, nTo)) continue;
        }
        if (!CanBlackCaptureWithManRemoved(node, FileOf(nTo), RankOf(nTo), nFrom)) ++nSafe;
    }
    return nSafe;
}

std::int16_t KingZonePressure(TChessboard& node) {
    int nSum = CountSafeWhiteChecks(node);
    const int kf = node.m_cBlackKingFile, kr = node.m_cBlackKingRank;
    std::uint8_t aWhite[kAttackerListCapacity], aBlack[kAttackerListCapacity];
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int f = kf + df, r = kr + dr;
            if (f < 0 || f > 7 || r < 0 || r > 7) continue;
            if (Abs(df) == 2 || Abs(dr) == 2) {
                nSum += ListWhiteAttackers(node, f, r, aWhite);
                nSum -= ListBlackAttackersNoKing(node, f, r, aBlack);
                continue;
            }
            const int nWhite = ListWhiteAttackersXray(node, f, r, aWhite);
            const int nBlack = ListBlackAttackersNoKingXray(node, f, r, aBlack);
            for (int i = 0; i < nWhite; ++i) {
                // The mark is tested before the entry is used as a square, since a marked entry is
                // no valid board index.
                if (aWhite[i] >= ATTACKER_PINNED)
                    nSum += 1;
                else
                    nSum += node.m_board[aWhite[i]] == WHITE_QUEEN ? 3 : 2;
            }
            // A Black man attacked by an unmarked queen and rook with no defender brings 3 + 2 + 1
            // = 6; with one unmarked defender it brings 3 + 2 - 2 = 3.
            if (IsBlackMan(node.m_board[SquareOf(f, r)]) && nWhite > 1 && nBlack == 0) nSum += 1;
            for (int i = 0; i < nBlack; ++i) nSum -= aBlack[i] >= ATTACKER_PINNED ? 1 : 2;
        }
    return std::int16_t(nSum);
}

}  // namespace tarnwick
