// Test helpers of the short mate tests: positions from FEN, legal moves by brute force, a naive
// mate-in-1 / mate-in-2 oracle (every legal move, every legal reply; no shortcuts), and walks over
// perft trees and the peer problem set that keep the parent chain intact.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/evasions.h"
#include "core/fen.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/types.h"
#include "tests/support/directmates.h"

namespace tarnwick::testing_oracle {

// A root node from a FEN placement, with nPlies plies left (odd: White to move).
inline TChessboard FromFen(const std::string& sFen, int nPlies) {
    TChessboard b;
    bool bMismatch = false, bEp = false;
    if (!ParseFEN(b, sFen, bMismatch, bEp)) throw std::runtime_error("bad FEN " + sFen);
    b.m_nMoves = std::uint16_t(nPlies);
    b.m_nRootMoves = std::uint16_t(nPlies);
    b.m_pParent = nullptr;
    b.m_pSearchData = nullptr;
    b.m_pProblem = nullptr;
    return b;
}

inline std::string MoveText(const TMove& m) { return MoveCoordinates(m); }

inline std::string MovesText(const TMove* p, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + MoveText(p[i]);
    return s;
}

// Legal moves of the side to move, each with its child (children point to &b).
struct TLegal {
    TMove m_move;
    TChessboard m_child;
};

inline std::vector<TLegal> LegalMoves(TChessboard& b) {
    std::vector<TLegal> v;
    TMove a[kMaxMovesPerNode];
    if (b.WhiteToMove()) {
        const int n = GenerateWhiteMoveList(b, a);
        for (int i = 0; i < n; ++i) {
            TLegal l{a[i], b};
            l.m_child.m_pParent = &b;
            TMove m = a[i];
            if (MakeWhiteMove(l.m_child, m)) v.push_back(l);
        }
    } else {
        const int n = GenerateLegalBlackMoves(b, a);
        for (int i = 0; i < n; ++i) {
            TLegal l{a[i], b};
            l.m_child.m_pParent = &b;
            TMove m = a[i];
            if (MakeBlackMove(l.m_child, m, 0) == MAKE_DONE) v.push_back(l);
        }
    }
    for (auto& l : v) l.m_child.m_pParent = &b;  // the vector may have moved: keep the chain right
    return v;
}

// Black (to move) is checkmated.
inline bool IsBlackMated(TChessboard& c) {
    if (!c.IsBlackInCheck()) return false;
    return LegalMoves(c).empty();
}

inline bool BruteMateInOne(TChessboard& b) {
    for (auto& l : LegalMoves(b)) {
        l.m_child.m_pParent = &b;
        if (IsBlackMated(l.m_child)) return true;
    }
    return false;
}

// Black to move: every legal reply allows mate in one; mated counts, stalemate does not.
inline bool BruteAllRepliesAllowMateInOne(TChessboard& c) {
    auto v = LegalMoves(c);
    if (v.empty()) return c.IsBlackInCheck();
    for (auto& r : v) {
        r.m_child.m_pParent = &c;
        if (!BruteMateInOne(r.m_child)) return false;
    }
    return true;
}

// White mates in at most two moves.
inline bool BruteMateInTwo(TChessboard& b) {
    for (auto& l : LegalMoves(b)) {
        l.m_child.m_pParent = &b;
        if (BruteAllRepliesAllowMateInOne(l.m_child)) return true;
    }
    return false;
}

// Every node of the perft tree of b to nDepth plies (b included), parents chained.
inline void WalkTree(TChessboard& b, int nDepth, const std::function<void(TChessboard&)>& fnVisit) {
    fnVisit(b);
    if (nDepth == 0) return;
    auto v = LegalMoves(b);
    for (auto& l : v) {
        l.m_child.m_pParent = &b;
        WalkTree(l.m_child, nDepth - 1, fnVisit);
    }
}

// FENs of the peer problem set (White to move); throws when the table cannot be read.
inline std::vector<std::string> PeerFens() {
    std::vector<std::string> v;
    for (const test::TDirectmateRow& row : test::PeerTable()) v.push_back(row.m_sFen);
    return v;
}

inline bool SameBytes(const TChessboard& a, const TChessboard& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace tarnwick::testing_oracle
