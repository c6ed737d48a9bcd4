/*
 * Turns an online answer into moves grouped by signed distance, positive when White wins, and
 * tells whether any group holds a stated distance. Results at a White node are given from Black's
 * side, so their sign is flipped; at a Black node they are taken as they are.
 */
#include "engine/search/stores/online_answer.h"

namespace tarnwick {

TTablebaseMoves BuildAnswerDistanceMap(const TChessboard& node, const TablebaseAnswer& answer) {
    TTablebaseMoves tb;
    const bool bWhiteNode = node.WhiteToMove();
    for (const TablebaseMove& m : answer.m_vMoves) {
        std::int32_t k = 0;
        const bool bNoDtm = m.m_dtm == kTablebaseDtmUnknown;
        if (bWhiteNode) {
            // A distance of 0 is treated like a missing one: the result alone picks the class.
            if (bNoDtm || m.m_dtm == 0) {
                if (m.m_result < -1) k = bNoDtm ? kDistanceUnknown : 0;
                else if (m.m_result == 0) k = 0;
                else if (m.m_result == -1) k = kDistanceWinUnstated;
                else k = kDistanceLossUnstated;
            } else {
                k = -std::int32_t(m.m_dtm);
                // White's mates take an odd number of plies, so -4 becomes 4 and then 5, while -5
                // stays 5.
                if (k >= 1 && k <= 0x7FFE && k % 2 == 0) ++k;
            }
        } else {
            if (bNoDtm || m.m_dtm == 0) {
                if (m.m_result >= 1) k = kDistanceWinUnstated;
                else if (m.m_result == -1) k = kDistanceLossUnstated;
                else if (m.m_result == 0) k = 0;
                else k = bNoDtm ? kDistanceUnknown : 0;
            } else {
                k = m.m_dtm;
            }
        }
        // Clamped before the 16-bit cast, where 40000 would turn into -25536, a loss.
        if (k > 32767) k = 32767;
        if (k < -32768) k = -32768;
        // The move's score byte carries its distance to zeroing (255 none) for the scorers' use.
        TMove move = MakeMove(m.m_from, m.m_to, m.m_promotion);
        move.m_score = std::int8_t(m.m_dtz);
        tb[std::int16_t(k)].insert(move);
    }
    return tb;
}

bool IsDecisiveAnswer(const TTablebaseMoves& tb) noexcept {
    // Stated losses, such as -6, are decisive too.
    for (const auto& [k, moves] : tb)
        if (!moves.empty() && k != 0 && k != kDistanceWinUnstated && k != kDistanceUnknown && k != kDistanceLossUnstated)
            return true;
    return false;
}

}  // namespace tarnwick
