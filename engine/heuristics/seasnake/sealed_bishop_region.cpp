/*
 * Reads the board array by square index file + 8 * rank and leaves the node unchanged. The ray
 * count looks only along the bishop's own four lines, while the sealing test flood-fills
 * diagonally from square to square and gives up at the first square or man that breaks the seal.
 */
#include "engine/heuristics/seasnake/sealed_bishop_region.h"

#include <array>

namespace tarnwick {

namespace {

constexpr int kDiagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

[[nodiscard]] bool OnBoard(int f, int r) noexcept { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// No man beside the square on its rank, none directly above or below it.
[[nodiscard]] bool HasQuietNeighbours(const TChessboard& node, int f, int r) noexcept {
    // These neighbours are of the opposite square colour, so the bishop itself can never be one of
    // them; steps off the board count as quiet.
    constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : kSteps) {
        const int x = f + d[0], y = r + d[1];
        if (OnBoard(x, y) && node.m_board[x + 8 * y] != EMPTY) return false;
    }
    return true;
}

}  // namespace

int CountBishopRaySquares(const TChessboard& node, int nSq) noexcept {
    int n = 0;
    for (const auto& d : kDiagonals)
        for (int f = FileOf(nSq) + d[0], r = RankOf(nSq) + d[1]; OnBoard(f, r); f += d[0], r += d[1]) {
            const std::uint8_t c = node.m_board[f + 8 * r];
            if (c == EMPTY) {
                ++n;
                continue;
            }
            // A bishop on c8 with Black pawns on b7 and d7 gives 0, not -1: both rays end at once
            // on pawns.
            if (c != BLACK_PAWN) return -1;
            break;
        }
    return n;
}

bool IsBishopRegionSealedByPawns(const TChessboard& node, int nSq, std::uint8_t* pRegion, TSquareList* pClosing) noexcept {
    std::array<std::uint8_t, 64> aSeen{};
    // A square is marked in aSeen before it is pushed, so none is pushed twice and 64 entries
    // suffice.
    std::array<std::uint8_t, 64> aStack{};
    int nTop = 0;
    aSeen[std::size_t(nSq)] = 1;
    aStack[std::size_t(nTop++)] = std::uint8_t(nSq);
    if (pClosing) pClosing->Clear();
    while (nTop > 0) {
        const int s = aStack[std::size_t(--nTop)];
        for (const auto& d : kDiagonals) {
            const int f = FileOf(s) + d[0], r = RankOf(s) + d[1];
            if (!OnBoard(f, r)) continue;
            const int t = f + 8 * r;
            if (aSeen[std::size_t(t)]) continue;
            aSeen[std::size_t(t)] = 1;
            const std::uint8_t c = node.m_board[t];
            if (c == EMPTY) {
                if (!HasQuietNeighbours(node, f, r)) return false;
                aStack[std::size_t(nTop++)] = std::uint8_t(t);
                continue;
            }
            // A closing pawn: a Black pawn blocked by a White pawn right below it, with nothing
            // to take diagonally below it and no Black man beside it.
            if (c != BLACK_PAWN || r == 0 || node.m_board[t - 8] != WHITE_PAWN) return false;
            for (const int x : {f - 1, f + 1}) {
                if (!OnBoard(x, r)) continue;
                if (IsWhiteMan(node.m_board[x + 8 * (r - 1)]) || IsBlackMan(node.m_board[x + 8 * r])) return false;
            }
            if (pClosing) (void)pClosing->Add(std::uint8_t(t));
            // Overwrites the 1 set above, so that the pawn stays out of pRegion, which is written
            // only on success.
            aSeen[std::size_t(t)] = 2;
        }
    }
    if (pRegion)
        for (int s = 0; s < 64; ++s) pRegion[s] = aSeen[std::size_t(s)] == 1 ? 1 : 0;
    return true;
}

}  // namespace tarnwick
