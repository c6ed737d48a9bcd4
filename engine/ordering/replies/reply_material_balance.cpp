/*
 * Estimates material by making moves on copied boards, Black nodes and White nodes calling each
 * other with one ply less each time. The running balance is seen from Black: Black's gains are
 * added on the way down and White's are subtracted. At a Black node a reply passes either on a
 * static estimate, which charges it with White's best immediate capture or promotion, or through
 * the deeper search. The static helpers lift a man from the board they are given and put it back
 * before returning, so callers must not share that board while they run.
 */
#include "engine/ordering/replies/reply_material_balance.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/make_move.h"
#include "core/material_gain.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/position_tests.h"
#include "core/square_lines.h"
#include "engine/patterns/pawn_race.h"

namespace tarnwick {
namespace {

constexpr std::uint8_t kQueenKeptGain = 8;  // a promoted queen that stays, less the pawn

// The largest gain of a promotion by one of White's seventh-rank pawns, captures included.
[[nodiscard]] int BestWhitePromotionGain(TChessboard& child) noexcept {
    // The best single promotion counts, not a sum over the pawns, since White has one move to
    // answer with.
    int nBest = 0;
    for (int p = 48; p < 56; ++p) {
        if (child.m_board[p] != WHITE_PAWN) continue;
        const int f = FileOf(p);
        int d = 0;
        for (const int nSide : {-1, 1}) {
            if (f + nSide < 0 || f + nSide > 7) continue;
            const int t = p + 8 + nSide;
            const std::uint8_t c = child.m_board[t];
            if (!IsBlackMan(c)) continue;
            if (const TPromotionGain g = WhitePawnPromotionGain(child, p, t); g.m_bPossible)
                d = std::max(d, g.m_ucGain + PieceValue(c));
        }
        // The push is tried only while it can still raise d: without a captured man the gain is at
        // most 8, so a capture already worth 8 or more makes it pointless.
        if (child.m_board[p + 8] == EMPTY && d < kQueenKeptGain)
            if (const TPromotionGain g = WhitePawnPromotionGain(child, p, p + 8); g.m_bPossible) d = std::max(d, int(g.m_ucGain));
        nBest = std::max(nBest, d);
    }
    return nBest;
}

// What the promotion kind adds to a move's gain: the new piece less the pawn (Black's own
// promotion is counted one lower).
[[nodiscard]] int PromotionGain(const TMove& move, int nLess) noexcept {
    // With a queen at 9, White's promotion (nLess 1) adds 8 and Black's (nLess 2) adds 7; an
    // ordinary move adds 0.
    const std::uint8_t k = move.PromotionKind();
    return k == 0 ? 0 : PieceValueTable[k] - nLess;
}

[[nodiscard]] std::uint8_t SearchWhiteNode(TChessboard& node, int nPlies, int nThreshold, int nBalance) noexcept {
    TMove aMoves[kMaxMovesPerNode];
    const int n = GenerateWhiteMoveList(node, aMoves);
    TChessboard child;
    for (int i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove move = aMoves[i];
        if (MakeWhiteMove(child, move) == 0) continue;
        // The captured man is read from node, because in child the mover already stands on the
        // target square.
        const int g = PieceValue(node.m_board[aMoves[i].m_to & 63]) + PromotionGain(aMoves[i], 1);
        if (SearchMaterialBalance(child, nPlies - 1, nThreshold, nBalance - g, nullptr) == 0) return 0;
    }
    // Also reached when no White move could be made, so a mated or stalemated White counts as
    // success for Black.
    return 1;
}

}  // namespace

TPromotionGain WhitePawnPromotionGain(TChessboard& node, int nFrom, int nTo) noexcept {
    const int nKing = node.WhiteKingSquare();
    // In check only a promotion that captures the checker passes. The double-check value 64 equals
    // no target square, so every promotion is then refused.
    if (node.IsWhiteInCheck() && node.m_cWhiteKingCheck != nTo) return {};
    if (lines::SharesLineOrSquare(nFrom, nKing) && !lines::Collinear(nKing, nFrom, nTo) &&
        IsPinnedToWhiteKing(node, FileOf(nFrom), RankOf(nFrom)))
        return {};
    const std::uint8_t ucPawn = node.m_board[nFrom];
    // The pawn is lifted so that lines running through its old square count for attackers of the
    // promotion square. No return may come between here and the restore below.
    node.m_board[nFrom] = EMPTY;
    const int f = FileOf(nTo), r = RankOf(nTo);
    std::uint8_t ucEntry = 0;
    const bool bMan = FindBlackAttackerNoKing(node, f, r, &ucEntry);
    const bool bKing = KingDistance(node.BlackKingSquare(), nTo) == 1;
    TPromotionGain gain;
    if (!bMan && (!bKing || IsAttackedByWhite(node, f, r))) {
        gain = {true, kQueenKeptGain};
    } else {
        std::uint8_t aTakers[kAttackerListCapacity];
        const int nTakers = ListWhiteAttackersNoKing(node, f, r, aTakers);
        const int nBlackMan = PieceValue(bMan ? node.m_board[ucEntry & ATTACKER_SQUARE_MASK] : EMPTY);
        if (bMan != bKing) {
            // One Black defender: White wins the exchange when it can take back.
            if (nTakers > 0 || KingDistance(nKing, nTo) == 1)
                gain = {true, std::uint8_t(bKing ? kQueenKeptGain : nBlackMan - 1)};
        } else if (nTakers > 0) {
            // Both a man and the king guard the square, so White's recapturing man is counted as
            // lost too. With a rook at 5 taking the queen and a knight at 3 retaking, White keeps
            // 5 - 3 - 1 = 1; a recapturing man worth as much as Black's leaves no gain.
            const std::uint8_t ucCheapest = PickLeastValuablePiece(node.m_board, nTakers, aTakers);
            const int u = ucCheapest < 64 ? PieceValue(node.m_board[ucCheapest]) : 0;
            if (ucCheapest < 64 && u < nBlackMan) gain = {true, std::uint8_t(nBlackMan - u - 1)};
        }
    }
    node.m_board[nFrom] = ucPawn;
    return gain;
}

std::uint8_t BestWhiteCaptureValue(TChessboard& node) noexcept {
    const int nKing = node.WhiteKingSquare();
    // The White king takes the man on s when no Black man guards s with the king lifted.
    const auto KingTakes = [&](int s) {
        if (KingDistance(nKing, s) != 1) return false;
        // Without lifting the king, a Black line piece aiming through the king's square would seem
        // not to guard s.
        node.m_board[nKing] = EMPTY;
        const bool bGuarded = IsAttackedByBlack(node, FileOf(s), RankOf(s));
        node.m_board[nKing] = WHITE_KING;
        return !bGuarded;
    };
    std::uint8_t ucEntry = 0;
    if (!node.IsWhiteInCheck()) {
        // Out of check only officers are looked at, so hanging pawns give 0. A capture counts at
        // full value even when Black could retake.
        int nBest = 0;
        for (int s = 0; s < 64; ++s) {
            const std::uint8_t c = node.m_board[s];
            if (c != BLACK_QUEEN && c != BLACK_ROOK && c != BLACK_BISHOP && c != BLACK_KNIGHT) continue;
            if (KingTakes(s) || FindWhiteAttackerNoKing(node, FileOf(s), RankOf(s), &ucEntry))
                nBest = std::max(nBest, PieceValue(c));
        }
        return std::uint8_t(nBest);
    }
    // The king may take any man beside it, pawns included, because leaving its square can answer
    // the check as well.
    int nBest = 0;
    for (int s = 0; s < 64; ++s)
        if (IsBlackMan(node.m_board[s]) && KingTakes(s)) nBest = std::max(nBest, PieceValue(node.m_board[s]));
    if (node.m_cWhiteKingCheck == 64) return std::uint8_t(nBest);
    const int c = node.m_cWhiteKingCheck & 63;
    const int nChecker = PieceValue(node.m_board[c]);
    // Taking the checker is the one other answer counted, so it needs testing only when it would
    // beat the king's best capture.
    if (nChecker <= nBest) return std::uint8_t(nBest);
    if (KingTakes(c) || FindWhiteAttackerNoKing(node, FileOf(c), RankOf(c), &ucEntry)) return std::uint8_t(nChecker);
    // A checking pawn that has just made its double step is taken en passant.
    if (node.m_board[c] == BLACK_PAWN && RankOf(c) == 4 && node.m_pParent != nullptr &&
        (node.m_lastMove.m_from & 63) == c + 16 && (node.m_lastMove.m_to & 63) == c) {
        // Example: a pawn going from 51 to 35 gives check; a White pawn on 34 or 36 takes it by
        // moving to 43. The file test comes first so that p cannot wrap round to the neighbouring
        // rank. The result 1 is the pawn's value, and nBest is still 0 here.
        for (const int nSide : {-1, 1}) {
            const int p = c + nSide;
            if (FileOf(c) + nSide < 0 || FileOf(c) + nSide > 7 || node.m_board[p] != WHITE_PAWN) continue;
            const TMove ep = MakeMove(p, c + 8);
            if (!IsWhiteMoveExposingKing(node, &ep)) return 1;
        }
    }
    return std::uint8_t(nBest);
}

std::uint8_t SearchMaterialBalance(TChessboard& node, int nPlies, int nThreshold, int nBalance, TMove* pOut) noexcept {
    // Parity alone picks the side to move, so each recursive call must lower nPlies by exactly
    // one.
    if (nPlies % 2 == 0) return SearchWhiteNode(node, nPlies, nThreshold, nBalance);
    TMove aReplies[kMaxMovesPerNode];
    const int n = GenerateBlackReplyList(node, aReplies);
    TChessboard child;
    int nMade = 0, nFound = 0;
    for (int i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove reply = aReplies[i];
        const std::int8_t ucMade = MakeBlackMove(child, reply, 0);
        if (ucMade == MAKE_REFUSED) continue;
        ++nMade;
        if (ucMade < 0) {
            // This overwrites any reply found earlier, so the returned count of 1 matches the
            // list.
            if (pOut != nullptr) pOut[0] = aReplies[i];
            return 1;
        }
        // A pass takes nothing, so its target field is not looked up.
        const int w = aReplies[i].IsPass() ? 0
                                           : PieceValue(node.m_board[aReplies[i].m_to & 63]) + PromotionGain(aReplies[i], 2);
        bool bSucceeds = false;
        // Example with threshold 4: a reply winning 5 from balance 0 passes if White can win back
        // 1 (5 - 1 = 4) but not 3. White's estimate is skipped when even the raw gain falls short.
        if (nBalance + w >= nThreshold) {
            const int nBack = std::max(BestWhitePromotionGain(child), int(BestWhiteCaptureValue(child)));
            bSucceeds = nBalance + w - nBack >= nThreshold && !IsMateInTwoByCheck(child);
        }
        // A reply that fails the static test may still win material later, so it is searched on
        // while plies remain; at one ply the recursion ends.
        if (!bSucceeds && nPlies > 1)
            bSucceeds = SearchMaterialBalance(child, nPlies - 1, nThreshold, nBalance + w, nullptr) != 0;
        if (!bSucceeds) continue;
        if (pOut == nullptr) return 1;
        pOut[nFound++] = aReplies[i];
    }
    // Only replies that make-move accepted are counted, so a list of nothing but refused moves is
    // judged as mate or stalemate.
    if (nMade == 0) return node.IsBlackInCheck() ? 0 : 1;
    return std::uint8_t(nFound);
}

int FindLoneWhiteOfficerThreats(TChessboard& node, TMove* pOut) noexcept {
    if (WhiteOfficers(node) != 1) return 0;
    int nOfficer = -1;
    for (int s = 0; s < 64 && nOfficer < 0; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (c == WHITE_QUEEN || c == WHITE_ROOK || c == WHITE_BISHOP || c == WHITE_KNIGHT) nOfficer = s;
    }
    if (nOfficer < 0 || CanBlackTakeOn(node, nOfficer)) return 0;
    // In a pawn race without Black rooks and queens the officer is not what decides.
    if (node.m_nBlackQueens + node.m_nBlackRooks == 0 && FindLeadingWhitePawn(node) != 255) return 0;
    // Three plies are a reply, White's answer and a second reply. The threshold of value less one
    // lets Black give up a pawn's worth: for a rook at 5, coming out 4 ahead is enough.
    return SearchMaterialBalance(node, 3, PieceValue(node.m_board[nOfficer]) - 1, 0, pOut);
}

}  // namespace tarnwick
