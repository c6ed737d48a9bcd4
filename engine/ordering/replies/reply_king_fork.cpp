/*
 * Finds out whether a step of the White king attacks at least two Black targets that one Black
 * move cannot save. WhiteKingHasForkingFlight tries the neighbouring squares,
 * IsWhiteKingForkSquare gathers the targets around one of them, and a pair of targets goes through
 * BlackCanParryThreatsAfterMove, which plays the step, to BlackCanParryTwoThreats, which searches
 * for the saving move. The helpers use the node as a shared scratch board: a return between
 * lifting the White king and putting it back would leave a board without a king.
 */
#include "engine/ordering/replies/reply_king_fork.h"

#include <utility>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_checking_moves.h"
#include "core/black_moves_toward.h"
#include "core/board_queries.h"
#include "core/checking_moves.h"
#include "core/movegen.h"
#include "engine/heuristics/positions/black_queen_checks.h"
#include "engine/ordering/replies/reply_parry_lists.h"
#include "engine/search/node/node_checks.h"

namespace tarnwick {

using geom::FirstManOnRay;
using geom::IsClear;
using geom::SharesDiagonal;
using geom::SharesFileOrRank;
using geom::SharesLine;

namespace {

[[nodiscard]] bool IsBlackOfficer(std::uint8_t c) noexcept {
    return c == BLACK_BISHOP || c == BLACK_ROOK || c == BLACK_QUEEN || c == BLACK_KNIGHT;
}

// An eighth-rank square without a Black man above a White pawn: the pawn's promotion square.
[[nodiscard]] bool IsPromotionTarget(const TChessboard& node, int t) noexcept {
    // The rank test stands before the read of t - 8 because that index is negative for first-rank
    // squares. With t = 60 (e8) the pawn is looked for on 52 (e7).
    return !IsBlackMan(node.m_board[t]) && RankOf(t) == 7 && node.m_board[t - 8] == WHITE_PAWN;
}

// White cannot take the moved man where it lands (the man lifted from its from-square).
[[nodiscard]] bool IsSafeBlackMove(TChessboard& node, const TMove& m) noexcept {
    const int nTo = m.m_to & 63;
    return !CanWhiteCaptureWithManRemoved(node, FileOf(nTo), RankOf(nTo), m.m_from & 63);
}

template <typename TList>
[[nodiscard]] bool AnySafe(TChessboard& node, const TList* pMoves, int n) noexcept {
    for (int i = 0; i < n; ++i)
        if (IsSafeBlackMove(node, pMoves[i])) return true;
    return false;
}

// The White king on K takes on s: next to it, s unguarded by Black with the king lifted.
[[nodiscard]] bool WhiteKingTakesOn(TChessboard& node, int K, int s) noexcept {
    if (KingDistance(K, s) != 1) return false;
    // With the king still on K a Black slider's line would stop there: for a rook on e8 and a king
    // on e4 stepping back to e3, the square would look unguarded.
    node.m_board[K] = EMPTY;
    const bool bGuarded = IsAttackedByBlack(node, FileOf(s), RankOf(s));
    node.m_board[K] = WHITE_KING;
    return !bGuarded;
}

// A direct check by the bishop or rook on T from a square White cannot take: each square of its own
// lines (up to the first man, a White one taken) that sees the White king.
[[nodiscard]] bool SliderHasSafeCheck(TChessboard& node, int T) noexcept {
    const int K = node.WhiteKingSquare();
    const std::uint8_t ucKind = PieceKind(node.m_board[T]);
    for (int ndf = -1; ndf <= 1; ++ndf)
        for (int ndr = -1; ndr <= 1; ++ndr) {
            if (!ndf && !ndr) continue;
            const bool bDiagonalRay = ndf && ndr;
            if (bDiagonalRay ? !(ucKind & FIG_BISHOP) : !(ucKind & FIG_ROOK)) continue;
            for (int tf = FileOf(T) + ndf, tr = RankOf(T) + ndr; IsFileRankOnBoard(tf, tr); tf += ndf, tr += ndr) {
                const int X = SquareOf(tf, tr);
                const std::uint8_t c = node.m_board[X];
                if (IsBlackMan(c) || X == K) break;
                // The check has to run along the same sort of line the man moves on. A rook on a8
                // against a king on e1 finds a1 (by the rank) and e8 (by the file).
                const bool bSees = bDiagonalRay ? SharesDiagonal(X, K) : SharesFileOrRank(X, K);
                if (bSees && IsClear(node.m_board, X, K, T) && PinAllowsBlackMove(node, T, X) &&
                    IsSafeBlackMove(node, MakeMove(T, X)))
                    return true;
                if (c) break;
            }
        }
    return false;
}

// A knight check from a square White cannot take (the knight judged where it stands now).
[[nodiscard]] bool KnightHasSafeCheck(TChessboard& node, int T) noexcept {
    const int K = node.WhiteKingSquare();
    int nLast = -1;
    for (const int nOff : KnightJumpTable(T)) {
        const int X = T + nOff;
        if (X == nLast) continue;  // the table repeats its last jump
        nLast = X;
        if (IsBlackMan(node.m_board[X]) || Abs(FileOf(X) - FileOf(K)) * Abs(RankOf(X) - RankOf(K)) != 2) continue;
        if (!PinAllowsBlackMove(node, T, X)) continue;
        std::uint8_t ucEntry = 0;
        if (WhiteKingTakesOn(node, K, X) || FindWhiteAttackerNoKing(node, FileOf(X), RankOf(X), &ucEntry)) continue;
        return true;
    }
    return false;
}

// The man on T steps off the White king's line and uncovers a check by the Black slider behind it
// that White cannot simply take (or can take only while the check stands).
[[nodiscard]] bool HasUncoveredCheck(TChessboard& node, int T) noexcept {
    const int K = node.WhiteKingSquare();
    if (!SharesLine(T, K) || !IsClear(node.m_board, T, K)) return false;
    // The step points from the king through T, so the scan from T looks for the slider on the far
    // side: king e1 and T on e4 give (0, 1) and a search from e5 upward.
    const int df = Sign(FileOf(T) - FileOf(K)), dr = Sign(RankOf(T) - RankOf(K));
    const int S = FirstManOnRay(node.m_board, T, df, dr);
    if (S < 0) return false;
    const bool bDiagonal = SharesDiagonal(T, K);
    if (bDiagonal ? !IsBlackDiagonalSlider(node.m_board[S]) : !IsBlackLineSlider(node.m_board[S])) return false;
    if (!CanBlackManLeaveLine(node, FileOf(T), RankOf(T), df, dr)) return false;
    std::uint8_t ucEntry = 0;
    if (!WhiteKingTakesOn(node, K, S) && !FindWhiteAttackerNoKing(node, FileOf(S), RankOf(S), &ucEntry)) return true;
    TMove aLeave[kParryListCapacity];
    const int n = ListBlackMovesLeavingLine(node, FileOf(T), RankOf(T), df, dr, aLeave);
    // White can take the slider as things stand, so the leaving moves are tried for one that stops
    // the capture, such as by blocking its path or, against the king, by guarding S.
    for (int i = 0; i < n; ++i)
        if (!CanWhiteCaptureAfterBlackMove(node, S, aLeave[i])) return true;
    return false;
}

// Black wins the White pawn below the promotion square P, leaving the man on T guarded.
[[nodiscard]] bool WinsPromotingPawn(TChessboard& node, int T, int P) noexcept {
    const int p = P - 8, pf = FileOf(p), pr = RankOf(p);
    const int K = node.WhiteKingSquare();
    // A White guard other than the king ends the attempt, so past the next two tests only the king
    // can still retake on p.
    if (IsSquareAttackedByWhitePawn(node, pf, pr)) return false;
    std::uint8_t aList[kAttackerListCapacity];
    if (ListWhiteAttackersNoKing(node, pf, pr, aList) != 0) return false;
    // The king beside the pawn retakes unless a second Black man backs up the taker; the x-ray
    // list also counts men lined up behind one another.
    if (KingDistance(K, p) == 1 && ListBlackAttackersXray(node, pf, pr, aList) < 2) return false;
    TMove aTakes[kParryListCapacity];
    const int n = ListBlackMovesOntoSquare(node, p, aTakes);
    // When T itself takes the pawn it has left the attacked square and needs no guard there; any
    // other taker must leave T guarded.
    for (int i = 0; i < n; ++i)
        if ((aTakes[i].m_from & 63) == T || IsSquareGuardedByBlackAfterMove(node, FileOf(T), RankOf(T), aTakes[i]))
            return true;
    return false;
}

// A safe Black check after which (the White king lifted) the man on T is guarded.
[[nodiscard]] bool HasSafeCheckGuarding(TChessboard& node, int T) noexcept {
    TMove aChecks[kCheckingMovesCapacity];
    const int n = GenerateBlackMovesWithTests(node, aChecks);
    const int K = node.WhiteKingSquare();
    for (int i = 0; i < n; ++i) {
        // The safety test comes before the lift because the White king on K may itself be the one
        // that takes.
        if (!IsSafeBlackMove(node, aChecks[i])) continue;
        // The checked king may have to leave K, and a guard of T whose line runs through K counts
        // once it has.
        node.m_board[K] = EMPTY;
        const bool bGuards = BlackMoveGuardsSquare(node, T, aChecks[i]);
        node.m_board[K] = WHITE_KING;
        if (bGuards) return true;
    }
    return false;
}

}  // namespace

bool WhiteKingHasForkingFlight(TChessboard& node) noexcept {
    const int K = node.WhiteKingSquare();
    // Everything below writes EMPTY and then WHITE_KING to K without looking again, so K must be a
    // real square that holds the king.
    if (!IsOnBoard(K) || node.m_board[K] != WHITE_KING) return false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(K) + df, r = RankOf(K) + dr;
            if ((!df && !dr) || !IsFileRankOnBoard(f, r) || IsWhiteMan(node.m_board[SquareOf(f, r)])) continue;
            node.m_board[K] = EMPTY;
            const bool bGuarded = IsAttackedByBlack(node, f, r);
            node.m_board[K] = WHITE_KING;
            if (!bGuarded && IsWhiteKingForkSquare(node, f, r)) return true;
        }
    return false;
}

bool IsWhiteKingForkSquare(TChessboard& node, int f, int r) noexcept {
    const int K = node.WhiteKingSquare(), F = SquareOf(f, r);
    std::uint8_t aTargets[8];
    int n = 0;
    node.m_board[K] = EMPTY;  // the king has left its square for every test below
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int tf = f + df, tr = r + dr;
            if ((!df && !dr) || !IsFileRankOnBoard(tf, tr)) continue;
            const int t = SquareOf(tf, tr);
            // K is empty during the loop; on the eighth rank above a White pawn it would otherwise
            // be taken for a promotion square.
            if (t == K) continue;
            const std::uint8_t c = node.m_board[t];
            if (IsBlackOfficer(c)) {
                // Only officers newly attacked count: for a step from e4 to e5 these can stand on
                // d6, e6 or f6, since d4, f4, d5 and f5 already touch e4.
                if (KingDistance(t, K) != 1 && !IsAttackedByBlack(node, tf, tr)) aTargets[n++] = std::uint8_t(t);
            } else if (c == EMPTY && tr == 7 && node.m_board[t - 8] == WHITE_PAWN) {
                std::uint8_t aList[kAttackerListCapacity];
                if (ListBlackAttackersXrayUnpinned(node, tf, tr, aList) == 1) aTargets[n++] = std::uint8_t(t);
            }
        }
    // The king has to be back before the parry test, which recognises a king move by the man on
    // its from-square.
    node.m_board[K] = WHITE_KING;
    if (n < 2) return false;
    if (n >= 3) return true;
    return !BlackCanParryThreatsAfterMove(node, n, aTargets, MakeMove(K, F));
}

bool BlackCanParryThreatsAfterMove(TChessboard& node, int nCount, const std::uint8_t* pTargets,
                                   const TMove& move) noexcept {
    const int nFrom = move.m_from & 63, nTo = move.m_to & 63;
    const std::uint8_t ucCheck = node.m_cWhiteKingCheck;
    const bool bKing = node.m_board[nFrom] == WHITE_KING;
    bool bParry = false;
    {
        TTemporaryPieceMove made(node, nFrom, nTo, move.PromotionKind());
        // The king steps to a square Black does not guard, so a check noted before the step no
        // longer holds.
        if (bKing) node.m_cWhiteKingCheck = CHECK_NONE;
        // A king step can uncover a check on Black; that counts as no parry, without a search.
        bParry = !IsAttackedByWhite(node, node.m_cBlackKingFile, node.m_cBlackKingRank) &&
                 BlackCanParryTwoThreats(node, nCount, pTargets);
    }
    node.m_cWhiteKingCheck = ucCheck;
    return bParry;
}

bool BlackCanParryTwoThreats(TChessboard& node, int nCount, const std::uint8_t* pTargets) noexcept {
    if (nCount != 2) return false;
    int aMen[2], nMen = 0, nPromotion = -1;
    for (int i = 0; i < 2; ++i) {
        const int t = pTargets[i];
        if (IsPromotionTarget(node, t))
            nPromotion = t;
        else
            aMen[nMen++] = t;
    }
    if (nMen == 2) {
        const int A = aMen[0], B = aMen[1];
        TMove aMoves[kMaxMovesPerNode];
        for (const auto& [nFrom, nGuarded] : {std::pair{A, B}, std::pair{B, A}}) {
            const int n = GenerateBlackMovesTowardSquare(node, nFrom, nGuarded, aMoves);
            if (AnySafe(node, aMoves, n)) return true;
        }
        TMove aBoth[kParryListCapacity];
        return AnySafe(node, aBoth, ListBlackMovesGuardingBoth(node, A, B, aBoth));
    }
    if (nMen != 1 || nPromotion < 0) return false;
    const int T = aMen[0], P = nPromotion;
    const std::uint8_t ucKind = PieceKind(node.m_board[T]);
    if (ucKind == FIG_QUEEN) {
        if (BlackQueenHasSafeCheck(node, T)) return true;
    } else {
        if (ucKind == FIG_KNIGHT ? KnightHasSafeCheck(node, T) : SliderHasSafeCheck(node, T)) return true;
        // A queen is not asked this: with a clear line to the king it would already be giving
        // check.
        if (HasUncoveredCheck(node, T)) return true;
    }
    if (WinsPromotingPawn(node, T, P)) return true;
    TMove aBoth[kParryListCapacity];
    if (AnySafe(node, aBoth, ListBlackMovesGuardingBoth(node, T, P, aBoth))) return true;
    return HasSafeCheckGuarding(node, T);
}

}  // namespace tarnwick
