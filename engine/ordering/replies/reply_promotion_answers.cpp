/*
 * Works out how White can answer a Black pawn about to promote, and rates the threat from those
 * answers. The generator sorts White moves into takes or blocks, guards of the promotion square,
 * pins of the pawn and bare checks, and scores them 0 (good), 1 (weak because Black has dangerous
 * counterplay) or 2 (a check that leaves the promotion alone). The rating runs it for every square
 * the pawn can promote on and keeps the moves that answer all of them. Most tests read the board
 * before the move with men lifted for a moment; castling, en passant and the pin refutation play
 * moves on child boards.
 */
#include "engine/ordering/replies/reply_promotion_answers.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_moves_toward.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "core/square_lines.h"
#include "engine/ordering/replies/reply_scoring_lists.h"
#include "engine/ordering/replies/reply_white_toward.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/node/node_white_men.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

using geom::IsClear;
using geom::SharesDiagonal;
using geom::SharesFileOrRank;
using geom::SharesLine;

// Counts are returned as std::uint8_t, so this must stay below 256; moves past the limit are
// dropped.
constexpr int kAnswerCapacity = 248;

// The product is 2 only for distances 1 and 2, which is the knight's jump; a shared file or rank
// gives 0.
[[nodiscard]] bool IsKnightJumpBetween(int a, int b) noexcept {
    return std::abs(FileOf(a) - FileOf(b)) * std::abs(RankOf(a) - RankOf(b)) == 2;
}

// Moving the man from s to d opens a line from a White slider behind s to nTarget: s shares a
// clear line with nTarget, d leaves that line, and the first man beyond s is a White slider of
// the line's kind.
[[nodiscard]] bool OpensWhiteLine(const TChessboard& node, int s, int d, int nTarget) noexcept {
    if (!SharesLine(s, nTarget) || !IsClear(node.m_board, s, nTarget)) return false;
    // A move along the line, in either direction, leaves it blocked: a pawn going from e4 to e5
    // still stands between a rook on e1 and a king on e8. Knight moves share no line with their
    // start and skip this test.
    if (SharesLine(s, d)) {
        const int nStep = geom::StepTowards(s, d), nLine = geom::StepTowards(nTarget, s);
        if (nStep == nLine || nStep == -nLine) return false;
    }
    const int x = geom::FirstManOnRay(node.m_board, s, Sign(FileOf(s) - FileOf(nTarget)),
                                      Sign(RankOf(s) - RankOf(nTarget)));
    if (x < 0) return false;
    return SharesDiagonal(s, nTarget) ? IsWhiteDiagonalSlider(node.m_board[x]) : IsWhiteLineSlider(node.m_board[x]);
}

// A man of the kind on nFrom (its own square read as empty) attacks nTarget from nTo.
[[nodiscard]] bool KindChecksFrom(const TChessboard& node, std::uint8_t ucKind, int nTo, int nTarget) noexcept {
    // Callers lift the mover first. Otherwise a rook going from e4 to e2 would find itself in the
    // way of a king on e8.
    switch (ucKind) {
    case FIG_KNIGHT: return IsKnightJumpBetween(nTo, nTarget);
    case FIG_BISHOP: return SharesDiagonal(nTo, nTarget) && IsClear(node.m_board, nTo, nTarget);
    case FIG_ROOK: return SharesFileOrRank(nTo, nTarget) && IsClear(node.m_board, nTo, nTarget);
    case FIG_QUEEN: return SharesLine(nTo, nTarget) && IsClear(node.m_board, nTo, nTarget);
    default: return false;
    }
}

// Must be asked before the move is made: a pawn that changes file onto an empty square can only be
// taking en passant.
[[nodiscard]] bool IsEnPassantShape(const TChessboard& node, const TMove& m) noexcept {
    return node.m_board[m.m_from] == WHITE_PAWN && FileOf(m.m_from) != FileOf(m.m_to) && node.m_board[m.m_to] == EMPTY;
}

// With the man on nLift gone, a slider behind it reaches nSq. The removal lasts for this one
// query.
[[nodiscard]] bool AttackedByWhiteScanWithout(TChessboard& node, int nLift, int nSq) noexcept {
    const TTemporaryPieceRemoval lift(node, nLift);
    return IsAttackedByWhiteScan(node, FileOf(nSq), RankOf(nSq));
}

[[nodiscard]] bool AttackedByBlackExceptKingWithout(TChessboard& node, int nLift, int nSq) noexcept {
    const TTemporaryPieceRemoval lift(node, nLift);
    return IsAttackedByBlackExceptKing(node, FileOf(nSq), RankOf(nSq));
}

// Score 1 of a made answer (castling or en passant) under dangerous counterplay, judged on the
// position after it.
[[nodiscard]] bool IsMadeAnswerWeak(TChessboard& copy, int d, int p, int q) noexcept {
    const int K = copy.BlackKingSquare();
    const int fd = FileOf(d), rd = RankOf(d);
    const int nCheck = copy.m_cBlackKingCheck;
    // A discovered check from another man: Black can still meet it by taking on d with the king.
    // The king is lifted so that a White slider looking through its square counts as protecting d.
    if (copy.IsBlackInCheck() && nCheck != d && KingDistance(d, K) == 1) {
        const TTemporaryPieceRemoval lift(copy, K);
        if (!IsAttackedByWhite(copy, fd, rd)) return true;
    } else if (!copy.IsBlackInCheck() || nCheck == d) {
        // (A White pawn that just double-stepped cannot stand on d here: only castling and en
        // passant are made.)
        if (KingDistance(d, K) <= 1 && !IsAttackedByWhite(copy, fd, rd)) return true;
        std::uint8_t ucEntry = 0;
        if (FindBlackAttackerNoKing(copy, fd, rd, &ucEntry)) return true;
    }
    {
        // Now the fight for q. The pawn will have left p, and the moved man is lifted because it
        // may be the one that takes on q. If Black's men cover q, or the king does and no second
        // White man backs the capture, the answer is weak.
        const TTemporaryPieceRemoval liftPawn(copy, p);
        const TTemporaryPieceRemoval liftMan(copy, d);
        if (IsAttackedByBlackExceptKing(copy, FileOf(q), RankOf(q))) return true;
        if (KingDistance(q, K) == 1 && !IsAttackedByWhiteScan(copy, FileOf(q), RankOf(q))) return true;
    }
    return false;
}

// Stable, so equal scores keep the order of generation. Callers rely on the order: the first entry
// holds the best score and the last the worst.
void SortByScore(TMove* pMoves, int n) noexcept {
    std::stable_sort(pMoves, pMoves + n,
                     [](const TMove& a, const TMove& b) { return std::uint8_t(a.m_score) < std::uint8_t(b.m_score); });
}

}  // namespace

bool WhiteMoveGivesCheck(TChessboard& node, const TMove& move) noexcept {
    const int s = move.m_from, d = move.m_to, K = node.BlackKingSquare();
    const std::uint8_t c = node.m_board[s];
    switch (PieceKind(c)) {
    case FIG_PAWN:
        if (RankOf(d) == 7) return WhitePromotionGivesCheck(node, move);
        // The pawn attacks one rank up on the neighbouring files, so it checks a king standing
        // there without any line being opened.
        if (RankOf(d) + 1 == RankOf(K) && std::abs(FileOf(d) - FileOf(K)) == 1) return true;
        if (FileOf(d) != FileOf(s) && node.m_board[d] == EMPTY) return WhiteEnPassantGivesCheck(node, move);
        return OpensWhiteLine(node, s, d, K);
    case FIG_KNIGHT: return IsKnightJumpBetween(d, K) || OpensWhiteLine(node, s, d, K);
    case FIG_BISHOP:
    case FIG_ROOK: {
        TTemporaryPieceRemoval lift(node, s);
        if (KindChecksFrom(node, PieceKind(c), d, K)) return true;
    }
        return OpensWhiteLine(node, s, d, K);
    // No discovered check is looked for: a queen with a clear line to the king would already be
    // giving check, which cannot be with White to move.
    case FIG_QUEEN: {
        const TTemporaryPieceRemoval lift(node, s);
        return KindChecksFrom(node, FIG_QUEEN, d, K);
    }
    case FIG_KING: {
        const int nFiles = FileOf(d) - FileOf(s);
        if (nFiles >= -1 && nFiles <= 1) return OpensWhiteLine(node, s, d, K);
        // Castling: the rook lands halfway between the king's squares, f1 for e1 to g1 and d1 for
        // e1 to c1. Off the first rank it can check only along its file.
        const int L = (s + d) / 2;
        if (RankOf(K) != RankOf(L)) return FileOf(K) == FileOf(L) && IsClear(node.m_board, L, K);
        if (K == L) return true;
        const int nStep = geom::StepTowards(L, K);
        for (int x = L + nStep; x != K; x += nStep) {
            // The board still shows the position before castling, so the king's new square counts
            // as filled and its old one as empty. After e1 to c1 the rook on d1 looks through e1
            // towards a king on h1.
            const bool bOccupied = x == d || (node.m_board[x] != EMPTY && x != s);
            if (bOccupied) return false;
        }
        return true;
    }
    default: return false;
    }
}

bool WhiteEnPassantGivesCheck(TChessboard& node, const TMove& move) noexcept {
    const int s = move.m_from, d = move.m_to, K = node.BlackKingSquare();
    if (RankOf(d) + 1 == RankOf(K) && std::abs(FileOf(d) - FileOf(K)) == 1) return true;
    const int T = SquareOf(FileOf(d), RankOf(s));
    // Both pawns leave the rank at once, so both are lifted. With a rook on a5, pawns on d5 and e5
    // and a king on h5, taking on d6 opens the whole rank, which lifting one pawn would not show.
    const TTemporaryPieceRemoval liftPawn(node, s);
    const TTemporaryPieceRemoval liftTaken(node, T);
    if (OpensWhiteLine(node, s, d, K)) return true;
    // Lines through the taken pawn's square: rank and diagonals only. Its file stays shut because
    // the capturing pawn lands on that same file.
    if ((RankOf(T) == RankOf(K) || SharesDiagonal(T, K)) && IsClear(node.m_board, T, K)) {
        const int x = geom::FirstManOnRay(node.m_board, T, Sign(FileOf(T) - FileOf(K)), Sign(RankOf(T) - RankOf(K)));
        if (x >= 0) {
            const std::uint8_t c = node.m_board[x];
            if (RankOf(T) == RankOf(K) ? IsWhiteLineSlider(c) : IsWhiteDiagonalSlider(c)) return true;
        }
    }
    return false;
}

bool WhitePromotionGivesCheck(TChessboard& node, const TMove& move) noexcept {
    const int s = move.m_from, d = move.m_to, K = node.BlackKingSquare();
    // A move without a promotion kind counts as a queen. The pawn is lifted below because the new
    // piece may look back through its square, as from e8 through e7 to a king on e3.
    const std::uint8_t ucKind = move.PromotionKind() == 0 ? FIG_QUEEN : move.PromotionKind();
    {
        const TTemporaryPieceRemoval lift(node, s);
        if (KindChecksFrom(node, ucKind, d, K)) return true;
    }
    return OpensWhiteLine(node, s, d, K);
}

// Returns 1 for legal, 0 for illegal and -1 where the move must be made to find out (castling, en
// passant). The king's steps are tested with it still on s, which would hide squares behind it
// from a checking slider, so this is for positions where White is not in check.
std::int8_t ClassifyWhiteMoveLegality(const TChessboard& node, const TMove& move) noexcept {
    const int s = move.m_from, d = move.m_to;
    const std::uint8_t c = node.m_board[s];
    if (c == WHITE_KING) {
        if (std::abs(FileOf(d) - FileOf(s)) > 1) return -1;
        return IsAttackedByBlack(node, FileOf(d), RankOf(d)) ? 0 : 1;
    }
    if (IsEnPassantShape(node, move)) return -1;
    return PinAllowsWhiteMove(node, s, d) ? 1 : 0;
}

bool DoesMoveGuardSquare(TChessboard& node, const TMove& move, int nSq) noexcept {
    const int s = move.m_from, d = move.m_to;
    const std::uint8_t c = node.m_board[s];
    // A piece leaving the square looks back at it from where it lands; a pawn does not.
    if (s == nSq) return PieceKind(c) != FIG_PAWN;
    if (c == WHITE_KING && std::abs(FileOf(d) - FileOf(s)) <= 1) {
        if (KingDistance(d, nSq) == 1 && !IsAttackedByBlack(node, FileOf(nSq), RankOf(nSq))) return true;
        return OpensWhiteLine(node, s, d, nSq);
    }
    if (DoesMoveAttackSquare(node, move, nSq)) return true;
    // A queen standing between a White slider and the square can give way to that slider, so the
    // opened line is tested for her separately.
    return PieceKind(c) == FIG_QUEEN && OpensWhiteLine(node, s, d, nSq);
}

bool IsMovedManCapturable(TChessboard& node, const TMove& move) noexcept {
    const int s = move.m_from, d = move.m_to, K = node.BlackKingSquare();
    const std::uint8_t c = node.m_board[s];
    bool bTaken = false;
    {
        // The mover is lifted so that lines through its old square count for both sides, and so
        // that it does not count as its own protection when the Black king stands next to d.
        const TTemporaryPieceRemoval lift(node, s);
        bTaken = IsAttackedByBlackExceptKing(node, FileOf(d), RankOf(d));
        if (!bTaken && c != WHITE_KING && KingDistance(d, K) == 1)
            bTaken = !IsAttackedByWhiteScan(node, FileOf(d), RankOf(d));
    }
    if (!bTaken) return false;
    // With a discovered check Black has to deal with the checking man first, so the moved man is
    // not counted as capturable.
    const bool bDiscovered =
        IsEnPassantShape(node, move) ? EnPassantGivesDiscoveredCheck(node, s, d) : OpensWhiteLine(node, s, d, K);
    return !bDiscovered;
}

// In check every legal evasion counts as an answer with score 0, whatever it does about the pawn.
// An empty list means mate, which callers read as having no answer.
std::uint8_t GenerateWhiteAnswersInCheck(TChessboard& node, int, int, int, int, TMove* pOut) noexcept {
    std::array<TMove, kMaxMovesPerNode> a;
    std::uint8_t n = GenerateWhiteCheckEvasions(node, a.data());
    n = FilterLegalWhiteMoves(node, a.data(), n);
    const int nOut = std::min<int>(n, kAnswerCapacity);
    for (int i = 0; i < nOut; ++i) {
        pOut[i] = a[std::size_t(i)];
        pOut[i].m_score = 0;
    }
    return std::uint8_t(nOut);
}

bool IsBlackCounterplayDangerous(TChessboard& node) noexcept {
    const int nWhiteOfficers = WhiteOfficers(node);
    if (nWhiteOfficers == 1) return true;
    if (nWhiteOfficers == 2) {
        if (node.m_nWhiteQueens + node.m_nWhiteRooks == 0) return true;
        // Two or more Black queens and rooks count as one more officer: three officers, two of
        // them rooks, make 4 and reach the limit.
        const int nExtra = node.m_nBlackQueens + node.m_nBlackRooks >= 2 ? 1 : 0;
        if (BlackOfficers(node) + nExtra >= 4) return true;
    }
    if ((node.Heur & SH_KEEPKINGONTHEEDGE) && BlackOfficers(node) >= 1) {
        int nLow = 0;
        // Squares 0 to 23 are the three ranks nearest promotion; three Black pawns there are
        // enough when the flag is set.
        for (int s = 0; s < 24; ++s) nLow += IsBlackPawn(node.m_board[s]) ? 1 : 0;
        if (nLow >= 3) return true;
    }
    const int nBlack = 3 * (node.m_nBlackBishops + node.m_nBlackKnights) + 9 * node.m_nBlackQueens + 5 * node.m_nBlackRooks;
    if (nBlack < 11) return false;
    const int S = CountBlackPieceMaterialSafe(node);
    const int W = 3 * (node.m_nWhiteBishops + node.m_nWhiteKnights) + 9 * node.m_nWhiteQueens + 5 * node.m_nWhiteRooks;
    // Integer division rounds the bound down: for W = 9 it is 27 / 2 = 13, so S = 13 passes. For W
    // = 5 it is 7 and the floor of 11 decides.
    if (S < 11 || S < 3 * W / 2) return false;
    // The king is lifted so that squares behind it on a White slider's line do not pass as flight
    // squares.
    const TTemporaryPieceRemoval lift(node, node.BlackKingSquare());
    return CountBlackKingFlightSquares(node) >= 3;
}

bool WhiteMovePinsPromotingPawn(TChessboard& node, const TMove& move, int p, int q) noexcept {
    const int s = move.m_from, d = move.m_to, K = node.BlackKingSquare();
    const std::uint8_t c = node.m_board[s];
    const bool bSlider = PieceKind(c) == FIG_BISHOP || PieceKind(c) == FIG_ROOK || PieceKind(c) == FIG_QUEEN;
    const auto onLine = [&](int x) { return SharesLine(x, p) && SharesLine(p, K) && lines::Collinear(x, p, K); };
    // A cheap filter before the board is touched: either a slider arrives on the line of pawn and
    // king with a clear view of the pawn, or the mover leaves that line and may uncover one.
    const bool bExamined = (onLine(d) && bSlider && IsClear(node.m_board, d, p)) || (onLine(s) && IsClear(node.m_board, s, p));
    if (!bExamined) return false;
    const TTemporaryPieceMove moved(node, s, d, move.PromotionKind());
    // The pin has to forbid this very move. A pin along the pawn's own file does not stop the
    // push, so such a move is no answer.
    return !PinAllowsBlackMove(node, p, q);
}

// Tells whether Black can step out of the pin with the king and still threaten to promote with
// success. The king must stand next to both p and q. The generator calls this and is called back
// from here on the position after the step, so the two recurse, each level on its own child board.
bool IsPromotionPinRefuted(TChessboard& node, const TMove& move, int p, int q) noexcept {
    const int s = move.m_from, d = move.m_to, K = node.BlackKingSquare();
    if (node.m_nMoves <= 13 || KingDistance(K, p) != 1 || KingDistance(q, K) >= 2) return false;
    if (!node.m_pSearchData || !IsBlackCounterplayDangerous(node)) return false;
    if (IsEnPassantShape(node, move) ? EnPassantGivesDiscoveredCheck(node, s, d) : OpensWhiteLine(node, s, d, K))
        return false;
    TChessboard& C = PrepareChild(node);
    TMove m = move;
    // A move that cannot be made, or that repeats an earlier position, is no use as an answer, so
    // the pin counts as refuted.
    if (MakeWhiteMove(C, m) == 0) return true;
    if (FindRepeatedAncestor(C, node.m_nRootMoves)) return true;
    if (C.IsBlackInCheck()) return false;
    {
        const TTemporaryPieceRemoval lift(C, C.BlackKingSquare());
        if (CountBlackKingFlightSquares(C) <= 1) return false;
    }
    const int kf = C.m_cBlackKingFile, kr = C.m_cBlackKingRank;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int x = kf + df, y = kr + dr;
            if (!IsFileRankOnBoard(x, y)) continue;
            const int t = SquareOf(x, y);
            // The king has to stay next to q to support the promotion. The pawn is lifted for the
            // attack test because a White slider may reach t through p once it has moved.
            if (IsBlackMan(node.m_board[t]) || KingDistance(t, q) != 1) continue;
            if (AttackedByWhiteScanWithout(C, p, t)) continue;
            TChessboard& G = PrepareChild(C);
            TMove step = MakeMove(SquareOf(kf, kr), t);
            const std::int8_t nMade = MakeBlackMove(G, step, 0);
            if (nMade == MAKE_REFUSED) continue;
            if (nMade < 0) return true;
            std::array<TMove, kAnswerCapacity> a;
            const int n = GenerateWhiteAnswersToPromotion(G, FileOf(p), RankOf(p), FileOf(q), RankOf(q), a.data());
            // The list is sorted, so first and last both being 1 means all are 1. A single good
            // answer or a clean check left to White keeps this step from refuting the pin.
            if (n == 0 || (a[0].m_score == 1 && a[std::size_t(n - 1)].m_score == 1)) return true;
        }
    return false;
}

std::uint8_t GenerateWhiteAnswersToPromotion(TChessboard& node, int pf, int pr, int qf, int qr, TMove* pOut) noexcept {
    if (node.IsWhiteInCheck()) return GenerateWhiteAnswersInCheck(node, pf, pr, qf, qr, pOut);
    const int p = SquareOf(pf, pr), q = SquareOf(qf, qr), K = node.BlackKingSquare();
    std::array<TMove, kMaxMovesPerNode> aAll;
    int nAll = 0;
    // The reserve of 28 leaves room for one more man's moves; a queen, the most mobile, has at
    // most 27.
    for (int sq = 0; sq < 64 && nAll <= int(kMaxMovesPerNode) - 28; ++sq)
        if (IsWhiteMan(node.m_board[sq])) nAll += GenerateWhiteManMoves(node, sq, aAll.data() + nAll);
    const bool D = IsBlackCounterplayDangerous(node);
    int n = 0;
    const auto append = [&](TMove m, int nScore) {
        if (n >= kAnswerCapacity) return;
        m.m_score = std::int8_t(nScore);
        pOut[n++] = m;
    };
    for (int i = 0; i < nAll; ++i) {
        const TMove m = aAll[std::size_t(i)];
        const int s = m.m_from, d = m.m_to;
        const std::int8_t nLegal = ClassifyWhiteMoveLegality(node, m);
        if (nLegal == 0) continue;
        // Castling and en passant are tried on a child board, which needs the search data; without
        // it they are left out. They count if q is attacked once the pawn has gone, or else as a
        // check with score 2.
        if (nLegal < 0) {
            if (!node.m_pSearchData) continue;
            TChessboard& copy = PrepareChild(node);
            TMove made = m;
            if (MakeWhiteMove(copy, made) == 0) continue;
            bool bAttacked = false;
            {
                const TTemporaryPieceRemoval lift(copy, p);
                bAttacked = IsAttackedByWhiteScan(copy, qf, qr);
            }
            if (bAttacked)
                append(m, D && IsMadeAnswerWeak(copy, d, p, q) ? 1 : 0);
            else if (copy.IsBlackInCheck())
                append(m, 2);
            continue;
        }
        // a. The pawn taken, or its push blocked.
        if (d == p || (d == q && qf == pf)) {
            append(m, D && IsMovedManCapturable(node, m) ? 1 : 0);
            continue;
        }
        // b. The promotion square guarded after the move.
        bool bGuards = false;
        {
            // The pawn will have left p by the time White takes on q. A rook arriving on e8 guards
            // e1 through e2 only with the pawn lifted.
            const TTemporaryPieceRemoval lift(node, p);
            bGuards = DoesMoveGuardSquare(node, m, q);
        }
        if (bGuards) {
            bool bWeak = false;
            if (D) {
                // Guarding fails if the guard can be taken, if another Black man covers q, or if
                // the Black king covers q and White has no second attacker: a bishop taking on e1
                // alone is lost to a king on d2. The mover is lifted to find that second attacker.
                bWeak = IsMovedManCapturable(node, m) || AttackedByBlackExceptKingWithout(node, p, q) ||
                        (KingDistance(q, K) == 1 && !AttackedByWhiteScanWithout(node, s, q));
            }
            append(m, bWeak ? 1 : 0);
            continue;
        }
        // c. The pawn pinned against its king, and Black cannot overcome the pin.
        if (WhiteMovePinsPromotingPawn(node, m, p, q) && !IsPromotionPinRefuted(node, m, p, q)) {
            bool bWeak = false;
            if (D) {
                bWeak = IsMovedManCapturable(node, m) || AttackedByBlackExceptKingWithout(node, p, d) ||
                        (KingDistance(d, K) == 1 && !IsAttackedByWhite(node, FileOf(d), RankOf(d)));
            }
            append(m, bWeak ? 1 : 0);
            continue;
        }
        // A check that leaves the square alone.
        if (WhiteMoveGivesCheck(node, m)) {
            bool bWeak = false;
            if (D) {
                bWeak = AttackedByBlackExceptKingWithout(node, s, d) ||
                        (KingDistance(d, K) == 1 && !AttackedByWhiteScanWithout(node, s, d));
            }
            append(m, bWeak ? 1 : 2);
        }
    }
    SortByScore(pOut, n);
    return std::uint8_t(n);
}

std::uint8_t RateBlackPromotionThreat(TChessboard& node, int nFile, int nRank) noexcept {
    const int Q = SquareOf(nFile, 0), P = SquareOf(nFile, 1), K = node.BlackKingSquare();
    // A White man on the promotion square that Black wins, with no other White man to take over.
    if (IsWhiteMan(node.m_board[Q]) && IsBlackCounterplayDangerous(node)) {
        const bool bTakeable = (KingDistance(K, Q) == 1 && !IsAttackedByWhite(node, nFile, 0)) ||
                               IsAttackedByBlackExceptKing(node, nFile, 0);
        const bool bFrontSquare = KingDistance(K, P) == 1 || IsAttackedByBlackExceptKing(node, nFile, 1) ||
                                  !IsAttackedByWhite(node, nFile, 1);
        if (bTakeable && bFrontSquare) {
            std::array<TMove, kAnswerCapacity> a;
            const int n = GenerateWhiteMovesTowardSquare(node, nFile, 0, a.data());
            bool bOther = false;
            for (int i = 0; i < n && !bOther; ++i) bOther = a[std::size_t(i)].m_from != Q;
            if (!bOther) return 255;
        }
    }
    // Without a Black pawn one step from promotion there is no immediate threat, which rates the
    // same as one that is well answered.
    if (nRank != 1 || !IsBlackPawn(node.m_board[P])) return 1;

    int aLand[3], t = 0;
    // Up to three landing squares: the push and a capture to either side, each dropped if a pin on
    // the pawn forbids it.
    if (node.m_board[Q] == EMPTY && PinAllowsBlackMove(node, P, Q)) aLand[t++] = Q;
    if (nFile > 0 && IsWhiteMan(node.m_board[Q - 1]) && PinAllowsBlackMove(node, P, Q - 1)) aLand[t++] = Q - 1;
    if (nFile < 7 && IsWhiteMan(node.m_board[Q + 1]) && PinAllowsBlackMove(node, P, Q + 1)) aLand[t++] = Q + 1;
    if (t == 0) return 1;

    std::array<TMove, kAnswerCapacity> aCombined;
    int nCombined = 0;
    for (int k = 0; k < t; ++k) {
        std::array<TMove, kAnswerCapacity> a;
        const int n = GenerateWhiteAnswersToPromotion(node, nFile, 1, FileOf(aLand[k]), 0, a.data());
        // One promotion without any answer decides the matter: White cannot choose which one Black
        // plays.
        if (n == 0) return 0;
        if (k == 0) {
            std::copy(a.begin(), a.begin() + n, aCombined.begin());
            nCombined = n;
            continue;
        }
        // Keep the answers listed against every promotion; an answer counts as good as its worst
        // score.
        int nKept = 0;
        for (int i = 0; i < nCombined; ++i) {
            const TMove& c = aCombined[std::size_t(i)];
            for (int j = 0; j < n; ++j) {
                const TMove& x = a[std::size_t(j)];
                if (x.m_from != c.m_from || x.m_to != c.m_to || x.PromotionKind() != c.PromotionKind()) continue;
                TMove kept = c;
                // White must meet whichever promotion comes, so the worse score stands: 0 against
                // the push and 1 against a capture gives 1.
                kept.m_score = std::max<std::int8_t>(c.m_score, x.m_score);
                aCombined[std::size_t(nKept++)] = kept;
                break;
            }
        }
        nCombined = nKept;
        if (nCombined == 0) return 0;
    }
    // Merging may have raised scores out of order, so the list is sorted again. A good answer
    // gives 1; otherwise a remaining check gives 2, even beside weak answers; weak answers alone
    // give 255.
    SortByScore(aCombined.data(), nCombined);
    if (aCombined[0].m_score == 0) return 1;
    if (aCombined[std::size_t(nCombined - 1)].m_score == 2) return 2;
    return 255;
}

}  // namespace tarnwick
