#include "engine/ordering/white_scorer/queen_manoeuvre_proof.h"

#include <algorithm>
#include <cstring>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/nodecheck/node_check.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/search/shortcuts/all_replies_mated.h"

namespace tarnwick {

namespace {

constexpr int kListSize = int(kMaxMovesPerNode);

[[nodiscard]] bool SameBoard(const TChessboard& a, const TChessboard& b) noexcept {
    return std::memcmp(a.m_board, b.m_board, sizeof(a.m_board)) == 0;
}

[[nodiscard]] int FirstWhiteQueen(const TChessboard& b) noexcept {
    for (int s = 0; s < 64; ++s)
        if (b.m_board[s] == WHITE_QUEEN) return s;
    return -1;
}

// Black replies a proof need not look at: a man on the last rank standing on a White pawn, and a
// pawn move far from the Black king while the king is not in check.
[[nodiscard]] bool IsReplyIgnored(const TChessboard& b, const TMove& m) noexcept {
    if (m.IsPass()) return false;
    const int nFrom = m.m_from & 63, nTo = m.m_to & 63;
    if (RankOf(nFrom) == 7 && b.m_board[nFrom - 8] == WHITE_PAWN) return true;
    if (PieceKind(b.m_board[nFrom]) == FIG_PAWN && !b.IsBlackInCheck()) {
        const int k = b.BlackKingSquare();
        return KingDistance(nFrom, k) > 2 && KingDistance(nTo, k) > 2;
    }
    return false;
}

// White passes on a copy: the pass child.
void MakePassChild(TChessboard& child, TChessboard& node) noexcept {
    CopyChild(child, node);
    (void)MakeWhitePass(child);
}

}  // namespace

TMoveTreeLevel& AppendMoveToTree(TMoveTreeLevel& level, const TMove& move) {
    level.push_back(TMoveTreeEntry{move, {}});
    return level.back().m_Children;
}

void RemoveMoveFromTree(TMoveTreeLevel& level, const TMove& move) {
    // The last entry of the move: the one just appended when a line fails (a promotion is its own
    // move).
    const auto it = std::find_if(level.rbegin(), level.rend(), [&](const TMoveTreeEntry& e) {
        return e.m_Move.m_from == move.m_from && e.m_Move.m_to == move.m_to && e.m_Move.m_promotion == move.m_promotion;
    });
    if (it != level.rend()) level.erase(std::next(it).base());
}

bool IsWhiteQueenSafeOn(TChessboard& node, int nQueen) noexcept {
    const int k = node.BlackKingSquare();
    const bool bKingNext = KingDistance(k, nQueen) == 1;
    const int f = FileOf(nQueen), r = RankOf(nQueen);
    if (!node.IsBlackInCheck() || node.m_cBlackKingCheck == nQueen) {
        if (bKingNext && !IsAttackedByWhite(node, f, r)) return false;
        std::uint8_t ucEntry = 0;
        return !FindBlackAttackerNoKing(node, f, r, &ucEntry);
    }
    if (!bKingNext) return true;
    const TTemporaryPieceRemoval lifted(node, k);
    return IsAttackedByWhite(node, f, r);
}

bool ProveQueenManoeuvre(TChessboard& node, std::uint8_t p, TMoveTreeLevel& level, const TChessboard& target,
                         bool b, bool d) {
    TMove aMoves[kListSize];
    TChessboard child;
    if (p & 1) {
        // 1, 2.
        if (SameBoard(node, target)) return true;
        const int Q = FirstWhiteQueen(node);
        if (Q < 0) return false;
        // 3. Hand the move back while the line is forced and the queen is safe.
        if (d && !node.IsWhiteInCheck() && IsWhiteQueenSafeOn(node, Q)) {
            MakePassChild(child, node);
            const TMove pass{};
            TMoveTreeLevel& next = AppendMoveToTree(level, pass);
            if (ProveReturnToPosition(child, std::uint8_t(p - 1), next, child, true, false)) return true;
            RemoveMoveFromTree(level, pass);
        }
        // 4.
        int n = GenerateWhiteManMoves(node, Q, aMoves);
        if (p > 10 && node.m_pSearchData) {
            int nMate = 0;
            std::uint8_t ucProved = 0;
            n = ScoreWhiteMoves(node, n, aMoves, &nMate, &ucProved, false, nullptr);
            if (nMate != 0) return true;
        }
        // 5.
        for (int i = 0; i < n; ++i) {
            const bool bTakesQueen = node.m_board[aMoves[i].m_to & 63] == BLACK_QUEEN;
            CopyChild(child, node);
            TMove m = aMoves[i];
            if (MakeWhiteMove(child, m) != 1) continue;
            if (bTakesQueen && IsWhiteQueenSafeOn(child, m.m_to & 63)) return true;
            if (p == 1 && child.IsBlackInCheck()) {
                TMove aReplies[kListSize];
                const std::uint8_t nReplies =
                    FilterLegalBlackMoves(child, aReplies, GenerateBlackCheckEvasions(child, aReplies));
                if (nReplies == 1) {
                    TChessboard last;
                    CopyChild(last, child);
                    TMove reply = aReplies[0];
                    if (MakeBlackMove(last, reply, 0) > 0 && SameBoard(last, target)) return true;
                }
            }
            TMoveTreeLevel& next = AppendMoveToTree(level, aMoves[i]);
            if (ProveQueenManoeuvre(child, std::uint8_t(p - 1), next, target, b, d)) return true;
            RemoveMoveFromTree(level, aMoves[i]);
        }
        return false;
    }
    // Black ply. 1 - 3.
    if (p == 0) return false;
    const std::uint8_t n = GenerateLegalBlackMoves(node, aMoves);
    if (n == 0) return true;
    const bool bForcedNext = d && n == 1;
    // 4.
    for (std::uint8_t i = 0; i < n; ++i) {
        if (IsReplyIgnored(node, aMoves[i])) continue;
        const bool bKingMove = !aMoves[i].IsPass() && node.m_board[aMoves[i].m_from & 63] == BLACK_KING;
        CopyChild(child, node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        if (CheckSpecialHeuristics(child, &m) != SHV_PASS) return false;
        if (IsWhiteMateInOne(child)) continue;
        if (p > 3 && IsQuickMateInTwo(child)) continue;
        TMoveTreeLevel& next = AppendMoveToTree(level, aMoves[i]);
        if (!ProveQueenManoeuvre(child, std::uint8_t(p - 1), next, target, b && bKingMove, bForcedNext)) {
            RemoveMoveFromTree(level, aMoves[i]);
            return false;
        }
    }
    return true;
}

bool ProveReturnToPosition(TChessboard& node, std::uint8_t p, TMoveTreeLevel& level, const TChessboard& target,
                           bool b, bool d) {
    // White's side is the queen manoeuvre's own.
    if (p & 1) return ProveQueenManoeuvre(node, p, level, target, b, d);
    if (p == 0) return false;
    // Black answers with king moves only.
    TMove aMoves[kListSize];
    const std::uint8_t n = FilterLegalBlackMoves(
        node, aMoves, GenerateBlackKingMoves(node, node.m_cBlackKingFile, node.m_cBlackKingRank, aMoves));
    if (n == 0) return true;
    const bool bForcedNext = d && n == 1;
    // A king on the last rank above a White pawn is held whatever it does.
    const int k = node.BlackKingSquare();
    if (RankOf(k) == 7 && node.m_board[k - 8] == WHITE_PAWN) return true;
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return false;
        if (CheckSpecialHeuristics(child, &m) != SHV_PASS) return false;
        if (IsWhiteMateInOne(child)) continue;
        if (p > 3 && IsQuickMateInTwo(child)) continue;
        TMoveTreeLevel& next = AppendMoveToTree(level, aMoves[i]);
        if (!ProveQueenManoeuvre(child, std::uint8_t(p - 1), next, target, b, bForcedNext)) {
            RemoveMoveFromTree(level, aMoves[i]);
            return false;
        }
    }
    return true;
}

}  // namespace tarnwick
