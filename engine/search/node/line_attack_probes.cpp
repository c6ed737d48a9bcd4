/*
 * Answers small questions about lines on a node's board without making a move. The queen test
 * finds White's last move already on the board, so it looks first at the man that arrived and then
 * through the square it left. The cut-off lister deals with moves yet to be made, and therefore
 * has to think the mover away from its old square when it asks about recapture.
 */
#include "engine/search/node/line_attack_probes.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/legal_filters.h"
#include "core/line_tests.h"
#include "core/movegen.h"
#include "engine/search/node/node_checks.h"

namespace tarnwick {

namespace {

[[nodiscard]] bool DiagonalEmpty(const std::uint8_t* pBoard, int f, int r, int df, int dr, int nCount) noexcept {
    if (nCount <= 0) return false;
    for (int i = 1; i <= nCount; ++i) {
        const int x = f + i * df, y = r + i * dr;
        // The bounds are tested before the board is read, so a run that leaves the board gives
        // false without an access outside it.
        if (x < 0 || x > 7 || y < 0 || y > 7 || pBoard[SquareOf(x, y)] != EMPTY) return false;
    }
    return true;
}

// From the queen on q through the empty squares to nFrom (the square the last move left), then on
// to the first man: a White slider of the line's kind there.
[[nodiscard]] bool UncoveredOnLine(const TChessboard& b, int q, int nFrom) noexcept {
    const int df = Sign(FileOf(nFrom) - FileOf(q)), dr = Sign(RankOf(nFrom) - RankOf(q));
    const bool bDiagonal = df != 0 && dr != 0;
    int x = FileOf(q) + df, y = RankOf(q) + dr;
    // The caller has checked that q and nFrom share a line; without that the walk would miss nFrom
    // and run off the board.
    for (; SquareOf(x, y) != nFrom; x += df, y += dr)
        if (b.m_board[SquareOf(x, y)] != EMPTY) return false;
    for (x += df, y += dr; x >= 0 && x < 8 && y >= 0 && y < 8; x += df, y += dr) {
        const std::uint8_t c = b.m_board[SquareOf(x, y)];
        if (c == EMPTY) continue;
        // The first man behind the vacated square decides: a queen fits both kinds of line, a
        // bishop just diagonals, a rook just files and ranks.
        return c == WHITE_QUEEN || c == (bDiagonal ? WHITE_BISHOP : WHITE_ROOK);
    }
    return false;
}

}  // namespace

bool AreDiagonalSquaresEmptyNE(const std::uint8_t* pBoard, int f, int r, int nCount) noexcept {
    return DiagonalEmpty(pBoard, f, r, 1, 1, nCount);
}
bool AreDiagonalSquaresEmptySE(const std::uint8_t* pBoard, int f, int r, int nCount) noexcept {
    return DiagonalEmpty(pBoard, f, r, 1, -1, nCount);
}
bool AreDiagonalSquaresEmptyNW(const std::uint8_t* pBoard, int f, int r, int nCount) noexcept {
    return DiagonalEmpty(pBoard, f, r, -1, 1, nCount);
}
bool AreDiagonalSquaresEmptySW(const std::uint8_t* pBoard, int f, int r, int nCount) noexcept {
    return DiagonalEmpty(pBoard, f, r, -1, -1, nCount);
}

bool IsAttackedByWhiteExceptKing(const TChessboard& node, int f, int r) noexcept {
    const int s = SquareOf(f, r);
    // White pawns stand on rank index 1 or higher, so their attacks begin at index 2. For e4 (28)
    // the pawn squares are d3 (19) and f3 (21); the file tests stop a wrap round the edge.
    if (r >= 2) {
        if (f > 0 && node.m_board[s - 9] == WHITE_PAWN) return true;
        if (f < 7 && node.m_board[s - 7] == WHITE_PAWN) return true;
    }
    if (node.m_nWhiteKnights)
        for (const int nOff : KnightJumpTable(s))
            if (node.m_board[s + nOff] == WHITE_KNIGHT) return true;
    return detail::WhiteSliderScan(node, s);
}

bool DoesLastMoveAttackBlackQueen(const TChessboard& node) noexcept {
    const int nFrom = node.m_lastMove.m_from, nTo = node.m_lastMove.m_to;
    if (nFrom >= 64 || nTo >= 64 || nFrom == nTo) return false;
    for (int q = 0; q < 64; ++q) {
        if (node.m_board[q] != BLACK_QUEEN) continue;
        if (PieceAttacksSquare(node, q, nTo)) return true;
        const int dx = Abs(FileOf(nFrom) - FileOf(q)), dy = Abs(RankOf(nFrom) - RankOf(q));
        if ((dx == dy || dx == 0 || dy == 0) && UncoveredOnLine(node, q, nFrom)) return true;
    }
    return false;
}

std::uint8_t ListWhiteCutOffMoves(TChessboard& node, int nFile, TMove* pOut) {
    const int kf = node.m_cBlackKingFile;
    if (Abs(kf - nFile) <= 1 || node.m_nWhiteQueens + node.m_nWhiteRooks == 0) return 0;
    // 2. The queens and rooks: from the cached squares while they are valid.
    TSquareList men;
    if (node.m_bWhitePieceSquaresValid) {
        if (node.m_nWhiteQueens) men.Add(node.m_whiteQueenSquare);
        for (int i = 0; i < node.m_nWhiteRooks && i < 2; ++i) men.Add(node.m_whiteRookSquares[i]);
    } else {
        for (int s = 0; s < 64; ++s)
            if (node.m_board[s] == WHITE_QUEEN) men.Add(std::uint8_t(s));
        for (int s = 0; s < 64; ++s)
            if (node.m_board[s] == WHITE_ROOK) men.Add(std::uint8_t(s));
    }
    // Both ends are excluded: with nFile 2 and the king on file 6, files 3, 4 and 5 qualify.
    const int lo = std::min(nFile, kf), hi = std::max(nFile, kf);
    std::uint8_t n = 0;
    for (std::size_t i = 0; i < men.Size(); ++i) {
        const int s = men.m_squares[i];
        TMove aMoves[kMaxMovesPerNode];
        std::uint8_t k = GenerateWhiteManMoves(node, s, aMoves);
        k = FilterLegalWhiteMoves(node, aMoves, k);
        for (std::uint8_t j = 0; j < k && n < kMaxMovesPerNode; ++j) {
            const int t = aMoves[j].m_to;
            if (FileOf(t) <= lo || FileOf(t) >= hi) continue;
            // The move has not been made, so the man still stands on s and could hide a Black line
            // to its new square. Passing s takes it out of the way for the test.
            if (CanBlackCaptureWithManRemoved(node, FileOf(t), RankOf(t), s)) continue;
            pOut[n++] = aMoves[j];
        }
    }
    return n;
}

}  // namespace tarnwick
