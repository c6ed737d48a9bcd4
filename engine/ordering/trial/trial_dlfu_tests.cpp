/*
 * Judges a surviving Black reply by reading boards and walking the parent links: node, the
 * position after the candidate, then the trial node, so those ancestors must still be intact when
 * a test runs. Static tests read attacks and pins off the board as it stands, while the threat
 * test plays White's moves into the next stack slot and overwrites what was there. The
 * guarded-figure test runs its filters in sequence, and a failed one ends it with false. The step
 * counts serve the bishop case of the minor-piece test.
 */
#include "engine/ordering/trial/trial_dlfu_tests.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/heuristic_flags.h"
#include "core/legal_filters.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "core/safe_moves.h"
#include "engine/ordering/replies/reply_blocked_figures.h"
#include "engine/ordering/trial/candidate_sweeping_rook.h"
#include "engine/ordering/trial/white_move_trial.h"
#include "engine/ordering/white_scorer/white_scorer_entry.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/node/node_checks.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool IsInner(int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    return f >= 1 && f <= 6 && r >= 1 && r <= 6;
}

[[nodiscard]] std::uint16_t SearchPlies(const TChessboard& node) noexcept {
    return node.m_pProblem ? std::uint16_t(node.m_pProblem->m_nSearchPlies) : node.m_nRootMoves;
}

// The man that has just arrived on nSq (Black to move) is safe from Black.
[[nodiscard]] bool IsArrivalSafe(TChessboard& b, int nSq) noexcept {
    const int f = FileOf(nSq), r = RankOf(nSq);
    // The king is judged apart from the other men: it can take an adjacent man only when White
    // does not cover the square.
    if (KingDistance(b.BlackKingSquare(), nSq) == 1 && !IsAttackedByWhite(b, f, r)) return false;
    std::uint8_t ucEntry = 0;
    return !FindBlackAttackerNoKing(b, f, r, &ucEntry);
}

[[nodiscard]] int CountStepSquares(const TChessboard& node, int nSq, const int (&aDir)[4][2]) noexcept {
    const std::uint8_t c = node.m_board[nSq];
    int n = 0;
    for (const auto& d : aDir) {
        const int f = FileOf(nSq) + d[0], r = RankOf(nSq) + d[1];
        if (f < 0 || f > 7 || r < 0 || r > 7) continue;
        const std::uint8_t t = node.m_board[SquareOf(f, r)];
        const bool bSameColour = t != EMPTY && c != EMPTY && (IsWhiteMan(t) == IsWhiteMan(c));
        // Empty squares and enemy men count, men of the same colour do not. If nSq itself is
        // empty, every neighbour on the board counts.
        n += !bSameColour;
    }
    return n;
}

constexpr int kOrthogonal[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kDiagonal[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

}  // namespace

int CountOrthogonalStepSquares(const TChessboard& node, int nSq) noexcept { return CountStepSquares(node, nSq, kOrthogonal); }
int CountDiagonalStepSquares(const TChessboard& node, int nSq) noexcept { return CountStepSquares(node, nSq, kDiagonal); }

bool DoesDLFUFigureAttackSquare(const TChessboard& node, int nSq) noexcept {
    if (!node.m_pSearchData) return false;
    const int n = std::min<int>(ThreadState(node).m_DLFU.m_ucCount, 8);
    for (int i = 0; i < n; ++i) {
        const int o = node.DLFUSquares[i];
        // An entry of 64 or more is not a board square, so it must be skipped before it indexes
        // the board.
        if (o >= 64 || o == nSq) continue;
        const std::uint8_t c = node.m_board[o];
        if (c == EMPTY || !PieceAttacksSquare(node, nSq, o)) continue;
        const bool bPinned = IsWhiteMan(c) ? BreaksWhitePin(node, o, nSq) : BreaksBlackPin(node, o, nSq);
        if (!bPinned) return true;
    }
    return false;
}

bool HasSafeWhiteThreatMove(TChessboard& node) {
    TMove aThreats[kMaxMovesPerNode];
    const int n = ListWhiteThreatMoves(node, aThreats);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove m = aThreats[i];
        if (!MakeWhiteMove(child, m)) continue;
        const int t = m.m_to & 63;
        const int nKing = child.BlackKingSquare();
        if (!child.IsBlackInCheck()) {
            if (!IsArrivalSafe(child, t)) continue;
            // A double step beside a Black pawn that may take en passant is not safe.
            bool bEnPassant = false;
            // Squares step by 8 per rank: a pawn going from 12 to 28 made a double step, its
            // neighbours are 27 and 29, and a Black pawn there would take onto 20. The range test
            // on s stops 24 and 31 from wrapping to another rank.
            if (child.m_board[t] == WHITE_PAWN && RankOf(t) == 3 && (m.m_from & 63) == t - 16) {
                for (const int s : {t - 1, t + 1}) {
                    if (s < 24 || s > 31 || RankOf(s) != 3 || child.m_board[s] != BLACK_PAWN) continue;
                    const TMove ep = MakeMove(s, t - 8);
                    // A Black pawn that would expose its own king by taking does not spoil the
                    // double step.
                    if (!IsBlackMoveExposingKing(child, &ep)) bEnPassant = true;
                }
            }
            if (!bEnPassant) return true;
        } else if (child.m_cBlackKingCheck == 64) {
            if (KingDistance(nKing, t) > 1) return true;
            // With the king lifted, a White line piece behind it also covers the landing square,
            // which the king would otherwise screen from view.
            const TTemporaryPieceRemoval lift(child, nKing);
            if (IsAttackedByWhiteScan(child, FileOf(t), RankOf(t))) return true;
        } else if (IsArrivalSafe(child, child.m_cBlackKingCheck)) {
            // In a single check the checker's square is judged, which in a discovered check is not
            // where the moved man landed.
            return true;
        }
    }
    return false;
}

bool DoesSurvivorFreeDLFUFigure(TChessboard& node) {
    if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK)) return false;
    const TChessboard* pAfter = node.m_pParent;
    if (!pAfter || !pAfter->m_pParent) return false;
    const TChessboard* pTrial = pAfter->m_pParent;
    const TMove& cand = pAfter->m_lastMove;
    const TMove& z = node.m_lastMove;
    const int nCandTo = cand.m_to & 63, c = cand.m_from & 63;
    // A pass is let through first because its from and to are both the White king's square, which
    // would look like a capture.
    if (!cand.IsPass() && pTrial->m_board[nCandTo] != EMPTY) return false;
    if ((z.m_to & 63) == nCandTo) return false;
    if (HasSafeWhiteCheckNoRepetition(node, SearchPlies(node)) || HasSafeWhiteThreatMove(node)) return false;
    // 255 matches no square, so without a key figure nothing is left out of the loop below.
    const int k = (node.Heur & SH_KEYWHITEFIGURE) ? FindKeyWhiteFigure(node).m_ucSquare : 255;
    TChessboard trial = *pTrial;  // a look at the trial node: the capture test needs a board to lift men on
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t m = node.m_board[s];
        if (!IsBlackMan(m) || m == BLACK_KING || s == k) continue;
        if (!CanWhiteCaptureOn(node, FileOf(s), RankOf(s))) continue;
        // Only a new chance to capture counts: the same man already open to capture on the same
        // square before the candidate is ignored. A man that has just moved there is not excused.
        if (trial.m_board[s] == m && CanWhiteCaptureOn(trial, FileOf(s), RankOf(s))) continue;
        return false;
    }
    // The rank test comes first because c + 8 would leave the board from the last rank. The pawn
    // must stand directly above the square the candidate left, for example on 20 when c is 12.
    if (RankOf(c) >= 6 || (node.m_board[c + 8] != BLACK_PAWN && node.m_board[c + 8] != BLACK_PAWN_MARKED)) return false;
    if (CanBlackCaptureWithManRemoved(node, FileOf(c), RankOf(c), z.m_to & 63)) return false;
    return HasMobileDLFUFigure(node, c + 8, c) != 0;
}

bool DidReplyActivateMinorPiece(const TChessboard& node) noexcept {
    const TChessboard* pBefore = node.m_pParent;
    if (!pBefore || node.m_lastMove.IsPass()) return false;
    const int F = node.m_lastMove.m_from & 63, T = node.m_lastMove.m_to & 63;
    if (IsInner(F) || !IsInner(T)) return false;
    const std::uint8_t ucMan = node.m_board[T];
    if (ucMan != BLACK_BISHOP && ucMan != BLACK_KNIGHT) return false;
    // The old square is tested on the board before the reply and the new one on the board after
    // it, so the reply must have gained the piece a defender.
    if (IsAttackedByBlack(*pBefore, FileOf(F), RankOf(F))) return false;
    if (!IsAttackedByBlack(node, FileOf(T), RankOf(T))) return false;
    if (ucMan == BLACK_KNIGHT) return true;
    // After a single diagonal step the vacated square is itself one free neighbour, so one more is
    // enough: a bishop going from 61 to 52 already counts 61.
    return CountDiagonalStepSquares(*pBefore, F) == 1 && CountDiagonalStepSquares(node, T) > 1;
}

}  // namespace tarnwick
