/*
 * Answers board questions about a Black piece that moves back and forth between two recorded
 * squares. The lookup, the flank test and the nearest-square pick only read what they are given,
 * while the bishop fill writes its result into the record and lifts the bishop off the shared
 * board for the length of each cover test. Squares are file plus eight times rank, both counted
 * from 0, and 255 stands for no square.
 */
#include "engine/heuristics/seasnake/sea_snake_state.h"

#include <bit>

#include "core/attacks.h"
#include "core/board_queries.h"
#include "engine/search/node/node_king_squares.h"

namespace tarnwick {

std::uint8_t FindSeaSnakePieceSquare(const TChessboard& node, const TSeaSnakeState& record) noexcept {
    if (record.IsVoid()) return 255;
    // The first square wins when both hold a man of the recorded code; the search near the pair
    // runs only when neither does.
    if (node.m_board[record.m_FirstSquare] == record.m_ManCode) return record.m_FirstSquare;
    if (record.m_SecondSquare < 64 && node.m_board[record.m_SecondSquare] == record.m_ManCode)
        return record.m_SecondSquare;
    TTrackedPieceView view;
    view.m_ucFirst = record.m_FirstSquare;
    view.m_ucSecond = record.m_SecondSquare;
    view.m_ucCode = record.m_ManCode;
    return FindLinedUpPieceNearPair(node, view);
}

bool IsPawnPairFlankingBlackKing(const TChessboard& node) noexcept {
    if (node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights != 0) return false;
    const int nKf = node.m_cBlackKingFile;
    if (node.m_cBlackKingRank != 7 || nKf < 1 || nKf > 6) return false;
    for (const int f : {nKf - 1, nKf + 1}) {
        // For a king on g8 (file 6) this wants White pawns on f6 and h6, and f7, f8, h7 and h8
        // empty and uncovered.
        if (node.m_board[f + 8 * 5] != WHITE_PAWN) return false;
        for (const int r : {6, 7})
            if (node.m_board[f + 8 * r] != EMPTY || IsAttackedByBlackExceptKing(node, f, r)) return false;
    }
    return true;
}

void FillSeaSnakeBishopRegion(TChessboard& node, TSeaSnakeState& record) noexcept {
    record.m_nBishopRegion = 0;
    record.m_bWideBishopRegion = 0;
    if (record.IsVoid() || record.m_SecondSquare > 63) return;
    const int nBishop = node.m_board[record.m_FirstSquare] == BLACK_BISHOP   ? record.m_FirstSquare
                        : node.m_board[record.m_SecondSquare] == BLACK_BISHOP ? record.m_SecondSquare
                                                                               : -1;
    // The array doubles as the work queue of the fill: squares are appended while the outer loop
    // walks it, and abDone lets a square in once, so 64 entries are enough.
    std::uint8_t aRegion[64];
    int nRegion = 0;
    bool abDone[64] = {};
    unsigned uFiles = 0, uRanks = 0;
    auto Add = [&](int s) {
        aRegion[nRegion++] = std::uint8_t(s);
        abDone[s] = true;
        uFiles |= 1u << (s & 7);
        uRanks |= 1u << (s >> 3);
    };
    Add(record.m_FirstSquare);
    if (record.m_SecondSquare != record.m_FirstSquare) Add(record.m_SecondSquare);
    // Left on its square, the bishop would count as its own cover and could block another Black
    // piece's line. The man is put back before the result is returned.
    auto AttackedWithBishopLifted = [&](int s) {
        if (nBishop < 0) return IsAttackedByBlack(node, s & 7, s >> 3);
        const std::uint8_t uc = node.m_board[nBishop];
        node.m_board[nBishop] = EMPTY;
        const bool b = IsAttackedByBlack(node, s & 7, s >> 3);
        node.m_board[nBishop] = uc;
        return b;
    };
    for (int i = 0; i < nRegion; ++i) {
        const int f = aRegion[i] & 7, r = aRegion[i] >> 3;
        for (const int df : {-1, 1})
            for (const int dr : {-1, 1}) {
                const int nf = f + df, nr = r + dr;
                if (nf < 0 || nf > 7 || nr < 0 || nr > 7) continue;
                const int s = nf + 8 * nr;
                if (abDone[s]) continue;
                if (IsBlackMan(node.m_board[s]) || IsSquareAttackedByWhitePawn(node, nf, nr)) continue;
                if (record.m_IslandStep < 64 && KingDistance(s, record.m_IslandStep) <= 1 &&
                    !AttackedWithBishopLifted(s))
                    continue;
                Add(s);
                // From c8 and d7 on open ground, b7 makes three files but two ranks; c6 then adds
                // a third rank and the fill stops, with the record still holding the zeros set at
                // the start.
                if (std::popcount(uFiles) > 2 && std::popcount(uRanks) > 2) return;
            }
    }
    // A fill that gets this far spans at most two files or at most two ranks, so it holds no more
    // than 16 squares.
    const int nKept = nRegion < 23 ? nRegion : 23;
    for (int i = 0; i < nKept; ++i) record.m_aBishopRegion[std::size_t(i)] = aRegion[i];
    record.m_nBishopRegion = std::uint8_t(nKept);
    record.m_bWideBishopRegion = nRegion > 3 ? 1 : 0;
}

std::uint8_t PickNearestSquare(const TSquareList64& list, int nSq) noexcept {
    std::uint8_t nBest = 255;
    int nBestDistance = 99;
    for (std::size_t i = 0; i < list.m_count; ++i) {
        const int d = KingDistance(list.m_squares[i], nSq);
        if (d < nBestDistance) {
            nBestDistance = d;
            nBest = list.m_squares[i];
        }
    }
    return nBest;
}

}  // namespace tarnwick
