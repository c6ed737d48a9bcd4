/*
 * Judges White moves that have not been made yet and lists White's replies, while in check, to a
 * Black pawn close to promoting. The questions read the board with the man still on its from
 * square and lift it only for attack tests, so a call leaves the board as it found it. The list
 * builder writes king captures, king approaches, captures of the checker and uncovering king steps
 * one after another into a single array with a running count.
 */
#include "engine/ordering/replies/pawn_stopping_moves.h"

#include <algorithm>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/ordering/heuristic_questions.h"
#include "engine/search/node/line_reach_counts.h"

namespace tarnwick {
namespace {

[[nodiscard]] bool IsEnPassantShape(const TChessboard& b, const TMove& m) noexcept {
    return b.m_board[m.m_from] == WHITE_PAWN && FileOf(m.m_from) != FileOf(m.m_to) && b.m_board[m.m_to] == EMPTY;
}

// nTo lies on the line through nFrom and nSq.
[[nodiscard]] bool OnLineThrough(int nFrom, int nSq, int nTo) noexcept {
    // Cross-multiplied slopes avoid a division, so files and ranks need no special case. From
    // (0,0) with nSq (2,2), nTo (5,5) gives 10 on both sides, while nTo (5,4) gives 10 and 8.
    return (FileOf(nFrom) - FileOf(nTo)) * (RankOf(nFrom) - RankOf(nSq)) ==
           (RankOf(nFrom) - RankOf(nTo)) * (FileOf(nFrom) - FileOf(nSq));
}

// The first man beyond nFrom, away from nSq along their line, is a White slider of the line's
// kind; the squares between nFrom and nSq are empty.
[[nodiscard]] bool OpensWhiteLine(const TChessboard& b, int nFrom, int nSq) noexcept {
    if (!geom::SharesLine(nFrom, nSq) || !geom::IsClear(b.m_board, nFrom, nSq)) return false;
    const int df = (FileOf(nFrom) > FileOf(nSq)) - (FileOf(nFrom) < FileOf(nSq));
    const int dr = (RankOf(nFrom) > RankOf(nSq)) - (RankOf(nFrom) < RankOf(nSq));
    const int s = geom::FirstManOnRay(b.m_board, nFrom, df, dr);
    if (s < 0) return false;
    const std::uint8_t c = b.m_board[s];
    // A step that changes both file and rank means a diagonal. A queen carries the bishop and the
    // rook bit and passes for either line; the knight bit rules a man out.
    const std::uint8_t ucKind = (df != 0 && dr != 0) ? (0x40 | FIG_BISHOP) : (0x40 | FIG_ROOK);
    return (c & ucKind) == ucKind && (c & FIG_KNIGHT) == 0;
}

// A man of kind ucKind standing on nTo attacks nSq (the board as it is).
[[nodiscard]] bool KindOnSquareAttacks(const TChessboard& b, std::uint8_t ucKind, int nTo, int nSq) noexcept {
    const int df = std::abs(FileOf(nTo) - FileOf(nSq)), dr = std::abs(RankOf(nTo) - RankOf(nSq));
    if (ucKind == FIG_KNIGHT) return df * dr == 2;
    // For a rook-mover, nTo equal to nSq counts as an attack, so a rook or queen landing on the
    // square itself covers it; a bishop or knight there does not.
    if ((ucKind & FIG_ROOK) && (df == 0 || dr == 0) && (nTo == nSq || geom::IsClear(b.m_board, nTo, nSq))) return true;
    if ((ucKind & FIG_BISHOP) && df == dr && nTo != nSq && geom::IsClear(b.m_board, nTo, nSq)) return true;
    return false;
}

}  // namespace

std::int8_t GetWhiteMoveLegality(const TChessboard& b, const TMove& m) noexcept {
    if (b.m_board[m.m_from] == WHITE_KING) {
        if (KingDistance(m.m_from, m.m_to) != 1) return -1;
        return IsAttackedByBlack(b, FileOf(m.m_to), RankOf(m.m_to)) ? 0 : 1;
    }
    if (IsEnPassantShape(b, m)) return -1;
    return BreaksWhitePin(b, m.m_from, m.m_to) ? 0 : 1;
}

bool DoesWhiteMoveCoverSquare(TChessboard& b, const TMove& m, int nSq) noexcept {
    const std::uint8_t ucMan = b.m_board[m.m_from];
    // An ordinary piece move can be played backwards, so a piece leaving nSq still bears on it
    // from its landing square; a pawn cannot look back.
    if (m.m_from == nSq && ucMan != WHITE_PAWN) return true;
    // A man that moves along the line through nSq stays on it and goes on blocking the slider, so
    // no line opens.
    if (ucMan != WHITE_QUEEN && m.m_from != nSq && !OnLineThrough(m.m_from, nSq, m.m_to) && OpensWhiteLine(b, m.m_from, nSq))
        return true;
    const TTemporaryPieceRemoval lifted(b, m.m_from);
    const int t = m.m_to;
    switch (ucMan) {
    case WHITE_KING: return KingDistance(t, nSq) <= 1 && !IsAttackedByBlack(b, FileOf(nSq), RankOf(nSq));
    case WHITE_PAWN:
        if (RankOf(t) == 7) return KindOnSquareAttacks(b, m.PromotionKind() ? m.PromotionKind() : FIG_QUEEN, t, nSq);
        // The file guards stop a wrap round the edge: from a4, square 24, t + 7 is 31, which is h4
        // and no pawn capture.
        return (FileOf(t) > 0 && nSq == t + 7) || (FileOf(t) < 7 && nSq == t + 9);
    default: return KindOnSquareAttacks(b, ucMan & FIG_KIND_MASK, t, nSq);
    }
}

bool CanBlackTakeMovedWhiteMan(TChessboard& b, const TMove& m) noexcept {
    const int t = m.m_to, f = FileOf(t), r = RankOf(t);
    const bool bNear = KingDistance(t, b.BlackKingSquare()) == 1;
    bool bAttacked = false, bGuarded = false;
    {
        // The lift lasts only for this block, since the tests after it read the man on its from
        // square again.
        const TTemporaryPieceRemoval lifted(b, m.m_from);
        bAttacked = IsAttackedByBlackExceptKing(b, f, r);
        bGuarded = IsAttackedByWhiteScan(b, f, r);
    }
    // With no other attacker only the Black king could take, and a second White man guarding the
    // square forbids that.
    if (!bAttacked) {
        if (!bNear) return false;
        if (b.m_board[m.m_from] != WHITE_KING && bGuarded) return false;
    }
    if (bNear) return true;
    if (IsEnPassantShape(b, m)) return !EnPassantGivesDiscoveredCheck(b, m.m_from, m.m_to);
    // A move that uncovers check leaves Black no time to take.
    const int bk = b.BlackKingSquare();
    if (!OnLineThrough(m.m_from, bk, t) && OpensWhiteLine(b, m.m_from, bk)) return false;
    return true;
}

int GenerateWhiteKingMovesUncoveringSquare(TChessboard& b, int f, int r, TMove* pOut) noexcept {
    TMove aSteps[8];
    const int n = AddWhiteKingUnmaskingMoves(b, f, r, aSteps);
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (!IsWhiteMan(b.m_board[aSteps[i].m_to])) pOut[k++] = aSteps[i];
    return k;
}

std::uint8_t GenerateWhiteMovesStoppingPawnInCheck(TChessboard& b, int pf, int pr, int tf, int tr, TMove* pOut) {
    int n = 0;
    const int K = b.WhiteKingSquare(), nPawn = SquareOf(pf, pr), nTarget = SquareOf(tf, tr);
    const auto add = [&](int from, int to) { pOut[n++] = TMove{std::uint8_t(from), std::uint8_t(to), 0, 0}; };
    const auto freeForKing = [&b, K](int s) {
        // With the king left standing, a square behind it on a checking slider's line would look
        // free.
        b.m_board[K] = EMPTY;
        const bool bFree = !IsAttackedByBlack(b, FileOf(s), RankOf(s));
        b.m_board[K] = WHITE_KING;
        return bFree;
    };
    // 1. The king takes the pawn.
    if (KingDistance(K, nPawn) == 1 && freeForKing(nPawn)) add(K, nPawn);
    // 2. The king to the promotion square or to a square next to it on the way.
    const int d = KingDistance(K, nTarget);
    if (d == 1 && !IsWhiteMan(b.m_board[nTarget]) && freeForKing(nTarget)) {
        // The move is tried on a copy, so b keeps its position; a step the make-move refuses is
        // dropped.
        TChessboard child;
        CopyChild(child, b);
        TMove m{std::uint8_t(K), std::uint8_t(nTarget), 0, 0};
        if (MakeWhiteMove(child, m) && !ReplyHasBlackEscapeByCheck(child)) add(K, nTarget);
    } else if (d == 2) {
        TSquareList between;
        (void)GetKingStepSquaresBetween(K, nTarget, between);
        for (const std::uint8_t q : between) {
            if (IsWhiteMan(b.m_board[q]) || !freeForKing(q)) continue;
            // From q the king must be able to take the new piece, so nothing may guard the
            // promotion square. With the pawn lifted, a Black rook behind it on the file is seen
            // as a guard.
            const TTemporaryPieceRemoval pawn(b, nPawn);
            b.m_board[K] = EMPTY;
            const bool bHeld = !IsAttackedByBlackExceptKing(b, tf, tr) && KingDistance(nTarget, b.BlackKingSquare()) > 1;
            b.m_board[K] = WHITE_KING;
            if (bHeld) add(K, q);
        }
    }
    // 3. The checker taken by a man that then stands on a line to the promotion square.
    const int c = b.m_cWhiteKingCheck;
    if (b.IsWhiteInCheck() && c < 64) {
        // Holds the kind of man that would cover the promotion square from the checker's square. A
        // checker on f3 and target e1 give df 1 and dr 2, product 2, so only a knight will do.
        std::uint8_t ucAdmit = 0;
        const int df = std::abs(FileOf(c) - tf), dr = std::abs(RankOf(c) - tr);
        if (df * dr == 2) ucAdmit = FIG_KNIGHT;
        else if (c == nTarget) ucAdmit = FIG_ROOK;
        else if ((df == 0 || dr == 0) && geom::IsClear(b.m_board, c, nTarget)) ucAdmit = FIG_ROOK;
        else if (df == dr && geom::IsClear(b.m_board, c, nTarget)) ucAdmit = FIG_BISHOP;
        if (ucAdmit) {
            std::uint8_t aList[kAttackerListCapacity];
            const int nTakers = ListWhiteAttackersNoKing(b, FileOf(c), RankOf(c), aList);
            for (int i = 0; i < nTakers; ++i) {
                const int s = aList[i] & ATTACKER_SQUARE_MASK;
                const std::uint8_t ucKind = b.m_board[s] & FIG_KIND_MASK;
                if (ucAdmit == FIG_KNIGHT ? ucKind == FIG_KNIGHT : (ucKind & ucAdmit) && ucKind != FIG_KNIGHT) add(s, c);
            }
        }
    }
    // 4. King steps that open a slider's line onto the promotion square.
    n += GenerateWhiteKingMovesUncoveringSquare(b, tf, tr, pOut + n);
    // 5. Every move carries score 0: the ascending sort by score changes nothing.
    return std::uint8_t(n);
}

}  // namespace tarnwick
