// How soon a White pawn promotes without Black being able to stop it: the ply limit of a
// tolerated queen or rook loss. Every probe works on local copies of the node; men lifted off the
// board are put back before any return.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_reach.h"
#include "core/board_queries.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/promotion_threat.h"
#include "core/types.h"
#include "engine/heuristics/probes/detection_material_rules.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/heuristics/positions/listed_men_tests.h"
#include "engine/nodecheck/node_check_blocks.h"

namespace tarnwick {

namespace {

using TLocalMoves = std::array<TMove, kMaxMovesPerNode>;

int KingSteps(int nFile, int nRank, int nSq) noexcept {
    return std::max(std::abs(nFile - FileOf(nSq)), std::abs(nRank - RankOf(nSq)));
}

int BlackKingSteps(const TChessboard& b, int nSq) noexcept {
    return KingSteps(b.m_cBlackKingFile, b.m_cBlackKingRank, nSq);
}

// Black (to move) can take the White man on x.
bool CanBlackTakeBack(TChessboard& b, int x) {
    const int f = FileOf(x), r = RankOf(x);
    if (!b.IsBlackInCheck() || b.m_cBlackKingCheck == x) {
        std::uint8_t e = 0;
        if (BlackKingSteps(b, x) <= 1 && !IsAttackedByWhite(b, f, r)) return true;
        return FindBlackAttackerNoKing(b, f, r, &e);
    }
    return BlackKingSteps(b, x) == 1 && !IsAttackedByWhiteWithSquareEmptied(b, f, r, b.BlackKingSquare());
}

// Black's moves that check the White king, made on copies of b: fn(child, result) for each;
// fn returns true to stop. Returns whether fn stopped.
template <class F>
bool ForEachBlackCheck(TChessboard& b, F&& fn) {
    TLocalMoves aMoves;
    const int n = GenerateBlackReplyList(b, aMoves.data());
    for (int i = 0; i < n; ++i) {
        if (aMoves[std::size_t(i)].IsPass()) continue;
        TChessboard child;
        CopyChild(child, b);
        TMove m = aMoves[std::size_t(i)];
        const std::int8_t r = MakeBlackMove(child, m, 0);
        if (r == MAKE_REFUSED || !child.IsWhiteInCheck()) continue;
        if (fn(child, r)) return true;
    }
    return false;
}

}  // namespace

bool HasLegalBlackMoveFrom(TChessboard& b, int nSq) {
    TLocalMoves aMoves;
    const std::uint8_t n = GenerateBlackManMoves(b, nSq, aMoves.data());
    return FilterLegalBlackMoves(b, aMoves.data(), n) > 0;
}

bool CanSomeBlackManReachSquare(TChessboard& b, int d) {
    // A man already on d (not a pawn) only has to be able to move at all.
    const std::uint8_t u = b.m_board[d];
    if (IsBlackMan(u) && u != BLACK_PAWN && HasLegalBlackMoveFrom(b, d)) return true;
    return CanAnotherBlackManReachSquare(b, FileOf(d), RankOf(d));
}

bool EveryWhiteMoveLeavesSquareTakeable(TChessboard& b, int t) {
    if (b.m_nMoves < 2) return false;
    TLocalMoves aMoves;
    const int n = GenerateWhiteMoveList(b, aMoves.data());
    for (int i = 0; i < n; ++i) {
        TChessboard child;
        CopyChild(child, b);
        TMove m = aMoves[std::size_t(i)];
        if (!MakeWhiteMove(child, m)) continue;
        if (!CanBlackTakeBack(child, t)) return false;
    }
    return true;
}

bool CanBlackReachSquareWithCheck(TChessboard& b, int t) {
    if (b.m_nMoves <= 2) return false;
    return ForEachBlackCheck(b, [&](TChessboard& child, std::int8_t r) {
        if (r == MAKE_HOPELESS) return true;
        if (child.m_nMoves <= 1) return false;
        TLocalMoves aMoves;
        const int n = GenerateWhiteMoveList(child, aMoves.data());
        for (int i = 0; i < n; ++i) {
            TChessboard grand;
            CopyChild(grand, child);
            TMove m = aMoves[std::size_t(i)];
            if (!MakeWhiteMove(grand, m)) continue;
            std::uint8_t e = 0;
            if (!FindBlackAttacker(grand, FileOf(t), RankOf(t), &e) && !CanSomeBlackManReachSquare(grand, t))
                return false;
        }
        return true;  // no White reply at all, or Black gets to t after each
    });
}

bool CanBlackStopSeventhRankPawn(TChessboard& b, int s) {
    const int t = s + 8, f = FileOf(s);
    if (b.m_board[t] != EMPTY) return true;
    if (CanBlackTakeBack(b, s)) return true;
    if (f > 0 && f < 7 && b.m_board[s - 1] == WHITE_PAWN && b.m_board[s + 1] == WHITE_PAWN) return false;

    std::uint8_t aList[32];
    const int n = ListBlackAttackersXrayUnpinned(b, FileOf(t), RankOf(t), aList);
    if (n > 0) {
        if (!IsSquareAttackedByWhitePawn(b, FileOf(t), RankOf(t)) || n >= 2) return true;
        if (f > 0 && b.m_board[s - 1] == WHITE_PAWN && CanBlackTakeBack(b, s - 1)) return true;
        if (f < 7 && b.m_board[s + 1] == WHITE_PAWN && CanBlackTakeBack(b, s + 1)) return true;
    }
    if (b.IsBlackInCheck()) return false;

    if (!IsSquareAttackedByWhitePawn(b, FileOf(t), RankOf(t))) {
        b.m_board[s] = EMPTY;
        --b.m_nWhitePawns;
        const bool bReach = CanSomeBlackManReachSquare(b, t) || CanBlackReachSquareWithCheck(b, t);
        b.m_board[s] = WHITE_PAWN;
        ++b.m_nWhitePawns;
        if (bReach) return true;
    } else {
        const int q = (f > 0 && b.m_board[s - 1] == WHITE_PAWN) ? s - 1 : s + 1;
        // Another White man defends t when the pawn on q is lifted (on a copy, so that the
        // cached squares and counters stay as they are).
        TChessboard lifted = b;
        lifted.m_board[q] = EMPTY;
        --lifted.m_nWhitePawns;
        std::uint8_t e = 0;
        const bool bOtherGuard = FindWhiteAttackerPinMarked(lifted, FileOf(t), RankOf(t), &e);
        if (!bOtherGuard && BlackKingSteps(b, q) == 1 &&
            !IsAttackedByWhiteWithSquareEmptied(b, FileOf(q), RankOf(q), b.BlackKingSquare()))
            return true;
        const int nq = ListBlackAttackersNoKing(b, FileOf(q), RankOf(q), aList);
        for (int i = 0; i < nq; ++i) {
            const std::uint8_t u = b.m_board[aList[i] & ATTACKER_SQUARE_MASK];
            if (u == BLACK_BISHOP || u == BLACK_QUEEN) return true;
        }
    }

    if (b.m_nMoves > 2) {
        const bool bStops = ForEachBlackCheck(b, [&](TChessboard& child, std::int8_t r) {
            return r == MAKE_HOPELESS || EveryWhiteMoveLeavesSquareTakeable(child, t);
        });
        if (bStops) return true;
    }
    return false;
}

bool CanSixthRankPawnBeStopped(TChessboard& b, int p) {
    const int f = FileOf(p);
    struct TAdvance {
        int nTo;
        bool bOk;
    } aAdvances[3] = {
        {p + 8, !b.IsWhiteInCheck() && b.m_board[p + 8] == EMPTY},
        {p + 7, f > 0 && IsBlackMan(b.m_board[p + 7]) && b.m_board[p + 7] != BLACK_KING && (!b.IsWhiteInCheck() || b.m_cWhiteKingCheck == p + 7)},
        {p + 9, f < 7 && IsBlackMan(b.m_board[p + 9]) && b.m_board[p + 9] != BLACK_KING && (!b.IsWhiteInCheck() || b.m_cWhiteKingCheck == p + 9)},
    };
    for (const TAdvance& a : aAdvances) {
        if (!a.bOk) continue;
        TChessboard child;
        CopyChild(child, b);
        TMove m = MakeMove(p, a.nTo);
        if (!MakeWhiteMove(child, m)) continue;  // the make-move refuses a pinned pawn's step
        if (!CanBlackStopSeventhRankPawn(child, a.nTo)) return false;
    }
    return true;
}

std::uint8_t CountMovesToUnstoppablePromotion(TChessboard& node, bool bAllowCaptures) {
    TChessboard aSlots[2];
    TChessboard* pCur = &node;
    int nSlot = 0;
    // 1. Black moves first: a pass, or the first evasion the make-move accepts.
    while (!pCur->WhiteToMove()) {
        if (pCur->m_nWhitePawns == 0 || pCur->m_nMoves == 0) return kNoPromotion;
        TChessboard& child = aSlots[nSlot];
        nSlot ^= 1;
        if (!pCur->IsBlackInCheck()) {
            CopyChild(child, *pCur);
            const std::uint8_t k = std::uint8_t(pCur->BlackKingSquare());
            TMove pass{k, k, 0, 0};
            (void)MakeBlackMove(child, pass, 1);
        } else {
            TLocalMoves aMoves;
            const int n = GenerateBlackCheckEvasions(*pCur, aMoves.data());
            bool bMade = false;
            for (int i = 0; i < n && !bMade; ++i) {
                CopyChild(child, *pCur);
                TMove m = aMoves[std::size_t(i)];
                const std::int8_t r = MakeBlackMove(child, m, 0);
                if (r == MAKE_HOPELESS) return kNoPromotion;
                bMade = r != MAKE_REFUSED;
            }
            if (!bMade) return 1;
        }
        pCur = &child;
    }
    TChessboard& b = *pCur;
    if (b.m_nWhitePawns == 0) return kNoPromotion;

    // Black's long-range pieces count as absent when it has none, or (guarded men shut in) all
    // of them are immobile listed men.
    const bool bListed = (b.Heur & SH_DONTLETFIGUREUNBLOCK) != 0;
    const auto Absent = [&](int nCount, std::uint8_t (*fnImmobile)(TChessboard&) noexcept) {
        return nCount == 0 || (bListed && fnImmobile(b) == nCount);
    };
    const bool bNoQueens = Absent(b.m_nBlackQueens, &CountImmobileListedBlackQueens);
    const bool bNoRooks = Absent(b.m_nBlackRooks, &CountImmobileListedBlackRooks);
    const bool bNoBishops = Absent(b.m_nBlackBishops, &CountImmobileListedBlackBishops);

    int nBest = kNoPromotion;
    for (int s = 32; s < 64; ++s) {
        if (b.m_board[s] != WHITE_PAWN) continue;
        const int c = RankOf(s), f = FileOf(s);
        // 1. A seventh-rank pawn that promotes where Black cannot take back.
        if (c == 6) {
            const int aTargets[3] = {
                !b.IsWhiteInCheck() && b.m_board[s + 8] == EMPTY ? s + 8 : -1,
                f > 0 && IsBlackMan(b.m_board[s + 7]) && b.m_board[s + 7] != BLACK_KING && (!b.IsWhiteInCheck() || b.m_cWhiteKingCheck == s + 7) ? s + 7 : -1,
                f < 7 && IsBlackMan(b.m_board[s + 9]) && b.m_board[s + 9] != BLACK_KING && (!b.IsWhiteInCheck() || b.m_cWhiteKingCheck == s + 9) ? s + 9 : -1,
            };
            for (const int t : aTargets) {
                if (t < 0) continue;
                b.m_board[s] = EMPTY;
                bool bSafe = !IsAttackedByBlack(b, FileOf(t), RankOf(t));
                if (!bSafe) bSafe = BlackKingSteps(b, t) == 1 && IsAttackedByWhiteScan(b, FileOf(t), RankOf(t));
                b.m_board[s] = WHITE_PAWN;
                if (bSafe) return 1;
            }
        }
        // 2. A free run up the file.
        bool bRun = false;
        const bool bMayRun = bNoQueens && bNoRooks && (bNoBishops || (c == 5 && !CanSixthRankPawnBeStopped(b, s)));
        if (bMayRun) {
            bRun = true;
            for (int r = c + 1; r < 8 && bRun; ++r) {
                const int q = SquareOf(f, r);
                if (b.m_board[q] != EMPTY && IsBlackMan(b.m_board[q])) bRun = false;
                else if (IsAttackedByWhite(b, f, r) ? IsAttackedByBlackExceptKing(b, f, r) : IsAttackedByBlack(b, f, r))
                    bRun = false;
            }
            if (bRun) nBest = std::min(nBest, 7 - c);
        }
        // 3. A capture onto the path.
        if (bAllowCaptures && !bRun) {
            for (const int t : {f > 0 ? s + 7 : -1, f < 7 ? s + 9 : -1}) {
                if (t < 0 || !IsBlackMan(b.m_board[t]) || b.m_board[t] == BLACK_KING) continue;
                TChessboard child;
                CopyChild(child, b);
                TMove m = MakeMove(s, t);
                if (c == 6) {
                    // A capture that promotes: a queen, judged on Black's side.
                    m = MakeMove(s, t, FIG_QUEEN);
                }
                if (!MakeWhiteMove(child, m)) continue;
                if (CanBlackTakeBack(child, t)) continue;
                if (c == 6) {
                    nBest = std::min(nBest, 1);
                } else if (CountMovesToUnstoppablePromotion(child, false) != kNoPromotion) {
                    nBest = std::min(nBest, 7 - c);
                }
            }
        }
    }
    return std::uint8_t(nBest);
}

std::uint8_t CountMovesToPromotionAfterKingRecapture(TChessboard& node, int nSq) {
    const int nPieces = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    const std::uint8_t u = node.m_board[nSq];
    const bool bLoneOnSquare =
        nPieces == 1 && (u == BLACK_QUEEN || u == BLACK_ROOK || u == BLACK_BISHOP || u == BLACK_KNIGHT);
    if (nPieces != 0 && !bLoneOnSquare) return kNoPromotion;
    if (KingSteps(node.m_cWhiteKingFile, node.m_cWhiteKingRank, nSq) != 1) return kNoPromotion;
    const int nKing = node.WhiteKingSquare();
    node.m_board[nKing] = EMPTY;
    const bool bGuarded = IsAttackedByBlack(node, FileOf(nSq), RankOf(nSq));
    node.m_board[nKing] = WHITE_KING;
    if (bGuarded) return kNoPromotion;
    TChessboard child;
    CopyChild(child, node);
    TMove m = MakeMove(nKing, nSq);
    if (!MakeWhiteMove(child, m)) return kNoPromotion;
    return CountMovesToUnstoppablePromotion(child, true);
}

namespace {

// White to move, not in check: the pawn on s (sixth rank) gets through. Either the Black king
// beside it on the back rank cannot stop two squares White holds, or one step to the seventh rank
// lands where Black neither attacks the pawn nor the promotion square, cannot bring a man there
// and has no check to gain time.
bool SixthRankPawnGetsThrough(TChessboard& b, int s) {
    const int f = FileOf(s);
    if (b.m_cBlackKingRank == 7 && std::abs(b.m_cBlackKingFile - f) == 1) {
        b.m_board[s] = EMPTY;
        std::uint8_t e = 0;
        bool bHeld = true;
        for (const int q : {s + 8, s + 16}) {
            if (!IsAttackedByWhite(b, FileOf(q), RankOf(q)) || FindBlackAttackerNoKingPinMarked(b, FileOf(q), RankOf(q), &e))
                bHeld = false;
        }
        b.m_board[s] = WHITE_PAWN;
        if (bHeld && !IsPinnedToWhiteKing(b, f, RankOf(s))) return true;
    }
    const int aTargets[3] = {
        b.m_board[s + 8] == EMPTY && b.m_board[s + 16] == EMPTY ? s + 8 : -1,
        f > 0 && IsBlackMan(b.m_board[s + 7]) && b.m_board[s + 7] != BLACK_KING ? s + 7 : -1,
        f < 7 && IsBlackMan(b.m_board[s + 9]) && b.m_board[s + 9] != BLACK_KING ? s + 9 : -1,
    };
    for (const int t : aTargets) {
        if (t < 0) continue;
        TChessboard child;
        CopyChild(child, b);
        TMove m = MakeMove(s, t);
        if (!MakeWhiteMove(child, m)) continue;
        const int p = t + 8;
        if (IsAttackedByBlack(child, FileOf(t), RankOf(t)) || IsAttackedByBlack(child, FileOf(p), RankOf(p))) continue;
        if (CanAnotherBlackManReachSquare(child, FileOf(p), RankOf(p)) || BlackHasCheckingMove(child)) continue;
        return true;
    }
    return false;
}

// Black has no piece: a White pawn outside the Black king's square with no Black man ahead of it
// on its own or a neighbouring file.
bool HasPawnOutsideKingSquare(const TChessboard& b) {
    for (int s = 8; s < 56; ++s) {
        if (b.m_board[s] != WHITE_PAWN) continue;
        const int f = FileOf(s), r = RankOf(s);
        if (!(b.m_cBlackKingRank < r || std::abs(b.m_cBlackKingFile - f) > 7 - r)) continue;
        bool bFree = true;
        for (int rr = r + 1; rr < 8 && bFree; ++rr)
            for (int ff = std::max(0, f - 1); ff <= std::min(7, f + 1); ++ff)
                if (IsBlackMan(b.m_board[SquareOf(ff, rr)])) bFree = false;
        if (bFree) return true;
    }
    return false;
}

// 1 White has promotion prospects, 0 not, -1 a Black reply the active heuristics reject ended
// the test.
int HasWhitePromotionProspectsEx(TChessboard& node) {
    if (node.m_nWhitePawns == 0) return 0;
    if (node.WhiteToMove()) {
        if (HasSafeWhitePromotion(node)) return 1;
        if (node.IsWhiteInCheck()) return HasPromotableWhitePawn(node) ? 1 : 0;
        if (node.m_nMoves > 1)
            for (int s = 40; s < 48; ++s)
                if (node.m_board[s] == WHITE_PAWN && SixthRankPawnGetsThrough(node, s)) return 1;
        return 0;
    }
    TLocalMoves aMoves;
    const int n = GenerateBlackReplyList(node, aMoves.data());
    bool bAny = false;
    for (int i = 0; i < n; ++i) {
        TChessboard child;
        CopyChild(child, node);
        TMove m = aMoves[std::size_t(i)];
        const std::int8_t r = MakeBlackMove(child, m, 0);
        if (r == MAKE_REFUSED) continue;
        if (r == MAKE_HOPELESS) return -1;
        bAny = true;
        if (!HasWhitePromotionThreat(child)) return 0;
    }
    return bAny ? 1 : 0;
}

}  // namespace

bool HasWhitePromotionProspects(TChessboard& node) { return HasWhitePromotionProspectsEx(node) > 0; }

bool CanWhitePromoteUnstoppably(TChessboard& node) {
    if (node.m_nWhitePawns == 0) return false;
    const int v = HasWhitePromotionProspectsEx(node);
    if (v != 0) return v > 0;
    const int nPieces = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    return nPieces == 0 && HasPawnOutsideKingSquare(node);
}

}  // namespace tarnwick
