/*
 * Decides whether a search should cut repeated queen checks by Black. Cheap tests on material,
 * depth, king flights and nearby pieces come first, and only a node they leave open pays for a
 * probe search. The probe is an AND-OR recursion on a copied root: White nodes need one mating
 * move, Black nodes need every reply answered, and a repeated queen check is skipped as if
 * refuted. One run object carries the node budget, the private register and the abort flag through
 * the recursion. A false result is a verdict only while that flag is clear.
 */
#include "engine/search/shortcuts/queen_check_twice.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/checking_moves.h"
#include "core/king_zone.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/state/run_poll.h"
#include "engine/state/search_thread_data.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool SharesLine(int a, int b) noexcept {
    const int df = std::abs((a & 7) - (b & 7)), dr = std::abs((a >> 3) - (b >> 3));
    return df == 0 || dr == 0 || df == dr;
}

}  // namespace

// The tests run from cheap to costly and the first that applies settles the answer. The probe at
// the end is reached only with 17 or more plies left, and a mate proved there makes the answer
// false.
bool IsQueenCheckTwiceHeuristicNeeded(const TChessboard& node) {
    if (node.m_nBlackQueens == 0) return false;
    const int nBlackPieces = node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens + node.m_nBlackKnights;
    // With a BlackMaterial of 14, for instance, the bound is 2 * (14 - 9) = 10, so a WhiteMaterial
    // of 11 ends here with false. A lone Black queen skips this test.
    if (nBlackPieces >= 2 && WhiteMaterial(node) > 2 * (BlackMaterial(node) - 9)) return false;
    if (node.m_nMoves < 17) return true;

    int nQueen = 0;
    while (nQueen < 64 && node.m_board[nQueen] != BLACK_QUEEN) ++nQueen;
    const int K = node.BlackKingSquare();
    TChessboard lifted = node;
    // With its own square emptied on the copy, the king no longer blocks a line running through
    // it, so a square behind it is not hidden from a checking line piece. The node itself stays as
    // it was.
    lifted.m_board[K] = EMPTY;
    const int nFlights = CountBlackKingFlightSquares(lifted);
    if (nFlights >= 2) return true;
    // A single flight is enough only if the Black queen shares no rank, file or diagonal with
    // White's king. With the king on e1 and the queen on d8, the differences are 1 and 7, so the
    // answer is true.
    if (nFlights == 1 && (nQueen == 64 || !SharesLine(node.WhiteKingSquare(), nQueen))) return true;
    if (CountWhitePiecesNearBlackKing(node) == 0) return true;

    // Black's pieces in the 5 x 5 box round its king.
    int nBoxQueens = 0, nBoxPieces = 0;
    const int kf = K & 7, kr = K >> 3;
    for (int r = std::max(0, kr - 2); r <= std::min(7, kr + 2); ++r)
        for (int f = std::max(0, kf - 2); f <= std::min(7, kf + 2); ++f) {
            const std::uint8_t c = node.m_board[r * 8 + f];
            if (c == BLACK_QUEEN) ++nBoxQueens;
            if (c == BLACK_QUEEN || c == BLACK_ROOK || c == BLACK_BISHOP || c == BLACK_KNIGHT) ++nBoxPieces;
        }
    // A queen alone in the box does not count, but a queen with one more piece does, and so does a
    // single rook, bishop or knight without a queen.
    if (nBoxPieces > (nBoxQueens > 0 ? 1 : 0)) {
        // The cached queen square may be read only while its flag is set; otherwise the board is
        // scanned for the first White queen.
        if (!node.m_bWhitePieceSquaresValid) {
            int q = 0;
            while (q < 64 && node.m_board[q] != WHITE_QUEEN) ++q;
            const bool bNext = q < 64 && std::max(std::abs((q & 7) - kf), std::abs((q >> 3) - kr)) == 1;
            if (!bNext) return true;
        } else {
            const int q = node.m_whiteQueenSquare;
            if (node.m_nWhiteQueens == 0 || q >= 64 || std::max(std::abs((q & 7) - kf), std::abs((q >> 3) - kr)) > 2)
                return true;
        }
    }
    // Left open: the probe decides, on a copy of the node with a register of its own.
    return !node.m_pSearchData || !ProbeProvesMateWithoutRepeatedQueenChecks(node);
}

// Needs m_pSearchData, which is dereferenced unchecked. The thread's root pointer and no-store
// flag are swapped for the run and must both be put back, since root lives on this stack frame.
bool ProbeProvesMateWithoutRepeatedQueenChecks(const TChessboard& node) {
    TAggregatedTemporaryChessboardRegister privateRegister(nullptr);
    privateRegister.SetHashSize(0x4000, false);
    TChessboard root = node;
    const int nMen = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights +
                     node.m_nWhitePawns + node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops +
                     node.m_nBlackKnights + node.m_nBlackPawns + 2;
    // Cutting the parent link makes every look back through earlier moves stop at the probe's
    // root, so checks given before it never count as repetitions.
    root.m_pParent = nullptr;
    root.m_lastMove = TMove{};
    // The two kings are in nMen, so 6 means four other men. Both depths exceed 9, which
    // UsesRegister requires.
    root.m_nMoves = root.m_nRootMoves = std::uint16_t(nMen <= 6 ? 15 : 13);
    root.Heur = SH_KEEPKINGONTHEEDGE | 0x20000000u;
    root.HeurParams = ComputeHeurParams(root);
    TSearchStatePlain& td = node.m_pSearchData->m_State.m_Plain;
    TChessboard* const pOldRoot = td.m_pRootNode;
    td.m_pRootNode = &root;
    // What the probe proves stays in its own register: the short searches of the node check
    // below it would otherwise store into the problem's.
    const std::uint8_t bNoStore = td.m_bNoRegisterStore;
    td.m_bNoRegisterStore = 1;
    TQueenCheckProbeRun run;
    run.m_pRegister = &privateRegister;
    const bool bMate = FindMateCuttingRepeatedQueenChecks(root, run);
    td.m_bNoRegisterStore = bNoStore;
    td.m_pRootNode = pOldRoot;
    return bMate && !run.m_bAborted;
}

namespace {

// Counts the node against the run's budget and polls for a stop; true: give up.
[[nodiscard]] bool ProbeGivesUp(const TChessboard& node, TQueenCheckProbeRun& run) noexcept {
    if (run.m_bAborted) return true;
    // The flag is sticky: once the budget is passed or a stop is seen, every later node gives up
    // at once. With a budget of 100, the 101st node aborts.
    if (++run.m_nNodes > run.m_nBudget || PollRunStop(node)) run.m_bAborted = true;
    return run.m_bAborted;
}

// The probe's register answers only for boards that identify their position, in problems of more
// than 9 plies.
[[nodiscard]] bool UsesRegister(const TChessboard& node, const TQueenCheckProbeRun& run) noexcept {
    return run.m_pRegister && node.m_nRootMoves > 9 && node.OneColorPlayState() == 0 && BoardIdentifiesPosition(node);
}

// Three rounds back from m: the queen that just moved stood on the target of the move that led
// to m, and two plies above m White was in check twice or from that move's from-square.
[[nodiscard]] bool QueenChecksRanBackThreeRounds(const TChessboard& child) noexcept {
    const TChessboard* m = &child;
    for (int nRound = 0; nRound < 3; ++nRound) {
        if (child.m_board[m->m_lastMove.m_to & 63] != BLACK_QUEEN) return false;
        const TChessboard* x = m->m_pParent ? m->m_pParent->m_pParent : nullptr;
        // x must have a parent, because a root has no move that led to it. The third round looks
        // six plies above child, so shorter lines return false.
        if (!x || !x->m_pParent || !x->IsWhiteInCheck()) return false;
        if (x->m_cWhiteKingCheck != CHECK_DOUBLE && x->m_cWhiteKingCheck != m->m_lastMove.m_from) return false;
        m = x;
    }
    return true;
}

// The queen's second check in a row (made on child) is cut: not tried, counted as refuted.
[[nodiscard]] bool IsRepeatedQueenCheckCut(const TChessboard& node, const TChessboard& child, int nFrom, int nTo) noexcept {
    // With several White queens, or the kings at most two squares apart, two checks are not
    // enough: White must also have been in check one round earlier, below the root.
    if (node.m_nWhiteQueens > 1 || KingDistance(node.WhiteKingSquare(), node.BlackKingSquare()) <= 2) {
        const TChessboard* g = node.m_pParent ? node.m_pParent->m_pParent : nullptr;
        g = g ? g->m_pParent : nullptr;
        if (!g || !g->m_pParent || !g->IsWhiteInCheck()) return false;
    }
    const bool bEdge = FileOf(nTo) == 0 || FileOf(nTo) == 7 || RankOf(nTo) == 0 || RankOf(nTo) == 7;
    // A one-square step onto the edge is still searched: g4 to h5 is kept, while e5 to h5, three
    // squares away, goes on to the next tests.
    if (bEdge && KingDistance(nFrom, nTo) == 1) return false;
    if (IsSeventhRankQueenPawnNet(child) && !(child.IsWhiteInCheck() && QueenChecksRanBackThreeRounds(child)))
        return false;
    if (IsLastMovedQueenHanging(child)) return false;
    // With more than one White queen the check is cut only if no White man other than the king
    // attacks the queen's new square.
    if (child.m_nWhiteQueens <= 1) return true;
    std::uint8_t ucEntry = 0;
    return !FindWhiteAttackerNoKing(child, FileOf(nTo), RankOf(nTo), &ucEntry);
}

bool ProbeWhiteNode(TChessboard& node, TQueenCheckProbeRun& run) {
    const int p = node.m_nMoves;
    if (ProbeGivesUp(node, run)) return false;
    if (p == 1) return IsWhiteMateInOne(node);
    const bool bRegister = UsesRegister(node, run);
    if (bRegister && p > 2) {
        const std::uint8_t r = run.m_pRegister->FindResult(std::uint16_t(p), node);
        // A mate, a no mate, and a no mate under these heuristics (outside the exhaustive pass)
        // are answers; the rest means search.
        if (r == 1) return true;
        if (r == 0 || (r == 255 && node.m_ucSearchType < 2)) return false;
    }
    TMove aMoves[kMoveListCapacity + 8];
    const int n = GenerateAllWhiteMoves(node, aMoves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        if (!MakeWhiteMove(child, m)) continue;
        if (FindMateCuttingRepeatedQueenChecks(child, run)) {
            if (bRegister && p >= 3 && !run.m_bAborted) run.m_pRegister->StoreResult(std::uint16_t(p), node, true);
            return true;
        }
        // This false may come from a cut search. Without leaving here, the loop could run out and
        // store a no mate that was never proved.
        if (run.m_bAborted) return false;
    }
    if (bRegister && p >= 3) {
        // A no mate found under active heuristics holds only under them, so it is kept apart from
        // the plain results.
        if (node.Heur == 0)
            run.m_pRegister->StoreResult(std::uint16_t(p), node, false);
        else
            run.m_pRegister->StoreSubRegisterResult(std::uint16_t(p), node);
    }
    return false;
}

// True when White mates against every reply that is not cut. One unanswered reply, or an abort,
// gives false.
bool ProbeBlackNode(TChessboard& node, TQueenCheckProbeRun& run) {
    const int p = node.m_nMoves;
    if (ProbeGivesUp(node, run)) return false;
    TMove aReplies[kMoveListCapacity + 8];
    int n = GenerateAllBlackReplies(node, aReplies);
    // In this play state Black may also stand still when not in check, written as a king move onto
    // its own square. The list has spare room for it.
    if (node.OneColorPlayState() != 0 && !node.IsBlackInCheck())
        aReplies[n++] = MakeMove(node.BlackKingSquare(), node.BlackKingSquare());
    std::uint8_t ucLegal = 0;
    if (n >= 3 && p >= 4) {
        if (const TBlackReplyScorer fnScorer = BlackReplyScorerFor(false, false)) {
            const int r = fnScorer(node, n, aReplies);
            if (r < 0) return false;
            n = std::min(r, n);
            ucLegal = 1;
        }
    }
    // Black's previous move checked with the queen.
    const TChessboard* pParent = node.m_pParent;
    // The parent is the position White had to answer, so its last move is Black's previous one.
    // Requiring a grandparent keeps the root's blank last move from being read as a check.
    const bool bQueenChecked = pParent && pParent->m_pParent && pParent->IsWhiteInCheck() &&
                               pParent->m_board[pParent->m_lastMove.m_to & 63] == BLACK_QUEEN;
    const int nWhiteKing = node.WhiteKingSquare();
    bool bAnyReply = false;
    for (int i = 0; i < n; ++i) {
        const int nFrom = aReplies[i].m_from & 63, nTo = aReplies[i].m_to & 63;
        // Only a queen move ending on an open line to White's king pays for the trial move. If it
        // is not cut, the reply is made again below on a newly prepared child.
        if (bQueenChecked && node.m_board[nFrom] == BLACK_QUEEN && geom::SharesLine(nTo, nWhiteKing) &&
            geom::IsClear(node.m_board, nTo, nWhiteKing, nFrom)) {
            TChessboard& trial = PrepareChild(node);
            TMove t = aReplies[i];
            const std::int8_t cMade = MakeBlackMove(trial, t, 0);
            if (cMade == 0) continue;
            if (cMade < 0 || IsRepeatedQueenCheckCut(node, trial, nFrom, nTo)) {
                // A cut reply still counts as a reply. If all of them are cut, the node returns
                // true instead of reaching the test for mate or stalemate.
                bAnyReply = true;
                continue;  // not tried: counts as refuted
            }
        }
        TChessboard& child = PrepareChild(node);
        TMove m = aReplies[i];
        const std::int8_t cMade = MakeBlackMove(child, m, ucLegal);
        if (cMade == 0) continue;
        bAnyReply = true;
        if (cMade < 0) return false;
        if (p > 2 && child.m_nMoves >= 3 && UsesRegister(child, run)) {
            const std::uint8_t r = run.m_pRegister->FindResult(child.m_nMoves, child);
            if (r == 1) continue;
            if (r == 0 || (r == 255 && node.m_ucSearchType < 2)) return false;
        }
        // Shortest first: the reply is refuted by the first depth at which White mates.
        const TChessboard saved = child;
        bool bRefuted = false;
        // For p = 6 the depths are 1, 3 and 5. Each starts from the saved board, with only the
        // remaining plies changed.
        for (int k = 1; k < p && !bRefuted; k += 2) {
            child = saved;
            child.m_nMoves = std::uint16_t(k);
            bRefuted = FindMateCuttingRepeatedQueenChecks(child, run);
            if (run.m_bAborted) return false;
        }
        child = saved;
        if (!bRefuted) return false;
    }
    // No reply at all: mate counts, stalemate does not.
    if (!bAnyReply) return node.IsBlackInCheck();
    return true;
}

}  // namespace

bool FindMateCuttingRepeatedQueenChecks(TChessboard& node, TQueenCheckProbeRun& run) {
    return node.WhiteToMove() ? ProbeWhiteNode(node, run) : ProbeBlackNode(node, run);
}

bool IsSeventhRankQueenPawnNet(const TChessboard& node) noexcept {
    const std::uint8_t* b = node.m_board;
    const int K = node.WhiteKingSquare();
    // h-side: king h7, queen f7, pawn g7; a-side: king a7, queen c7, pawn b7.
    for (const bool bHSide : {true, false}) {
        const int nKing = bHSide ? 55 : 48, nQueen = bHSide ? 53 : 50, nPawn = bHSide ? 54 : 49;
        if (b[nKing] != BLACK_KING || b[nQueen] != WHITE_QUEEN || b[nPawn] != WHITE_PAWN) continue;
        // On the h-side this wants White's king within two squares of g6 and g8 empty for the
        // pawn's next step.
        if (KingDistance(K, nPawn - 8) > 2 || b[nPawn + 8] != EMPTY) continue;
        if (IsAttackedByBlackExceptKing(node, FileOf(nQueen), 6) || IsAttackedByBlackExceptKing(node, FileOf(nPawn), 6))
            continue;
        return true;
    }
    return false;
}

// Checks only that a Black man stands on the target square; the caller must ensure it is the
// queen.
bool IsLastMovedQueenHanging(const TChessboard& node) noexcept {
    const int t = node.m_lastMove.m_to & 63, f = FileOf(t), r = RankOf(t);
    if (!IsBlackMan(node.m_board[t])) return false;
    if (IsSquareAttackedByWhitePawn(node, f, r)) return true;
    std::uint8_t aList[kAttackerListCapacity];
    const int n = ListWhiteAttackers(node, f, r, aList);
    bool bQueenOrKing = false;
    for (int i = 0; i < n; ++i) {
        // An attacker standing behind another man cannot capture at once, so it does not count.
        if (aList[i] & ATTACKER_XRAY) continue;
        const std::uint8_t c = node.m_board[aList[i] & ATTACKER_SQUARE_MASK];
        if (c != WHITE_QUEEN && c != WHITE_KING) return true;  // worth less than the queen
        bQueenOrKing = true;
    }
    // A capture by queen or king counts only on an undefended square: a White queen facing a
    // defended one gives false, while a rook there has already returned true.
    return bQueenOrKing && !IsAttackedByBlack(node, f, r);
}

}  // namespace tarnwick
