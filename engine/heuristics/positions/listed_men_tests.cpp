/*
 * Counts the guarded Black men that are still shut in at a node. Each public counter hands its
 * kind and the count recorded at the root to one shared routine, which walks the thread's list,
 * follows each man from its root square to the present one and asks the test for its kind. The
 * trapped tests walk the man's lines and lift it off the board for a moment, so they need a
 * writable board, which they leave as they found it.
 */
#include "engine/heuristics/positions/listed_men_tests.h"

#include "core/attacks.h"
#include "engine/patterns/black_line_escapes.h"
#include "core/board_queries.h"
#include "core/types.h"
#include "engine/state/search_thread_data.h"

namespace tarnwick {

namespace {

constexpr int kRookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kBishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int kQueenSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// The slider on nSq has no square along the given lines that White leaves to it: a square a
// White pawn covers never counts, any other must be attacked by White and, with the man lifted,
// not defended by Black.
template <std::size_t N>
bool IsSliderTrapped(TChessboard& b, int nSq, const int (&aSteps)[N][2]) noexcept {
    const int f0 = FileOf(nSq), r0 = RankOf(nSq);
    for (const auto& d : aSteps) {
        // A line ends before a Black man and after the first White man, whose square is still
        // tested as a capture. One square left open to the slider settles the answer as false.
        for (int f = f0 + d[0], r = r0 + d[1]; IsFileRankOnBoard(f, r); f += d[0], r += d[1]) {
            const std::uint8_t c = b.m_board[SquareOf(f, r)];
            if (IsBlackMan(c)) break;
            if (!IsSquareAttackedByWhitePawn(b, f, r)) {
                if (!IsAttackedByWhite(b, f, r)) return false;
                const std::uint8_t m = b.m_board[nSq];
                // The slider would no longer stand on nSq after moving, so it must neither count
                // as a defender of the target nor block a Black man behind it. It is put back
                // before the result is used, so the early return leaves the board whole.
                b.m_board[nSq] = EMPTY;
                const bool bDefended = IsAttackedByBlack(b, f, r);
                b.m_board[nSq] = m;
                if (bDefended) return false;
            }
            if (c != EMPTY) break;
        }
    }
    return true;
}

// Queen, rook and bishop have their own tests; a kind other than these three is taken for a
// knight.
bool IsListedManImmobile(TChessboard& b, int nSq, std::uint8_t ucKind) noexcept {
    switch (ucKind) {
        case BLACK_QUEEN: return IsBlackQueenTrapped(b, nSq);
        case BLACK_ROOK: return IsBlackRookTrapped(b, nSq);
        case BLACK_BISHOP: return IsBlackBishopTrapped(b, nSq);
        default: return IsBlackKnightBlocked(b, FileOf(nSq), RankOf(nSq), true);
    }
}

std::uint8_t CountImmobileListed(TChessboard& node, std::uint8_t ucKind, std::uint8_t ucRootCount) noexcept {
    // A root count of 0 is final: a man of this kind that gets shut in later is not looked for.
    if (node.IsSearchRoot() || ucRootCount == 0) return ucRootCount;
    const TDLFUList& list = ThreadState(node).m_DLFU;
    const TChessboard* pRoot = node.RootNode();
    std::uint8_t n = 0;
    for (int i = 0; i < list.m_ucCount && i < 8; ++i) {
        // The home square: where the figure stood when the list was set up.
        const std::uint8_t h = list.m_aucOrigins[std::size_t(i)] < 64 ? list.m_aucOrigins[std::size_t(i)]
                                                                      : list.m_aucSquares[std::size_t(i)];
        // The kind is compared on the root board, where the man stood on h, because at this node
        // it may have moved and another man may stand there. An origin of 255 falls back to the
        // listed square, and if that is no square either the entry is skipped.
        if (h >= 64 || pRoot->m_board[h] != ucKind) continue;
        const std::uint8_t s = node.TrackSquareFromRoot(h);
        if (s >= 64) continue;  // taken since the root
        if (IsListedManImmobile(node, s, ucKind)) ++n;
    }
    return n;
}

}  // namespace

// The same walk as in IsSliderTrapped, over all eight directions and with the square index written
// out as f + 8 * r.
bool IsBlackQueenTrapped(TChessboard& b, int nSq) noexcept {
    const int f0 = nSq & 7, r0 = nSq >> 3;
    for (const auto& d : kQueenSteps) {
        for (int f = f0 + d[0], r = r0 + d[1]; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += d[0], r += d[1]) {
            const std::uint8_t c = b.m_board[f + 8 * r];
            if (IsBlackMan(c)) break;
            if (!IsSquareAttackedByWhitePawn(b, f, r)) {
                if (!IsAttackedByWhite(b, f, r)) return false;
                const std::uint8_t q = b.m_board[nSq];
                b.m_board[nSq] = EMPTY;
                const bool bDefended = IsAttackedByBlack(b, f, r);
                b.m_board[nSq] = q;
                if (bDefended) return false;
            }
            if (c != EMPTY) break;
        }
    }
    return true;
}

bool IsBlackRookTrapped(TChessboard& b, int nSq) noexcept { return IsSliderTrapped(b, nSq, kRookSteps); }

bool IsBlackBishopTrapped(TChessboard& b, int nSq) noexcept { return IsSliderTrapped(b, nSq, kBishopSteps); }

// Without search data there is neither a list nor a root count, so all four counters answer 0
// before they touch the thread state.
std::uint8_t CountImmobileListedBlackQueens(TChessboard& node) noexcept {
    if (!node.m_pSearchData) return 0;
    return CountImmobileListed(node, BLACK_QUEEN, ThreadState(node).m_ucRootBlockedQueens);
}

std::uint8_t CountImmobileListedBlackRooks(TChessboard& node) noexcept {
    if (!node.m_pSearchData) return 0;
    return CountImmobileListed(node, BLACK_ROOK, ThreadState(node).m_ucRootUntestedRooks);
}

std::uint8_t CountImmobileListedBlackBishops(TChessboard& node) noexcept {
    if (!node.m_pSearchData) return 0;
    return CountImmobileListed(node, BLACK_BISHOP, ThreadState(node).m_ucRootBlockedBishops);
}

std::uint8_t CountImmobileListedBlackKnights(TChessboard& node) noexcept {
    if (!node.m_pSearchData) return 0;
    return CountImmobileListed(node, BLACK_KNIGHT, ThreadState(node).m_ucRootBlockedKnights);
}

}  // namespace tarnwick
