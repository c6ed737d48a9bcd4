#include "solving/position_repetition.h"

#include <algorithm>
#include <cstring>

#include "solving/user_moves.h"

namespace tarnwick {

namespace {

constexpr int kA8 = SquareOf(0, 7), kE8 = SquareOf(4, 7), kH8 = SquareOf(7, 7);
constexpr std::uint8_t kBlackKing = FIG_BLACK | FIG_KING, kBlackRook = FIG_BLACK | FIG_ROOK;

struct TLinePosition {
    std::uint8_t m_board[64];
    TMove m_move{};          // the move that led here (none at the start)
    bool m_bPawnOrCapture = false;
    int m_nPlies = 0;
};

// Black's castling possibilities at position i of the line: 2 for the a8 side, 1 for h8, while
// king and rook stand at home now and at the start and no move of the line arrived there.
int BlackCastling(const std::vector<TLinePosition>& v, std::size_t i) {
    const std::uint8_t* s = v.front().m_board;
    const std::uint8_t* b = v[i].m_board;
    if (s[kE8] != kBlackKing || b[kE8] != kBlackKing) return 0;
    const auto Arrived = [&](int nSquare) {
        for (std::size_t k = 1; k <= i; ++k)
            if ((v[k].m_move.m_to & 63) == nSquare) return true;
        return false;
    };
    if (Arrived(kE8)) return 0;
    int n = 0;
    if (s[kA8] == kBlackRook && b[kA8] == kBlackRook && !Arrived(kA8)) n += 2;
    if (s[kH8] == kBlackRook && b[kH8] == kBlackRook && !Arrived(kH8)) n += 1;
    return n;
}

}  // namespace

bool IsLineRepetition(const TChessboard& startIn, const std::vector<TMove>& vLine, int nBoundPlies) {
    std::vector<TLinePosition> v;
    // Each node links to the one before it (castling and en passant follow the line): they stay put.
    std::vector<TChessboard> vNodes(vLine.size() + 1);
    vNodes[0] = PlainCopy(startIn);
    TLinePosition first;
    std::memcpy(first.m_board, vNodes[0].m_board, 64);
    first.m_nPlies = int(vNodes[0].m_nMoves);
    v.push_back(first);
    for (std::size_t i = 0; i < vLine.size(); ++i) {
        const TMove& m = vLine[i];
        const TChessboard& node = vNodes[i];
        TChessboard& child = vNodes[i + 1];
        if (!MakeGuiMove(node, m, child)) break;
        TLinePosition p;
        std::memcpy(p.m_board, child.m_board, 64);
        p.m_move = m;
        const int nFrom = m.m_from & 63, nTo = m.m_to & 63;
        p.m_bPawnOrCapture = PieceKind(child.m_board[nTo]) == FIG_PAWN || (node.m_board[nTo] != EMPTY && nTo != nFrom);
        p.m_nPlies = v.back().m_nPlies - 1;
        v.push_back(p);
    }
    const std::size_t n = v.size() - 1;
    const TLinePosition& now = v[n];
    const bool bCastlingMatters =
        now.m_board[kE8] == kBlackKing && (now.m_board[kA8] == kBlackRook || now.m_board[kH8] == kBlackRook);
    const int nCastlingNow = bCastlingMatters ? BlackCastling(v, n) : 0;
    // Back two plies at a time while neither move of the step was a pawn move or a capture.
    for (std::size_t i = n; i >= 2; i -= 2) {
        if (v[i].m_bPawnOrCapture || v[i - 1].m_bPawnOrCapture) return false;
        const std::size_t e = i - 2;
        if (n - e < 4) continue;
        const TLinePosition& earlier = v[e];
        if (std::memcmp(earlier.m_board, now.m_board, 64) != 0) continue;
        if (bCastlingMatters && BlackCastling(v, e) != nCastlingNow) continue;
        if (earlier.m_nPlies != 0 && earlier.m_nPlies <= nBoundPlies) return true;
        if (e < 2) break;
    }
    return false;
}

}  // namespace tarnwick
