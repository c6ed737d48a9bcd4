// The sea snake's proofs against the reference solver at one White node: a copy with SH_SEASNAKE
// forced on asks each routine whose "true" the sea snake treats as a proof. A mate flag must be a
// reference mate within the node's plies, a mating move a reference mating move; the
// mate-or-safe-queen answer, a narrowing test, must be a mate when no White pawn can reach
// promotion in time. Shared by the walks over sampled lines and over full trees.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/perft.h"
#include "engine/heuristics/seasnake/sea_snake_budgeted_mate.h"
#include "engine/heuristics/seasnake/sea_snake_candidates.h"
#include "engine/heuristics/seasnake/sea_snake_detection.h"
#include "engine/heuristics/seasnake/sea_snake_mate_or_queen.h"
#include "engine/heuristics/seasnake/sea_snake_seven_ply.h"
#include "engine/state/heur_params.h"
#include "engine/state/move_lists.h"
#include "engine/search/hooks/node_check_hook.h"
#include "engine/search/hooks/reply_scorer_hooks.h"
#include "engine/state/search_thread_data.h"
#include "tests/engine/heuristics/made_up_pendulum.h"
#include "tests/support/played_line.h"
#include "tests/support/reference_solver.h"

namespace tarnwick::test_heuristics {

// The node as plain chess: what the reference solver is asked about.
inline TChessboard Plain(const TChessboard& node) {
    TChessboard plain = node;
    plain.Heur = 0;
    plain.HeurParams = 0;
    return plain;
}

inline int MovesLeft(const TChessboard& node) { return (int(node.m_nMoves) + 1) / 2; }

// White to move: move mates within nMoves White moves (this one included) against every defence.
inline bool IsReferenceMatingMove(const TChessboard& node, TMove move, int nMoves) {
    TChessboard plain = Plain(node);
    TChessboard child = plain;
    child.m_pParent = &plain;
    if (!MakeWhiteMove(child, move)) return false;
    const std::vector<TMove> replies = LegalMoves(child);
    if (replies.empty()) return child.IsBlackInCheck();
    if (nMoves <= 1) return false;
    for (TMove reply : replies) {
        TChessboard grand = child;
        grand.m_pParent = &child;
        MakeBlackMove(grand, reply, 1);
        if (!test::ReferenceWhiteMates(grand, nMoves - 1)) return false;
    }
    return true;
}

// A White pawn that can queen within nMoves moves (its rank alone decides).
inline bool CanWhitePawnPromoteWithin(const TChessboard& node, int nMoves) {
    for (int s = 0; s < 64; ++s)
        if (node.m_board[s] == WHITE_PAWN && 7 - (s >> 3) <= nMoves) return true;
    return false;
}

inline TChessboard SeaSnakeCopy(const TChessboard& node) {
    TChessboard probe = node;
    probe.Heur = SH_SEASNAKE;
    probe.HeurParams = ComputeHeurParams(probe);
    return probe;
}

// The moves from the root, for the failure message.
inline std::string LineText(const TChessboard& node) {
    std::vector<std::string> line;
    for (const TChessboard* p = &node; p->m_pParent; p = p->m_pParent) line.push_back(MoveCoordinates(p->m_lastMove));
    std::string s;
    for (auto it = line.rbegin(); it != line.rend(); ++it) s += *it + " ";
    return s.empty() ? "the root" : s;
}

struct TProofCounts {
    int m_nWhiteNodes = 0;
    int m_nProofs = 0;      // "true" answers checked against the reference
    int m_aByKind[4] = {};  // generator's flag, budgeted search, seven-ply search, mate-or-queen
};

// White to move in node (linked to its line, with search data). Asks every routine whose "true"
// is taken as a proof and checks each "true" against the reference; counts them.
inline void CheckSeaSnakeProofs(TChessboard& node, const std::string& sName, TProofCounts& counts) {
    const std::string sWhere = sName + " at " + LineText(node);
    const int nMoves = MovesLeft(node);
    int nTrue = 0;
    {
        TChessboard probe = SeaSnakeCopy(node);
        TMove a[kMoveListCapacity];
        if (GenerateWhiteCandidateMoves(probe, a).m_bMate) {
            ++nTrue;
            ++counts.m_aByKind[0];
            TChessboard plain = Plain(node);
            EXPECT_TRUE(test::ReferenceWhiteMates(plain, nMoves)) << "generator's mate flag: " << sWhere;
        }
    }
    {
        TChessboard probe = SeaSnakeCopy(node);
        const bool bMoved = node.m_pParent && !node.m_lastMove.IsPass();
        const std::uint8_t ucTracked = bMoved ? std::uint8_t(node.m_lastMove.m_to & 63) : 255;
        const std::uint8_t ucHome = bMoved ? std::uint8_t(node.m_lastMove.m_from & 63) : 255;
        TMove mate{};
        if (BudgetedMateSearchRoot(probe, ucTracked, ucHome, &mate)) {
            ++nTrue;
            ++counts.m_aByKind[1];
            EXPECT_TRUE(IsReferenceMatingMove(node, mate, nMoves))
                << "budgeted search's mate " << MoveCoordinates(mate) << ": " << sWhere;
        }
    }
    if (node.m_nMoves <= 7) {
        TChessboard probe = SeaSnakeCopy(node);
        TMove mate{};
        if (FindMateWithinSevenPlies(probe, mate)) {
            ++nTrue;
            ++counts.m_aByKind[2];
            EXPECT_TRUE(IsReferenceMatingMove(node, mate, nMoves))
                << "seven-ply mate " << MoveCoordinates(mate) << ": " << sWhere;
        }
    }
    {
        TChessboard probe = SeaSnakeCopy(node);
        if (HasMateOrSafeQueenPromotion<1>(probe) && !CanWhitePawnPromoteWithin(node, 1)) {
            ++nTrue;
            ++counts.m_aByKind[3];
            TChessboard plain = Plain(node);
            EXPECT_TRUE(test::ReferenceWhiteMates(plain, 1)) << "mate-or-queen, one move: " << sWhere;
        }
        if (node.m_nMoves >= 3 && HasMateOrSafeQueenPromotion<2>(probe) && !CanWhitePawnPromoteWithin(node, 2)) {
            ++nTrue;
            ++counts.m_aByKind[3];
            TChessboard plain = Plain(node);
            EXPECT_TRUE(test::ReferenceWhiteMates(plain, 2)) << "mate-or-queen, two moves: " << sWhere;
        }
    }
    counts.m_nProofs += nTrue;
}

// For the life of the object the searches see the given light reply scorer (switched on) and
// node check, as a run with the reply scorers on does; afterwards the hooks are as they were.
class TScopedReplyJudges {
public:
    TScopedReplyJudges(TBlackReplyScorer fnLight, TNodeCheckFn fnCheck) {
        m_bWasOn = AreBlackReplyScorersEnabled();
        m_fnWasCheck = NodeCheckHook();
        SetBlackReplyScorersEnabled(true);
        m_was.m_fnModel = BlackReplyScorerFor(false, false);
        m_was.m_fnModelLog = BlackReplyScorerFor(false, true);
        m_was.m_fnLight = BlackReplyScorerFor(true, false);
        m_was.m_fnLightLog = BlackReplyScorerFor(true, true);
        m_was.m_fnDefenceRoot = BlackReplyScorerForDefenceRoot(false);
        m_was.m_fnDefenceRootLog = BlackReplyScorerForDefenceRoot(true);
        m_was.m_fnPlainCheck = BlackReplyScorerForPlainCheck();
        TBlackReplyScorers now = m_was;
        now.m_fnLight = fnLight;
        SetBlackReplyScorers(now);
        SetNodeCheckHook(fnCheck);
    }
    ~TScopedReplyJudges() {
        SetBlackReplyScorers(m_was);
        SetBlackReplyScorersEnabled(m_bWasOn);
        SetNodeCheckHook(m_fnWasCheck);
    }
    TScopedReplyJudges(const TScopedReplyJudges&) = delete;
    TScopedReplyJudges& operator=(const TScopedReplyJudges&) = delete;

private:
    TBlackReplyScorers m_was;
    bool m_bWasOn = false;
    TNodeCheckFn m_fnWasCheck = nullptr;
};

// A root from a FEN with search data, the sea-snake record the detection finds (void when none)
// and no heuristic on the walked nodes themselves.
struct TWalkRoot {
    test::TPlayedLine m_line;
    TChessboard& m_root;
    // nMoves: the side to move's moves (a White root has 2n - 1 plies, a Black one 2n).
    // bMadeUp: where the detection finds no pattern at a White root, a made-up pendulum.
    // nDetectMoves: a White root's detection looks as far as that many moves (the pattern needs a
    // long horizon), while the walk keeps the short one the reference solver can check.
    TWalkRoot(const std::string& sFen, int nMoves, bool bMadeUp = false, int nDetectMoves = 0)
        : m_line(sFen, nMoves), m_root(m_line.Node()) {
        AttachSearchData(m_root);
        if (m_root.m_nMoves & 1) {
            const std::uint16_t nPlies = m_root.m_nMoves, nRootPlies = m_root.m_nRootMoves;
            if (nDetectMoves > nMoves) m_root.m_nMoves = m_root.m_nRootMoves = std::uint16_t(2 * nDetectMoves - 1);
            ApplySeaSnakeDetection(m_root);
            m_root.m_nMoves = nPlies;
            m_root.m_nRootMoves = nRootPlies;
            if (bMadeUp) (void)MakeUpPendulum(m_root);
        } else {
            // Black to move: the promotion lines of a bishop pendulum on g8/h8, which the detection
            // cannot see from here. The runner pawns stay unheld: held ones would widen the
            // horizon past these short lines.
            TSeaSnakeState& record = ThreadState(m_root).m_SeaSnake;
            record.m_FirstSquare = std::uint8_t(String2Square("g8"));
            record.m_SecondSquare = std::uint8_t(String2Square("h8"));
            record.m_ManCode = BLACK_BISHOP;
        }
        m_root.Heur = 0;
        m_root.HeurParams = 0;
    }
    ~TWalkRoot() { FreeSearchData(m_root); }
    TWalkRoot(const TWalkRoot&) = delete;
    TWalkRoot& operator=(const TWalkRoot&) = delete;
};

// Every node of the tree below a root to nPlies plies: every White move, every Black reply, the
// proofs checked at each White node.
class TFullTreeWalk {
public:
    explicit TFullTreeWalk(std::string sName) : m_sName(std::move(sName)) {}

    void Visit(TChessboard& node, int nPlies) {
        if (node.m_nMoves & 1) {
            ++m_counts.m_nWhiteNodes;
            CheckSeaSnakeProofs(node, m_sName, m_counts);
        }
        if (nPlies == 0 || node.m_nMoves <= 1) return;
        const bool bWhite = (node.m_nMoves & 1) != 0;
        for (TMove m : LegalMoves(node)) {
            TChessboard child = node;
            child.m_pParent = &node;
            if (bWhite ? !MakeWhiteMove(child, m) : MakeBlackMove(child, m, 1) != MAKE_DONE) continue;
            Visit(child, nPlies - 1);
        }
    }
    const TProofCounts& Counts() const noexcept { return m_counts; }

private:
    std::string m_sName;
    TProofCounts m_counts;
};

}  // namespace tarnwick::test_heuristics
