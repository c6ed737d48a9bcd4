// The light scorer with the node check probes a promotion that checks a boxed-in White king:
// when Black mates after every White answer, the node is settled as not mated at once; the
// light scorer without the node check, and a node with few plies left, only rate the reply.
#include <gtest/gtest.h>

#include "core/make_move.h"
#include "engine/ordering/replies/reply_mate_probe.h"
#include "engine/ordering/replies/score_black_replies.h"
#include "engine/state/search_thread_data.h"
#include "tests/support/fen_root.h"

namespace tarnwick {
namespace {

TEST(LightReplyScorer, CheckingPromotionAgainstABoxedKingIsProbed) {
    struct TCase {
        const char* m_szName;
        bool m_bNodeCheck;
        std::uint16_t m_nPlies;
        bool m_bSettled;
    };
    const TCase aCases[] = {
        {"node check, 14 plies: probed", true, 14, true},
        {"node check, 12 plies: not probed", true, 12, false},
        {"no node check: not probed", false, 14, false},
    };
    InstallReplyMateProbe();
    for (const TCase& c : aCases) {
        // After b1=Q+ White can only put the knight between, and the queen takes it with mate.
        TFenRoot root("6Q1/k7/8/8/8/4N3/1p4PP/7K w - - 0 1", 9);
        TChessboard& node = root.BlackToMoveAfter("g8h8", c.m_nPlies);
        node.m_ucSearchType = 1;
        TMove aMoves[] = {MakeMove(MoveTextSquare("b2"), MoveTextSquare("b1"), FIG_QUEEN),
                          MakeMove(MoveTextSquare("a7"), MoveTextSquare("b7"))};
        const int r = c.m_bNodeCheck ? ScoreBlackRepliesLight<false, true>(node, 2, aMoves)
                                     : ScoreBlackRepliesLight<false, false>(node, 2, aMoves);
        if (c.m_bSettled)
            EXPECT_EQ(r, -2) << c.m_szName;
        else
            EXPECT_EQ(r, 2) << c.m_szName;
    }
}

}  // namespace
}  // namespace tarnwick
