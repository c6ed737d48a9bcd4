// Prints the cost of the short mate tests per White node. Nodes come from perft trees of the
// standard positions and of the peer problems, with their parent chains (castling, en passant).
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/fen.h"
#include "core/make_move.h"
#include "core/mate_tests.h"
#include "core/movegen.h"

using namespace tarnwick;

namespace {

std::deque<TChessboard> g_nodes;  // stable addresses: children point to their parents
std::vector<TChessboard*> g_white;

void Walk(TChessboard* pNode, int nDepth) {
    if (pNode->WhiteToMove()) g_white.push_back(pNode);
    if (nDepth == 0) return;
    TMove a[kMaxMovesPerNode];
    int n = 0;
    if (pNode->WhiteToMove()) {
        if (pNode->IsWhiteInCheck()) {
            n = GenerateWhiteCheckEvasions(*pNode, a);
        } else {
            for (int s = 0; s < 64; ++s)
                if (IsWhiteMan(pNode->m_board[s])) n += GenerateWhiteManMoves(*pNode, s, a + n);
        }
    } else {
        n = GenerateLegalBlackMoves(*pNode, a);
    }
    for (int i = 0; i < n; ++i) {
        g_nodes.push_back(*pNode);
        TChessboard* pChild = &g_nodes.back();
        pChild->m_pParent = pNode;
        const bool bMade = pNode->WhiteToMove() ? MakeWhiteMove(*pChild, a[i]) != 0 : MakeBlackMove(*pChild, a[i], 1) != 0;
        if (!bMade) {
            g_nodes.pop_back();
            continue;
        }
        Walk(pChild, nDepth - 1);
    }
}

void AddRoot(const std::string& sFen, int nDepth) {
    g_nodes.emplace_back();
    TChessboard* p = &g_nodes.back();
    bool bMismatch = false, bEp = false;
    if (!ParseFEN(*p, sFen, bMismatch, bEp)) return;
    p->m_nMoves = p->m_nRootMoves = 11;
    p->m_pParent = nullptr;
    Walk(p, nDepth);
}

// Mate in one by trying every legal White move.
bool MateInOneByAllMoves(TChessboard& b) {
    TMove a[kMaxMovesPerNode], r[kMaxMovesPerNode];
    int n = 0;
    if (b.IsWhiteInCheck()) {
        n = GenerateWhiteCheckEvasions(b, a);
    } else {
        for (int s = 0; s < 64; ++s)
            if (IsWhiteMan(b.m_board[s])) n += GenerateWhiteManMoves(b, s, a + n);
    }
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
        for (TChessboard* p : g_white) nHits += fn(*p) ? 1 : 0;
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / double(nReps) / double(g_white.size());
}

}  // namespace

int main() {
    AddRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 3);
    AddRoot("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2);
    AddRoot("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4);
    std::ifstream in(std::string(TARNWICK_SHARED_DIR) + "/peers/directmates.tsv");
    std::string sLine;
    std::getline(in, sLine);
    while (std::getline(in, sLine)) {
        std::istringstream ss(sLine);
        std::string sId, sSource, sFen;
        std::getline(ss, sId, '\t');
        std::getline(ss, sSource, '\t');
        std::getline(ss, sFen, '\t');
        if (!sFen.empty()) AddRoot(sFen, 2);
    }
    std::printf("White nodes: %zu\n", g_white.size());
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
