/*
 * Finds which Black men can move by running the move generator and the legality filter square by
 * square, and builds the test for a lone mobile rook or queen on that list. The guarded-piece test
 * works without the generator: it takes the guard list from the thread's search state, compares it
 * with the last move, traces each piece from the root and looks at its neighbouring squares. That
 * last test also writes to the node, so it is not a pure query.
 */
#include "engine/search/node/black_mobile_men.h"

#include <algorithm>
#include <cstdlib>

#include "core/evasions.h"
#include "core/legal_filters.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

int ListMobileBlackMen(TChessboard& node, TSquareList* pList) {
    if (node.WhiteToMove()) {
        // The pass is made on a local copy, so the caller's node keeps its side to move. A pass
        // moves no man, so the squares listed hold for the original node as well.
        TChessboard child;
        CopyChild(child, node);
        (void)MakeWhitePass(child);
        return ListMobileBlackMen(child, pList);
    }
    // After a White pass out of check, the man that gave the check counts as mobile at once.
    int nChecker = -1;
    if (node.m_pParent && node.m_lastMove.IsPass() && node.m_pParent->IsWhiteInCheck() &&
        node.m_pParent->m_cWhiteKingCheck < 64)
        nChecker = node.m_pParent->m_cWhiteKingCheck;
    int n = 0;
    TMove aMoves[kMaxMovesPerNode];
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackMan(node.m_board[s])) continue;
        // The checker is accepted before any move is generated. When there is none, nChecker is -1
        // and matches no square.
        const bool bMobile =
            s == nChecker || FilterLegalBlackMoves(node, aMoves, GenerateBlackManMoves(node, s, aMoves)) > 0;
        if (!bMobile) continue;
        ++n;
        if (pList) (void)pList->Add(std::uint8_t(s));
    }
    return n;
}

bool IsOnlyBlackRookOrQueenMobile(TChessboard& node) {
    TSquareList list;
    if (ListMobileBlackMen(node, &list) != 1) return false;
    // A count of exactly one guarantees that the first list entry is filled.
    const std::uint8_t c = node.m_board[list.m_squares[0]];
    if (c != BLACK_ROOK && c != BLACK_QUEEN) return false;
    return !BlackKingHasFlightSquare(node, node.m_cBlackKingFile, node.m_cBlackKingRank);
}

namespace {

// The guarded piece on b could have stepped onto the neighbouring square a.
[[nodiscard]] bool CouldStepOnto(std::uint8_t c, int b, int a) noexcept {
    // Differences of 8 and 1 are neighbours on a file or rank, 7 and 9 on a diagonal: from e4
    // (28), e5 is 36 and d5 is 35. The caller must have checked that the squares touch, because h1
    // and a2 also differ by 1.
    const int d = std::abs(b - a);
    if (c == BLACK_QUEEN) return true;
    if ((c & 0x88) == 0x88 && (d == 8 || d == 1)) return true;
    if ((c & 0x84) == 0x84 && (c & FIG_KNIGHT) == 0 && (d == 7 || d == 9)) return true;
    return false;
}

[[nodiscard]] bool IsWalledIn(const TChessboard& b, int s) noexcept {
    const std::uint8_t c = b.m_board[s];
    // The board's edge walls a piece in like a Black man does; a White man does not, since it can
    // be taken.
    const auto blocked = [&b](int f, int r) { return !IsFileRankOnBoard(f, r) || IsBlackMan(b.m_board[SquareOf(f, r)]); };
    const int f = FileOf(s), r = RankOf(s);
    if (c == BLACK_KNIGHT) {
        static constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
        for (const auto& j : kJumps)
            if (!blocked(f + j[0], r + j[1])) return false;
        return true;
    }
    // Looking at the adjacent squares is enough, because a line piece that cannot make its first
    // step has no move along that line.
    const bool bStraight = c == BLACK_ROOK || c == BLACK_QUEEN, bDiagonal = c == BLACK_BISHOP || c == BLACK_QUEEN;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const bool bDiag = df != 0 && dr != 0;
            if ((bDiag ? bDiagonal : bStraight) && !blocked(f + df, r + dr)) return false;
        }
    return true;
}

}  // namespace

bool LastMoveTouchesDLFUSquare(TChessboard& node) noexcept {
    // This must come first, as the thread state is reached through the search data.
    if (!node.m_pSearchData) return false;
    const TDLFUList& dl = ThreadState(node).m_DLFU;
    const int nCount = std::min<int>(dl.m_ucCount, 8);
    if (nCount == 0) return false;
    const int a = node.m_lastMove.m_to & 63;
    bool bTouched = false;
    for (int i = 0; i < nCount && !bTouched; ++i) {
        const int b = dl.m_aucSquares[std::size_t(i)];
        if (b < 64 && KingDistance(a, b) == 1 && CouldStepOnto(node.m_board[b], b, a)) bTouched = true;
    }
    if (!bTouched) return false;
    for (int i = 0; i < nCount; ++i) {
        // The piece is traced from its square at the root; it must stand on its listed square.
        const int b = dl.m_aucSquares[std::size_t(i)], o = dl.m_aucOrigins[std::size_t(i)];
        // An origin of 64 or more is not a square; the piece is then traced from its listed
        // square.
        const int nFrom = o < 64 ? o : b;
        const std::uint8_t now = nFrom < 64 ? node.TrackSquareFromRoot(nFrom) : std::uint8_t(255);
        // The traced square is stored before it is compared, so the entry that fails is updated
        // too, while entries after it keep their old values.
        node.DLFUSquares[i] = now;
        if (now != b) return false;
    }
    for (int i = 0; i < nCount; ++i)
        if (!IsWalledIn(node, dl.m_aucSquares[std::size_t(i)])) return false;
    return true;
}

}  // namespace tarnwick
