#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_queries.h"
#include "core/check_tests.h"
#include "core/legal_filters.h"
#include "engine/patterns/candidate_lists.h"
#include "core/evasions.h"
#include "core/mate_tests.h"
#include "core/safe_moves.h"
#include "core/heuristic_hooks.h"
#include "core/king_zone.h"
#include "core/line_tests.h"
#include "core/make_move.h"
#include "core/material_gain.h"
#include "core/movegen.h"
#include "core/position_tests.h"
#include "core/promotion_threat.h"
#include "core/checking_moves.h"
#include "core/pins.h"
#include "core/predicates.h"
#include "engine/nodecheck/node_check.h"
#include "engine/nodecheck/surrounded_king_test.h"
#include "engine/ordering/replies/reply_attack_reach.h"
#include "engine/ordering/replies/reply_black_king_zone.h"
#include "engine/ordering/replies/reply_blocked_figures.h"
#include "engine/heuristics/positions/checking_move_tests.h"
#include "engine/heuristics/positions/black_mobility.h"
#include "engine/ordering/heuristic_questions.h"
#include "engine/ordering/replies/reply_capture_terms.h"
#include "engine/ordering/replies/reply_check_terms.h"
#include "engine/ordering/replies/reply_cornered_white_king.h"
#include "engine/ordering/replies/reply_king_leaves.h"
#include "engine/ordering/replies/reply_king_square.h"
#include "engine/ordering/replies/reply_leading_pawn.h"
#include "engine/ordering/replies/reply_lone_officer.h"
#include "engine/ordering/replies/reply_material_balance.h"
#include "engine/ordering/replies/reply_rook_safety.h"
#include "engine/ordering/replies/reply_pawn_terms.h"
#include "engine/ordering/replies/reply_pawn_threats.h"
#include "engine/ordering/replies/reply_promotion_answers.h"
#include "engine/ordering/replies/reply_promotion_cover.h"
#include "engine/ordering/replies/reply_promotion_square.h"
#include "engine/ordering/replies/reply_hanging_men.h"
#include "engine/ordering/replies/reply_sea_snake_term.h"
#include "engine/ordering/replies/reply_king_centre_terms.h"
#include "engine/ordering/replies/reply_pin_terms.h"
#include "engine/ordering/replies/reply_pin_rating.h"
#include "engine/ordering/replies/reply_promotion_tests.h"
#include "engine/ordering/replies/reply_queen_attack.h"
#include "engine/ordering/replies/reply_winnable_pin.h"
#include "engine/ordering/replies/reply_queen_safety.h"
#include "engine/ordering/replies/reply_scoring_lists.h"
#include "engine/ordering/replies/reply_mate_probe.h"
#include "engine/ordering/replies/reply_material_tests.h"
#include "engine/ordering/replies/reply_saved_checks.h"
#include "engine/ordering/replies/reply_scoring_probes.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/main/best_defence.h"
#include "engine/search/hooks/ffm_candidate_hooks.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/heur_params.h"
#include "engine/search/run/moves_logger.h"
#include "engine/search/node/node_black_men.h"
#include "engine/search/node/node_mobility.h"
#include "engine/search/node/node_safe_moves.h"
#include "engine/search/node/node_scoring.h"
#include "engine/search/node/node_threat.h"
#include "engine/search/node/node_white_men.h"
#include "engine/search/stores/register_access.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/shortcuts/reply_probe_driver.h"
#include "problem/chess_problem.h"

namespace tarnwick {

namespace {

// Below these remaining plies the scorer keeps to its cheap terms (light) or leaves out its
// costlier tests (reduced).
constexpr int kLightPlies = 8;
constexpr int kReducedPlies = 14;
// The register is read for replies of searches of more than this many plies at the root.
constexpr int kRegisterRootPlies = 9;
// Within this many remaining plies the exhaustive pass leaves repetitions to the search.
constexpr int kRepetitionTestPlies = 13;
constexpr std::uint16_t kNoRepetitionBound = 599;

// Below this many remaining plies a reply is rated short: by whether it checks, what it takes and
// whether it promotes, equals in list order. The steps that settle the node (the make-move's
// refusal, the repetition test, the node check, the probes) run as at any depth; only the terms
// are left out, and the node's preparations that only the terms read. Near the leaves the terms
// ordered no better than the short rating (the peer set searched a fifth more nodes with them)
// and took most of the solve's time (seven tenths on a seven-mover of the long problems).
constexpr int kShortRatingPlies = 12;

// Puts back, on every return of a scorer, what it changed on entry: the thread's nesting
// counter and, under the forced-mate restriction, the node's Heur and HeurParams. The
// restriction is undone whatever the words hold by then.
class TScoringScope {
public:
    TScoringScope(TChessboard& node, TSearchStatePlain& td, bool bRestrictToForcedMate) noexcept
        : m_node(node), m_td(td), m_uHeur(node.Heur), m_uParams(node.HeurParams) {
        if (m_td.m_nReplyScoringNesting++ == 0) m_td.m_pOutermostScoredNode = &node;
        if (bRestrictToForcedMate && (node.Heur & SH_FINDFORCEDMATE)) {
            m_bRestricted = true;
            node.Heur = SH_FINDFORCEDMATE;
            node.HeurParams = ComputeHeurParams(node);
        }
    }
    [[nodiscard]] bool Restricted() const noexcept { return m_bRestricted; }
    [[nodiscard]] std::uint32_t EntryHeur() const noexcept { return m_uHeur; }
    [[nodiscard]] std::uint32_t EntryParams() const noexcept { return m_uParams; }
    ~TScoringScope() {
        --m_td.m_nReplyScoringNesting;
        if (m_bRestricted) {
            m_node.Heur = m_uHeur;
            m_node.HeurParams = m_uParams;
        }
    }
    TScoringScope(const TScoringScope&) = delete;
    TScoringScope& operator=(const TScoringScope&) = delete;

private:
    TChessboard& m_node;
    TSearchStatePlain& m_td;
    std::uint32_t m_uHeur, m_uParams;
    bool m_bRestricted = false;
};

// What the repetition test makes of a reply.
enum class ERepetition : std::uint8_t { None, Verdict, First, Flagged };

// The repetition test of the position after a reply. The walk is the search's own
// (FindRepeatedAncestor: reversible moves only, every two plies from four up, equal boards and
// Black castling rights, an ancestor within the root's plies); it is never made while the
// search itself books no repetitions.
[[nodiscard]] ERepetition TestReplyRepetition(const TChessboard& node, const TChessboard& child,
                                              const TSearchStatePlain& td, std::uint16_t& nBound) noexcept {
    if (td.m_bNoRepetitionBooking) return ERepetition::None;
    const int nPlies = node.m_nMoves;
    if (node.m_ucSearchType >= 2 && nPlies <= kRepetitionTestPlies) return ERepetition::None;
    const TChessboard* pA = FindRepeatedAncestor(child, node.m_nRootMoves);
    if (!pA || ((pA->m_nMoves ^ child.m_nMoves) & 1) != 0) return ERepetition::None;
    int d = int(pA->m_nMoves) - int(child.m_nMoves);
    if (td.m_nQuickerMateNesting) {
        d = 65535;
        int nSteps = 0;
        for (const TChessboard* p = &child; p; p = p->m_pParent, ++nSteps)
            if (p->m_nMoves == pA->m_nMoves) {
                d = nSteps;
                break;
            }
    }
    if (node.m_ucSearchType < 2) {
        nBound = pA->m_nMoves;
        return ERepetition::Verdict;
    }
    if ((d > 4 || td.m_nQuickerMateNesting) && nPlies <= 15 && !FindRepeatedAncestor(*pA, node.m_nRootMoves))
        return ERepetition::None;
    if (d > 4) return ERepetition::First;
    nBound = std::min<std::uint16_t>(nBound, pA->m_nMoves);
    return ERepetition::Flagged;
}

// White can take the single checker of the position after a Black reply: the king when the
// checker stands next to it on a square Black does not guard (judged with the king lifted), or
// another White man.
[[nodiscard]] bool CanWhiteTakeChecker(TChessboard& child) noexcept {
    const int s = child.m_cWhiteKingCheck;
    if (s >= 64) return false;
    const int f = FileOf(s), r = RankOf(s);
    std::uint8_t ucEntry = 0;
    if (FindWhiteAttackerNoKing(child, f, r, &ucEntry)) return true;
    if (KingDistance(s, child.WhiteKingSquare()) != 1) return false;
    const int nKing = child.WhiteKingSquare();
    child.m_board[nKing] = EMPTY;
    const bool bGuarded = IsAttackedByBlack(child, f, r);
    child.m_board[nKing] = WHITE_KING;
    return !bGuarded;
}

// A checking reply after which every White move lets Black mate (at once, or with more than 28
// plies left and a cramped White king, in two): White cannot mate after it.
[[nodiscard]] bool CheckingReplyTurnsTheTables(TChessboard& node, TChessboard& child, std::uint8_t ucCaptured) {
    const int nPlies = node.m_nMoves;
    if (nPlies <= 16) return false;
    const int s = child.m_cWhiteKingCheck;
    const bool bDouble = s >= 64;
    const bool bQueenNear = !bDouble && child.m_board[s] == BLACK_QUEEN && KingDistance(s, child.WhiteKingSquare()) <= 2;
    const int nFlights = CountWhiteKingFlightSquares(node);
    if (!bDouble && !bQueenNear && nFlights > 3) return false;
    if (!bDouble && ucCaptured == 0 && CanWhiteTakeChecker(child)) return false;
    if (!ProbeWhiteMovesWithReplies(child)) return true;
    return nPlies > 28 && nFlights <= 2 && !WhiteHasMoveStoppingBlackMateInTwo(child);
}

// Values of one call and of one pass.
struct TScoringContext {
    bool bLight = false, bReduced = false, bSecondPass = false;
    int nWhiteOfficers = 0;
    int nKingReplies = 0;
    int nMostReplyFlights = 0;
    int nReplyFlights = 0;  // of the reply being scored (full scorer, not light)
    int nWhitePromotionPawn = 255;  // the node's first seventh-rank White pawn that promotes safely
    int nNodeFlights = 0;           // of the node, king lifted (full scorer, not light)
    int nEnPrisePiece = 255;        // a Black officer White wins in the node (full, not reduced)
    bool bCheckEscape = false;      // Black escapes by a check already in the node (full, not light)
    bool bRecapture = false;        // an officer beside the Black king hangs in the node (full, not reduced)
    bool bBlackAhead = false;       // traits 0x100, or Black's material at least twice White's less 2
    int nPromotionPawn = 255;       // a Black pawn about to promote (full, not light)
    std::uint16_t nSearchPlies = 0;
    bool bCheckless = false;        // this pass: a reply left White without a safe check
    TLeadingPawn lead;              // White's leading pawn in a pawn ending (traits 0x08)
    TLoneOfficer lone;              // Black's only officer (full, not reduced, no promotion pending)
    int nLastWhitePawn = 255;       // in a wrong-bishop ending (flag word 0x800), and its rating
    int nLastPawnRating = 0;
    int nTrackedDiagonal = 255;     // the escaper White's bishop keeps on the Black king's diagonal
    bool bLoneHeavy = false;        // exhaustive pass: White's one heavy man can be taken now
    // The replies that win White's only officer (full, not reduced).
    int nOfficerThreats = 0;
    TMove aOfficerThreats[kMaxMovesPerNode];
    bool bRepetitionBooking = false;  // the search answers a repetition of the line as a verdict
    bool bGuardedFollowReply = false;  // without the node check the child's guarded squares lag a move
    std::uint32_t uGuardedHeur = 0;    // the node's heuristics, under the forced-mate restriction the saved ones
    TReplyPawnThreats threats;      // Black's running and watched pawns (full, not light)
    int nEdgeRating = -1;           // SH_KEEPKINGWITHINEXTEDGE: the king's steps to the centre (full, not reduced)
    bool bExtendedEdge = false;     // this reply: the extended-edge term spoke (its king terms are skipped)
    // The Black officers White can win in the node (more than 33 plies left).
    std::uint8_t nHanging = 0;
    std::uint8_t aucHangingSquares[16]{}, aucHangingFlags[16]{};
};

// What the line piece on nSq reaches of the White king's field, and with three or more White
// bishops, rooks and queens in the node also of the Black king's field.
[[nodiscard]] int KingFieldLineValue(const TChessboard& node, const TChessboard& b, int nSq) noexcept {
    int v = CountKingFieldSquaresReachedByLinePiece(b, b.WhiteKingSquare(), nSq);
    if (node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens > 2)
        v += CountKingFieldSquaresReachedByLinePiece(b, b.BlackKingSquare(), nSq);
    return v;
}

// Under SH_KEYLINE the rook's reply lands on the problem's key-line file.
[[nodiscard]] bool IsOnKeyLineFile(const TChessboard& node, int nSq) noexcept {
    return (node.Heur & SH_KEYLINE) && node.m_pProblem && node.m_pProblem->m_nKeyLineFile < 8 &&
           FileOf(nSq) == node.m_pProblem->m_nKeyLineFile;
}

// The White bishops, rooks and queens a knight on nSq would attack.
[[nodiscard]] int CountKnightForkedWhitePieces(const TChessboard& b, int nSq) noexcept {
    std::uint64_t uSeen = 0;  // the jump table repeats offsets near the edge
    int n = 0;
    for (const std::int8_t nOff : KnightJumpTable(nSq)) {
        const int j = nSq + nOff;
        if ((uSeen >> j) & 1u) continue;
        uSeen |= std::uint64_t(1) << j;
        const std::uint8_t c = b.m_board[j];
        n += c == WHITE_BISHOP || c == WHITE_ROOK || c == WHITE_QUEEN;
    }
    return n;
}

// nSq shares a diagonal with the Black king (its own square counts).
[[nodiscard]] bool IsOnBlackKingDiagonal(const TChessboard& b, int nSq) noexcept {
    return std::abs(FileOf(nSq) - int(b.m_cBlackKingFile)) == std::abs(RankOf(nSq) - int(b.m_cBlackKingRank));
}

// Edge distance of a file or rank: 0 on the edge, 3 in the middle.
[[nodiscard]] constexpr int EdgeDistance(int n) noexcept { return n < 4 ? n : 7 - n; }

// The edge heuristics on a king reply: with SH_KEEPKINGONTHEEDGE a step off the edge, with
// SH_KEEPKINGWITHINEXTEDGE alone a step farther from the edge, goes back (a negative change of
// the fine score, or of the light scorer's base).
[[nodiscard]] int EdgeHeuristicKingTerm(const TChessboard& node, const TChessboard& child, int nFrom, int nTo) noexcept {
    if (!(node.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE))) return 0;
    const int a = EdgeDistance(FileOf(nFrom)), b = EdgeDistance(RankOf(nFrom));
    const int c = EdgeDistance(FileOf(nTo)), d = EdgeDistance(RankOf(nTo));
    if (!(node.Heur & SH_KEEPKINGONTHEEDGE)) return std::min(a, b) < std::min(c, d) ? -(a + b + 2) : 0;
    return child.BlackKingEdgeDistance() != 0 ? -(a + b + 4) : 0;
}

// A bishop's line terms (a change of the primary score or the light scorer's value): with traits
// 0x10 a capture, or a quiet move bringing a White man onto the bishop's diagonals, comes first;
// the bishop that takes the two squares of a cornered White knight comes first, one that leaves
// them goes back.
[[nodiscard]] int BishopLineTerms(const TChessboard& node, const TChessboard& child, int nFrom, int nTo,
                                  std::uint8_t ucCaptured) noexcept {
    int n = 0;
    if (node.m_shPositionTraits & 0x10) {
        if (ucCaptured != 0) {
            n -= 2;
        } else if (const std::uint8_t w = FindWhiteManOnDiagonalsXray(child, nTo);
                   w != 255 && FindWhiteManOnDiagonalsXray(node, nFrom) == 255) {
            n -= 1;
            if (node.m_board[w] == WHITE_PAWN && w + 8 < 64 && node.m_board[w + 8] != EMPTY) n -= 2;
        }
    }
    struct TCorner {
        int nKnight, nSquareA, nSquareB;
    };
    constexpr TCorner kCorners[4] = {{0, 3, 24}, {7, 4, 31}, {56, 32, 59}, {63, 39, 60}};
    for (const TCorner& c : kCorners) {
        if (node.m_board[c.nKnight] != WHITE_KNIGHT) continue;
        if (nTo == c.nSquareA || nTo == c.nSquareB) n -= 2;
        if (nFrom == c.nSquareA || nFrom == c.nSquareB) n += 2;
    }
    return n;
}

// A pawn stepping away from beside its king onto a square farther from it, leaving its old
// square safe from White: a flight opens.
[[nodiscard]] bool PawnFreesKingSquare(const TChessboard& node, const TChessboard& child, int nFrom, int nTo) noexcept {
    const int nKing = node.BlackKingSquare();
    return KingDistance(nFrom, nKing) == 1 && KingDistance(nTo, nKing) > 1 &&
           !IsAttackedByWhite(child, FileOf(nFrom), RankOf(nFrom));
}

// What that flight is worth: 1, or 2 when the king had no flight before.
[[nodiscard]] int PawnFreedSquareWeight(TChessboard& node) noexcept {
    const int nKing = node.BlackKingSquare();
    return BlackKingHasFlightSquare(node, FileOf(nKing), RankOf(nKing)) ? 1 : 2;
}

// A pawn landing on the long diagonal a1-h8 while the traits mark it (1, else 0).
[[nodiscard]] int PawnOnLongDiagonalTerm(const TChessboard& node, int nTo) noexcept {
    return (node.m_shPositionTraits & 0x200) && FileOf(nTo) == RankOf(nTo) ? 1 : 0;
}

// After a White king move with three or more officers on each side a pawn reply goes back (1).
[[nodiscard]] int AfterWhiteKingMoveTerm(const TChessboard& node, int nWhiteOfficers) noexcept {
    return node.m_lastMove.m_to < 64 && node.m_board[node.m_lastMove.m_to] == WHITE_KING && nWhiteOfficers > 2 &&
                   node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights > 2
               ? 1
               : 0;
}

// The terms of the active special heuristics (Heur not 0): keeping every man near a surrounded
// king, the shuttling piece of the sea-snake pattern, and the pawn moves a sweeping White rook
// feeds on. They only move replies up or down the order.
void ScoreHeuristicReplyTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                              std::uint8_t ucCaptured, int& nPrimary, int& nFine) noexcept {
    if (node.Heur == 0) return;
    const int nTo = reply.m_to & 63, nFrom = reply.m_from & 63;
    if ((node.Heur & SH_DONTLOSEANYFIGURES) && (node.Heur & SH_ASSERTBLACKKINGSURROUNDED)) {
        if (ucMover == BLACK_KING) {
            const int nBefore = LiftedBlackKingFlights(node), nAfter = LiftedBlackKingFlights(child);
            if (nAfter > nBefore)
                nFine -= 2;
            else if (nAfter == nBefore)
                nFine -= 1;
        } else {
            if (BlackManAttacksWhitePiece(child, nTo)) nFine -= 2;
            if (BlackManCanCaptureWhiteMan(child, nTo)) nFine -= 2;
        }
        if (ucCaptured != 0 && KingDistance(nTo, child.BlackKingSquare()) <= 2) nPrimary -= 2;
    }
    if ((node.Heur & SH_SEASNAKE) && node.m_pSearchData) {
        const TSeaSnakeState& snake = ThreadState(node).m_SeaSnake;
        if (child.IsWhiteInCheck()) nPrimary -= 12;
        const auto IsSnakeSquare = [&](int s) { return s == snake.m_FirstSquare || s == snake.m_SecondSquare; };
        if (snake.m_TargetSquare < 64 && node.m_board[snake.m_TargetSquare] != WHITE_KING && IsSnakeSquare(nFrom) &&
            IsSnakeSquare(nTo))
            nPrimary -= 10;
        nPrimary += SeaSnakeIslandStepTerm(node, child, nFrom, nTo);
        if (ucCaptured == FIG_BISHOP || ucCaptured == FIG_ROOK || ucCaptured == FIG_QUEEN || ucCaptured == FIG_KNIGHT)
            nPrimary -= 20;
    }
    if (node.Heur & SH_SWEEPINGWHITEROOK) {
        if (ucMover == BLACK_PAWN) {
            if (child.IsWhiteInCheck() || ucCaptured != 0) return;
            if (nFrom - nTo == 16) {
                nPrimary += 7;
            } else if (RankOf(nTo) > 0) {
                nPrimary += 5;
            } else {
                std::uint8_t aList[kAttackerListCapacity];
                const int n = ListWhiteAttackersNoKing(child, FileOf(nTo), 0, aList);
                bool bRook = false;
                for (int i = 0; i < n; ++i) bRook = bRook || child.m_board[aList[i] & 63] == WHITE_ROOK;
                std::uint8_t ucEntry = 0;
                if (bRook && !FindBlackAttackerNoKingPinMarked(child, FileOf(nTo), RankOf(nTo), &ucEntry))
                    nPrimary += 5;
                else
                    nPrimary -= reply.PromotionKind() == FIG_QUEEN ? 2 : 1;
            }
        } else if (ucMover != BLACK_KING) {
            // A man moving onto the king's rank or file with nothing between them.
            const int nKing = node.BlackKingSquare();
            const int df = FileOf(nKing) - FileOf(nTo), dr = RankOf(nKing) - RankOf(nTo);
            if ((df == 0) != (dr == 0)) {
                const int nStep = df == 0 ? (dr > 0 ? 8 : -8) : (df > 0 ? 1 : -1);
                bool bFree = true;
                for (int s = nTo + nStep; s != nKing && bFree; s += nStep) bFree = node.m_board[s] == EMPTY;
                if (bFree) nPrimary += 3;
            }
        }
    }
}

// The small value of the Black officer the White man on nTo was about to win (by the node), when
// the reply from nFrom took that man and the officer is not lost in the child; 0 otherwise.
[[nodiscard]] int SavedOfficerByCaptureTerm(TChessboard& node, TChessboard& child, int nFrom, int nTo) noexcept {
    const bool bForcedMate = (node.Heur & SH_FINDFORCEDMATE) != 0;
    if (bForcedMate) {
        if (!node.m_pSearchData) return 0;
        const TSearchStatePlain& td = ThreadState(node);
        if (td.m_ucFFMDepth != 0 || td.m_bFFMCustom != 0 || (td.m_bFFMFlag == 0 && td.FFMPassLevel < 5)) return 0;
    }
    const std::uint8_t c = RateWhiteManCaptures(node, nTo);
    if (c >= 64 || c == nFrom) return 0;
    const std::uint8_t ucMan = node.m_board[c];
    if (ucMan != BLACK_QUEEN && ucMan != BLACK_ROOK && ucMan != BLACK_BISHOP && ucMan != BLACK_KNIGHT) return 0;
    if (bForcedMate) {
        const TSearchStatePlain& td = ThreadState(node);
        if (td.FFMPassLevel <= 4 && !(td.m_bFFMFlag != 0 && KingDistance(c, node.BlackKingSquare()) <= 3)) return 0;
    }
    if (IsBlackManEnPrise(child, c)) return 0;
    return ReplySmallValue(node, std::uint8_t(ucMan & FIG_KIND_MASK));
}

// The score terms of one reply that reached the scoring. They read the node (before the reply)
// and the child (after it) and change the primary and fine accumulators.
void ScoreReplyTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                     std::uint8_t ucCaptured, TScoringContext& ctx, int& nPrimary, int& nFine) noexcept {
    const int nTo = reply.m_to, nFrom = reply.m_from;
    // A man closing in on a White king hemmed in on the edge.
    nFine += CorneredWhiteKingTerm(child, nTo & 63, ctx.bReduced);
    // A check: first among the replies, more so when White's king cannot take the checker.
    if (child.IsWhiteInCheck())
        ScoreCheckingReplyTerms(node, child, reply, ucMover, ucCaptured,
                                {ctx.bSecondPass, ctx.bLight, ctx.nWhiteOfficers, ctx.bBlackAhead, ctx.bReduced}, nPrimary, nFine);
    // A Black pawn about to promote.
    if (ctx.nPromotionPawn != 255)
        ScorePendingPromotionTerms(node, child, reply,
                                   {ctx.nPromotionPawn, ctx.bReduced, ctx.nNodeFlights, ctx.nSearchPlies}, nPrimary,
                                   ctx.bCheckless);
    // A quiet reply that leaves Black, strong in mobile material, a check White cannot meet
    // comes first (only where the node itself had no such check).
    if (!child.IsWhiteInCheck() && !ctx.bLight && !ctx.bCheckEscape) {
        int m = CountMobileBlackMaterial(child);
        if (m - node.m_nBlackPawns >= 11 && ctx.nReplyFlights > 2) m += ctx.nReplyFlights;
        if (WhiteMaterial(child) < m && ctx.nReplyFlights != 0 && ReplyHasBlackEscapeByCheck(child)) nFine -= 1;
    }
    // A lone Black queen White cannot simply take but can win by a check: with a roomy king the
    // reply comes a little later.
    if (!child.IsWhiteInCheck() && !ctx.bLight && !ctx.bReduced && child.m_nBlackQueens == 1 &&
        ctx.nReplyFlights >= 3) {
        int q = 0;
        while (q < 64 && child.m_board[q] != BLACK_QUEEN) ++q;
        if (q < 64 && !IsBlackManEnPrise(child, q) && ProbeWhiteMovesAgainstPiece(child, q)) nFine += 1;
    }
    // A line piece pinning a White man against the White king.
    ScorePinTerms(node, child, nFrom, nTo, ctx.bBlackAhead, true, ctx.bLight, nPrimary, nFine);
    // A man on the first rank stepping from under its own pawn frees that pawn's promotion, more
    // so when White has no solid answer to it.
    if (RankOf(nFrom) == 0 && node.m_board[nFrom + 8] == BLACK_PAWN &&
        !(RankOf(nTo) == 0 && nTo != nFrom && node.m_board[nTo + 8] == BLACK_PAWN)) {
        nFine -= 7;
        if (!ctx.bReduced) {
            const std::uint8_t ucThreat = RateBlackPromotionThreat(child, FileOf(nFrom), 1);
            if (ucThreat == 0 || ucThreat == 255) nFine -= 1;
        }
    }
    nPrimary += RateGuardedFigureReply(node, child, reply, ucCaptured, ctx.uGuardedHeur, ctx.bGuardedFollowReply);
    nPrimary += KingApproachGuardedFigureTerm(node, child, ctx.uGuardedHeur, ctx.bReduced);
    nFine += KeySquareGuardedFigureTerm(node, reply, ctx.uGuardedHeur, ctx.bReduced);
    ScoreHeuristicReplyTerms(node, child, reply, ucMover, ucCaptured, nPrimary, nFine);
    nPrimary += RateExtendedEdgeReply(node, child, reply, ucMover, ctx.nEdgeRating, ctx.bExtendedEdge);
    // The man kept on the Black king's diagonal: its replies come first, a capture by it and a
    // step off the diagonal far more so.
    if (nFrom == ctx.nTrackedDiagonal) {
        if (ucCaptured != 0) nPrimary -= ReplySmallValue(node, ucCaptured);
        if (!IsOnBlackKingDiagonal(child, nTo)) nPrimary -= 20;
    }
    if (ucCaptured != 0) {
        // The value of the man taken.
        const int v = ReplySmallValue(node, ucCaptured);
        nPrimary -= v;
        // The man taken was about to win a Black officer that is safe now: more so. In the
        // forced-mate passes only from level 5 on, or near the king in the flagged passes.
        if (!ctx.bLight) nPrimary -= SavedOfficerByCaptureTerm(node, child, nFrom & 63, nTo & 63);
        // A White pawn taken on the seventh rank that would have promoted.
        if (ucCaptured == FIG_PAWN && RankOf(nTo) == 6 && PassesWhitePromotionTest(node, nTo)) {
            if (child.m_nWhiteQueens + child.m_nWhiteRooks == 0)
                nFine -= 10;
            else if (node.m_nWhiteQueens == 0)
                nFine -= 6;
        }
        if (ucCaptured == FIG_PAWN) {
            ScoreWhitePawnCaptureTerms(node, child, reply, ucMover, ctx.bLight, nPrimary, nFine);
            if (!ctx.bLight && RankOf(nTo & 63) != 6)
                nPrimary += SixthRankPawnCaptureTerm(node, nTo & 63, ctx.nNodeFlights, ctx.nReplyFlights);
        }
        const int nHeavy = node.m_nWhiteQueens + node.m_nWhiteRooks;
        // In the forced-mate passes, taking White's queen (or its only heavy man, a rook) settles
        // much unless a White pawn promotes at once.
        bool bMaterialTerms = v >= 3;
        if (v >= 3 && (node.Heur & SH_FINDFORCEDMATE)) {
            if (ucCaptured == FIG_QUEEN) {
                if (!HasWhitePromotionWithCheck(child)) {
                    nPrimary -= 11;
                    bMaterialTerms = false;
                }
            } else if (ucCaptured == FIG_ROOK && nHeavy == 1 && !HasWhitePromotionPawn(child)) {
                nPrimary -= node.m_nWhitePawns != 0 || node.m_nWhiteBishops + node.m_nWhiteKnights > 1 ? 7 : 11;
                bMaterialTerms = false;
            }
        }
        if (bMaterialTerms) {
            if (nHeavy == 1) {
                nFine -= (node.Heur & SH_FINDFORCEDMATE) ? 6 : 2;
                if (node.m_nWhitePawns == 0 && nHeavy >= node.m_nWhiteBishops + node.m_nWhiteKnights) nPrimary -= 11;
            } else if (node.m_nBlackQueens + node.m_nBlackRooks > 0) {
                nFine -= 2;
                // Black stays ahead even after White's best immediate gain.
                if (WhiteMaterial(child) < BlackMaterial(child) - GetWhiteImmediateGain(child)) {
                    nPrimary -= 2;
                    // More so when a Black pawn on the second rank gets through.
                    if (!ctx.bLight && CanBlackPawnPromote(child)) nPrimary -= 1;
                }
            }
        }
    }
    // A capture on the edge king's side that White cannot answer on the square.
    if (ucCaptured != 0 && !ctx.bReduced && (node.m_shPositionTraits & 0x02) && node.BlackKingEdgeDistance() == 0 &&
        child.BlackKingEdgeDistance() == 0 &&
        (child.m_nWhiteQueens + child.m_nWhiteRooks == 0 || ReplySmallValue(node, ucCaptured) >= 3) &&
        ctx.nReplyFlights > 2 && !CanWhiteCaptureOn(child, FileOf(nTo), RankOf(nTo)))
        nPrimary -= 3;
    // A man stepping next to its own king without taking hems the king in.
    if (ucMover != BLACK_KING && ucCaptured == 0 && KingDistance(nTo, node.BlackKingSquare()) == 1 &&
        KingDistance(nFrom, node.BlackKingSquare()) > 1 &&
        (ctx.bReduced || BlackMaterial(child) < WhiteMaterial(child) || ctx.nReplyFlights < 2))
        nFine += 1;
    // A promotion: first, unless the new man is lost at once.
    if (const std::uint8_t ucKind = reply.PromotionKind(); ucKind != 0) {
        const int nFine0 = nFine;
        nFine -= 2;
        if (!ctx.bReduced && IsAttackedByWhite(child, FileOf(nTo), RankOf(nTo)) &&
            !IsAttackedByBlack(child, FileOf(nTo), RankOf(nTo))) {
            // The new man falls: an en-prise pawn lost nothing by promoting.
            std::uint8_t ucEntry = 0;
            if (!FindWhiteAttackerNoKing(node, FileOf(nFrom), RankOf(nFrom), &ucEntry)) nFine = nFine0;
            if (ucKind == FIG_QUEEN) nFine -= 1;
            return;
        }
        if (ucKind == FIG_QUEEN) {
            nPrimary -= 4;
            if ((node.m_shPositionTraits & 0x02) || ctx.nWhiteOfficers <= 1) nPrimary -= 2;
            if (node.m_nMoves > 18) nFine -= 2;
            if (node.Heur & SH_SAVEQUEENROOK) nPrimary -= 7;
        } else {
            nPrimary -= ReplySmallValue(child, ucKind);
        }
        if (child.IsWhiteInCheck() && node.m_nMoves > 12) nFine -= 2;
    }
}

[[nodiscard]] int MenBesidesKings(const TChessboard& b) noexcept {
    return b.m_nWhiteQueens + b.m_nBlackQueens + b.m_nWhiteRooks + b.m_nBlackRooks + b.m_nWhiteBishops +
           b.m_nBlackBishops + b.m_nWhiteKnights + b.m_nBlackKnights + b.m_nWhitePawns + b.m_nBlackPawns;
}

// The weight of where the Black king stands, read with the node's traits: on the edge (8 in a
// corner, 4 elsewhere; 20 and 12 with the edge-king traits 0x02, 3 and 1 with traits 0x08), off it
// 1 minus its edge distance.
[[nodiscard]] int KingEdgeWeight(const TChessboard& b, std::uint16_t usTraits) noexcept {
    const int e = b.BlackKingEdgeDistance();
    if (e > 0) return 1 - e;
    const int k = b.BlackKingSquare();
    const bool bCorner = (FileOf(k) == 0 || FileOf(k) == 7) && (RankOf(k) == 0 || RankOf(k) == 7);
    if (usTraits & 0x08) return bCorner ? 3 : 1;
    if (usTraits & 0x02) return bCorner ? 20 : 12;
    return bCorner ? 8 : 4;
}

// The lone-pawn race (traits 0x400, one White pawn, no White queen or rook): the first White
// pawn's square, else -1.
[[nodiscard]] int LoneWhitePawnSquare(const TChessboard& node) noexcept {
    if (!(node.m_shPositionTraits & 0x400) || node.m_nWhitePawns != 1 || node.m_nWhiteQueens + node.m_nWhiteRooks != 0)
        return -1;
    for (int s = 8; s < 56; ++s)
        if (node.m_board[s] == WHITE_PAWN) return s;
    return -1;
}

// How far a king square is from the square in front of the lone pawn: king distance plus the
// file and rank differences.
[[nodiscard]] int LonePawnDistance(int nSq, int nFront) noexcept {
    return KingDistance(nSq, nFront) + std::abs(FileOf(nSq) - FileOf(nFront)) + std::abs(RankOf(nSq) - RankOf(nFront));
}

// The change of a king reply's score by where the king goes (t of the corner measure): away from
// the edge and the corner first. nCaptureValue: the weight of a man the king took.
[[nodiscard]] int KingCornerMeasure(const TChessboard& node, const TChessboard& child, int nCaptureValue,
                                    int& nPrimary) noexcept {
    const std::uint16_t t = node.m_shPositionTraits;
    int f = KingEdgeWeight(child, t) - KingEdgeWeight(node, t);
    if (!(t & 0x08) && (t & 0x02)) {
        if (f == 0) {
            if (child.BlackKingEdgeDistance() == 0 && node.m_nWhiteQueens + node.m_nWhiteRooks < 2) nPrimary -= 2;
        } else {
            const int q = f / 4;
            f += 8 * ((q > 0) - (q < 0));
            if (f > 0 && nCaptureValue >= 2) f = 0;
        }
    }
    return f;
}

// The terms of a king reply: the edge heuristics keep the king where it stands, a surrounded king
// that gains flights comes first, and in the exhaustive pass a king gaining flights moves up.
void ScoreKingReplyTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucCaptured,
                         const TScoringContext& ctx, int& nPrimary, int& nFine) noexcept {
    const int nFrom = reply.m_from & 63, nTo = reply.m_to & 63;
    // The extended-edge term has weighed this king move already.
    if (ctx.bExtendedEdge) return;
    // Toward (or away from) the corner in front of White's last pawn in a wrong-bishop ending.
    nPrimary += LastWhitePawnKingTerm(child, ctx.nLastWhitePawn, ctx.nLastPawnRating);
    nFine += EdgeHeuristicKingTerm(node, child, nFrom, nTo);
    if ((node.Heur & SH_ASSERTBLACKKINGSURROUNDED) && !ctx.bLight &&
        (ctx.nReplyFlights >= ctx.nNodeFlights || (ucCaptured == 0 && !child.IsWhiteInCheck())))
        nFine += 2 * (ctx.nNodeFlights - ctx.nReplyFlights);
    if (const int nPawn = LoneWhitePawnSquare(node); nPawn >= 0) {
        // The race against a lone pawn: toward the square in front of it, or taking it.
        if (nTo == nPawn)
            nPrimary -= node.m_nWhiteBishops + node.m_nWhiteKnights < 2 ? 3 : 1;
        else
            nFine += LonePawnDistance(nTo, nPawn + 8) - LonePawnDistance(nFrom, nPawn + 8);
    } else {
        // While a pawn runs, a king keeping flights near the fight is not rated by the edge.
        const bool bRaceFirst = !(node.m_shPositionTraits & 0x08) &&
                                PawnThreatsCancelKingEdgeTerm(child, ctx.threats, ctx.nReplyFlights);
        const int f =
            bRaceFirst ? 0 : KingCornerMeasure(node, child, ucCaptured ? ReplySmallValue(node, ucCaptured) : 0, nPrimary);
        const bool bOnEdge = FileOf(nTo) == 0 || FileOf(nTo) == 7 || nTo < 9 || nTo > 54;
        int nEdgeTerm = 0;
        if (!(node.Heur & SH_ASSERTBLACKKINGSURROUNDED) || f < 0 || bOnEdge) {
            nFine += f;
            nEdgeTerm = f;
        }
        // Officers the king leaves behind outnumbered go back (not after a capture worth more than
        // a pawn, nor where White's heavy men already hem in a king with few flights).
        const bool bHemmed = ctx.nNodeFlights < 2 &&
                             (node.m_nWhiteQueens != 0 ||
                              (node.m_nWhiteRooks != 0 && node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights >= 2));
        const bool bNeighbourTerms = !(node.Heur & SH_FINDFORCEDMATE) && !ctx.bLight && !bHemmed;
        if (bNeighbourTerms)
            ScoreKingNeighbourTerms(node, child, reply, ucCaptured, ctx.bReduced, ctx.threats, nPrimary, nFine, nEdgeTerm);
        if (bNeighbourTerms && (ucCaptured == 0 || ReplySmallValue(node, ucCaptured) <= 1))
            ScoreKingLeavesOfficersTerms(node, child, nFrom, nTo, nPrimary);
        // The king's walk toward Black's own running pawns, where Black has the material to
        // make them count and not so much that the pawns no longer matter.
        if (bNeighbourTerms && !ctx.bReduced && ctx.threats.m_bBlackHoldsMaterial &&
            !(BlackOfficers(node) > 2 && node.m_nBlackQueens + node.m_nBlackRooks != 0 &&
              CountMobileBlackMaterial(node) - node.m_nBlackPawns > 10))
            ScoreKingPawnDistanceTerms(node, child, ctx.threats, nPrimary, nFine);
    }
    if (ctx.bReduced) return;
    if (node.Heur & SH_SAVEQUEENROOK) {
        if (!HasSafeWhiteCheck(child)) {
            if (child.m_nBlackQueens == 0)
                nFine -= 3;
            else
                nPrimary -= 2;
        }
    }
    if (node.Heur & SH_FINDFORCEDMATE)
        nPrimary += ForcedMateKingReplyTerm(node, child, ctx.nReplyFlights, ctx.nNodeFlights, ctx.nPromotionPawn != 255);
    // A roomy king move after which an officer beside the king hangs to a lone attacker (none
    // did in the node) comes a little earlier.
    if (ctx.nNodeFlights > 2 && ctx.nReplyFlights > 2 && !ctx.bRecapture && TestBlackRecaptures(child)) nFine -= 1;
    if (node.m_ucSearchType == 2) nFine += (ctx.nReplyFlights - ctx.nNodeFlights) / -2;
}

// The terms of a reply by another man: a pawn stepping away from its king, a bishop hanging or
// shutting in a cornered knight, a knight toward the centre, a rook's and a queen's gain in reach.
void ScoreManReplyTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                        std::uint8_t ucCaptured, const TScoringContext& ctx, int& nPrimary, int& nFine) noexcept {
    const int nFrom = reply.m_from & 63, nTo = reply.m_to & 63;
    const int nBlackKing = node.BlackKingSquare();
    if (ucMover == BLACK_PAWN) {
        if (reply.PromotionKind() == 0)
            ScorePawnAdvanceTerms(node, child, reply, ctx.bReduced, ctx.threats, nPrimary, nFine);
        if (PawnFreesKingSquare(node, child, nFrom, nTo)) {
            if (!ctx.bLight && WhiteMaterial(child) < BlackMaterial(child) && ctx.nNodeFlights > 2)
                nFine -= 1;
            else
                nPrimary -= PawnFreedSquareWeight(node);
        }
        // A double step ends every repetition of the line: while repetitions are answered as
        // verdicts (heuristic passes) and no pawn runs, it goes a little later.
        if (nFrom - nTo == 16 && !ctx.threats.m_bFlag && node.m_ucSearchType < 2 && ctx.bRepetitionBooking) nFine += 2;
        nPrimary -= PawnOnLongDiagonalTerm(node, nTo);
        nFine += AfterWhiteKingMoveTerm(node, ctx.nWhiteOfficers);
        return;
    }
    const std::uint8_t ucMan = child.m_board[nTo];
    const bool bWhiteAttacksTo = IsAttackedByWhite(child, FileOf(nTo), RankOf(nTo));
    if (ucMan == BLACK_BISHOP) {
        // An unprotected bishop is left for last.
        if (!(node.m_shPositionTraits & 0x02) && !ctx.bLight && !GivesDiscoveredCheck(child, nTo) && bWhiteAttacksTo &&
            !IsAttackedByBlack(child, FileOf(nTo), RankOf(nTo)))
            nPrimary += 2;
        nPrimary += BishopLineTerms(node, child, nFrom, nTo, ucCaptured);
        // Behind in material, a bishop that closes in on the kings' fields comes first.
        if (!ctx.bReduced && WhiteMaterial(node) < BlackMaterial(node))
            nFine += (KingFieldLineValue(node, child, nTo) - KingFieldLineValue(node, node, nFrom)) / -2;
        return;
    }
    if (ucMan == BLACK_KNIGHT) {
        constexpr int kCentre[8] = {3, 2, 1, 0, 0, 1, 2, 3};
        const bool bPieceTaken = ucCaptured != 0 && ucCaptured != FIG_PAWN;
        if (!bPieceTaken && !child.IsWhiteInCheck() && !IsBlackManEnPrise(node, nFrom)) {
            nFine += std::max(kCentre[RankOf(nTo)], kCentre[FileOf(nTo)]) -
                     std::max(kCentre[RankOf(nFrom)], kCentre[FileOf(nFrom)]);
            if (node.m_shPositionTraits & 0x02)
                nFine -= (KingDistance(nFrom, nBlackKing) - KingDistance(nTo, nBlackKing)) / 2;
            // A knight left en prise where White takes it with check goes a little later.
            if (!ctx.bReduced && IsQuietMoveEnPrise(child) && CanWhiteCaptureOnSquareWithCheck(child, nTo)) nFine += 1;
        }
        // A fork of White's officers where White has few of them.
        if (ctx.nWhiteOfficers <= 2 && BlackOfficers(node) > 1) nFine -= CountKnightForkedWhitePieces(child, nTo);
        // A knight White wins where it lands goes later, except while Black is ahead and White's
        // win of it is sure (the king takes it, or a capture with check Black cannot answer).
        if (!ctx.bReduced && ctx.nNodeFlights >= 3 && IsLastMovedManHanging(child) &&
            !(BlackMaterial(child) >= WhiteMaterial(child) && CanWhiteWinOnSquare(child, nTo)))
            nFine += int(IsQuietMoveEnPrise(child)) + 1;
        return;
    }
    // A queen White attacks where she is lost goes back; one that stays is rated by her reach.
    if (ucMan == BLACK_QUEEN) {
        if (bWhiteAttacksTo && !ctx.bLight && ScoreQueenLossTerms(node, child, nTo, ucCaptured, nPrimary, nFine)) return;
        if (ucCaptured == 0) {
            const int a = CountDiagonalReach(node, nFrom) + CountRookLineReach(node, nFrom);
            const int b = CountDiagonalReach(child, nTo) + CountRookLineReach(child, nTo);
            const int d = a < 4 ? (b - a) / 4 : (b - a) / 6;
            if (d != 0) {
                if (b < 11 || a < 11)
                    nPrimary -= d;
                else
                    nFine -= d;
            } else if (2 * a < b && a < 5) {
                nPrimary -= 1;
            }
            nFine += KingFieldLineValue(node, node, nFrom) - KingFieldLineValue(node, child, nTo);
        }
        return;
    }
    // A rook White wins where it lands goes back by what it costs; one that stays is rated by its
    // reach (the light scorer does not weigh the attack).
    if (ucMan == BLACK_ROOK) {
        if (!ctx.bLight && !GivesDiscoveredCheck(child, nTo) &&
            ScoreRookSafetyTerms(node, child, reply, ucCaptured, ctx.bReduced, ctx.nPromotionPawn, nPrimary, nFine))
            return;
        if (node.m_shPositionTraits & 0x02) {
            const int d = std::min(KingDistance(nTo, nBlackKing), 3) - std::min(KingDistance(nFrom, nBlackKing), 3);
            nPrimary += (d > 0) - (d < 0);
            return;
        }
        if (IsOnKeyLineFile(node, nTo)) {
            nPrimary -= 3;
            return;
        }
        const int nWhiteKing = node.WhiteKingSquare();
        const auto SharesLine = [&](int s) { return FileOf(s) == FileOf(nWhiteKing) || RankOf(s) == RankOf(nWhiteKing); };
        nFine -= (CountRookLineReach(child, nTo) - CountRookLineReach(node, nFrom)) / 4;
        nFine += int(SharesLine(nFrom)) - int(SharesLine(nTo)) - 1 + int(!AttacksUndefendedWhitePieceAlongRank(child, nTo));
        if (node.m_nBlackQueens != 0)
            nFine += KingFieldLineValue(node, node, nFrom) - KingFieldLineValue(node, child, nTo);
        return;
    }
}

// An officer's reply and the officers White wins: an en-prise officer that steps to safety
// without uncovering another piece comes first by its value; a reply that rescues another en-prise
// officer (by defending it) too.
void ScoreEnPriseOfficerTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                              const TScoringContext& ctx, int& nPrimary, int& nFine) noexcept {
    if (ucMover != BLACK_BISHOP && ucMover != BLACK_ROOK && ucMover != BLACK_QUEEN && ucMover != BLACK_KNIGHT) return;
    const int nFrom = reply.m_from & 63, nTo = reply.m_to & 63;
    const bool bWasEnPrise = IsBlackManEnPrise(node, nFrom);
    if (child.IsWhiteInCheck() && child.m_cWhiteKingCheck != nTo) return;  // a discovered check
    const int a = ctx.nEnPrisePiece;
    bool bEscape;
    if (a == 255 || a == nFrom) {
        if (!bWasEnPrise) return;
        bEscape = true;
    } else {
        bEscape = bWasEnPrise && PieceValueTable[ucMover & FIG_KIND_MASK] >= PieceValueTable[node.m_board[a] & FIG_KIND_MASK];
    }
    if (bEscape) {
        if (ctx.bSecondPass || (node.Heur & SH_ASSERTBLACKKINGSURROUNDED)) return;
        if (!IsBlackManEnPrise(child, nTo) && FindBlackPieceExposedByLastMove(child) == 255)
            nFine -= ReplySmallValue(child, ucMover);
        return;
    }
    // Another officer, en prise in the node: saved when White no longer wins it.
    if (child.m_board[a] == EMPTY || IsBlackManEnPrise(child, a)) return;
    std::uint8_t ucEntry = 0;
    const int d = !IsSquareAttackedByWhitePawn(child, FileOf(a), RankOf(a)) &&
                          FindBlackAttackerNoKing(child, FileOf(a), RankOf(a), &ucEntry)
                      ? 1
                      : 0;
    const int nChange = d - ReplySmallValue(child, child.m_board[a]);
    if (node.Heur & SH_ASSERTBLACKKINGSURROUNDED)
        nPrimary += nChange;
    else
        nFine += nChange;
}

// After a reply, the promotion square of the node's promoting pawn on nPawn is held by exactly one
// Black man (other than the king, with the pawn's square emptied) that White can take with check:
// the promotion still threatens.
[[nodiscard]] bool IsPromotionGuardRemovable(TChessboard& child, int nPawn) noexcept {
    const int nTarget = nPawn + 8;
    if (nTarget >= 64) return false;
    const std::uint8_t ucPawn = child.m_board[nPawn];
    child.m_board[nPawn] = EMPTY;
    std::uint8_t aList[kAttackerListCapacity];
    const bool bKingBeside = KingDistance(nTarget, child.WhiteKingSquare()) == 1;
    const int n = bKingBeside ? ListBlackAttackersNoKingXray(child, FileOf(nTarget), RankOf(nTarget), aList)
                              : ListBlackAttackersNoKing(child, FileOf(nTarget), RankOf(nTarget), aList);
    child.m_board[nPawn] = ucPawn;
    if (n != 1) return false;
    return CanWhiteCaptureOnSquareWithCheck(child, aList[0] & 63);
}

// A reply that checks from a square where it hangs and White takes it with check: once the check
// is gone a seventh-rank pawn may promote. A pawn near a Black king standing high (its promotion
// square not covered by another White man) still counts only by taking the checker on the eighth
// rank; any other pawn by the promotion test as if White were not in check.
[[nodiscard]] bool PromotesOnceTheCheckerIsTaken(TChessboard& child, int nTo) noexcept {
    if (child.m_cWhiteKingCheck != nTo || child.m_nWhitePawns == 0) return false;
    if (!IsQuietMoveEnPrise(child) || !CanWhiteCaptureOnSquareWithCheck(child, nTo)) return false;
    const int nKing = child.BlackKingSquare();
    for (int s = 48; s < 56; ++s) {
        if (child.m_board[s] != WHITE_PAWN) continue;
        bool bNearKing = std::abs(FileOf(s) - FileOf(nKing)) <= 2 && RankOf(nKing) > 4;
        if (bNearKing) {
            child.m_board[s] = EMPTY;
            bNearKing = !IsAttackedByWhite(child, FileOf(s), 7);
            child.m_board[s] = WHITE_PAWN;
        }
        if (PassesWhitePromotionTest(child, s, bNearKing)) return true;
    }
    return false;
}

void ScorePromotionStoppedTerm(TChessboard& node, TChessboard& child, const TScoringContext& ctx, int& nPrimary,
                               int& nFine) noexcept;
void ScoreEdgeGuardAndDefenceTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                                   std::uint8_t ucCaptured, const TScoringContext& ctx, int& nPrimary,
                                   int& nFine) noexcept;

// The closing terms of the full scorer, after every other term of a reply: in the forced-mate
// passes a reply after which White has neither a capture next to the Black king nor a mate in
// one nor a candidate of the pass comes first; in the exhaustive pass a capture of White's last
// heavy man and a check White cannot answer by taking the checker.
void ScoreClosingTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                       std::uint8_t ucCaptured, const TScoringContext& ctx, int& nPrimary, int& nFine) {
    const int nTo = reply.m_to & 63;
    ScoreLeadingPawnTerms(node, child, reply, ucMover, ucCaptured, ctx.lead, ctx.bLight, nPrimary, nFine);
    // White's promotion after the reply: a reply that lets a pawn through goes back, one that
    // stops the node's promoting pawn comes forward.
    if (ctx.nWhitePromotionPawn == 255) {
        if (!ctx.bLight) {
            if (HasWhitePromotionPawn(child))
                nPrimary += child.m_nWhiteQueens == 0 ? 2 : 1;
            else if (!ctx.bReduced && PromotesOnceTheCheckerIsTaken(child, nTo))
                nPrimary += 1;
        }
    } else {
        ScorePromotionStoppedTerm(node, child, ctx, nPrimary, nFine);
    }
    // Black's only officer hanging in the node: a reply that saves it comes first.
    ScoreLoneOfficerTerms(node, child, reply, ctx.lone, nPrimary);
    // Black pieces left hanging after the reply, or uncovered by it, put it back.
    if (node.m_nMoves > 33 && !ctx.bLight && ctx.lone.m_ucState != 2) {
        const int h = RateHangingBlackPiecesAfterReply(child, ctx.nHanging, ctx.aucHangingSquares, ctx.aucHangingFlags, 0);
        nPrimary += h;
        std::uint8_t aTargets[16], aAttackers[16];
        const int n = h < 5 ? CollectForVacatedSquares(child, aTargets, aAttackers) : 0;
        int nMost = 0;
        for (int i = 0; i < n; ++i) {
            const int s = aTargets[i];
            if (std::find(ctx.aucHangingSquares, ctx.aucHangingSquares + ctx.nHanging, std::uint8_t(s)) !=
                ctx.aucHangingSquares + ctx.nHanging)
                continue;
            const int c = ReplySmallValue(node, child.m_board[s]);
            int u = 0;
            if (!child.IsWhiteInCheck()) {
                u = IsAttackedByBlack(child, FileOf(s), RankOf(s)) ? c - 2 : c;
            } else if (KingDistance(s, node.WhiteKingSquare()) == 1) {
                std::uint8_t ucEntry = 0;
                if (!FindBlackAttackerWithSquareEmptied(child, FileOf(s), RankOf(s), &ucEntry, node.WhiteKingSquare()))
                    u = c;
            }
            nMost = std::max(nMost, u);
        }
        if (nMost > 0) {
            if (h < 0)
                nPrimary += -h < nMost ? nMost - h : nMost;
            else if (h < nMost)
                nPrimary += nMost - h;
        }
    }
    if (!ctx.bReduced && (node.Heur & SH_FINDFORCEDMATE)) {
        if (!WhiteHasCheckingMove(child)) nPrimary -= 1;
        if (node.m_nMoves > 15) {
            if (IsWhiteMateInOne(child)) {
                nPrimary += 6;
            } else if (!ProbeMateInOneAfterReplies(child)) {
                TMove aCandidates[kFFMCandidateListCapacity];
                if (DispatchFFMCandidateGenerator(child, aCandidates, child.IsKnightCheckingCycle(8)) == 0)
                    nPrimary -= 3;
            }
        }
        if (node.m_nMoves > 19 && node.m_pSearchData && ThreadState(node).FFMPassLevel < 3 && ucMover != BLACK_KING) {
            const std::uint16_t nSearchPlies =
                node.m_pProblem ? std::uint16_t(node.m_pProblem->m_nSearchPlies) : node.m_nRootMoves;
            if (!HasSafeWhiteCheckNoRepetition(child, nSearchPlies) && !CanWhiteCaptureOn(child, FileOf(nTo), RankOf(nTo)))
                nFine -= 14;
        }
    }
    if (!ctx.bReduced && RateWinnablePinnedManNearWhiteKing(child) != 0) {
        // A pinned White man beside the White king falls to two Black attackers.
        const int w = RateWinnablePinnedManNearWhiteKingBySlider(child);
        if (w == 0)
            nFine -= 2;
        else
            nPrimary -= w == 1 ? 1 : 2;
    }
    // A reply that wins White's only officer comes first.
    if (std::any_of(ctx.aOfficerThreats, ctx.aOfficerThreats + ctx.nOfficerThreats,
                    [&](const TMove& m) { return IsSameMove(m, reply); }))
        nPrimary -= 5;
    ScoreEdgeGuardAndDefenceTerms(node, child, reply, ucMover, ucCaptured, ctx, nPrimary, nFine);
}

// The node's promoting White pawn no longer promotes after the reply (and the one Black man
// holding its square cannot simply be taken): the reply comes first.
void ScorePromotionStoppedTerm(TChessboard& node, TChessboard& child, const TScoringContext& ctx, int& nPrimary,
                               int& nFine) noexcept {
    if (HasWhitePromotionPawn(child) || IsPromotionGuardRemovable(child, ctx.nWhitePromotionPawn)) return;
    nPrimary -= (node.m_shPositionTraits & 0x02) || ctx.nWhiteOfficers < 2 ? 6 : 4;
    if (node.m_nMoves > 18) nFine -= 2;
    if (node.Heur & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE))
        nPrimary -= ctx.nWhiteOfficers < 3 ? 3 : 1;
    if (node.Heur & SH_SAVEQUEENROOK) nPrimary -= 7;
    nPrimary -= child.m_nWhiteQueens == 0 ? 2 : 1;
}

// The last terms of every scorer: a man stepping back beside the king the edge heuristics keep
// on the edge, and in the exhaustive pass captures of White's last heavy man, checks White cannot
// answer by taking the checker, and pawn steps while White's lone heavy man hangs.
void ScoreEdgeGuardAndDefenceTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                                   std::uint8_t ucCaptured, const TScoringContext& ctx, int& nPrimary,
                                   int& nFine) noexcept {
    const int nTo = reply.m_to & 63;
    // A man stepping back beside the king on the edge (or extended edge) it keeps.
    if (node.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) {
        const int nFrom = reply.m_from & 63;
        if (KingDistance(nFrom, child.BlackKingSquare()) == 1) {
            const int e = std::min(EdgeDistance(FileOf(nFrom)), EdgeDistance(RankOf(nFrom)));
            if (node.Heur & SH_KEEPKINGONTHEEDGE) {
                if (node.BlackKingEdgeDistance() == 0 && e == 1) nPrimary -= 1;
            } else if (node.BlackKingEdgeDistance() == 1 && e == 2) {
                nPrimary -= 1;
            }
        }
    }
    if (node.m_ucSearchType == 2) {
        const std::uint8_t ucKind = ucCaptured & FIG_KIND_MASK;
        if ((ucKind == FIG_ROOK || ucKind == FIG_QUEEN) && child.m_nWhiteQueens + child.m_nWhiteRooks == 0)
            nPrimary -= 2;
        if (child.IsWhiteInCheck() && MenBesidesKings(node) > 5 && !CanWhiteTakeOnSquare(child, nTo)) nFine -= 6;
        // White's one heavy man hangs: a pawn stepping toward promotion goes back.
        if (ctx.bLoneHeavy && ucMover == BLACK_PAWN && nTo < 16 && ucKind != FIG_ROOK && ucKind != FIG_QUEEN) nPrimary += 1;
    }
}

// The light scorer's terms after its join point: a man stepping beside its own king, a
// promotion, then by the man that moved (the king's edge heuristics, a pawn freeing a flight,
// a bishop's lines). nValue counts four times nBase.
void ScoreLightManTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                        std::uint8_t ucCaptured, const TScoringContext& ctx, int& nValue, int& nBase) noexcept {
    const int nFrom = reply.m_from & 63, nTo = reply.m_to & 63;
    const int nKing = node.BlackKingSquare();
    if (ucMover != BLACK_KING && KingDistance(nTo, nKing) == 1 && KingDistance(nFrom, nKing) >= 2 &&
        node.m_board[nTo] == EMPTY)
        nBase += 1;
    if (const std::uint8_t k = reply.PromotionKind(); k != 0) {
        nBase -= 2;
        if (k == FIG_QUEEN) {
            nValue -= (node.m_shPositionTraits & 0x02) || ctx.nWhiteOfficers <= 1 ? 6 : 4;
            if (node.m_nMoves >= 19) nBase -= 2;
            if (node.Heur & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE))
                nValue -= ctx.nWhiteOfficers <= 2 ? 3 : 1;
            if (node.Heur & SH_SAVEQUEENROOK) nValue -= 7;
        } else {
            nValue -= ReplySmallValue(node, k);
            if (node.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) nBase -= 2;
        }
        if (child.IsWhiteInCheck() && node.m_nMoves >= 13 && CountWhiteKingFreeNeighbours(child) <= 2) nBase -= 2;
    }
    switch (ucMover) {
    case BLACK_KING:
        nBase += EdgeHeuristicKingTerm(node, child, nFrom, nTo);
        if (const int nPawn = LoneWhitePawnSquare(node); nPawn >= 0) {
            if (nTo == nPawn)
                nValue -= node.m_nWhiteBishops + node.m_nWhiteKnights <= 1 ? 3 : 1;
            else
                nBase += LonePawnDistance(nTo, nPawn + 8) - LonePawnDistance(nFrom, nPawn + 8);
        } else {
            const int t = KingCornerMeasure(node, child, ucCaptured ? ReplySmallValue(node, ucCaptured) : 0, nValue);
            const bool bOnEdge = FileOf(nTo) == 0 || FileOf(nTo) == 7 || RankOf(nTo) == 0 || RankOf(nTo) == 7;
            if (!(node.Heur & SH_ASSERTBLACKKINGSURROUNDED) || t < 0 || bOnEdge) nBase += t;
        }
        break;
    case BLACK_PAWN:
        if (PawnFreesKingSquare(node, child, nFrom, nTo)) nValue -= PawnFreedSquareWeight(node);
        nValue -= PawnOnLongDiagonalTerm(node, nTo);
        nBase += AfterWhiteKingMoveTerm(node, ctx.nWhiteOfficers);
        break;
    case BLACK_BISHOP:
        nValue += BishopLineTerms(node, child, nFrom, nTo, ucCaptured);
        break;
    case BLACK_KNIGHT: {
        // Toward the centre (and the own king in a corner ending); forks of White's officers.
        constexpr int kCentre[8] = {3, 2, 1, 0, 0, 1, 2, 3};
        if ((ucCaptured == 0 || ucCaptured == FIG_PAWN) && !child.IsWhiteInCheck()) {
            nBase += std::max(kCentre[FileOf(nTo)], kCentre[RankOf(nTo)]) -
                     std::max(kCentre[FileOf(nFrom)], kCentre[RankOf(nFrom)]);
            if (node.m_shPositionTraits & 0x02) nBase += (KingDistance(nTo, nKing) - KingDistance(nFrom, nKing)) / 2;
        }
        if (ctx.nWhiteOfficers <= 2 && BlackOfficers(node) >= 2) nBase -= CountKnightForkedWhitePieces(child, nTo);
        break;
    }
    case BLACK_ROOK: {
        if (node.m_shPositionTraits & 0x02) {
            const int d = std::min(KingDistance(nTo, nKing), 3) - std::min(KingDistance(nFrom, nKing), 3);
            nValue += (d > 0) - (d < 0);
            break;
        }
        if (IsOnKeyLineFile(node, nTo)) {
            nValue -= 3;
            break;
        }
        nBase -= (CountRookLineReach(child, nTo) - CountRookLineReach(node, nFrom)) / 4;
        const int nWhiteKing = node.WhiteKingSquare();
        const auto SharesLine = [&](int s) { return FileOf(s) == FileOf(nWhiteKing) || RankOf(s) == RankOf(nWhiteKing); };
        nBase += int(SharesLine(nFrom)) - int(SharesLine(nTo));
        if (AttacksUndefendedWhitePieceAlongRank(child, nTo)) nBase -= 1;
        if (node.m_nBlackQueens != 0) nBase += KingFieldLineValue(node, node, nFrom) - KingFieldLineValue(node, child, nTo);
        break;
    }
    case BLACK_QUEEN: {
        if (ucCaptured != 0) break;
        const int a = CountDiagonalReach(node, nFrom) + CountRookLineReach(node, nFrom);
        const int b = CountDiagonalReach(child, nTo) + CountRookLineReach(child, nTo);
        const int q = (b - a) / (a <= 3 ? 4 : 6);
        if (q != 0) {
            if (a > 10 && b > 10)
                nBase -= q;
            else
                nValue -= q;
        } else if (b > 2 * a && a < 5) {
            nValue -= 1;
        }
        nBase += KingFieldLineValue(node, node, nFrom) - KingFieldLineValue(node, child, nTo);
        break;
    }
    default:
        break;
    }
}

// The cheaper terms of the light scorer: a check, a man leaving from under its own pawn on the
// first rank, and captures by the weight of the man taken. nValue counts four times nSide.
void ScoreLightReplyTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                          std::uint8_t ucCaptured, const TScoringContext& ctx, int& nValue, int& nSide) noexcept {
    const int nTo = reply.m_to, nFrom = reply.m_from;
    if (child.IsWhiteInCheck()) {
        // The check term sets both values from where the reply's rating started: 0, or 2 lower
        // for a reply the node check called doubtful.
        const int nStartValue = nValue, nStartSide = nSide;
        if (ctx.bSecondPass) {
            nSide = nStartSide;
            nValue = nStartValue - 15;
        } else {
            if (reply.PromotionKind() == FIG_KNIGHT) {
                nSide = nStartSide - 2;
                nValue = nStartValue;
            } else if (node.m_shPositionTraits & 0x02) {
                nSide = nStartSide + (ucMover == BLACK_QUEEN ? -1 : 0);
                nValue = nStartValue - 3;
            } else if (node.m_nMoves >= 20 && IsQuietMoveEnPrise(child)) {
                // A checker White wins goes back by what it is worth, less when White takes it
                // with check.
                const bool bTakenWithCheck = CanWhiteCaptureOnSquareWithCheck(child, nTo & 63);
                if (node.IsBlackInCheck() && WhiteMaterial(node) < BlackMaterial(node) && bTakenWithCheck)
                    nSide = nStartSide + 1;
                else
                    nSide = nStartSide + ReplySmallValue(node, ucMover) - 5 + (bTakenWithCheck ? 1 : 0);
                nValue = nStartValue;
            } else {
                nSide = nStartSide - 6;
                nValue = nStartValue;
            }
            // Unless the checker stands beside the White king unguarded, a check that also takes
            // counts the man taken once more when White has few officers.
            const bool bSingleOnTo = child.m_cWhiteKingCheck == nTo;
            const bool bBesideUnguarded = KingDistance(nTo, child.WhiteKingSquare()) <= 1 &&
                                          !IsAttackedByBlack(child, FileOf(nTo), RankOf(nTo));
            if ((bSingleOnTo || !bBesideUnguarded) && ctx.nWhiteOfficers < 3 && ucCaptured != 0)
                nSide -= ReplySmallValue(node, ucCaptured);
        }
    }
    if (ctx.bBlackAhead) ScorePinTerms(node, child, nFrom, nTo, true, false, true, nValue, nSide);
    if (RankOf(nFrom) == 0 && node.m_board[nFrom + 8] == BLACK_PAWN &&
        !(RankOf(nTo) == 0 && node.m_board[nTo + 8] == BLACK_PAWN))
        nSide -= 7;
    ScoreHeuristicReplyTerms(node, child, reply, ucMover, ucCaptured, nValue, nSide);
    ScoreLightManTerms(node, child, reply, ucMover, ucCaptured, ctx, nValue, nSide);
    ScoreQueenAttackTerms(node, child, reply, ucCaptured, true, nValue, nSide);
    // What the reply does to White's leading pawn, to a White pawn about to promote, to the edge
    // king's neighbours; in the exhaustive pass, to White's heavy men and by its check.
    ScoreLeadingPawnTerms(node, child, reply, ucMover, ucCaptured, ctx.lead, true, nValue, nSide);
    if (ctx.nWhitePromotionPawn != 255) ScorePromotionStoppedTerm(node, child, ctx, nValue, nSide);
    ScoreEdgeGuardAndDefenceTerms(node, child, reply, ucMover, ucCaptured, ctx, nValue, nSide);
    if (ucCaptured == 0) return;
    const int w = ReplySmallValue(node, ucCaptured);
    nValue -= w;
    if (w == 1) {
        if (RankOf(nTo) != 6) {
            if (!(node.m_shPositionTraits & 0x02)) nSide += 3;
        } else if (PassesWhitePromotionTest(node, nTo)) {
            // The pawn taken would have promoted.
            if (child.m_nWhiteQueens + child.m_nWhiteRooks == 0)
                nSide -= 10;
            else if (node.m_nWhiteQueens == 0)
                nSide -= 6;
        }
        return;
    }
    if (w >= 3) {
        // In the forced-mate passes taking White's queen, or its only heavy man, unless a pawn
        // promotes safely.
        if (node.Heur & SH_FINDFORCEDMATE) {
            const int nHeavy = node.m_nWhiteQueens + node.m_nWhiteRooks;
            if (ucCaptured == FIG_QUEEN && !HasWhitePromotionPawn(child)) {
                nValue -= 11;
                return;
            }
            if (ucCaptured == FIG_ROOK && nHeavy == 1 && !HasWhitePromotionPawn(child)) {
                nValue -= node.m_nWhitePawns == 0 && node.m_nWhiteBishops + node.m_nWhiteKnights < 2 ? 11 : 7;
                return;
            }
        }
        if (node.m_nWhiteQueens + node.m_nWhiteRooks == 1) {
            nSide -= (node.Heur & SH_FINDFORCEDMATE) ? 6 : 2;
            if (node.m_nWhitePawns == 0 && node.m_nWhiteBishops + node.m_nWhiteKnights <= 1) nValue -= 11;
        } else if (node.m_nBlackQueens + node.m_nBlackRooks > 0) {
            nSide -= 2;
            if (WhiteMaterial(child) < BlackMaterial(child)) nValue -= 2;
        }
    }
}

// The short rating of a reply (White to move in child), in primary points: a check 8, a capture
// the small value of the man taken (a pawn 1, a rook 3) or, with bCapturesAlike, 1 whatever it
// takes, a promotion 3. The scores come in with the node check's mark of a doubtful reply.
[[nodiscard]] std::int8_t ShortReplyScore(const TChessboard& node, const TChessboard& child, const TMove& reply,
                                          std::uint8_t ucCaptured, bool bCapturesAlike, int nPrimary,
                                          int nFine) noexcept {
    if (child.IsWhiteInCheck()) nPrimary -= 8;
    if (ucCaptured != 0) nPrimary -= bCapturesAlike ? 1 : ReplySmallValue(node, ucCaptured);
    if (reply.PromotionKind() != 0) nPrimary -= 3;
    return PackReplyScore(nPrimary, nFine);
}
// What a step of one reply leaves: go on with the reply, take the next one, or end the scorer with
// the frame's result.
enum class EReplyStep : std::uint8_t { GoOn, NextReply, EndFrame };

// The frame shared by every scorer: the per-reply steps, the verdicts, the passes, the sort and
// the cut. bFull: the full scorer (register lookup, early check verdicts, node flights). One call's
// state: the node and its list, the scope that puts back what the scorer changed on entry (it lives
// as long as the call), the context the terms read and the pass's repetition findings. The
// per-reply steps are forced inline: they run for every reply of every Black node.
template <bool bLogMoves, bool bCheckHeuristics, bool bReportRefutations, bool bFull>
struct TReplyFrame {
    TChessboard& node;
    const int nCount;
    TMove* const pMoves;
    TSearchStatePlain& td;
    TScoringScope scope;
    const int nPlies;
    TScoringContext ctx;
    bool bShort = false;  // the short rating: the terms and the preparations only they read are left out
    bool bCapturesAlike = false;  // the short rating weighs every capture alike
    bool bRepetitionFound = false;
    std::uint16_t nRepetitionBound = kNoRepetitionBound;
    int nResult = 0;  // what the scorer returns when a step ends it

    TReplyFrame(TChessboard& nodeIn, int nCountIn, TMove* pMovesIn) noexcept
        : node(nodeIn), nCount(nCountIn), pMoves(pMovesIn), td(ThreadState(nodeIn)),
          scope(nodeIn, td, !bCheckHeuristics), nPlies(nodeIn.m_nMoves) {}

    [[gnu::always_inline]] EReplyStep EndWith(int nValue) noexcept {
        nResult = nValue;
        return EReplyStep::EndFrame;
    }

    [[gnu::always_inline]] void LogReply(const TChessboard& child) {
        if constexpr (bLogMoves) LogMove(child);
        (void)child;
    }
    // The reporting instances tell the problem of a refuting reply and go on; only exact
    // findings are reported (no heuristic in force, or the exhaustive pass).
    [[gnu::always_inline]] void Report(const TMove& reply) {
        if constexpr (bReportRefutations) {
            if (node.m_pProblem && (node.m_ucSearchType == 2 || node.Heur == 0))
                ReportRefutingReply(*node.m_pProblem, node, reply);
        }
        (void)reply;
    }
    void CopyRepetitionUp() {
        if (nPlies + 1 < kSearchStackSize)
            td.m_ashRepetitionPly[std::size_t(nPlies + 1)] = td.m_ashRepetitionPly[std::size_t(nPlies)];
    }
    // A repetition settles the node: the ply of the repeated position is booked for the search.
    int BookRepetitionVerdict() {
        std::uint16_t& rep = td.m_ashRepetitionPly[std::size_t(nPlies)];
        rep = std::max(rep, nRepetitionBound);
        return -3;
    }

    // What every reply's terms read of the node, once.
    void PrepareContext() {
        ctx.bLight = nPlies < kLightPlies || td.m_nReplyProbeNesting != 0 || td.m_bScorerBusy != 0;
        ctx.bReduced = ctx.bLight || nPlies < kReducedPlies;
        ctx.nWhiteOfficers = WhiteOfficers(node);
        ctx.bBlackAhead = (node.m_shPositionTraits & 0x100) != 0 || BlackMaterial(node) >= 2 * WhiteMaterial(node) - 2;
        ctx.bRepetitionBooking = td.m_bNoRepetitionBooking == 0;
        ctx.bGuardedFollowReply = !bCheckHeuristics;
        ctx.uGuardedHeur = !bCheckHeuristics && scope.Restricted() ? scope.EntryHeur() : node.Heur;
        // The short rating reads nothing of the node's preparations. The search's own Black nodes
        // are rated short at every depth, in the passes under heuristics as in the pass without
        // them: there the terms, which put the stubbornest defence first, ordered the refutations
        // of a position without a mate worse than checks and captures do (a ten-mover of the long
        // problems without a mate in ten searched 1.7 times the nodes with them and took 2.4 times
        // as long; an eight-mover without a mate spent 1.5-1.9 times the exhaustive pass in one
        // step under heuristics with them, and rated short its run took 19-22 s instead of
        // 32-35 s, while the long problems with a mate kept their first keys within a fifth).
        // The best-defence root keeps them. Up there the captures weigh alike, so they
        // keep the generator's order: taking the biggest man first found the refutations later
        // (an eight-mover without a mate in eight searched 2.5 times the nodes); near the leaves
        // the man taken orders them better.
        const bool bFarInSearch =
            bCheckHeuristics && !bReportRefutations && node.m_ucSearchType >= 1 && nPlies >= kShortRatingPlies;
        bShort = nPlies < kShortRatingPlies || bFarInSearch;
        bCapturesAlike = bFarInSearch;
        if (!bShort) PrepareTermFacts();
    }

    void PrepareTermFacts() {
        if constexpr (bFull) {
            if (!ctx.bLight) {
                ctx.nNodeFlights = LiftedBlackKingFlights(node);
                ctx.bCheckEscape = ReplyHasBlackEscapeByCheck(node);
                ctx.nPromotionPawn = FindBlackPromotionSquare(node);
            }
            if (!ctx.bReduced) ctx.bRecapture = TestBlackRecaptures(node);
            if (node.m_usNodeFlags & NODE_FLAG_WRONG_BISHOP) {
                ctx.nLastWhitePawn = FindLastWhitePawn(node);
                if (ctx.nLastWhitePawn != 255)
                    ctx.nLastPawnRating =
                        RateSquareForBlackKing(node, FileOf(ctx.nLastWhitePawn), RankOf(ctx.nLastWhitePawn));
            }
            if (!ctx.bReduced && ctx.nPromotionPawn == 255) ctx.lone = FindLoneBlackOfficer(node);
            if (!ctx.bReduced) ctx.nOfficerThreats = FindLoneWhiteOfficerThreats(node, ctx.aOfficerThreats);
            if (!ctx.bReduced && (node.Heur & SH_KEEPKINGWITHINEXTEDGE)) ctx.nEdgeRating = CountBlackKingStepsToCentre(node);
            ctx.nSearchPlies = node.m_pProblem ? std::uint16_t(node.m_pProblem->m_nSearchPlies) : node.m_nRootMoves;
            if ((node.Heur & SH_DONTLEAVEMAINDIAGONAL) && td.m_ucMainDiagonalSquare < 64) {
                const int t = node.TrackSquareFromRoot(td.m_ucMainDiagonalSquare);
                if (t < 64 && IsOnBlackKingDiagonal(node, t)) ctx.nTrackedDiagonal = t;
            }
            if (nPlies > 33) ctx.nHanging = FindHangingBlackPieces(node, ctx.aucHangingSquares, ctx.aucHangingFlags);
            PrepareReplyPawnThreats(node, ctx.bLight, ctx.bReduced, ctx.threats);
            if (!ctx.bReduced && ctx.nNodeFlights >= 4 && ctx.nPromotionPawn == 255 &&
                node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights > 1)
                ctx.nEnPrisePiece = FindEnPriseBlackPiece(node);
        }
        // The leading pawn, White's promoting pawn and White's hanging lone heavy man: both scorers.
        ctx.lead = FindLeadingPawnOfNode(node);
        ctx.bLoneHeavy = node.m_ucSearchType == 2 && LoneWhiteHeavyPieceTest(node);
        if (node.m_nWhitePawns != 0)
            for (int s = 48; s < 56 && ctx.nWhitePromotionPawn == 255; ++s)
                if (node.m_board[s] == WHITE_PAWN && PassesWhitePromotionTest(node, s)) ctx.nWhitePromotionPawn = s;
    }

    void StartPass(int nPass) {
        ctx.bSecondPass = nPass == 1;
        ctx.nKingReplies = 0;
        ctx.bCheckless = false;
        bRepetitionFound = false;
        nRepetitionBound = kNoRepetitionBound;
    }

    // 3. Repetition.
    [[gnu::always_inline]] EReplyStep TestRepetition(TMove& listed, const TChessboard& child) {
        switch (TestReplyRepetition(node, child, td, nRepetitionBound)) {
        case ERepetition::Verdict:
            Report(listed);
            return EndWith(BookRepetitionVerdict());
        case ERepetition::First:
            listed.m_score = -128;
            return EReplyStep::NextReply;
        case ERepetition::Flagged:
            Report(listed);
            bRepetitionFound = true;
            return EReplyStep::NextReply;
        case ERepetition::None:
            break;
        }
        return EReplyStep::GoOn;
    }

    // 4. - 6. The full scorer's verdicts before the terms, and the reply's flights.
    [[gnu::always_inline]] EReplyStep TestFullScorerVerdicts(const TMove& listed, TChessboard& child,
                                                            std::uint8_t ucCaptured) {
        // 4. A checking reply that leaves White no answer mates White: the node is not
        // mated.
        if (child.IsWhiteInCheck() && !ctx.bReduced) {
            if (!CanWhiteMeetCheck(child) || CheckingReplyTurnsTheTables(node, child, ucCaptured)) {
                // The probes used the slots below the child; the child itself is intact.
                Report(listed);
                LogReply(child);
                if constexpr (!bReportRefutations) return EndWith(-2);
            }
        }
        // 5. The register's answer for the reply's position.
        if (!ctx.bReduced && node.m_nRootMoves > kRegisterRootPlies &&
            (child.m_nMoves > 2 || (td.m_nQuickerMateNesting && td.m_nQuickerMateExtraMoves > 0)) &&
            child.OneColorPlayState() == 0 && BoardIdentifiesPosition(child)) {
            const std::uint8_t a = RegisterFindResult(child, child.m_nMoves);
            if (a == RESULT_NO_MATE) {
                if constexpr (bReportRefutations) {
                    if (node.m_pProblem) InsertEscapingReply(*node.m_pProblem, listed);
                }
                return EndWith(-2);
            }
            // A doubtful answer came from a search under heuristics: the exhaustive
            // pass does not take it.
            if (a == RESULT_DOUBTFUL && node.m_ucSearchType < 2) return EndWith(-1);
        }
        // 6. Flights the reply leaves the Black king.
        ctx.nReplyFlights = 0;
        if (!ctx.bLight) {
            ctx.nReplyFlights = LiftedBlackKingFlights(child);
            ctx.nMostReplyFlights = std::max(ctx.nMostReplyFlights, ctx.nReplyFlights);
        }
        return EReplyStep::GoOn;
    }

    // 7. The node check of the position after the reply; without it (the forced-mate
    // searches) only the surrounded-king test, under the node's own heuristics.
    [[gnu::always_inline]] EReplyStep RunNodeCheck(TMove& listed, TChessboard& child, int& nPrimary, int& nFine) {
        if constexpr (!bCheckHeuristics) {
            if (node.m_ucSearchType <= 1 && scope.Restricted() && td.VerifyHeuristics == -1 && td.m_bFFMCustom == 0) {
                const std::uint32_t uKeptParams = child.HeurParams;
                child.Heur = scope.EntryHeur();
                child.HeurParams = scope.EntryParams();
                // The guarded man the reply moved is followed to its new square.
                if (const std::uint8_t nSlot = FindDLFUIndexForSquare(child, listed.m_from); nSlot != 255)
                    child.DLFUSquares[nSlot] = listed.m_to;
                const bool bReject = bLogMoves ? CheckAssertBlackKingSurroundedWithReason(child)
                                               : CheckAssertBlackKingSurrounded(child);
                child.Heur = SH_FINDFORCEDMATE;
                child.HeurParams = uKeptParams;
                if (bReject) {
                    if constexpr (bFull) LogReply(child);
                    return EndWith(-1);
                }
            }
        }
        if constexpr (bCheckHeuristics) {
            if (node.m_ucSearchType <= 1) {
                const std::uint8_t v = bLogMoves ? CheckSpecialHeuristicsWithReason(child, &listed)
                                                 : CheckSpecialHeuristics(child, &listed);
                if (v >= 1 && v <= 3) {
                    if (v == 3) CopyRepetitionUp();
                    Report(listed);
                    LogReply(child);
                    if constexpr (!bReportRefutations) return EndWith(-int(v));
                } else if (v == 0xFF) {
                    nPrimary = nFine = -2;
                }
            }
        }
        (void)nPrimary;
        (void)nFine;
        return EReplyStep::GoOn;
    }

    // A promotion that checks a boxed-in White king: the short reply-mate probe may show
    // that Black defends, which settles the node (the light scorer with the node check).
    [[gnu::always_inline]] EReplyStep ProbeCheckingPromotion(const TMove& listed, TChessboard& child) {
        if (node.m_ucSearchType < 2 && listed.PromotionKind() != 0 && child.IsWhiteInCheck() &&
            node.m_nMoves >= 13 && CountWhiteKingFreeNeighbours(child) <= 2) {
            const int r = ReplyMateProbeDeepening(child, 2, 2, true);
            if (r != 0) {
                if (r == 3) CopyRepetitionUp();
                LogReply(child);
                return EndWith(-r);
            }
        }
        return EReplyStep::GoOn;
    }

    // 9. - 10. The terms; 11. the score byte: never 127, which marks a dropped reply.
    [[gnu::always_inline]] void ScoreTerms(TMove& listed, TChessboard& child, std::uint8_t ucMover,
                                           std::uint8_t ucCaptured, int nPrimary, int nFine) {
        if (ucMover == BLACK_KING) ++ctx.nKingReplies;
        if (bShort) {
            listed.m_score = ShortReplyScore(node, child, listed, ucCaptured, bCapturesAlike, nPrimary, nFine);
            return;
        }
        if constexpr (bFull) {
            ScoreReplyTerms(node, child, listed, ucMover, ucCaptured, ctx, nPrimary, nFine);
            if (!ctx.bLight) ScoreEnPriseOfficerTerms(node, child, listed, ucMover, ctx, nPrimary, nFine);
            if (ucMover == BLACK_KING)
                ScoreKingReplyTerms(node, child, listed, ucCaptured, ctx, nPrimary, nFine);
            else
                ScoreManReplyTerms(node, child, listed, ucMover, ucCaptured, ctx, nPrimary, nFine);
            // What the reply does to Black's running pawns: a man's reply that makes a watched
            // pawn's way safer (unless White wins the man), White's chance to take them, a man
            // blocking one.
            if (ucMover != BLACK_KING && !ctx.bReduced && ctx.threats.m_Second.Size() != 0 &&
                AnyListedBlackPawnQualifies(child, ctx.threats.m_Second) && !IsQuietMoveEnPrise(child))
                nFine -= 1;
            ScoreRunningPawnUpdate(node, child, listed, ucMover, ctx.threats, nFine);
            nFine += PawnBlockingTerm(listed, ucMover, ctx.threats);
            ScoreQueenAttackTerms(node, child, listed, ucCaptured, ctx.bLight, nPrimary, nFine);
            ScoreClosingTerms(node, child, listed, ucMover, ucCaptured, ctx, nPrimary, nFine);
        } else
            ScoreLightReplyTerms(node, child, listed, ucMover, ucCaptured, ctx, nPrimary, nFine);

        listed.m_score = PackReplyScore(nPrimary, nFine);
    }

    // One reply of the list: made on the child slot, tested for what settles the node, scored.
    [[gnu::always_inline]] EReplyStep ScoreReply(TMove& listed) {
        // 1. Make the reply on the child slot.
        TChessboard& child = PrepareChild(node);
        TMove reply = listed;
        const std::uint8_t ucMade = std::uint8_t(MakeBlackMove(child, reply, 0));
        if (ucMade == 0) {
            listed.m_score = SCORE_EXCLUDED;
            return EReplyStep::NextReply;
        }
        if (ucMade == 255) {
            pMoves[0] = listed;
            return EndWith(1);
        }
        // 2. The moved and the taken man.
        const std::uint8_t ucMover = node.m_board[listed.m_from & 63];
        const std::uint8_t ucCaptured =
            listed.m_from == listed.m_to ? 0 : std::uint8_t(node.m_board[listed.m_to & 63] & FIG_KIND_MASK);

        if (const EReplyStep e = TestRepetition(listed, child); e != EReplyStep::GoOn) return e;
        if constexpr (bFull) {
            if (const EReplyStep e = TestFullScorerVerdicts(listed, child, ucCaptured); e != EReplyStep::GoOn) return e;
        }
        int nPrimary = 0, nFine = 0;
        if (const EReplyStep e = RunNodeCheck(listed, child, nPrimary, nFine); e != EReplyStep::GoOn) return e;
        // 8. Once a reply repeats, the pass only looks for verdicts.
        if (bRepetitionFound) return EReplyStep::NextReply;
        if constexpr (!bFull && bCheckHeuristics) {
            if (const EReplyStep e = ProbeCheckingPromotion(listed, child); e != EReplyStep::GoOn) return e;
        }
        ScoreTerms(listed, child, ucMover, ucCaptured, nPrimary, nFine);
        return EReplyStep::NextReply;
    }

    // Black in check with few flights: the replies after which Black still keeps White from
    // mating in three come first.
    void BringForwardRepliesAvoidingMate() {
        if (!ctx.bReduced && nPlies > 16 && !ctx.bCheckless && td.m_nReplyProbeNesting == 0 &&
            node.IsBlackInCheck() && ctx.nNodeFlights > 1 && ctx.nMostReplyFlights < 2 && nCount > 0)
            for (int i = 0; i < nCount; ++i) {
                TChessboard& child = PrepareChild(node);
                TMove reply = pMoves[i];
                if (MakeBlackMove(child, reply, 0) != 0 && CanBlackAvoidMate(child, 3))
                    pMoves[i].m_score = LowerScoreSaturating(pMoves[i].m_score, 5);
            }
    }

    // The pass's sort. True: a second pass is to order the list again. It runs when every kept reply
    // moves one man (not the king, Black not in check) that stands away from its king or is attacked
    // there; a rook's moves are then ordered toward the White king's wing.
    bool SortAndAskForSecondPass(int nPass) {
        if (bShort) {
            // List order among equals: the generator's order is part of the rating.
            SortMovesByScoreStable(pMoves, pMoves + nCount);
            return false;
        }
        SortMovesByScore(pMoves, pMoves + nCount);
        if (nPass == 1 || ctx.nKingReplies != 0 || node.IsBlackInCheck() || nCount == 0 ||
            !AllKeptMovesBySameMan(node, pMoves, nCount)) {
            if (nPass == 0) return false;
        } else {
            const int nSq = pMoves[0].m_from & 63;
            if (KingDistance(nSq, node.BlackKingSquare()) != 1 ||
                IsAttackedByWhite(node, FileOf(nSq), RankOf(nSq)))
                return true;
        }
        if (nPlies >= 12 && node.m_board[pMoves[0].m_from & 63] == BLACK_ROOK) SortMovesByKingWing(node, pMoves, nCount);
        return false;
    }

    // The cut: the dropped replies sort last. The reply-mate probes of the kept replies may settle
    // the node at once.
    int CutDroppedReplies() {
        int k = nCount - 1;
        while (k >= 0 && pMoves[k].m_score == SCORE_EXCLUDED) --k;
        if constexpr (bFull && bCheckHeuristics && !bReportRefutations) {
            if (const int v = RunReplyProbeSeries(node, k + 1, pMoves); v != 0) return v;
        }
        return k + 1;
    }
};

template <bool bLogMoves, bool bCheckHeuristics, bool bReportRefutations, bool bFull>
int ScoreRepliesFrame(TChessboard& node, int nCount, TMove* pMoves) {
    TReplyFrame<bLogMoves, bCheckHeuristics, bReportRefutations, bFull> frame(node, nCount, pMoves);
    frame.PrepareContext();
    for (int nPass = 0; nPass < 2; ++nPass) {
        frame.StartPass(nPass);
        for (int i = 0; i < nCount; ++i)
            if (frame.ScoreReply(pMoves[i]) == EReplyStep::EndFrame) return frame.nResult;
        if (frame.bRepetitionFound) return frame.BookRepetitionVerdict();
        if constexpr (bFull) frame.BringForwardRepliesAvoidingMate();
        if (!frame.SortAndAskForSecondPass(nPass)) break;
    }
    return frame.CutDroppedReplies();
}

// Scorer entry points of the search's Black nodes.
int ScoreModel(TChessboard& n, int c, TMove* p) { return ScoreBlackReplies<false, true, false>(n, c, p); }
int ScoreModelLog(TChessboard& n, int c, TMove* p) { return ScoreBlackReplies<true, true, false>(n, c, p); }
int ScoreLight(TChessboard& n, int c, TMove* p) { return ScoreBlackRepliesLight<false, true>(n, c, p); }
int ScoreLightLog(TChessboard& n, int c, TMove* p) { return ScoreBlackRepliesLight<true, true>(n, c, p); }
int ScoreDefenceRoot(TChessboard& n, int c, TMove* p) { return ScoreBlackReplies<false, true, true>(n, c, p); }
int ScoreDefenceRootLog(TChessboard& n, int c, TMove* p) { return ScoreBlackReplies<true, true, true>(n, c, p); }
int ScorePlainCheck(TChessboard& n, int c, TMove* p) { return ScoreBlackRepliesLight<false, false>(n, c, p); }

}  // namespace

template <bool bLogMoves, bool bCheckHeuristics, bool bReportRefutations>
int ScoreBlackReplies(TChessboard& node, int nCount, TMove* pMoves) {
    static_assert(kIsBlackReplyScorerInstance<bLogMoves, bCheckHeuristics, bReportRefutations>,
                  "no reporting scorer runs without the node check");
    return ScoreRepliesFrame<bLogMoves, bCheckHeuristics, bReportRefutations, true>(node, nCount, pMoves);
}

template <bool bLogMoves, bool bCheckHeuristics>
int ScoreBlackRepliesLight(TChessboard& node, int nCount, TMove* pMoves) {
    static_assert(kIsLightBlackReplyScorerInstance<bLogMoves, bCheckHeuristics>,
                  "the light scorer logs only with the node check");
    return ScoreRepliesFrame<bLogMoves, bCheckHeuristics, false, false>(node, nCount, pMoves);
}

template int ScoreBlackReplies<false, true, false>(TChessboard&, int, TMove*);
template int ScoreBlackReplies<true, true, false>(TChessboard&, int, TMove*);
template int ScoreBlackReplies<false, false, false>(TChessboard&, int, TMove*);
template int ScoreBlackReplies<true, false, false>(TChessboard&, int, TMove*);
template int ScoreBlackReplies<false, true, true>(TChessboard&, int, TMove*);
template int ScoreBlackReplies<true, true, true>(TChessboard&, int, TMove*);
template int ScoreBlackRepliesLight<false, false>(TChessboard&, int, TMove*);
template int ScoreBlackRepliesLight<false, true>(TChessboard&, int, TMove*);
template int ScoreBlackRepliesLight<true, true>(TChessboard&, int, TMove*);

void InstallReplyScorers() {
    TBlackReplyScorers scorers;
    scorers.m_fnModel = &ScoreModel;
    scorers.m_fnModelLog = &ScoreModelLog;
    scorers.m_fnLight = &ScoreLight;
    scorers.m_fnLightLog = &ScoreLightLog;
    scorers.m_fnDefenceRoot = &ScoreDefenceRoot;
    scorers.m_fnDefenceRootLog = &ScoreDefenceRootLog;
    scorers.m_fnPlainCheck = &ScorePlainCheck;
    SetBlackReplyScorers(scorers);
}

}  // namespace tarnwick
