#include "solving/register_mates.h"

#include <algorithm>
#include <array>

#include "core/movegen.h"
#include "engine/search/stores/node_register_analyses.h"
#include "registers/temporary/temporary_register.h"
#include "solving/register_defence.h"

namespace tarnwick {

TRegisterKeys MatingMovesFromRegister(const TChessboard& root, TChessProblem& subject) {
    TRegisterKeys result;
    const int nPlies = int(root.m_nMoves);
    const TAggregatedTemporaryChessboardRegister* pReg = subject.GetTempRegister();
    if (!root.WhiteToMove() || nPlies < 3 || !pReg || pReg->HashSize() == 0) return result;
    std::array<TMove, kMaxMovesPerNode> aMoves{};
    for (int d = 3; d <= nPlies; d += 2) {
        TChessboard node = RegisterAnalysisNode(root, subject, d);
        node.m_nMoves = std::uint16_t(d);
        TMove first{};
        std::uint8_t nCount = 0;
        CollectWhiteMovesMatingByRegisters(node, &first, aMoves.data(), &nCount);
        for (std::uint8_t i = 0; i < nCount; ++i) {
            const TMove& m = aMoves[i];
            if (std::any_of(result.m_vKeys.begin(), result.m_vKeys.end(), [&](const TMove& k) { return IsSameMove(k, m); }))
                continue;
            result.m_vKeys.push_back(m);
            result.m_vMoves.push_back((d + 1) / 2);
        }
    }
    return result;
}

}  // namespace tarnwick
