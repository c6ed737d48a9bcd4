// The node sets of the short-mate benchmarks: the White nodes of perft trees below FEN roots,
// kept with their whole parent chains (castling and en passant read the line), and the FENs of
// the peer problem set.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/make_move.h"
#include "core/movegen.h"

namespace tarnwick::bench {

class TWhiteNodeTree {
public:
    // Adds the root and every legal line of nDepth plies below it; the root gets nRootPlies plies
    // to go. A FEN that does not read adds nothing.
    void AddRoot(const std::string& sFen, int nDepth, std::uint16_t nRootPlies) {
        m_nodes.emplace_back();
        TChessboard* p = &m_nodes.back();
        bool bMismatch = false, bEp = false;
        if (!ParseFEN(*p, sFen, bMismatch, bEp)) return;
        p->m_nMoves = p->m_nRootMoves = nRootPlies;
        p->m_pParent = nullptr;
        Walk(p, nDepth);
    }

    [[nodiscard]] const std::vector<TChessboard*>& WhiteNodes() const noexcept { return m_white; }

private:
    void Walk(TChessboard* pNode, int nDepth) {
        if (pNode->WhiteToMove()) m_white.push_back(pNode);
        if (nDepth == 0) return;
        TMove a[kMaxMovesPerNode];
        const int n = pNode->WhiteToMove() ? GenerateWhiteMoveList(*pNode, a) : GenerateLegalBlackMoves(*pNode, a);
        for (int i = 0; i < n; ++i) {
            m_nodes.push_back(*pNode);
            TChessboard* pChild = &m_nodes.back();
            pChild->m_pParent = pNode;
            const bool bMade = pNode->WhiteToMove() ? MakeWhiteMove(*pChild, a[i]) != 0 : MakeBlackMove(*pChild, a[i], 1) != 0;
            if (!bMade) {
                m_nodes.pop_back();
                continue;
            }
            Walk(pChild, nDepth - 1);
        }
    }

    std::deque<TChessboard> m_nodes;  // stable addresses: children point to their parents
    std::vector<TChessboard*> m_white;
};

// The FENs of the peer problem set in file order; a missing table ends the benchmark.
inline std::vector<std::string> PeerFens() {
    std::vector<std::string> v;
    std::ifstream in(std::string(TARNWICK_PEER_TABLE));
    std::string sLine;
    std::getline(in, sLine);  // header
    while (std::getline(in, sLine)) {
        std::istringstream ss(sLine);
        std::string sId, sSource, sFen;
        std::getline(ss, sId, '\t');
        std::getline(ss, sSource, '\t');
        std::getline(ss, sFen, '\t');
        if (!sFen.empty()) v.push_back(sFen);
    }
    if (v.empty()) {
        std::fprintf(stderr, "no positions read from the peer table %s\n", TARNWICK_PEER_TABLE);
        std::exit(1);
    }
    return v;
}

}  // namespace tarnwick::bench
