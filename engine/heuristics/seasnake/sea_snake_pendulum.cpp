/*
 * Generates White moves aimed at the shuttling Black piece in three independent ways: captures
 * picked by the capturer's role, the retreat of a piece that has just taken with check, and
 * captures confirmed by trying the Black replies. Both capture generators list the legal moves
 * onto one square and pass on those that meet their test. The retreat generator reads the last two
 * moves from the parent chain instead, so it depends on the parent links and last moves being
 * filled in.
 */
#include "engine/heuristics/seasnake/sea_snake_pendulum.h"

#include <array>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/pins.h"
#include "core/movegen.h"
#include "engine/heuristics/seasnake/island_king_square.h"
#include "engine/heuristics/seasnake/sea_snake_mate_or_queen.h"
#include "engine/heuristics/positions/sea_snake_zugzwang.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/white_moves_to_square.h"

namespace tarnwick {

namespace {

// The capture from nFrom to nSq keeps the line a pinned man stands on.
[[nodiscard]] bool IsAlongPinLine(const TChessboard& node, int nFrom, int nSq) noexcept {
    const int k = node.WhiteKingSquare();
    // Equal cross products put both squares on one line through the king, and a positive product
    // puts them on the same side of it. King a1, man c3, target e5: 2 * 4 == 4 * 2 and 2 * 4 > 0,
    // so the capture stays on the line.
    const int df1 = (nFrom & 7) - (k & 7), dr1 = (nFrom >> 3) - (k >> 3);
    const int df2 = (nSq & 7) - (k & 7), dr2 = (nSq >> 3) - (k >> 3);
    return df1 * dr2 == df2 * dr1 && (df1 * df2 > 0 || dr1 * dr2 > 0);
}

[[nodiscard]] bool IsRookKeepingTheLine(const TChessboard& node, int nSq, int nRook) noexcept {
    if (node.m_board[nRook] != WHITE_ROOK) return false;
    const std::uint8_t ucMan = node.m_board[nSq];
    if (!IsBlackMan(ucMan) || ucMan == BLACK_ROOK || ucMan == BLACK_QUEEN || ucMan == BLACK_KING) return false;
    const int bk = node.BlackKingSquare();
    const bool bFile = (nRook & 7) == (bk & 7), bRank = (nRook >> 3) == (bk >> 3);
    if (!bFile && !bRank) return false;
    if ((bFile && (nSq & 7) != (bk & 7)) || (bRank && (nSq >> 3) != (bk >> 3))) return false;
    const int nStep = bFile ? (bk > nRook ? 8 : -8) : (bk > nRook ? 1 : -1);
    int nBetween = 0;
    bool bOnSq = false;
    for (int s = nRook + nStep; s != bk; s += nStep)
        if (node.m_board[s] != EMPTY) {
            ++nBetween;
            // Overwritten at each man met, so it speaks for the last one; together with a count of
            // 1 it means the only man in between stands on nSq.
            bOnSq = s == nSq;
        }
    return nBetween == 1 && bOnSq;
}

}  // namespace

bool IsPendulumCaptureUseful(const TChessboard& node, int nSq, int nAttacker, const TSquareList& guards) noexcept {
    if (KingDistance(nSq, node.BlackKingSquare()) == 1) return false;
    if (!guards.Contains(std::uint8_t(nAttacker))) {
        if (node.m_board[nAttacker] == WHITE_KING) return !IsAttackedByBlack(node, nSq & 7, nSq >> 3);
        // A pinned man that would leave its line is not refused yet: it falls through to the rook
        // test, as a guard does.
        if (!IsPinnedToWhiteKing(node, nAttacker & 7, nAttacker >> 3) || IsAlongPinLine(node, nAttacker, nSq))
            return true;
    }
    return IsRookKeepingTheLine(node, nSq, nAttacker);
}

int GeneratePendulumCaptures(TChessboard& node, int nSq, const TSquareList& guards, TMove* pMoves) {
    if (nSq < 0 || nSq > 63) return 0;
    if (node.IsWhiteInCheck() && node.m_cWhiteKingCheck != nSq) return 0;
    std::array<std::uint8_t, kAttackerListCapacity> aAttackers{};
    const int nAttackers = ListWhiteAttackersXray(node, nSq & 7, nSq >> 3, aAttackers.data());
    TSquareList kept;
    for (int i = 0; i < nAttackers; ++i) {
        const int a = aAttackers[std::size_t(i)];
        if (a < 64 && IsPendulumCaptureUseful(node, nSq, a, guards)) kept.Add(std::uint8_t(a));
    }
    if (kept.m_count == 0) return 0;
    TMove aOnto[256];
    const int nOnto = FilterLegalWhiteMoves(node, aOnto, ListWhiteMovesToSquare(node, nSq, aOnto));
    int n = 0;
    // Selection is by origin square alone, so several moves of one man, such as a pawn's different
    // promotions, stay together.
    for (int i = 0; i < nOnto; ++i)
        if (kept.Contains(aOnto[i].m_from)) pMoves[n++] = aOnto[i];
    return n;
}

int GenerateCheckingPieceReturn(TChessboard& node, TMove* pMoves) {
    const TChessboard* pParent = node.m_pParent;
    if (!pParent || !pParent->m_pParent) return 0;
    const TChessboard& grand = *pParent->m_pParent;
    const TMove white = pParent->m_lastMove;
    const TMove black = node.m_lastMove;
    if (white.IsPass() || black.IsPass() || white.PromotionKind() != 0) return 0;
    const std::uint8_t ucMover = pParent->m_board[white.m_to];
    if (!IsWhiteMan(ucMover) || ucMover == WHITE_KING || ucMover == WHITE_PAWN) return 0;
    // The man on the target square in the grandparent shows that White's move was a capture; the
    // later boards no longer do.
    if (!pParent->IsBlackInCheck() || !IsBlackMan(grand.m_board[white.m_to])) return 0;
    if (!(grand.Heur & SH_SEASNAKE)) return 0;
    if (node.m_board[black.m_to] != BLACK_KING || black.m_to == white.m_to) return 0;
    // Black's king may have stepped onto the square the piece came from, and then there is nowhere
    // to go back to.
    if (node.m_board[white.m_to] != ucMover || node.m_board[white.m_from] != EMPTY) return 0;
    TMove back{white.m_to, white.m_from, 0, 1};
    if (FilterLegalWhiteMoves(node, &back, 1) != 1) return 0;
    back.m_score = 1;
    pMoves[0] = back;
    return 1;
}

namespace {

// Black to move after White's capture: every reply leaves White a mate or a safe queen within
// four moves (Black without a reply: only when mated).
[[nodiscard]] bool DoAllRepliesLeaveMateOrQueen(TChessboard& child) {
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(child, aReplies);
    bool bMade = false;
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard g;
        CopyChild(g, child);
        TMove r = aReplies[i];
        const std::int8_t v = MakeBlackMove(g, r, 0);
        if (v == MAKE_REFUSED) continue;
        // A reply with a negative result counts as an escape, so the capture is not accepted.
        if (v < 0) return false;
        bMade = true;
        if (!IsMateInTwoCapped(g) && !HasMateOrSafeQueenPromotion<4>(g)) return false;
    }
    return bMade || child.IsBlackInCheck();
}

}  // namespace

int GenerateWinningCaptures(TChessboard& node, const TSeaSnakeState& record, TMove* pMoves) {
    if (!node.m_pParent || !node.m_pSearchData) return 0;
    const TMove black = node.m_lastMove;
    if (black.IsPass()) return 0;
    const std::uint8_t ucMan = node.m_board[black.m_to];
    if (ucMan != BLACK_BISHOP && ucMan != BLACK_ROOK && ucMan != BLACK_QUEEN && ucMan != BLACK_KNIGHT) return 0;
    TMove aOnto[256];
    const int nOnto = FilterLegalWhiteMoves(node, aOnto, ListWhiteMovesToSquare(node, black.m_to, aOnto));
    int n = 0;
    for (int i = 0; i < nOnto; ++i) {
        TChessboard& child = PrepareChild(node);
        // The move is made from a copy, so what goes into pMoves is the entry as the filtered list
        // gave it.
        TMove m = aOnto[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        // The wider test, which also accepts a safe queen, runs only when the record lifts the
        // edge rules and the first test has failed.
        if (AreAllBlackRepliesMatedQuickly(child, record) ||
            (record.m_bEdgeRulesLifted && DoAllRepliesLeaveMateOrQueen(child)))
            pMoves[n++] = aOnto[i];
    }
    return n;
}

}  // namespace tarnwick
