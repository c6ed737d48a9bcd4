// The sea snake's proofs against the reference solver, on the nodes of short lines: from each
// position the walk plays the generator's first candidates and a spread of Black's replies, and at
// every White node it forces SH_SEASNAKE on a copy and asks each routine whose "true" the sea snake
// treats as a proof. A mate flag must be a reference mate within the node's plies, a mating move a
// reference mating move; the mate-or-safe-queen answer, a narrowing test, must be a mate when no
// White pawn can reach promotion in time. The peer problems, which mostly have no pattern, get a
// made-up pendulum so that the generator plans on them too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/heuristic_flags.h"
#include "core/make_move.h"
#include "core/perft.h"
#include "engine/heuristics/sea_snake_budgeted_mate.h"
#include "engine/heuristics/sea_snake_candidates.h"
#include "engine/heuristics/sea_snake_detection.h"
#include "engine/heuristics/sea_snake_mate_or_queen.h"
#include "engine/heuristics/sea_snake_seven_ply.h"
#include "engine/search/heur_params.h"
#include "engine/search/move_lists.h"
#include "engine/search/search_thread_data.h"
#include "tests/engine/heuristics/made_up_pendulum.h"
#include "tests/support/directmates.h"
#include "tests/support/played_line.h"
#include "tests/support/reference_solver.h"

namespace tarnwick {
namespace {

// The node as plain chess: what the reference solver is asked about.
TChessboard Plain(const TChessboard& node) {
    TChessboard plain = node;
    plain.Heur = 0;
    plain.HeurParams = 0;
    return plain;
}

int MovesLeft(const TChessboard& node) { return (int(node.m_nMoves) + 1) / 2; }

// White to move: move mates within nMoves White moves (this one included) against every defence.
bool IsReferenceMatingMove(const TChessboard& node, TMove move, int nMoves) {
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
bool CanWhitePawnPromoteWithin(const TChessboard& node, int nMoves) {
    for (int s = 0; s < 64; ++s)
        if (node.m_board[s] == WHITE_PAWN && 7 - (s >> 3) <= nMoves) return true;
    return false;
}

struct TWalkCounts {
    int m_nWhiteNodes = 0;
    int m_nProofs = 0;  // "true" answers checked against the reference
    int m_aByKind[4] = {};  // generator's flag, budgeted search, seven-ply search, mate-or-queen
};

class TProofWalk {
public:
    TProofWalk(std::string sName, int nWhiteNodeLimit) : m_sName(std::move(sName)), m_nLimit(nWhiteNodeLimit) {}

    void Visit(TChessboard& node) {
        if (node.m_nMoves & 1) VisitWhite(node);
        else VisitBlack(node);
    }
    const TWalkCounts& Counts() const noexcept { return m_counts; }

private:
    void VisitWhite(TChessboard& node) {
        if (m_counts.m_nWhiteNodes >= m_nLimit) return;
        ++m_counts.m_nWhiteNodes;
        CheckProofs(node);
        // The walk follows the first candidates of a fresh copy (the first legal moves when the
        // generator leaves none).
        TMove aCandidates[kMoveListCapacity];
        TChessboard probe = SeaSnakeCopy(node);
        const TSeaSnakeCandidates c = GenerateWhiteCandidateMoves(probe, aCandidates);
        if (node.m_nMoves <= 1) return;
        std::vector<TMove> walk(aCandidates, aCandidates + std::min<int>(c.m_nCount, kWhiteBranches));
        if (walk.empty()) {
            const std::vector<TMove> all = LegalMoves(node);
            walk.assign(all.begin(), all.begin() + std::min<std::size_t>(all.size(), kWhiteBranches));
        }
        for (TMove m : walk) {
            TChessboard child = node;
            child.m_pParent = &node;
            if (!MakeWhiteMove(child, m)) continue;
            VisitBlack(child);
        }
    }

    void VisitBlack(TChessboard& node) {
        const std::vector<TMove> replies = LegalMoves(node);
        if (replies.empty() || node.m_nMoves == 0) return;
        // The first, the last and one between: captures and promotions come first in the list,
        // quiet king moves last.
        std::vector<std::size_t> aPick{0};
        if (replies.size() > 2) aPick.push_back(replies.size() / 2);
        if (replies.size() > 1) aPick.push_back(replies.size() - 1);
        for (std::size_t i : aPick) {
            TChessboard child = node;
            child.m_pParent = &node;
            TMove reply = replies[i];
            MakeBlackMove(child, reply, 1);
            VisitWhite(child);
        }
    }

    static TChessboard SeaSnakeCopy(const TChessboard& node) {
        TChessboard probe = node;
        probe.Heur = SH_SEASNAKE;
        probe.HeurParams = ComputeHeurParams(probe);
        return probe;
    }

    // Asks every routine whose "true" is taken as a proof.
    void CheckProofs(TChessboard& node) {
        const std::string sWhere = m_sName + " at " + PositionText(node);
        const int nMoves = MovesLeft(node);
        int nTrue = 0;
        {
            TChessboard probe = SeaSnakeCopy(node);
            TMove a[kMoveListCapacity];
            if (GenerateWhiteCandidateMoves(probe, a).m_bMate) {
                ++nTrue;
                ++m_counts.m_aByKind[0];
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
                ++m_counts.m_aByKind[1];
                EXPECT_TRUE(IsReferenceMatingMove(node, mate, nMoves))
                    << "budgeted search's mate " << MoveCoordinates(mate) << ": " << sWhere;
            }
        }
        if (node.m_nMoves <= 7) {
            TChessboard probe = SeaSnakeCopy(node);
            TMove mate{};
            if (FindMateWithinSevenPlies(probe, mate)) {
                ++nTrue;
                ++m_counts.m_aByKind[2];
                EXPECT_TRUE(IsReferenceMatingMove(node, mate, nMoves))
                    << "seven-ply mate " << MoveCoordinates(mate) << ": " << sWhere;
            }
        }
        {
            TChessboard probe = SeaSnakeCopy(node);
            if (HasMateOrSafeQueenPromotion<1>(probe) && !CanWhitePawnPromoteWithin(node, 1)) {
                ++nTrue;
                ++m_counts.m_aByKind[3];
                TChessboard plain = Plain(node);
                EXPECT_TRUE(test::ReferenceWhiteMates(plain, 1)) << "mate-or-queen, one move: " << sWhere;
            }
            if (node.m_nMoves >= 3 && HasMateOrSafeQueenPromotion<2>(probe) && !CanWhitePawnPromoteWithin(node, 2)) {
                ++nTrue;
                ++m_counts.m_aByKind[3];
                TChessboard plain = Plain(node);
                EXPECT_TRUE(test::ReferenceWhiteMates(plain, 2)) << "mate-or-queen, two moves: " << sWhere;
            }
        }
        m_counts.m_nProofs += nTrue;
    }

    // The moves from the root, for the failure message.
    static std::string PositionText(const TChessboard& node) {
        std::vector<std::string> line;
        for (const TChessboard* p = &node; p->m_pParent; p = p->m_pParent)
            line.push_back(MoveCoordinates(p->m_lastMove));
        std::string s;
        for (auto it = line.rbegin(); it != line.rend(); ++it) s += *it + " ";
        return s.empty() ? "the root" : s;
    }

    static constexpr int kWhiteBranches = 2;
    std::string m_sName;
    int m_nLimit;
    TWalkCounts m_counts;
};

// A root from a FEN with search data, the sea-snake record the detection finds (void when none)
// and no heuristic on the walked nodes themselves.
struct TWalkRoot {
    test::TPlayedLine m_line;
    TChessboard& m_root;
    // nMoves: the side to move's moves (a White root has 2n - 1 plies, a Black one 2n).
    // bMadeUp: where the detection finds no pattern at a White root, a made-up pendulum.
    TWalkRoot(const std::string& sFen, int nMoves, bool bMadeUp = false) : m_line(sFen, nMoves), m_root(m_line.Node()) {
        AttachSearchData(m_root);
        if (m_root.m_nMoves & 1) {
            ApplySeaSnakeDetection(m_root);
            if (bMadeUp) (void)test_heuristics::MakeUpPendulum(m_root);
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

TEST(SeaSnakeProofs, SeaSnakeFixturesAgreeWithTheReference) {
    const struct {
        const char* szFen;
        int nMoves;
    } aCases[] = {
        // The bishop shuttles a7-b8 while the White king walks.
        {"6k1/b7/4KP1P/2Pp4/3P4/8/8/8 w - -", 5},
        {"6k1/b7/4KP1P/2Pp4/8/3P4/8/8 w - -", 4},
        // The bishop shuttles g1-h2; the king walks d1-d2-d3-e3.
        {"8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn w - -", 5},
        // A bishop keeps the rook g7 pinned while the king walks.
        {"7k/6r1/b7/8/8/8/1B6/4K3 w - -", 5},
        // Black to move: a promotion that White takes or mates through, and a rook that guards
        // the back rank from home.
        {"k7/8/2K5/8/8/8/1p6/7R b - -", 4},
        {"k7/r7/1K6/8/8/8/2p5/7R b - -", 4},
        {"6rk/6pp/8/8/8/8/4p3/K2R4 b - -", 4},
        {"7k/5K2/6p1/7r/8/8/8/R7 b - -", 4},
    };
    int nProofs = 0;
    int aByKind[4] = {};
    for (const auto& c : aCases) {
        TWalkRoot root(c.szFen, c.nMoves);
        TProofWalk walk(c.szFen, 1500);
        walk.Visit(root.m_root);
        EXPECT_GT(walk.Counts().m_nWhiteNodes, 1) << c.szFen;
        for (int i = 0; i < 4; ++i) aByKind[i] += walk.Counts().m_aByKind[i];
        nProofs += walk.Counts().m_nProofs;
    }
    EXPECT_GT(nProofs, 0) << "the fixtures must reach at least one proof";
    EXPECT_GT(aByKind[0], 0) << "the promotion lines must make the generator claim a mate";
}

TEST(SeaSnakeProofs, PeerProblemsUpToFiveAgreeWithTheReference) {
    int nProofs = 0, nRows = 0;
    int aByKind[4] = {};
    for (const test::TDirectmateRow& row : test::PeerTable()) {
        if (row.m_nMoves > 5) continue;
        ++nRows;
        TWalkRoot root(row.m_sFen, row.m_nMoves, true);
        TProofWalk walk(row.m_sId, row.m_nMoves <= 3 ? 24 : 8);
        walk.Visit(root.m_root);
        nProofs += walk.Counts().m_nProofs;
        for (int i = 0; i < 4; ++i) aByKind[i] += walk.Counts().m_aByKind[i];
    }
    EXPECT_GT(nRows, 100);
    EXPECT_GT(nProofs, nRows) << "most rows must reach a proof";
    EXPECT_GT(aByKind[1], 0) << "the budgeted search must find mates";
    EXPECT_GT(aByKind[2], 0) << "the seven-ply search must find mates";
    EXPECT_GT(aByKind[3], 0) << "the mate-or-queen test must answer true";
}

}  // namespace
}  // namespace tarnwick
