/*
 * Judges checks and the White queen's danger by making moves on child nodes and comparing attacker
 * lists. The two Black escape queries share one loop, which either stops at the first hit or
 * counts on. When the other side is to move, the check tests pass on a child and ask themselves
 * again there. The queen test instead edits the caller's own board for a while and restores it
 * before returning.
 */
#include "engine/heuristics/positions/check_escapes.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "engine/search/node/node_checks.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// a and b on one file, rank or diagonal with only empty squares strictly between.
[[nodiscard]] bool OnOpenLine(const std::uint8_t* pBoard, int a, int b) noexcept {
    const int nDf = FileOf(b) - FileOf(a), nDr = RankOf(b) - RankOf(a);
    // Equal squares and unaligned pairs must be turned away here, because the walk below ends only
    // on meeting b. From 0 to 27 both differences are 3, so the step is 9 and squares 9 and 18
    // must be empty.
    if ((nDf == 0 && nDr == 0) || (nDf != 0 && nDr != 0 && Abs(nDf) != Abs(nDr))) return false;
    const int nStep = Sign(nDr) * 8 + Sign(nDf);
    for (int s = a + nStep; s != b; s += nStep)
        if (pBoard[s] != EMPTY) return false;
    return true;
}

[[nodiscard]] bool ListHas(const std::uint8_t* pList, int n, int nSq) noexcept {
    for (int i = 0; i < n; ++i)
        if ((pList[i] & ATTACKER_SQUARE_MASK) == nSq) return true;
    return false;
}

// Black's checks from a Black-to-move node: counts rejected ones and escapes (bStopAtFirst: the
// first of either answers 1).
unsigned BlackCheckEscapes(TChessboard& node, bool bStopAtFirst) noexcept {
    // A side in check cannot pass, so this case is settled at once, and the counting caller gets 1
    // as well. Otherwise the recursion goes one level deep, since Black is to move after the pass.
    if (node.WhiteToMove()) {
        if (node.IsWhiteInCheck()) return 1;
        TChessboard& child = PrepareChild(node);
        MakeWhitePass(child);
        return BlackCheckEscapes(child, bStopAtFirst);
    }
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aMoves);
    unsigned nCount = 0;
    for (std::uint8_t i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED || !child.IsWhiteInCheck()) continue;
        // When counting, a rejected check is not skipped: it goes on to the checker test below and
        // can add a second 1.
        if (v == MAKE_HOPELESS) {
            if (bStopAtFirst) return 1;
            ++nCount;
        }
        // In a double check the field holds a marker instead of a square, so the moved man's
        // destination stands for the checker. Captures by other White men are then not asked
        // about, as only a king move answers a double check.
        const bool bDouble = child.m_cWhiteKingCheck == CHECK_DOUBLE;
        const int nChecker = bDouble ? m.m_to : child.m_cWhiteKingCheck;
        std::uint8_t ucEntry = 0;
        if (!bDouble && FindWhiteAttackerNoKing(child, FileOf(nChecker), RankOf(nChecker), &ucEntry)) continue;
        // With other captures ruled out, only the king could take the checker: he must stand next
        // to it, and it must have no Black guard.
        const bool bKingNext = KingDistance(nChecker, child.WhiteKingSquare()) == 1;
        if (!bKingNext || IsAttackedByBlack(child, FileOf(nChecker), RankOf(nChecker))) {
            if (bStopAtFirst) return 1;
            ++nCount;
        }
    }
    return nCount;
}

}  // namespace

bool IsWhiteQueenEnPrise(TChessboard& node, std::uint8_t* pCount) noexcept {
    if (pCount) *pCount = 0;
    if (node.m_nWhiteQueens == 0) return false;
    int q = 255;
    if (node.m_bWhitePieceSquaresValid) {
        q = node.m_whiteQueenSquare;
    } else {
        // Without a valid cache the scan keeps the first queen found but goes on counting, because
        // a second one makes the question ambiguous.
        int nQueens = 0;
        for (int s = 0; s < 64; ++s)
            if (node.m_board[s] == WHITE_QUEEN) {
                if (nQueens++ == 0) q = s;
            }
        if (nQueens != 1) return false;
    }
    std::uint8_t aAttackers[kAttackerListCapacity];
    const int n = ListBlackAttackersXray(node, FileOf(q), RankOf(q), aAttackers);
    if (n == 0) return false;
    if (node.m_cWhiteKingCheck == CHECK_DOUBLE) return true;
    if (!node.IsWhiteInCheck()) {
        TMove aMoves[kMaxMovesPerNode];
        const std::uint8_t nMoves = FilterWhiteMovesByPins(node, aMoves, GenerateWhiteManMoves(node, q, aMoves));
        // Her moves are generated while she is still on the board; then she is lifted so that
        // lines through her old square count. With a rook on d8 and the queen on d5, d2 would
        // otherwise look out of the rook's reach. Board and queen count change together and are
        // both restored before the return.
        node.m_board[q] = EMPTY;
        --node.m_nWhiteQueens;
        bool bFlight = false;
        for (std::uint8_t i = 0; i < nMoves && !bFlight; ++i) {
            const int t = aMoves[i].m_to;
            std::uint8_t ucEntry = 0;
            if (FindBlackAttackerNoKing(node, FileOf(t), RankOf(t), &ucEntry)) continue;
            // Black can win her there only with the king: a flight unless the king stands next to
            // the square and White does not guard it.
            bFlight = KingDistance(t, node.BlackKingSquare()) != 1 || IsAttackedByWhite(node, FileOf(t), RankOf(t));
        }
        node.m_board[q] = WHITE_QUEEN;
        ++node.m_nWhiteQueens;
        return !bFlight;
    }
    const int c = node.m_cWhiteKingCheck;
    // From here White is in single check. If the queen has no open line to the checker she cannot
    // take it, and counts as lost.
    if (!OnOpenLine(node.m_board, q, c)) return true;
    std::uint8_t aList[kAttackerListCapacity];
    const int d = ListBlackAttackersXray(node, FileOf(c), RankOf(c), aList);
    // The second call reuses aList, so only the two counts survive: d for Black's men bearing on
    // the checker, w for White's.
    const int w = ListWhiteAttackersXray(node, FileOf(c), RankOf(c), aList);
    if (d == 0) return false;
    // The checker is the queen's sole attacker and is defended. A second White man bearing on it
    // saves her; otherwise the count handed out is 1.
    if (n == 1 && ListHas(aAttackers, n, c)) {
        if (w > 1) return false;
        if (pCount) *pCount = std::uint8_t(n);
        return true;
    }
    // With one attacker other than the checker, w = 2 against d = 1 gives false and 2 against 2
    // gives true. Two or more attackers give true whatever w and d are.
    return !(w > d && n == 1);
}

bool HasBlackEscapeByCheck(TChessboard& node) noexcept { return BlackCheckEscapes(node, true) != 0; }

std::uint8_t CountBlackEscapesByCheck(TChessboard& node) noexcept {
    return std::uint8_t(BlackCheckEscapes(node, false));
}

bool HasUnattackedWhiteCheck(TChessboard& node) noexcept {
    if (!node.WhiteToMove()) {
        if (node.IsBlackInCheck()) return false;
        TChessboard& child = PrepareChild(node);
        MakeBlackPassChild(node, child);
        return HasUnattackedWhiteCheck(child);
    }
    TMove aChecks[kCheckingMovesCapacity];
    const std::uint8_t n = FilterLegalWhiteMoves(node, aChecks, GenerateWhiteCheckingMoves(node, aChecks));
    const int K = node.BlackKingSquare();
    for (std::uint8_t i = 0; i < n; ++i) {
        const TMove& m = aChecks[i];
        const int nFrom = m.m_from, nTo = m.m_to;
        // The distance test leaves castling out of this branch, since the king then moves two
        // files; it goes straight to the capture test.
        if (node.m_board[nFrom] == WHITE_KING && KingDistance(nFrom, nTo) == 1) {
            // A king step checks only by uncovering a line piece behind the king.
            if (!OnOpenLine(node.m_board, nFrom, K)) continue;
            const int df = Sign(FileOf(nFrom) - FileOf(K)), dr = Sign(RankOf(nFrom) - RankOf(K));
            // The products are equal when the step runs along the line, towards the Black king or
            // away. With kings on e1 and e8 (df 0, dr -1), e1-e2 gives 0 and 0 and is skipped,
            // while e1-f1 gives -1 and 0 and goes on.
            if (Sign(FileOf(nTo) - FileOf(nFrom)) * dr == Sign(RankOf(nTo) - RankOf(nFrom)) * df) continue;  // along the line
            int s = nFrom;
            int f = FileOf(s) + df, r = RankOf(s) + dr;
            while (f >= 0 && f < 8 && r >= 0 && r < 8 && node.m_board[SquareOf(f, r)] == EMPTY) f += df, r += dr;
            if (f < 0 || f > 7 || r < 0 || r > 7) continue;
            const std::uint8_t c = node.m_board[SquareOf(f, r)];
            const bool bDiagonal = df != 0 && dr != 0;
            const bool bSlider = c == WHITE_QUEEN || c == (bDiagonal ? WHITE_BISHOP : WHITE_ROOK);
            if (!bSlider) continue;
        }
        // Only the destination is asked about: in a discovered check that is the square of the man
        // that moved, not of the piece giving check.
        if (!CanBlackCaptureWithManRemoved(node, FileOf(nTo), RankOf(nTo), nFrom)) return true;
    }
    return false;
}

}  // namespace tarnwick
