/*
 * Searches for a quick White mate by alternating White and Black nodes, one ply less at each step,
 * under a root loop that deepens by two plies a round. A White node asks the probe's register,
 * then the mate-in-one tests, then tries its moves and needs one that wins. A Black node needs an
 * answer to each reply that can be made, and first tries shorter depths. The rounds share the
 * register and m_nProbeBase, which must be set before a round starts because storing a no-mate
 * depends on it. A stop request unwinds the search as "not found".
 */
#include "engine/ordering/white_scorer/capture_knight_probe.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/evasions.h"
#include "core/heuristic_flags.h"
#include "core/heuristic_rules.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "core/pins.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/ordering/white_scorer/white_scorer_entry.h"
#include "engine/search/main/find_mate.h"
#include "engine/state/search_thread_data.h"
#include "problem/chess_problem.h"
#include "registers/temporary/temporary_register.h"

namespace tarnwick {

namespace {

// Size of the move lists on the stack, one for each node of the recursion.
constexpr int kProbeListCapacity = 256;

[[nodiscard]] bool IsStopForAllThreads(const TChessboard& node) noexcept {
    // A node without a problem has nobody to stop it and counts as running.
    const TChessProblem* pProblem = node.m_pProblem;
    return pProblem && pProblem->Run().m_RunControl.IsStopRequestedForAll();
}

// A Black pawn on nPawn may take on nTo: off every line of its king, moving parallel to that
// line, or not pinned.
[[nodiscard]] bool BlackPawnMayCapture(const TChessboard& b, int nPawn, int nTo) noexcept {
    // Tells by geometry first, so that the pin test runs only for a pawn on a line with its king
    // that would leave that line. King e8, pawn d7: taking on c6 gives (-1)(-1) == (-1)(-1), along
    // the line, allowed; taking on e6 gives 1 against -1, so the pin decides.
    const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
    const int df = (nPawn & 7) - kf, dr = (nPawn >> 3) - kr;
    if (df != 0 && dr != 0 && Abs(df) != Abs(dr)) return true;
    const int ef = (nTo & 7) - (nPawn & 7), er = (nTo >> 3) - (nPawn >> 3);
    if (df * er == dr * ef) return true;
    return !IsPinnedToBlackKing(b, nPawn & 7, nPawn >> 3);
}

// The capture of a Black knight on t in the child is safe: no Black pawn retakes, and Black does
// not attack t or White covers it.
[[nodiscard]] bool IsKnightCaptureSafe(const TChessboard& child, int t) noexcept {
    const int tf = t & 7, tr = t >> 3;
    // A Black pawn retakes from the rank above t, which is at most the seventh, hence tr <= 5. For
    // t = d5 the squares looked at are c6 and e6.
    if (child.m_nBlackPawns != 0 && tr <= 5)
        for (const int x : {tf - 1, tf + 1}) {
            if (x < 0 || x > 7) continue;
            const int s = x + 8 * (tr + 1);
            if (IsBlackPawn(child.m_board[s]) && BlackPawnMayCapture(child, s, t)) return false;
        }
    return !IsAttackedByBlack(child, tf, tr) || IsAttackedByWhite(child, tf, tr);
}

}  // namespace

std::string CaptureKnightProbeLogName(std::int32_t nProblemId) { return "P" + std::to_string(nProblemId) + ".log"; }

TCaptureKnightProbe::TCaptureKnightProbe(std::uint32_t nHashSize)
    : m_pRegister(std::make_unique<TAggregatedTemporaryChessboardRegister>()), m_nHashSize(nHashSize) {
    m_pRegister->SetHashSize(m_nHashSize, false);
}

TCaptureKnightProbe::~TCaptureKnightProbe() = default;

// Results other than 1 and 0xFF are dropped. The stop test matters here: after a stop the Black
// node answers false, and a White loop that was on its last move still arrives with 0xFF, which
// would record an unfinished search as a no-mate.
void TCaptureKnightProbe::StoreCaptureKnightProbeResult(TChessboard& node, std::uint16_t nPlies, std::uint8_t ucResult) {
    if (node.m_nRootMoves < 10 || node.m_nMoves < 3 || IsStopForAllThreads(node) || !BoardIdentifiesPosition(node)) return;
    const TOneColorBishopPlacement placement(node);
    // A mate is filed under the node's own plies, the same key the lookup uses.
    if (ucResult == 1) {
        m_pRegister->StoreResult(node.m_nMoves, node.m_board, true, node.Heur, node.HeurParams, 0);
    } else if (ucResult == 0xFF) {
        // On the probe's main line the node's own plies; inside a shorter probe the plies probed.
        const std::uint16_t n = node.m_nMoves - nPlies == m_nProbeBase ? node.m_nMoves : nPlies;
        // The lookup asks with the node's own plies, so a shorter probe must file its no-mate
        // under the plies it really searched. Root 20, round 5: the base is 15. A node with 18
        // plies left probed 3 deep gives 18 - 3 = 15 and is stored under 18; probed 1 deep it
        // gives 17 and is stored under 1.
        m_pRegister->StoreSubRegisterResult(n, node.m_board, node.Heur, node.HeurParams);
    }
}

std::uint8_t TCaptureKnightProbe::CaptureKnightProbeWhite(TChessboard& node, std::uint16_t nPlies, TMove* pMate, bool bProve,
                                        TProbeTreeNode* pTree) {
    const bool bProbeRoot = node.m_nMoves == node.m_nRootMoves;
    // What the probe's register knows.
    if (!bProbeRoot && node.m_nRootMoves >= 10 && node.m_nMoves >= 3 && BoardIdentifiesPosition(node)) {
        // 254 stands for "nothing known" and lets the node be searched.
        std::uint8_t r = 254;
        {
            const TOneColorBishopPlacement placement(node);
            r = m_pRegister->FindResult(node.m_nMoves, node.m_board, node.Heur, node.HeurParams);
        }
        // At search types from 2 up, a stored 0xFF is not accepted and the node is searched again.
        if (r != 254 && !(r == 0xFF && node.m_ucSearchType >= 2)) {
            // A mate from the register brings no moves with it, so the proof tree gets a leaf that
            // says where the line ends.
            if (r == 1 && pTree) pTree->AddRegisterLeaf();
            return r;
        }
    }
    // Mate-in-one shortcuts.
    if (nPlies == 1) {
        if (IsWhiteMateInOne(node)) return 1;
    } else if (nPlies >= 3 && node.BlackKingEdgeDistance() == 0) {
        // Passes only kings two squares apart on one rank or file: e6 against e8 gives 0 + 2,
        // while a knight's distance sums to 3 and a diagonal one to 4. This finds a mate in one
        // before the deeper move loop starts.
        const int df = Abs(node.m_cWhiteKingFile - node.m_cBlackKingFile), dr = Abs(node.m_cWhiteKingRank - node.m_cBlackKingRank);
        if (std::max(df, dr) == 2 && df + dr == 2 && IsWhiteMateInOne(node)) return 1;
    }

    TMove aMoves[kProbeListCapacity];
    int nCount = 0;
    if (node.IsWhiteInCheck()) {
        nCount = GenerateWhiteCheckEvasions(node, aMoves);
    } else {
        // A man has at most 27 moves (a queen in the centre), so going on only with 28 free slots
        // keeps the list within its bounds.
        for (int sq = 0; sq < 64 && nCount + 28 <= kProbeListCapacity; ++sq)
            if (IsWhiteMan(node.m_board[sq])) nCount += GenerateWhiteManMoves(node, sq, aMoves + nCount);
    }
    if (bProbeRoot) {
        // The probe's root is ordered by the scorer without the heuristic (no probe inside it).
        node.Heur &= ~SH_CAPTUREKNIGHT;
        nCount = ScoreWhiteMoves(node, nCount, aMoves);
        // The bit goes back before the results are stored, since the register calls pass
        // node.Heur.
        node.Heur |= SH_CAPTUREKNIGHT;
    } else if (nPlies >= 11 && node.m_nMoves >= 11) {
        // Inner nodes pay for the scorer only when the remaining depth is large; below that the
        // generator's order is used. The scorer may return a smaller count, which replaces the old
        // one.
        nCount = ScoreWhiteMoves(node, nCount, aMoves);
    }
    if (nCount == 0) {
        StoreCaptureKnightProbeResult(node, nPlies, 0xFF);
        return 0;
    }
    for (int i = 0; i < nCount; ++i) {
        if (IsStopForAllThreads(node)) return 0;
        std::unique_ptr<TProbeTreeNode> pMoveNode = pTree ? std::make_unique<TProbeTreeNode>(aMoves[i]) : nullptr;
        TChessboard& child = PrepareChild(node);
        // The make-move works on a copy, so aMoves[i] stays as generated for the target test and
        // for *pMate.
        TMove made = aMoves[i];
        if (!MakeWhiteMove(child, made)) continue;
        const int t = aMoves[i].m_to & 63;
        // Taking the Black knight safely.
        if (node.m_board[t] == BLACK_KNIGHT && IsKnightCaptureSafe(child, t)) {
            // With bProve the main search must prove the mate after the capture; without it a
            // Black king that has no flight square is enough. nPlies is not passed on, so such a
            // capture can win even in a one-ply probe.
            const bool bWins = bProve ? FindMateBlackReplies(child) == 1
                                      : !BlackKingHasFlightSquare(child, child.m_cBlackKingFile, child.m_cBlackKingRank);
            if (bWins) {
                *pMate = aMoves[i];
                // Wins found without bProve rest on the flight test alone and are not stored as
                // mates.
                if (bProve) StoreCaptureKnightProbeResult(node, nPlies, 1);
                if (pTree) pTree->m_children.push_back(std::move(pMoveNode));
                return 1;
            }
        }
        // At nPlies 1 only the mate-in-one test and the knight captures can succeed; a Black node
        // needs at least two plies.
        if (nPlies >= 3 && CaptureKnightProbeBlack(child, std::uint16_t(nPlies - 1), bProve, pMoveNode.get())) {
            *pMate = aMoves[i];
            if (bProve) StoreCaptureKnightProbeResult(node, nPlies, 1);
            if (pTree) pTree->m_children.push_back(std::move(pMoveNode));
            return 1;
        }
    }
    StoreCaptureKnightProbeResult(node, nPlies, 0xFF);
    return 0;
}

// Succeeds when no reply survives. Each failing exit after the replies are listed and scored
// clears the children gathered so far, so that the proof tree keeps no half-refuted node.
bool TCaptureKnightProbe::CaptureKnightProbeBlack(TChessboard& node, std::uint16_t nPlies, bool bProve, TProbeTreeNode* pTree) {
    TMove aReplies[kProbeListCapacity];
    int nCount = GenerateBlackReplyList(node, aReplies, kProbeListCapacity);
    if (bProve && nCount > 0) {
        const int nKept = ScoreBlackReplies<false, true, false>(node, nCount, aReplies);
        // A negative count means that the scorer rejects the node, which is treated as not
        // refuted.
        if (nKept < 0) return false;
        nCount = nKept;
    }
    if (nCount == 0) {
        // Without replies Black is mated if in check; otherwise it is stalemate, which is no
        // success.
        if (node.IsBlackInCheck()) return true;
        if (pTree) pTree->ClearChildren();
        return false;
    }
    bool bMade = false;
    for (int i = 0; i < nCount; ++i) {
        if (IsStopForAllThreads(node)) return false;
        TChessboard& child = PrepareChild(node);
        TMove reply = aReplies[i];
        const std::int8_t r = MakeBlackMove(child, reply, 0);
        // One hopeless reply settles the whole node, while a refused one is merely not playable
        // and is skipped.
        if (r == MAKE_HOPELESS) {
            if (pTree) pTree->ClearChildren();
            return false;
        }
        if (r == MAKE_REFUSED) continue;
        bMade = true;
        TProbeTreeNode* pReplyNode = pTree ? &pTree->AddChild(aReplies[i]) : nullptr;
        TMove scratch{};
        bool bRefuted = false;
        if (nPlies > 3) {
            // Shorter refutations first, on a saved copy of the child.
            const TChessboard saved = child;
            // Odd depths below the full one, at most 7: nPlies 4 tries 1, nPlies 6 tries 1 and 3,
            // nPlies 12 tries 1, 3, 5 and 7 before the full 11. The child is restored after each,
            // so the next probe starts from an untouched node.
            for (int j = 1; j <= std::min(nPlies - 3, 7) && !bRefuted; j += 2) {
                bRefuted = CaptureKnightProbeWhite(child, std::uint16_t(j), &scratch, bProve, pReplyNode) == 1;
                child = saved;
            }
        }
        if (bRefuted) continue;
        const std::uint8_t ucResult = CaptureKnightProbeWhite(child, std::uint16_t(nPlies - 1), &scratch, bProve, pReplyNode);
        // Read as signed, 0xFF is -1 and 0xFD is -3, so the doubtful answers fail together with 0.
        if (std::int8_t(ucResult) <= 0) {
            if (pTree) pTree->ClearChildren();
            return false;
        }
    }
    // If each listed reply was refused, the node is mate or stalemate, and the check decides
    // which.
    if (bMade || node.IsBlackInCheck()) return true;
    if (pTree) pTree->ClearChildren();
    return false;
}

bool TCaptureKnightProbe::Run(TChessboard& root, TMove* pMate, const std::string& sLogFile) {
    TProbeTreeNode tree;
    // Half of the root's plies is the limit: a root of 15 gives rounds of 1, 3, 5 and 7.
    for (int n = 1; n <= root.m_nMoves / 2; n += 2) {
        m_nProbeBase = std::uint16_t(root.m_nMoves - n);
        tree.ClearChildren();
        if (CaptureKnightProbeWhite(root, std::uint16_t(n), pMate, true, &tree) == 1) {
            // The log is a by-product; a failed write does not change the result.
            if (!sLogFile.empty()) (void)tree.WriteToFile(sLogFile);
            m_nProbeBase = 0;
            return true;
        }
        if (IsStopForAllThreads(root)) break;
        // Main-line no-mates are filed under the node's full plies although only this round's
        // depth was searched. Left in place, they would cut off the deeper rounds, so the register
        // is emptied and its size set again.
        m_pRegister->Clear(-1, true);
        m_pRegister->SetHashSize(m_nHashSize, false);
    }
    m_nProbeBase = 0;
    return false;
}

bool RunRootCaptureKnightProbe(TChessboard& root, TMove* pMove) {
    if (!(root.Heur & SH_CAPTUREKNIGHT) || root.m_nBlackKnights == 0 || root.m_nBlackPawns != 0) return false;
    // Exactly one White officer of whatever kind; White pawns are not counted.
    if (root.m_nWhiteQueens + root.m_nWhiteRooks + root.m_nWhiteBishops + root.m_nWhiteKnights != 1) return false;
    if (!root.IsSearchRoot() || !root.m_pSearchData || ThreadState(root).m_bNoRootProbe) return false;
    if (TestPrecalculatedCoverage(root)) return false;
    root.m_shPositionTraits &= std::uint16_t(~TRAIT_PRECALCULATED_DATA);
    // Roots under 15 plies get the small register, longer ones a register 32 times that size.
    TCaptureKnightProbe probe(root.m_nRootMoves < 15 ? 0x4000u : 0x80000u);
    const std::string sLog = root.m_pProblem ? CaptureKnightProbeLogName(root.m_pProblem->GetProblemId()) : std::string();
    return probe.Run(root, pMove, sLog);
}

}  // namespace tarnwick
