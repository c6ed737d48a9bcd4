// The attack, pin and attacker tests and the derived fields of every node of the perft trees of
// the standard positions, compared with the naive references.
#pragma once

#include <string>

#include "core/perft.h"
#include "tests/core/reference_checks.h"

namespace tarnwick::testing {

inline constexpr const char* kPerftFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 1",
};

// Runs every check on every node of the tree nDepth plies deep; returns the first disagreement
// and the number of nodes checked.
inline std::string CheckTree(const char* szFen, int nDepth, long& nNodes) {
    TFenPosition position(szFen, nDepth);
    std::string sFault;
    ForEachTreeNode(position.Node(), nDepth, [&](TChessboard& node) {
        if (!sFault.empty()) return;
        ++nNodes;
        sFault = CheckDerivedFields(node);
        if (sFault.empty()) sFault = CheckAttacks(node);
        if (sFault.empty()) sFault = CheckPins(node);
        if (sFault.empty()) sFault = CheckAttackers(node);
    });
    return sFault;
}

}  // namespace tarnwick::testing
