/*
 * Supplies the scorer of White's candidates with deeper judgements than a look at the board gives:
 * ratings of the rank and file through a square, safe checks among listed moves, drives of the
 * Black king to the edge, and White's threats if Black passes. The line ratings read the position
 * alone, while the others make moves or passes on child boards and ask the question there. Two of
 * the tests depend on thread state, namely the hand-over move list and the guard-square count, and
 * answer false without search data. Where Black is to move, a pass is made only when he is not in
 * check.
 */
#include "engine/ordering/white_scorer/candidate_scorer_helpers.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/predicates.h"
#include "engine/search/shortcuts/all_replies_mated.h"
#include "engine/search/shortcuts/check_chain_mates.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/shortcuts/register_mate_searches.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/white_line_probes.h"
#include "registers/temporary/analysis_cache.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsHeavyWhite(std::uint8_t c) noexcept { return c == WHITE_ROOK || c == WHITE_QUEEN; }
[[nodiscard]] bool IsHeavyBlack(std::uint8_t c) noexcept { return c == BLACK_ROOK || c == BLACK_QUEEN; }

// White attacks (f, r) with the square nEmptied cleared for the look.
[[nodiscard]] bool IsAttackedByWhiteWithout(const TChessboard& node, int f, int r, int nEmptied) noexcept {
    // Clearing the square lets White's lines run through it; the copy keeps the caller's board as
    // it was.
    TChessboard b = node;
    b.m_board[nEmptied] = EMPTY;
    return IsAttackedByWhiteScan(b, f, r);
}

// The flags of a rook or queen R found for a line that passes.
[[nodiscard]] int HeavyPieceFlags(const TChessboard& b, int x, int nHeavy, int nAttacked, int nReaches) noexcept {
    if (!IsClearRookLineBetween(b, x, nHeavy)) return 0;
    int n = 0;
    if (IsAttackedByBlack(b, FileOf(nHeavy), RankOf(nHeavy))) n |= nAttacked;
    if (ReachesBlackKingZone(b, nHeavy)) n |= nReaches;
    return n;
}

// Walks the b to g squares of the rank, leaving out the candidate square, and returns 0 as soon as
// one man spoils it. At most one Black man is let through, and White men must be rooks or queens.
// A pass without such a White piece is 1; with one it is 5, plus 16 if Black attacks that piece
// and 64 if it reaches the king's zone, so 85 at most.
[[nodiscard]] int RateRank(const TChessboard& b, int x, int y) noexcept {
    const int nSq = SquareOf(x, y), k = b.BlackKingSquare();
    int nHeavy = -1;
    bool bBlackSeen = false;
    for (int i = 1; i <= 6; ++i) {
        if (i == x) continue;
        const int s = SquareOf(i, y);
        const std::uint8_t d = b.m_board[s];
        if (d == EMPTY) continue;
        if (IsBlackMan(d)) {
            if (bBlackSeen) return 0;
            bBlackSeen = true;
            bool bMustBeAttacked = false;
            if (IsHeavyBlack(d)) {
                if (!b.IsBlackInCheck()) {
                    // A heavy Black piece pinned along another line cannot act on the rank, so
                    // White need not attack it. The exemption is not given on the first and eighth
                    // ranks.
                    const bool bPinnedOffRank = y != 0 && y != 7 && RankOf(k) != y &&
                                                (FileOf(k) == i || Abs(FileOf(k) - i) == Abs(RankOf(k) - y)) &&
                                                IsPinnedToBlackKing(b, i, y);
                    bMustBeAttacked = !bPinnedOffRank;
                }
            } else {
                if (IsAttackedByBlackExceptKing(b, i, y)) return 0;
                // The test above ruled out every defender but the king; when he stands beside the
                // man, White must attack it as well.
                bMustBeAttacked = KingDistance(s, k) == 1;
            }
            if (bMustBeAttacked && !IsAttackedByWhiteWithout(b, i, y, nSq)) return 0;
        } else {
            if (!IsHeavyWhite(d)) return 0;
            nHeavy = s;
        }
    }
    if (nHeavy < 0) {
        if (x != 0 && IsHeavyWhite(b.m_board[SquareOf(0, y)])) nHeavy = SquareOf(0, y);
        else if (x != 7 && IsHeavyWhite(b.m_board[SquareOf(7, y)])) nHeavy = SquareOf(7, y);
    }
    if (nHeavy < 0) return 1;
    return 1 | 4 | HeavyPieceFlags(b, nSq, nHeavy, 16, 64);
}

// Unlike on the rank, several Black men may stand here if they are undefended. One with a single
// defender is tolerated when no other Black man stands above it: undefended on rank 3 and defended
// on rank 6 can pass, the reverse order gives 0.
[[nodiscard]] int RateFile(const TChessboard& b, int x, int y) noexcept {
    const int nSq = SquareOf(x, y), k = b.BlackKingSquare();
    int nHeavy = -1;
    bool bSinglyDefended = false;
    for (int j = 1; j <= 6; ++j) {
        if (j == y) continue;
        const int s = SquareOf(x, j);
        const std::uint8_t d = b.m_board[s];
        if (d == EMPTY) continue;
        if (IsBlackMan(d)) {
            if (bSinglyDefended) return 0;
            if (IsHeavyBlack(d) && !b.IsBlackInCheck()) {
                const bool bPinnedOffFile = x != 0 && x != 7 && FileOf(k) != x &&
                                            (RankOf(k) == j || Abs(FileOf(k) - x) == Abs(RankOf(k) - j)) &&
                                            IsPinnedToBlackKing(b, x, j);
                if (!bPinnedOffFile && !IsAttackedByWhiteWithout(b, x, j, nSq)) return 0;
            }
            std::uint8_t aList[kAttackerListCapacity];
            const int nDefenders = ListBlackAttackersXrayUnpinned(b, x, j, aList);
            if (nDefenders >= 2) return 0;
            bSinglyDefended = nDefenders == 1;
        } else {
            if (!IsHeavyWhite(d)) return 0;
            nHeavy = s;
        }
    }
    if (nHeavy < 0) {
        if (y != 0 && IsHeavyWhite(b.m_board[SquareOf(x, 0)])) nHeavy = SquareOf(x, 0);
        else if (y != 7 && IsHeavyWhite(b.m_board[SquareOf(x, 7)])) nHeavy = SquareOf(x, 7);
    }
    // A defended Black man spoils the file only when White has no rook or queen on it.
    if (nHeavy < 0) return bSinglyDefended ? 0 : 2;
    return 2 | 8 | HeavyPieceFlags(b, nSq, nHeavy, 32, 128);
}

// A White queen stands where no Black man but the king can take it and, next to the Black king,
// White defends it.
[[nodiscard]] bool HasSettledWhiteQueen(const TChessboard& b) noexcept {
    for (int s = 0; s < 64; ++s) {
        if (b.m_board[s] != WHITE_QUEEN) continue;
        if (IsAttackedByBlackExceptKing(b, FileOf(s), RankOf(s))) continue;
        if (KingDistance(s, b.BlackKingSquare()) > 1 || IsAttackedByWhite(b, FileOf(s), RankOf(s))) return true;
    }
    return false;
}

// A step of the White king from nFrom to nTo uncovers a check: nFrom lies on a line with the Black
// king with every square between empty, nTo is off that line, and the first man behind nFrom (away
// from the king) is a White queen or a White slider of the line's kind.
[[nodiscard]] bool DoesKingStepUncoverCheck(const TChessboard& b, int nFrom, int nTo) noexcept {
    const int k = b.BlackKingSquare();
    const int dx = FileOf(k) - FileOf(nFrom), dy = RankOf(k) - RankOf(nFrom);
    if ((dx == 0 && dy == 0) || !(dx == 0 || dy == 0 || Abs(dx) == Abs(dy))) return false;
    const int sx = Sign(dx), sy = Sign(dy);
    for (int s = nFrom + sx + 8 * sy; s != k; s += sx + 8 * sy)
        if (b.m_board[s] != EMPTY) return false;
    const int tx = FileOf(nTo) - FileOf(nFrom), ty = RankOf(nTo) - RankOf(nFrom);
    // With the White king on e4, a rook on e1 and the Black king on e8, a step to d4 compares -1
    // with 0 and opens the file; a step to e5 compares 0 with 0 and keeps it shut.
    if (tx * sy == ty * sx) return false;
    const std::uint8_t ucSlider = sx != 0 && sy != 0 ? WHITE_BISHOP : WHITE_ROOK;
    for (int x = FileOf(nFrom) - sx, y = RankOf(nFrom) - sy; x >= 0 && x < 8 && y >= 0 && y < 8; x -= sx, y -= sy) {
        const std::uint8_t c = b.m_board[SquareOf(x, y)];
        if (c != EMPTY) return c == WHITE_QUEEN || c == ucSlider;
    }
    return false;
}

// The check that the move just made in child (Black to move, in check) gives is safe.
[[nodiscard]] bool IsMadeCheckSafe(TChessboard& child, std::uint8_t ucMoving, int nFrom, int nTo) noexcept {
    const int k = child.BlackKingSquare();
    const int f = FileOf(nTo), r = RankOf(nTo);
    const bool bNextToKing = KingDistance(nTo, k) == 1;
    if (child.m_cBlackKingCheck != nTo) {
        // Uncovered (a double check too): only the king may answer by taking the man that moved.
        if (!bNextToKing) return true;
        // With the king lifted, a White line running through his square is also seen to cover the
        // man beside him.
        const TTemporaryPieceRemoval lifted(child, k);
        return IsAttackedByWhiteScan(child, f, r);
    }
    if (bNextToKing && !IsAttackedByWhiteScan(child, f, r)) return false;
    std::uint8_t ucEntry = 0;
    if (FindBlackAttackerNoKing(child, f, r, &ucEntry)) return false;
    // The attacker test looks at the checking pawn's own square, but en passant lands behind it.
    // After e2-e4 (12 to 28) a pawn on d4 or f4 would arrive on e3 (20); one such capture that
    // does not expose the Black king makes the check unsafe.
    if (ucMoving == WHITE_PAWN && nTo - nFrom == 16) {
        for (const int d : {-1, 1}) {
            const int x = f + d;
            if (x < 0 || x > 7 || (child.m_board[SquareOf(x, r)] & ~FIG_MARKED) != BLACK_PAWN) continue;
            const TMove ep = MakeMove(SquareOf(x, r), nTo - 8);
            if (!IsBlackMoveExposingKing(child, &ep)) return false;
        }
    }
    return true;
}

}  // namespace

[[nodiscard]] bool ReachesBlackKingZone(const TChessboard& b, int nSq) noexcept {
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int rf = FileOf(nSq), rr = RankOf(nSq);
    if (KingDistance(nSq, b.BlackKingSquare()) <= 1) return true;
    auto Walk = [&](bool bFile) {
        // The step cannot be 0: squares in the zone have already returned, so where one coordinate
        // is within one of the king's, the other is at least two away.
        const int nStep = bFile ? Sign(kr - rr) : Sign(kf - rf);
        for (int i = (bFile ? rr : rf) + nStep; i >= 0 && i < 8; i += nStep) {
            // The zone is tested before the square's contents, so a man on the zone square does
            // not block. From f1 towards a king on g8, f2 to f6 must be empty but f7 may be
            // occupied.
            if (Abs(i - (bFile ? kr : kf)) <= 1) return true;
            if (b.m_board[bFile ? SquareOf(rf, i) : SquareOf(i, rr)] != EMPTY) return false;
        }
        return false;
    };
    if (Abs(rf - kf) <= 1) return Walk(true);
    if (Abs(rr - kr) <= 1) return Walk(false);
    return false;
}

// The rank uses bits 1, 4, 16 and 64 and the file 2, 8, 32 and 128, so both ratings fit one byte
// without mixing.
std::uint8_t RateRookLinesThroughSquare(const TChessboard& node, int f, int r) noexcept {
    return std::uint8_t(RateRank(node, f, r) | RateFile(node, f, r));
}

bool IsGuardedFigureSquare(const TChessboard& node, int nSq) noexcept {
    if (!node.m_pSearchData || nSq < 0 || nSq > 63) return false;
    const int n = std::min<int>(ThreadState(node).m_DLFU.m_ucCount, 8);
    for (int k = 0; k < n; ++k)
        if (node.DLFUSquares[k] == nSq) return true;
    return false;
}

// White needs one move that works, while Black's made replies must all lead to success. nPlies
// counts the moves of both sides: with 2, White moves, Black replies, and the edge test at the
// head of the White branch decides at 0. White's king and pawn moves are not tried, and a queen
// that stands settled after a move counts as success wherever the Black king is.
bool CanDriveBlackKingToEdge(TChessboard& node, int nPlies, bool bKingsTwoApart) noexcept {
    if (node.WhiteToMove()) {
        if (node.BlackKingEdgeDistance() == 0 &&
            (!bKingsTwoApart || KingDistance(node.WhiteKingSquare(), node.BlackKingSquare()) == 2))
            return true;
        if (nPlies <= 0) return false;
        TMove aMoves[kMaxMovesPerNode];
        const int n = GenerateWhiteMoveList(node, aMoves);
        TChessboard child;
        for (int i = 0; i < n; ++i) {
            const std::uint8_t ucMan = node.m_board[aMoves[i].m_from & 63];
            if (aMoves[i].IsPass() || ucMan == WHITE_KING || ucMan == WHITE_PAWN) continue;
            CopyChild(child, node);
            TMove m = aMoves[i];
            if (!MakeWhiteMove(child, m)) continue;
            if (HasSettledWhiteQueen(child)) return true;
            if (nPlies > 1 && CanDriveBlackKingToEdge(child, nPlies - 1, bKingsTwoApart)) return true;
        }
        return false;
    }
    if (nPlies <= 0) return false;
    TMove aReplies[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    return EveryMadeBlackReply(node, aReplies, n, [&](TChessboard& child, const TMove&) {
        return CanDriveBlackKingToEdge(child, nPlies - 1, bKingsTwoApart);
    });
}

bool HasSafeWhiteCheckInList(TChessboard& node) noexcept {
    if (!node.m_pSearchData) return false;
    if (!node.WhiteToMove()) {
        // A pass in check would leave the king to be taken, so the question is not asked then.
        if (node.IsBlackInCheck()) return false;
        TChessboard& pass = PrepareChild(node);
        MakeBlackPassChild(node, pass);
        return HasSafeWhiteCheckInList(pass);
    }
    const TSearchStatePlain& td = ThreadState(node);
    const TMove* pMoves = td.m_pHandOverMoves;
    if (!pMoves) return false;
    for (int i = 0; i < td.m_ucHandOverMoveCount; ++i) {
        const TMove& m = pMoves[i];
        if (m.IsPass()) continue;
        const int nFrom = m.m_from & 63, nTo = m.m_to & 63;
        const std::uint8_t ucMoving = node.m_board[nFrom];
        // A one-square king step can check only by uncovering a line, so other such steps are
        // dropped before a board is made. Castling moves the king two squares and is tried, since
        // the rook may check.
        if (ucMoving == WHITE_KING && KingDistance(nFrom, nTo) == 1 && !DoesKingStepUncoverCheck(node, nFrom, nTo))
            continue;
        TChessboard& child = PrepareChild(node);
        TMove made = m;
        made.m_promotion = std::uint8_t(made.m_promotion & ~MOVE_MARK_WHITE);
        if (!MakeWhiteMove(child, made) || !child.IsBlackInCheck()) continue;
        if (IsMadeCheckSafe(child, ucMoving, nFrom, nTo)) return true;
    }
    return false;
}

// True says only that the cache holds something, not that an entry fits this node.
bool HasCachedIslandAnalyses(const TChessboard& node) {
    if (!node.m_pSearchData) return false;
    const auto& pCache = node.m_pSearchData->m_State.m_pIslandAnalyses;
    return pCache && pCache->Size() != 0;
}

int MaxBlackKingFlightsAfterReply(TChessboard& node) noexcept {
    TMove aReplies[kMaxMovesPerNode];
    const int n = GenerateLegalBlackMoves(node, aReplies);
    int nMost = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove made = aReplies[i];
        const std::int8_t nMade = MakeBlackMove(child, made, 0);
        if (nMade == MAKE_REFUSED) continue;
        // Refusals are sorted out first; any other negative result ends the search with 9, above
        // the eight squares a king can step to.
        if (nMade < 0) return 9;
        // The king is lifted so that he does not shield the squares behind him from White's lines.
        const TTemporaryPieceRemoval lifted(child, child.BlackKingSquare());
        nMost = std::max(nMost, int(CountBlackKingFlightSquares(child)));
    }
    return nMost;
}

// The moves left at the node choose the search: up to 6 take the forcing line, 7 or more the chain
// of checks, which also receives that number as an argument.
bool CanWhiteContinueAttack(TChessboard& node) {
    if (node.m_nMoves < 7) return FindForcingMateLine(node);
    return FindMateByChecksWithSingleEscape(node, node.m_nMoves);
}

// Returns -1 when Black is in check and cannot pass, 0 for no threat found, 1 for a mate in one
// and 2 for a longer attack. The mate in one must be asked first, or a quicker threat could be
// reported as 2. With fewer than two moves left the answer is 0 and no pass is made.
int WhiteThreatAfterBlackPass(TChessboard& child) {
    if (child.IsBlackInCheck()) return -1;
    if (child.m_nMoves < 2) return 0;
    TChessboard& pass = PrepareChild(child);
    MakeBlackPassChild(child, pass);
    if (IsWhiteMateInOne(pass)) return 1;
    if (IsQuickMateInTwo(pass) || IsMateInThreeWithRegister(pass) || IsMateInFourWithRegister(pass)) return 2;
    if (CanWhiteContinueAttack(pass)) return 2;
    return 0;
}

}  // namespace tarnwick
