/*
 * Judges what Black stands to win or lose at a node by comparing the values of attackers and
 * defenders on one square, without playing moves out. The capture and promotion functions lift a
 * king or pawn from m_board so that lines through its square open, and put it back before
 * returning; the board must not be read elsewhere meanwhile. The best promotion value is built
 * from the single promotion rating, and both promotion ratings share one refusal test for checks
 * and pins.
 */
#include "engine/search/node/node_black_men.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/pins.h"
#include "core/predicates.h"

namespace tarnwick {

namespace {

[[nodiscard]] unsigned ValueOf(std::uint8_t c) noexcept { return PieceValueTable[PieceKind(c)]; }

[[nodiscard]] bool IsBlockedForBlack(const TChessboard& b, int f, int r) noexcept {
    // The board test comes first, so an off-board target never indexes m_board.
    return !IsFileRankOnBoard(f, r) || IsBlackMan(b.m_board[SquareOf(f, r)]);
}

// Black to move may take the White pawn on nSq en passant (it has just double-stepped).
[[nodiscard]] bool CanTakeDoubleSteppedPawn(TChessboard& b, int nSq) noexcept {
    const TMove& last = b.m_lastMove;
    // After e2-e4 the squares are 12 and 28, so from equals nSq - 16; a Black pawn on 27 or 29
    // would capture onto 20, which is nSq - 8. Without a parent the node has no earlier move to
    // rely on.
    if (b.m_board[nSq] != WHITE_PAWN || !b.m_pParent || RankOf(nSq) != 3 || last.m_to != nSq || last.m_from != nSq - 16)
        return false;
    for (int df : {-1, 1}) {
        const int pf = FileOf(nSq) + df;
        if (pf < 0 || pf > 7 || b.m_board[SquareOf(pf, 3)] != BLACK_PAWN) continue;
        const TMove ep = MakeMove(SquareOf(pf, 3), nSq - 8);
        // One capturer may be pinned while the other is free, so a refused pawn does not end the
        // loop.
        if (!IsBlackMoveExposingKing(b, &ep)) return true;
    }
    return false;
}

// Check and pin refusals shared by the two promotion ratings.
[[nodiscard]] bool PromotionRefused(const TChessboard& b, int nFrom, int nTo) noexcept {
    // In check, only a promotion that captures the checking man passes; one that merely steps
    // between is refused.
    if (b.IsBlackInCheck() && b.m_cBlackKingCheck != nTo) return true;
    return BreaksBlackPin(b, nFrom, nTo);
}

}  // namespace

bool IsLastMovedPieceHanging(const TChessboard& node) noexcept {
    const int s = node.m_lastMove.m_to;
    if (s >= 64) return false;
    const std::uint8_t m = node.m_board[s];
    if (!IsBlackMan(m) || PieceKind(m) == FIG_KING) return false;
    // The parent's board still shows what stood on the square before the move. If Black took a man
    // worth at least as much, losing the capturer is an even trade at worst.
    if (node.m_pParent && IsWhiteMan(node.m_pParent->m_board[s]) && ValueOf(node.m_pParent->m_board[s]) >= ValueOf(m))
        return false;
    const int f = FileOf(s), r = RankOf(s);
    std::uint8_t aAttackers[kAttackerListCapacity];
    const std::uint8_t nA = ListWhiteAttackers(node, f, r, aAttackers);
    if (nA == 0) return false;
    unsigned nDearest = 0;
    for (std::uint8_t i = 0; i < nA; ++i) {
        const unsigned v = ValueOf(node.m_board[aAttackers[i] & ATTACKER_SQUARE_MASK]);
        // A cheaper attacker wins material even if Black takes back, so defenders need no count.
        // Once the loop ends, each attacker is worth at least as much as the moved man.
        if (v < ValueOf(m)) return true;
        nDearest = std::max(nDearest, v);
    }
    // A lone attacker that takes next to the Black king can be taken back by the king, which the
    // defender lists below leave out.
    if (nA == 1 && KingDistance(s, node.BlackKingSquare()) == 1) return false;
    std::uint8_t aDefenders[kAttackerListCapacity];
    const bool bKingAttacker = nA == 1 && node.m_board[aAttackers[0] & ATTACKER_SQUARE_MASK] == WHITE_KING;
    std::uint8_t nD = 0;
    // The White king may not step onto a guarded square, and even a pinned Black man guards it.
    // One listed defender therefore settles this case at the nD >= nA test.
    if (bKingAttacker) {
        nD = ListBlackAttackersNoKingXray(node, f, r, aDefenders);
    } else {
        // The unpinned defenders other than the Black king.
        std::uint8_t aAll[kAttackerListCapacity];
        const std::uint8_t nAll = ListBlackAttackersXrayUnpinned(node, f, r, aAll);
        for (std::uint8_t i = 0; i < nAll; ++i)
            if (node.m_board[aAll[i] & ATTACKER_SQUARE_MASK] != BLACK_KING) aDefenders[nD++] = aAll[i];
    }
    if (nD == 0) return true;
    // Past this point there is at least one defender and at least two attackers, so White can
    // capture again after a recapture.
    if (nD >= nA) return false;
    // Pinned defenders (+64) cannot recapture; look-through defenders count with their square.
    unsigned nCheapest = 100;
    for (std::uint8_t i = 0; i < nD; ++i) {
        if ((aDefenders[i] & ATTACKER_PINNED) && !(aDefenders[i] & ATTACKER_XRAY)) continue;
        nCheapest = std::min(nCheapest, ValueOf(node.m_board[aDefenders[i] & ATTACKER_SQUARE_MASK]));
    }
    // Every defender pinned: none can take back, so the man is lost.
    if (nCheapest == 100) return true;
    // A cheapest defender worth 5 against a dearest attacker worth 3 gives true, and equal values
    // do too; a defender worth 1 against that attacker gives false.
    return nCheapest >= nDearest;
}

bool IsLastMovedManHanging(const TChessboard& node) noexcept {
    return node.WhiteToMove() ? IsLastMovedPieceHanging(node) : IsLastMovedManEnPrise(node);
}

std::uint8_t BestBlackCaptureValue(TChessboard& node) noexcept {
    const int nKing = node.BlackKingSquare();
    const int kf = FileOf(nKing), kr = RankOf(nKing);
    std::uint8_t ucEntry = 0;
    if (!node.WhiteToMove() && node.IsBlackInCheck()) {
        unsigned nBest = 0;
        // The king must not shield its own flight squares: with a rook on e1, the king on e4 and a
        // White knight on e5, the rook guards the knight only once e4 is empty.
        node.m_board[nKing] = EMPTY;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if ((!df && !dr) || !IsFileRankOnBoard(kf + df, kr + dr)) continue;
                const std::uint8_t c = node.m_board[SquareOf(kf + df, kr + dr)];
                if (IsWhiteMan(c) && !IsAttackedByWhite(node, kf + df, kr + dr)) nBest = std::max(nBest, ValueOf(c));
            }
        // The king goes back before the tests on the checking man, since whether a Black man may
        // capture depends on lines to its king.
        node.m_board[nKing] = BLACK_KING;
        const std::uint8_t ucChecker = node.m_cBlackKingCheck;
        // Without a single checking square, no capture by another man can answer the check, so
        // only the king's captures count.
        if (ucChecker >= 64) return std::uint8_t(nBest);
        const unsigned nChecker = ValueOf(node.m_board[ucChecker]);
        if (nBest >= nChecker) return std::uint8_t(nBest);
        const int cf = FileOf(ucChecker), cr = RankOf(ucChecker);
        if ((KingDistance(ucChecker, nKing) == 1 && !IsAttackedByWhite(node, cf, cr)) ||
            FindBlackAttackerNoKing(node, cf, cr, &ucEntry))
            return std::uint8_t(nChecker);
        // A pawn that gives check by its double step can also be removed en passant, which the
        // search for attackers of its own square does not cover.
        if (CanTakeDoubleSteppedPawn(node, ucChecker)) return std::uint8_t(nChecker);
        return std::uint8_t(nBest);
    }
    unsigned nBest = 0;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        // White pawns are passed over here, whereas the check branch above does count them.
        if (!IsWhiteMan(c) || c == WHITE_KING || c == WHITE_PAWN) continue;
        const int f = FileOf(s), r = RankOf(s);
        const bool bNext = KingDistance(s, nKing) == 1;
        bool bCounts;
        if (!node.IsBlackInCheck() || node.m_cBlackKingCheck == s) {
            // While another man gives check, taking this one with anything but the king leaves the
            // check standing, so only a king capture onto an unguarded square counts.
            bCounts = (bNext && !IsAttackedByWhite(node, f, r)) || FindBlackAttackerNoKing(node, f, r, &ucEntry);
        } else {
            bCounts = false;
            if (bNext) {
                node.m_board[nKing] = EMPTY;
                bCounts = !IsAttackedByWhiteScan(node, f, r);
                node.m_board[nKing] = BLACK_KING;
            }
        }
        if (bCounts) nBest = std::max(nBest, ValueOf(c));
    }
    return std::uint8_t(nBest);
}

TPromotionRating RateBlackPromotionMove(TChessboard& node, int ff, int fr, int tf, int tr) noexcept {
    const int nFrom = SquareOf(ff, fr), nTo = SquareOf(tf, tr);
    if (PromotionRefused(node, nFrom, nTo)) return {};
    const std::uint8_t ucPawn = node.m_board[nFrom];
    // With the pawn gone, sliders behind it on either side can reach the promotion square. The
    // refusal test above runs first, while the pawn is still in place, and so can return without
    // restoring it.
    node.m_board[nFrom] = EMPTY;
    std::uint8_t ucW = 0;
    const bool bW = FindWhiteAttackerNoKing(node, tf, tr, &ucW);
    const bool bK = KingDistance(node.WhiteKingSquare(), nTo) == 1;
    TPromotionRating result{};
    // Nobody can take when no White man but the king reaches the square and the king is either not
    // adjacent or kept off by a Black guard.
    if (!bW && !(bK && !IsAttackedByBlack(node, tf, tr))) {
        result = {true, 8};
    } else {
        std::uint8_t aD[kAttackerListCapacity];
        const std::uint8_t nD = ListBlackAttackersNoKing(node, tf, tr, aD);
        const unsigned u = bW ? ValueOf(node.m_board[ucW & ATTACKER_SQUARE_MASK]) : 0;
        // Exactly one of the two kinds of attacker is present. If it is a man other than the king
        // and Black can take back, an attacker worth 5 gives a gain of 4.
        if (bW != bK) {
            if (nD > 0 || KingDistance(node.BlackKingSquare(), nTo) == 1)
                result = bK ? TPromotionRating{true, 8} : TPromotionRating{true, std::uint8_t(u - 1)};
        } else if (nD > 0) {
            // Here both the White king and another man attack, so Black's recapturing man can be
            // lost as well. With an attacker worth 9 and a cheapest defender worth 3 the gain is
            // 5; w < u also keeps the unsigned subtraction from wrapping.
            unsigned w = 100;
            for (std::uint8_t i = 0; i < nD; ++i) w = std::min(w, ValueOf(node.m_board[aD[i] & ATTACKER_SQUARE_MASK]));
            if (w < u) result = {true, std::uint8_t(u - w - 1)};
        }
    }
    node.m_board[nFrom] = ucPawn;
    return result;
}

TPromotionRating IsBlackPromotionSafe(TChessboard& node, int ff, int fr, int tf, int tr) noexcept {
    const int nFrom = SquareOf(ff, fr), nTo = SquareOf(tf, tr);
    if (PromotionRefused(node, nFrom, nTo)) return {};
    const std::uint8_t ucPawn = node.m_board[nFrom];
    node.m_board[nFrom] = EMPTY;
    std::uint8_t ucW = 0;
    // Stricter than RateBlackPromotionMove: any White attacker other than the king spoils the
    // result even if Black could take back, while a guard on the square does keep the king off.
    TPromotionRating result{true, 8};
    if (FindWhiteAttackerNoKing(node, tf, tr, &ucW)) result = {};
    else if (KingDistance(node.WhiteKingSquare(), nTo) == 1 && !IsAttackedByBlack(node, tf, tr)) result = {};
    node.m_board[nFrom] = ucPawn;
    return result;
}

std::uint8_t BestBlackPromotionCaptureValue(TChessboard& node) noexcept {
    unsigned nBest = 0;
    for (int f = 0; f < 8; ++f) {
        const int s = SquareOf(f, 1);
        if (node.m_board[s] != BLACK_PAWN) continue;
        unsigned nPawnBest = 0;
        for (int df : {-1, 1}) {
            if (f + df < 0 || f + df > 7) continue;
            const std::uint8_t c = node.m_board[SquareOf(f + df, 0)];
            if (!IsWhiteMan(c)) continue;
            const TPromotionRating rating = RateBlackPromotionMove(node, f, 1, f + df, 0);
            // The rating covers only the fight for the promotion square, so the captured man is
            // added here: a gain of 8 with a man worth 5 makes 13.
            if (rating.m_bGood) nPawnBest = std::max(nPawnBest, unsigned(rating.m_nGain) + ValueOf(c));
        }
        // The straight step needs an empty square, and is tried only while the captures have
        // brought less than the 8 of an untaken promotion.
        if (node.m_board[SquareOf(f, 0)] == EMPTY && nPawnBest < 8) {
            const TPromotionRating rating = RateBlackPromotionMove(node, f, 1, f, 0);
            if (rating.m_bGood) nPawnBest = std::max(nPawnBest, unsigned(rating.m_nGain));
        }
        nBest = std::max(nBest, nPawnBest);
    }
    return std::uint8_t(nBest);
}

bool IsSquarePinnedToBlackKing(const TChessboard& node, int nSq) noexcept {
    const int nKing = node.BlackKingSquare();
    if (!geom::SharesLine(nSq, nKing) || !geom::IsClear(node.m_board, nSq, nKing)) return false;
    const int nDf = (FileOf(nSq) > FileOf(nKing)) - (FileOf(nSq) < FileOf(nKing));
    const int nDr = (RankOf(nSq) > RankOf(nKing)) - (RankOf(nSq) < RankOf(nKing));
    // The ray leaves nSq away from the king: with the king on e8 and nSq on e7 it runs down the
    // file, where a rook met first gives true and a bishop false. A negative result means the ray
    // is empty.
    const int t = geom::FirstManOnRay(node.m_board, nSq, nDf, nDr);
    if (t < 0) return false;
    return nDf != 0 && nDr != 0 ? IsWhiteDiagonalSlider(node.m_board[t]) : IsWhiteLineSlider(node.m_board[t]);
}

bool HasNeighbourWithoutBlackMan(const TChessboard& node, int f, int r) noexcept {
    constexpr int aSteps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& d : aSteps)
        if (!IsBlockedForBlack(node, f + d[0], r + d[1])) return true;
    return false;
}

bool IsBlackManHemmedIn(const TChessboard& node, int f, int r) noexcept {
    const std::uint8_t c = node.m_board[SquareOf(f, r)];
    // A slider's first step decides: if the adjacent square is blocked it can go no further that
    // way, so longer rays need no look.
    auto allBlocked = [&](const int (&aSteps)[4][2]) {
        for (const auto& d : aSteps)
            if (!IsBlockedForBlack(node, f + d[0], r + d[1])) return false;
        return true;
    };
    constexpr int aOrthogonal[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    constexpr int aDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    switch (c) {
    case BLACK_KNIGHT: {
        constexpr int aJumps[8][2] = {{-1, -2}, {-1, 2}, {-2, -1}, {-2, 1}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
        for (const auto& j : aJumps)
            if (!IsBlockedForBlack(node, f + j[0], r + j[1])) return false;
        return true;
    }
    case BLACK_PAWN: {
        // The double step needs no test of its own, because it also passes over the square
        // directly below; r > 0 keeps the index on the board.
        if (r > 0 && node.m_board[SquareOf(f, r - 1)] == EMPTY) return false;
        for (int df : {-1, 1})
            if (r > 0 && IsFileRankOnBoard(f + df, r - 1) && IsWhiteMan(node.m_board[SquareOf(f + df, r - 1)])) return false;
        return true;
    }
    case BLACK_ROOK: return allBlocked(aOrthogonal);
    case BLACK_BISHOP: return allBlocked(aDiagonal);
    case BLACK_QUEEN: return allBlocked(aOrthogonal) && allBlocked(aDiagonal);
    case BLACK_KING: return true;
    // An empty square or a White man ends here.
    default: return false;
    }
}

}  // namespace tarnwick
