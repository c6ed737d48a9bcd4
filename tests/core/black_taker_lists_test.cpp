// The two Black taker lists: compared as sets with the naive attacker scan over random positions,
// and their scan order and marks on hand-made positions.
#include "core/black_taker_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/attackers.h"
#include "tests/core/naive_reference.h"

namespace tarnwick {
namespace {

using namespace tarnwick::testing;

// Copies the first n entries, marks included, so that a comparison covers order and marks as well
// as squares.
std::vector<int> Entries(const std::uint8_t* p, int n) { return std::vector<int>(p, p + n); }

// The first list must hold the unpinned men, direct and x-ray, without the king; the second the
// king first, then all direct men with the pinned ones marked. The naive scan keeps pinned men in
// its sets, so they are filtered out here for the first list.
TEST(BlackTakerLists, AgreeWithTheNaiveScan) {
    for (const TChessboard& b : RandomPositions(1500, 77)) {
        for (int t = 0; t < 64; ++t) {
            if (b.m_board[t] == BLACK_KING) continue;
            const TNaiveAttackers a = NaiveAttackers(b.m_board, t, false);
            std::uint8_t list[kAttackerListCapacity];
            const int n = ListBlackAttackersNoKingXrayUnpinned(b, FileOf(t), RankOf(t), list);
            std::set<int> direct, xray;
            // The low six bits of an entry are the square and the higher bits are marks, so 182 =
            // 54 + 128 is an x-ray man on g7.
            for (int i = 0; i < n; ++i) (list[i] & ATTACKER_XRAY ? xray : direct).insert(list[i] & 63);
            std::set<int> wantDirect, wantXray;
            for (int m : a.direct)
                if (!a.pinned.count(m)) wantDirect.insert(m);
            for (int m : a.xray)
                if (!a.pinned.count(m)) wantXray.insert(m);
            ASSERT_EQ(direct, wantDirect) << "square " << t;
            ASSERT_EQ(xray, wantXray) << "square " << t;
            // A set swallows repeats; a man listed twice with the same mark would leave the sizes
            // short of n.
            ASSERT_EQ(int(direct.size() + xray.size()), n) << "a man listed twice, square " << t;

            const int nMarked = ListBlackAttackersPinMarked(b, FileOf(t), RankOf(t), list);
            int i = 0;
            if (a.nKing >= 0) {
                // The buffer still holds the first list, so without this check an empty second
                // list would let list[0] be read as a stale entry.
                ASSERT_GT(nMarked, 0);
                ASSERT_EQ(list[0], a.nKing) << "the king comes first, square " << t;
                i = 1;
            }
            std::set<int> marked, pinned;
            for (; i < nMarked; ++i) {
                ASSERT_FALSE(list[i] & ATTACKER_XRAY);
                marked.insert(list[i] & 63);
                if (list[i] & ATTACKER_PINNED) pinned.insert(list[i] & 63);
            }
            std::set<int> wantPinned;
            for (int m : a.direct)
                if (a.pinned.count(m)) wantPinned.insert(m);
            // Pinned men belong to this set too, unlike in the first list; only their mark sets
            // them apart.
            ASSERT_EQ(marked, a.direct) << "square " << t;
            ASSERT_EQ(pinned, wantPinned) << "square " << t;
        }
    }
}

TEST(BlackTakerLists, OrderAndMarks) {
    struct TCase {
        const char* szWhat;
        const char* szFen;
        const char* szTarget;
        std::vector<int> unpinned, marked;
    };
    // Squares count from a1 = 0 along the ranks. In the third row the rook on c1 pins the bishop
    // on c3 (18) to the king on c8: the first list drops it and keeps the queen on e5 as 36 + 128,
    // while the second has only the bishop, as 18 + 64.
    const TCase aCases[] = {
        {"bishop behind a pinned pawn: x-ray in one list, absent from the other",
         "4k3/6b1/8/4p3/8/8/8/K3R3 b - - 0 1", "d4", {54 + 128}, {36 + 64}},
        {"bishop then queen on one diagonal", "7k/8/8/4q3/8/2b5/8/K7 b - - 0 1", "b2", {18, 36 + 128}, {18}},
        {"the front bishop pinned: the queen behind stays x-ray", "2k5/8/8/4q3/8/2b5/8/K1R5 b - - 0 1", "b2",
         {36 + 128}, {18 + 64}},
        {"a pinned rook", "8/8/8/8/Rr5k/8/8/K7 b - - 0 1", "b1", {}, {25 + 64}},
        {"the king next to a guarded square, and pawns before knights", "8/8/8/8/8/2pkp3/3P4/K4n1R b - - 0 1",
         "d2", {18, 20, 5}, {19, 18, 20, 5}},
    };
    for (const TCase& c : aCases) {
        const TChessboard b = NodeFromFen(c.szFen);
        const int f = c.szTarget[0] - 'a', r = c.szTarget[1] - '1';
        std::uint8_t list[kAttackerListCapacity];
        EXPECT_EQ(Entries(list, ListBlackAttackersNoKingXrayUnpinned(b, f, r, list)), c.unpinned) << c.szWhat;
        EXPECT_EQ(Entries(list, ListBlackAttackersPinMarked(b, f, r, list)), c.marked) << c.szWhat;
    }
}

// No Black man attacks d4. The filler value shows that a count of 0 comes with no write at all,
// not even an end marker.
TEST(BlackTakerLists, EmptyListLeavesTheBufferAlone) {
    const TChessboard b = NodeFromFen("7k/8/8/8/8/8/8/K7 b - - 0 1");
    std::uint8_t list[kAttackerListCapacity];
    std::fill(std::begin(list), std::end(list), std::uint8_t(0xEE));
    EXPECT_EQ(ListBlackAttackersNoKingXrayUnpinned(b, 3, 3, list), 0);
    EXPECT_EQ(ListBlackAttackersPinMarked(b, 3, 3, list), 0);
    for (std::uint8_t x : list) EXPECT_EQ(x, 0xEE);
}

}  // namespace
}  // namespace tarnwick
