/*
 * Decides from the board alone whether a move spoils the confinement of the guarded Black figures.
 * The thread state holds their home squares and the m_bEff mode, the node's DLFUSquares where they
 * stand now, and both lists share one index. The unblocking test follows a figure's line outward
 * from its present square. When that walk gets no farther than one king step from home, the escape
 * test looks for a turn from there.
 */
#include "engine/search/node/guarded_figure_tests.h"

#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/pins.h"
#include "core/types.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {
namespace {

[[nodiscard]] bool IsFreeOfBlack(const TChessboard& node, int f, int r) noexcept {
    return IsFileRankOnBoard(f, r) && !IsBlackMan(node.m_board[SquareOf(f, r)]);
}

// One vacated square d for the guarded figure on nSq (home nHome).
[[nodiscard]] bool CanLeaveThrough(const TChessboard& node, int nSq, int nHome, int d, bool bHomeMode) noexcept {
    if (d == nSq || d >= 64) return false;
    const std::uint8_t c = node.m_board[nSq];
    const int nFd = FileOf(d) - FileOf(nSq), nRd = RankOf(d) - RankOf(nSq);
    if (c == BLACK_KNIGHT) return Abs(nFd * nRd) == 2 && !IsBlackManPinned(node, FileOf(nSq), RankOf(nSq));
    if (!IsBlackMan(c)) return false;
    const bool bStraight = nFd == 0 || nRd == 0, bDiagonal = Abs(nFd) == Abs(nRd);
    if (!((bStraight && (c & FIG_ROOK)) || (bDiagonal && (c & FIG_BISHOP)))) return false;
    const int df = (nFd > 0) - (nFd < 0), dr = (nRd > 0) - (nRd < 0);
    // One step towards d stands for the whole line, because farther squares in the same direction
    // give the same answer about a pin.
    if (BreaksBlackPin(node, nSq, nSq + df + 8 * dr)) return false;
    // Outside home mode nStep keeps a reachable square next to home from which a turn can be
    // tested. Take a rook at home on a1 (0) with a2 vacated: square 8 is at distance 1 and sets
    // nStep, then square 16 at distance 2 gives true. With a Black man on a3 the walk ends and the
    // turn is tested from 8.
    int nStep = -1;
    for (int g = FileOf(nSq) + df, q = RankOf(nSq) + dr; IsFileRankOnBoard(g, q); g += df, q += dr) {
        const int s = SquareOf(g, q);
        if (IsBlackMan(node.m_board[s])) break;
        if (bHomeMode) return true;
        const int nDist = KingDistance(s, nHome);
        if (nDist > 1) return true;
        if (nDist == 1) nStep = s;
        if (IsWhiteMan(node.m_board[s])) break;
    }
    return nStep >= 0 && CanGuardedFigureEscapeFrom(node, nHome, nStep, c, df, dr);
}

}  // namespace

bool IsLastMoveOnDLFUSquare(const TChessboard& node) noexcept {
    if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK)) return false;
    const int nCount = ThreadState(node).m_DLFU.m_ucCount;
    // Slots of 128 and above become negative as int8 and are skipped, 255 among them.
    for (int i = 0; i < nCount && i < 8; ++i)
        if (std::int8_t(node.DLFUSquares[i]) >= 0 && node.DLFUSquares[i] == node.m_lastMove.m_to) return true;
    return false;
}

bool DidLastMoveUnblockFigure(const TChessboard& node, int i, int n) noexcept {
    const int x = node.DLFUSquares[i];
    if (x == 255) return false;
    const TDLFUList& dlfu = ThreadState(node).m_DLFU;
    const bool bHomeMode = dlfu.m_bEff == 0;
    const int nHome = dlfu.m_aucSquares[std::size_t(i)], nOtherHome = dlfu.m_aucSquares[std::size_t(n)];
    const int d = node.m_lastMove.m_from;
    if (CanLeaveThrough(node, x, nHome, d, bHomeMode)) return true;
    // The second try is pointless when the other home is the square just tested, is where the
    // figure itself stands, or is not a board square.
    if (d == nOtherHome || x == d || nOtherHome == x || nOtherHome >= 64) return false;
    return CanLeaveThrough(node, x, nHome, nOtherHome, bHomeMode);
}

bool CanGuardedFigureEscapeFrom(const TChessboard& node, int nHome, int nStep, std::uint8_t ucCode, int nDf,
                                int nDr) noexcept {
    const int f = FileOf(nStep), r = RankOf(nStep);
    switch (ucCode) {
    case BLACK_BISHOP:
        return IsFreeOfBlack(node, f - nDf, r + nDr) || IsFreeOfBlack(node, f + nDf, r - nDr);
    case BLACK_ROOK:
        if (nDr != 0) return IsFreeOfBlack(node, f - 1, r) || IsFreeOfBlack(node, f + 1, r);
        return IsFreeOfBlack(node, f, r - 1) || IsFreeOfBlack(node, f, r + 1);
    case BLACK_QUEEN:
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if ((df == 0 && dr == 0) || !IsFileRankOnBoard(f + df, r + dr)) continue;
                const int s = SquareOf(f + df, r + dr);
                if (!IsBlackMan(node.m_board[s])) {
                    // A free neighbour that still touches the home square is no escape for the
                    // queen.
                    if (KingDistance(s, nHome) > 1) return true;
                } else if (IsFreeOfBlack(node, f + 2 * df, r + 2 * dr)) {
                    return true;
                }
            }
        return false;
    default:
        return false;
    }
}

}  // namespace tarnwick
