#include "engine/heuristics/seasnake/sea_snake_forcing_lists.h"

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/safe_moves.h"
#include "engine/heuristics/probes/detection_material_rules.h"
#include "engine/heuristics/positions/sea_snake_zugzwang.h"
#include "engine/search/shortcuts/quicker_mate_probes.h"

namespace tarnwick {

namespace {

using TMateTest = bool (*)(TChessboard&);

// Whether the Black reply that made grandchild G spoils White's move: G is White to move, prev is
// Black's move before White's (the node's last move).
[[nodiscard]] bool DoesReplySpoil(TChessboard& g, const TMove& reply, const TMove& prev, bool bHavePrev,
                                  TMateTest fnMate) {
    if (bHavePrev && reply.m_from == prev.m_to && reply.m_to == prev.m_from) {
        // The man that just moved goes straight back: harmless unless it repeats a position the
        // stipulation can still see.
        return RepeatsEarlierPosition(g, g.m_nRootMoves);
    }
    bool bTested = !bHavePrev || reply.m_to != prev.m_from || g.m_nMoves <= 1;
    if (!bTested) {
        // Another man returning to the square Black just left: it matters only while Black's
        // pieces still have a move that escapes.
        bTested = (g.Heur & SH_SEASNAKE) != 0 ? HasBlackPieceMoveAvoidingMateInTwo(g) >= 1
                                              : HasBlackPieceMoveAvoidingMateInOne(g);
    }
    return bTested && !fnMate(g);
}

[[nodiscard]] std::uint8_t ListForcingMoves(TChessboard& node, TMove* pOut, TMateTest fnMate) {
    const TMove prev = node.m_lastMove;
    const bool bHavePrev = node.m_pParent != nullptr && !prev.IsPass();
    TMove aWhite[kMaxMovesPerNode];
    const std::uint8_t nWhite = GenerateWhiteMoveList(node, aWhite);
    std::uint8_t nOut = 0;
    for (std::uint8_t i = 0; i < nWhite; ++i) {
        TChessboard child;
        CopyChild(child, node);
        TMove m = aWhite[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        TMove aBlack[kMaxMovesPerNode];
        const std::uint8_t nBlack = GenerateBlackReplyList(child, aBlack);
        bool bSpoiled = false;
        for (std::uint8_t j = 0; j < nBlack && !bSpoiled; ++j) {
            TChessboard g;
            CopyChild(g, child);
            TMove r = aBlack[j];
            const std::int8_t v = MakeBlackMove(g, r, 0);
            if (v == MAKE_REFUSED) continue;
            bSpoiled = v < 0 || DoesReplySpoil(g, r, prev, bHavePrev, fnMate);
        }
        if (!bSpoiled) pOut[nOut++] = m;
    }
    return nOut;
}

[[nodiscard]] bool QuickerMateTest(TChessboard& g) { return LookForQuickerMateAuto(g); }

}  // namespace

std::uint8_t ListWhiteMovesForcingMate(TChessboard& node, TMove* pOut) {
    return ListForcingMoves(node, pOut, &IsMateInTwoCapped);
}

std::uint8_t ListWhiteMovesForcingQuickerMate(TChessboard& node, TMove* pOut) {
    return ListForcingMoves(node, pOut, &QuickerMateTest);
}

}  // namespace tarnwick
