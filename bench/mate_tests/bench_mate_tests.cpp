// bench_mate_tests (no arguments): prints the cost of the short mate tests per White node. Nodes come from perft trees of the
// standard positions and of the peer problems, with their parent chains (castling, en passant).
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/mate_tests/white_node_tree.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/heuristic_rules.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"
#include "bench/common/usage.h"

using namespace tarnwick;

namespace {

bench::TWhiteNodeTree g_tree;

// Mate in one by trying every legal White move.
bool MateInOneByAllMoves(TChessboard& b) {
    TMove a[kMaxMovesPerNode], r[kMaxMovesPerNode];
    const int n = GenerateWhiteMoveList(b, a);
    for (int i = 0; i < n; ++i) {
        TChessboard c = b;
        c.m_pParent = &b;
        if (MakeWhiteMove(c, a[i]) && c.IsBlackInCheck() && GenerateLegalBlackMoves(c, r) == 0) return true;
    }
    return false;
}

template <class F>
double NsPerNode(F&& fn, int nReps, long& nHits) {
    nHits = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < nReps; ++k)
        for (TChessboard* p : g_tree.WhiteNodes()) nHits += fn(*p) ? 1 : 0;
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / double(nReps) / double(g_tree.WhiteNodes().size());
}

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    tarnwick::InstallCoreHeuristicRules();  // as the programs start: inert while no heuristic is on
    g_tree.AddRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 3, 11);
    g_tree.AddRoot("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2, 11);
    g_tree.AddRoot("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 11);
    for (const std::string& sFen : bench::PeerFens()) g_tree.AddRoot(sFen, 2, 11);
    std::printf("White nodes: %zu\n", g_tree.WhiteNodes().size());
    long nHits = 0;
    TMove a[kCheckingMovesCapacity];
    const double dGen = NsPerNode([&](TChessboard& b) { return GenerateWhiteCheckingMoves(b, a) > 0; }, 20, nHits);
    std::printf("GenerateWhiteCheckingMoves   %8.1f ns/node  (%ld nodes with checks)\n", dGen, nHits / 20);
    const double dMate = NsPerNode([](TChessboard& b) { return IsWhiteMateInOne(b); }, 20, nHits);
    std::printf("IsWhiteMateInOne             %8.1f ns/node  (%ld mates)\n", dMate, nHits / 20);
    long nHitsAll = 0;
    const double dAll = NsPerNode([](TChessboard& b) { return MateInOneByAllMoves(b); }, 5, nHitsAll);
    std::printf("mate in one by all moves     %8.1f ns/node  (%ld mates)  ratio %.1f\n", dAll, nHitsAll / 5, dAll / dMate);
    const double dTwo = NsPerNode([](TChessboard& b) { return IsMateInTwoByCheck(b); }, 5, nHits);
    std::printf("IsMateInTwoByCheck           %8.1f ns/node  (%ld found)\n", dTwo, nHits / 5);
    return nHitsAll / 5 == 0 ? 1 : 0;
}
