/*
 * Tries moves one or two deep and lets a shallow mate probe judge what they leave. White's holding
 * test plays a piece move and asks the Black reply test about the result, so a single escaping
 * reply discards that move. The mobility count works separately, on a copy with Black to move, and
 * uses mate in one as its yardstick.
 */
#include "engine/heuristics/probes/holding_probes.h"

#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/heuristics/positions/black_to_move_copy.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/shortcuts/reply_probe_driver.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

bool HasBlackReplyEscapingProbeCore(TChessboard& node) {
    // The extra element leaves room for the pass, which is written as a king move from its square
    // to itself.
    TMove aMoves[kMoveListCapacity + 1];
    int n = GenerateAllBlackReplies(node, aMoves);
    if (!node.IsBlackInCheck() && node.OneColorPlayState() != 0)
        aMoves[n++] = MakeMove(node.BlackKingSquare(), node.BlackKingSquare());
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return true;
        if (ReplyMateProbeDeepening(child, 2, 2, true) != PROBE_NO_DEFENCE) return true;
    }
    // This is also reached when Black has no playable reply at all, so mate and stalemate both
    // count as no escape.
    return false;
}

// The square of the key figure the holding probe leaves out: the recorded one while the figure
// still stands there (255 otherwise).
[[nodiscard]] int KeyFigureSquare(const TChessboard& node) noexcept {
    if (!(node.Heur & SH_KEYWHITEFIGURE)) return 255;
    const int k = ThreadState(node).m_cKeyFigureSquare;
    // A recorded value above 63 is no square and must be turned away before it indexes the board.
    if (k > 63) return 255;
    const std::uint8_t c = node.m_board[k];
    return c == WHITE_ROOK || c == WHITE_BISHOP ? k : 255;
}

[[nodiscard]] bool IsWhiteOfficer(std::uint8_t c) noexcept {
    return c == WHITE_BISHOP || c == WHITE_ROOK || c == WHITE_QUEEN || c == WHITE_KNIGHT;
}

}  // namespace

bool HasBlackReplyEscapingProbe(TChessboard& node) {
    if (!(node.Heur & SH_FINDFORCEDMATE)) return HasBlackReplyEscapingProbeCore(node);
    const std::uint32_t uHeur = node.Heur, uParams = node.HeurParams;
    node.Heur &= ~SH_FINDFORCEDMATE;
    // HeurParams is computed from Heur, so it has to be refreshed after the bit is cleared, and
    // both words are put back together.
    node.HeurParams = ComputeHeurParams(node);
    const bool bEscaped = HasBlackReplyEscapingProbeCore(node);
    node.Heur = uHeur;
    node.HeurParams = uParams;
    return bEscaped;
}

int HasWhitePieceMoveHoldingProbe(TChessboard& node) {
    const int nKey = KeyFigureSquare(node);
    TMove aMoves[kMaxMovesPerNode];
    for (int s = 0; s < 64; ++s) {
        // When no figure is to be left out nKey is 255, which no s from 0 to 63 can equal.
        if (s == nKey || !IsWhiteOfficer(node.m_board[s])) continue;
        const std::uint8_t n = GenerateWhiteManMoves(node, s, aMoves);
        for (std::uint8_t i = 0; i < n; ++i) {
            TChessboard& child = PrepareChild(node);
            TMove m = aMoves[i];
            if (MakeWhiteMove(child, m) == 0) continue;
            if (!HasBlackReplyEscapingProbe(child)) return 1;
        }
    }
    return 0;
}

int CountMobileBlackMen(TChessboard& node) {
    TBlackToMove bm(node);
    TChessboard& black = bm.m_node;
    int nMobile = 0;
    TMove aMoves[kMaxMovesPerNode];
    for (int s = 0; s < 64 && nMobile < 2; ++s) {
        const std::uint8_t c = black.m_board[s];
        if (!IsBlackMan(c) || PieceKind(c) == FIG_PAWN) continue;
        // White stood in check from this man, so it counts without a move being tried. The loop
        // bound caps the result at 2, making the possible answers 0, 1 and 2.
        if (s == bm.m_nChecker) {
            ++nMobile;
            continue;
        }
        // The generator fills aMoves first and the filter then compacts the same array, so just
        // the first n entries are valid afterwards.
        const int n = FilterLegalBlackMoves(black, aMoves, GenerateBlackManMoves(black, s, aMoves));
        if (n == 0) continue;
        if (bm.m_nChecker < 64) {
            ++nMobile;
            continue;
        }
        for (int i = 0; i < n; ++i) {
            TChessboard child;
            CopyChild(child, black);
            TMove m = aMoves[i];
            const std::int8_t v = MakeBlackMove(child, m, 1);
            if (v == MAKE_REFUSED) continue;
            if (v == MAKE_HOPELESS || !IsWhiteMateInOne(child)) {
                // One useful move is enough, and the break keeps a man from being counted twice.
                ++nMobile;
                break;
            }
        }
    }
    return nMobile;
}

}  // namespace tarnwick
