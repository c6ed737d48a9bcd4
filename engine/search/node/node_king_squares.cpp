/*
 * Finds where a tracked man now stands by matching its code against the board, and reorders a
 * square list around a given square. The lookup reads either the listed squares or the neighbours
 * of the two recorded squares, and changes nothing. The sort works in place through two scratch
 * arrays, one for keys and one for the output.
 */
#include "engine/search/node/node_king_squares.h"

#include <array>

namespace tarnwick {

std::uint8_t FindLinedUpPieceNearPair(const TChessboard& node, const TTrackedPieceView& record) noexcept {
    if (record.m_bUseList) {
        if (!record.m_pList) return 255;
        for (std::uint8_t s : *record.m_pList)
            if (s < 64 && node.m_board[s] == record.m_ucCode) return s;
        return 255;
    }
    if (record.m_ucFirst >= 64 || record.m_ucSecond >= 64) return 255;
    const std::uint8_t ucKind = PieceKind(record.m_ucCode);
    const int aCentres[2][2] = {{record.m_ucSecond, record.m_ucFirst}, {record.m_ucFirst, record.m_ucSecond}};
    for (const auto& pair : aCentres) {
        const int nCentre = pair[0], nPartner = pair[1];
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if (!df && !dr) continue;
                const int f = FileOf(nCentre) + df, r = RankOf(nCentre) + dr;
                if (!IsFileRankOnBoard(f, r)) continue;
                const int c = SquareOf(f, r);
                if (node.m_board[c] != record.m_ucCode) continue;
                const bool bSharesPartnerLine = f == FileOf(nPartner) || r == RankOf(nPartner);
                // The kind is tested by bits, so a code with both bits may match by either rule.
                // With centre c3 and partner d5, a diagonal mover matches on d2 or d4, and an
                // orthogonal mover on b3, c2 or c4 but not on d3.
                if ((ucKind & FIG_BISHOP) && df && dr && bSharesPartnerLine) return std::uint8_t(c);
                if ((ucKind & FIG_ROOK) && (!df || !dr) && !bSharesPartnerLine) return std::uint8_t(c);
            }
    }
    return 255;
}

void SortSquaresByDistance(TSquareList& list, int nSq) noexcept {
    const std::size_t n = list.Size();
    std::array<std::uint8_t, 23> aOut{};
    std::size_t nOut = 0;
    // Keys run from 0 to 126; a counting pass per key keeps the order within a key.
    std::array<std::uint8_t, 23> aKeys{};
    for (std::size_t i = 0; i < n; ++i) {
        const int q = list.m_squares[i];
        const int df = FileOf(q) > FileOf(nSq) ? FileOf(q) - FileOf(nSq) : FileOf(nSq) - FileOf(q);
        const int dr = RankOf(q) > RankOf(nSq) ? RankOf(q) - RankOf(nSq) : RankOf(nSq) - RankOf(q);
        // The sum is at most 14, so it cannot spill into the next multiple of 16: offsets (2,1),
        // (2,2) and (3,0) give 35, 36 and 51.
        aKeys[i] = std::uint8_t(16 * (df > dr ? df : dr) + df + dr);
    }
    for (int k = 0; k < 128 && nOut < n; ++k)
        for (std::size_t i = 0; i < n; ++i)
            if (aKeys[i] == k) aOut[nOut++] = list.m_squares[i];
    for (std::size_t i = 0; i < n; ++i) list.m_squares[i] = aOut[i];
}

}  // namespace tarnwick
