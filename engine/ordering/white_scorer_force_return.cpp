/*
 * Proves by a depth-limited and-or search that White can bring the men back to an earlier
 * arrangement, then replays the proof to gather squares. WhiteSide needs one move that works,
 * BlackSide needs every defence it tries to be answered, and they call each other with the ply
 * budget b falling by one each time. Proved lines stay in a TMoveTree and failed ones are taken
 * out, while a mate or a queen won ends a line without a deeper entry.
 * ComputeKingMarchAvoidSquares drives it all: pass, Black's only king move, search, replay, then a
 * merge into the thread's list.
 */
#include "engine/ordering/white_scorer_force_return.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/nodecheck/node_check.h"
#include "engine/ordering/black_moves_to_square.h"
#include "engine/ordering/score_white_moves.h"
#include "engine/search/move_lists.h"
#include "engine/search/node_mate_tests.h"
#include "engine/search/search_thread_data.h"

namespace tarnwick {

namespace {

constexpr int kMoveRoom = int(kMaxMovesPerNode) + 8;

// Distance in king steps: the larger of the file and rank gaps. Squares 0 and 18 differ by two
// files and two ranks, which gives 2.
[[nodiscard]] int Chebyshev(int a, int b) noexcept {
    return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3)));
}

[[nodiscard]] bool SameMove(const TMove& a, const TMove& b) noexcept {
    return a.m_from == b.m_from && a.m_to == b.m_to && a.m_promotion == b.m_promotion;
}

// Compares the 64 squares only, so the side to move is ignored. Callers test it only where White
// is to move.
[[nodiscard]] bool SameBoard(const TChessboard& a, const TChessboard& b) noexcept {
    return std::memcmp(a.m_board, b.m_board, 64) == 0;
}

[[nodiscard]] int FirstWhiteQueen(const TChessboard& b) noexcept {
    for (int sq = 0; sq < 64; ++sq)
        if (b.m_board[sq] == WHITE_QUEEN) return sq;
    return -1;
}

// The queen on q is not simply lost (Black to move).
[[nodiscard]] bool IsQueenSafe(TChessboard& pos, int q) {
    const int f = q & 7, r = q >> 3;
    const bool bKingNext = Chebyshev(pos.BlackKingSquare(), q) == 1;
    // With no check, or with the queen itself checking, Black is free to take it: the king can if
    // White does not cover the square, and another man can if it attacks the square.
    if (!pos.IsBlackInCheck() || pos.m_cBlackKingCheck == q) {
        if (bKingNext && !IsAttackedByWhite(pos, f, r)) return false;
        std::uint8_t ucEntry = 0;
        return !FindBlackAttackerNoKing(pos, f, r, &ucEntry);
    }
    // Black must answer a check from elsewhere, so only a capture by the adjacent king is weighed
    // here.
    if (!bKingNext) return true;
    const int k = pos.BlackKingSquare();
    // The king is lifted off so that it does not block a White line running through its square to
    // the queen. It must be put back before returning, since pos is the caller's board.
    pos.m_board[k] = EMPTY;
    const bool bCovered = IsAttackedByWhite(pos, f, r);
    pos.m_board[k] = BLACK_KING;
    return bCovered;
}

// White mates at once, or (budget 4 or more) within two moves.
[[nodiscard]] bool WhiteMatesSoon(TChessboard& pos, int b) {
    if (IsWhiteMateInOne(pos)) return true;
    if (b < 4) return false;
    if (pos.m_nMoves <= 1) return false;
    if (pos.m_nMoves <= 3) return IsMateInTwo(pos);
    // The move count is capped at 3 on a copy, which keeps the caller's count intact for the rest
    // of the search.
    TChessboard copy = pos;
    copy.m_nMoves = 3;
    return IsMateInTwo(copy);
}

bool WhiteSide(TChessboard& node, int b, TMoveTree& tree, const TChessboard& target, bool bForced, bool bAll);

// Black to move: every defence (the king's moves, or every legal move) still lets White return.
bool BlackSide(TChessboard& node, int b, TMoveTree& tree, const TChessboard& target, bool bForced, bool bAll) {
    if (b <= 0) return false;
    TMove aMoves[kMoveRoom];
    std::uint8_t n = bAll ? GenerateBlackReplyList(node, aMoves)
                          : GenerateBlackKingMoves(node, node.m_cBlackKingFile, node.m_cBlackKingRank, aMoves);
    n = FilterLegalBlackMoves(node, aMoves, n);
    // No legal move in the chosen list counts as success for White. In king-only mode this holds
    // even if other Black men could move.
    if (n == 0) return true;
    // The right to pass survives only while each Black reply in the chain has been the single one
    // in its list.
    const bool bSingle = bForced && n == 1;
    const int k = node.BlackKingSquare();
    // A king on the top rank with a White pawn directly below it, such as king 60 and pawn 52,
    // settles the node for White.
    if (!bAll && (k >> 3) == 7 && node.m_board[k - 8] == WHITE_PAWN) return true;
    for (int i = 0; i < n; ++i) {
        const TMove m0 = aMoves[i];
        const int from = m0.m_from & 63, to = m0.m_to & 63;
        if (bAll) {
            if ((from >> 3) == 7 && node.m_board[from - 8] == WHITE_PAWN) continue;
            // Out of check, pawn moves that start and end more than two steps from the king are
            // not searched. With the king on 60, a pawn going from 32 to 24 is four files away and
            // is skipped.
            if (!node.IsBlackInCheck() && node.m_board[from] == BLACK_PAWN && Chebyshev(from, k) > 2 &&
                Chebyshev(to, k) > 2)
                continue;
        }
        TChessboard& child = PrepareChild(node);
        TMove m = m0;
        const std::int8_t r = MakeBlackMove(child, m, 1);
        // A refused move is no defence and is passed over, but any other negative result fails the
        // whole node.
        if (r == MAKE_REFUSED) continue;
        if (r < 0) return false;
        if (child.m_ucSearchType <= 1) {
            const TSpecialHeuristicsVerdict v = CheckSpecialHeuristics(child);
            if (v == SHV_REJECT || v == SHV_IMPOSSIBLE) return false;
        }
        if (WhiteMatesSoon(child, b)) continue;
        TMoveTree& sub = AddTreeMove(tree, m0);
        // One unanswered defence refutes the node. The reference sub is used before the next
        // sibling is added, because growing the vector could invalidate it.
        if (!WhiteSide(child, b - 1, sub, target, bSingle, true)) {
            RemoveTreeMove(tree, m0);
            return false;
        }
    }
    return true;
}

// White to move: a pass (after a forced reply) or a queen move that brings the board back.
bool WhiteSide(TChessboard& node, int b, TMoveTree& tree, const TChessboard& target, bool bForced, bool bAll) {
    // Tested before the budget, so a return reached with b at 0 still counts.
    if (SameBoard(node, target)) return true;
    const int q = FirstWhiteQueen(node);
    if (q < 0 || b <= 0) return false;
    if (bForced && !node.IsWhiteInCheck()) {
        // The queen's safety where it stands, as Black would see it after the pass.
        TChessboard& passed = PrepareChild(node);
        MakeWhitePass(passed);
        if (IsQueenSafe(passed, q)) {
            const TMove pass = MakeMove(0, 0);
            TMoveTree& sub = AddTreeMove(tree, pass);
            // After a pass the goal becomes the board as it stands now, held in a separate copy.
            // Passing false for bForced below means that a line can hold at most one pass.
            const TChessboard after = passed;
            if (BlackSide(passed, b - 1, sub, after, false, false)) return true;
            RemoveTreeMove(tree, pass);
        }
    }
    (void)bAll;
    TMove aMoves[kMoveRoom];
    int n = GenerateWhiteManMoves(node, q, aMoves);
    // Scoring is spent only on nodes with a large budget. From the starting budget of 11 that is
    // the first White node alone, as the next one has 9.
    if (b >= 11 && n > 0) {
        int nMate = 0;
        std::uint8_t ucProved = 0;
        n = ScoreWhiteMoves(node, n, aMoves, &nMate, &ucProved, false, nullptr);
        if (nMate != 0) return true;
    }
    for (int i = 0; i < n; ++i) {
        const TMove m0 = aMoves[i];
        TChessboard& child = PrepareChild(node);
        TMove m = m0;
        const bool bTakesQueen = node.m_board[m0.m_to & 63] == BLACK_QUEEN;
        if (!MakeWhiteMove(child, m)) continue;
        if (bTakesQueen && IsQueenSafe(child, m0.m_to & 63)) return true;
        // On the last ply BlackSide would get a budget of 0 and fail, so a check with a single
        // legal reply is followed one step further here.
        if (b == 1 && child.IsBlackInCheck()) {
            TMove aReplies[kMoveRoom];
            std::uint8_t nr = GenerateBlackReplyList(child, aReplies);
            nr = FilterLegalBlackMoves(child, aReplies, nr);
            if (nr == 1) {
                TChessboard& reply = PrepareChild(child);
                TMove rm = aReplies[0];
                if (MakeBlackMove(reply, rm, 1) > 0 && SameBoard(reply, target)) return true;
            }
        }
        TMoveTree& sub = AddTreeMove(tree, m0);
        // After a queen move Black may try every legal move, whereas after a pass only king moves
        // are tried.
        if (BlackSide(child, b - 1, sub, target, bForced, true)) return true;
        RemoveTreeMove(tree, m0);
    }
    return false;
}

[[nodiscard]] bool IsListed(const std::uint8_t* p, int n, int s) noexcept { return std::find(p, p + n, std::uint8_t(s)) != p + n; }

// After a White move of the tree: the squares Black's men could take or reach.
void AddSquaresAfterWhiteMove(TChessboard& pos, int nKingBefore, std::uint8_t* pSquares, int& nCount) {
    // Skipping squares already listed keeps the entries distinct across calls, and the bound on
    // nCount protects the 64-byte buffer.
    for (int s = 0; s < 64 && nCount < 64; ++s) {
        if (s == nKingBefore || IsListed(pSquares, nCount, s)) continue;
        bool bAdd = false;
        std::uint8_t aTakers[kAttackerListCapacity];
        const std::uint8_t nTakers = FindBlackAttackersMarkPinned(pos, s & 7, s >> 3, aTakers);
        for (int i = 0; i < nTakers && !bAdd; ++i) {
            const int from = aTakers[i] & ATTACKER_SQUARE_MASK;
            // A pawn counts only when it stands within two steps of the king, while any other
            // attacker counts at once.
            bAdd = pos.m_board[from] != BLACK_PAWN || Chebyshev(from, nKingBefore) <= 2;
        }
        // Squares no attacker has added are also checked for plain arrivals, but only when more
        // than three steps from the king.
        if (!bAdd && Chebyshev(s, nKingBefore) > 3) {
            TMove aTo[kMoveRoom];
            const std::uint8_t nTo = ListBlackMovesToSquare(pos, s, aTo);
            for (int i = 0; i < nTo && !bAdd; ++i) {
                const int from = aTo[i].m_from & 63;
                bAdd = pos.m_board[from] != BLACK_PAWN || Chebyshev(from, nKingBefore) <= 2;
            }
        }
        if (bAdd) pSquares[nCount++] = std::uint8_t(s);
    }
}

}  // namespace

// The returned reference is valid only until the same tree grows or loses entries.
TMoveTree& AddTreeMove(TMoveTree& tree, const TMove& move) {
    tree.push_back(TMoveTreeNode{move, {}});
    return tree.back().m_children;
}

void RemoveTreeMove(TMoveTree& tree, const TMove& move) {
    std::erase_if(tree, [&](const TMoveTreeNode& e) { return SameMove(e.m_move, move); });
}

bool CanWhiteForceReturn(TChessboard& node, int b, TMoveTree& tree, const TChessboard& target, bool bForcedReply) {
    return node.WhiteToMove() ? WhiteSide(node, b, tree, target, bForcedReply, false)
                              : BlackSide(node, b, tree, target, bForcedReply, false);
}

bool CanWhiteForceReturnAllReplies(TChessboard& node, int b, TMoveTree& tree, const TChessboard& target,
                                   bool bForcedReply) {
    return node.WhiteToMove() ? WhiteSide(node, b, tree, target, bForcedReply, true)
                              : BlackSide(node, b, tree, target, bForcedReply, true);
}

// Side to move alternates with tree depth, so node must be the position the tree was built from. A
// move that cannot be replayed drops its whole subtree.
void CollectKingMarchAvoidSquares(TChessboard& node, const TMoveTree& tree, std::uint8_t* pSquares, int& nCount) {
    for (const TMoveTreeNode& e : tree) {
        TChessboard& child = PrepareChild(node);
        TMove m = e.m_move;
        if (node.WhiteToMove()) {
            const int nKingBefore = node.BlackKingSquare();
            // Equal from and to squares mark the pass that WhiteSide stored as a move from 0 to 0.
            if (m.m_from == m.m_to) {
                if (node.IsWhiteInCheck()) continue;
                MakeWhitePass(child);
            } else if (!MakeWhiteMove(child, m)) {
                continue;
            }
            // Positions where Black is in check add no squares, but their children are still
            // replayed.
            if (!child.IsBlackInCheck()) AddSquaresAfterWhiteMove(child, nKingBefore, pSquares, nCount);
        } else if (MakeBlackMove(child, m, 0) <= 0) {
            continue;
        }
        CollectKingMarchAvoidSquares(child, e.m_children, pSquares, nCount);
    }
}

void ComputeKingMarchAvoidSquares(TChessboard& node) {
    if (!node.m_pSearchData) return;
    TSearchStatePlain& td = ThreadState(node);
    // Reset before the early returns, so a node that does not qualify leaves an empty list and not
    // the one from an earlier node.
    td.m_nKingMarchAvoidCount = 0;
    if (node.m_nMoves <= 16 || !node.m_nWhiteQueens || node.IsWhiteInCheck()) return;
    TChessboard& passed = PrepareChild(node);
    MakeWhitePass(passed);
    TMove aKing[kMoveRoom];
    std::uint8_t n = GenerateBlackKingMoves(passed, passed.m_cBlackKingFile, passed.m_cBlackKingRank, aKing);
    n = FilterLegalBlackMoves(passed, aKing, n);
    // The search starts only if the king has exactly one legal move after the pass; moves by other
    // Black men are not counted.
    if (n != 1) return;
    TChessboard& reply = PrepareChild(passed);
    TMove m = aKing[0];
    if (MakeBlackMove(reply, m, 1) <= 0) return;
    TMoveTree tree;
    // The goal is the board before the pass, with 11 plies to reach it. The flag is true because
    // the king's move was its only one, so White may pass again at once.
    if (!CanWhiteForceReturn(reply, 11, tree, node, true)) return;
    std::uint8_t aLocal[64];
    int nLocal = 0;
    CollectKingMarchAvoidSquares(reply, tree, aLocal, nLocal);
    for (int i = 0; i < nLocal && td.m_nKingMarchAvoidCount < 64; ++i)
        if (!IsListed(td.m_aucKingMarchAvoidSquares.data(), td.m_nKingMarchAvoidCount, aLocal[i]))
            td.m_aucKingMarchAvoidSquares[td.m_nKingMarchAvoidCount++] = aLocal[i];
}

}  // namespace tarnwick
