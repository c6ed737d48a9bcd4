/*
 * Decides at a White node whether to freeze the Black men around their king for the subtree, and
 * sets up the flags, squares and parameters that go with it. RunDynamicDLFUStep first passes a
 * long row of gates that leave the node's flags and frozen squares untouched, then switches the
 * mode on and tests for a march of the White king. That test either adds the march mode, keeps the
 * plain freeze, or has WithdrawDLFU take the freeze back. The state is split between the node and
 * the thread data, so both must be changed together.
 */
#include "engine/ordering/white_scorer/white_scorer_dynamic_dlfu.h"

#include <algorithm>
#include <cstdlib>

#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/predicates.h"
#include "engine/ordering/white_scorer/white_scorer_force_return.h"
#include "engine/search/node/capture_tests.h"
#include "engine/search/modes/dlfu_squares.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/modes/node_dlfu.h"
#include "engine/heuristics/positions/white_king_march.h"
#include "engine/ordering/heuristic_questions.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsBlackPiece(std::uint8_t c) noexcept {
    return c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT;
}

// Visits the on-board neighbours in ascending square order, from the rank below the king upwards.
template <typename F>
void ForEachKingNeighbour(const TChessboard& node, F&& f) {
    const int bf = node.m_cBlackKingFile, br = node.m_cBlackKingRank;
    for (int dr = -1; dr <= 1; ++dr)
        for (int df = -1; df <= 1; ++df) {
            if (!df && !dr) continue;
            const int nf = bf + df, nr = br + dr;
            if (nf >= 0 && nf < 8 && nr >= 0 && nr < 8) f(nf + 8 * nr);
        }
}

// The outermost call of White's scorer on the thread, outside a quicker-mate probe.
[[nodiscard]] bool IsOutermostScorer(const TSearchStatePlain& td) noexcept {
    // The nesting count must already include the running call, so 1 means that no other scorer
    // call encloses it.
    return td.m_nWhiteScorerNesting == 1 && td.m_nQuickerMateNesting == 0;
}

// Clears the node's and the thread's copies of the squares, with 255 as the empty entry.
// SH_KEYSQUARE goes just when this step set it, so a flag inherited from earlier survives.
// HeurParams is computed last because it has to reflect the restored flags.
void WithdrawDLFU(TChessboard& node, bool bKeySquareSetHere) {
    TSearchStatePlain& td = ThreadState(node);
    node.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
    if (bKeySquareSetHere) node.Heur &= ~SH_KEYSQUARE;
    td.m_bDLFUFromScorer = 0;
    td.m_DLFU.m_ucCount = 0;
    td.m_DLFU.m_aucSquares.fill(255);
    for (std::uint8_t& s : node.DLFUSquares) s = 255;
    node.HeurParams = ComputeHeurParams(node);
}

}  // namespace

int CountBlackPiecesNextToKing(const TChessboard& node) noexcept {
    int n = 0;
    ForEachKingNeighbour(node, [&](int s) {
        const std::uint8_t c = node.m_board[s];
        if (IsBlackMan(c) && PieceKind(c) != FIG_PAWN) ++n;
    });
    return n;
}

// pSquares needs room for eight entries, one per neighbour; entries past the returned count are
// not written. RunDynamicDLFUStep relies on the ascending order when it reads the first entry.
int CollectBlackKingAreaMen(const TChessboard& node, std::uint8_t* pSquares) noexcept {
    int n = 0;
    ForEachKingNeighbour(node, [&](int s) {
        if (IsBlackMan(node.m_board[s]) && n < 8) pSquares[n++] = std::uint8_t(s);
    });
    std::sort(pSquares, pSquares + n);
    return n;
}

// A capture qualifies when it takes a piece rather than a pawn, is legal, leaves the capturing man
// safe, and either gives check or threatens mate in one if Black passes. The child slot is
// overwritten on the way.
bool HasForcingCaptureOfBlackPiece(TChessboard& node) {
    if (!node.m_pSearchData) return false;
    TMove aMoves[kMoveListCapacity];
    const int n = GenerateWhiteMoveList(node, aMoves);
    for (int i = 0; i < n; ++i) {
        if (!IsBlackPiece(node.m_board[aMoves[i].m_to & 63])) continue;
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        if (!IsMovedManSafe(child, m.m_to & 63)) continue;
        if (child.IsBlackInCheck() || PassAndTestMateInOne(child)) return true;
    }
    return false;
}

std::uint8_t FindMostValuableDLFUSquare(const TChessboard& node) noexcept {
    if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK) || !node.m_pSearchData) return 255;
    const int nCount = std::min<int>(ThreadState(node).m_DLFU.m_ucCount, 8);
    std::uint8_t ucBest = 255;
    int nBest = -1;
    for (int i = 0; i < nCount; ++i) {
        const std::uint8_t s = node.DLFUSquares[i];
        // Bit 0x80 marks an entry to pass over, which includes the empty value 255. Among men of
        // equal value the first listed one wins, because the comparison below is strict.
        if (s & 0x80) continue;
        const int v = PieceValue(node.m_board[s & 63]);
        if (v > nBest) { nBest = v; ucBest = s; }
    }
    return ucBest;
}

TDynamicDLFUStep RunDynamicDLFUStep(TChessboard& node) {
    TDynamicDLFUStep step;
    if (!node.m_pSearchData || !(node.m_usNodeFlags & 0x4) || node.m_ucSearchType != 1) return step;
    TSearchStatePlain& td = ThreadState(node);
    if ((node.Heur & SH_DONTLETFIGUREUNBLOCK) || !td.m_bDLFUDynamic) return step;
    if (!(node.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_SAVEQUEENROOK | SH_ASSERTBLACKKINGSURROUNDED)))
        return step;
    if (node.m_nWhiteQueens + node.m_nWhiteRooks > 2) return step;
    const int nWhite = 9 * node.m_nWhiteQueens + 5 * node.m_nWhiteRooks + 3 * (node.m_nWhiteBishops + node.m_nWhiteKnights) +
                       node.m_nWhitePawns;
    const int nBlack = 9 * node.m_nBlackQueens + 5 * node.m_nBlackRooks + 3 * (node.m_nBlackBishops + node.m_nBlackKnights) +
                       node.m_nBlackPawns;
    // Without a queen Black must be strictly ahead in material. White's rook and two pawns make 7,
    // so a Black rook and knight (8) go on, while a rook and two pawns (7) stop here.
    if (!node.m_nBlackQueens && nBlack <= nWhite) return step;
    if (node.IsSearchRoot() || !node.m_pParent || node.IsWhiteInCheck()) return step;
    if (!IsOutermostScorer(td)) return step;
    const TChessboard* pRoot = td.m_pRootNode;
    // The step is meant for positions where the Black king has left its root square.
    if (pRoot && pRoot->BlackKingSquare() == node.BlackKingSquare()) return step;
    if (!IsAttackedByBlackExceptKing(node, node.m_cBlackKingFile, node.m_cBlackKingRank)) return step;
    if (!(CountBlackPiecesNextToKing(node) > CountBlackPiecesNextToKing(*node.m_pParent) ||
          CanWhiteKingMarchToBlackKing(node, false)))
        return step;
    const int nKing = node.BlackKingSquare();
    // The king is lifted so that lines running through its square reach the squares behind it,
    // which it could not really flee to. It must be back before the capture test, which makes
    // moves from this board.
    node.m_board[nKing] = EMPTY;
    const int nFlights = CountBlackKingFlightSquares(node);
    node.m_board[nKing] = BLACK_KING;
    if (nFlights > 1 || HasForcingCaptureOfBlackPiece(node)) return step;
    std::uint8_t aArea[8];
    const int nArea = CollectBlackKingAreaMen(node, aArea);
    if (nArea <= 0) return step;
    // Just the lowest-numbered neighbour is tested for a queen; otherwise at least two men must
    // stand there and HasListedBlackRookMover must accept them.
    if (!(node.m_board[aArea[0]] == BLACK_QUEEN || (nArea >= 2 && HasListedBlackRookMover(node.m_board, nArea, aArea))))
        return step;

    // The Black king's neighbours are frozen for the subtree.
    SetDLFUSquares(node, nArea, aArea);
    node.HeurParams = ComputeHeurParams(node);
    step.m_bDynamicDLFU = true;
    td.m_bDLFUFromScorer = 1;
    bool bKeySquareSetHere = false;
    // If Black has just moved the king and the most valuable frozen man covers its square, that
    // square becomes the key square. Without White knights the freeze is then narrowed to that one
    // man. HeurParams is computed again because the flags have changed.
    if (node.m_board[node.m_lastMove.m_to & 63] == BLACK_KING && !(node.Heur & SH_KEYSQUARE)) {
        const std::uint8_t s = FindMostValuableDLFUSquare(node);
        if (s != 255 && PieceAttacksSquare(node, nKing, s & 63)) {
            node.Heur |= SH_KEYSQUARE;
            td.m_cKeySquare = std::int8_t(nKing);
            if (!node.m_nWhiteKnights) KeepOnlyDLFUSquare(node, s);
            node.HeurParams = ComputeHeurParams(node);
            bKeySquareSetHere = true;
        }
    }
    if (CanWhiteKingMarchToBlackKing(node, true)) {
        node.m_usNodeFlags |= NODE_FLAG_WHITE_KING_MARCH;
        step.m_bKingMarchMode = true;
        ComputeKingMarchAvoidSquares(node);
        step.m_ucApproachStep = OrderingWhiteKingApproachStep(node);
        step.m_bApplied = true;
        return step;
    }
    // A line found here cancels everything set since the gates, and m_bApplied stays false, so the
    // caller sees a step that was not applied.
    if (FindWhiteKingMarchLine(node, 1)) {
        WithdrawDLFU(node, bKeySquareSetHere);
        step.m_bDynamicDLFU = false;
        return step;
    }
    step.m_bApplied = true;
    return step;
}

}  // namespace tarnwick
