/*
 * Decides which Black officers near their king belong in the guard list and offers the move probes
 * that this needs. CollectBlackKingAreaMen scans the board in up to three passes: the first judges
 * each officer free or blocked, the second lists men by those verdicts, and the third is a
 * fallback for minor pieces. The verdicts and counts of one call live in a TKingAreaJudge, while
 * the blocked squares and, at the root, the totals go to the thread data. At the root those totals
 * must be stored before CollectExtraDLFUSquares is called, because it reads them. The probes make
 * moves on copies of the position and so leave the caller's board alone.
 */
#include "engine/heuristics/detection/king_area_men.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "engine/patterns/black_line_escapes.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "engine/patterns/hemmed_in.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/legal_filters.h"
#include "core/pins.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "core/safe_squares.h"
#include "engine/heuristics/positions/black_mobility.h"
#include "engine/heuristics/detection/king_area_extra.h"
#include "engine/heuristics/positions/white_king_march.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

constexpr std::array<std::array<int, 2>, 8> kKnightJumps{
    {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}}};

[[nodiscard]] constexpr bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }
[[nodiscard]] constexpr int Sq(int f, int r) noexcept { return f + 8 * r; }
[[nodiscard]] bool IsBlackAt(const TChessboard& b, int f, int r) noexcept { return IsBlackMan(b.m_board[Sq(f, r)]); }
[[nodiscard]] bool IsBlackOfficer(std::uint8_t c) noexcept {
    return c == BLACK_QUEEN || c == BLACK_ROOK || c == BLACK_BISHOP || c == BLACK_KNIGHT;
}
[[nodiscard]] bool IsKnightStep(int a, int b) noexcept {
    const int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
    return (df == 1 && dr == 2) || (df == 2 && dr == 1);
}
[[nodiscard]] bool BlackKingInCorner(const TChessboard& b) noexcept {
    return (b.m_cBlackKingFile == 0 || b.m_cBlackKingFile == 7) && (b.m_cBlackKingRank == 0 || b.m_cBlackKingRank == 7);
}
[[nodiscard]] bool BlackKingOnEdge(const TChessboard& b) noexcept {
    const int f = b.m_cBlackKingFile, r = b.m_cBlackKingRank;
    return f == 0 || f == 7 || r == 0 || r == 7;
}
// Next to the Black king on its file or rank.
[[nodiscard]] bool BesideKingStraight(const TChessboard& b, int nSq) noexcept {
    const int df = std::abs(FileOf(nSq) - b.m_cBlackKingFile), dr = std::abs(RankOf(nSq) - b.m_cBlackKingRank);
    return df + dr == 1;
}
[[nodiscard]] bool NextToBlackKing(const TChessboard& b, int nSq) noexcept {
    return KingDistance(nSq, b.BlackKingSquare()) == 1;
}

// Black's moves of the man on nSq at a Black node, each made on a copy: fnMade(child, move, v)
// for every move the make-move accepts; true as soon as fnMade says so.
template <class F>
bool ForEachMadeBlackManMove(TChessboard& pos, int nSq, F&& fnMade) {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackManMoves(pos, nSq, aMoves);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        // Each move starts from a fresh copy, since making a move changes the child. The callback
        // receives the move as generated, not the copy that was handed to the make-move.
        CopyChild(child, pos);
        TMove m = aMoves[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (fnMade(child, aMoves[i], v)) return true;
    }
    return false;
}

// The repetition rule of the forcing walk: a position of the line repeats an earlier one.
[[nodiscard]] bool RepeatsEarlierPosition(const TChessboard& c) noexcept {
    return FindRepeatedAncestor(c, c.m_nRootMoves) != nullptr;
}

// Returns 1 when exactly one reply escapes, and only then is out meaningful. Returns 2 when no
// reply escapes, which includes Black being out of moves without standing in check. Returns 0 when
// two or more replies escape, when a reply is hopeless for White, or when Black is in check and
// has no move.
int CountEscapingReplies(TChessboard& node, TMove& out, bool bNoForcingLine) {
    TMove aReplies[kMaxMovesPerNode];
    const bool bInCheck = node.IsBlackInCheck();
    const std::uint8_t n = GenerateBlackReplyList(node, aReplies);
    TChessboard child;
    int nEscaping = 0;
    bool bMade = false;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aReplies[i];
        const std::int8_t v = MakeBlackMove(child, m, 0);
        if (v == MAKE_REFUSED) continue;
        if (v == MAKE_HOPELESS) return 0;
        bMade = true;
        bool bEscapes = IsFreeOfShortWhiteMate(child);
        // The forcing line is searched only for replies that already survived the short mate test,
        // as it can only turn an escape into a failure.
        if (bEscapes && bNoForcingLine) bEscapes = !FindForcingMateLine(child);
        if (!bEscapes) continue;
        // A second escape settles the result, so the remaining replies are not tried.
        if (++nEscaping > 1) return 0;
        out = aReplies[i];
    }
    if (nEscaping == 1) return 1;
    return (!bInCheck || bMade) ? 2 : 0;
}

// The officer on nSq judged in the first pass.
struct TKingAreaJudge {
    // One flag per square, set in the first pass for officers judged not free; the later passes
    // and the neighbour tests read it.
    std::array<std::uint8_t, 64> m_aucBlocked{};
    // Starts at 1 for every square and falls to 0 only for a rook that was probed and found no
    // move avoiding mate in one. An unprobed rook therefore keeps 1.
    std::array<std::uint8_t, 64> m_aucRookProbe{};
    TSquareList m_Queens{};
    // Minor pieces listed only because a blocked officer stands behind them. They are taken out
    // again if the finished list has no heavy piece.
    TSquareList m_Minors{};
    // The totals that steer the collecting passes. Men screening the key line are left out of the
    // free bishops, free knights and tested rooks, but such a rook can still count as escaping.
    int m_nFreeQueens = 0, m_nFreeBishops = 0, m_nFreeKnights = 0, m_nRooksTested = 0, m_nRooksEscaping = 0;
};

[[nodiscard]] bool IsQueenFree(TChessboard& node, int nSq, TKingAreaJudge& j) {
    const int f = FileOf(nSq), r = RankOf(nSq);
    // The queen is noted before any test can return, so the immobility test sees this queen and
    // those judged before it.
    j.m_Queens.Add(std::uint8_t(nSq));
    bool bOpen = false;
    for (int df = -1; df <= 1 && !bOpen; ++df)
        for (int dr = -1; dr <= 1 && !bOpen; ++dr)
            if ((df || dr) && OnBoard(f + df, r + dr) && !IsBlackAt(node, f + df, r + dr)) bOpen = true;
    if (!bOpen) return false;
    TSquareList watchers{};
    if (IsBlackQueenImmobile(node, f, r, j.m_Queens, watchers)) return false;
    // A queen that is not immobile must still prove useful: one move that avoids mate in one, or
    // at least two safe squares.
    return BlackManHasMoveAvoidingMateInOne(node, nSq) || CountSafeSquaresOfBlackMan(node, nSq) > 1;
}

[[nodiscard]] bool IsRookFree(const TChessboard& node, int nSq) {
    const int f = FileOf(nSq), r = RankOf(nSq);
    constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    bool bOpen = false;
    for (const auto& d : kSteps)
        if (OnBoard(f + d[0], r + d[1]) && !IsBlackAt(node, f + d[0], r + d[1])) bOpen = true;
    if (!bOpen) return false;
    std::uint8_t ucSafe = 0;
    TSquareList watchers{};
    // No mate probe is made here; the caller runs it separately for rooks that pass and are not
    // cramped.
    return !IsBlackRookImmobile(node, f, r, &ucSafe, watchers);
}

// A White pawn on a bishop's diagonal neighbour that the bishop cannot usefully take.
[[nodiscard]] bool IsPawnNeighbourClosed(const TChessboard& node, int f, int r) {
    std::uint8_t aList[32];
    // Three or more Black attackers, those behind others on a line included, leave the pawn open
    // to capture whatever White has guarding it.
    if (ListBlackAttackersXray(node, f, r, aList) > 2) return false;
    const bool bBlackPawnAbove = r < 7 && ((f > 0 && node.m_board[Sq(f - 1, r + 1)] == BLACK_PAWN) ||
                                           (f < 7 && node.m_board[Sq(f + 1, r + 1)] == BLACK_PAWN));
    if (r < 6 && bBlackPawnAbove) return false;
    // A White pawn diagonally below guards this one. The rank limit fits, as no pawn can stand on
    // the first rank to guard one on the second.
    if (r >= 2 && ((f > 0 && node.m_board[Sq(f - 1, r - 1)] == WHITE_PAWN) || (f < 7 && node.m_board[Sq(f + 1, r - 1)] == WHITE_PAWN)))
        return true;
    const std::uint8_t nWhite = ListWhiteAttackersXray(node, f, r, aList);
    if (nWhite > 1) return true;
    // A single White defender closes the square only while Black does not attack that defender.
    return nWhite == 1 && aList[0] < 64 && !IsAttackedByBlack(node, FileOf(aList[0]), RankOf(aList[0]));
}

[[nodiscard]] bool IsBishopFree(TChessboard& node, int nSq) {
    const int f = FileOf(nSq), r = RankOf(nSq);
    bool bOpen = false;
    for (int df = -1; df <= 1 && !bOpen; df += 2)
        for (int dr = -1; dr <= 1 && !bOpen; dr += 2) {
            const int tf = f + df, tr = r + dr;
            if (!OnBoard(tf, tr) || IsBlackAt(node, tf, tr)) continue;
            // A White pawn that cannot usefully be taken counts like a Black man: it does not open
            // the diagonal.
            if (node.m_board[Sq(tf, tr)] == WHITE_PAWN && IsPawnNeighbourClosed(node, tf, tr)) continue;
            bOpen = true;
        }
    if (!bOpen) return false;
    std::uint8_t ucSafe = 0;
    TSquareList watchers{};
    if (IsBlackBishopImmobile(node, f, r, &ucSafe, watchers, true)) return false;
    // Beside a cornered king with a single target next to the king: blocked after all.
    if (BlackKingInCorner(node) && BesideKingStraight(node, nSq)) {
        TSquareList64 targets{};
        CollectBlackManTargets(node, targets, nSq);
        if (targets.m_count == 1 && NextToBlackKing(node, targets.m_squares[0])) return false;
    }
    return true;
}

[[nodiscard]] bool IsKnightFree(TChessboard& node, int nSq) {
    const int f = FileOf(nSq), r = RankOf(nSq);
    bool bOpen = false;
    for (const auto& d : kKnightJumps)
        if (OnBoard(f + d[0], r + d[1]) && !IsBlackAt(node, f + d[0], r + d[1])) {
            bOpen = true;
            break;
        }
    if (!bOpen) return false;
    const bool bOnlyOfficer = BlackOfficers(node) == 1;
    const bool bOnEdge = f == 0 || f == 7 || r == 0 || r == 7;
    // One jump square without a Black man is enough unless this is Black's only officer and it
    // stands on the edge; just that case gets the deeper tests below.
    if (!bOnlyOfficer || !bOnEdge) return true;
    for (int s = 0; s < 64; ++s)
        if ((node.m_board[s] & ~FIG_MARKED) == BLACK_PAWN) {
            // The scan starts at square 0, so the first Black pawn found is on the lowest rank
            // that has one. On square 12 it is on the second rank and the knight counts as free;
            // on square 20 the tests go on.
            if (s <= 15) return true;
            break;
        }
    if (IsBlackKnightStuck(node, f, r)) return false;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        // Captures of the knight are skipped, as the test after the move needs it on its square.
        // Any other White move that leaves it stuck makes it blocked.
        if (aMoves[i].m_to == nSq) continue;
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        if (IsBlackKnightStuck(child, f, r)) return false;
    }
    return true;
}

void Append(std::uint8_t* pOut, int& nOut, int nSq) noexcept {
    if (nOut < 8) pOut[nOut++] = std::uint8_t(nSq);
}

// The extension: every other Black officer joins the list, but the man of a single escaping reply
// after a forcing White move.
void ExtendList(TChessboard& node, std::uint8_t* pOut, int& nOut) {
    // An empty list has nothing to extend, and eight entries leave no room.
    if (nOut < 1 || nOut > 7) return;
    // A single listed man that is not next to the king prevents the extension.
    for (int i = 0; i < nOut; ++i)
        if (!NextToBlackKing(node, pOut[i])) return;
    TMove forcing{};
    if (!FindForcingWhiteMove(node, forcing)) return;
    TChessboard child;
    CopyChild(child, node);
    TMove m = forcing;
    if (MakeWhiteMove(child, m) == 0) return;
    TMove reply{};
    // The counting variant follows the same split as in FindForcingWhiteMove: the plain count
    // after a check, the stricter one with the forcing line after a quiet move.
    const int nEscaping =
        child.IsBlackInCheck() ? CountEscapingBlackReplies(child, reply) : CountEscapingBlackRepliesNoForcingLine(child, reply);
    // 255 matches no square, so nobody is skipped unless there is exactly one escaping reply and
    // it is not a king move.
    int nSkip = 255;
    if (nEscaping == 1 && (reply.m_from & 63) != node.BlackKingSquare()) nSkip = reply.m_from & 63;
    for (int s = 0; s < 64 && nOut < 8; ++s) {
        if (!IsBlackOfficer(node.m_board[s]) || s == nSkip) continue;
        if (std::find(pOut, pOut + nOut, std::uint8_t(s)) != pOut + nOut) continue;
        pOut[nOut++] = std::uint8_t(s);
    }
}

}  // namespace

// A blocked neighbour counts only along a direction its piece bits allow: the bishop bit for
// diagonals, the rook bit for files and ranks, and a knight's jump for a knight. A blocked rook
// diagonally adjacent is thus no reason.
bool IsNextToBlockedOfficer(const TChessboard& node, int f, int r, const std::uint8_t* aucBlocked) noexcept {
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((!df && !dr) || !OnBoard(f + df, r + dr) || !aucBlocked[Sq(f + df, r + dr)]) continue;
            const std::uint8_t c = node.m_board[Sq(f + df, r + dr)];
            if (df && dr && (c & FIG_BISHOP) && !(c & FIG_KNIGHT) && (c & FIG_KIND_MASK) != FIG_PAWN) return true;
            if ((!df || !dr) && (c & FIG_ROOK) && !(c & FIG_KNIGHT)) return true;
        }
    for (const auto& d : kKnightJumps)
        if (OnBoard(f + d[0], r + d[1]) && aucBlocked[Sq(f + d[0], r + d[1])] && node.m_board[Sq(f + d[0], r + d[1])] == BLACK_KNIGHT)
            return true;
    return false;
}

bool IsScreeningKeyLine(const TChessboard& node, int f, int r) noexcept {
    if (!(node.Heur & SH_KEYWHITEFIGURE) || !node.m_pSearchData) return false;
    const TSearchStatePlain& td = ThreadState(node);
    const int nKey = td.m_cKeyFigureSquare;
    if (nKey >= 64) return false;
    const int K = node.BlackKingSquare(), s = Sq(f, r);
    const std::uint8_t c = node.m_board[s];
    bool bOnLine = false;
    // Only men that must leave the line with any move count as screens: a knight or bishop on a
    // file or rank, a knight or rook on a diagonal.
    if (td.m_bKeyLineStraight) {
        bOnLine = (c == BLACK_KNIGHT || c == BLACK_BISHOP) && (f == node.m_cBlackKingFile || r == node.m_cBlackKingRank);
    } else {
        bOnLine = (c == BLACK_KNIGHT || c == BLACK_ROOK) &&
                  std::abs(f - node.m_cBlackKingFile) == std::abs(r - node.m_cBlackKingRank);
    }
    return bOnLine && IsSquareBetween(s, nKey, K);
}

// True when the rook has at most one square to go to. With its own men on all sides but one, a
// single empty neighbour is allowed if the square beyond is off the board or holds a Black man. A
// White neighbour gives false, since it could be taken.
bool IsBlackRookCramped(const TChessboard& node, int f, int r) noexcept {
    constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    int nEmpty = 0;
    for (const auto& d : kSteps) {
        const int tf = f + d[0], tr = r + d[1];
        if (!OnBoard(tf, tr)) continue;
        const std::uint8_t c = node.m_board[Sq(tf, tr)];
        if (IsWhiteMan(c)) return false;
        if (c != 0) continue;
        if (++nEmpty > 1) return false;
        const int bf = tf + d[0], br = tr + d[1];
        if (OnBoard(bf, br) && !IsBlackAt(node, bf, br)) return false;
    }
    return true;
}

bool HasBlockedOfficerBehind(const TChessboard& node, int nSq, const std::uint8_t* aucBlocked) noexcept {
    const int nValue = PieceValue(node.m_board[nSq]);
    for (int s = 0; s < 64; ++s) {
        if (s == nSq || !aucBlocked[s]) continue;
        const std::uint8_t c = node.m_board[s];
        // A blocked officer worth less than the man on nSq gives no reason to hold that man in
        // place.
        if (PieceValue(c) < nValue) continue;
        const int df = std::abs(FileOf(s) - FileOf(nSq)), dr = std::abs(RankOf(s) - RankOf(nSq));
        const int nKind = c & FIG_KIND_MASK;
        const bool bNeighbour = std::max(df, dr) == 1;
        if ((nKind == FIG_KING || nKind == FIG_QUEEN) && bNeighbour) return true;
        if (nKind == FIG_BISHOP && df == 1 && dr == 1) return true;
        if (nKind == FIG_ROOK && df + dr == 1) return true;
        if (nKind == FIG_KNIGHT && IsKnightStep(s, nSq)) return true;
    }
    return false;
}

bool IsKnightJumpUsable(TChessboard& node, int nFrom, int nTo) noexcept {
    const int K = node.BlackKingSquare();
    const int ff = FileOf(nFrom), fr = RankOf(nFrom);
    const int kf = FileOf(K), kr = RankOf(K);
    const bool bOnLine = ff == kf || fr == kr || std::abs(ff - kf) == std::abs(fr - kr);
    // The pin test is asked only when knight and king share a line, as no pin is possible
    // otherwise.
    if (bOnLine && IsPinnedToBlackKing(node, ff, fr)) {
        // A knight never stays on its pin line.
        return false;
    }
    std::uint8_t aList[32];
    const int tf = FileOf(nTo), tr = RankOf(nTo);
    const std::uint8_t ucKnight = node.m_board[nFrom];
    // The knight itself attacks the square it jumps to, so it must be off the board while Black's
    // defenders are listed. It is put back before White's attackers are looked up.
    node.m_board[nFrom] = 0;
    const std::uint8_t nBlack = ListBlackAttackersNoKing(node, tf, tr, aList);
    node.m_board[nFrom] = ucKnight;
    // The jump is useless only if White attacks the square with a man other than the king and no
    // Black man but the king defends it.
    if (nBlack == 0 && ListWhiteAttackersNoKing(node, tf, tr, aList) > 0) return false;
    return true;
}

bool IsBlackKnightStuck(TChessboard& node, int f, int r) noexcept {
    const int nFrom = Sq(f, r);
    for (const auto& d : kKnightJumps) {
        const int tf = f + d[0], tr = r + d[1];
        if (!OnBoard(tf, tr)) continue;
        const std::uint8_t c = node.m_board[Sq(tf, tr)];
        // A knight one jump away from its own king is not called stuck, whatever its other squares
        // look like.
        if (c == BLACK_KING) return false;
        if (!IsBlackMan(c) && IsKnightJumpUsable(node, nFrom, Sq(tf, tr))) return false;
    }
    return true;
}

bool BlackManMoveAvoidsMateInOne(TChessboard& node, int nSq, bool bCapturesOnly) {
    const bool bPawn = (node.m_board[nSq] & FIG_KIND_MASK) == FIG_PAWN;
    return ForEachMadeBlackManMove(node, nSq, [&](TChessboard& child, const TMove& m, std::int8_t v) {
        // An empty target square is still a capture when a pawn changes its file, which is en
        // passant. Returning false here just moves on to the next move.
        if (bCapturesOnly && node.m_board[m.m_to & 63] == 0 && !(bPawn && FileOf(m.m_from & 63) != FileOf(m.m_to & 63)))
            return false;
        // A move the make-move reports as hopeless counts as avoiding the mate, without running
        // the mate test.
        return v == MAKE_HOPELESS || !IsWhiteMateInOne(child);
    });
}

void CollectBlackManTargets(TChessboard& node, TSquareList64& out, int nSq) {
    out.Clear();
    auto collect = [&](TChessboard& pos) {
        (void)ForEachMadeBlackManMove(pos, nSq, [&](TChessboard&, const TMove& m, std::int8_t) {
            out.Add(std::uint8_t(m.m_to & 63));
            return false;
        });
    };
    // An even number of remaining half-moves means Black is to move, so his moves can be generated
    // directly. At an odd count White must first pass or move.
    if ((node.m_nMoves & 1) == 0) {
        collect(node);
        return;
    }
    TChessboard child;
    if (!node.IsWhiteInCheck()) {
        CopyChild(child, node);
        (void)MakeWhitePass(child);
        collect(child);
        return;
    }
    // White cannot pass while in check, so his first evasion that can be made stands in for the
    // pass, and the targets are those of the position after it. Without such an evasion the list
    // stays empty.
    TMove aEvasions[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteCheckEvasions(node, aEvasions);
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aEvasions[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        collect(child);
        return;
    }
}

int CountEscapingBlackReplies(TChessboard& node, TMove& out) { return CountEscapingReplies(node, out, false); }
int CountEscapingBlackRepliesNoForcingLine(TChessboard& node, TMove& out) { return CountEscapingReplies(node, out, true); }

bool FindForcingWhiteMove(TChessboard& node, TMove& out) {
    // With one half-move left there is no Black reply to judge; this also ends the recursion.
    if (node.m_nMoves <= 1) return false;
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteMoveList(node, aMoves);
    const int K = node.BlackKingSquare();
    TChessboard child;
    for (std::uint8_t i = 0; i < n; ++i) {
        CopyChild(child, node);
        TMove m = aMoves[i];
        if (MakeWhiteMove(child, m) == 0) continue;
        TMove reply{};
        if (!child.IsBlackInCheck()) {
            const int r = CountEscapingBlackRepliesNoForcingLine(child, reply);
            // After a quiet move the line is not followed further: either no reply escapes, or the
            // only one that does is a king move.
            if (r == 2 || (r == 1 && (reply.m_from & 63) == K)) {
                out = aMoves[i];
                return true;
            }
            continue;
        }
        const int r = CountEscapingBlackReplies(child, reply);
        if (r == 2) {
            out = aMoves[i];
            return true;
        }
        // After a check a single escaping reply is played and the search goes on from there. With
        // no clear verdict or several escapes the move is given up.
        if (r != 1) continue;
        TChessboard next;
        CopyChild(next, child);
        TMove b = reply;
        if (MakeBlackMove(next, b, 0) < MAKE_DONE) continue;
        // A repeated position brings White no progress, so such a line does not count as forcing.
        if (RepeatsEarlierPosition(next)) continue;
        TMove deeper{};
        if (FindForcingWhiteMove(next, deeper)) {
            // The caller gets the first move of the line; the deeper one only proves that the line
            // goes on.
            out = aMoves[i];
            return true;
        }
    }
    return false;
}

void DropFarthestBlackKnight(TChessboard& node, std::uint8_t* pSquares, int& nCount) {
    const int K = node.BlackKingSquare();
    int nFar = -1, nBest = -1;
    for (int i = 0; i < nCount; ++i) {
        const int s = pSquares[i];
        if (s >= 64 || node.m_board[s] != BLACK_KNIGHT) continue;
        const int d = KingDistance(s, K);
        // The strict comparison keeps the first of several equally distant knights: with distances
        // 2, 4 and 4 the second entry goes.
        if (d > nBest) {
            nBest = d;
            nFar = i;
        }
    }
    if (nFar < 0) return;
    // The pointer tells whether the caller passed the thread's own list. Only then must the
    // origins, the node's copy of the squares and the stored count shift along with it; a local
    // buffer leaves them untouched.
    const bool bThreadList = node.m_pSearchData && pSquares == ThreadState(node).m_DLFU.m_aucSquares.data();
    for (int i = nFar; i + 1 < nCount; ++i) {
        pSquares[i] = pSquares[i + 1];
        if (bThreadList) {
            TSearchStatePlain& td = ThreadState(node);
            td.m_DLFU.m_aucOrigins[std::size_t(i)] = td.m_DLFU.m_aucOrigins[std::size_t(i + 1)];
            if (i + 1 < 8) node.DLFUSquares[i] = node.DLFUSquares[i + 1];
        }
    }
    --nCount;
    // The freed place gets 255, the mark for an empty entry.
    pSquares[nCount] = 255;
    if (bThreadList) {
        TSearchStatePlain& td = ThreadState(node);
        td.m_DLFU.m_aucOrigins[std::size_t(nCount)] = 255;
        node.DLFUSquares[nCount] = 255;
        td.m_DLFU.m_ucCount = std::uint8_t(nCount);
    }
}

// pOut needs room for eight squares, because unused places are filled with 255. The return value
// is the number of men listed.
int CollectBlackKingAreaMen(TChessboard& node, std::uint8_t* pOut, bool bExtend) {
    TSearchStatePlain& td = ThreadState(node);
    const bool bRoot = node.IsSearchRoot();
    if (bRoot) td.m_bKingAreaAtRoot = 1;
    TKingAreaJudge j;
    j.m_aucRookProbe.fill(1);
    int nOut = 0;
    int g = 0;
    const int W = WhiteMaterial(node), B = BlackMaterial(node);
    const bool bHeavyBlack = node.m_nBlackQueens + node.m_nBlackRooks > 0;
    const bool bKeyFigure = (node.Heur & SH_KEYWHITEFIGURE) != 0;
    const int nBlackKingFile = node.m_cBlackKingFile, nBlackKingRank = node.m_cBlackKingRank;

    for (int nPass = 0; nPass < 3; ++nPass) {
        // The third pass needs at least one blocked officer and runs only while the list holds
        // nothing beyond the provisional minor pieces.
        if (nPass == 2 && (g == 0 || nOut > j.m_Minors.m_count)) break;
        for (int s = 0; s < 64 && nOut < 8; ++s) {
            const std::uint8_t c = node.m_board[s];
            if (!IsBlackOfficer(c)) continue;
            const int f = FileOf(s), r = RankOf(s);
            // Each blocked officer enters the blocked list once, in the first collecting pass.
            if (nPass == 1 && j.m_aucBlocked[std::size_t(s)]) {
                // Only sixteen squares are stored, but g counts on, so the total used for the root
                // stays independent of the array.
                if (g < 16) td.m_aucBlockedOfficers[std::size_t(g)] = std::uint8_t(s);
                ++g;
            }
            const bool bBlocked = j.m_aucBlocked[std::size_t(s)] != 0;
            if (c == BLACK_QUEEN) {
                if (nPass == 0) {
                    if (IsQueenFree(node, s, j))
                        ++j.m_nFreeQueens;
                    else
                        j.m_aucBlocked[std::size_t(s)] = 1;
                } else if (bBlocked) {
                    Append(pOut, nOut, s);
                }
                continue;
            }
            if (c == BLACK_ROOK) {
                bool bFree = !bBlocked;
                if (nPass == 0) {
                    bFree = IsRookFree(node, s);
                    if (!bFree) j.m_aucBlocked[std::size_t(s)] = 1;
                } else {
                    // While a Black queen is free, a rook is considered only if it stands in the
                    // way of a blocked officer.
                    if (j.m_nFreeQueens != 0 && !IsNextToBlockedOfficer(node, f, r, j.m_aucBlocked.data())) continue;
                    if (j.m_nRooksEscaping != 0) {
                        bool bValueTest = true;
                        // With some rook escaping, a blocked officer behind is normally required.
                        // If no minor piece is free, that demand is made only for a rook next to
                        // an edge king without flight squares; other rooks go on without it.
                        if (j.m_nFreeBishops + j.m_nFreeKnights == 0)
                            bValueTest = BlackKingOnEdge(node) && KingDistance(s, node.BlackKingSquare()) == 1 &&
                                         !BlackKingHasFlightSquare(node, nBlackKingFile, nBlackKingRank);
                        if (bValueTest) {
                            if (!HasBlockedOfficerBehind(node, s, j.m_aucBlocked.data())) continue;
                            td.m_KingAreaRooks.Add(std::uint8_t(s));
                        }
                    }
                }
                // In the first pass every free rook enters, since its probe flag is still 1. Later
                // the branch keeps a free rook off the list, unless its probe failed and Black has
                // more than one and a half times White's material: with W at 14, B must be at
                // least 22.
                if (bFree && (j.m_aucRookProbe[std::size_t(s)] || B <= W * 3 / 2)) {
                    if (nPass == 0) {
                        if (!(bKeyFigure && IsScreeningKeyLine(node, f, r))) ++j.m_nRooksTested;
                        // A cramped rook is not probed, so it neither counts as escaping nor loses
                        // its flag.
                        if (!IsBlackRookCramped(node, f, r)) {
                            const bool bEscape = BlackManHasMoveAvoidingMateInOne(node, s);
                            j.m_aucRookProbe[std::size_t(s)] = bEscape ? 1 : 0;
                            if (bEscape) ++j.m_nRooksEscaping;
                        }
                    }
                } else if (nPass > 0) {
                    Append(pOut, nOut, s);
                }
                continue;
            }
            // Bishop or knight.
            const bool bBishop = c == BLACK_BISHOP;
            if (nPass == 0) {
                if (bBishop ? IsBishopFree(node, s) : IsKnightFree(node, s)) {
                    if (!(bKeyFigure && IsScreeningKeyLine(node, f, r))) ++(bBishop ? j.m_nFreeBishops : j.m_nFreeKnights);
                } else {
                    j.m_aucBlocked[std::size_t(s)] = 1;
                }
                continue;
            }
            if (!bBlocked) continue;
            if (nPass == 1) {
                // A blocked minor piece is listed at once when no queen is free and no rook
                // escapes, provided it hems in a blocked officer or at most two minor pieces are
                // free. The two branches below are narrower chances for the rest.
                if (j.m_nFreeQueens + j.m_nRooksEscaping == 0 &&
                    (IsNextToBlockedOfficer(node, f, r, j.m_aucBlocked.data()) || j.m_nFreeBishops + j.m_nFreeKnights <= 2)) {
                    Append(pOut, nOut, s);
                } else if (BlackKingInCorner(node) && BesideKingStraight(node, s)) {
                    TSquareList64 targets{};
                    CollectBlackManTargets(node, targets, s);
                    // Starting from true means that a piece without any target is listed too.
                    bool bAllNext = true;
                    for (std::uint8_t t : targets) bAllNext = bAllNext && NextToBlackKing(node, t);
                    if (bAllNext) Append(pOut, nOut, s);
                } else if (HasBlockedOfficerBehind(node, s, j.m_aucBlocked.data())) {
                    Append(pOut, nOut, s);
                    if (bHeavyBlack) j.m_Minors.Add(std::uint8_t(s));
                }
            } else {
                // The fallback wants no free queen, a king that still has a flight square, and
                // White's material no greater than Black's.
                if (j.m_nFreeQueens != 0 || !BlackKingHasFlightSquare(node, nBlackKingFile, nBlackKingRank) || W > B) continue;
                Append(pOut, nOut, s);
            }
        }
        if (nPass == 2 && nOut != 0) td.m_bKingAreaSecondPass = 1;
    }

    if (bExtend) ExtendList(node, pOut, nOut);

    // The minor pieces collected for a heavy Black piece go again when no heavy piece is listed.
    if (j.m_Minors.m_count > 0) {
        bool bHeavyListed = false;
        for (int i = 0; i < nOut; ++i) bHeavyListed = bHeavyListed || (node.m_board[pOut[i]] & FIG_ROOK);
        if (!bHeavyListed)
            for (std::uint8_t m : j.m_Minors) {
                std::uint8_t* p = std::find(pOut, pOut + nOut, m);
                if (p == pOut + nOut) continue;
                // The later entries move up one place, so the order of the list is kept.
                std::copy(p + 1, pOut + nOut, p);
                --nOut;
            }
    }
    // A man listed by both collecting passes stands once in the list.
    {
        int k = 0;
        // The list is compacted in place: k never runs ahead of i, so no entry is overwritten
        // before it has been read, and the first occurrence is the one kept.
        for (int i = 0; i < nOut; ++i)
            if (std::find(pOut, pOut + k, pOut[i]) == pOut + k) pOut[k++] = pOut[i];
        nOut = k;
    }
    for (int i = nOut; i < 8; ++i) pOut[i] = 255;

    if (bRoot) {
        td.m_nBlockedOfficers = std::uint8_t(std::min(g, 255));
        // Each root figure is the number on the board less the number counted as free or tested.
        // With two rooks and one tested, the other counts as untested, and a man that only screens
        // the key line falls on the same side.
        td.m_ucRootBlockedQueens = std::uint8_t(node.m_nBlackQueens - j.m_nFreeQueens);
        td.m_ucRootUntestedRooks = std::uint8_t(node.m_nBlackRooks - j.m_nRooksTested);
        td.m_ucRootBlockedBishops = std::uint8_t(node.m_nBlackBishops - j.m_nFreeBishops);
        td.m_ucRootBlockedKnights = std::uint8_t(node.m_nBlackKnights - j.m_nFreeKnights);
        td.m_ucRootOfficersNotBlocked = std::uint8_t(BlackOfficers(node) - g);
        int nTrapped = 0;
        for (int s = 0; s < 64; ++s) {
            const std::uint8_t c = node.m_board[s];
            if ((c == WHITE_BISHOP || c == WHITE_ROOK || c == WHITE_QUEEN || c == WHITE_KNIGHT) && IsWhitePieceTrapped(node, s))
                ++nTrapped;
        }
        td.m_ucRootTrappedWhitePieces = std::uint8_t(nTrapped);
        // The extra men are picked from the deduplicated list and the totals just stored. This
        // happens before a knight may be dropped below, so the pick still sees the longer list.
        CollectExtraDLFUSquares(node, pOut, nOut);
    }

    // Many listed knights against a large White force with Black out of moves: the farthest goes.
    if (nOut > 5 && nOut >= BlackOfficers(node) && WhiteOfficers(node) > 3 && MakeBlackPassAndCountMoves(node) == 0)
        DropFarthestBlackKnight(node, pOut, nOut);
    return nOut;
}

int EvaluateAfterMoveKeepingDLFU(TChessboard& node, const TMove& blackMove) {
    TChessboard& child = PrepareChild(node);
    TMove m = blackMove;
    const std::int8_t v = MakeBlackMove(child, m, 0);
    // A move that is refused or ends with any result other than MAKE_DONE gives 0, the same as an
    // empty list.
    if (v != MAKE_DONE) return 0;
    TSearchStatePlain& td = ThreadState(node);
    // The thread's guard list belongs to the caller's position, so it is saved around the analysis
    // of the child and put back afterwards. The child's men go to a local buffer and only their
    // number is returned.
    const TDLFUList saved = td.m_DLFU;
    std::uint8_t aOut[8];
    const int n = CollectBlackKingAreaMen(child, aOut, false);
    td.m_DLFU = saved;
    return n;
}

}  // namespace tarnwick
