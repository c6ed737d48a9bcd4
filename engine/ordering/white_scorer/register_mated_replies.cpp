// The registers' verdict on a White candidate (see register_mated_replies.h).
#include "engine/ordering/white_scorer/register_mated_replies.h"

#include "engine/ordering/white_scorer/score_white_moves.h"
#include "engine/search/shortcuts/node_mate_tests.h"

namespace tarnwick {

bool ApplyRegisterMatedRepliesVerdict(const TChessboard& node, const TChessboard& child, TMove& move) {
    if (node.OneColorPlayState() != 0) return false;
    TChessboard black = child;  // the replies are played below a copy: the scorer's child stays as it is
    switch (AreAllBlackRepliesMatedByGlobalRegister(black)) {
        case 1: move.m_score = kWhiteScoreRegisterMated; return true;
        case 0: move.m_score = kWhiteScoreWorstKept; return true;
        default: return false;
    }
}

}  // namespace tarnwick
