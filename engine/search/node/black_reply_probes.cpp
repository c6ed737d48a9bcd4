/*
 * Black's replies are generated once per question and made on copies. The promotion test needs its
 * condition to hold after every made reply, so one failure decides it; the rescue test needs a
 * single good reply and stops there.
 */
#include "engine/search/node/black_reply_probes.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/promotion_threat.h"
#include "core/types.h"

namespace tarnwick {
namespace {

// A White pawn's attack on the square is enough by itself; the second query is asked only when
// there is none.
[[nodiscard]] bool CanWhiteTakeOn(TChessboard& b, int nSq) noexcept {
    return IsSquareAttackedByWhitePawn(b, FileOf(nSq), RankOf(nSq)) || CanWhiteCaptureOn(b, FileOf(nSq), RankOf(nSq));
}

}  // namespace

bool CanWhitePromoteAfterEveryBlackReply(TChessboard& node) {
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    return EveryMadeBlackReply(node, aReplies, n, [](TChessboard& child, const TMove&) {
        return CanWhitePawnPromoteAtOnce(child);
    });
}

bool CanBlackRescueAttackedMan(TChessboard& node, int f, int r) {
    const int s = SquareOf(f, r);
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aReplies[i];
        // Read from the parent, because after the move the mover stands on this square. An
        // en-passant capture finds it empty and so does not count as winning a piece.
        const std::uint8_t ucTaken = node.m_board[m.m_to];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_HOPELESS) return true;
        if (v == MAKE_REFUSED) continue;
        // When the man itself moves, its new square is judged; otherwise its old one is. Taking a
        // mere pawn is no rescue in itself, so the man must then also be out of reach on the new
        // square.
        if (m.m_from == s) {
            // Winning a White piece with the man saves it whatever follows.
            if (IsWhiteMan(ucTaken) && (ucTaken & 0x3F) > FIG_PAWN) return true;
            if (!CanWhiteTakeOn(child, m.m_to)) return true;
        } else if (!CanWhiteTakeOn(child, s)) {
            return true;
        }
    }
    // Reached also when Black has no reply at all.
    return false;
}

}  // namespace tarnwick
