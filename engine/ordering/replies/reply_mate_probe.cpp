#include "engine/ordering/replies/reply_mate_probe.h"

#include <algorithm>
#include <array>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/evasions.h"
#include "core/types.h"
#include "engine/nodecheck/node_check.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/search/hooks/ffm_candidate_hooks.h"
#include "engine/search/main/find_mate.h"
#include "engine/search/node/guarded_figure_tests.h"
#include "engine/state/move_lists.h"
#include "engine/search/shortcuts/node_mate_tests.h"
#include "engine/search/node/node_scoring.h"
#include "engine/search/stores/register_access.h"
#include "engine/state/run_poll.h"
#include "engine/state/search_thread_data.h"
#include "engine/search/stores/table_probe.h"

namespace tarnwick {

namespace {

// The register is asked only about positions its key identifies and at depths it keeps.
bool MayUseRegister(const TChessboard& node) noexcept {
    if (node.m_nRootMoves < 10) return false;
    const TSearchStatePlain& td = ThreadState(node);
    if (node.m_nMoves < 3 && !(td.m_nQuickerMateNesting && td.m_nQuickerMateExtraMoves)) return false;
    return BoardIdentifiesPosition(node);
}

// A proven defence is "no mate" only under the heuristics in force: the sub-register of their
// key takes it, the main store never does.
void StoreDefence(TChessboard& node) {
    if (node.Heur == 0) return;
    StoreShortSearchResult(node, node.m_nMoves, false);
}

std::uint16_t& RepetitionEntry(TSearchStatePlain& td, int nPlies) noexcept {
    return td.m_ashRepetitionPly[std::size_t(std::clamp(nPlies, 0, int(kSearchStackSize) - 1))];
}

// White mates in at most two moves (the node's plies permitting).
bool HasMateInTwoAtMost(TChessboard& node) {
    if (node.m_nMoves <= 1) return IsWhiteMateInOne(node);
    if (node.m_nMoves <= 3) return IsMateInTwo(node);
    TChessboard copy = node;
    copy.m_nMoves = 3;
    return IsMateInTwo(copy);
}

int GenerateBlackRepliesWithPass(TChessboard& node, TMove* pMoves) {
    int n = GenerateAllBlackReplies(node, pMoves);
    if (!node.IsBlackInCheck() && node.OneColorPlayState() != 0) {
        const std::uint8_t k = std::uint8_t(node.BlackKingSquare());
        pMoves[n++] = TMove{k, k, 0, 0};
    }
    return n;
}

}  // namespace

bool UsesFFMCandidatesInProbe(const TChessboard& node, std::uint16_t d) noexcept {
    if (!(node.Heur & SH_FINDFORCEDMATE) || !node.m_pSearchData) return false;
    const TSearchStatePlain& td = ThreadState(node);
    return td.m_bFFMPreliminary == 0 && int(d) >= int(td.FFMPassLevel) - 2;
}

std::uint8_t FindNodeInTempRegister(TChessboard& node, std::uint16_t d) {
    std::uint8_t r = 254;
    if (MayUseRegister(node)) {
        const std::uint8_t a = RegisterFindResult(node, node.m_nMoves);
        if (a == RESULT_MATE) r = 1;
        else if (a == RESULT_NO_MATE) r = 0;
    }
    if (r != 254 || d < 6) return r;
    return HasMateInTwoAtMost(node) ? 1 : 254;
}

TReplyProbeResult ReplyMateProbeWhite(TChessboard& node, std::uint16_t d) {
    TSearchStatePlain& td = ThreadState(node);
    const int nPlies = node.m_nMoves;

    // 1. A table's verdict is exact.
    if (const int t = ProbeTablesForWhite(node, nPlies); t >= 0) return t == 0 ? PROBE_DEFENCE : PROBE_NO_DEFENCE;
    // 2. The register: a known mate ends the probe here; a known "no mate" is a defence the
    // register vouches for.
    if (MayUseRegister(node)) {
        const std::uint8_t r = RegisterFindResult(node, std::uint16_t(nPlies));
        if (r == RESULT_MATE) return PROBE_NO_DEFENCE;
        if (r == RESULT_NO_MATE || r == RESULT_DOUBTFUL) return PROBE_DEFENCE_CONDITIONAL;
    }

    // 3. White's list. In the forced-mate passes White tries only the candidates of the thread's
    // pass level once the probe has that many plies before it: a defence against them is the
    // heuristics' only, and an empty candidate list proves nothing. Elsewhere every White move;
    // under SH_FINDFORCEDMATE a defence still stays conditional (the pass's make-move and
    // admission bend White's play).
    std::array<TMove, kMoveListCapacity> aMoves;
    int nCount = 0;
    bool bConditional = (node.Heur & SH_FINDFORCEDMATE) != 0;
    if (UsesFFMCandidatesInProbe(node, d)) {
        nCount = GenerateFFMCandidatesAux(node, aMoves.data(), node.IsKnightCheckingCycle(8),
                                          std::min<std::size_t>(kFFMCandidateListCapacity, aMoves.size()));
        if (nCount == 0) return PROBE_DEFENCE_CONDITIONAL;
    } else {
        nCount = GenerateAllWhiteMoves(node, aMoves.data());
    }
    if (d > 3 && nCount > 1) {
        const int nKept = ScoreAndSortWhiteMoves(node, std::uint8_t(std::min(nCount, 255)), aMoves.data());
        if (nKept < nCount && (node.Heur != 0 || node.OneColorPlayState() != 0)) bConditional = true;
        nCount = nKept;
    }

    bool bPlayed = false, bRepetition = false;
    std::uint16_t nRepMax = 0;
    for (int i = 0; i < nCount; ++i) {
        if (PollRunStop(node)) {
            RepetitionEntry(td, nPlies) = node.m_nRootMoves;
            return PROBE_REPETITION_OR_STOP;
        }
        TChessboard& child = PrepareChild(node);
        TMove move = aMoves[std::size_t(i)];
        if (MakeWhiteMove(child, move) == std::uint8_t(MAKE_REFUSED)) {
            // Only the heuristics refuse a move that plain chess allows.
            if (node.Heur != 0 || node.OneColorPlayState() != 0) bConditional = true;
            continue;
        }
        bPlayed = true;
        if (const TChessboard* pA = FindRepeatedAncestor(child, node.m_nRootMoves)) {
            nRepMax = std::max(nRepMax, pA->m_nMoves);
            bRepetition = true;
            continue;
        }
        if (!IsWhiteMoveAdmittedByHeuristics(child)) {
            bConditional = true;
            continue;
        }
        switch (ReplyMateProbeBlack(child, std::uint16_t(d - 1))) {
        case PROBE_NO_DEFENCE:
            // This move leaves Black nothing proven; nothing is stored (no mate was proved).
            return PROBE_NO_DEFENCE;
        case PROBE_DEFENCE_CONDITIONAL:
            bConditional = true;
            break;
        case PROBE_REPETITION_OR_STOP:
            if (IsStoreBlockedByRunControl(node)) {
                RepetitionEntry(td, nPlies) = node.m_nRootMoves;
                return PROBE_REPETITION_OR_STOP;
            }
            nRepMax = std::max(nRepMax, RepetitionEntry(td, nPlies - 1));
            bRepetition = true;
            break;
        case PROBE_DEFENCE:
            break;
        }
    }

    if (!bPlayed) return bConditional ? PROBE_DEFENCE_CONDITIONAL : PROBE_DEFENCE;
    if (bRepetition && nRepMax > nPlies) {
        RepetitionEntry(td, nPlies) = nRepMax;
        return PROBE_REPETITION_OR_STOP;
    }
    StoreDefence(node);
    return bRepetition || bConditional ? PROBE_DEFENCE_CONDITIONAL : PROBE_DEFENCE;
}

TReplyProbeResult ReplyMateProbeBlack(TChessboard& node, std::uint16_t d) {
    TSearchStatePlain& td = ThreadState(node);
    const int nPlies = node.m_nMoves;
    if (node.m_pSearchData->m_State.m_ucStopFlag.load(std::memory_order_relaxed) >= 2) return PROBE_NO_DEFENCE;

    std::array<TMove, kMoveListCapacity> aMoves;
    int nCount = GenerateBlackRepliesWithPass(node, aMoves.data());
    const bool bGenerated = nCount > 0;
    if (d >= 2 && nCount > 0) {
        const int rc = ScoreBlackReplies<false, true, false>(node, nCount, aMoves.data());
        if (rc == -1 || rc == -2) return PROBE_DEFENCE_CONDITIONAL;
        if (rc < -2) {
            if (RepetitionEntry(td, nPlies) > nPlies) return PROBE_REPETITION_OR_STOP;
            return PROBE_DEFENCE_CONDITIONAL;
        }
        nCount = rc;
    }
    // Without heuristics the make-move refuses only illegal replies: no reply left is a stalemate.
    // Under them a refused reply may be legal, and no reply left proves nothing.
    const bool bRestricted = node.Heur != 0 || node.OneColorPlayState() != 0;
    if (nCount == 0) {
        if (node.IsBlackInCheck()) return PROBE_NO_DEFENCE;
        return bGenerated && bRestricted ? PROBE_NO_DEFENCE : PROBE_DEFENCE;
    }

    bool bPlayed = false, bRefused = false;
    for (int j = 0; j < nCount; ++j) {
        if (PollRunStop(node)) return PROBE_REPETITION_OR_STOP;
        TChessboard& child = PrepareChild(node);
        TMove reply = aMoves[std::size_t(j)];
        const std::int8_t nMade = MakeBlackMove(child, reply, 0);
        if (nMade == MAKE_REFUSED) {
            bRefused = true;
            continue;
        }
        // Hopeless under the heuristics: a defence only they vouch for.
        if (nMade == MAKE_HOPELESS) return PROBE_DEFENCE_CONDITIONAL;
        bPlayed = true;
        if (IsWhiteMateInOne(child)) continue;

        TReplyProbeResult result = PROBE_NO_DEFENCE;
        if (d <= 1) {
            if (const TChessboard* pA = FindRepeatedAncestor(child, node.m_nRootMoves)) {
                RepetitionEntry(td, nPlies) = pA->m_nMoves;
                return PROBE_REPETITION_OR_STOP;
            }
            if (node.m_ucSearchType > 1) continue;
            const std::uint8_t v = CheckSpecialHeuristics(child);
            if (v == SHV_REJECT) return PROBE_DEFENCE_CONDITIONAL;
            if (v == SHV_IMPOSSIBLE) return PROBE_DEFENCE;  // White is checkmated
            continue;
        }
        const std::uint8_t t = FindNodeInTempRegister(child, std::uint16_t(d - 1));
        if (t == 1) continue;
        if (t == 0) {
            result = PROBE_DEFENCE_CONDITIONAL;
        } else {
            const TReplyProbeResult w = ReplyMateProbeWhite(child, std::uint16_t(d - 1));
            if (w == PROBE_NO_DEFENCE) continue;
            if (w == PROBE_REPETITION_OR_STOP) {
                if (IsStoreBlockedByRunControl(node)) return PROBE_REPETITION_OR_STOP;
                const std::uint16_t rep = RepetitionEntry(td, nPlies - 1);
                RepetitionEntry(td, nPlies) = rep;
                return rep > nPlies ? PROBE_REPETITION_OR_STOP : PROBE_DEFENCE_CONDITIONAL;
            }
            result = w;
        }
        StoreDefence(child);
        return result;
    }
    if (bPlayed) return PROBE_NO_DEFENCE;
    if (node.IsBlackInCheck()) return PROBE_NO_DEFENCE;
    return bRefused && bRestricted ? PROBE_NO_DEFENCE : PROBE_DEFENCE;
}

void InstallReplyMateProbe() noexcept { SetReplyMateProbeWhite(&ReplyMateProbeWhite); }

namespace {

// Black's move m took the White man mCaptured; pAfter is the position it led to (White to move).
// Without White rooks and queens (minor-piece mode) every White officer counts, and a pawn when
// the Black king stands just above the capture square and still has a flight; otherwise only an
// officer counts.
bool IsTellingCapture(TChessboard& after, const TMove& m, TPieceCode ucCaptured, bool bMinor) noexcept {
    if (m.IsPass() || ucCaptured == EMPTY) return false;
    const int nKind = PieceKind(ucCaptured);
    if (!bMinor) return nKind >= FIG_BISHOP;
    if (nKind >= FIG_BISHOP) return true;
    if (ucCaptured != WHITE_PAWN) return false;
    const int nSq = m.m_to & 63, kf = after.m_cBlackKingFile, kr = after.m_cBlackKingRank;
    const int nDf = kf - FileOf(nSq), nDr = kr - RankOf(nSq);
    return nDf >= -2 && nDf <= 2 && nDr >= 0 && nDr <= 2 && BlackKingHasFlightSquare(after, kf, kr);
}

// The man the last move of pAfter took (EMPTY when it took none or when the line is cut).
TPieceCode CapturedBy(const TChessboard* pAfter) noexcept {
    if (!pAfter || !pAfter->m_pParent || pAfter->m_lastMove.IsPass()) return EMPTY;
    return pAfter->m_pParent->m_board[pAfter->m_lastMove.m_to & 63];
}

constexpr std::uint32_t kSecondSeriesBlockers = SH_SWEEPINGWHITEROOK | SH_ONECOLORPLAYPOSSIBLE | SH_ZUGZWANGTRIANGLES |
                                                SH_USEBLOCKBLACKPAWNSLEVEL | SH_SEASNAKE;

}  // namespace

bool IsMinorPieceProbeMode(const TChessboard& node) noexcept {
    return node.m_nWhiteRooks == 0 && node.m_nWhiteQueens == 0 && node.m_nWhiteBishops + node.m_nWhiteKnights <= 2 &&
           (node.Heur & SH_ASSERTBLACKKINGSURROUNDED) != 0;
}

bool SecondProbeSeriesRuns(const TChessboard& node) noexcept {
    if (!node.m_pSearchData || node.m_nMoves <= 13) return false;
    const TSearchStatePlain& td = ThreadState(node);
    if (td.m_nWhiteScorerNesting != 0 || (node.Heur & kSecondSeriesBlockers) != 0) return false;
    if (node.Heur & SH_FINDFORCEDMATE) return td.m_ucFFMDepth != 0 || td.VerifyHeuristics > 0 || td.m_bFFMCustom != 0;
    return true;
}

bool SecondProbeSeriesForcing(TChessboard& node) noexcept {
    const bool bMinor = IsMinorPieceProbeMode(node);
    const int nPlayed = int(node.m_nRootMoves) - int(node.m_nMoves);
    if (nPlayed <= 8 && node.m_nWhiteRooks + node.m_nWhiteQueens == 0) {
        const int nBlackHeavy = node.m_nBlackRooks + node.m_nBlackQueens;
        const int nMinors = node.m_nWhiteBishops + node.m_nWhiteKnights + node.m_nBlackBishops + node.m_nBlackKnights;
        if (nBlackHeavy == 0 || (nBlackHeavy == 1 && nMinors <= 6)) return true;
    }
    TChessboard* pParent = node.m_pParent;
    if (!pParent) return false;
    if (IsTellingCapture(*pParent, pParent->m_lastMove, CapturedBy(pParent), bMinor)) return true;
    if (!pParent->m_lastMove.IsPass() && pParent->m_lastMove.PromotionKind() != 0) return true;
    TChessboard* pSecond = pParent->m_pParent;
    TChessboard* pThird = pSecond ? pSecond->m_pParent : nullptr;
    if (pThird && pSecond->IsBlackInCheck() &&
        IsTellingCapture(*pThird, pThird->m_lastMove, CapturedBy(pThird), bMinor))
        return true;
    return false;
}

bool SecondProbeSeriesProbesReply(const TChessboard& node, const TChessboard& child, bool bForcing) noexcept {
    if (bForcing) return true;
    const TMove& m = child.m_lastMove;
    if (m.IsPass()) return false;
    if (PieceKind(node.m_board[m.m_to & 63]) >= FIG_BISHOP && IsWhiteMan(node.m_board[m.m_to & 63])) return true;
    if (m.PromotionKind() != 0) return true;
    return IsLastMoveOnDLFUSquare(child);
}

int RunReplyProbeSeries(TChessboard& node, int nKept, TMove* pMoves) {
    if (!node.m_pSearchData || node.m_ucSearchType > 1 || !ReplyMateProbeWhiteHook()) return 0;
    TSearchStatePlain& td = ThreadState(node);
    if (node.m_nRootMoves <= 11 || node.m_nMoves <= 9) return 0;
    if (td.m_nQuickerMateNesting || td.m_nReplyProbeNesting) return 0;
    if ((node.Heur & SH_ONECOLORPLAYPOSSIBLE) && node.OneColorPlayState() != 0 && node.OneColorPlayState() != 3)
        return 0;
    td.m_shReplyProbeDepth = 0;
    const int nPlies = node.m_nMoves;
    const auto verdict = [&](TReplyProbeResult v) {
        if (v == PROBE_REPETITION_OR_STOP) RepetitionEntry(td, nPlies + 1) = RepetitionEntry(td, nPlies);
        return -int(v);
    };
    for (int i = 1; i < nKept; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove reply = pMoves[i];
        if (MakeBlackMove(child, reply, 0) == MAKE_REFUSED) continue;
        const TReplyProbeResult v = TryReplyMateProbe(child);
        if (v != PROBE_NO_DEFENCE) return verdict(v);
    }

    // The second series: deeper probes, of every kept reply after a forcing line, else of the
    // replies that change the material or touch a guarded figure's square.
    if (!SecondProbeSeriesRuns(node)) return 0;
    const bool bForcing = SecondProbeSeriesForcing(node);
    const std::uint16_t nLast = nPlies < 21 || (node.Heur & SH_FINDFORCEDMATE) ? 6 : 8;
    const std::uint16_t nFirst = std::uint16_t(td.m_shReplyProbeDepth + 2);
    if (nFirst > nLast) return 0;
    for (int i = nFirst == nLast ? 1 : 0; i < nKept; ++i) {
        TChessboard& child = PrepareChild(node);
        TMove reply = pMoves[i];
        if (MakeBlackMove(child, reply, 0) == MAKE_REFUSED) continue;
        if (!SecondProbeSeriesProbesReply(node, child, bForcing)) continue;
        // A loaded table answers the position exactly; the search asks it itself.
        if (ProbeTablesForWhite(child, child.m_nMoves) >= 0) continue;
        const TReplyProbeResult v = ReplyMateProbeDeepening(child, nFirst, nLast, true);
        if (v != PROBE_NO_DEFENCE) return verdict(v);
    }
    return 0;
}

}  // namespace tarnwick
