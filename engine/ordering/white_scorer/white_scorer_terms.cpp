/*
 * Scores White's moves for ordering by adding many small terms to two sums, a coarse and a fine
 * one, where a lower sum marks a better move. PrepareWhiteScorerFrame runs first, once for the
 * position, and gathers in the frame what the moves have in common: pawn runs, targets, threatened
 * men and the results of short searches. ScoreWhiteMoveTerms then takes each move together with
 * the position after it and passes one score record through the term functions. Their order
 * matters, since the capture terms change the captured value and the later ones read the balance
 * made from it. Several tests lift a man's board byte for a moment and put it back, so node and
 * child must be whole again before the next test.
 */
#include "engine/ordering/white_scorer/white_scorer_terms.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/checking_moves.h"
#include "core/heuristic_flags.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/material_gain.h"
#include "core/movegen.h"
#include "engine/patterns/pawn_race.h"
#include "core/pins.h"
#include "core/predicates.h"
#include "core/promotion_threat.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/ordering/white_scorer/score_white_moves_risk.h"
#include "core/heuristic_rules.h"
#include "engine/ordering/white_scorer/capture_knight_probe.h"
#include "engine/ordering/white_scorer/white_scorer_analyses.h"
#include "problem/chess_problem.h"
#include "engine/ordering/white_scorer/white_scorer_endings.h"
#include "engine/ordering/white_scorer/white_scorer_material_win.h"
#include "engine/search/shortcuts/material_gain_searches.h"
#include "engine/ordering/white_scorer/white_scorer_entry.h"
#include "core/black_reach.h"
#include "engine/ordering/white_scorer/white_scorer_pawn_runs.h"
#include "engine/ordering/white_scorer/white_scorer_targets.h"
#include "engine/search/node/capture_tests.h"
#include "engine/search/node/line_attack_probes.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

constexpr int kDiagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }


// Rounds down where plain division goes towards zero: 3 gives 1, but -3 gives -((3 + 1) / 2) = -2,
// not -1.
[[nodiscard]] int FloorHalf(int n) noexcept { return n >= 0 ? n / 2 : -((-n + 1) / 2); }

// Kings and pawns give false. The colour is not looked at, so callers that want a Black officer
// test IsBlackMan as well.
[[nodiscard]] bool IsOfficer(std::uint8_t ucMan) noexcept {
    const std::uint8_t k = PieceKind(ucMan);
    return k == FIG_BISHOP || k == FIG_ROOK || k == FIG_QUEEN || k == FIG_KNIGHT;
}

// Read from the piece counters, not from the board, so lifting a byte out of m_board leaves this
// sum as it was.
[[nodiscard]] int WhiteOfficers(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}
[[nodiscard]] int BlackOfficers(const TChessboard& b) noexcept {
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
}

// The man on (f, r) may step to (tf, tr): it is not pinned against its own king, or the step stays
// on the line from its king through it.
[[nodiscard]] bool IsStepFreeOfPin(const TChessboard& b, int f, int r, int tf, int tr, bool bWhite) noexcept {
    if (!(bWhite ? IsPinnedToWhiteKing(b, f, r) : IsPinnedToBlackKing(b, f, r))) return true;
    const int kf = bWhite ? b.m_cWhiteKingFile : b.m_cBlackKingFile;
    const int kr = bWhite ? b.m_cWhiteKingRank : b.m_cBlackKingRank;
    const int df = f - kf, dr = r - kr, ef = tf - kf, er = tr - kr;
    // The zero cross product puts king, man and target on one line, and the equal signs keep the
    // target on the man's side of the king. With the king on (4, 0) and the man on (6, 2), a step
    // to (7, 3) gives 2 * 3 == 2 * 3 and passes; a step to (7, 1) gives 2 * 1 against 2 * 3 and
    // fails.
    return Sign(df) == Sign(ef) && Sign(dr) == Sign(er) && df * er == dr * ef;
}

// Shows whether the man on nFrom reaches nTarget through nEmptied. The saved byte goes back before
// the return, so the caller's board is unchanged; nFrom and nEmptied must be different squares, or
// the attacker itself would be lifted.
[[nodiscard]] bool PieceAttacksSquareWithSquareEmptied(TChessboard& b, int nTarget, int nFrom, int nEmptied) noexcept {
    const std::uint8_t ucMan = b.m_board[nEmptied];
    b.m_board[nEmptied] = EMPTY;
    const bool bAttacks = PieceAttacksSquare(b, nTarget, nFrom);
    b.m_board[nEmptied] = ucMan;
    return bAttacks;
}

// Lifts the Black king's board byte for the lifetime of the object.
class TBlackKingLifted {
public:
    explicit TBlackKingLifted(TChessboard& b) noexcept : m_b(b), m_nSq(b.BlackKingSquare()), m_ucMan(b.m_board[m_nSq]) {
        // Just the board byte goes; the king's file and rank fields keep their values. Lines that
        // ended at the king now run on through its square.
        m_b.m_board[m_nSq] = EMPTY;
    }
    ~TBlackKingLifted() { m_b.m_board[m_nSq] = m_ucMan; }
    // A copy would write the king back a second time, perhaps after the board has moved on, so
    // copying is ruled out.
    TBlackKingLifted(const TBlackKingLifted&) = delete;
    TBlackKingLifted& operator=(const TBlackKingLifted&) = delete;

private:
    // Members are initialised in the order they are declared, and m_ucMan reads the board at
    // m_nSq, so m_nSq has to stay above it.
    TChessboard& m_b;
    int m_nSq;
    std::uint8_t m_ucMan;
};

// Term: a check that wins a Black piece; the Black king is lifted while the hanging pieces are
// listed, so a piece it alone defends counts.
void AddCheckWinsPieceTerm(TChessboard& node, TChessboard& child, const TWhiteMoveScore& s, int& nCoarse, int& nFine) {
    std::uint8_t aSquares[32], aFlags[32];
    std::uint8_t n = 0;
    {
        // The inner block ends the lift as soon as the list is made. The tests further down, such
        // as Black's replies, need the king back on its square.
        const TBlackKingLifted lifted(child);
        n = FindHangingBlackPieces(child, aSquares, aFlags);
    }
    const bool bQuiet = !s.m_bCapture;
    int nBest = -1, nBestValue = 0;
    for (int i = 0; i < n; ++i) {
        const int sq = aSquares[i];
        const int v = PieceValueTable[PieceKind(node.m_board[sq])];
        // The strict comparison keeps the first of two equally valuable pieces and spares the
        // costly tests below for a square that could not raise the best value anyway.
        if (v <= nBestValue) continue;
        if (IsHeldDLFUSquare(child, sq)) continue;
        // A quiet move gets nothing for a piece its man already attacked from the old square, when
        // no attack is left with that square cleared and the Black king can still get off the
        // edge.
        if (bQuiet && PieceAttacksSquare(node, sq, s.m_nFrom) &&
            !IsSquareAttackedWithSquareCleared(node, sq & 7, sq >> 3, s.m_nFrom) && CanBlackKingLeaveEdge(child))
            continue;
        if (CanBlackAnswerOnSquare(child, sq)) continue;
        nBest = sq;
        nBestValue = v;
    }
    if (nBest < 0) return;
    // A capture, or a mover that did not attack the piece before, earns the whole value in the
    // coarse score, and so does an old attack that has a second one behind it. Otherwise the check
    // won nothing new and counts in the fine score: for a piece valued at 5 that is -10 fine in
    // place of -5 coarse.
    if (!bQuiet || !PieceAttacksSquare(node, nBest, s.m_nFrom)) {
        nCoarse -= nBestValue;
    } else if (IsSquareAttackedWithSquareCleared(node, nBest & 7, nBest >> 3, s.m_nFrom)) {
        nCoarse -= nBestValue;
    } else {
        nFine -= 2 * nBestValue;
    }
}

// Term: a promotion that answers the threat to a White piece by attacking its lone attacker.
void AddPromotionCounterThreatTerm(const TWhiteScorerFrame& frame, const TChessboard& node, TChessboard& child,
                                   const TMove& move, int a, int& nCoarse) {
    if (move.PromotionKind() == 0 || frame.m_nThreatenedHeavyPieceValue < 2 || BlackOfficers(child) != 1) return;
    const int nThreat = frame.m_ucThreatenedHeavyPieceSquare;
    std::uint8_t aList[kAttackerListCapacity];
    if (ListBlackAttackers(child, nThreat & 7, nThreat >> 3, aList) != 1) return;
    const int nAttacker = aList[0] & ATTACKER_SQUARE_MASK;
    // The attacker list may name the king or a pawn; the term goes on for an officer alone.
    if (!IsBlackMan(node.m_board[nAttacker]) || !IsOfficer(node.m_board[nAttacker])) return;
    const int t = move.m_to & 63;
    // The attacker is lifted because it leaves its square when it takes on nThreat. What counts is
    // whether the new piece on t covers nThreat at that moment and can take back.
    if (!PieceAttacksSquareWithSquareEmptied(child, nThreat, t, nAttacker)) return;
    const std::uint8_t k = ListBlackAttackersNoKing(child, t & 7, t >> 3, aList);
    bool bHolds = k == 0;
    // One defender of the promotion square is tolerated if it is an officer and White still covers
    // the square once that officer has left its own to take there. With two or more the new piece
    // is not held to stand.
    if (k == 1) {
        const int nDefender = aList[0] & ATTACKER_SQUARE_MASK;
        bHolds = IsOfficer(child.m_board[nDefender]) && IsBlackMan(child.m_board[nDefender]) &&
                 IsAttackedByWhiteWithSquareEmptied(child, t & 7, t >> 3, nDefender);
    }
    // The caller has just added a, the value of the man en prise, to the coarse score. Capping the
    // credit at a means the term can at most cancel that cost, and with a at 0 it does nothing.
    if (bHolds) nCoarse -= std::min(int(PieceValueTable[move.PromotionKind()]), a);
}

// A free Black pawn diagonally in front of (f, r) (looked for below the seventh rank) can take there.
[[nodiscard]] bool IsAttackedByFreeBlackPawnFromAbove(const TChessboard& b, int f, int r) noexcept {
    // On rank index 6 the pawn would have to stand on the last rank, where no Black pawn can be,
    // and on index 7 the lookup would run past the board.
    if (r >= 6 || b.m_nBlackPawns == 0) return false;
    for (const int x : {f - 1, f + 1})
        if (x >= 0 && x < 8 && b.m_board[x + 8 * (r + 1)] == BLACK_PAWN && IsStepFreeOfPin(b, x, r + 1, f, r, false)) return true;
    return false;
}

}  // namespace

// Aims two files and two ranks beyond the knight, on the side away from the Black king, and
// prefers a square on the rook's own file or rank. With the knight on d5, the king on f7 and the
// rook on a3, F is 3 - 2 = 1 and Rk is 4 - 2 = 2; the rook already stands on rank 2, so the answer
// is 1 + 8 * 2 = 17, which is b3. The board is not consulted, so the square may be occupied or out
// of reach.
std::uint8_t FindRookTargetSquare(int nKnight, int nBlackKing, int nRook) noexcept {
    const int kf = nKnight & 7, kr = nKnight >> 3, bf = nBlackKing & 7, br = nBlackKing >> 3;
    const int rf = nRook & 7, rr = nRook >> 3;
    const int F = kf + 2 * Sign(kf - bf), Rk = kr + 2 * Sign(kr - br);
    const auto Valid = [](int x) { return x >= 0 && x < 8; };
    if (rf == F && Valid(Rk)) return std::uint8_t(rf + 8 * Rk);
    if (rr == Rk && Valid(F)) return std::uint8_t(F + 8 * rr);
    // A rook already two files from the knight, on either side of it, keeps its file and goes to
    // the wanted rank. The two lines below take whichever coordinate is still on the board, and
    // 255 is left when neither is.
    if (Abs(rf - kf) == 2 && Valid(Rk)) return std::uint8_t(rf + 8 * Rk);
    if (Valid(F)) return std::uint8_t(F + 8 * rr);
    if (Valid(Rk)) return std::uint8_t(rf + 8 * Rk);
    return 255;
}

// ---- frame ----------------------------------------------------------------------------------

void PrepareWhiteScorerFrame(TChessboard& node, TWhiteScorerFrame& frame) {
    // A negative value means not yet decided, so an answer the caller put there is kept and the
    // long test is spared.
    if (frame.m_bWhiteLocked < 0) frame.m_bWhiteLocked = IsLockedPawnPosition(node) ? 1 : 0;
    const int bk = node.BlackKingSquare(), wk = node.WhiteKingSquare();
    frame.m_bBlackKingInCorner = bk == 0 || bk == 7 || bk == 56 || bk == 63;
    frame.m_nBlackKingEdgeDistance = node.BlackKingEdgeDistance();
    // Black's pawns are not part of the test, so the flag can be set while Black still has some.
    frame.m_bTwoKnightsEnding = node.m_nWhiteKnights == 2 && node.m_nWhitePawns == 0 && WhiteOfficers(node) == 2 &&
                                BlackOfficers(node) == 0;
    frame.m_nLoneQueen = ComputeLoneQueen(node);
    // One result feeds several flags by its sign: above zero is the officers-against-pawns case,
    // below zero opens the no-move probe shape, and zero sets none of them.
    const int nOfficersVsPawns = TestOfficersVsPawns(node);
    frame.m_bOfficersVsPawns = nOfficersVsPawns > 0;
    frame.m_bNoMoveProbeShape = nOfficersVsPawns < 0 && IsNoMoveProbeShape(node);
    frame.m_bOfficersVsPawnsNegative = nOfficersVsPawns < 0;
    frame.m_bWinLastBlackOfficer = CanWinLastBlackOfficer(node);
    // The material searches, only where enough plies remain for the win to matter.
    if (node.m_nMoves >= 15 && node.OneColorPlayState() == 0 && node.m_pSearchData)
        frame.m_nPromotionWinMoves = SearchPromotionWin(node, 9, frame.m_aPromotionWinMoves.data(), 0);
    // Stays at 3 unless White has just promoted to a queen and the search finds a win of material;
    // then 1 is enough. AddMaterialFollowUpTerm hands the number to its own search.
    frame.m_nPromotedQueenFollowUp = 3;
    if (node.m_pParent && node.m_pParent->m_lastMove.PromotionKind() == FIG_QUEEN && node.m_pSearchData &&
        CanWhiteWinMaterialAfterGain(node, 3, 2, 0, -1))
        frame.m_nPromotedQueenFollowUp = 1;
    if (node.m_nMoves >= 13 && node.OneColorPlayState() == 0 && node.m_pSearchData) {
        // The two searches exclude each other: the big win needs two Black officers or a rook or
        // queen, the small win needs no officer at all. Against a lone bishop or knight neither
        // runs, and both lists stay as they were.
        const int nBlackOfficers = BlackOfficers(node);
        if (nBlackOfficers >= 2 || node.m_nBlackRooks + node.m_nBlackQueens != 0)
            frame.m_nBigWinMoves = SearchMaterialWin(node, 5, 10, 0, frame.m_aBigWinMoves.data());
        if (nBlackOfficers == 0) frame.m_nSmallWinMoves = SearchMaterialWin(node, 5, 1, 0, frame.m_aSmallWinMoves.data());
    }
    frame.m_nQueenCornerResult = ComputeQueenCornerResult(node);
    // Without a measurement the edge distance plus one stands in, so a king on the rim gives width
    // 1, the value the capture terms look for.
    frame.m_nRegionWidth = frame.m_nLoneQueen != 0 && node.m_nMoves >= 17 ? MeasureBlackKingRegionWidth(node)
                                                                           : frame.m_nBlackKingEdgeDistance + 1;
    frame.m_ucAdvancedBlackPawn = FindAdvancedBlackPawn(node);
    frame.m_bAdvancedPawnUncatchable =
        frame.m_ucAdvancedBlackPawn != 255 && !CanWhiteStopBlackPawn(node, frame.m_ucAdvancedBlackPawn);
    frame.m_bPromotionThreat = node.m_nWhitePawns != 0 && HasWhitePromotionThreat(node);
    // The leading White pawn: who guards its way and its promotion square.
    const int L = frame.m_ucLeadingWhitePawn = FindLeadingWhitePawn(node);
    if (L != 255) {
        frame.m_bOtherPawnCanAdvance = HasOtherSafeWhitePawnMove(node, L);
        if ((L >> 3) == 6) {
            const int P = L + 8;
            // The pawn blocks its own file. With it lifted, a rook behind it counts as covering
            // the promotion square, and a Black rook behind it counts as attacking it. For a pawn
            // on 52 (e7) the square is 60 (e8).
            node.m_board[L] = EMPTY;
            std::uint8_t aList[kAttackerListCapacity];
            frame.m_bPromotionSquareAttacked = ListBlackAttackers(node, P & 7, 7, aList) != 0;
            if (frame.m_bPromotionSquareAttacked) {
                // The first man listed is remembered, even if several attack the square. Whether
                // White covers the square is asked just in this attacked case.
                frame.m_ucPromotionSquareAttacker = std::uint8_t(aList[0] & ATTACKER_SQUARE_MASK);
                frame.m_bPromotionSquareDefended = IsAttackedByWhite(node, P & 7, 7);
            }
            node.m_board[L] = WHITE_PAWN;
        }
        frame.m_bLeadingPawnDefended = IsAttackedByWhite(node, L & 7, L >> 3);
        frame.m_bLeadingPawnAttacked = IsAttackedByBlack(node, L & 7, L >> 3);
        // A White man in the way sets this flag; a Black man in front does not.
        frame.m_bLeadingPawnBlocked = IsWhiteMan(node.m_board[L + 8]);
    }
    // The Black knight White's pieces hunt under SH_CAPTUREKNIGHT. Nothing suspends the heuristic
    // for a thread yet, so it applies wherever it is on.
    frame.m_bCaptureKnight = (node.Heur & SH_CAPTUREKNIGHT) && node.m_nBlackKnights != 0;
    if (frame.m_bCaptureKnight) {
        // The search stops at the first knight and starts only while the field still holds 255, so
        // the frame has to arrive with its default here. The search for the minor piece further
        // down leans on the same rule.
        for (int sq = 0; sq < 64 && frame.m_ucBlackKnightSquare == 255; ++sq)
            if (node.m_board[sq] == BLACK_KNIGHT) frame.m_ucBlackKnightSquare = std::uint8_t(sq);
        const int k = frame.m_ucBlackKnightSquare;
        if (k != 255) {
            frame.m_bBlackKnightDefended = IsAttackedByBlack(node, k & 7, k >> 3);
            int nRook = -1;
            if (node.m_nWhiteRooks != 0) {
                // The stored rook square is used while its flag says it is valid; otherwise nRook
                // stays -1 and the scan below finds the first rook on the board.
                if (node.m_bWhitePieceSquaresValid) nRook = node.m_whiteRookSquares[0];
                for (int sq = 0; sq < 64 && nRook < 0; ++sq)
                    if (node.m_board[sq] == WHITE_ROOK) nRook = sq;
            }
            frame.m_ucRookTargetSquare = nRook < 0 ? 255 : FindRookTargetSquare(k, bk, nRook);
        }
        // At the root of a rook (or other lone officer) against the knight: a short proving probe
        // whose first move then sorts first, unless the tables cover the root (or the root's
        // driver ran it already). It keeps its results in a register of its own.
        frame.m_bRootProbeMate = RunRootCaptureKnightProbe(node, &frame.m_RootProbeMove);
    }
    if (frame.m_nLoneQueen != 0) {
        // A Black pawn running against the lone queen: can White win it?
        const int P = FindRunawayBlackPawn(node);
        if (P != 255) {
            frame.m_bRunawayPawnUndefended = !IsAttackedByBlackExceptKing(node, P & 7, P >> 3);
            int Q = -1;
            for (int sq = 0; sq < 64 && Q < 0; ++sq)
                if (node.m_board[sq] == WHITE_QUEEN) Q = sq;
            bool bQueenTaken = false;
            // The pawn cannot be won at leisure if the queen itself hangs to a Black pawn. A pawn
            // attacks downwards, so it is looked for one rank above the queen, and a pinned one
            // does not count unless taking keeps it on the pin line.
            if (Q >= 0 && node.m_nBlackPawns != 0 && (Q >> 3) < 6)
                for (const int x : {(Q & 7) - 1, (Q & 7) + 1})
                    if (x >= 0 && x < 8 && IsBlackPawn(node.m_board[x + 8 * ((Q >> 3) + 1)]) &&
                        IsStepFreeOfPin(node, x, (Q >> 3) + 1, Q & 7, Q >> 3, false))
                        bQueenTaken = true;
            if (!bQueenTaken) {
                std::uint8_t aList[kAttackerListCapacity];
                // No Black man other than the king may protect the pawn. The king spoils the
                // capture if it stands next to the pawn, unless White has a second attacker,
                // counted through the first, that keeps it from taking back.
                frame.m_bRunawayPawnWinnable =
                    IsAttackedByWhite(node, P & 7, P >> 3) && frame.m_bRunawayPawnUndefended &&
                    (KingDistance(bk, P) >= 2 || ListWhiteAttackersXray(node, P & 7, P >> 3, aList) >= 2);
            }
            // Black pawns move down the board, so the square in front of one on 27 (d4) is 19
            // (d3).
            frame.m_ucRunawayStopSquare = std::uint8_t(P - 8);
        }
        // Knights are tried before bishops, so with both on the board the knight is the one
        // remembered.
        for (const std::uint8_t c : {BLACK_KNIGHT, BLACK_BISHOP})
            for (int sq = 0; sq < 64 && frame.m_ucBlackMinorSquare == 255; ++sq)
                if (node.m_board[sq] == c) frame.m_ucBlackMinorSquare = std::uint8_t(sq);
        const int m = frame.m_ucBlackMinorSquare;
        if (m != 255) frame.m_bBlackMinorUndefended = !IsAttackedByBlack(node, m & 7, m >> 3);
    }
    frame.m_bPawnEndingPromotion = frame.m_bPromotionThreat && WhiteOfficers(node) == 0 && BlackOfficers(node) == 0 &&
                                   HasUnstoppableSeventhRankPawn(node);
    frame.m_nTrappedWhiteOfficers = CountTrappedWhiteOfficers(node);
    // A Black piece for a lone minor piece (or two) to win, standing away from its king.
    const int nWhiteOfficers = WhiteOfficers(node);
    // A single officer may be of any kind, queen and rook included; a pair qualifies when both are
    // minor pieces.
    const bool bMinorHunters = nWhiteOfficers == 1 || (nWhiteOfficers == 2 && node.m_nWhiteBishops + node.m_nWhiteKnights == 2);
    if (node.m_nWhitePawns == 0 && bMinorHunters && BlackOfficers(node) != 0 &&
        !(frame.m_bBlackKingInCorner && HasBlackManNextToBlackKing(node))) {
        const int p = frame.m_ucTargetPieceSquare = FindBlackTargetPiece(node);
        if (p != 255) {
            frame.m_nTargetDistance = KingDistance(p, bk);
            // A piece beside its king or covered by Black is given up as a target:
            // m_bMinorTargetFound stays unset and White's own attack on it is not asked for.
            if (frame.m_nTargetDistance >= 2) {
                frame.m_bTargetAttackedByBlack = IsAttackedByBlack(node, p & 7, p >> 3);
                if (!frame.m_bTargetAttackedByBlack) {
                    frame.m_bMinorTargetFound = true;
                    frame.m_bTargetAttackedByWhite = IsAttackedByWhite(node, p & 7, p >> 3);
                }
            }
        }
    }
    frame.m_bBlackKingLooselyGuarded = false;
    if (node.m_nWhiteQueens + node.m_nWhiteRooks == 0 && node.m_nWhiteBishops + node.m_nWhiteKnights < 3 &&
        BlackOfficers(node) != 0) {
        // Pawns count as guards as well as pieces. One Black man beside the king still leaves it
        // loosely guarded, two do not.
        int nGuards = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const int x = (bk & 7) + dx, y = (bk >> 3) + dy;
                if ((dx != 0 || dy != 0) && OnBoard(x, y) && IsBlackMan(node.m_board[x + 8 * y])) ++nGuards;
            }
        frame.m_bBlackKingLooselyGuarded = nGuards < 2;
    }
    frame.m_bWhitePawnRuns = frame.m_bPromotionThreat || CanWhitePawnPromoteInTime(node);
    frame.m_bPromotionChance = frame.m_bWhitePawnRuns;
    // Against a lone queen's minor piece the question is asked again as if that piece were gone,
    // since winning it could let a pawn through. m_bWhitePawnRuns keeps the answer for the real
    // board.
    if (!frame.m_bPromotionChance && frame.m_nLoneQueen != 0 && frame.m_ucBlackMinorSquare != 255) {
        const int m = frame.m_ucBlackMinorSquare;
        frame.m_bPromotionChance = HasWhitePromotionThreatWithManRemoved(node, m);
        if (!frame.m_bPromotionChance) {
            const TTemporaryPieceRemoval lifted(node, m);
            frame.m_bPromotionChance = CanWhitePawnPromoteInTime(node);
        }
    }
    frame.m_ucWhiteKingChecker = 0;
    frame.m_ucCheckerSquare = 255;
    // The checking square serves as a board index, so a value of 64 or more is not used and the
    // checker stays at 0 and 255.
    if (node.IsWhiteInCheck() && node.m_cWhiteKingCheck < 64) {
        frame.m_ucCheckerSquare = node.m_cWhiteKingCheck;
        frame.m_ucWhiteKingChecker = node.m_board[node.m_cWhiteKingCheck];
    }
    // 255 marks a square whose blockers have not been counted yet. A real count is at most 4, so
    // the two cannot be confused; AddPieceMoveTerms fills the entries as it meets them.
    frame.m_aucDiagonalBlockers.fill(255);
    frame.m_ucThreatenedHeavyPieceSquare = FindThreatenedWhiteHeavyPiece(node);
    frame.m_nThreatenedHeavyPieceValue =
        frame.m_ucThreatenedHeavyPieceSquare == 255 ? 0 : PieceValueTable[PieceKind(node.m_board[frame.m_ucThreatenedHeavyPieceSquare])];
    frame.m_nKingDistance = KingDistance(bk, wk);
    frame.m_nKingManhattanDistance = Abs((bk & 7) - (wk & 7)) + Abs((bk >> 3) - (wk >> 3));
    PrepareWhiteScorerPawnThreats(node, frame);
    PrepareWhiteScorerTargets(node, frame);
}

// Has to run after the rest of the frame is filled: it reads the promotion win moves, the lone
// queen, the Black minor piece, the running pawns and the promotion threat. Moved earlier, it
// would decide the queen's plan from default values.
void PrepareWhiteScorerTargets(TChessboard& node, TWhiteScorerFrame& frame) {
    frame.m_ucSeventhRankAttackerSquare = frame.m_nPromotionWinMoves == 0 ? FindSeventhRankPromotionAttacker(node) : 255;
    ListRammedBlackPawns(node, frame.m_RammedBlackPawns);
    frame.m_ucApproachDistance = node.m_nMoves >= 17 ? GetWhiteKingApproachDistance(node) : 255;
    // The lone queen's plan: only while Black's bishop cannot come back next to its king.
    const int m = frame.m_ucBlackMinorSquare;
    frame.m_ucBishopDistance = 255;
    // Measured for a bishop alone. Against a knight, without a minor piece or with fewer than 17
    // in m_nMoves the value stays 255, which the plan below reads as a bishop that cannot come
    // back.
    if (node.m_nMoves >= 17 && frame.m_nLoneQueen != 0 && m != 255 && node.m_board[m] == BLACK_BISHOP)
        frame.m_ucBishopDistance = MeasureBlackKingBishopDistance(node, m, node.m_whiteQueenSquare);
    const bool W = frame.m_nLoneQueen != 0 && !frame.m_bWhitePawnRuns && !frame.m_bPromotionThreat &&
                   frame.m_ucBishopDistance == 255;
    // An approach distance of 255 also passes this test, whether the walk is missing, very short
    // or was not measured. With W set, 4 leads to the quiet plan and 5 to the search for a target.
    frame.m_bQueenNeedsTarget = W && frame.m_ucApproachDistance >= 5;
    frame.m_bQuietQueenPlan = (W && frame.m_ucApproachDistance < 5) || node.OneColorPlayState() == 1 || node.OneColorPlayState() == 2;
    frame.m_bRammedPawnCapturable = false;
    if (frame.m_bQueenNeedsTarget)
        for (const std::uint8_t q : frame.m_RammedBlackPawns)
            if (CanWhiteTakeOn(node, q)) frame.m_bRammedPawnCapturable = true;
    frame.m_bCanWinBlackPiece = node.OneColorPlayState() == 0 && CanWhiteWinBlackPiece(node);
    frame.m_ucPromotingPawnSquare = FindPromotingPawnSquare(node);
    frame.m_bColourCapture = CanWhiteCaptureOnColour(node);
    frame.m_bPawnEnding = WhiteOfficers(node) == 0 && BlackOfficers(node) == 0;
    // The lists are filled in pawn endings alone, so they are emptied here to keep earlier entries
    // from being read in other positions.
    frame.m_LooseBlackPawns.Clear();
    frame.m_LooseWhitePawns.Clear();
    if (frame.m_bPawnEnding) {
        frame.m_nNearestLooseBlackPawnCode =
            FindNearestLooseBlackPawn(node, frame.m_LooseBlackPawns, &frame.m_nBlackKingCodeToLoosePawn);
        frame.m_nFarthestLooseWhitePawnCode = FindFarthestUnprotectedWhitePawn(node, frame.m_LooseWhitePawns);
    }
    frame.m_bRookHoldsPawns = node.m_nWhiteRooks == 1 && WhiteOfficers(node) == 1 && BlackOfficers(node) == 0 &&
                              node.m_nBlackPawns != 0 && IsRookHoldingBlackPawns(node, frame.m_anRookHoldFiles.data());
    // -1 stands for no known route. The 255 of a failed search is not copied, because the king
    // term tests the sign and then does sums with the length.
    frame.m_nWhiteKingRouteLength = -1;
    if ((node.Heur & SH_AREKINGSNEAR) && (node.Heur & SH_ONECOLORPLAYPOSSIBLE)) {
        const TWhiteKingRoute route = GetWhiteKingRouteToBlackKing(node);
        if (route.m_ucLength != 255) frame.m_nWhiteKingRouteLength = route.m_ucLength;
    }
}

// ---- terms ----------------------------------------------------------------------------------

TWhiteMoveScore ScoreWhiteMoveTerms(TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move) {
    TWhiteMoveScore s;
    // The mask keeps the low six bits, the square from 0 to 63, and drops whatever else the move
    // field carries.
    s.m_nFrom = move.m_from & 63;
    s.m_nTo = move.m_to & 63;
    s.m_ucMovingMan = node.m_board[s.m_nFrom];
    s.m_nFine = move.PromotionKind() == FIG_QUEEN ? -1 : 0;
    s.m_nMaterialAtRisk = MaterialAtRiskAfterMove(child, true);
    const int m = frame.m_ucBlackMinorSquare;
    // The bishop is looked for on the square it had before the move, which holds as long as White
    // did not just take it. The queen's square comes from the child, because the queen may be the
    // man that moved.
    if (node.m_nMoves >= 17 && frame.m_nLoneQueen != 0 && m != 255 && node.m_board[m] == BLACK_BISHOP && s.m_nTo != m)
        s.m_ucChildBishopDistance = MeasureBlackKingBishopDistance(child, m, child.m_whiteQueenSquare);
    const std::uint8_t ucTaken = node.m_board[s.m_nTo];
    s.m_bCapture = IsBlackMan(ucTaken);
    if (s.m_bCapture) {
        // What the capture wins, tripled when White has next to nothing else and keeps the capturer.
        s.m_nCapturedValue = PieceValueTable[PieceKind(ucTaken)];
        // The counts are those before the move, so a lone officer that captures is itself the one
        // man allowed. A piece valued at 3 then counts 9.
        if (s.m_nMaterialAtRisk == 0 && node.m_nWhitePawns + WhiteOfficers(node) <= 1) s.m_nCapturedValue *= 3;
    }
    // Capture terms come before the balance: they raise m_nCapturedValue and choose through
    // m_bMaterialToFine which score the balance goes into.
    if (s.m_bCapture) AddCaptureTerms(frame, node, child, move, s);
    AddBalanceAndThreatTerms(frame, node, child, move, s);
    AddPieceMoveTerms(frame, node, child, move, s);
    if (PieceKind(s.m_ucMovingMan) == FIG_KNIGHT) AddKnightMoveTerms(frame, node, child, s);
    AddPawnMoveTerms(frame, node, child, move, s);
    if (PieceKind(s.m_ucMovingMan) == FIG_KING) AddKingMoveTerms(frame, node, child, s);
    AddCommonTerms(frame, node, child, move, s);
    AddAdvancedPawnTerms(frame, node, child, move, s);
    AddPawnRaceTerms(frame, node, child, move, s);
    AddMaterialWinTerms(frame, move, s);
    AddNewlyRunningPawnTerm(frame, child, s);
    AddMaterialFollowUpTerm(frame, node, child, move, s);
    AddOfficersVsPawnsTerms(frame, node, child, s);
    AddNoMoveProbeTerm(frame, node, child, s);
    return s;
}

// Treats pawns and officers apart. For a pawn it mostly adjusts the captured value, for an officer
// it mostly writes bonuses straight into the scores; the tests after both branches apply to any
// man taken. It must be called with a Black man on the target square of node.
void AddCaptureTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                     TWhiteMoveScore& s) {
    const int t = s.m_nTo, tF = t & 7, tR = t >> 3;
    const std::uint8_t ucTaken = node.m_board[t];
    const std::uint8_t ucKind = PieceKind(s.m_ucMovingMan);
    if (IsBlackPawn(ucTaken)) {
        // A pawn taken low by the queen's side while a White pawn runs, or the lone queen widening
        // the Black king's region near its own king, counts in the fine score.
        if (node.m_nWhiteQueens != 0 && tR <= 3) {
            // t - 8 equals the stop square when the man taken is the running pawn itself, and that
            // capture stays coarse. The region is measured last, after the cheap tests, and must
            // have grown from 1 to at least 2.
            const bool bLoneQueenCase = frame.m_nLoneQueen != 0 && frame.m_ucRunawayStopSquare != std::uint8_t(t - 8) &&
                                        frame.m_nRegionWidth == 1 && frame.m_ucApproachDistance <= 5 &&
                                        MeasureBlackKingRegionWidth(child) >= 2;
            s.m_bMaterialToFine = frame.m_bWhitePawnRuns || frame.m_bPromotionChance || bLoneQueenCase;
        }
        if (frame.m_RammedBlackPawns.Contains(std::uint8_t(t)) && !s.m_bMaterialToFine) {
            if (frame.m_nLoneQueen != 0 && frame.m_ucBlackMinorSquare != 255 && frame.m_bCanWinBlackPiece) {
                s.m_nFine -= 2;
            } else {
                // Assigned, not subtracted: no earlier step has written to the coarse score, so
                // nothing is lost. Placed later in the sequence, this would wipe out the terms
                // before it.
                s.m_nCoarse = -2;
                if ((tF == 0 || tF == 7) && !frame.m_bWhitePawnRuns && !frame.m_bCanWinBlackPiece && frame.m_nLoneQueen != 0 &&
                    frame.m_ucBlackMinorSquare == 255)
                    s.m_nCoarse = -3;
            }
        }
        if (s.m_bMaterialToFine) s.m_nFine += 1;
        if (ucKind == FIG_PAWN) {
            // A pawn capture that keeps White's men below it: worth more, the lower the more.
            if (IsWhiteSupportBelowSquareIntact(node, tF, tR - 1) || IsWhiteSupportBelowSquareIntact(node, s.m_nFrom & 7, tR - 1)) {
                // Up to the third rank the bonus is 2, higher up it is 1, so a pawn valued at 1
                // counts 3 on c3 and 2 on c4.
                s.m_nCapturedValue += tR <= 2 ? 2 : 1;
                // The square looked at is the one straight ahead of the capturing pawn on its old
                // file. The bonus is refused when a Black pawn blocks it there.
                if (!IsBlackPawn(node.m_board[(s.m_nFrom & 7) + 8 * tR]) && frame.m_bPawnEndingPromotion) s.m_nCoarse -= 4;
            }
        } else {
            // A piece takes a pawn where White's support holds, unless Black's last officer could
            // be won instead; low pawns that another Black man would come to defend count more.
            const TChessboard savedChild = child;
            const bool bOfficerWin = IsWhiteSupportBelowSquareIntact(node, tF, tR) && CanWhiteWinLoneBlackOfficer(node, move);
            // The position after the move is copied before the officer test and put back here, so
            // the terms below read it whatever the test did with the node's child.
            child = savedChild;
            if (!bOfficerWin && IsWhiteSupportBelowSquareIntact(node, tF, tR)) {
                s.m_nCapturedValue += 1;
                // The steps add up: a pawn valued at 1 taken on a low rank goes to 2 for White's
                // support, to 3 for the rank, and to 5 when nothing is at risk, Black does not
                // attack the square now and another Black man could still get there.
                if (tR <= 2) {
                    s.m_nCapturedValue += 1;
                    if (WhiteOfficers(node) != 0 && s.m_nMaterialAtRisk == 0 && !IsAttackedByBlack(child, tF, tR) &&
                        CanAnotherBlackManReachSquare(child, tF, tR))
                        s.m_nCapturedValue += 2;
                }
            }
            if (node.OneColorPlayState() != 0) s.m_nFine -= 10;
        }
    } else {
        // The lone holder of a seventh-rank pawn's promotion square taken.
        if (t == frame.m_ucSeventhRankAttackerSquare &&
            (KingDistance(node.BlackKingSquare(), t) != 1 || IsSquareDefendedByOtherWhiteMan(node, t, s.m_nFrom)))
            s.m_nCoarse = -3;
        // A piece taken while no pawn runs: the capture keeps a promotion threat, or leaves Black
        // only losing replies.
        if (!frame.m_bWhitePawnRuns && (HasWhitePromotionThreat(child) || DoAllBlackRepliesLose(child))) s.m_nCoarse -= 2;
        // The lone queen's side takes Black's minor piece and keeps its men safe.
        if (frame.m_nLoneQueen != 0 && t == frame.m_ucBlackMinorSquare) {
            // King and pawn pass without the test. For the others the man on its new square must
            // hold, and unless the queen made the capture, the queen has to hold on her square as
            // well.
            bool bSafe = ucKind == FIG_KING || ucKind == FIG_PAWN || IsMovedManSafe(child, t);
            if (bSafe && ucKind != FIG_QUEEN) {
                int q = -1;
                for (int sq = 0; sq < 64 && q < 0; ++sq)
                    if (node.m_board[sq] == WHITE_QUEEN) q = sq;
                bSafe = q < 0 || IsMovedManSafe(child, q);
            }
            if (bSafe) s.m_nFine -= 2;
        }
        if (frame.m_ucPromotingPawnSquare != 0 && move.PromotionKind() == 0 && DoAllBlackRepliesAllowPromotion(child))
            s.m_nCoarse -= 2;
        // Counted before the move, so the one officer is the man just taken and Black is left
        // without any.
        if (BlackOfficers(node) == 1) s.m_nFine -= 2;
    }
    // Black's last officer gone while a pawn threatens to promote: the promotion decides, unless
    // the man taken was an advanced pawn or one another White man already covered.
    if (frame.m_bPromotionThreat) {
        if (BlackOfficers(child) == 0 && HasWhitePromotionThreat(child)) {
            // A pawn taken on square 16 or above, that is from the third rank up, is excepted in
            // each case. One taken lower is excepted when another White man covered its square
            // already, so the 6 points go to an uncovered pawn on the second rank or to an
            // officer.
            const bool bPawnExcepted =
                IsBlackPawn(ucTaken) && (t >= 16 || IsAttackedByWhiteWithSquareEmptied(node, tF, tR, s.m_nFrom));
            if (!bPawnExcepted) s.m_nCoarse -= 6;
        }
    } else if (frame.m_nLoneQueen != 0 && !frame.m_bWhitePawnRuns && node.m_nMoves >= 17 && DoAllBlackRepliesLose(child)) {
        s.m_nFine -= 6;
    }
    // A capture that clears a White pawn's way to the eighth rank.
    if (!frame.m_RammedBlackPawns.Contains(std::uint8_t(t)) && DidCaptureFreeWhitePawnPath(child)) s.m_nCoarse -= 3;
    // A capture that frees a trapped White piece.
    if (frame.m_nTrappedWhiteOfficers != 0 && CountTrappedWhiteOfficers(child) < frame.m_nTrappedWhiteOfficers &&
        (ucKind == FIG_KING || ucKind == FIG_PAWN || IsMovedManSafe(child, t)))
        s.m_nCoarse -= 3;
}

// The balance is risk minus gain, so a positive number pushes the move back. It is booked before
// the threat terms, which add to it but do not change m or the captured value again.
void AddBalanceAndThreatTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                              TWhiteMoveScore& s) {
    // Material balance: what the move wins against what Black wins back at once.
    const int m = s.m_nMaterialAtRisk;
    int w = s.m_nCapturedValue;
    // With 2 or more at risk the gain is reweighed. For a gain of 3 against a risk of 5 it shrinks
    // to 1 and the balance is 4; if a White pawn threatens to promote, the 3 grows to 5 and the
    // balance is 0. A gain of 5 against a risk of 3 without such a threat stays 5 and gives -2.
    if (m >= 2 && w != 0) {
        if (w <= m && (!frame.m_bPromotionThreat || w <= 1))
            w = 1;
        else if (w >= 3 && frame.m_bPromotionThreat)
            w += 2;
        if (child.m_nBlackQueens + child.m_nBlackRooks + child.m_nBlackBishops + child.m_nBlackKnights +
                child.m_nBlackPawns == 0) {
            // Black keeps only its king: the capture decides when White keeps enough to mate.
            const std::uint8_t ucKind = PieceKind(s.m_ucMovingMan);
            // The counts treat the mover as lost: a rook or queen comes off the heavy count, any
            // other mover takes one off the minor count.
            const bool bHeavyMover = ucKind == FIG_ROOK || ucKind == FIG_QUEEN;
            const int nHeavy = child.m_nWhiteRooks + child.m_nWhiteQueens - (bHeavyMover ? 1 : 0);
            const int nMinor = child.m_nWhiteKnights + child.m_nWhiteBishops - (bHeavyMover ? 0 : 1);
            const bool bOtherBishop = ucKind == FIG_BISHOP ? node.m_nWhiteBishops != 1 : node.m_nWhiteBishops != 0;
            // Enough is one heavy piece, two minor pieces with a bishop among them, or a pawn that
            // can promote. The gain is then set one above the risk, so the balance becomes -1
            // however much is at stake.
            if (nHeavy >= 1 || (nMinor >= 2 && bOtherBishop) || CanAnyWhitePawnPromote(node)) w = m + 1;
        }
        // Written back because later terms compare this value with the risk again and expect the
        // same figures the balance used.
        s.m_nCapturedValue = w;
    }
    const int d = m - w;
    s.m_nMaterialBalance = d;
    (s.m_bMaterialToFine ? s.m_nFine : s.m_nCoarse) += d;

    const int t = s.m_nTo;
    // A man that attacks both the lone holder of a promotion square and a rammed pawn.
    if (const int a = frame.m_ucSeventhRankAttackerSquare; a < 64 && a != t && PieceAttacksSquare(child, a, t)) {
        for (const std::uint8_t q : frame.m_RammedBlackPawns)
            if (q != t && PieceAttacksSquare(child, q, t)) {
                s.m_nFine -= 7;
                // One rammed pawn is enough; further ones on the mover's lines do not add another
                // 7.
                break;
            }
    }
    if (child.IsBlackInCheck()) {
        // A check while a White piece is threatened saves it unless the king can take it.
        if (const int V = frame.m_nThreatenedHeavyPieceValue; V != 0) {
            // If the Black king stands next to the threatened piece it could answer the check by
            // taking it. The piece counts as saved when White covers it with the king lifted, so
            // that a line through the king counts too.
            const int q = frame.m_ucThreatenedHeavyPieceSquare;
            if (KingDistance(node.BlackKingSquare(), q) != 1 ||
                IsAttackedByWhiteWithSquareEmptied(child, q & 7, q >> 3, child.BlackKingSquare()))
                s.m_nCoarse -= V;
        }
        if (m <= 1) AddCheckWinsPieceTerm(node, child, s, s.m_nCoarse, s.m_nFine);
        if (frame.m_bLoopRestarted) s.m_nCoarse -= 3;
    } else {
        // A White man left en prise costs its value; the threatened piece saved gains its value.
        const std::uint8_t e = FindWhiteManEnPrise(child);
        // The man just moved is left out and counts 0 here, as does the case that nothing hangs.
        const int a = (e == 255 || e == t) ? 0 : PieceValueTable[PieceKind(child.m_board[e])];
        // Both values meet in one sum: a threatened rook valued at 5 brought out of danger gives
        // -5, while leaving it there, with the same 5 found en prise, gives 0.
        s.m_nCoarse += a - frame.m_nThreatenedHeavyPieceValue;
        AddPromotionCounterThreatTerm(frame, node, child, move, a, s.m_nCoarse);
    }

    // The lone queen without a target: a rammed pawn White can take after the move.
    if (frame.m_bQueenNeedsTarget && frame.m_RammedBlackPawns.Size() != 0 && !frame.m_bRammedPawnCapturable) {
        // The rating is 0, 1 or 2 and goes into both scores. A rammed pawn capturable before the
        // move already switches the term off, since then the move opened nothing new.
        const int r = RateWhiteCapturesOnList(child, frame.m_RammedBlackPawns);
        s.m_nCoarse -= r;
        s.m_nFine -= r;
    }

    // The Black piece a lone minor piece hunts: a check that also attacks it, or a quiet move that
    // uncovers an attack on the Black king behind it.
    if (frame.m_bMinorTargetFound && m == 0 && s.m_nCapturedValue == 0) {
        const int p = frame.m_ucTargetPieceSquare;
        // A target White already attacks gains 1, a fresh attack 7.
        const int nGain = frame.m_bTargetAttackedByWhite || frame.m_bTargetAttackedByBlack ? 1 : 7;
        if (child.IsBlackInCheck()) {
            bool bWon = false;
            {
                // With the king lifted, a line that runs through it reaches the piece behind: the
                // king must leave the check and the piece falls. The block ends before Black's
                // defence of the piece is tested, so the king is on the board for that.
                const TBlackKingLifted lifted(child);
                bWon = IsAttackedByWhite(child, p & 7, p >> 3);
            }
            if (bWon && !IsAttackedByBlack(child, p & 7, p >> 3)) s.m_nCoarse -= nGain;
        } else if (frame.m_nTargetDistance >= 3 && IsBlackMan(child.m_board[p])) {
            // Lifting the target shows whether a White line runs through it to the king, which
            // leaves the piece standing in a pin. The byte goes back before any other test reads
            // the child.
            const std::uint8_t ucTarget = child.m_board[p];
            child.m_board[p] = EMPTY;
            const bool bBehind = IsAttackedByWhite(child, child.m_cBlackKingFile, child.m_cBlackKingRank);
            child.m_board[p] = ucTarget;
            if (bBehind) s.m_nCoarse -= nGain;
        }
    }

    // The first move of the root probe's proof.
    if (frame.m_bRootProbeMate && IsSameMove(move, frame.m_RootProbeMove)) s.m_nCoarse -= 7;

    // Two knights drive the Black king: keep its inner squares covered.
    if (frame.m_bTwoKnightsEnding) {
        // White moved, so the king is still where the frame measured it. On the rim the squares
        // off the rim must be covered, one step in the squares of the central sixteen; further in
        // there is no term.
        if (frame.m_nBlackKingEdgeDistance == 0)
            s.m_nCoarse += BlackKingHasUnattackedInnerNeighbour(child) ? 2 : -2;
        else if (frame.m_nBlackKingEdgeDistance == 1)
            s.m_nCoarse += BlackKingHasUnattackedCentralNeighbour(child) ? 2 : -2;
    }
}

// The frame is not const because blocker counts are stored in it. The leading pawn and king route
// terms in the middle apply to men of any kind, while the bishop and queen part returns early, so
// a term added at the end would be skipped for some of their moves.
void AddPieceMoveTerms(TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                       TWhiteMoveScore& s) {
    (void)move;
    const std::uint8_t ucKind = PieceKind(s.m_ucMovingMan);
    const int f = s.m_nFrom, t = s.m_nTo;
    const int fF = f & 7, fR = f >> 3, tF = t & 7, tR = t >> 3;
    const int bk = node.BlackKingSquare(), bkF = bk & 7, bkR = bk >> 3;

    if (ucKind == FIG_ROOK || ucKind == FIG_QUEEN) {
        // Taking a heavy piece that checks White from beside the Black king: cheap when the square
        // stays covered once the capturer stands there, else the piece is won outright.
        const std::uint8_t ucChecker = frame.m_ucWhiteKingChecker;
        if (ucChecker != 0 && IsBlackMan(ucChecker) && (PieceKind(ucChecker) == FIG_ROOK || PieceKind(ucChecker) == FIG_QUEEN) &&
            t == frame.m_ucCheckerSquare && KingDistance(t, bk) == 1) {
            // With the square still covered after the capturer has left its old one, the edge
            // distances decide: a square on the rim beside a king one step in gives -1, the
            // reverse gives +1.
            if (IsAttackedByWhiteWithSquareEmptied(node, tF, tR, f))
                s.m_nFine += SquareEdgeDistance(t) - SquareEdgeDistance(bk);
            else
                s.m_nCoarse -= PieceValueTable[PieceKind(ucChecker)];
        }
        // Approach to the Black king: the distance gained, doubled up to four for a rook unless a
        // Black pawn is on its way or the rook's check leaves the king at most one flight.
        // Hunting the Black knight: take it, or attack it along a line; the rook's square beside it.
        bool bApproach = true;
        const int k = frame.m_ucBlackKnightSquare;
        if (frame.m_bCaptureKnight && !frame.m_bBlackKnightDefended && k != 255) {
            if (t == k) {
                s.m_nCoarse -= 3;
                bApproach = false;
            } else if (((t & 7) == (k & 7) || (t >> 3) == (k >> 3)) && geom::IsClear(node.m_board, t, k)) {
                // The line is read on the board before the move, where the mover still stands on
                // its old square. Stepping back along a line it already held therefore does not
                // count as a new attack. These cases also switch off the approach term below.
                s.m_nCoarse -= child.IsBlackInCheck() ? 2 : 1;
                bApproach = false;
            }
            if (t == frame.m_ucRookTargetSquare) s.m_nCoarse -= 1;
        }
        if (bApproach && !frame.m_bOfficersVsPawns && !frame.m_bNoMoveProbeShape && !frame.m_bWhitePawnRuns) {
            // Measured in files plus ranks. A rook from a1 to a7 with the king on g8 goes from 6 +
            // 7 = 13 to 6 + 1 = 7, so d is 6; doubled by at most 4 it becomes 10 and the fine
            // score drops by 10. A move away gives a negative d and is made worse the same way.
            int d = (Abs(fF - bkF) + Abs(fR - bkR)) - (Abs(tF - bkF) + Abs(tR - bkR));
            if (ucKind == FIG_ROOK) {
                bool bDouble = frame.m_ucAdvancedBlackPawn == 255;
                if (!bDouble && child.m_cBlackKingCheck == t) {
                    // The king is lifted so that squares behind it on the checking line count as
                    // covered and not as flights.
                    const TBlackKingLifted lifted(child);
                    bDouble = CountBlackKingFlightSquares(child) <= 1;
                }
                if (bDouble) d += Sign(d) * std::min(Abs(d), 4);
            }
            s.m_nFine -= d;
        }
        // A quiet move while a White pawn runs and a White piece is threatened: better not to
        // stand where the Black king can reach undefended, or in front of the running pawn.
        if (frame.m_bWhitePawnRuns && s.m_nCapturedValue == 0 && frame.m_nThreatenedHeavyPieceValue != 0 &&
            ((KingDistance(bk, t) <= 2 && !IsAttackedByWhite(child, tF, tR)) || IsPawnBelowUnstoppable(node, tF, tR)))
            s.m_nFine += 1;
    }

    AddLeadingPawnTerm(frame, node, child, s);

    // Kings near in one-colour play: the White king's route to the Black king, longer or shorter.
    if ((node.Heur & SH_AREKINGSNEAR) && (node.Heur & SH_ONECOLORPLAYPOSSIBLE) &&
        !(node.OneColorPlayState() != 0 && frame.m_bColourCapture)) {
        const TWhiteKingRoute route = GetWhiteKingRouteToBlackKing(child);
        const int L0 = frame.m_nWhiteKingRouteLength;
        // A missing earlier route counts as 12 steps. Shortening it from 5 to 3 gives 8 * (3 - 5)
        // = -16, finding one of 4 where there was none gives 8 * (4 - 12) = -64, and losing one of
        // 5 costs 8 * (12 - 5) = 56.
        if (route.m_ucFirstStep != 255)
            s.m_nFine += 8 * (int(route.m_ucLength) - (L0 < 0 ? 12 : L0));
        else if (L0 > 0)
            s.m_nFine += 8 * (12 - L0);
    }

    if (ucKind == FIG_BISHOP || ucKind == FIG_QUEEN) {
        // Hunting the Black knight with a bishop or queen: take it, or stand three squares from it
        // along its file or rank where it cannot flee with tempo.
        const int k = frame.m_ucBlackKnightSquare;
        if (frame.m_bCaptureKnight && frame.m_nBlackKingEdgeDistance >= 2 && k != 255) {
            if (t == k) {
                s.m_nCoarse -= 2;
                return;
            }
            const auto ThreeAway = [k](int sq) {
                return ((sq & 7) == (k & 7) && Abs((sq >> 3) - (k >> 3)) == 3) ||
                       ((sq >> 3) == (k >> 3) && Abs((sq & 7) - (k & 7)) == 3);
            };
            if (ThreeAway(t)) {
                s.m_nFine -= (EdgeDistanceTable[std::size_t(tR)] + EdgeDistanceTable[std::size_t(tF)] + 2) / 2;
                // Adds the opposite of the balance booked before: with 3 at risk and nothing
                // taken, the earlier +3 is cancelled. A Black pawn that can take the piece there
                // keeps the cost in place.
                if (s.m_nMaterialAtRisk > s.m_nCapturedValue && !IsAttackedByFreeBlackPawnFromAbove(child, tF, tR))
                    s.m_nCoarse += s.m_nCapturedValue - s.m_nMaterialAtRisk;
            }
            // The two formulas match in whole numbers: table entries 2 and 3 give (2 + 3 + 2) / 2
            // = 3 on arrival and (2 + 3) / 2 + 1 = 3 on leaving. Going from one such square to
            // another thus counts just the difference.
            if (ThreeAway(f)) s.m_nFine += (EdgeDistanceTable[std::size_t(fF)] + EdgeDistanceTable[std::size_t(fR)]) / 2 + 1;
            return;
        }
        // A king in the corner or on the edge: leaving one of its diagonals costs.
        if ((frame.m_bBlackKingInCorner || frame.m_nBlackKingEdgeDistance == 0) && Abs(fF - bkF) == Abs(fR - bkR)) {
            // Staying on a diagonal of the king still costs 1, so that moves by other men, which
            // keep the line as it is, come first; giving it up costs 3, or 5 against a king in the
            // corner.
            if (Abs(tF - bkF) == Abs(tR - bkR))
                s.m_nCoarse += 1;
            else
                s.m_nCoarse += frame.m_bBlackKingInCorner ? 5 : 3;
            return;
        }
        // Centralisation and freedom of the diagonals.
        const int c = std::max(CentreDistanceTable[std::size_t(tF)], CentreDistanceTable[std::size_t(tR)]) -
                      std::max(CentreDistanceTable[std::size_t(fF)], CentreDistanceTable[std::size_t(fR)]);
        // Counted on the board before the move, so the number holds for each move of the same man;
        // the first one scored stores it and the others reuse it.
        std::uint8_t& ucB0 = frame.m_aucDiagonalBlockers[std::size_t(f)];
        if (ucB0 == 255) ucB0 = std::uint8_t(CountDiagonalBlockers(node, f));
        const int b1 = CountDiagonalBlockers(child, t);
        int x = c - FloorHalf(b1 - int(ucB0));
        if (frame.m_bWhiteLocked > 0) x /= 2;
        if (ucKind == FIG_QUEEN) {
            s.m_nFine += x / 2;
        } else {
            s.m_nFine += x;
            // The coarse point is for a bishop, not a queen, that had neither a way to the king's
            // zone nor a step to a square off the rim, and gets one by this move to a square where
            // it holds.
            const bool bStuck = !CanBishopReachBlackKingZone(node, f, bk) && !HasInnerDiagonalStep(node, f);
            const bool bFree = CanBishopReachBlackKingZone(child, t, bk) || HasInnerDiagonalStep(child, t);
            if (bStuck && bFree && IsMovedManSafe(child, t)) s.m_nCoarse -= 1;
        }
    }
}

// ---- position tests -------------------------------------------------------------------------

bool IsLockedPawnPosition(TChessboard& node) {
    // Works by exclusion: each loop returns false at the first man that still has a move to make,
    // first for White's pawns and minor pieces, then for Black's. What remains is a position where
    // the kings alone can move, and the end of the function limits the Black king to a single step
    // and asks that White's still has a square.
    const TChessboard& b = node;
    if (b.m_nBlackPawns == 0 || b.m_nWhiteQueens + b.m_nBlackQueens + b.m_nWhiteRooks + b.m_nBlackRooks != 0) return false;
    for (int sq = 0; sq < 64; ++sq) {
        const std::uint8_t ucMan = b.m_board[sq];
        const int f = sq & 7, r = sq >> 3;
        if (ucMan == WHITE_PAWN) {
            // Keeps the read of the square in front within the board.
            if (r >= 7) return false;
            const std::uint8_t ucFront = b.m_board[sq + 8];
            // The White king in front does not block the pawn for good, as it can step aside. Any
            // other man there counts as a block.
            if (ucFront == EMPTY || ucFront == WHITE_KING) return false;
            for (const int x : {f - 1, f + 1})
                if (x >= 0 && x < 8 && IsBlackMan(b.m_board[x + 8 * (r + 1)])) return false;
        } else if (ucMan == WHITE_KNIGHT || ucMan == WHITE_BISHOP) {
            // A Black pawn higher up the file (over empty squares and the White king) fixes the man.
            bool bPawnAbove = false;
            for (int y = r + 1; y < 8; ++y) {
                const std::uint8_t c = b.m_board[f + 8 * y];
                if (IsBlackPawn(c)) {
                    bPawnAbove = true;
                    break;
                }
                if (c != EMPTY && c != WHITE_KING) break;
            }
            // A minor piece under a Black pawn is taken as bound to its post and its own moves are
            // not looked at.
            if (bPawnAbove) continue;
            if (ucMan == WHITE_KNIGHT) {
                static constexpr int kJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
                // A White pawn on the target square is the one thing that closes it. A square held
                // by another White man, or by a Black one, already counts as a way out.
                for (const auto& j : kJumps)
                    if (OnBoard(f + j[0], r + j[1]) && b.m_board[f + j[0] + 8 * (r + j[1])] != WHITE_PAWN) return false;
            } else {
                for (const auto& d : kDiagonals)
                    if (OnBoard(f + d[0], r + d[1]) && b.m_board[f + d[0] + 8 * (r + d[1])] != WHITE_PAWN) return false;
            }
        }
    }
    for (int sq = 0; sq < 64; ++sq) {
        const std::uint8_t ucMan = b.m_board[sq];
        const int f = sq & 7, r = sq >> 3;
        if (ucMan == BLACK_KNIGHT && !AreKnightSquaresBlackOccupied(b, f, r)) return false;
        if (ucMan == BLACK_BISHOP)
            for (const auto& d : kDiagonals) {
                if (!OnBoard(f + d[0], r + d[1])) continue;
                const std::uint8_t c = b.m_board[f + d[0] + 8 * (r + d[1])];
                // Each diagonal neighbour must hold a Black man other than the king, whose square
                // could be vacated. An empty square or a White man to take gives the bishop a
                // move.
                if (!IsBlackMan(c) || c == BLACK_KING) return false;
            }
    }
    const int bk = b.BlackKingSquare(), wk = b.WhiteKingSquare();
    // With the kings two apart, a square between them must hold a Black man or be one where White
    // has a capturer; a single open one ends the test.
    if (KingDistance(bk, wk) == 2) {
        TSquareList between;
        GetKingStepSquaresBetween(bk, wk, between);
        for (std::size_t i = 0; i < between.m_count; ++i) {
            const int sq = between.m_squares[i];
            std::uint8_t ucCapturer = 0;
            if (!IsBlackMan(b.m_board[sq]) && !FindWhiteCapturer(b, sq & 7, sq >> 3, &ucCapturer)) return false;
        }
    }
    // Exactly one free square for the Black king, and it leads nowhere.
    int nFree = 0, nFreeSq = -1;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = (bk & 7) + dx, y = (bk >> 3) + dy;
            if ((dx == 0 && dy == 0) || !OnBoard(x, y)) continue;
            if (IsBlackMan(b.m_board[x + 8 * y]) || IsAttackedByWhite(b, x, y)) continue;
            ++nFree;
            nFreeSq = x + 8 * y;
        }
    if (nFree != 1) return false;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = (nFreeSq & 7) + dx, y = (nFreeSq >> 3) + dy;
            // Stepping back to where the king came from is allowed. Any other square that is
            // neither Black's own nor covered by White would let it walk out, and the position is
            // not locked.
            if ((dx == 0 && dy == 0) || !OnBoard(x, y) || x + 8 * y == bk) continue;
            if (!IsBlackMan(b.m_board[x + 8 * y]) && !IsAttackedByWhite(b, x, y)) return false;
        }
    return WhiteKingHasFlightSquare(b);
}

// Counts the directions in which a man of either colour stands, from 0 to 4. A diagonal that runs
// off the board adds nothing: a bishop on a1 with a man on b2 gives 1.
int CountDiagonalBlockers(const TChessboard& b, int nSq) noexcept {
    int n = 0;
    for (const auto& d : kDiagonals)
        for (int x = (nSq & 7) + d[0], y = (nSq >> 3) + d[1]; OnBoard(x, y); x += d[0], y += d[1])
            if (b.m_board[x + 8 * y] != EMPTY) {
                ++n;
                break;
            }
    return n;
}

// Looks one step along each diagonal, not further. The colour comes from the man on nSq, so that
// square must hold the man asked about; an enemy man on the step square may be taken, an own one
// blocks, and cover by the other side is not considered.
bool HasInnerDiagonalStep(const TChessboard& b, int nSq) noexcept {
    const std::uint8_t ucMan = b.m_board[nSq];
    const bool bWhite = IsWhiteMan(ucMan);
    const int f = nSq & 7, r = nSq >> 3;
    for (const auto& d : kDiagonals) {
        const int x = f + d[0], y = r + d[1];
        if (x < 1 || x > 6 || y < 1 || y > 6) continue;
        const std::uint8_t c = b.m_board[x + 8 * y];
        if (c != EMPTY && IsWhiteMan(c) == bWhite) continue;
        if (IsStepFreeOfPin(b, f, r, x, y, bWhite)) return true;
    }
    return false;
}

// The zone is the square of three files and ranks around the king, cut off at the board's edge. A
// bishop in it or one step from it passes without a look at the board; from further away a
// diagonal must be open for g - 1 squares.
bool CanBishopReachBlackKingZone(const TChessboard& b, int nSq, int nKingSq) noexcept {
    const int bf = nSq & 7, br = nSq >> 3, kf = nKingSq & 7, kr = nKingSq >> 3;
    const int fMin = std::max(0, kf - 3), fMax = std::min(7, kf + 3);
    const int rMin = std::max(0, kr - 3), rMax = std::min(7, kr + 3);
    if (bf >= fMin && bf <= fMax && br >= rMin && br <= rMax) return true;
    const int gf = bf > fMax ? bf - fMax : (bf < fMin ? fMin - bf : 0);
    const int gr = br > rMax ? br - rMax : (br < rMin ? rMin - br : 0);
    const int g = std::max(gf, gr);
    if (g <= 1) return true;
    // A walk is tried only when the two distances named with it differ by at most 3.
    const auto Walk = [&](int dx, int dy, int a, int c) {
        // With the bishop on a1 and the king on g7 the zone starts at d4, so the gap is 3 both
        // ways and the difference 0. The walk then needs 3 - 1 = 2 empty squares, b2 and c3, and
        // the next step enters the zone.
        if (Abs(a - c) > 3) return false;
        if (dx > 0) return dy > 0 ? AreDiagonalSquaresEmptyNE(b.m_board, bf, br, g - 1) : AreDiagonalSquaresEmptySE(b.m_board, bf, br, g - 1);
        return dy > 0 ? AreDiagonalSquaresEmptyNW(b.m_board, bf, br, g - 1) : AreDiagonalSquaresEmptySW(b.m_board, bf, br, g - 1);
    };
    // The bishop's side of the zone picks the direction: from the left it must go right, from
    // below up, from above down. Level with the zone it may try both ways.
    if (bf <= fMin + 1) {
        if (br <= rMin + 1) return Walk(1, 1, bf - fMin, br - rMin);
        if (br >= rMax - 1) return Walk(1, -1, bf - fMin, br - rMax);
        return Walk(1, 1, bf - fMin, br - rMax) || Walk(1, -1, bf - fMin, br - rMin);
    }
    if (bf >= fMax - 1) {
        if (br <= rMin + 1) return Walk(-1, 1, bf - fMax, br - rMin);
        if (br >= rMax - 1) return Walk(-1, -1, bf - fMax, br - rMax);
        return Walk(-1, 1, bf - fMax, br - rMax) || Walk(-1, -1, bf - fMax, br - rMin);
    }
    // Here the file lies well within the zone and the gap is at least 2, so the bishop stands
    // above or below it; not being above is enough to send the last line upwards.
    if (br >= rMax - 1) return Walk(1, -1, bf - fMax, br - rMax) || Walk(-1, -1, bf - fMin, br - rMax);
    return Walk(1, 1, bf - fMax, br - rMin) || Walk(-1, 1, bf - fMin, br - rMin);
}

// The king is lifted while its neighbours are tested, or a line piece's squares behind it would
// look free. An empty square must lie further from the edge than the king does now, so from the
// rim it needs distance 1 or more.
bool CanBlackKingLeaveEdge(TChessboard& b) noexcept {
    const int bk = b.BlackKingSquare();
    const int nEdge = b.BlackKingEdgeDistance();
    const TBlackKingLifted lifted(b);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = (bk & 7) + dx, y = (bk >> 3) + dy;
            if ((dx == 0 && dy == 0) || !OnBoard(x, y) || IsAttackedByWhiteScan(b, x, y)) continue;
            const std::uint8_t c = b.m_board[x + 8 * y];
            if (c == EMPTY && SquareEdgeDistance(x + 8 * y) > nEdge) return true;
            // An uncovered White man can be taken wherever it stands, even along the edge.
            if (c != EMPTY && IsWhiteMan(c)) return true;
        }
    return false;
}

// The square must sit at the same index in the node's own array and in the thread's list; a match
// in one of them is not enough. With the heuristic off or no search data the thread state is not
// touched, and at most eight entries are read.
bool IsHeldDLFUSquare(const TChessboard& node, int nSq) noexcept {
    if (!(node.Heur & SH_DONTLETFIGUREUNBLOCK) || !node.m_pSearchData) return false;
    const TDLFUList& list = ThreadState(node).m_DLFU;
    const int n = std::min<int>(list.m_ucCount, 8);
    for (int i = 0; i < n; ++i)
        if (node.DLFUSquares[i] == nSq && list.m_aucSquares[std::size_t(i)] == nSq) return true;
    return false;
}

// Plays out Black's replies one by one and stops at the first that counts as an answer. A reply by
// another man counts when Black covers nSq afterwards; one by the man on nSq itself is judged on
// the square where it lands.
bool CanBlackAnswerOnSquare(TChessboard& pos, int nSq) {
    TMove aReplies[kMaxMovesPerNode];
    const int n = GenerateBlackReplyList(pos, aReplies);
    for (int i = 0; i < n; ++i) {
        TChessboard& g = PrepareChild(pos);
        TMove reply = aReplies[i];
        const std::int8_t nMade = MakeBlackMove(g, reply, 0);
        if (nMade == MAKE_REFUSED) continue;
        // A move made but marked hopeless counts as an answer, unlike a refused one, which is
        // skipped.
        if (nMade == MAKE_HOPELESS) return true;
        if ((aReplies[i].m_from & 63) == nSq) {
            const int u = aReplies[i].m_to & 63, uf = u & 7, ur = u >> 3;
            const bool bWhiteKingNext = KingDistance(g.WhiteKingSquare(), u) == 1;
            if (g.IsWhiteInCheck() && g.m_cWhiteKingCheck != u) {
                // A discovered or double check: only the White king could take, and only safely.
                if (!bWhiteKingNext) continue;
                const int wk = g.WhiteKingSquare();
                if (!IsSquareAttackedWithSquareCleared(g, uf, ur, wk)) return true;
                continue;
            }
            std::uint8_t aList[kAttackerListCapacity];
            const int w = ListWhiteAttackersNoKing(g, uf, ur, aList);
            const int a = bWhiteKingNext ? 1 : 0;
            if (w == 0 && a == 0) continue;
            if (ListBlackAttackersNoKing(g, uf, ur, aList) > 0) return true;
            // The Black king protects the square against a single attacker. With two, the second
            // White man covers the first and the king cannot take back.
            if (KingDistance(g.BlackKingSquare(), u) == 1 && w + a < 2) return true;
            continue;
        }
        std::uint8_t ucEntry = 0;
        if (FindBlackAttacker(g, nSq & 7, nSq >> 3, &ucEntry)) return true;
    }
    return false;
}

// Squares on the rim are left out, so for a king on e1 the three tested are d2, e2 and f2. A man
// standing on a square makes no difference, just White's attack on it.
bool BlackKingHasUnattackedInnerNeighbour(const TChessboard& b) noexcept {
    const int bk = b.BlackKingSquare();
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = (bk & 7) + dx, y = (bk >> 3) + dy;
            if ((dx == 0 && dy == 0) || x < 1 || x > 6 || y < 1 || y > 6) continue;
            if (!IsAttackedByWhite(b, x, y)) return true;
        }
    return false;
}

// Asked for a king one step from the edge. For one on b2 the single square that passes the bounds
// is c3.
bool BlackKingHasUnattackedCentralNeighbour(const TChessboard& b) noexcept {
    const int bk = b.BlackKingSquare();
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = (bk & 7) + dx, y = (bk >> 3) + dy;
            if ((dx == 0 && dy == 0) || x < 2 || x > 5 || y < 2 || y > 5) continue;
            if (!IsAttackedByWhite(b, x, y)) return true;
        }
    return false;
}

// The loop covers 8 to 55, the ranks on which a pawn can stand, and ends at the first pawn that
// gets through.
bool CanAnyWhitePawnPromote(const TChessboard& b) noexcept {
    if (b.m_nWhitePawns == 0) return false;
    for (int sq = 8; sq < 56; ++sq)
        if (b.m_board[sq] == WHITE_PAWN && CanWhitePawnPromote(b, sq)) return true;
    return false;
}

namespace {
// The promotion piece is compared too, because moves that differ just in it share both squares. An
// empty list gives false without reading the array.
[[nodiscard]] bool IsListedMove(const TMove* p, int n, const TMove& m) noexcept {
    for (int i = 0; i < n; ++i)
        if (p[i].m_from == m.m_from && p[i].m_to == m.m_to && p[i].PromotionKind() == m.PromotionKind()) return true;
    return false;
}
}  // namespace

// Credits a move after which White wins material against each Black reply. Positions where a Black
// piece can be won at once, and queen promotions, return first and are spared the search.
void AddMaterialFollowUpTerm(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                             TWhiteMoveScore& s) {
    if (node.OneColorPlayState() != 0 || frame.m_bCanWinBlackPiece || move.PromotionKind() == FIG_QUEEN) return;
    // The follow-up searches need their plies below the child on the node stack.
    if (node.m_nMoves < 2 + 3) return;
    if (node.m_pProblem && node.m_pProblem->Run().m_bBruteForcePass) return;
    const int nEdge = node.BlackKingEdgeDistance();
    // Right after a promotion to a queen the search uses the follow-up length the frame worked
    // out, 1 or 3, and a failure there is not retried with the plain length.
    if (node.m_pParent && node.m_pParent->m_lastMove.PromotionKind() == FIG_QUEEN) {
        if (DoesWhiteWinMaterialAfterEveryReply(child, frame.m_nPromotedQueenFollowUp, 2, nEdge)) s.m_nCoarse -= 4;
    } else if (DoesWhiteWinMaterialAfterEveryReply(child, 1, 2, nEdge)) {
        // Worth twice as much when Black has a single officer left.
        s.m_nCoarse -= BlackOfficers(child) == 1 ? 4 : 2;
    }
}

void AddMaterialWinTerms(const TWhiteScorerFrame& frame, const TMove& move, TWhiteMoveScore& s) {
    if (IsListedMove(frame.m_aPromotionWinMoves.data(), frame.m_nPromotionWinMoves, move)) s.m_nCoarse -= 5;
    // The captured value minus the risk undoes a balance booked as coarse, so a listed move nets
    // -9 whatever it seems to leave hanging: with 5 at risk and nothing taken, +5 from the balance
    // meets -5 - 9 here.
    if (IsListedMove(frame.m_aBigWinMoves.data(), frame.m_nBigWinMoves, move))
        s.m_nCoarse += s.m_nCapturedValue - s.m_nMaterialAtRisk - 9;
    if (IsListedMove(frame.m_aSmallWinMoves.data(), frame.m_nSmallWinMoves, move)) s.m_nCoarse -= 2;
}

}  // namespace tarnwick
