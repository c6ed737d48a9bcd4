/*
 * Decides how the Black king is to be confined: held on the edge, strictly or loosely, surrounded,
 * or left to rules that protect White's own men. ApplyConfinementRules builds one TConfinement and
 * runs its passes in order: FirstPass for a king off the edge, SecondPass, Loop once or twice,
 * then AfterLoop. The passes talk to each other through the flags in node.Heur, the strictness
 * fields of the thread data and bSurroundAllowed. A later pass can undo an earlier choice, so
 * their order matters. The material figures come in ready-made and are not recomputed here.
 */
#include "engine/heuristics/detection/detection_confinement.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/checking_moves.h"
#include "engine/patterns/detection_patterns.h"
#include "core/heuristic_flags.h"
#include "core/king_zone.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/node_small_tests.h"
#include "engine/patterns/pawn_race.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "core/safe_moves.h"
#include "core/types.h"
#include "engine/heuristics/positions/black_escapes.h"
#include "engine/heuristics/positions/check_escapes.h"
#include "engine/heuristics/probes/detection_probes.h"
#include "engine/heuristics/probes/forced_mate_choice.h"
#include "engine/heuristics/probes/key_capture_probe.h"
#include "engine/heuristics/detection/king_area_men.h"
#include "engine/heuristics/positions/king_net_patterns.h"
#include "engine/heuristics/positions/relaxation_patterns.h"
#include "engine/state/move_list_utils.h"
#include "engine/search/modes/node_dlfu.h"
#include "engine/search/node/node_safe_moves.h"
#include "engine/search/node/key_white_figure.h"
#include "engine/search/modes/safe_mode_detection.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// The edge and surround flags are rival plans, but nothing forces them apart: a step that sets one
// has to clear the other itself.
constexpr std::uint32_t kEdge = SH_KEEPKINGONTHEEDGE;
constexpr std::uint32_t kExtEdge = SH_KEEPKINGWITHINEXTEDGE;
constexpr std::uint32_t kSurround = SH_ASSERTBLACKKINGSURROUNDED;

[[nodiscard]] bool IsCorner(int sq) noexcept { return (FileOf(sq) == 0 || FileOf(sq) == 7) && (RankOf(sq) == 0 || RankOf(sq) == 7); }

// A Black man in the box of half-width 2 around the Black king (the king itself not counted).
[[nodiscard]] bool HasBlackManInKingBox(const TChessboard& b) noexcept {
    // The box is clipped to the board, so a king in the corner has eight squares to look at
    // instead of twenty-four.
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    for (int r = std::max(0, kr - 2); r <= std::min(7, kr + 2); ++r)
        for (int f = std::max(0, kf - 2); f <= std::min(7, kf + 2); ++f)
            if ((f != kf || r != kr) && IsBlackMan(b.m_board[SquareOf(f, r)])) return true;
    return false;
}

// The queen (or rook) on s stands within two squares of the Black king or reaches a square next
// to it along a free line; bDiagonal lets a queen use a diagonal heading to the king.
[[nodiscard]] bool ReachesBlackKingArea(const TChessboard& b, int s, bool bDiagonal) noexcept {
    const int K = b.BlackKingSquare();
    if (KingDistance(s, K) <= 2) return true;
    if (RookLineReachesBlackKingBox(b, s) != 0) return true;
    if (!bDiagonal) return false;
    const int df = FileOf(K) - FileOf(s), dr = RankOf(K) - RankOf(s);
    // The line need not hit the king, only pass beside it. From a1 to a king on e7 the differences
    // are 4 and 6, so the walk is tried and reaches f6, next to the king; to a king on e8 they are
    // 4 and 7 and the line is rejected.
    if (df == 0 || dr == 0 || Abs(Abs(df) - Abs(dr)) >= 3) return false;
    const int sf = Sign(df), sr = Sign(dr);
    for (int f = FileOf(s) + sf, r = RankOf(s) + sr; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += sf, r += sr) {
        const int t = SquareOf(f, r);
        // This test comes before the test for an empty square, so a Black man beside the king
        // still counts as reached; just a White man there blocks the queen.
        if (KingDistance(t, K) == 1) return !IsWhiteMan(b.m_board[t]);
        if (b.m_board[t] != EMPTY) return false;
    }
    return false;
}


// White has a safe check that repeats nothing, or a piece with a safe quiet move.
[[nodiscard]] bool HasSafeWhiteCheckOrSafeMove(TChessboard& node) {
    const std::uint16_t nPlies = node.m_pProblem ? std::uint16_t(node.m_pProblem->m_nSearchPlies) : node.m_nRootMoves;
    if (HasSafeWhiteCheckNoRepetition(node, nPlies)) return true;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if (IsWhiteMan(c) && c != WHITE_KING && c != WHITE_PAWN && WhitePieceHasSafeMove(node, s)) return true;
    }
    return false;
}

// Holds references only, so each change to the node's flags or the thread data is seen at once by
// the caller and by the next pass. It must not outlive the node, the material or the input it was
// built from.
struct TConfinement {
    TChessboard& node;
    TSearchStatePlain& td;
    const TDetectionMaterial& m;
    const TConfinementInput& in;
    // Goes from true to false and never back, also across the rounds of Loop: once the edge is
    // committed, later steps may not swap it for a surround through this switch.
    bool bSurroundAllowed = true;
    bool bLoneHeavy = false;

    // Leaves the almost-strict field and the extended-edge flag as they are; callers that want
    // those changed do it themselves.
    void CommitToEdge() {
        node.Heur |= kEdge;
        td.m_bStrictKingOnEdge = 1;
        node.Heur &= ~kSurround;
        bSurroundAllowed = false;
    }
    // Drops both edge flags but does not touch the strictness field, which then says nothing while
    // the edge flag is off.
    void Surround() {
        node.Heur &= ~(kEdge | kExtEdge);
        node.Heur |= kSurround;
    }
    [[nodiscard]] bool AllBlackOfficersImmobile() {
        // The comparison is made per type: two rooks of which one can move give 2 against 1, and
        // the whole answer is false.
        return node.m_nBlackQueens == CountImmobileListedBlackMen(node, BLACK_QUEEN) &&
               node.m_nBlackRooks == CountImmobileListedBlackMen(node, BLACK_ROOK) &&
               node.m_nBlackBishops == CountImmobileListedBlackMen(node, BLACK_BISHOP) &&
               node.m_nBlackKnights == CountImmobileListedBlackMen(node, BLACK_KNIGHT);
    }

    void FirstPass();
    void SecondPass();
    void Loop();
    void AfterLoop();
};

// The edge flag doubles as the mark that a decision was made: steps 3 and 4 test it before they
// act, so the first reason found wins and the costlier tests after it are skipped.
void TConfinement::FirstPass() {
    const int K = node.BlackKingSquare(), kf = FileOf(K), kr = RankOf(K);
    const int F = m.m_nLiftedFlights, W = m.m_nWhiteMaterial, B = m.m_nBlackMaterial;
    // 1.-2. Few flights and no White guard Black can win: the edge, judged by the men around the
    // king.
    const bool bStep2 = F < 2 || (F == 2 && CountBlackKingRing2FreeSquares(node, false) < 4);
    TSquareList sole;
    if (bStep2 && !FindCapturableSoleGuard(node, sole)) {
        // The ply test stands first because it costs nothing, and the probe stands last, so it
        // runs just for nodes where Black has no safe spare move.
        if (node.m_nMoves >= 9 && !HasBlackPieceSafeSpareMove(node) && ProbeStrictKeepKingOnEdge(node)) {
            node.Heur |= kEdge;
            td.m_bStrictKingOnEdge = 1;
            td.m_bAlmostStrictKingOnEdge = 1;
            bSurroundAllowed = false;
            if (F != 0) td.m_bEdgeWithFlights = 1;
            // F can be no more than 2 here. With 2 flights the surround flag is cleared; with 0 or
            // 1 it survives beside the edge flag, and a later pass sorts it out.
            if (F >= 2) node.Heur &= ~kSurround;
        } else if (F == 0) {
            const int a = CountBlackMenNearBlackKing(node);
            const int c = CountWhiteCoveredNeighbours(node, kf, kr);
            const int w = MatchesKingPawnWedgePattern(node) ? 1 : 0;
            // With three Black men near the king and six covered neighbours, both tests fail
            // without the wedge (2 against 3, 6 against 7); with it w is 1 and both hold.
            if (w + 2 >= a || w + c >= 7) {
                TSquareList guards, heavy, near;
                ListWhiteGuardsOfBlackKingNeighbours(node, guards);
                FilterRookOrQueenSquares(node.m_board, heavy, guards);
                // Near heavy guards are counted only when there are at least two, since the test
                // below asks for q >= 2 and a smaller number would not matter.
                const int q = heavy.m_count >= 2 ? FilterSquaresNearKing(node, near, heavy).m_count : 0;
                // The wedge stands in for one knight and for two officers. Two knights and a
                // bishop without it make 3, short of 4, so a queen or rook, a safe check or a safe
                // quiet move has to make up for the missing force.
                if (node.m_nWhiteKnights + w >= 2 &&
                    (WhiteOfficers(node) + 2 * w >= 4 || node.m_nWhiteQueens + node.m_nWhiteRooks > 0 ||
                     HasSafeWhiteCheckOrSafeMove(node))) {
                    TSquareList lines;
                    ListWhiteLineGuardsOfBlackKingNeighbours(node, lines);
                    const bool bEdge = w != 0 || a + c >= 11 || (guards.m_count >= 5 && q >= 2 && lines.m_count >= 4);
                    // The edge is taken on trust unless the sub-step ran; after it, the probe has
                    // to agree first.
                    if (bEdge && (!in.m_bSubStepRan || ProbeKeepKingOnEdge(node, true, false))) CommitToEdge();
                    // Two White pawns below a high king, one unattacked on its file.
                    if (guards.m_count >= 2 && kr >= 4) {
                        // The king stands on rank index 4 or higher, so this rank is at least 2
                        // and needs no lower bound check. For a king on e6 the pawns looked at are
                        // e4 and, beside it, d4 or f4.
                        const int r = kr - 2;
                        const int p = SquareOf(kf, r);
                        std::uint8_t e = 0;
                        if (node.m_board[p] == WHITE_PAWN && !FindBlackAttacker(node, kf, r, &e)) {
                            bool bSide = false;
                            for (const int df : {-1, 1}) {
                                const int g = kf + df;
                                if (g < 0 || g > 7 || node.m_board[SquareOf(g, r)] != WHITE_PAWN) continue;
                                if (!FindBlackAttacker(node, g, r, &e)) bSide = true;
                            }
                            // Both the pawn on the king's file and one beside it must be free from
                            // Black attack by now, and no listed guard may be capturable, or the
                            // net would come apart.
                            if (bSide && !CanBlackTakeListedMan(node, guards) && (!in.m_bSubStepRan || ProbeKeepKingOnEdge(node, true, false)))
                                CommitToEdge();
                        }
                    }
                }
            }
        }
    }
    // 3. No flights to speak of: two queens, frozen Black officers, or a crowd of guarded men.
    if (!(node.Heur & kEdge) && F < 2) {
        if (node.m_nWhiteQueens >= 2) CommitToEdge();
        // A missing problem, a missing list and an empty list all count as no indications. Given
        // first-move indications keep the frozen-officers rule below from acting.
        const bool bNoIndications = !node.m_pProblem || !node.m_pProblem->m_pFirstMoveIndications ||
                                    node.m_pProblem->m_pFirstMoveIndications->empty();
        if (!(node.Heur & kEdge) && AllBlackOfficersImmobile() && m.m_nBlackMobileMen >= 2 && bNoIndications) {
            if (ProbeKeepKingOnEdge(node, true, td.m_bAlmostStrictKingOnEdge != 0)) CommitToEdge();
        }
        if (!(node.Heur & kEdge) && F == 0 && B >= W && SumDLFUFigureValueNear(node, K) >= 5 && CountBlackMenWithSafeMove(node) < 3)
            CommitToEdge();
    }
    // 4. Much Black material against a quiet mate threat or Black's checks.
    if (!(node.Heur & kEdge) && F == 0) {
        // The division drops the fraction: W = 21 gives 31, so Black needs at least 32. When the
        // quiet threat is missing, the second test is still tried, with its stricter demand of
        // more than twice White's material.
        if (W >= 21 && 3 * W / 2 < B && HasWhiteQuietMateThreat(node))
            CommitToEdge();
        else if (2 * W < B && HasBlackEscapeByCheck(node))
            CommitToEdge();
    }
}

// Sets the edge flag first and then looks for a reason to make it strict. A hemmed king off the
// edge loses the flag again when strictness fails, while a king really on the edge keeps it
// loosely.
void TConfinement::SecondPass() {
    const int K = node.BlackKingSquare();
    const bool bOnEdge = node.BlackKingEdgeDistance() == 0;
    // Frozen men round the king hold it like an edge.
    const bool h = IsBlackKingHemmedByFrozenMen(node);
    if (!((bOnEdge || h) && (node.m_nWhiteRooks + m.m_nQueens < 3 || !HasWhiteHeavyPieceNearBlackKing(node) ||
                             TestBlackPawnsNearLowBlackKing(node))))
        return;
    node.Heur |= kEdge;
    // The threshold is 2, or 3 when a Black piece is en prise, as that piece may be lost before it
    // can break the edge.
    const int k = (IsAnyBlackPieceEnPrise(node, false) ? 1 : 0) + 2;
    const bool bNoIndications =
        !node.m_pProblem || !node.m_pProblem->m_pFirstMoveIndications || node.m_pProblem->m_pFirstMoveIndications->empty();
    // The Black pieces outside the king's shut-in area are what could break the edge.
    const int nOutsideArea = BlackOfficers(node) - std::max<int>(td.m_nKingAreaMen, 0);
    // Strictness is tried when any one of these holds. When none does, enough Black men are free
    // to disturb the edge and the probes are not run at all.
    if (IsCorner(K) || m.m_bPromotionThreat || m.m_nHeavy > 0 || nOutsideArea < k || CountBlackMenEscapingMateInOne(node) < k ||
        !bNoIndications) {
        // The flag is raised before the probes and taken back only when both refuse, so the empty
        // branch below simply leaves it standing.
        td.m_bStrictKingOnEdge = 1;
        if (ProbeKeepKingOnEdge(node, true, td.m_bAlmostStrictKingOnEdge != 0)) {
            // strict kept
        } else if (node.m_nMoves >= 9 && !HasBlackPieceSafeSpareMove(node) && ProbeStrictKeepKingOnEdge(node)) {
            td.m_bAlmostStrictKingOnEdge = 1;
        } else {
            td.m_bStrictKingOnEdge = 0;
        }
    } else {
        td.m_bStrictKingOnEdge = 0;
    }
    // Returning here skips the clearing below, so a surround or extended-edge flag set earlier
    // stays in force for the king off the edge.
    if (!bOnEdge && !td.m_bStrictKingOnEdge) {
        node.Heur &= ~kEdge;
        return;
    }
    node.Heur &= ~(kExtEdge | kSurround);
    // A last chance for strictness without a probe: enough plies, fewer than two flights and no
    // safe spare move for Black are sufficient.
    if (!td.m_bStrictKingOnEdge && node.m_nMoves >= 9 && m.m_nLiftedFlights < 2 && !HasBlackPieceSafeSpareMove(node)) {
        td.m_bStrictKingOnEdge = 1;
        td.m_bAlmostStrictKingOnEdge = 1;
    }
}

// Runs steps 7 to 12 in sequence on the flags left by the earlier passes, and in a second round on
// those left by the first. Later steps may overwrite what earlier ones chose.
void TConfinement::Loop() {
    const int K = node.BlackKingSquare();
    const int F = m.m_nLiftedFlights, W = m.m_nWhiteMaterial, B = m.m_nBlackMaterial;
    const int nKings = KingDistance(node.WhiteKingSquare(), K);
    const bool bOnEdge = node.BlackKingEdgeDistance() == 0;
    // Own men clustered round the king raise the number of rooks that still count as a small force
    // by one.
    const int co = IsBlackKingClusteredByOwnMen(node) ? 1 : 0;
    // 7. The king off the edge and no White pawn about to promote: against a small force keep
    // every White man, surround the king, or guard against promoted queens; against more, surround.
    if (!bOnEdge && TestWhitePawnAdvance(node, nullptr) == 0) {
        const int nMinors = node.m_nWhiteBishops + node.m_nWhiteKnights;
        // One rook with two minor pieces is small; two rooks with two minors are small only when
        // co is 1. A queen in the count rules it out.
        const bool bSmall = (m.m_nQueens == 0 && node.m_nWhiteRooks == 0 && nMinors <= 3) ||
                            (m.m_nQueens == 0 && node.m_nWhiteRooks <= co + 1 && nMinors <= 2);
        if (bSmall) {
            // ByFlights is a halfway value: it is turned into PromotedQueen or Surround before any
            // flag is set, so the actions below deal with the other three.
            enum class EStep { KeepAll, Surround, ByFlights, PromotedQueen } eStep = EStep::KeepAll;
            if (m.m_nHeavy <= 1) {
                // The pawns needed near the king fall as officers are added: 3 with two officers,
                // 2 with three, 1 with four.
                const bool bFewHeavy = node.m_nBlackRooks + node.m_nBlackQueens < 2;
                if (bFewHeavy && m.m_nOfficers == 1)
                    eStep = EStep::KeepAll;
                else if (bFewHeavy && F == 0 && CountWhitePawnsNearBlackKing(node) >= 3 - std::max(m.m_nOfficers - 2, 0))
                    eStep = EStep::Surround;
                else if (m.m_nOfficers >= 3 && nKings <= 3 && CountWhitePawnsInWideBlackKingBox(node) >= 4 &&
                         IsProtectedWhitePawnNextToBlackKing(node))
                    eStep = EStep::ByFlights;
            } else {
                eStep = EStep::ByFlights;
            }
            if (eStep == EStep::ByFlights) eStep = F >= 3 ? EStep::PromotedQueen : EStep::Surround;
            if (eStep == EStep::KeepAll && !in.m_bUnhemmed) node.Heur |= SH_DONTLOSEANYFIGURES;
            // An edge already chosen gives way only while surrounding is still allowed, which
            // protects a commitment made in FirstPass.
            if (eStep == EStep::Surround && (!(node.Heur & kEdge) || bSurroundAllowed))
                node.Heur = (node.Heur & ~kEdge) | kSurround;
            if (eStep == EStep::PromotedQueen && node.m_nBlackPawns > 0) node.Heur |= SH_DONTLETPROMOTEDQUEENMOVE;
        } else if (!(node.Heur & kEdge) || bSurroundAllowed) {
            // Up to three minors without queen or rook were already taken as small, so this case
            // means exactly four minors.
            const bool bMinorsOnly = m.m_nQueens == 0 && node.m_nWhiteRooks == 0 && nMinors <= 4;
            const bool bEnds = !bMinorsOnly && (m.m_nQueens > 0 || node.m_nWhiteRooks > co + 1 ||
                                                (nMinors >= 4 && nMinors > co + BlackOfficers(node) - node.m_nWhiteRooks + 1));
            if (!bEnds && F <= 2) node.Heur = (node.Heur & ~kEdge) | kSurround;
        }
    }

    // 8. Queen and knight far from a loose king with much Black material: lose nothing.
    if (!bOnEdge && nKings >= 5 && m.m_nOfficers == 2 && m.m_nQueens == 1 && node.m_nWhiteKnights == 1 && node.m_nWhitePawns == 0 &&
        !in.m_bUnhemmed && CountBlackMenNearBlackKing(node) < 2 && co == 0 && 3 * W / 2 < B)
        node.Heur |= SH_DONTLOSEANYFIGURES;

    // 9. A lone heavy piece racing a pawn on the seventh rank: keep every White man.
    bLoneHeavy = false;
    bool bPawnHigh = false;
    // The scan covers the last two ranks, but a pawn cannot stand on the eighth, so it finds pawns
    // one step from promotion.
    for (int s = SquareOf(0, 6); s < 64; ++s) bPawnHigh |= node.m_board[s] == WHITE_PAWN;
    if (nKings < 4 && WhiteOfficers(node) == 1 && node.m_nWhiteQueens + node.m_nWhiteRooks == 1 && bPawnHigh &&
        node.m_nWhitePawns <= 2 && W < B) {
        // Wipes the plans made so far, including the flag set again right after, so that keeping
        // White's men is what remains of this group.
        node.Heur &= ~(kEdge | kExtEdge | SH_SAVEQUEENROOK | SH_DONTLOSEANYFIGURES | SH_DONTLETBLACKQUEENCHECKTWICE | kSurround);
        node.Heur |= SH_DONTLOSEANYFIGURES;
        td.m_ucDontLosePawnMode = 2;
        bLoneHeavy = true;
        // The race is decided by moves the heuristics never judged: search it safely.
        ForceSafeMode(node);
    }

    // 10. Where surrounding the king is not the plan.
    if (bSurroundAllowed) {
        // The 2 stands for the kings, so fewer than 7 means fewer than five officers on both sides
        // together. Clearing the permission here affects step 11, the next round and AfterLoop,
        // not the flags already set by step 7.
        const int nNonPawnMen = 2 + WhiteOfficers(node) + BlackOfficers(node);
        bool bQueensImmobile = node.m_nBlackQueens == CountImmobileListedBlackMen(node, BLACK_QUEEN);
        if ((F == 0 && RankOf(K) == 0 && CountBlackPawnsNearBlackKing(node) >= 3) || nNonPawnMen < 7 ||
            (B >= 2 * W && node.m_nWhiteQueens + node.m_nWhiteRooks > 0 && bQueensImmobile) ||
            (IsCorner(K) && WhiteOfficers(node) >= 4 && IsBlackKingCutOffByWhiteRook(node) && CountWhitePiecesWithin4OfBlackKing(node) < 2) ||
            (W < B && (m.m_bPromotionThreat ? 1 : 0) + node.m_nWhiteRooks + node.m_nWhiteQueens + node.m_nWhiteBishops < 2 &&
             WhiteOfficers(node) < 4 && CollectWhiteGuardsOfBlackKingZone(node, nullptr) < 3))
            bSurroundAllowed = false;
        // The forcing exchange of captures leaves the king without a flight: no surround.
        else if (CountKeyMoveKingFlights(node) == 0)
            bSurroundAllowed = false;
    }

    // 11. Black holding its own in material: surround the king, or judge the edge.
    if (B + 1 >= W && F < 5 && m.m_nBlackMobileMen >= 2 && CountBlackRooksNearWhiteKing(node) < 2) {
        // Black may be at most one point behind: W = 20 lets B = 19 through but not 18. Off the
        // edge a surround replaces the edge; on the edge the plan is weighed further below.
        if (!bOnEdge) {
            if (!(node.Heur & SH_SINGLEQUEENMATE) && (!(node.Heur & kEdge) || bSurroundAllowed) &&
                !(WhiteOfficers(node) < 2 && WhiteOfficers(node) + node.m_nWhitePawns <= 4 && F >= 3)) {
                node.Heur &= ~kEdge;
                node.Heur |= kSurround;
            }
        } else if (bSurroundAllowed && F < 4 && !IsBlackKingWalledIn(node)) {
            // Counts Black queens and rooks that are not immobile; two or more of them, with few
            // Black pieces having a safe move, end the judgement here for a White force under
            // three officers.
            const int nHeavyLeft = node.m_nBlackQueens + node.m_nBlackRooks - CountImmobileListedBlackMen(node, BLACK_QUEEN) -
                                   CountImmobileListedBlackMen(node, BLACK_ROOK);
            const bool bEnds = (m.m_nOfficers < 3 && m.m_nHeavy != 2) ||
                               (m.m_nOfficers < 3 && nHeavyLeft >= 2 && CountBlackPiecesWithSafeMove(node) < 2) ||
                               (m.m_nOfficers >= 3 && m.m_nHeavy == 0 && CountBlackKingRing2FreeSquares(node, true) != 0);
            if (!bEnds && (HasBlackManInKingBox(node) || CountWhiteGuardsOfBlackKingZone(node) < 3)) {
                const bool bOnlyRooks = node.m_nWhiteRooks >= 2 && WhiteOfficers(node) == node.m_nWhiteRooks;
                // Stays -1 without a queen, but it is read only in the branch for exactly one
                // White queen, so it is then a valid square.
                int q = -1;
                for (int s = 0; s < 64 && q < 0; ++s)
                    if (node.m_board[s] == WHITE_QUEEN) q = s;
                int nFreeInner = 0;
                {
                    // The king is lifted so that it does not shield the squares behind it from a
                    // White line piece. The block ends before the next calls, which need the king
                    // back on its square.
                    const TTemporaryPieceRemoval lifted(node, K);
                    for (int df = -1; df <= 1; ++df)
                        for (int dr = -1; dr <= 1; ++dr) {
                            const int f = FileOf(K) + df, r = RankOf(K) + dr;
                            // Edge squares are left out. A king on e8 has d7, e7 and f7 to offer,
                            // one in the corner a single square, so the demand for two free inner
                            // squares below can never be met from a corner.
                            if ((df == 0 && dr == 0) || f < 1 || f > 6 || r < 1 || r > 6) continue;
                            if (!IsBlackMan(node.m_board[SquareOf(f, r)]) && !IsAttackedByWhite(node, f, r)) ++nFreeInner;
                        }
                }
                TSquareList info;
                // The list is handed on to AddWhiteCheckingPieces, whose result counts these
                // entries too, not just the checking pieces.
                CollectBlackKingNeighbourInfo(node, info);
                TSquareList pieceGuards;
                // The first matching case decides. The outcomes are a surround or an edge that is
                // no longer strict; when no case matches, the flags stay as they were.
                if (bOnlyRooks && W < B) {
                    td.m_bStrictKingOnEdge = 0;
                } else if (node.m_nWhiteQueens >= 2) {
                    Surround();
                } else if (node.m_nWhiteQueens == 1 && ReachesBlackKingArea(node, q, true)) {
                    Surround();
                } else if (CollectWhiteGuardsOfBlackKingZone(node, nullptr) < 2 && F >= 3 && nFreeInner >= 2 &&
                           CountBlackMenNearBlackKing(node) >= 2) {
                    Surround();
                } else if ((CountBlackKingRing2FreeSquares(node, false) >= 4 && !(node.Heur & SH_FINDFORCEDMATE)) ||
                           CountBlackPawnsNearBlackKing(node) >= 4) {
                    td.m_bStrictKingOnEdge = 0;
                } else if (nKings >= 5 && AddWhiteCheckingPieces(node, info) >= 3 &&
                           CollectBlackPieceGuardsOfBlackKingZone(node, pieceGuards) == 0) {
                    td.m_bStrictKingOnEdge = 0;
                }
            }
        }
    }

    // 12.
    if (!(node.Heur & (kEdge | kExtEdge)) && F < 2) node.Heur |= kSurround;
}

// Runs once, after the last round, because the key figure may have been found there and steps 13
// to 15 depend on it.
void TConfinement::AfterLoop() {
    const int K = node.BlackKingSquare();
    const int F = m.m_nLiftedFlights, W = m.m_nWhiteMaterial, B = m.m_nBlackMaterial;
    // 13. A key rook on the king's edge line keeps the king on the edge.
    if ((node.Heur & SH_KEYWHITEFIGURE) && (node.Heur & kSurround) && td.m_cKeyFigureSquare < 64 &&
        node.m_board[td.m_cKeyFigureSquare] == WHITE_ROOK) {
        const int s = td.m_cKeyFigureSquare;
        // The rook and the king must share an outer file or rank, such as a1 and a5. Men standing
        // between them are not looked at.
        const bool bFile = FileOf(s) == FileOf(K) && (FileOf(K) == 0 || FileOf(K) == 7);
        const bool bRank = RankOf(s) == RankOf(K) && (RankOf(K) == 0 || RankOf(K) == 7);
        if (bFile || bRank) {
            node.Heur &= ~kSurround;
            node.Heur |= kEdge;
        }
    }
    // 14.
    if ((node.Heur & kSurround) && !IsQueenKnightAgainstLooseKing(node)) node.Heur &= ~SH_DONTRECEDEBLACKKING;
    // 15. Many White officers at the edge: surround the king, or the edge without strictness.
    if (node.BlackKingEdgeDistance() == 0 && !IsCorner(K) && (node.Heur & kEdge)) {
        // A key figure is not counted as free force when White has neither queen nor rook: four
        // officers then count as three and step 15 does not apply.
        const int p = ((node.Heur & SH_KEYWHITEFIGURE) && node.m_nWhiteQueens + node.m_nWhiteRooks == 0) ? 1 : 0;
        if (m.m_nOfficers - p >= 4 && F < 3 && bSurroundAllowed && !IsOnlyBlackHeavyPieceMoveLeft(node)) {
            const bool bSkip = node.m_nBlackQueens + node.m_nBlackRooks == 0 && CountWhiteGuardsOfBlackKingZone(node) < 3 &&
                               3 * B >= W && (!IsMoveMateInTwoThreat(node) || m.m_nHeavy < 2);
            if (!bSkip) {
                // A Black man close to the king, or fewer than three White guards, speaks for the
                // surround; otherwise the edge is kept and just its strictness goes.
                if (HasBlackManInKingBox(node) || CountWhiteGuardsOfBlackKingZone(node) < 3) {
                    node.Heur |= kSurround;
                    node.Heur &= ~kEdge;
                } else {
                    td.m_bStrictKingOnEdge = 0;
                }
            }
        }
    }
    // 16.
    if (F == 0 && m.m_nHeavy < 3 && !(node.Heur & (kEdge | kExtEdge))) node.Heur |= kSurround;
}

}  // namespace

bool HasWhiteHeavyPieceNearBlackKing(const TChessboard& node) noexcept {
    if (node.m_nWhiteQueens + node.m_nWhiteRooks == 0) return false;
    for (int s = 0; s < 64; ++s) {
        const std::uint8_t c = node.m_board[s];
        if ((c == WHITE_ROOK || c == WHITE_QUEEN) && ReachesBlackKingArea(node, s, c == WHITE_QUEEN)) return true;
    }
    return false;
}

// True when the king has no flight and Black has exactly one legal move, made by a rook or queen.
// With no legal move at all the answer is false.
bool IsOnlyBlackHeavyPieceMoveLeft(TChessboard& node) {
    {
        // Lifted for the flight count alone; the block ends before the position is copied, so the
        // copy has its king.
        const TTemporaryPieceRemoval lifted(node, node.BlackKingSquare());
        if (CountBlackKingFlightSquares(node) != 0) return false;
    }
    TChessboard pos;
    // An odd number of plies left means White is to move, so a White pass is played on a copy to
    // give Black the turn.
    if (node.m_nMoves & 1) {
        CopyChild(pos, node);
        (void)MakeWhitePass(pos);
    } else {
        pos = node;
    }
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateBlackReplyList(pos, aMoves);
    TChessboard child;
    int nMade = 0;
    bool bHeavy = false;
    for (std::uint8_t i = 0; i < n; ++i) {
        // An entry with equal squares is a pass and no real move. The others are tried on a fresh
        // copy, and refused ones do not count; the second playable move ends the search.
        if (aMoves[i].m_from == aMoves[i].m_to) continue;
        CopyChild(child, pos);
        TMove mv = aMoves[i];
        if (MakeBlackMove(child, mv, 0) == MAKE_REFUSED) continue;
        if (++nMade > 1) return false;
        const std::uint8_t c = pos.m_board[aMoves[i].m_from];
        bHeavy = c == BLACK_ROOK || c == BLACK_QUEEN;
    }
    return nMade == 1 && bHeavy;
}

// Appends to whatever the list already holds and returns its full size, so a caller that wants the
// checking pieces alone has to pass an empty list. Kings and pawns are skipped.
int AddWhiteCheckingPieces(TChessboard& node, TSquareList& list) {
    TMove aMoves[kMaxMovesPerNode];
    const std::uint8_t n = GenerateWhiteCheckingMoves(node, aMoves);
    for (std::uint8_t i = 0; i < n; ++i) {
        const std::uint8_t c = node.m_board[aMoves[i].m_from];
        if (c != WHITE_KING && c != WHITE_PAWN && IsWhiteMan(c)) (void)list.Add(aMoves[i].m_from);
    }
    return list.m_count;
}

bool ApplyConfinementRules(TChessboard& node, const TDetectionMaterial& m, const TConfinementInput& in) {
    TConfinement c{node, ThreadState(node), m, in};
    // A king on the edge goes straight to SecondPass, and so does one off the edge when the
    // sub-step ran and Black still has a queen.
    if (node.BlackKingEdgeDistance() != 0 && (!in.m_bSubStepRan || node.m_nBlackQueens == 0)) c.FirstPass();
    c.SecondPass();
    // A second round only when the key figure and the edge were both chosen, the strict edge
    // failed its probe and the king stands off the edge: the edge goes and the rules run again.
    for (int nRound = 0; nRound < 2; ++nRound) {
        c.Loop();
        // Under 9 plies there is a single round, and the key figure is not looked for here.
        if (node.m_nMoves < 9) break;
        // The sum is Black's king, officers and pawns: with at least two men beside the king, or
        // with any flight left, the key figure is worth looking for.
        if (1 + BlackOfficers(node) + node.m_nBlackPawns >= 3 || m.m_nLiftedFlights != 0) (void)DetectKeyWhiteFigure(node);
        if (!(node.Heur & SH_KEYWHITEFIGURE) || !(node.Heur & SH_KEEPKINGONTHEEDGE)) break;
        TSearchStatePlain& td = ThreadState(node);
        if (!td.m_bStrictKingOnEdge || ProbeKeepKingOnEdge(node, true, td.m_bAlmostStrictKingOnEdge != 0)) break;
        td.m_bStrictKingOnEdge = 0;
        // On the real edge the plan survives without strictness and no new round is needed. Off
        // the edge the flag is dropped, and the next round may choose a surround instead.
        if (node.BlackKingEdgeDistance() == 0) break;
        node.Heur &= ~SH_KEEPKINGONTHEEDGE;
    }
    c.AfterLoop();
    // The key figure's guard list: the shut-in men round the king, while White's force is not
    // overwhelming.
    if (node.Heur & SH_KEYWHITEFIGURE) {
        std::uint8_t aList[8];
        const int n = CollectBlackKingAreaMen(node, aList, false);
        // With W = 30 the left side is 20, so Black needs 21 or more once White has over two heavy
        // pieces. When no man is found, the squares set earlier are left in place.
        if (n > 0 && (node.m_nWhiteRooks + m.m_nQueens <= 2 || 2 * m.m_nWhiteMaterial / 3 < m.m_nBlackMaterial))
            SetDLFUSquares(node, n, aList);
    }
    // The value comes from the last round run, as Loop resets it each time.
    return c.bLoneHeavy;
}

}  // namespace tarnwick
