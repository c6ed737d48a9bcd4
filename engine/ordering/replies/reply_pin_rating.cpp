#include "engine/ordering/replies/reply_pin_rating.h"

#include <initializer_list>
#include <utility>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_taker_lists.h"
#include "core/checking_moves.h"
#include "core/legal_filters.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/slider_rays.h"
#include "engine/ordering/replies/reply_white_toward.h"
#include "engine/search/node/line_attack_probes.h"
#include "engine/search/node/node_white_men.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

using geom::IsClear;
using geom::SharesDiagonal;
using geom::SharesFileOrRank;

namespace {

constexpr std::pair<int, int> kAllDirs[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

// A White pawn the pin filter lets through (its moves are then judged one by one).
[[nodiscard]] bool PawnPassesPinFilter(const TChessboard& node, int s) noexcept {
    const int K = node.WhiteKingSquare();
    const std::uint8_t* pBoard = node.m_board;
    if (FileOf(s) == FileOf(K) && s + 8 < 64 && !pBoard[s + 8]) return true;
    if (RankOf(s) != RankOf(K) + 1 || Abs(FileOf(s) - FileOf(K)) != 1) return false;
    const int df = FileOf(s) - FileOf(K);
    const int bf = FileOf(s) + df, br = RankOf(s) + 1;
    return !IsFileRankOnBoard(bf, br) || IsBlackMan(pBoard[SquareOf(bf, br)]);
}

[[nodiscard]] bool WhiteSliderBehind(const TChessboard& node, int s, int df, int dr, bool bDiagonal) noexcept {
    return bDiagonal ? IsWhiteBishopOrQueenOnRay(node, FileOf(s), RankOf(s), df, dr)
                     : IsWhiteRookOrQueenOnRay(node, FileOf(s), RankOf(s), df, dr);
}

// The man on s, by its own moves, comes to bear on T.
[[nodiscard]] bool ManMovesToBear(const TChessboard& node, int s, int T) noexcept {
    const std::uint8_t* pBoard = node.m_board;
    const std::uint8_t c = pBoard[s];
    const int f = FileOf(s), r = RankOf(s), tf = FileOf(T), tr = RankOf(T);
    switch (c) {
    case WHITE_QUEEN:
    case WHITE_BISHOP:
        for (const auto& [df, dr] : kAllDirs) {
            if (c == WHITE_BISHOP && !(df && dr)) continue;
            const int f0 = f + df, r0 = r + dr;
            if (!IsFileRankOnBoard(f0, r0) || !PinAllowsWhiteMove(node, s, SquareOf(f0, r0))) continue;
            for (int xf = f0, xr = r0; IsFileRankOnBoard(xf, xr); xf += df, xr += dr) {
                const int d = SquareOf(xf, xr);
                if (IsWhiteMan(pBoard[d])) break;
                if (d == T) return true;  // landing on the target counts
                const bool bLine = c == WHITE_QUEEN ? (SharesFileOrRank(d, T) || SharesDiagonal(d, T)) : SharesDiagonal(d, T);
                if (bLine && IsClear(pBoard, d, T)) return true;
                if (pBoard[d]) break;
            }
        }
        return false;
    case WHITE_ROOK: {
        if (SharesFileOrRank(s, T)) {
            int nBetween = 0, nMan = -1;
            const int nStep = geom::StepTowards(s, T);
            for (int q = s + nStep; q != T; q += nStep)
                if (pBoard[q]) {
                    ++nBetween;
                    nMan = q;
                }
            return nBetween == 1 && IsBlackMan(pBoard[nMan]) && PinAllowsWhiteMove(node, s, nMan);
        }
        for (const int C : {SquareOf(tf, r), SquareOf(f, tr)}) {
            if (IsWhiteMan(pBoard[C]) || !PinAllowsWhiteMove(node, s, C)) continue;
            if (IsClear(pBoard, s, C) && IsClear(pBoard, C, T)) return true;
        }
        return false;
    }
    case WHITE_KNIGHT: {
        for (const int nOff : KnightJumpTable(s)) {
            const int d = s + nOff;
            if (IsWhiteMan(pBoard[d])) continue;
            if (Abs(FileOf(d) - tf) * Abs(RankOf(d) - tr) == 2 && PinAllowsWhiteMove(node, s, d)) return true;
        }
        return false;
    }
    case WHITE_PAWN: {
        const int H = Abs(tf - f);
        if (tr == r + 2) {
            if (H == 2) {
                const int c1 = SquareOf((f + tf) / 2, r + 1);
                if (IsBlackMan(pBoard[c1]) && PinAllowsWhiteMove(node, s, c1)) return true;
            } else if (H == 1) {
                if (!pBoard[s + 8] && PinAllowsWhiteMove(node, s, s + 8)) return true;
            } else if (H == 0) {
                for (const int d : {s + 7, s + 9}) {
                    if (Abs(FileOf(d) - f) != 1) continue;
                    if (IsBlackMan(pBoard[d]) && PinAllowsWhiteMove(node, s, d)) return true;
                }
            }
        }
        if (H == 1 && r == 1 && tr == 4 && !pBoard[s + 8] && !pBoard[s + 16] && PinAllowsWhiteMove(node, s, s + 16))
            return true;
        if (r == 6) {
            for (const int d : {s + 8, s + 7, s + 9}) {
                if (Abs(FileOf(d) - f) > 1 || d == T) continue;
                if (d == s + 8 ? pBoard[d] != EMPTY : !IsBlackMan(pBoard[d])) continue;
                if (!PinAllowsWhiteMove(node, s, d)) continue;
                if (AttacksThroughVacatedSquare(node, f, 6, FileOf(d), 7, tf, tr)) return true;
            }
        }
        return false;
    }
    default: return false;
    }
}

// The man on s steps off a line to T and uncovers a White slider of the other kind behind it.
[[nodiscard]] bool ManUncoversBearing(TChessboard& node, int s, int T) noexcept {
    const std::uint8_t* pBoard = node.m_board;
    const std::uint8_t c = pBoard[s];
    const bool bStraight = SharesFileOrRank(s, T), bDiagonal = SharesDiagonal(s, T);
    if ((!bStraight && !bDiagonal) || !IsClear(pBoard, s, T)) return false;
    const int df = Sign(FileOf(s) - FileOf(T)), dr = Sign(RankOf(s) - RankOf(T));
    const bool bLineSliders = node.m_nWhiteQueens + node.m_nWhiteRooks != 0;
    const bool bDiagonalSliders = node.m_nWhiteQueens + node.m_nWhiteBishops != 0;
    auto StepOff = [&](bool bDiagonalSteps) {
        for (const auto& [sf, sr] : kAllDirs) {
            if (bool(sf && sr) != bDiagonalSteps) continue;
            const int xf = FileOf(s) + sf, xr = RankOf(s) + sr;
            if (!IsFileRankOnBoard(xf, xr)) continue;
            const int d = SquareOf(xf, xr);
            if (!IsWhiteMan(pBoard[d]) && PinAllowsWhiteMove(node, s, d)) return true;
        }
        return false;
    };
    switch (c) {
    case WHITE_ROOK: return bDiagonal && bDiagonalSliders && WhiteSliderBehind(node, s, df, dr, true) && StepOff(false);
    case WHITE_BISHOP: return bStraight && bLineSliders && WhiteSliderBehind(node, s, df, dr, false) && StepOff(true);
    case WHITE_KING:
    case WHITE_PAWN:
    case WHITE_KNIGHT: {
        if (bStraight ? !(bLineSliders && WhiteSliderBehind(node, s, df, dr, false))
                      : !(bDiagonalSliders && WhiteSliderBehind(node, s, df, dr, true)))
            return false;
        TMove aMoves[kMaxMovesPerNode];
        const int n = GenerateWhiteManMoves(node, s, aMoves);
        for (int i = 0; i < n; ++i) {
            const int d = aMoves[i].m_to & 63;
            // The king steps only where Black does not attack, judged with its own square empty.
            if (c == WHITE_KING ? IsSquareAttackedWithSquareCleared(node, FileOf(d), RankOf(d), s)
                                : !PinAllowsWhiteMove(node, s, d))
                continue;
            const bool bLeaves = bStraight ? (FileOf(s) == FileOf(T) ? FileOf(d) != FileOf(s) : RankOf(d) != RankOf(s))
                                           : !IsSquareBetween(d, s, T);
            if (bLeaves) return true;
        }
        return false;
    }
    default: return false;
    }
}

// A move of the line ended on nSq (the root, which has no parent, is not looked at).
[[nodiscard]] bool LineMoveArrivedOn(const TChessboard& node, int nSq) noexcept {
    for (const TChessboard* p = &node; p && p->m_pParent; p = p->m_pParent)
        if ((p->m_lastMove.m_to & 63) == nSq) return true;
    return false;
}

// White castles and the rook from its new square (f1 or d1) bears on T along rank 1 or up its
// file, e1 counted empty. The right stands when king and rook are on their squares in the node
// and at the root and no move of the line arrived on either; the king's transit squares must be
// free of Black attacks.
[[nodiscard]] bool CastlingRookReaches(TChessboard& node, int T, bool bShort) noexcept {
    constexpr int kE1 = 4;
    const int nCorner = bShort ? 7 : 0, nRookTo = bShort ? 5 : 3;
    if (node.WhiteKingSquare() != kE1 || node.IsWhiteInCheck()) return false;
    if (RankOf(T) != 0 && FileOf(T) != nRookTo) return false;
    if (node.m_board[nCorner] != WHITE_ROOK) return false;
    for (int s = bShort ? 5 : 1; s < (bShort ? 7 : 4); ++s)
        if (node.m_board[s] != EMPTY) return false;
    const TChessboard* pRoot = node.m_pSearchData ? ThreadState(node).m_pRootNode : nullptr;
    if (!pRoot) {
        pRoot = &node;
        while (pRoot->m_pParent) pRoot = pRoot->m_pParent;
    }
    if (pRoot->m_board[nCorner] != WHITE_ROOK || pRoot->m_board[kE1] != WHITE_KING) return false;
    if (LineMoveArrivedOn(node, nCorner) || LineMoveArrivedOn(node, kE1)) return false;
    const int nTransit = bShort ? 6 : 2;
    if (IsAttackedByBlack(node, FileOf(nRookTo), 0) || IsAttackedByBlack(node, FileOf(nTransit), 0)) return false;
    if (T == nRookTo) return true;
    node.m_board[kE1] = EMPTY;
    const bool bClear = IsClear(node.m_board, nRookTo, T);
    node.m_board[kE1] = WHITE_KING;
    return bClear;
}

// The king comes to bear on T by a step: T two steps away, and a square next to both free of
// White men and of Black attacks.
[[nodiscard]] bool KingStepReaches(const TChessboard& node, int K, int T) noexcept {
    if (KingDistance(K, T) != 2) return false;
    for (const auto& [df, dr] : kAllDirs) {
        const int xf = FileOf(K) + df, xr = RankOf(K) + dr;
        if (!IsFileRankOnBoard(xf, xr)) continue;
        const int d = SquareOf(xf, xr);
        if (KingDistance(d, T) != 1 || IsWhiteMan(node.m_board[d])) continue;
        if (!IsAttackedByBlack(node, xf, xr)) return true;
    }
    return false;
}

// The White man on s comes to bear on T with one move: in check by a legal move; otherwise by its
// own move (the king by a step or castling), or, a queen apart, by stepping off a line to T and
// uncovering a White slider behind it.
[[nodiscard]] bool WhiteManReachesFrom(TChessboard& node, int s, int T) noexcept {
    const std::uint8_t c = node.m_board[s];
    if (node.IsWhiteInCheck()) {
        TMove aMoves[kMaxMovesPerNode];
        std::uint8_t n = GenerateWhiteManMoves(node, s, aMoves);
        n = FilterLegalWhiteMoves(node, aMoves, n);
        for (int i = 0; i < n; ++i)
            if (DoesMoveAttackSquare(node, aMoves[i], T)) return true;
        return false;
    }
    if (c == WHITE_KING) {
        if (KingStepReaches(node, s, T) || CastlingRookReaches(node, T, true) || CastlingRookReaches(node, T, false))
            return true;
    } else if (ManMovesToBear(node, s, T)) {
        return true;
    }
    return c != WHITE_QUEEN && ManUncoversBearing(node, s, T);
}

// Some White man (the king too when bWithKing) comes to bear on (f, r) with one move. A man other
// than the king that cannot move for a pin is passed over; a pawn beside or in front of its king
// is judged move by move instead.
template <bool bWithKing>
[[nodiscard]] bool AnyWhiteManReaches(TChessboard& node, int f, int r) noexcept {
    const int T = SquareOf(f, r);
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (!IsWhiteMan(c) || s == T) continue;
        if (c == WHITE_KING) {
            if (!bWithKing) continue;
        } else if (IsWhiteManPinned(node, FileOf(s), RankOf(s)) && !(c == WHITE_PAWN && PawnPassesPinFilter(node, s))) {
            continue;
        }
        if (WhiteManReachesFrom(node, s, T)) return true;
    }
    return false;
}

}  // namespace

bool CanWhiteManReachSquare(TChessboard& node, int f, int r) noexcept { return AnyWhiteManReaches<true>(node, f, r); }

bool CanWhiteManReachSquareFrom(TChessboard& node, int nSq, int f, int r) noexcept {
    return WhiteManReachesFrom(node, nSq, SquareOf(f, r));
}

bool CanWhiteManReachBlackKingZone(TChessboard& node, int nSq) noexcept {
    // No pin screen here: a pinned man's moves meet the pin rule one by one. The man's own square
    // is a target like any other (a queen next to the king reaches it by stepping off a line).
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = node.m_cBlackKingFile + df, r = node.m_cBlackKingRank + dr;
            if ((df == 0 && dr == 0) || !IsFileRankOnBoard(f, r)) continue;
            if (WhiteManReachesFrom(node, nSq, SquareOf(f, r))) return true;
        }
    return false;
}

namespace {

[[nodiscard]] std::uint8_t RatePinnedByLastMove(TChessboard& node, bool bPawnsCount) noexcept {
    const int M = node.m_lastMove.m_to & 63, K = node.WhiteKingSquare();
    const bool bStraight = SharesFileOrRank(M, K), bDiagonal = SharesDiagonal(M, K);
    if (!bStraight && !bDiagonal) return 0;
    const std::uint8_t c = node.m_board[M];
    if (bStraight ? !IsBlackLineSlider(c) : !IsBlackDiagonalSlider(c)) return 0;
    const int nStep = geom::StepTowards(M, K);
    int S = M + nStep;
    while (S != K && !node.m_board[S]) S += nStep;
    if (S == K) return 0;  // a check, no pin
    const std::uint8_t x = node.m_board[S];
    if (IsBlackMan(x) || (bStraight ? IsWhiteLineSlider(x) : IsWhiteDiagonalSlider(x))) return 0;
    if (!IsClear(node.m_board, S, K)) return 0;
    if (x == WHITE_PAWN) {
        if (!bPawnsCount) return 0;
        const int f = FileOf(S);
        bool bCosts = false;
        for (const int d : {S + 7, S + 9}) {
            if (d >= 64 || Abs(FileOf(d) - f) != 1) continue;
            if (d != M && IsBlackMan(node.m_board[d])) bCosts = true;
        }
        if (FileOf(M) != f && S + 8 < 64 && !node.m_board[S + 8]) bCosts = true;
        if (!bCosts) return 0;
    }
    const int sf = FileOf(S), sr = RankOf(S);
    if (IsAttackedByWhiteExceptKing(node, sf, sr)) return 1;
    std::uint8_t aList[kAttackerListCapacity];
    const int nBlack = ListBlackAttackersPinMarked(node, sf, sr, aList);
    const int d = KingDistance(S, K);
    if (d <= 1 && nBlack <= 1) return 1;
    if (d == 2 && nBlack == 1) return CanWhiteManReachSquare(node, sf, sr) ? 1 : 2;
    return CanWhiteBringAttackOnSquare(node, sf, sr) ? 1 : 2;
}

}  // namespace

bool CanWhiteBringAttackOnSquare(TChessboard& node, int f, int r) noexcept { return AnyWhiteManReaches<false>(node, f, r); }

std::uint8_t RateWhiteManPinnedByLastMove(TChessboard& node) noexcept { return RatePinnedByLastMove(node, true); }

std::uint8_t RateWhitePiecePinnedByLastMove(TChessboard& node) noexcept { return RatePinnedByLastMove(node, false); }

}  // namespace tarnwick
