/*
 * Scores a White move by adding to two accumulators, coarse and fine, where less is better: gains
 * are subtracted and drawbacks added. The frame holds facts of the position before the move, node
 * is that position and child the one after it, so most terms compare the two. The leading-pawn
 * term must run before the pawn-move term, which reads the flag it sets, and the common terms need
 * the material balance and the child's bishop distance already in the score. Pieces lifted from a
 * board for a test are put back, because later terms read the same board.
 */
#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/ordering/white_scorer/candidate_board_tests.h"
#include "engine/ordering/replies/reply_promotion_answers.h"
#include "engine/ordering/white_scorer/white_scorer_analyses.h"
#include "engine/ordering/white_scorer/white_scorer_endings.h"
#include "engine/ordering/white_scorer/white_scorer_officer_pawns.h"
#include "engine/ordering/white_scorer/white_scorer_pawn_push.h"
#include "engine/ordering/white_scorer/white_scorer_pawn_runs.h"
#include "engine/ordering/white_scorer/white_scorer_targets.h"
#include "engine/ordering/white_scorer/white_scorer_terms.h"
#include "engine/search/node/black_reply_probes.h"
#include "engine/search/node/slider_pins.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

// Bit 3 of the position traits: the leading White pawn is what the play turns on.
constexpr std::uint16_t kTraitLeadingPawn = 0x0008;
// Bit 4: the Black bishop's colour matters.
constexpr std::uint16_t kTraitBishopColour = 0x0010;

// A corner square from which the checking rook can check the White king again without being taken.
[[nodiscard]] bool IsSafeRecheckCorner(TChessboard& child, int nRook, int nCorner, int nKing) {
    // The rook needs an empty or White-held corner, a clear path to it, and a clear line from
    // there to the king; otherwise there is no second check to fear.
    if (nCorner == nRook || IsBlackMan(child.m_board[nCorner])) return false;
    if (!geom::IsClear(child.m_board, nRook, nCorner) || !geom::IsClear(child.m_board, nCorner, nKing)) return false;
    const int cf = nCorner & 7, cr = nCorner >> 3;
    std::uint8_t aWhite[kAttackerListCapacity], aBlack[kAttackerListCapacity];
    const int w = ListWhiteAttackersXray(child, cf, cr, aWhite);
    const int b = ListBlackAttackersXray(child, cf, cr, aBlack);
    // The Black count includes the checking rook itself, since its path to the corner is clear.
    // Against one White attacker, b must therefore be 3: the rook that goes there and two men
    // behind it.
    if (w == 0 || b >= w + 2) return true;
    const bool bKingAlone = w == 1 && (aWhite[0] & ATTACKER_SQUARE_MASK) == nKing;
    // With the king as the only attacker, one more Black man besides the rook is enough, because
    // the king cannot take a covered rook.
    if (bKingAlone && b >= 2) return true;
    if (bKingAlone && child.BlackKingEdgeDistance() == 0 && KingDistance(nKing, nCorner) == 1 &&
        child.m_nBlackPawns + child.m_nBlackQueens + child.m_nBlackBishops + child.m_nBlackKnights == 0) {
        // Taking the rook there would stalemate.
        TChessboard trial = child;
        // Only the squares and the king's coordinates are changed on the trial copy, which is all
        // the flight-square test is given to work with. No flight square means the king cannot
        // take the rook without stalemate, so the corner counts as safe for Black.
        trial.m_board[nRook] = EMPTY;
        trial.m_board[nKing] = EMPTY;
        trial.m_board[nCorner] = WHITE_KING;
        trial.m_cWhiteKingFile = std::int8_t(cf);
        trial.m_cWhiteKingRank = std::int8_t(cr);
        return !BlackKingHasFlightSquare(trial, trial.m_cBlackKingFile, trial.m_cBlackKingRank);
    }
    return false;
}

}  // namespace

// Scans from the first square of nPawn's rank up to h7: for nPawn 28 (e4) it starts at 24 (a4).
// Stopping before 56 keeps the square in front, sq + 8, on the board. A push counts when the
// square is empty and Black does not attack it, a capture when no Black man guards the victim.
bool HasOtherSafeWhitePawnMove(const TChessboard& node, int nPawn) noexcept {
    for (int sq = nPawn & ~7; sq < 56; ++sq) {
        if (sq == nPawn || node.m_board[sq] != WHITE_PAWN) continue;
        const int f = sq & 7, r = sq >> 3;
        if (node.m_board[sq + 8] == EMPTY && !IsAttackedByBlack(node, f, r + 1)) return true;
        for (const int x : {f - 1, f + 1})
            if (x >= 0 && x < 8 && IsBlackMan(node.m_board[x + 8 * (r + 1)]) && !IsAttackedByBlack(node, x, r + 1)) return true;
    }
    return false;
}

// Recurses two plies at a time, one Black reply and one White answer, down to a static test at one
// ply. With nPlies 3, Black succeeds if he can capture at once, or if some reply leaves every
// legal White answer facing a capture. An even nPlies would break the pairing of reply and answer.
bool CanBlackForceCaptureOn(TChessboard& pos, int nSq, int nPlies) {
    const int f = nSq & 7, r = nSq >> 3;
    if (nPlies <= 1) {
        // The king may take only a man White does not cover. Any other attacker will do whatever
        // the cover, but only while Black is not in check, since the capture might not answer the
        // check.
        if (KingDistance(pos.BlackKingSquare(), nSq) == 1 && !IsAttackedByWhite(pos, f, r)) return true;
        std::uint8_t ucEntry = 0;
        return !pos.IsBlackInCheck() && FindBlackAttackerNoKing(pos, f, r, &ucEntry);
    }
    TMove aReplies[kMaxMovesPerNode];
    const int n = GenerateBlackReplyList(pos, aReplies);
    // Black is mated or stalemated here, so he has no capture to force.
    if (n == 0) return false;
    for (int i = 0; i < n; ++i) {
        // Direct captures are tried before the tree below, as one legal capture settles the
        // question without looking at any White answer.
        if ((aReplies[i].m_to & 63) != nSq || (aReplies[i].m_from & 63) == nSq) continue;
        TChessboard& g = PrepareChild(pos);
        TMove reply = aReplies[i];
        if (MakeBlackMove(g, reply, 0) != MAKE_REFUSED) return true;
    }
    for (int i = 0; i < n; ++i) {
        TChessboard& g = PrepareChild(pos);
        TMove reply = aReplies[i];
        const std::int8_t nMade = MakeBlackMove(g, reply, 0);
        if (nMade == MAKE_REFUSED) continue;
        // A reply that comes back as hopeless counts as Black's success without a look at White's
        // answers.
        if (nMade == MAKE_HOPELESS) return true;
        TMove aAnswers[kMaxMovesPerNode];
        const int m = GenerateWhiteMoveList(g, aAnswers);
        if (m == 0) return true;
        // The reply holds until one legal White answer escapes. Refused answers are skipped, so if
        // all of them are refused it still holds.
        bool bHolds = true;
        for (int j = 0; j < m && bHolds; ++j) {
            TChessboard& h = PrepareChild(g);
            TMove answer = aAnswers[j];
            if (!MakeWhiteMove(h, answer)) continue;
            // The target follows the man: if White answers by moving it from nSq, the next level
            // asks about its new square instead.
            const int nNext = (aAnswers[j].m_from & 63) == nSq ? aAnswers[j].m_to & 63 : nSq;
            if (!CanBlackForceCaptureOn(h, nNext, nPlies - 2)) bHolds = false;
        }
        if (bHolds) return true;
    }
    return false;
}

// Takes the most advanced Black pawn of the child and tries its moves, stopping at the first that
// runs: 8 coarse points for a reply that comes back hopeless, 3 for a queen White cannot take, 2
// for a push White cannot stop.
void AddNewlyRunningPawnTerm(const TWhiteScorerFrame& frame, TChessboard& child, TWhiteMoveScore& s) {
    const int A = frame.m_ucAdvancedBlackPawn;
    // Squares below 24 are the first three ranks. A pawn already that far down was a danger before
    // the move, so the move is not charged for it.
    if (A != 255 && A < 24) return;
    const int q = FindAdvancedBlackPawn(child);
    if (q == 255) return;
    // Black pawns move towards rank 0, so a rank not below the old one means the pawn is no
    // further on. If the old pawn could not be caught either, the move has let nothing new run.
    if (A != 255 && frame.m_bAdvancedPawnUncatchable && (q >> 3) >= (A >> 3)) return;
    TMove aMoves[kMaxMovesPerNode];
    const int n = GenerateBlackManMoves(child, q, aMoves);
    for (int i = 0; i < n; ++i) {
        const std::uint8_t ucPromotion = aMoves[i].PromotionKind();
        if (ucPromotion != 0 && ucPromotion != FIG_QUEEN) continue;
        TChessboard& g = PrepareChild(child);
        TMove reply = aMoves[i];
        const std::int8_t r = MakeBlackMove(g, reply, 0);
        if (r == MAKE_HOPELESS) {
            s.m_nCoarse += 8;
            return;
        }
        if (r == MAKE_REFUSED) continue;
        const int u = aMoves[i].m_to & 63, uf = u & 7, ur = u >> 3;
        if (ucPromotion == FIG_QUEEN) {
            // Can White take the new queen at once?
            const int wk = g.WhiteKingSquare();
            bool bKingTakes = false;
            // The king is lifted for the test so that a Black slider whose line to the queen runs
            // through the king's square still counts as guarding her. Without that the king would
            // seem able to take a covered queen. It goes back at once because g is read again
            // below.
            if (KingDistance(wk, u) == 1) {
                const std::uint8_t ucKing = g.m_board[wk];
                g.m_board[wk] = EMPTY;
                bKingTakes = !IsAttackedByBlack(g, uf, ur);
                g.m_board[wk] = ucKing;
            }
            std::uint8_t ucEntry = 0;
            // If another man gives check, taking the new queen with a piece does not answer it, so
            // only the king's capture remains.
            const bool bOtherCheck = g.IsWhiteInCheck() && g.m_cWhiteKingCheck != u;
            const bool bTaken = bKingTakes || (!bOtherCheck && FindWhiteAttackerNoKing(g, uf, ur, &ucEntry));
            if (!bTaken) {
                s.m_nCoarse += 3;
                return;
            }
            continue;
        }
        // Staying on its file means the pawn pushed; captures that do not promote are left out of
        // this term.
        if ((aMoves[i].m_from & 7) == uf && !CanWhiteStopBlackPawn(g, u)) {
            s.m_nCoarse += 2;
            return;
        }
    }
}

// Follows the leading pawn to its new square if it is the man that moved, then asks whether Black
// can force its capture. A pawn covered by another pawn is exempt. The look-ahead is three plies
// only when the child has at least three moves left, else a single capture test.
void AddLeadingPawnTerm(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, TWhiteMoveScore& s) {
    (void)node;
    if (!(node.m_shPositionTraits & kTraitLeadingPawn) || frame.m_ucLeadingWhitePawn == 255) return;
    const int p = s.m_nFrom == frame.m_ucLeadingWhitePawn ? s.m_nTo : frame.m_ucLeadingWhitePawn;
    if (IsSquareAttackedByWhitePawn(child, p & 7, p >> 3)) return;
    if (!CanBlackForceCaptureOn(child, p, child.m_nMoves >= 3 ? 3 : 1)) return;
    // Losing the leading pawn costs less while another pawn can still advance. In the dearer case
    // the flag also stops AddPawnMoveTerms from rewarding a move of that same pawn.
    if (frame.m_bOtherPawnCanAdvance) {
        s.m_nCoarse += 1;
    } else {
        s.m_nCoarse += 2;
        s.m_bLeadingPawnBonus = true;
    }
}

// Rewards pawn moves that put no material at risk. Promotions are settled first and return early;
// other pawn moves split on whether the pushed pawn can be stopped.
void AddPawnMoveTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                      TWhiteMoveScore& s) {
    if (PieceKind(s.m_ucMovingMan) != FIG_PAWN || s.m_nMaterialAtRisk != 0) return;
    if (s.m_nFrom == frame.m_ucLeadingWhitePawn && s.m_bLeadingPawnBonus) return;
    const int fr = s.m_nFrom >> 3, t = s.m_nTo;
    // Any pawn move from the seventh rank promotes: 3 points for any piece, 8 in all for a queen,
    // and 9 when the deeper check finds that she wins material after every reply. That check runs
    // only with enough moves left, and the limit is higher for search types from 2 up.
    if (fr == 6) {
        s.m_nCoarse -= 3;
        if (move.PromotionKind() == FIG_QUEEN) {
            s.m_nCoarse -= 5;
            const bool bDeep = node.m_ucSearchType >= 2 ? node.m_nMoves > 13 : node.m_nMoves > 5;
            if (bDeep && DoesWhiteWinMaterialAfterEveryReply(child, 5, 2, node.BlackKingEdgeDistance())) s.m_nCoarse -= 1;
        }
        return;
    }
    // A pawn that cannot reach the eighth rank in the moves left gets no pawn term.
    if ((node.m_nMoves + 1) / 2 < 7 - fr) return;
    const int ff = s.m_nFrom & 7, tf = t & 7, tr = t >> 3;
    const bool bUnstoppable = IsPushedPawnUnstoppable(child, ff, fr, tf, tr);
    const bool bBishopColour = (node.m_shPositionTraits & kTraitBishopColour) != 0;
    if (bUnstoppable) {
        // A pawn that runs through: the sooner it promotes ahead of the Black king the better,
        // less so when the king is the one racing or a Black pawn runs against it.
        int nTerm = bBishopColour || frame.m_bPawnOutsideKingSquare ? -2 : -5;
        // d is the pawn's way from its old square, k the Black king's distance to the promotion
        // square. For e5-e6 with the king on a8, d is 3, k is 4 and y starts at 1. As k is d + 1,
        // y drops to 0, and if this is the leading pawn with no farther unstoppable one on its
        // rank, nTerm goes from -5 to -6.
        const int d = 7 - fr;
        const int k = std::max(Abs(node.m_cBlackKingFile - tf), 7 - node.m_cBlackKingRank);
        int y = 6 - tr;
        if (d < k) {
            y -= k == d + 1 ? 1 : 2;
            if (k == d + 1 && s.m_nFrom == frame.m_ucLeadingWhitePawn && !HasFartherUnstoppablePawnOnRank(node, s.m_nFrom))
                nTerm -= 1;
        }
        if (!frame.m_bPawnOutsideKingSquare && !HasUnstoppablePawnAbove(node, s.m_nFrom) &&
            FacesDangerousBlackPawn(node, s.m_nFrom, t))
            nTerm -= 1;
        // When White can win a piece now, a push no further than the fifth rank must not outrank
        // the capture, so the whole term moves to the fine score. With nTerm -5 and y 2 that is
        // -18 / 4, which truncates to -4.
        if (frame.m_bCanWinBlackPiece && tr <= 4) {
            s.m_nFine += int(std::int8_t(4 * nTerm + y)) / 4;
        } else {
            s.m_nCoarse += nTerm;
            s.m_nFine += y;
        }
    } else {
        // A pawn that can still be stopped earns little: 2 points once it reaches the fifth rank,
        // 1 below that or when the bishop's colour matters.
        s.m_nCoarse -= bBishopColour || tr <= 3 ? 1 : 2;
    }
    // A single step from the second rank is put back slightly, by 2 instead of 1 when the pawn is
    // unstoppable.
    if (fr == 1 && tr == 2 && ff == tf) s.m_nFine += (bUnstoppable ? 1 : 0) + 1;
    if (frame.m_bOfficersVsPawns) {
        // The bonus goes to a pawn whose new square the White king is nearer to than the Black
        // king, or that both kings touch.
        const int w = KingDistance(node.WhiteKingSquare(), t), b = KingDistance(node.BlackKingSquare(), t);
        if (w < b || (w == 1 && b == 1)) s.m_nFine -= 6;
    }
}

namespace {

// The change of the White king's walking distance: unknown before and after gives 0, only after
// +6, only before -6.
[[nodiscard]] int ApproachDistanceDelta(int a, int b) noexcept {
    if (a == 255 && b == 255) return 0;
    if (a == 255) return 6;
    if (b == 255) return -6;
    // The difference goes through eight bits and comes back signed: 5 against 7 gives 254, read as
    // -2, a shorter walk.
    return int(std::int8_t(std::uint8_t(a - b)));
}

[[nodiscard]] int CountBlackPawnsNearSquare(const TChessboard& b, int nSq) noexcept {
    int n = 0;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const int x = FileOf(nSq) + dx, y = RankOf(nSq) + dy;
            if (x >= 0 && x < 8 && y >= 0 && y < 8 && b.m_board[SquareOf(x, y)] == BLACK_PAWN) ++n;
        }
    return n;
}

// The king-distance terms of a White king move: the approach to the Black king measured as the
// position asks (walking distance with the queen's plan, else king and Manhattan distances), and
// the Black men around the king's new square.
void AddKingDistanceTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, TWhiteMoveScore& s) {
    // Measures how much nearer the king comes to the Black king and picks one of several
    // weightings, some coarse and some fine. It adds nothing when an advanced Black pawn cannot be
    // caught and the lone officer does not win it, or in locked positions and the no-move probe's
    // shape.
    const int A = frame.m_ucAdvancedBlackPawn, t = s.m_nTo, tr = t >> 3;
    if (A != 255 && frame.m_bAdvancedPawnUncatchable && frame.m_aucPawnStopValue[std::size_t(A)] == 0) return;
    if (frame.m_bWhiteLocked > 0 || frame.m_bNoMoveProbeShape) return;
    const int nChildApproach = node.m_nMoves >= 17 ? GetWhiteKingApproachDistance(child) : 255;
    const int a = ApproachDistanceDelta(nChildApproach, frame.m_ucApproachDistance);
    // With this plan only the walking distance counts: a walk two steps shorter gives -2 coarse
    // and -4 fine. The coarse part is withheld when officers face an advanced pawn and at least
    // two watched pawns, unless the king lands on one of those.
    if (frame.m_bQuietQueenPlan) {
        const bool bWatched = frame.m_bOfficersVsPawns && A != 255 && frame.m_PawnWatchList.Size() >= 2 &&
                              !frame.m_PawnWatchList.Contains(std::uint8_t(t));
        if (!bWatched) s.m_nCoarse += a;
        s.m_nFine += 2 * a;
        return;
    }
    const int bk = node.BlackKingSquare();
    int d = KingDistance(bk, t), m = Abs(FileOf(bk) - FileOf(t)) + Abs(RankOf(bk) - RankOf(t));
    const int D0 = frame.m_nKingDistance, M0 = frame.m_nKingManhattanDistance;
    // An ideal approach: the king takes a man nothing else covers, on the way to the pawns.
    if (s.m_nCapturedValue != 0 && !s.m_bMaterialToFine && s.m_nMaterialAtRisk == 0) {
        // Only the king can make this capture if White is in check or no other man attacks the
        // square. The capture is then scored as a full diagonal step nearer, whatever its real
        // direction, provided the man is worth more than 2, no pawn threatens, or the king lands
        // no higher than the lowest threatening pawn.
        std::uint8_t ucEntry = 0;
        const bool bAlone = node.IsWhiteInCheck() || !FindWhiteAttackerNoKing(node, FileOf(t), tr, &ucEntry);
        int nLowest = 8;
        for (const std::uint8_t q : frame.m_PawnThreatUnion)
            if (node.m_board[q] == BLACK_PAWN) nLowest = std::min(nLowest, RankOf(q));
        if (bAlone && (s.m_nCapturedValue > 2 || frame.m_PawnThreatUnion.Size() == 0 || tr <= nLowest)) {
            d = D0 - 1;
            m = M0 - 2;
        }
    }
    // The shared measure of approach: a diagonal step nearer gives -1 - 2 / 2 = -2, while a
    // straight one gives -1, because its Manhattan gain of 1 halves to 0.
    const auto FormOne = [&] { return d - D0 - (M0 - m) / 2; };
    int c = 0, f = 0;
    const std::uint8_t ucChecker = frame.m_ucWhiteKingChecker;
    const bool bHeavyCheck = ucChecker == BLACK_ROOK || ucChecker == BLACK_QUEEN || ucChecker == BLACK_KNIGHT;
    bool bFormOne = bHeavyCheck;
    if (!bFormOne && !(A != 255 && frame.m_aucPawnStopValue[std::size_t(A)] != 0)) {
        if (frame.m_bBlackKingLooselyGuarded || frame.m_bOfficersVsPawns) {
            bFormOne = true;
        } else {
            // Where Black's counterplay is dangerous the king walks toward the watched pawns.
            bFormOne = frame.m_PawnWatchList.Size() != 0 && IsBlackCounterplayDangerous(node);
        }
    }
    // The same diagonal step (distance -1, Manhattan -2) weighs very differently by branch: -2
    // fine here, -2 coarse in the next, -10 fine under trait 0x100, and -4 coarse in the last. The
    // order of the branches therefore decides how strongly the king is drawn.
    if (bFormOne) {
        f = FormOne();
    } else if (frame.m_bWhitePawnRuns ||
               (node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights >= 2 &&
                node.m_nWhiteQueens != 0 && node.m_nWhitePawns != 0)) {
        c = FormOne();
    } else if (node.m_shPositionTraits & 0x100) {
        f = 5 * (d - D0) + 5 * (m - M0) / 2;
    } else {
        c = 2 * (d - D0) + m - M0;
    }
    // Straight distance can shrink while the real walk grows, for instance around guarded squares.
    // When the signs disagree the walking distance replaces both parts; one coarse point counts as
    // four fine ones in the comparison.
    if (node.m_nMoves >= 17 && 4 * c + f != 0 && a != 0 && ((4 * c + f > 0) != (a > 0))) {
        c = a;
        f = 0;
    }
    bool bAdd = true;
    // In long searches a strong approach bonus is checked against the real route when three or
    // more Black pawns stand within two squares of the king. A length of 0 means no route and is
    // read as 255. If the route is more than one step longer than the straight distance, the bonus
    // is dropped.
    if (node.m_nMoves >= 23 && 4 * c + f < -8 && CountBlackPawnsNearSquare(child, child.WhiteKingSquare()) >= 3) {
        const TWhiteKingRoute route = GetWhiteKingRouteToBlackKing(child);
        const int nRoute = route.m_ucLength == 0 ? 255 : route.m_ucLength;
        if (nRoute > KingDistance(child.WhiteKingSquare(), child.BlackKingSquare()) + 1) bAdd = false;
    }
    if (bAdd) {
        s.m_nCoarse += c;
        s.m_nFine += f;
    }
    // Applied even when the approach was dropped: one fine point better if more Black men stand
    // around the new square than around the old, one worse if fewer.
    s.m_nFine -= Sign(CountBlackMenAroundSquare(node, t) - CountBlackMenAroundSquare(node, node.WhiteKingSquare()));
}

}  // namespace

// Tries the special plans in order. The rook-holds-pawns case and the pawn ending with loose Black
// pawns return, so the general distance terms never mix with theirs; the answer to a rook's check
// is added and then falls through to what follows.
void AddKingMoveTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, TWhiteMoveScore& s) {
    // The lone rook holds Black's pawns on two files: the king goes between them, below the Black
    // king, and takes what it can there.
    if (frame.m_bRookHoldsPawns) {
        // The plan applies only while the White king stands on a lower rank than the Black king.
        if (node.m_cWhiteKingRank >= node.m_cBlackKingRank) return;
        const int f1 = frame.m_anRookHoldFiles[0], f2 = frame.m_anRookHoldFiles[1];
        const int t = s.m_nTo, tf = t & 7, tr = t >> 3;
        if (IsBlackMan(node.m_board[t]) && (tf == f1 || tf == f2)) s.m_nCoarse -= 4;
        // The two files themselves count as between. Taking a pawn on one of them with the Black
        // king at most one file away adds up to -4 - 2 - 2 = -8. A king outside them is charged 3,
        // or only 1 when the Black king is more than two ranks above.
        if (tf < std::min(f1, f2) || tf > std::max(f1, f2))
            s.m_nCoarse += node.m_cBlackKingRank > tr + 2 ? 1 : 3;
        else
            s.m_nCoarse -= 2;
        if (Abs(node.m_cBlackKingFile - tf) <= 1) s.m_nCoarse -= 2;
        return;
    }
    // A lone Black rook checks: take it, uncover a check, or step where it cannot check again safely.
    if (frame.m_ucWhiteKingChecker == BLACK_ROOK && node.m_nBlackQueens + node.m_nBlackBishops + node.m_nBlackKnights == 0) {
        const int c = frame.m_ucCheckerSquare, t = s.m_nTo;
        if (t == c) {
            s.m_nFine -= 1;
        } else if (child.IsBlackInCheck()) {
            s.m_nCoarse -= 1;
        } else {
            int z = 0;
            // The two corners complete the rectangle of rook and king: a rook on a1 and a king on
            // e2 give a2 and e1. With no safe corner the step gains 3 fine points, with one it
            // gains nothing, with two it loses 1.
            for (const int q : {(c & 7) + 8 * (t >> 3), (t & 7) + 8 * (c >> 3)})
                if (IsSafeRecheckCorner(child, c, q, t)) ++z;
            if (z == 0) s.m_nFine -= 3;
            if (z == 2) s.m_nFine += 1;
        }
    }
    // Pawn endings with loose Black pawns: the king heads for the nearest of them, then keeps near
    // its own loose pawns.
    if (frame.m_bPawnEnding && frame.m_LooseBlackPawns.Size() != 0) {
        const int t = s.m_nTo;
        int v = 127;
        // The distance code is split in two: its upper part goes to the coarse score and its low
        // four bits to the fine one. Going from 0x35 to 0x24 gives -1 in each. The start value 127
        // is the one the frame uses too.
        for (const std::uint8_t q : frame.m_LooseBlackPawns) v = std::min(v, KingDistanceCode(t, q));
        const int nOld = frame.m_nNearestLooseBlackPawnCode;
        s.m_nCoarse += (v >> 4) - (nOld >> 4);
        s.m_nFine += (v & 15) - (nOld & 15);
        // The race is held when the king comes nearer to a loose pawn and was exactly one step
        // ahead of the Black king. Only then is the distance to its own farthest loose pawn
        // ignored.
        const bool bRaceHeld = (nOld >> 4) > (v >> 4) && (nOld >> 4) + 1 == (frame.m_nBlackKingCodeToLoosePawn >> 4);
        if (!bRaceHeld) {
            int w = -1;
            for (const std::uint8_t q : frame.m_LooseWhitePawns) w = std::max(w, KingDistanceCode(t, q));
            s.m_nFine += Sign(w - frame.m_nFarthestLooseWhitePawnCode);
        }
        return;
    }
    AddKingDistanceTerms(frame, node, child, s);
}

namespace {

// The colour of the Black bishop's squares.
void AddBishopColourTerm(const TChessboard& node, const TMove& move, int t, std::uint8_t ucKind, TWhiteMoveScore& s) {
    // The parity of file plus rank gives the square's colour: c1 is 0, d5 is 1. A move to the
    // colour the bishop cannot reach gains 2, except for White's own bishop, which never changes
    // colour. Landing on the bishop's colour costs 1, and 4 in all for a pawn that then stands
    // blocked.
    if (node.m_shPositionTraits & kTraitBishopColour) {
        int nBishop = -1;
        for (int sq = 0; sq < 64 && nBishop < 0; ++sq)
            if (node.m_board[sq] == BLACK_BISHOP) nBishop = sq;
        if (nBishop >= 0) {
            const int nColour = ((nBishop & 7) + (nBishop >> 3)) & 1, nTarget = ((t & 7) + (t >> 3)) & 1;
            if (nTarget != nColour) {
                if (ucKind != FIG_BISHOP) s.m_nCoarse -= 2;
            } else {
                s.m_nCoarse += 1;
                if (ucKind == FIG_PAWN && move.PromotionKind() == 0 && t + 8 < 64 && node.m_board[t + 8] != EMPTY) s.m_nCoarse += 3;
            }
        }
    }
}

// The leading pawn on the seventh rank: cover its promotion square, clear its way with check.
void AddSeventhRankPawnTerms(const TWhiteScorerFrame& frame, TChessboard& child, int f, int t, TWhiteMoveScore& s) {
    // Works only for a leading pawn on the seventh rank, whose promotion square is L + 8. While
    // Black attacks that square, gaining cover of it earns a point and losing it costs one; a move
    // off the square itself counts as clearing the way.
    const int L = frame.m_ucLeadingWhitePawn;
    if (L != 255 && (L >> 3) == 6) {
        const int P = L + 8;
        const bool bFromFront = f == P;
        if (frame.m_bPromotionSquareAttacked) {
            if (IsAttackedByWhite(child, P & 7, 7)) {
                if (!frame.m_bPromotionSquareDefended) s.m_nCoarse -= 1;
            } else if (frame.m_bPromotionSquareDefended) {
                s.m_nCoarse += 1;
            }
            if (!frame.m_bLeadingPawnAttacked && f != L && child.m_board[L] == WHITE_PAWN) {
                // Promotion empties the pawn's square, which can open a Black line to the square
                // ahead, so the attack is tested with the pawn lifted. The moved man must also
                // have taken the attacker or stand covered. The pawn must go back before the later
                // terms read the child.
                child.m_board[L] = EMPTY;
                const bool bFreed = !IsAttackedByBlack(child, P & 7, 7) &&
                                    (t == frame.m_ucPromotionSquareAttacker || IsAttackedByWhite(child, t & 7, t >> 3));
                child.m_board[L] = WHITE_PAWN;
                if (bFreed) s.m_nCoarse -= 2;
            }
            if (frame.m_bLeadingPawnBlocked && child.IsBlackInCheck() && bFromFront) {
                s.m_nCoarse -= 1;
                // A man given up to clear the way with check is repaid at least 5: a balance of 3
                // earns 5, a balance of 9 earns 9, on top of the point for clearing.
                if (s.m_nMaterialBalance >= 1) s.m_nCoarse -= std::max(s.m_nMaterialBalance, 5);
            }
        } else if (frame.m_bLeadingPawnBlocked && bFromFront) {
            s.m_nCoarse -= 1;
            if (child.IsBlackInCheck()) {
                s.m_nCoarse -= 1;
                if (s.m_nMaterialBalance >= 1) s.m_nCoarse -= std::max(s.m_nMaterialBalance, 5);
            }
        }
    }
}

// A lone White pawn attacked and undefended while the Black king is loosely guarded.
void AddLoneAttackedPawnTerms(const TWhiteScorerFrame& frame, const TChessboard& node, TChessboard& child, int f, int t,
                              TWhiteMoveScore& s) {
    const int L = frame.m_ucLeadingWhitePawn;
    if (L != 255 && node.m_nWhitePawns == 1 && frame.m_bBlackKingLooselyGuarded && frame.m_bLeadingPawnAttacked &&
        !frame.m_bLeadingPawnDefended) {
        // Moving the pawn to a square Black does not attack and White covers earns 7 in all;
        // helping it where it stands earns at most 4.
        if (f == L) {
            if (!IsAttackedByBlack(child, t & 7, t >> 3)) s.m_nCoarse -= 4;
            if (IsAttackedByWhite(child, t & 7, t >> 3)) s.m_nCoarse -= 3;
        } else {
            if (!IsAttackedByBlack(child, L & 7, L >> 3)) s.m_nCoarse -= 1;
            if (IsAttackedByWhite(child, L & 7, L >> 3)) s.m_nCoarse -= 3;
        }
    }
}

// The lone queen against a runaway Black pawn: keep its stop square, take it when nothing
// guards it, or check from a square on its line where Black cannot save it.
void AddRunawayPawnTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, int f, int t,
                         std::uint8_t ucKind, TWhiteMoveScore& s) {
    if (frame.m_nLoneQueen != 0 && frame.m_ucRunawayStopSquare != 255 && ucKind == FIG_QUEEN) {
        // Black pawns move down the board, so the pawn stands one rank above its stop square.
        const int stop = frame.m_ucRunawayStopSquare, p = stop + 8, bk = node.BlackKingSquare();
        const auto OnClearLine = [&](int a, int b) {
            const int df = Abs((a & 7) - (b & 7)), dr = Abs((a >> 3) - (b >> 3));
            return a != b && (df == 0 || dr == 0 || df == dr) && geom::IsClear(node.m_board, a, b);
        };
        // The queen gives up her blockade for nothing unless she leaves it to take the pawn.
        if (f == stop) {
            if (t != p) s.m_nCoarse += 1;
        } else {
            // The Black king guards the pawn only if White does not attack its square after the
            // move. When the queen has just taken it, the same test tells whether another White
            // man covers her.
            const bool bKingHoldsPawn = KingDistance(bk, p) <= 1 && !IsAttackedByWhite(child, p & 7, p >> 3);
            if (t == p) {
                // The alternative to an outright capture is a double attack: the queen checks,
                // looks at the pawn along a clear line, cannot be taken, and Black has no way to
                // save the pawn. It is skipped when the pawn was already winnable.
                if (frame.m_bRunawayPawnUndefended && !bKingHoldsPawn && !IsAttackedByBlackExceptKing(child, p & 7, p >> 3))
                    s.m_nCoarse -= 5;
            } else if (!frame.m_bRunawayPawnWinnable && frame.m_bRunawayPawnUndefended && !bKingHoldsPawn &&
                       child.m_cBlackKingCheck == t && OnClearLine(t, p) && !IsAttackedByBlackExceptKing(child, p & 7, p >> 3) &&
                       !IsAttackedByBlackExceptKing(child, t & 7, t >> 3) &&
                       (KingDistance(bk, t) != 1 || IsAttackedByWhiteWithSquareEmptied(child, t & 7, t >> 3, t)) &&
                       !CanBlackRescueAttackedMan(child, FileOf(p), RankOf(p))) {
                s.m_nCoarse -= 4;
            }
            if (t == stop) {
                s.m_nCoarse -= 3;
            } else if (t != p && OnClearLine(t, stop)) {
                // Watching the stop square from afar is worth less than standing on it, and
                // nothing if the pawn's push would then leave stalemate.
                const std::uint8_t aSquare[1] = {std::uint8_t(t)};
                if (!IsPawnPushStalemate(child, p & 7, p >> 3, aSquare, 1)) s.m_nCoarse -= 2;
            }
        }
    }
}

// The lone queen against Black's minor piece: take it when nothing guards it, or attack it
// safely where Black cannot save it; a check that drives the king of a bishop to the edge.
void AddBlackMinorTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, int t, TWhiteMoveScore& s) {
    // The queen is looked up on the child because another man may have moved and uncovered the
    // attack. Taking an unguarded minor piece earns 7, an attack it cannot be saved from earns 5.
    if (frame.m_nLoneQueen != 0 && frame.m_ucBlackMinorSquare != 255) {
        const int m = frame.m_ucBlackMinorSquare, bk = node.BlackKingSquare();
        if (t == m) {
            if (frame.m_bBlackMinorUndefended) s.m_nCoarse -= 7;
        } else {
            int q = -1;
            for (int sq = 0; sq < 64 && q < 0; ++sq)
                if (child.m_board[sq] == WHITE_QUEEN) q = sq;
            if (q >= 0) {
                const int df = Abs((q & 7) - (m & 7)), dr = Abs((q >> 3) - (m >> 3));
                const bool bOnLine = df == 0 || dr == 0 || df == dr;
                const bool bQueenChecks = child.m_cBlackKingCheck == q;
                const bool bAttack = (bQueenChecks && bOnLine) ||
                                     (child.IsBlackInCheck() && IsAttackedByWhite(child, m & 7, m >> 3)) ||
                                     DoesSliderPinBlackMan(child, q);
                if (bAttack) {
                    bool bSafe = true;
                    const bool bBeside = KingDistance(q, bk) == 1;
                    // If there is no check, or the queen gives it, any Black man may take her, so
                    // all attackers count. If another man gives the check, only the king's capture
                    // could answer it, and her cover is tested with the king's square emptied to
                    // see lines running through it.
                    if (!child.IsBlackInCheck() || bQueenChecks) {
                        std::uint8_t ucEntry = 0;
                        bSafe = !(bBeside && !IsAttackedByWhite(child, q & 7, q >> 3)) &&
                                !FindBlackAttackerNoKing(child, q & 7, q >> 3, &ucEntry);
                    } else {
                        bSafe = !(bBeside && !IsAttackedByWhiteWithSquareEmptied(child, q & 7, q >> 3, bk));
                    }
                    if (bSafe && !CanBlackRescueAttackedMan(child, FileOf(m), RankOf(m))) s.m_nCoarse -= 5;
                }
            }
        }
        if (node.m_board[m] == BLACK_BISHOP && KingDistance(bk, node.WhiteKingSquare()) <= 3 && node.m_nMoves >= 19 &&
            DoesCheckDriveKingToEdge(child))
            s.m_nFine -= 2;
    }
}

// The lone queen against a bishop cut off from its king: a move that lets it come back weighs
// much more.
void AddLoneQueenQuietTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, int t,
                            std::uint8_t ucKind, TWhiteMoveScore& s) {
    // The move is charged when the bishop's way back falls from 8 or more, or unmeasured at 255,
    // to 4 or less. With the quiet plan on, the charge is waived if the White king's walk gets
    // shorter.
    if (frame.m_nLoneQueen != 0 && node.m_nMoves >= 17 && frame.m_ucBishopDistance >= 8 && s.m_ucChildBishopDistance <= 4) {
        const int m = frame.m_ucBlackMinorSquare;
        if (m != 255 && t != m && node.m_board[m] == BLACK_BISHOP &&
            (!frame.m_bQuietQueenPlan || GetWhiteKingApproachDistance(child) >= frame.m_ucApproachDistance))
            s.m_nFine += 18;
    }
    // The lone queen's quiet moves: narrowing the Black king's region (the smaller of its files and
    // ranks) is worth a point per line; it weighs fine while the plan has a target or the bishop
    // comes nearer, else coarse. A pawn push far from the Black king does not count.
    if (frame.m_nLoneQueen != 0 && node.m_nMoves >= 17 && frame.m_ucApproachDistance < 32) {
        const std::uint8_t ucTakenKind = PieceKind(node.m_board[t]);
        const bool bQuietTarget = ucTakenKind == 0 || ucTakenKind == FIG_KING || ucTakenKind == FIG_PAWN;
        const bool bFarPawnPush = ucKind == FIG_PAWN && KingDistance(node.BlackKingSquare(), t) >= 3;
        if (bQuietTarget && !bFarPawnPush) {
            // A region going from 5 lines to 4 gives d = -1, a gain; a wider one is charged the
            // same way.
            const int d = MeasureBlackKingRegionWidth(child) - frame.m_nRegionWidth;
            if (frame.m_bCanWinBlackPiece || frame.m_bQuietQueenPlan || frame.m_bQueenNeedsTarget ||
                (d < 0 && s.m_ucChildBishopDistance < frame.m_ucBishopDistance))
                s.m_nFine += d;
            else
                s.m_nCoarse += d;
        }
    }
}

// Two rooks against the edge: keep them aligned and far along it.
void AddTwoRooksOnEdgeTerms(TChessboard& node, TChessboard& child, int f, int t, std::uint8_t ucKind, TWhiteMoveScore& s) {
    if ((node.Heur & SH_KEEPKINGWITHINEXTEDGE) && node.m_nWhiteRooks == 2 && node.m_nWhiteQueens == 0 && ucKind == FIG_ROOK) {
        // A result of 255 for either rook square switches the term off, so the comparison below
        // needs two real answers.
        const std::uint8_t a = IsFarAlongEdge(node, f, 1), b = IsFarAlongEdge(child, t, 2);
        if (a != 255 && b != 255) {
            const auto Aligned = [](const TChessboard& x) {
                int aRooks[2] = {-1, -1}, n = 0;
                for (int sq = 0; sq < 64 && n < 2; ++sq)
                    if (x.m_board[sq] == WHITE_ROOK) aRooks[n++] = sq;
                return n == 2 && ((aRooks[0] & 7) == (aRooks[1] & 7) || (aRooks[0] >> 3) == (aRooks[1] >> 3));
            };
            // Gains and losses cancel: a rook that becomes far along the edge but breaks the
            // alignment gives 1 - 1 = 0 and no term. Only a net change scores, and always by 4.
            const int k = int(b != 0) - int(a != 0) - int(Aligned(node)) + int(Aligned(child));
            if (k > 0) s.m_nCoarse -= 4;
            if (k < 0) s.m_nCoarse += 4;
        }
    }
}

}  // namespace

// Runs on every kind of move, and each helper tests its own conditions, so the terms can add up.
// The order matters little to the sums, but every helper must hand the child on unchanged.
void AddCommonTerms(const TWhiteScorerFrame& frame, TChessboard& node, TChessboard& child, const TMove& move,
                    TWhiteMoveScore& s) {
    const int t = s.m_nTo, f = s.m_nFrom;
    const std::uint8_t ucKind = PieceKind(s.m_ucMovingMan);
    AddBishopColourTerm(node, move, t, ucKind, s);
    AddSeventhRankPawnTerms(frame, child, f, t, s);
    AddLoneAttackedPawnTerms(frame, node, child, f, t, s);
    AddRunawayPawnTerms(frame, node, child, f, t, ucKind, s);
    AddBlackMinorTerms(frame, node, child, t, s);
    AddLoneQueenQuietTerms(frame, node, child, t, ucKind, s);
    AddTwoRooksOnEdgeTerms(node, child, f, t, ucKind, s);
}

}  // namespace tarnwick
