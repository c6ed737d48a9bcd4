// Prints the cost of the short mate searches per White node and how often each proves a mate.
// Nodes: every peer problem (seven plies), and the White nodes two plies below every eighth one,
// with their parent chains.
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/evasions.h"
#include "core/fen.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/search/node_mate_tests.h"
#include "engine/search/plain_mate_check.h"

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
    p->m_nMoves = p->m_nRootMoves = std::uint16_t(7 + nDepth);
    p->m_pParent = nullptr;
    Walk(p, nDepth);
}

template <class F>
void Measure(const char* szName, F&& fn) {
    long nHits = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (TChessboard* p : g_white) nHits += fn(*p) ? 1 : 0;
    const auto t1 = std::chrono::steady_clock::now();
    const double dUs = std::chrono::duration<double, std::micro>(t1 - t0).count() / double(g_white.size());
    std::printf("%-36s %9.2f us/node  %6ld true\n", szName, dUs, nHits);
}

}  // namespace

int main() {
    std::ifstream in(std::string(TARNWICK_SHARED_DIR) + "/peers/directmates.tsv");
    std::string sLine;
    std::getline(in, sLine);
    int nRow = 0;
    while (std::getline(in, sLine)) {
        std::istringstream ss(sLine);
        std::string sId, sSource, sFen;
        std::getline(ss, sId, '\t');
        std::getline(ss, sSource, '\t');
        std::getline(ss, sFen, '\t');
        if (!sFen.empty()) AddRoot(sFen, nRow++ % 8 == 0 ? 2 : 0);
    }
    std::printf("White nodes: %zu\n", g_white.size());
    Measure("IsMateInTwoPlain (exhaustive)", [](TChessboard& b) { return IsMateInTwoPlain(b); });
    Measure("IsMateInTwoForEvaluation", [](TChessboard& b) { return IsMateInTwoForEvaluation(b); });
    Measure("IsMateInTwoWithCastling", [](TChessboard& b) { return IsMateInTwoWithCastling(b); });
    Measure("IsWhiteMateInOneForShortSearch", [](TChessboard& b) { return IsWhiteMateInOneForShortSearch(b); });
    Measure("IsMateInThree", [](TChessboard& b) { return IsMateInThree(b); });
    Measure("FindShortForcedMateNoLookup", [](TChessboard& b) { return FindShortForcedMateNoLookup(b); });
    Measure("FindShortForcedMateDeepNoLookup", [](TChessboard& b) { return FindShortForcedMateDeepNoLookup(b); });
    Measure("FindForcingMateLine", [](TChessboard& b) { return FindForcingMateLine(b); });
    return 0;
}
