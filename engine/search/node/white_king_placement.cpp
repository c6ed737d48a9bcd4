/*
 * Judges squares by which Black men attack them or can get to them. The parking search and the
 * promotion test both combine the attack test with the question whether a Black man can reach the
 * square. The promotion test also uses the move counter defined here, leaving out the one attacker
 * it already knows.
 */
#include "engine/search/node/white_king_placement.h"

#include <array>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/black_moves_toward.h"
#include "core/black_reach.h"
#include "core/legal_filters.h"
#include "core/movegen.h"

namespace tarnwick {

namespace {

constexpr int kListSize = int(kMaxMovesPerNode);

}  // namespace

bool CanBlackManReachSquare(TChessboard& node, int f, int r) {
    if (CanAnotherBlackManReachSquare(node, f, r)) return true;
    const int s = SquareOf(f, r);
    const std::uint8_t c = node.m_board[s];
    // The mark bit is cleared before the comparison, so a marked pawn is still recognised as a
    // pawn.
    if (!IsBlackMan(c) || (c & ~FIG_MARKED) == BLACK_PAWN) return false;
    TMove aMoves[kListSize];
    const std::uint8_t n = GenerateBlackManMoves(node, s, aMoves);
    return FilterLegalBlackMoves(node, aMoves, n) > 0;
}

std::uint8_t CountOtherBlackMovesToSquare(TChessboard& node, int f, int r, TMove* pOut, int nExcluded) {
    const int t = SquareOf(f, r);
    int n = 0;
    TMove aMoves[kListSize];
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackMan(node.m_board[s]) || s == t || s == nExcluded) continue;
        const std::uint8_t k = GenerateBlackMovesTowardSquare(node, s, t, aMoves);
        for (std::uint8_t i = 0; i < k; ++i) {
            if (!PinAllowsBlackMove(node, s, aMoves[i].m_to)) continue;
            // pOut needs room for kListSize entries; moves beyond that are counted but not stored.
            if (pOut && n < kListSize) pOut[n] = aMoves[i];
            ++n;
        }
    }
    // Clamped because a count of 256 would wrap to 0, which the promotion test reads as no further
    // Black move.
    return std::uint8_t(n > 255 ? 255 : n);
}

std::uint8_t FindWhiteKingParkingSquare(TChessboard& node) {
    const int nBlackKing = node.BlackKingSquare();
    // 1.
    if (KingDistance(node.WhiteKingSquare(), nBlackKing) > 3) return 255;
    // 2.
    std::array<bool, 64> abSafe{};
    // Filled once with the men where they stand now, the White king included, and then used for
    // the candidate squares and their neighbours alike.
    for (int s = 0; s < 64; ++s) abSafe[std::size_t(s)] = !IsAttackedByBlack(node, FileOf(s), RankOf(s));
    // 3.
    std::uint8_t ucFallback = 255;
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const int q = SquareOf(f, r);
            if (!abSafe[std::size_t(q)] || node.m_board[q] != EMPTY || KingDistance(q, nBlackKing) < 4) continue;
            TSquareList neighbours;
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) {
                    const int g = f + df, h = r + dr;
                    if ((df == 0 && dr == 0) || g < 0 || g > 7 || h < 0 || h > 7) continue;
                    if (abSafe[std::size_t(SquareOf(g, h))]) neighbours.Add(std::uint8_t(SquareOf(g, h)));
                }
            bool bRoom = false;
            // Looks for two attack-free neighbours one king step apart. Around (3, 3) the pair (2,
            // 2) and (2, 3) passes, while (2, 2) and (4, 4) are two steps apart and do not.
            for (std::size_t i = 0; i < neighbours.Size() && !bRoom; ++i)
                for (std::size_t j = i + 1; j < neighbours.Size() && !bRoom; ++j)
                    bRoom = KingDistance(neighbours.m_squares[i], neighbours.m_squares[j]) == 1;
            if (!bRoom) continue;
            if (!CanBlackManReachSquare(node, f, r)) return std::uint8_t(q);
            // Only the first square that Black can reach is kept, and it is returned if no
            // unreachable one turns up later.
            if (ucFallback == 255) ucFallback = std::uint8_t(q);
        }
    return ucFallback;
}

bool DoesKingMoveSupportPromotion(TChessboard& node) {
    const int k = node.m_cWhiteKingFile, kr = node.m_cWhiteKingRank;
    // 1. Ranks counted from 0 here: the 7th rank is 6.
    if (kr < 6) return false;
    // 2. Pawns beside the king on the 7th rank that cannot capture.
    int aFiles[2];
    int nPawns = 0;
    for (const int d : {-1, 1}) {
        const int p = k + d;
        if (p < 0 || p > 7) continue;
        if (node.m_board[SquareOf(p, 6)] != WHITE_PAWN || IsWhiteMan(node.m_board[SquareOf(p, 7)])) continue;
        // With the king on e7 and a pawn on d7, d is -1, p is 3 and o is 2: c8 is the outer
        // capture square and e8, on the king's own file, the inner one.
        const int o = p + d;  // the capture square away from the king
        if (o >= 0 && o <= 7 && IsBlackMan(node.m_board[SquareOf(o, 7)])) continue;
        if (IsBlackMan(node.m_board[SquareOf(k, 7)])) continue;
        aFiles[nPawns++] = p;
    }
    // 3.
    for (int i = 0; i < nPawns; ++i) {
        const int P = SquareOf(aFiles[i], 7);
        // A king that was within one step of the promotion square before the move gives it no new
        // support, so this pawn is skipped. Without a parent the comparison is left out.
        if (node.m_pParent && KingDistance(node.m_pParent->WhiteKingSquare(), P) <= 1) continue;
        const int pf = FileOf(P), pr = RankOf(P);
        if (IsBlackMan(node.m_board[P])) {
            // An attack on a square held by a Black man means that another one covers it, so this
            // pawn does not count.
            if (IsAttackedByBlack(node, pf, pr)) continue;
            if (!CanAnotherBlackManReachSquare(node, pf, pr)) return true;
            continue;
        }
        std::uint8_t aList[kAttackerListCapacity];
        // Exactly one unpinned attacker, X-rays included, is required; none fails as well as two.
        // That man is then excluded from the count, so 0 means no other Black man can bring a new
        // attack on the square.
        if (ListBlackAttackersXrayUnpinned(node, pf, pr, aList) != 1) continue;
        const int nAttacker = aList[0] & ATTACKER_SQUARE_MASK;
        if (CountOtherBlackMovesToSquare(node, pf, pr, nullptr, nAttacker) == 0) return true;
    }
    return false;
}

}  // namespace tarnwick
