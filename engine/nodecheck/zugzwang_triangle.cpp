// The queen-rook zugzwang triangle (see zugzwang_triangle.h).
#include "engine/nodecheck/zugzwang_triangle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/attacks.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/search/hooks/heuristic_pass_hooks.h"
#include "engine/state/move_lists.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

bool OnBoard(int f, int r) noexcept { return f >= 0 && f <= 7 && r >= 0 && r <= 7; }

// Every square strictly between a and b (on one rank, file or diagonal) is empty.
bool IsClearBetween(const TChessboard& b, int nA, int nB) noexcept {
    // sf and sr are the signs of the file and rank differences, so from 0 to 27 the walk visits 9
    // and 18. The loop ends only on reaching nB exactly, so the squares must share a line. Equal
    // squares give no steps and count as clear.
    const int df = (nB & 7) - (nA & 7), dr = (nB >> 3) - (nA >> 3);
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = (nA & 7) + sf, r = (nA >> 3) + sr; f != (nB & 7) || r != (nB >> 3); f += sf, r += sr)
        if (b.m_board[f + 8 * r] != EMPTY) return false;
    return true;
}

// A corner the queen can use: no White man on it, the lines from the queen, to m and to the king
// open, and the king without a flight while the queen stands there.
bool IsCornerUsable(TChessboard& b, int nCorner, int nQueen, int nFar, int nKing) noexcept {
    // A Black man on the corner is accepted, since the queen could capture it. The cheap board
    // tests run first because the flight test below edits the board and restores it.
    if (IsWhiteMan(b.m_board[nCorner])) return false;
    if (!IsClearBetween(b, nQueen, nCorner) || !IsClearBetween(b, nCorner, nFar) || !IsClearBetween(b, nCorner, nKing))
        return false;
    return !BlackKingHasFlightWithQueenOn(b, nCorner);
}

// Squares 0 to 63 never equal 255, so an unset corner, or the default fourth argument, matches
// nothing.
bool IsOneOf(int s, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d = 255) noexcept {
    return s == a || s == b || s == c || s == d;
}

// Black's first reply that leaves the pattern, played on the child's stack slot; nullptr when
// every reply keeps it. bRejected: a reply the heuristics reject was met first.
TChessboard* FirstReplyLeavingPattern(TChessboard& child, const TZugzwangTriangle& record, bool& bRejected) {
    TMove aReplies[kMaxMovesPerNode];
    const int n = GenerateBlackReplyList(child, aReplies);
    // The returned pointer refers to this stack slot, so the position after the reply lasts only
    // until the slot is written again.
    TChessboard& g = child.m_pSearchData->StackNode(child.m_nMoves);
    for (int i = 0; i < n; ++i) {
        // Each reply starts from a fresh copy because the previous one was played on the same
        // slot.
        CopyChild(g, child);
        TMove r = aReplies[i];
        const std::int8_t v = MakeBlackMove(g, r, 0);
        // A hopeless reply ends the scan at once, so the outcome depends on list order: a leaving
        // reply listed earlier is returned before this can happen.
        if (v == MAKE_HOPELESS) {
            bRejected = true;
            return nullptr;
        }
        if (v == MAKE_DONE && !MatchesQueenRookPattern(g, record)) return &g;
    }
    return nullptr;
}

// A mate from g within min(plies, 13), tried at growing odd depths without the pattern's move
// restriction; g's heuristic words are put back after each search.
bool IsMetByShortMate(TChessboard& g) {
    // The limit is read before the loop overwrites m_nMoves. With 6 plies left the depths are 1, 3
    // and 5; with 0 nothing is searched and the answer is false.
    const int nLimit = std::min<int>(g.m_nMoves, 13);
    const std::uint32_t uHeur = g.Heur, uParams = g.HeurParams;
    for (int i = 1; i <= nLimit; i += 2) {
        g.m_nMoves = std::uint16_t(i);
        g.Heur = uHeur & ~SH_ZUGZWANGTRIANGLES;
        // The parameters are recomputed after the depth is set and the flag cleared, so that they
        // belong to the node as it is about to be searched.
        g.HeurParams = ComputeHeurParams(g);
        const TSearchResult r = FindMate(g, true);
        g.Heur = uHeur;
        g.HeurParams = uParams;
        if (r == RESULT_MATE) return true;
    }
    return false;
}

}  // namespace

bool BlackKingHasFlightWithQueenOn(TChessboard& b, int nSquare) noexcept {
    // The cached queen square is used only if a White queen really stands there. Otherwise the
    // board is scanned for the first one, and 64 means there is none.
    int nOld = b.m_whiteQueenSquare;
    if (nOld >= 64 || b.m_board[nOld] != WHITE_QUEEN) {
        nOld = 64;
        for (int s = 0; s < 64 && nOld == 64; ++s)
            if (b.m_board[s] == WHITE_QUEEN) nOld = s;
    }
    const std::uint8_t ucCache = b.m_whiteQueenSquare;
    // This must be read before the board is edited. If the queen already stands on nSquare, the
    // saved man is the queen herself, and putting him back restores her.
    const std::uint8_t ucStanding = b.m_board[nSquare];
    // The queen is lifted from her old square so that she neither attacks from there nor blocks a
    // line.
    if (nOld < 64 && nOld != nSquare) b.m_board[nOld] = EMPTY;
    b.m_board[nSquare] = WHITE_QUEEN;
    b.m_whiteQueenSquare = std::uint8_t(nSquare);
    bool bFlight = false;
    for (int df = -1; df <= 1 && !bFlight; ++df)
        for (int dr = -1; dr <= 1 && !bFlight; ++dr) {
            const int f = b.m_cBlackKingFile + df, r = b.m_cBlackKingRank + dr;
            // A neighbouring square held by a White man still counts as a flight if no White man
            // attacks it, because the king could capture there.
            if ((df == 0 && dr == 0) || !OnBoard(f, r) || IsBlackMan(b.m_board[f + 8 * r])) continue;
            bFlight = !IsAttackedByWhite(b, f, r);
        }
    // The man that stood on the square comes back (a Black man on a corner must survive the test).
    b.m_board[nSquare] = ucStanding;
    if (nOld < 64 && nOld != nSquare) b.m_board[nOld] = WHITE_QUEEN;
    b.m_whiteQueenSquare = ucCache;
    return bFlight;
}

void SetupZugzwangTriangle(TChessboard& b, TZugzwangTriangle& t, int q) noexcept {
    t.m_aucFlags = {0, 0};
    // A far square of 255 marks the record as having no triangle, and ZugzwangTriangleQueenMoves
    // then returns no moves. Every early return below leaves it so.
    t.m_ucFarSquare = 255;
    t.m_ucQueenSquare = 255;
    const int qf = q & 7, qr = q >> 3, kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int dF = kf - qf, dR = kr - qr;
    if (dF == 0 || dR == 0 || std::abs(dF) != std::abs(dR)) return;
    // The far square mirrors the king through the queen. With the queen on 27 and the king on 54,
    // both differences are 3 and the far square is 0.
    const int mf = qf - dF, mr = qr - dR;
    if (!OnBoard(mf, mr)) return;
    const int m = mf + 8 * mr, k = kf + 8 * kr;
    if (IsWhiteMan(b.m_board[m]) || !IsClearBetween(b, m, q)) return;

    t.m_ucQueenSquare = std::uint8_t(q);
    // The corners complete the rectangle whose diagonal runs from the far square to the king. For
    // far square 0 and king 54 they are 6 and 48, both on the queen's other diagonal from 27.
    const int c1 = kf + 8 * mr, c2 = mf + 8 * kr;
    t.m_ucCorner1 = IsCornerUsable(b, c1, q, m, k) ? std::uint8_t(c1) : 255;
    t.m_ucCorner2 = IsCornerUsable(b, c2, q, m, k) ? std::uint8_t(c2) : 255;

    // The first Black man from the queen toward the king (White men are walked over).
    const int sf = (dF > 0) - (dF < 0), sr = (dR > 0) - (dR < 0);
    // The walk gets no further than the king, who is himself a Black man and not a rook, so a
    // diagonal without a rook before him leaves the far square at 255.
    for (int f = qf + sf, r = qr + sr; OnBoard(f, r); f += sf, r += sr) {
        const std::uint8_t c = b.m_board[f + 8 * r];
        if (!IsBlackMan(c)) continue;
        if (c != BLACK_ROOK) return;
        t.m_ucFarSquare = std::uint8_t(m);
        t.m_ucRookSquare = std::uint8_t(f + 8 * r);
        // The alternates are the king's file on the rook's rank and the rook's file on the king's
        // rank. A rook on 45 with the king on 54 gives 46 and 53.
        t.m_aucRookAlt = {std::uint8_t(kf + 8 * r), std::uint8_t(f + 8 * kr)};
        // At least one usable corner is required; otherwise the far square is withdrawn again.
        if (t.m_ucCorner1 == 255 && t.m_ucCorner2 == 255) t.m_ucFarSquare = 255;
        return;
    }
}

// The board is compared square by square with the recorded m_aucBoard, and each difference must be
// explained by a queen, rook or Black pawn change.
bool MatchesQueenRookPattern(const TChessboard& b, const TZugzwangTriangle& t) noexcept {
    if (b.m_nWhiteQueens != 1 || b.m_nBlackRooks < 1) return false;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t a = b.m_board[s], p = t.m_aucBoard[std::size_t(s)];
        if (a == p) continue;
        const bool bQueenSquare = IsOneOf(s, t.m_ucFarSquare, t.m_ucCorner1, t.m_ucCorner2, t.m_ucQueenSquare);
        if (bQueenSquare && ((a == WHITE_QUEEN && p == EMPTY) || (a == EMPTY && p == WHITE_QUEEN))) continue;
        const bool bRookSquare = IsOneOf(s, t.m_ucRookSquare, t.m_aucRookAlt[0], t.m_aucRookAlt[1]);
        if (bRookSquare && ((a == BLACK_ROOK && p == EMPTY) || (a == EMPTY && p == BLACK_ROOK))) continue;
        // A pawn step from 52 to 44 differs on both squares and passes on both. A White queen now
        // standing where a pawn was recorded is refused.
        if ((IsBlackPawn(a) || IsBlackPawn(p)) && a != WHITE_QUEEN) continue;
        return false;
    }
    return true;
}

bool IsTriangleQueenMoveSound(TChessboard& node, const TMove& move, const TZugzwangTriangle& record) {
    TChessboard& child = PrepareChild(node);
    TMove m = move;
    if (!MakeWhiteMove(child, m)) return false;
    bool bRejected = false;
    TChessboard* pLeaving = FirstReplyLeavingPattern(child, record, bRejected);
    if (bRejected) return false;
    if (!pLeaving) return true;
    // With no plies left no mate can be searched, so the leaving reply stands unanswered.
    if (pLeaving->m_nMoves == 0) return false;
    return IsMetByShortMate(*pLeaving);
}

// The return value is the number of moves written, at most four, so pMoves needs room for four.
// Moves that fail the soundness test are kept but placed after the sound ones.
int ZugzwangTriangleQueenMoves(TChessboard& node, const TZugzwangTriangle& record, TMove* pMoves) {
    if (node.m_nWhiteQueens != 1 || record.m_ucFarSquare == 255) return 0;
    const auto IsQueenSquare = [&](int s) {
        // The bound keeps a square value of 255 from matching an unset corner.
        return s < 64 && IsOneOf(s, record.m_ucFarSquare, record.m_ucCorner1, record.m_ucCorner2, record.m_ucQueenSquare);
    };
    TMove aAll[kMaxMovesPerNode];
    const int nAll = GenerateAllWhiteMoves(node, aAll);
    TMove aSound[4], aOther[4];
    int nSound = 0, nOther = 0;
    for (int i = 0; i < nAll && nSound + nOther < 4; ++i) {
        const TMove& m = aAll[i];
        if (node.m_board[m.m_from] != WHITE_QUEEN || !IsQueenSquare(m.m_from) || !IsQueenSquare(m.m_to)) continue;
        if (IsTriangleQueenMoveSound(node, m, record))
            aSound[nSound++] = m;
        else
            aOther[nOther++] = m;
    }
    std::copy(aSound, aSound + nSound, pMoves);
    std::copy(aOther, aOther + nOther, pMoves + nSound);
    return nSound + nOther;
}

bool TestWhiteManOnPawnLine(const TChessboard& b) noexcept {
    // The scan starts at 8 because a pawn on the first rank has no square ahead of it.
    for (int s = 8; s < 64; ++s) {
        if (b.m_board[s] != BLACK_PAWN) continue;
        for (int t = s - 8; t >= 0; t -= 8) {
            const std::uint8_t c = b.m_board[t];
            if (c == EMPTY) continue;
            // The first man met decides for this pawn: a White man other than a pawn gives true,
            // while a White pawn or a Black man ends the walk. From 52 the squares are 44, 36, 28
            // and so on.
            if (IsWhiteMan(c) && c != WHITE_PAWN) return true;
            break;
        }
    }
    return false;
}

bool AreListedBlackPiecesBlocked(TChessboard& b) noexcept {
    if (!(b.Heur & SH_DONTLETFIGUREUNBLOCK) || !b.m_pSearchData) return false;
    const TDLFUList& list = ThreadState(b).m_DLFU;
    int nListed = 0;
    for (int i = 0; i < std::min<int>(list.m_ucCount, 8); ++i) {
        const int s = b.DLFUSquares[i];
        // Entries without a board square, or whose square no longer holds a Black queen, rook,
        // bishop or knight, are ignored rather than counted as blocked.
        if (s >= 64) continue;
        const std::uint8_t c = b.m_board[s];
        if (c != BLACK_QUEEN && c != BLACK_ROOK && c != BLACK_BISHOP && c != BLACK_KNIGHT) continue;
        if (CanBlackManMove(b, s & 7, s >> 3)) return false;
        ++nListed;
    }
    // An empty list, or one whose entries were all skipped, does not count as blocked.
    return nListed > 0;
}

namespace {

// The thread state stores the bytes of the record that precede m_aucFlags. The copies below rely
// on this size, so a field added before the flags needs the stored array to grow too.
static_assert(sizeof(TSearchStatePlain::m_ZugzwangPattern) == offsetof(TZugzwangTriangle, m_aucFlags));

TZugzwangTriangle ThreadPattern(const TChessboard& node) noexcept {
    TZugzwangTriangle t;
    std::memcpy(reinterpret_cast<unsigned char*>(&t), ThreadState(node).m_ZugzwangPattern.data(), sizeof(TSearchStatePlain::m_ZugzwangPattern));
    // The flags lie outside the copied bytes and would otherwise be uninitialised.
    t.m_aucFlags = {0, 0};
    return t;
}

void SetupThreadPattern(TChessboard& node, int nQueenSquare) {
    // The stored pattern is loaded first because the setup does not write m_aucBoard; starting
    // from a blank record would lose the recorded board on the copy back.
    TZugzwangTriangle t = ThreadPattern(node);
    SetupZugzwangTriangle(node, t, nQueenSquare);
    std::memcpy(ThreadState(node).m_ZugzwangPattern.data(), &t, sizeof(TSearchStatePlain::m_ZugzwangPattern));
}

bool MatchesThreadPattern(const TChessboard& node) { return MatchesQueenRookPattern(node, ThreadPattern(node)); }

int ThreadPatternQueenMoves(TChessboard& node, TMove* pMoves) {
    return ZugzwangTriangleQueenMoves(node, ThreadPattern(node), pMoves);
}

bool KeepsDiagonalRookShortcutOut(TChessboard& node) {
    return TestWhiteManOnPawnLine(node) || AreListedBlackPiecesBlocked(node);
}

}  // namespace

// Only empty hooks are filled, so a handler set earlier stays in place and a repeated call changes
// nothing.
void InstallZugzwangTriangle() noexcept {
    TSpecialHeuristicsHooks& hooks = SpecialHeuristicsHooks();
    if (!hooks.fnSetupZugzwangPattern) hooks.fnSetupZugzwangPattern = &SetupThreadPattern;
    if (!hooks.fnMatchesZugzwangPattern) hooks.fnMatchesZugzwangPattern = &MatchesThreadPattern;
    if (!hooks.fnZugzwangTriangleMoves) hooks.fnZugzwangTriangleMoves = &ThreadPatternQueenMoves;
    if (!hooks.fnKeepsDiagonalRookShortcutOut) hooks.fnKeepsDiagonalRookShortcutOut = &KeepsDiagonalRookShortcutOut;
}

}  // namespace tarnwick
