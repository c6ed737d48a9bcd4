/*
 * Walks the rays from a Black queen's square until it finds one from which she would check the
 * White king without uncovering her own. Both public tests share this walk and differ only in the
 * last condition put to such a square: one accepts it outright, the other asks whether White could
 * take there with nSq emptied.
 */
#include "engine/heuristics/positions/black_queen_checks.h"

#include "core/black_moves_toward.h"
#include "core/checking_moves.h"
#include "engine/search/node/node_checks.h"

namespace tarnwick {

namespace {

// The queen's checking squares, walked ray by ray; fnAccept decides a checking square that keeps
// the Black king covered.
template <typename TAccept>
[[nodiscard]] bool AnyQueenCheck(const TChessboard& node, int nSq, TAccept fnAccept) noexcept {
    const int K = node.WhiteKingSquare();
    for (int ndf = -1; ndf <= 1; ++ndf) {
        for (int ndr = -1; ndr <= 1; ++ndr) {
            if (!ndf && !ndr) continue;
            for (int tf = FileOf(nSq) + ndf, tr = RankOf(nSq) + ndr; IsFileRankOnBoard(tf, tr); tf += ndf, tr += ndr) {
                const int T = SquareOf(tf, tr);
                const std::uint8_t c = node.m_board[T];
                if (IsBlackMan(c) || T == K) break;
                if (geom::SharesLine(T, K) && geom::IsClear(node.m_board, T, K) && PinAllowsBlackMove(node, nSq, T) &&
                    fnAccept(T))
                    return true;
                // A White man may be captured, so his square was tested above as a checking
                // square, but she cannot pass him.
                if (c) break;
            }
        }
    }
    return false;
}

}  // namespace

bool BlackQueenHasCheckingMove(const TChessboard& node, int nSq) noexcept {
    return AnyQueenCheck(node, nSq, [](int) { return true; });
}

bool BlackQueenHasSafeCheck(TChessboard& node, int nSq) noexcept {
    return AnyQueenCheck(node, nSq,
                         [&](int T) { return !CanWhiteCaptureWithManRemoved(node, FileOf(T), RankOf(T), nSq); });
}

}  // namespace tarnwick
