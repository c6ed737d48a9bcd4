/*
 * Runs heuristic tests on a node and maintains the guard list that belongs to
 * SH_DONTLETFIGUREUNBLOCK. The first three functions answer whether a pattern holds, the rest add
 * or remove list entries. The list lives both in the thread's m_DLFU record and in
 * node.DLFUSquares, so the two have to agree. The functions that remove entries clear the
 * heuristic flag when the list runs empty and then recompute HeurParams.
 */
#include "engine/heuristics/detection_probes.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/pins.h"
#include "core/safe_moves.h"
#include "engine/heuristics/black_escapes.h"
#include "core/heuristic_flags.h"
#include "core/position_tests.h"
#include "engine/search/dlfu_squares.h"
#include "engine/search/heur_params.h"
#include "engine/search/node_checks.h"
#include "engine/search/plain_mate_check.h"
#include "engine/search/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

bool IsMateWithoutPromotingBlackPawn(TChessboard& node) {
    if (node.m_nMoves <= 13) return false;
    int p = 0;
    while (p < 64 && node.m_board[p] != BLACK_PAWN) ++p;
    // The scan goes up from a1, so p is the lowest Black pawn. Rank index 1 covers squares 8 to
    // 15, which is why the loop below can stop at 15 when it looks for a second pawn there.
    if (p == 64 || RankOf(p) != 1 || KingDistance(p, node.BlackKingSquare()) <= 2) return false;
    for (int s = p + 1; s < 16; ++s)
        if (node.m_board[s] == BLACK_PAWN) return false;
    // The test runs on a copy: the node keeps its pawn, counters and flags.
    TChessboard copy = node;
    copy.m_board[p] = EMPTY;
    // Only m_board was edited, so the copy is brought up to date from it before the check and mate
    // tests read it.
    if (!copy.UpdateFromBoard(false) || copy.IsBlackInCheck()) return false;
    return PlainMateCheck(copy);
}

bool AreBlackPawnPushesCoveredByBishops(TChessboard& node) {
    if (node.m_nMoves < 16 || node.m_nWhiteBishops == 0 || node.m_nBlackPawns < 3) return false;
    if (HasBlackManSafeMove(node)) return false;
    const int K = node.BlackKingSquare();
    // Pinned to the king on a rank or a diagonal (a pin on its own file leaves its push).
    auto pinnedOffFile = [&](int s) { return FileOf(s) != FileOf(K) && IsPinnedToBlackKing(node, FileOf(s), RankOf(s)); };
    int nCovered = 0;
    // Starting at 8 keeps s - 8 and the rank below on the board.
    for (int s = 8; s < 64; ++s) {
        if (node.m_board[s] != BLACK_PAWN) continue;
        const int f = FileOf(s), r = RankOf(s);
        // A single White man on a capture square ends the whole test, even when the pawn is
        // blocked or pinned.
        for (const int df : {-1, 1})
            if (f + df >= 0 && f + df <= 7 && IsWhiteMan(node.m_board[SquareOf(f + df, r - 1)])) return false;
        const int below = s - 8;
        // A blocked or pinned pawn has no push to cover, so it is passed over without being
        // counted.
        if (node.m_board[below] != EMPTY || pinnedOffFile(s)) continue;
        bool bFree = false;
        // A Black pawn beside this one guards the square below it: with pawns on c5 and d5, a
        // capture on c4 can be answered from d5. A neighbour pinned off the king's file does not
        // count.
        for (const int df : {-1, 1})
            if (f + df >= 0 && f + df <= 7 && node.m_board[SquareOf(f + df, r)] == BLACK_PAWN && !pinnedOffFile(SquareOf(f + df, r)))
                bFree = true;
        // The pawn is taken off s for this test because it will have left that square when Black
        // recaptures.
        if (!bFree) bFree = CanBlackCaptureWithManRemoved(node, FileOf(below), RankOf(below), s);
        if (!bFree) {
            std::uint8_t aList[kAttackerListCapacity];
            const std::uint8_t n = ListWhiteAttackersNoKing(node, FileOf(below), RankOf(below), aList);
            bool bBishop = false;
            for (std::uint8_t i = 0; i < n; ++i) bBishop |= node.m_board[aList[i] & ATTACKER_SQUARE_MASK] == WHITE_BISHOP;
            bFree = !bBishop;
        }
        if (bFree) return false;
        ++nCovered;
    }
    return nCovered > 2;
}

bool FindCapturableSoleGuard(TChessboard& node, TSquareList& list) noexcept {
    static constexpr int kOrder[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    const int K = node.BlackKingSquare();
    const std::uint16_t nPlies = node.m_pProblem ? std::uint16_t(node.m_pProblem->m_nSearchPlies) : node.m_nRootMoves;
    // The first square that qualifies wins. The round starts at the lower file and rank, and the
    // caller's list is left untouched until a guard is found.
    for (const auto& d : kOrder) {
        const int f = FileOf(K) + d[0], r = RankOf(K) + d[1];
        if (f < 0 || f > 7 || r < 0 || r > 7) continue;
        std::uint8_t aWhite[kAttackerListCapacity];
        if (ListWhiteAttackersXray(node, f, r, aWhite) != 1) continue;
        const int s = aWhite[0] & ATTACKER_SQUARE_MASK;
        std::uint8_t aBlack[kAttackerListCapacity];
        const std::uint8_t nBlack = ListBlackAttackersXray(node, FileOf(s), RankOf(s), aBlack);
        int nPlain = 0;
        // Entries of 64 and above carry bits beyond the square number and are not counted as plain
        // attackers.
        for (std::uint8_t i = 0; i < nBlack; ++i) nPlain += aBlack[i] < 64;
        const bool bNext = KingDistance(s, K) == 1;
        const bool bDefended = IsAttackedByWhite(node, FileOf(s), RankOf(s));
        // An undefended guard next to the king can be taken by the king itself. A defended one
        // there needs more than one plain attacker, and one farther away needs at least one.
        const bool bWinnable = (bNext && !bDefended) || (bNext && bDefended && nPlain > 1) || (!bNext && nPlain >= 1);
        if (!bWinnable) continue;
        // A queen that has a safe move can leave, so she is not treated as winnable.
        if (node.m_board[s] == WHITE_QUEEN && HasSafeMove2(node, s, nPlies)) continue;
        list.Clear();
        list.Add(std::uint8_t(s));
        return true;
    }
    return false;
}

int PruneDLFUSquaresByProbe(TChessboard& node, int nIndex) {
    if (!node.m_pSearchData) return 0;
    TSearchStatePlain& td = ThreadState(node);
    std::uint32_t uProbe = SH_DONTLETFIGUREUNBLOCK;
    if (BlackMaterial(node) > 2 * WhiteMaterial(node) && (node.Heur & SH_KEEPKINGONTHEEDGE) && td.m_bStrictKingOnEdge &&
        WhiteOfficers(node) <= 2 && node.m_nWhiteQueens + node.m_nWhiteRooks == 0)
        uProbe |= SH_KEEPKINGONTHEEDGE;
    if (td.m_DLFU.m_ucCount == 0) return 0;
    int nRemoved = 0;
    unsigned i = nIndex == 255 ? 0u : unsigned(nIndex);
    while (i < td.m_DLFU.m_ucCount) {
        if (ProbeWithHeuristics(node, uProbe)) {
            if (nIndex != 255) break;
            ++i;
            continue;
        }
        RemoveDLFUSquare(node, i);
        // The count read after the removal is the index of the slot set free: from three entries
        // it is 2. That slot gets 255 in all three arrays. The index i stays, since the loop moves
        // on only past an entry that is kept.
        const unsigned nFreed = td.m_DLFU.m_ucCount;
        td.m_DLFU.m_aucSquares[nFreed] = 255;
        td.m_DLFU.m_aucOrigins[nFreed] = 255;
        node.DLFUSquares[nFreed] = 255;
        ++nRemoved;
        if (td.m_DLFU.m_ucCount == 0) node.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
        if (nIndex != 255) break;
    }
    node.HeurParams = ComputeHeurParams(node);
    return nRemoved;
}

int AddBlackPiecesToDLFU(TChessboard& node) {
    int nAdded = 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        // AddDLFUSquare answers 255 when it does not take the square, so such squares are left out
        // of the count.
        if ((c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT) && AddDLFUSquare(node, s) != 255)
            ++nAdded;
    }
    return nAdded;
}

int AddBlackPawnsToDLFU(TChessboard& node) {
    int nAdded = 0;
    for (int s = 0; s < 64; ++s)
        if (node.m_board[s] == BLACK_PAWN && AddDLFUSquare(node, s) != 255) ++nAdded;
    return nAdded;
}

void RemoveSeaSnakeSquaresFromDLFU(TChessboard& node, const std::uint8_t* pSquares) {
    if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK) || !node.m_pSearchData) return;
    TSearchStatePlain& td = ThreadState(node);
    std::uint8_t aPair[2];
    if (pSquares) {
        aPair[0] = pSquares[0];
        aPair[1] = pSquares[1];
    } else if (node.Heur & SH_SEASNAKE) {
        aPair[0] = td.m_SeaSnake.m_SecondSquare;
        aPair[1] = td.m_SeaSnake.m_FirstSquare;
    } else {
        // With no pair to remove, the list, the flag and HeurParams stay as they are.
        return;
    }
    // After a removal the same index is read again, so an entry that moved into it is not skipped.
    for (unsigned i = 0; i < td.m_DLFU.m_ucCount;) {
        const std::uint8_t s = std::uint8_t(node.DLFUSquares[i]);
        if (s == aPair[0] || s == aPair[1]) RemoveDLFUSquare(node, i);
        else ++i;
    }
    if (td.m_DLFU.m_ucCount == 0) node.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
    node.HeurParams = ComputeHeurParams(node);
}

}  // namespace tarnwick
