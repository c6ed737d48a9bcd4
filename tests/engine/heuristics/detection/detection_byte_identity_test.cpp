// The root detection changes nothing but the heuristic words it writes, and decides the same way
// when asked twice; the position tests it uses leave every node of some trees as they found it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/heuristic_rules.h"
#include "core/position_tests.h"
#include "core/promotion_threat.h"
#include "engine/heuristics/detection/detection_confinement.h"
#include "engine/heuristics/probes/detection_material_rules.h"
#include "engine/heuristics/probes/forced_mate_choice.h"
#include "engine/heuristics/detection/heuristics_detection.h"
#include "engine/heuristics/detection/predefined_heuristics.h"
#include "engine/heuristics/positions/white_king_march.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick {
namespace {

using namespace testing_oracle;

// The node with the words the detection owns copied from another node.
TChessboard WithHeuristicWordsOf(const TChessboard& node, const TChessboard& from) {
    // Works on a copy, so neither argument changes and the result can be used as an expected value
    // or assigned back.
    TChessboard b = node;
    b.Heur = from.Heur;
    b.HeurParams = from.HeurParams;
    b.m_shPositionTraits = from.m_shPositionTraits;
    std::memcpy(b.DLFUSquares, from.DLFUSquares, sizeof b.DLFUSquares);
    constexpr std::uint16_t kOwned = NODE_FLAG_WHITE_KING_MARCH | NODE_FLAG_WRONG_BISHOP;
    // The flag word is shared with others, so only the two owned bits come from the other node and
    // the rest stay as they were. Copying the whole word would hide a change to a bit the
    // detection does not own.
    b.m_usNodeFlags = std::uint16_t((b.m_usNodeFlags & ~kOwned) | (from.m_usNodeFlags & kOwned));
    return b;
}

TEST(DetectionByteIdentity, PresetAndPeerRootsKeepEverythingButTheHeuristicWords) {
    std::vector<std::pair<std::string, int>> roots;
    // The presets are bare placements, so side to move, castling, en passant and counters are
    // added to make a full FEN. They get 11 plies, the peer positions 9.
    for (const std::string& s : PredefinedHeuristicPlacements()) roots.emplace_back(s + " w - - 0 1", 11);
    for (const std::string& s : PeerFens()) roots.emplace_back(s, 9);
    ASSERT_GT(roots.size(), 150u);
    int nRun = 0;
    for (const auto& [sFen, nPlies] : roots) {
        TChessboard node;
        try {
            node = FromFen(sFen, nPlies);
        } catch (const std::exception&) {
            continue;  // a preset placement that is no legal root with White to move
        }
        // With White to move, a Black king in check is not a legal position. This and the skip
        // above come before the search data is attached, so a skipped root leaves nothing to free.
        if (node.IsBlackInCheck()) continue;
        AttachSearchData(node);
        node.m_ucSearchType = 1;
        // Taken after the search data and search type are set, so those two writes are in both
        // copies and do not count as changes made by the detection.
        const TChessboard before = node;
        const std::uint16_t usTraits = DetectSpecialHeuristics(node);
        // The expected node is the old one with only the permitted words taken from the new one.
        // If any other byte differs, the detection wrote outside its own words.
        EXPECT_TRUE(SameBytes(WithHeuristicWordsOf(before, node), node)) << sFen;
        // A second detection on the same root decides the same way.
        const TChessboard first = node;
        // A copy and not a reference, because the second detection works on the same thread state
        // and would change the values to compare with.
        const TSearchStatePlain tdFirst = ThreadState(node);
        // Only the node's heuristic words go back to their earlier values. The thread state stays
        // as the first detection left it, so the second run also shows that the decision does not
        // depend on those leftovers.
        node = WithHeuristicWordsOf(node, before);
        EXPECT_EQ(DetectSpecialHeuristics(node), usTraits) << sFen;
        EXPECT_EQ(node.Heur, first.Heur) << sFen;
        EXPECT_EQ(node.HeurParams, first.HeurParams) << sFen;
        const TSearchStatePlain& td = ThreadState(node);
        // These results are kept in the thread state and not in the node, so the byte comparison
        // above cannot see them.
        EXPECT_EQ(td.m_uHeldBackHeur, tdFirst.m_uHeldBackHeur) << sFen;
        EXPECT_EQ(td.m_ucFFMDepth, tdFirst.m_ucFFMDepth) << sFen;
        EXPECT_EQ(td.m_bStrictKingOnEdge, tdFirst.m_bStrictKingOnEdge) << sFen;
        FreeSearchData(node);
        ++nRun;
    }
    // Skipped roots are not failures, so this floor notices when too many placements drop out.
    EXPECT_GT(nRun, 150);
}

TEST(DetectionByteIdentity, TheDetectionTestsLeaveTreeNodesAsTheyWere) {
    std::vector<std::pair<std::string, int>> roots = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3},
        {"k7/6P1/8/8/8/1q6/5p2/KQ5R w - -", 2},
    };
    const std::vector<std::string> peers = PeerFens();
    for (std::size_t i = 0; i < peers.size(); i += 10) roots.emplace_back(peers[i], 1);
    int nNodes = 0;
    for (const auto& [sFen, nDepth] : roots) {
        TChessboard root = FromFen(sFen, 7);
        AttachSearchData(root);
        WalkTree(root, nDepth, [&](TChessboard& b) {
            ++nNodes;
            // Set before the snapshot because the comparison covers the pointer's bytes too.
            b.m_pSearchData = root.m_pSearchData;
            const TChessboard before = b;
            auto check = [&](const char* szWhat) {
                // Prints the group and the position on failure, then leaves only this lambda; the
                // walk itself continues.
                ASSERT_TRUE(SameBytes(before, b)) << szWhat << " " << GetFENString(b, false);
            };
            (void)HasWhitePromotionThreat(b);
            (void)BlackHasCheckingMove(b);
            check("promotion threat");
            (void)CountBlackMobileMen(b);
            (void)HasBlackPieceMoveAvoidingMateInOne(b);
            (void)IsOnlyBlackHeavyPieceMoveLeft(b);
            (void)CountBlackDangerousChecks(b);
            check("Black mobility");
            (void)IsBlackMajorPieceVulnerable(b);
            (void)CountFreeBlackPieces(b);
            // The march tests are asked only with White to move. They have no check of their own:
            // the next one, labelled for the king region, covers them and the piece counts before
            // them.
            if (b.WhiteToMove()) {
                (void)CanWhiteKingMarchToBlackKing(b, false);
                (void)FindWhiteKingMarchLine(b, 1);
            }
            (void)HasWhiteRookNearBlackKing(b);
            TSquareList64 region;
            CollectBlackKingRegion(b, b.BlackKingSquare(), region);
            check("Black king region");
            for (int s = 0; s < 64; ++s) {
                // Each function is called only on a square that holds the piece it is about, a
                // rook or a queen, and one check after the loop covers all 64 squares.
                if (b.m_board[s] == WHITE_ROOK) (void)IsWhiteRookPassive(b, s);
                if (b.m_board[s] == WHITE_QUEEN) (void)TestKingZoneWithPieceLifted(b, s);
            }
            check("White pieces");
            if (b.WhiteToMove()) {
                // Both calls below get the same pair of values and differ in the last argument; as
                // elsewhere in this walk, what they choose is not examined.
                const int W = 10, B = 12;
                (void)ChooseFindForcedMateParams(b, W, B, 0);
                (void)IsVerifiedFindForcedMateCase(b, W, B, 1);
                check("forced-mate choice");
            }
        });
        // Freed through the root after the walk, since every visited node shared this one block.
        FreeSearchData(root);
        if (testing::Test::HasFatalFailure()) return;
    }
    // Makes sure the walks reached enough positions for the unchanged bytes to mean something.
    EXPECT_GT(nNodes, 500);
}

}  // namespace
}  // namespace tarnwick
