#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/heuristic_hooks.h"
#include "core/make_move.h"
#include "core/position_tests.h"
#include "core/predicates.h"
#include "engine/nodecheck/node_check.h"
#include "engine/ordering/reply_scoring_lists.h"
#include "engine/ordering/reply_mate_probe.h"
#include "engine/ordering/reply_scoring_probes.h"
#include "engine/ordering/score_black_replies.h"
#include "engine/search/best_defence.h"
#include "engine/search/find_mate.h"
#include "engine/search/heur_params.h"
#include "engine/search/moves_logger.h"
#include "engine/search/node_mobility.h"
#include "engine/search/node_white_men.h"
#include "engine/search/register_access.h"
#include "engine/search/reply_scorer_hooks.h"
#include "engine/search/search_thread_data.h"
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

// Small values of the captured or moved man: king 5, pawn 1, bishop 2, rook 3, queen 4, knight 2;
// a bishop or knight counts 3 when no rook or queen is left to either side.
[[nodiscard]] int SmallValue(const TChessboard& b, std::uint8_t ucKind) noexcept {
    switch (ucKind & FIG_KIND_MASK) {
    case FIG_KING: return 5;
    case FIG_PAWN: return 1;
    case FIG_ROOK: return 3;
    case FIG_QUEEN: return 4;
    case FIG_BISHOP:
    case FIG_KNIGHT:
        return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nBlackQueens + b.m_nBlackRooks == 0 ? 3 : 2;
    default: return 0;
    }
}

[[nodiscard]] int KingDistance(int a, int b) noexcept {
    return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
}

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
};

// The score terms of one reply that reached the scoring. They read the node (before the reply)
// and the child (after it) and change the primary and fine accumulators.
void ScoreReplyTerms(TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                     std::uint8_t ucCaptured, const TScoringContext& ctx, int& nPrimary, int& nFine) noexcept {
    const int nTo = reply.m_to, nFrom = reply.m_from;
    // A check: first among the replies, more so when White's king cannot take the checker.
    if (child.IsWhiteInCheck()) {
        if (ctx.bSecondPass) {
            nPrimary -= 15;
        } else {
            if (reply.PromotionKind() == FIG_KNIGHT)
                nFine -= 2;
            else if (node.m_shPositionTraits & 0x02) {
                nPrimary -= 3;
                if (ucMover == BLACK_QUEEN) nFine -= 1;
            } else
                nFine -= 6;
            if (!ctx.bLight) {
                const int s = child.m_cWhiteKingCheck < 64 ? child.m_cWhiteKingCheck : nTo;
                if (KingDistance(s, child.WhiteKingSquare()) > 1 && !IsAttackedByWhite(child, FileOf(s), RankOf(s))) {
                    nPrimary -= 1;
                    if (ctx.nWhiteOfficers <= 2) nPrimary -= 1;
                }
            }
        }
    }
    // A man on the first rank stepping from under its own pawn frees that pawn's promotion.
    if (RankOf(nFrom) == 0 && node.m_board[nFrom + 8] == BLACK_PAWN &&
        !(RankOf(nTo) == 0 && nTo != nFrom && node.m_board[nTo + 8] == BLACK_PAWN))
        nFine -= 7;
    if (ucCaptured != 0) {
        // The value of the man taken.
        const int v = SmallValue(node, ucCaptured);
        nPrimary -= v;
        if (v >= 3) {
            const int nHeavy = node.m_nWhiteQueens + node.m_nWhiteRooks;
            if (nHeavy == 1) {
                nFine -= (node.Heur & SH_FINDFORCEDMATE) ? 6 : 2;
                if (node.m_nWhitePawns == 0 && nHeavy >= node.m_nWhiteBishops + node.m_nWhiteKnights) nPrimary -= 11;
            } else if (node.m_nBlackQueens + node.m_nBlackRooks > 0) {
                nFine -= 2;
            }
        }
    }
    // A capture on the edge king's side that White cannot answer on the square.
    if (ucCaptured != 0 && !ctx.bReduced && (node.m_shPositionTraits & 0x02) && node.BlackKingEdgeDistance() == 0 &&
        child.BlackKingEdgeDistance() == 0 &&
        (child.m_nWhiteQueens + child.m_nWhiteRooks == 0 || SmallValue(node, ucCaptured) >= 3) &&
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
            nPrimary -= SmallValue(child, ucKind);
        }
        if (child.IsWhiteInCheck() && node.m_nMoves > 12) nFine -= 2;
    }
}

// The cheaper terms of the light scorer: a check, a man leaving from under its own pawn on the
// first rank, and captures by the weight of the man taken. nValue counts four times nSide.
void ScoreLightReplyTerms(const TChessboard& node, TChessboard& child, const TMove& reply, std::uint8_t ucMover,
                          std::uint8_t ucCaptured, const TScoringContext& ctx, int& nValue, int& nSide) noexcept {
    const int nTo = reply.m_to, nFrom = reply.m_from;
    if (child.IsWhiteInCheck()) {
        if (ctx.bSecondPass) {
            nSide = 0;
            nValue = -15;
        } else {
            if (reply.PromotionKind() == FIG_KNIGHT) {
                nSide = -2;
                nValue = 0;
            } else if (node.m_shPositionTraits & 0x02) {
                nSide = ucMover == BLACK_QUEEN ? -1 : 0;
                nValue = -3;
            } else {
                nSide = -6;
                nValue = 0;
            }
            // Unless the checker stands beside the White king unguarded, a check that also takes
            // counts the man taken once more when White has few officers.
            const bool bSingleOnTo = child.m_cWhiteKingCheck == nTo;
            const bool bBesideUnguarded = KingDistance(nTo, child.WhiteKingSquare()) <= 1 &&
                                          !IsAttackedByBlack(child, FileOf(nTo), RankOf(nTo));
            if ((bSingleOnTo || !bBesideUnguarded) && ctx.nWhiteOfficers < 3 && ucCaptured != 0)
                nSide -= SmallValue(node, ucCaptured);
        }
    }
    if (RankOf(nFrom) == 0 && node.m_board[nFrom + 8] == BLACK_PAWN &&
        !(RankOf(nTo) == 0 && node.m_board[nTo + 8] == BLACK_PAWN))
        nSide -= 7;
    if (ucCaptured == 0) return;
    const int w = SmallValue(node, ucCaptured);
    nValue -= w;
    if (w == 1) {
        if (RankOf(nTo) != 6 && !(node.m_shPositionTraits & 0x02)) nSide += 3;
        return;
    }
    if (w >= 3) {
        if (node.m_nWhiteQueens + node.m_nWhiteRooks == 1) {
            nSide -= 2;
            if (node.m_nWhitePawns == 0 && node.m_nWhiteBishops + node.m_nWhiteKnights <= 1) nValue -= 11;
        } else if (node.m_nBlackQueens + node.m_nBlackRooks > 0) {
            nSide -= 2;
            if (WhiteMaterial(child) < BlackMaterial(child)) nValue -= 2;
        }
    }
}

// The frame shared by every scorer: the per-reply steps, the verdicts, the passes, the sort and
// the cut. bFull: the full scorer (register lookup, early check verdicts, node flights).
template <bool bLogMoves, bool bCheckHeuristics, bool bReportRefutations, bool bFull>
int ScoreRepliesFrame(TChessboard& node, int nCount, TMove* pMoves) {
    TSearchStatePlain& td = ThreadState(node);
    TScoringScope scope(node, td, !bCheckHeuristics);
    const int nPlies = node.m_nMoves;

    TScoringContext ctx;
    ctx.bLight = nPlies < kLightPlies || td.m_nReplyProbeNesting != 0 || td.m_bScorerBusy != 0;
    ctx.bReduced = ctx.bLight || nPlies < kReducedPlies;
    ctx.nWhiteOfficers = WhiteOfficers(node);

    auto LogReply = [&](const TChessboard& child) {
        if constexpr (bLogMoves) LogMove(child);
        (void)child;
    };
    // The reporting instances tell the problem of a refuting reply and go on; only exact
    // findings are reported (no heuristic in force, or the exhaustive pass).
    auto Report = [&](const TMove& reply) {
        if constexpr (bReportRefutations) {
            if (node.m_pProblem && (node.m_ucSearchType == 2 || node.Heur == 0))
                ReportRefutingReply(*node.m_pProblem, node, reply);
        }
        (void)reply;
    };
    auto CopyRepetitionUp = [&] {
        if (nPlies + 1 < kSearchStackSize)
            td.m_ashRepetitionPly[std::size_t(nPlies + 1)] = td.m_ashRepetitionPly[std::size_t(nPlies)];
    };

    for (int nPass = 0; nPass < 2; ++nPass) {
        ctx.bSecondPass = nPass == 1;
        ctx.nKingReplies = 0;
        bool bRepetitionFound = false;
        std::uint16_t nRepetitionBound = kNoRepetitionBound;

        for (int i = 0; i < nCount; ++i) {
            TMove& listed = pMoves[i];
            // 1. Make the reply on the child slot.
            TChessboard& child = PrepareChild(node);
            TMove reply = listed;
            const std::uint8_t ucMade = std::uint8_t(MakeBlackMove(child, reply, 0));
            if (ucMade == 0) {
                listed.m_score = SCORE_EXCLUDED;
                continue;
            }
            if (ucMade == 255) {
                pMoves[0] = listed;
                return 1;
            }
            // 2. The moved and the taken man.
            const std::uint8_t ucMover = node.m_board[listed.m_from & 63];
            const std::uint8_t ucCaptured =
                listed.m_from == listed.m_to ? 0 : std::uint8_t(node.m_board[listed.m_to & 63] & FIG_KIND_MASK);

            // 3. Repetition.
            switch (TestReplyRepetition(node, child, td, nRepetitionBound)) {
            case ERepetition::Verdict: {
                Report(listed);
                std::uint16_t& rep = td.m_ashRepetitionPly[std::size_t(nPlies)];
                rep = std::max(rep, nRepetitionBound);
                return -3;
            }
            case ERepetition::First:
                listed.m_score = -128;
                continue;
            case ERepetition::Flagged:
                Report(listed);
                bRepetitionFound = true;
                continue;
            case ERepetition::None:
                break;
            }

            if constexpr (bFull) {
                // 4. A checking reply that leaves White no answer mates White: the node is not
                // mated.
                if (child.IsWhiteInCheck() && !ctx.bReduced) {
                    if (!CanWhiteMeetCheck(child) || CheckingReplyTurnsTheTables(node, child, ucCaptured)) {
                        // The probes used the slots below the child; the child itself is intact.
                        Report(listed);
                        LogReply(child);
                        if constexpr (!bReportRefutations) return -2;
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
                        return -2;
                    }
                    // A doubtful answer came from a search under heuristics: the exhaustive
                    // pass does not take it.
                    if (a == RESULT_DOUBTFUL && node.m_ucSearchType < 2) return -1;
                }
                // 6. Flights the reply leaves the Black king.
                ctx.nReplyFlights = 0;
                if (!ctx.bLight) {
                    ctx.nReplyFlights = CountBlackKingFlightSquares(child);
                    ctx.nMostReplyFlights = std::max(ctx.nMostReplyFlights, ctx.nReplyFlights);
                }
            }

            // 7. The node check of the position after the reply; without it (the forced-mate
            // searches) only the surrounded-king test, under the node's own heuristics.
            int nPrimary = 0, nFine = 0;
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
                        return -1;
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
                        if constexpr (!bReportRefutations) return -int(v);
                    } else if (v == 0xFF) {
                        nPrimary = nFine = -2;
                    }
                }
            }
            // 8. Once a reply repeats, the pass only looks for verdicts.
            if (bRepetitionFound) continue;

            // 9. - 10. The terms.
            if (ucMover == BLACK_KING) ++ctx.nKingReplies;
            if constexpr (bFull)
                ScoreReplyTerms(node, child, listed, ucMover, ucCaptured, ctx, nPrimary, nFine);
            else
                ScoreLightReplyTerms(node, child, listed, ucMover, ucCaptured, ctx, nPrimary, nFine);

            // 11. The score byte: never 127, which marks a dropped reply.
            const int v = 4 * nPrimary + nFine;
            listed.m_score = std::int8_t(v >= 127 ? 126 : (v < -128 ? -128 : v));
        }

        if (bRepetitionFound) {
            std::uint16_t& rep = td.m_ashRepetitionPly[std::size_t(nPlies)];
            rep = std::max(rep, nRepetitionBound);
            return -3;
        }
        SortMovesByScore(pMoves, pMoves + nCount);

        // A second pass when every kept reply moves one man (not the king, Black not in check)
        // that stands away from its king or is attacked there; a rook's moves are then ordered
        // toward the White king's wing.
        if (nPass == 1 || ctx.nKingReplies != 0 || node.IsBlackInCheck() || nCount == 0 ||
            !AllKeptMovesBySameMan(node, pMoves, nCount)) {
            if (nPass == 0) break;
        } else {
            const int nSq = pMoves[0].m_from & 63;
            if (KingDistance(nSq, node.BlackKingSquare()) != 1 ||
                IsAttackedByWhite(node, FileOf(nSq), RankOf(nSq)))
                continue;
        }
        if (nPlies >= 12 && node.m_board[pMoves[0].m_from & 63] == BLACK_ROOK) SortMovesByKingWing(node, pMoves, nCount);
        break;
    }

    // The cut: the dropped replies sort last.
    int k = nCount - 1;
    while (k >= 0 && pMoves[k].m_score == SCORE_EXCLUDED) --k;
    // The reply-mate probes of the kept replies may settle the node at once.
    if constexpr (bFull && bCheckHeuristics && !bReportRefutations) {
        if (const int v = RunReplyProbeSeries(node, k + 1, pMoves); v != 0) return v;
    }
    return k + 1;
}

// Scorer entry points of the search's Black nodes.
int ScoreModel(TChessboard& n, int c, TMove* p) { return ScoreBlackReplies<false, true, false>(n, c, p); }
int ScoreModelLog(TChessboard& n, int c, TMove* p) { return ScoreBlackReplies<true, true, false>(n, c, p); }
int ScoreLight(TChessboard& n, int c, TMove* p) { return ScoreBlackRepliesLight<false, true>(n, c, p); }
int ScoreLightLog(TChessboard& n, int c, TMove* p) { return ScoreBlackRepliesLight<true, true>(n, c, p); }
int ScoreDefenceRoot(TChessboard& n, int c, TMove* p) { return ScoreBlackReplies<false, true, true>(n, c, p); }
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
    scorers.m_fnPlainCheck = &ScorePlainCheck;
    SetBlackReplyScorers(scorers);
}

}  // namespace tarnwick
