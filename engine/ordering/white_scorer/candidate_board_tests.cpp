/*
 * Answers small questions about one position for the scorer of White's candidates: how strongly
 * White bears on the squares round the Black king, which edge he is pressed to, how pawns and
 * lines lie near a square, and whether recent moves fit a pattern. The tests are largely
 * independent of one another; the two edge tests share one side code and the two king-zone counts
 * share one summing loop. Some walk up the parent pointers or read the thread's guard list, so
 * their answer depends on how the node is linked as well as on its board.
 */
#include "engine/ordering/white_scorer/candidate_board_tests.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/pins.h"
#include "core/position_tests.h"
#include "engine/search/node/black_king_zone_tests.h"
#include "engine/search/node/node_safe_moves.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {
// A man that bears on several of the squares is counted once for each of them, so the sum measures
// pressure and not the number of men. aList is scratch space, overwritten at each square.
template <class FList>
int SumAroundBlackKing(const TChessboard& b, FList&& fnList) noexcept {
    int n = 0;
    std::uint8_t aList[kAttackerListCapacity];
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int x = b.m_cBlackKingFile + df, y = b.m_cBlackKingRank + dr;
            if ((df == 0 && dr == 0) || x < 0 || x > 7 || y < 0 || y > 7) continue;
            n += fnList(b, x, y, aList);
        }
    return n;
}
}  // namespace

int CountWhiteAttackersAroundBlackKing(const TChessboard& b) noexcept {
    return SumAroundBlackKing(b, [](const TChessboard& c, int x, int y, std::uint8_t* p) {
        return int(ListWhiteAttackersXrayUnpinned(c, x, y, p));
    });
}

int CountWhiteXrayAttackersAroundBlackKing(const TChessboard& b) noexcept {
    return SumAroundBlackKing(b, [](const TChessboard& c, int x, int y, std::uint8_t* p) {
        return int(ListWhiteAttackersXray(c, x, y, p));
    });
}

// The direction comes from signs alone, so the king need not stand on the line, and on a shared
// file or rank the run is straight. With nSq c4, the king on g8 and the line otherwise empty, d5,
// e6 and f7 give three, b3 and a2 two, five in all.
int CountEmptyDiagonalRun(const TChessboard& b, int nSq) noexcept {
    const int df = Sign(b.m_cBlackKingFile - FileOf(nSq)), dr = Sign(b.m_cBlackKingRank - RankOf(nSq));
    if (df == 0 && dr == 0) return 0;
    int n = 0;
    for (const int k : {1, -1})
        for (int f = FileOf(nSq) + k * df, r = RankOf(nSq) + k * dr; f >= 0 && f < 8 && r >= 0 && r < 8;
             f += k * df, r += k * dr) {
            if (b.m_board[SquareOf(f, r)] != EMPTY) break;
            ++n;
        }
    return n;
}

std::uint8_t BlackKingEdgeSide(const TChessboard& b) noexcept {
    const int f = b.m_cBlackKingFile, r = b.m_cBlackKingRank;
    const int nDistance = b.BlackKingEdgeDistance();
    if (nDistance > 1) return 255;
    // The king is judged on the ring of squares he stands on. At distance 1 it spans 1 to 6, so a
    // king on g4 matches hi by his file and gives 3.
    const int lo = nDistance, hi = 7 - nDistance;
    const bool bFileSide = f == lo || f == hi, bRankSide = r == lo || r == hi;
    if (bFileSide && bRankSide) return 255;
    if (f == lo) return 1;
    if (f == hi) return 3;
    if (r == lo) return 0;
    if (r == hi) return 2;
    return 255;
}

// Distance is measured along the side only: with the king on e8, b3 is three files off and gives 1
// for nMore 2, whatever its rank. The 255 is nonzero, so a caller must compare with 1 and not use
// the result as a truth value.
std::uint8_t IsFarAlongEdge(const TChessboard& b, int nSq, int nMore) noexcept {
    const std::uint8_t ucSide = BlackKingEdgeSide(b);
    if (ucSide == 255) return 255;
    const int d = (ucSide == 1 || ucSide == 3) ? Abs(RankOf(nSq) - b.m_cBlackKingRank) : Abs(FileOf(nSq) - b.m_cBlackKingFile);
    return d > nMore ? 1 : 0;
}

bool IsFileBelowFree(const TChessboard& b, int nSq) noexcept {
    for (int r = RankOf(nSq) - 1; r >= 0; --r) {
        const int f = FileOf(nSq);
        if (b.m_board[SquareOf(f, r)] != EMPTY || IsAttackedByWhite(b, f, r)) return false;
    }
    return true;
}

bool IsBlackPawnBlockedOnFile(const TChessboard& b, int nFile) noexcept {
    for (int r = 2; r <= 6; ++r) {
        const int s = SquareOf(nFile, r);
        if (b.m_board[s] != BLACK_PAWN && b.m_board[s] != BLACK_PAWN_MARKED) continue;
        // A pawn that can step does not settle the file; the scan goes on to the next one above
        // it.
        if (b.m_board[s - 8] == EMPTY) continue;
        if ((nFile > 0 && IsWhiteMan(b.m_board[s - 9])) || (nFile < 7 && IsWhiteMan(b.m_board[s - 7]))) continue;
        return true;
    }
    return false;
}

// The walk stops above the first rank, so 0 cannot be mistaken for a found rank. pBetween is never
// cleared here: the caller must initialise it, and it may become true even when no pawn is found.
int NearestPawnBelow(const TChessboard& b, int nFile, int nRank, bool* pBetween) noexcept {
    for (int r = nRank - 1; r >= 1; --r) {
        const std::uint8_t c = b.m_board[SquareOf(nFile, r)];
        if (c == EMPTY) continue;
        if (PieceKind(c) == FIG_PAWN) return r;
        if (pBetween) *pBetween = true;
    }
    return 0;
}

bool CheckAlsoHitsLoneBlackOfficer(const TChessboard& child, std::uint8_t ucMoving, int nTo) noexcept {
    if (BlackOfficers(child) != 1) return false;
    int X = -1;
    for (int s = 0; s < 64 && X < 0; ++s) {
        const std::uint8_t c = child.m_board[s];
        if (c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT) X = s;
    }
    if (X < 0) return false;
    const int dx = Abs(FileOf(X) - FileOf(nTo)), dy = Abs(RankOf(X) - RankOf(nTo));
    const bool bLine = (dx == 0) != (dy == 0), bDiagonal = dx == dy && dx != 0;
    bool bHits = false;
    switch (ucMoving) {
    case WHITE_QUEEN: bHits = bLine || bDiagonal; break;
    case WHITE_ROOK: bHits = bLine; break;
    case WHITE_BISHOP: bHits = bDiagonal; break;
    case WHITE_KNIGHT: bHits = (dx == 1 && dy == 2) || (dx == 2 && dy == 1); break;
    case WHITE_PAWN: bHits = IsSquareAttackedByWhitePawn(child, FileOf(X), RankOf(X)); break;
    default: break;
    }
    if (!bHits) return false;
    std::uint8_t e = 0;
    if (FindBlackAttackerNoKing(child, FileOf(nTo), RankOf(nTo), &e)) return false;
    const int k = child.BlackKingSquare();
    if (KingDistance(nTo, k) < 2 && !FindWhiteAttackerPinMarked(child, FileOf(nTo), RankOf(nTo), &e)) return false;
    if (FindBlackAttacker(child, FileOf(X), RankOf(X), &e)) return false;
    // From three steps away the king is still two away after one move and cannot defend the
    // officer. From two steps he could come beside it, hence the test of the squares between.
    const int d = KingDistance(X, k);
    return d >= 3 || (d == 2 && TestKingPathBetween(child, FileOf(X), RankOf(X), FileOf(k), RankOf(k)));
}

bool AreBlackPiecesHeldOnDLFUSquares(const TChessboard& node) noexcept {
    if (!node.m_pSearchData) return false;
    const int nCount = std::min<int>(ThreadState(node).m_DLFU.m_ucCount, 8);
    // With one officer more than listed squares, at least one stands off the list, so a true
    // result needs a rook beside the king.
    if (BlackOfficers(node) != nCount + 1) return false;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (c != BLACK_BISHOP && c != BLACK_ROOK && c != BLACK_QUEEN && c != BLACK_KNIGHT) continue;
        bool bListed = false;
        for (int k = 0; k < nCount && !bListed; ++k) bListed = node.DLFUSquares[k] == s;
        if (!bListed && !(c == BLACK_ROOK && KingDistance(s, node.BlackKingSquare()) == 1)) return false;
    }
    return true;
}

bool IsSquareUntouchedByLine(const TChessboard& node, int nSq) noexcept {
    const TChessboard* pRoot = node.m_pSearchData ? ThreadState(node).m_pRootNode : nullptr;
    // The node's own last move counts, whichever side made it; the move that led to the thread's
    // root does not. Without search data the walk ends at the board that has no parent.
    for (const TChessboard* p = &node; p && p != pRoot && p->m_pParent; p = p->m_pParent)
        if (!p->m_lastMove.IsPass() && p->m_lastMove.m_to == nSq) return false;
    return true;
}

bool IsDoubleStepAnsweredBesideFreePawn(const TChessboard& b, int nTo, const TMove& reply) noexcept {
    if (reply.IsPass()) return false;
    const int nReplyFrom = reply.m_from & 63;
    if (RankOf(nReplyFrom) != RankOf(nTo) || Abs(FileOf(nReplyFrom) - FileOf(nTo)) != 1) return false;
    // nStep points from the White pawn through the replying man and on outward. For a double step
    // to e4 answered from d4 it is -1, so c4 must hold a White pawn and c5 and c6 must be empty.
    const int nStep = FileOf(nReplyFrom) - FileOf(nTo);
    const int x = FileOf(nReplyFrom) + nStep, y = RankOf(nReplyFrom);
    if (x < 0 || x > 7 || y > 5) return false;
    return b.m_board[SquareOf(x, y)] == WHITE_PAWN && b.m_board[SquareOf(x, y + 1)] == EMPTY &&
           b.m_board[SquareOf(x, y + 2)] == EMPTY;
}

bool IsFirstBlackPawnFileBaseCovered(const TChessboard& b, int* pBaseSquare) noexcept {
    int nPawn = -1;
    for (int s = 0; s < 64 && nPawn < 0; ++s)
        if (b.m_board[s] == BLACK_PAWN || b.m_board[s] == BLACK_PAWN_MARKED) nPawn = s;
    if (nPawn < 0) return false;
    const int nBase = SquareOf(FileOf(nPawn), 0);
    if (pBaseSquare) *pBaseSquare = nBase;
    std::uint8_t aList[64];
    std::uint64_t nAttackers = 0;
    (void)FindWhiteAttackersOfSquare(b, FileOf(nBase), 0, aList, &nAttackers);
    return nAttackers >= 3;
}


bool IsEdgeSquareKnightGuarded(const TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    if (f != 0 && f != 7 && r != 0 && r != 7) return false;
    std::uint8_t aList[kAttackerListCapacity];
    const int n = ListBlackAttackers(b, f, r, aList);
    int nKnights = 0;
    for (int i = 0; i < n; ++i) {
        // List entries carry more than the square, so the mask is needed before indexing the
        // board.
        const std::uint8_t c = b.m_board[aList[i] & ATTACKER_SQUARE_MASK];
        if (c == BLACK_KNIGHT) ++nKnights;
        else if (c != BLACK_KING) return false;
    }
    if (nKnights == 0) return false;
    return KingDistance(nSq, b.BlackKingSquare()) > 1 || IsAttackedByWhite(b, f, r);
}

std::uint16_t FindWhiteRookSwap(const TChessboard& node) noexcept {
    const TChessboard* pParent = node.m_pParent;
    if (!pParent || !pParent->m_pParent || !pParent->m_pParent->m_pParent) return 0;
    const TMove& m1 = pParent->m_lastMove;
    const TMove& m2 = pParent->m_pParent->m_pParent->m_lastMove;
    if (m1.IsPass() || m2.IsPass()) return 0;
    const int t1 = m1.m_to & 63, t2 = m2.m_to & 63, f1 = m1.m_from & 63, f2 = m2.m_from & 63;
    if (node.m_board[t1] != WHITE_ROOK || node.m_board[t2] != WHITE_ROOK) return 0;
    bool bSwap = false;
    if (RankOf(f1) == RankOf(t1)) {
        bSwap = RankOf(f2) == RankOf(t2) && FileOf(f1) == FileOf(t2) && FileOf(f2) == FileOf(t1);
    } else if (FileOf(f1) == FileOf(t1)) {
        bSwap = FileOf(f2) == FileOf(t2) && RankOf(f1) == RankOf(t2) && RankOf(f2) == RankOf(t1);
    }
    // The arrival squares differ whenever bSwap holds, so a real pair cannot encode as 0. For
    // d8-a8 followed by a1-d1 the result is 56 * 256 + 3 = 14339.
    return bSwap ? std::uint16_t(t2 * 256 + t1) : 0;
}

bool IsWhiteMovePlayable(const TChessboard& b, const TMove& move) noexcept {
    const int nFrom = move.m_from & 63, nTo = move.m_to & 63;
    if (IsWhiteMan(b.m_board[nTo]) || !IsWhiteMan(b.m_board[nFrom])) return false;
    const int ff = FileOf(nFrom), fr = RankOf(nFrom), tf = FileOf(nTo), tr = RankOf(nTo);
    const int dx = tf - ff, dy = tr - fr;
    if (nFrom != nTo && (dx == 0 || dy == 0 || Abs(dx) == Abs(dy))) {
        const int sx = Sign(dx), sy = Sign(dy);
        for (int x = ff + sx, y = fr + sy; x != tf || y != tr; x += sx, y += sy)
            if (b.m_board[SquareOf(x, y)] != EMPTY) return false;
    }
    if (b.m_board[nFrom] == WHITE_KING) return !IsAttackedByBlack(b, tf, tr);
    const int kf = b.m_cWhiteKingFile, kr = b.m_cWhiteKingRank;
    // ex and ey lead from the king to the man; multiplied crosswise with dx and dy they tell
    // whether the move stays on the king's line. King e1, rook e4: to e7 gives 0 and 0, to h4
    // gives 9 and 0, so of the two only the move to h4 can reach the pin test.
    const int ex = ff - kf, ey = fr - kr;
    if (!(ex == 0 || ey == 0 || Abs(ex) == Abs(ey))) return true;
    // Nothing lies beyond the man on its line from the king: no pin is possible.
    const int bx = ff + Sign(ex), by = fr + Sign(ey);
    if (bx < 0 || bx > 7 || by < 0 || by > 7) return true;
    // The move keeps to the line through the king.
    if (dx * ey == dy * ex) return true;
    return !IsPinnedToWhiteKing(b, ff, fr);
}

bool DidBishopCheckAfterQuietMove(const TChessboard& node, int nSq) noexcept {
    const TChessboard* pParent = node.m_pParent;
    if (!pParent || !pParent->m_pParent || !pParent->IsBlackInCheck() || pParent->m_board[nSq] != WHITE_BISHOP) return false;
    const TMove& prev = pParent->m_lastMove;
    if (!prev.IsPass() && pParent->m_pParent->m_board[prev.m_to & 63] != EMPTY) return false;
    const int k = pParent->BlackKingSquare();
    const int dx = FileOf(k) - FileOf(nSq), dy = RankOf(k) - RankOf(nSq);
    if (dx == 0 || Abs(dx) != Abs(dy)) return false;
    const int nStep = Sign(dx) + 8 * Sign(dy);
    // Being in check is not enough, as another man may give it. From b5 (33) to a king on e8 (60)
    // the step is 9, and 42 and 51 must be empty.
    for (int s = nSq + nStep; s != k; s += nStep)
        if (pParent->m_board[s] != EMPTY) return false;
    return true;
}

}  // namespace tarnwick
