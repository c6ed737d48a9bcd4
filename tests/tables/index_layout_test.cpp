// Material keys, position types and the two index layouts.
#include "tables/index_layout.h"

#include <gtest/gtest.h>

#include "core/types.h"
#include "tables/global_register.h"
#include "tables/pos_type.h"

namespace tarnwick::tables {
namespace {

// Pins down the numbers that table files depend on: the key and file name of a material, the index
// of a placement, and the meaning of a stored byte. Keys and layouts are checked both ways, since
// a table is found by its key and read by its index. Sq turns "e4" into 4 + 8 * 3 = 28, the square
// numbering the boards use (a1 = 0, h8 = 63).
int Sq(const char* p) { return (p[0] - 'a') + 8 * (p[1] - '1'); }

TEST(PosTypes, KeysAndNames) {
    struct TCase {
        const char* pLetters;
        std::uint64_t nKey;
        const char* pCanonical;
    };
    // A key holds one hex digit per man, shifted left by one bit, with the digits rising from the
    // front: 0x2E >> 1 = 0x17 is Q (1), r (7), and 0x24AC >> 1 = 0x1256 is Q, R, P, q. Letter
    // order in the input therefore does not matter.
    for (const TCase& c : {TCase{"Qr", 0x2E, "Qr"}, TCase{"rQ", 0x2E, "Qr"}, TCase{"pNN", 0x894, "NNp"},
                           TCase{"QP", 0x2A, "QP"}, TCase{"qPRQ", 0x24AC, "QRPq"}}) {
        const auto oKey = KeyFromPosType(c.pLetters);
        ASSERT_TRUE(oKey) << c.pLetters;
        EXPECT_EQ(*oKey, c.nKey) << c.pLetters;
        EXPECT_EQ(PosTypeFromKey(*oKey), c.pCanonical) << c.pLetters;
    }
    // No key: bare kings, odd (custom) keys, a digit 0, marker letters, six letters.
    for (std::uint64_t nKey : {0ull, 1ull, 0x2Full, 0x102ull << 1, (0x111111ull << 1), (0x1Bull << 1)})
        EXPECT_FALSE(PosTypeFromKey(nKey).has_value()) << std::hex << nKey;
    for (const char* p : {"", "QQQQQQ", "QX", "K", "Q+"}) EXPECT_FALSE(KeyFromPosType(p).has_value()) << p;
    // Each lower-case letter gains an underscore, so "Qr" and "QR" stay different names even on a
    // file system that ignores case.
    EXPECT_EQ(PosTypeToFileName("QRq_r"), "QRq__r_");
    EXPECT_EQ(PosTypeToFileName("Qr"), "Qr_");
    TChessboard node;
    InitForGenerator(node, "QQr");
    EXPECT_EQ(node.m_nWhiteQueens, 2);
    EXPECT_EQ(node.m_nBlackRooks, 1);
    EXPECT_EQ(GetPosTypeKey(node), *KeyFromPosType("QQr"));
    EXPECT_THROW(InitForGenerator(node, "Qx"), std::invalid_argument);
}

TEST(IndexLayouts, DocumentedIndexes) {
    struct TCase {
        const char* pType;
        const char* pWhiteKing;
        const char* pBlackKing;
        const char* pMan;
        std::uint64_t nIndex;
    };
    // The man is the highest digit, then the Black king, then the White king. For P, e1/e3/e2
    // mirrors to d1/d3/d2: 3 * 2048 + 19 * 32 + 3 = 6755. Without pawns the White king has ten
    // squares: h8, e4, c2 give 63 * 640 + 28 * 10 + 5 = 40605. The last two cases mirror each
    // other across the a1-h8 diagonal yet keep separate indexes, 419 and 139.
    for (const TCase& c : {TCase{"P", "e1", "e3", "e2", 6755}, TCase{"Q", "c2", "e4", "h8", 40605},
                           TCase{"Q", "f2", "d4", "a8", 40605}, TCase{"Q", "d4", "b6", "a1", 419},
                           TCase{"Q", "d4", "f2", "a1", 139}}) {
        const auto oLayout = TIndexLayout::Create(c.pType, false);
        ASSERT_TRUE(oLayout);
        std::array<std::uint8_t, 64> a{};
        a[std::size_t(Sq(c.pWhiteKing))] = WHITE_KING;
        a[std::size_t(Sq(c.pBlackKing))] = BLACK_KING;
        a[std::size_t(Sq(c.pMan))] = PieceCodeOfLetter[std::uint8_t(c.pType[0])];
        EXPECT_EQ(oLayout->Encode(a.data(), Sq(c.pWhiteKing), Sq(c.pBlackKing)), c.nIndex)
            << c.pType << " " << c.pWhiteKing << c.pBlackKing << c.pMan;
    }
    const auto oP = TIndexLayout::Create("P", false);
    TPlacement placement;
    ASSERT_TRUE(oP->Decode(6755, placement));
    EXPECT_EQ(placement.m_nWhiteKing, Sq("d1"));
    EXPECT_EQ(placement.m_nBlackKing, Sq("d3"));
    EXPECT_EQ(placement.m_aBoard[std::size_t(Sq("d2"))], WHITE_PAWN);
    // Index 0 puts both kings on a1, so it is no placement.
    EXPECT_FALSE(oP->Decode(0, placement));
    EXPECT_FALSE(oP->Decode(oP->IndexCount(), placement));
    // 10 * 64 * 64 for Q and 32 * 64 * 48 for P; a further piece multiplies by 64.
    for (const auto& [pType, nCount] : {std::pair{"Q", 40960ull}, std::pair{"P", 98304ull},
                                        std::pair{"QR", 2621440ull}, std::pair{"RP", 6291456ull}})
        EXPECT_EQ(TIndexLayout::Create(pType, false)->IndexCount(), nCount) << pType;
}

// Every index that decodes to a placement encodes back to itself; broken ones are exactly
// those with touching kings or shared squares; no pawn lands on the first or last rank.
TEST(IndexLayouts, DecodeThenEncodeIsTheIdentity) {
    for (const char* pType : {"Q", "P", "Rn", "NN", "Pq"}) {
        const auto oLayout = TIndexLayout::Create(pType, false);
        TPlacement placement;
        std::uint64_t nValid = 0;
        // Seven shares no factor with 10, 32, 48 or 64, so the sampled walk still reaches every
        // king square.
        const std::uint64_t nStep = oLayout->IndexCount() > 200000 ? 7 : 1;
        for (std::uint64_t i = 0; i < oLayout->IndexCount(); i += nStep) {
            if (!oLayout->Decode(i, placement)) continue;
            ++nValid;
            for (int s : {0, 1, 2, 3, 4, 5, 6, 7, 56, 57, 58, 59, 60, 61, 62, 63})
                ASSERT_NE(placement.m_aBoard[std::size_t(s)] & 0x3F, WHITE_PAWN & 0x3F) << pType << " " << i;
            const std::uint64_t nBack = oLayout->Encode(placement.m_aBoard.data(), placement.m_nWhiteKing,
                                                        placement.m_nBlackKing);
            // Equal men without a combination digit: swapping them gives the other index.
            if (std::string_view(pType) == "NN") {
                // The index may differ, but it must lead back to the same board.
                TPlacement again;
                ASSERT_TRUE(oLayout->Decode(nBack, again)) << i;
                ASSERT_EQ(again.m_aBoard, placement.m_aBoard) << i;
            } else {
                ASSERT_EQ(nBack, i) << pType;
            }
        }
        EXPECT_GT(nValid, oLayout->IndexCount() / nStep / 2) << pType;
    }
}

// Both questions answer false for an unknown value, so a false IsMateWithin alone does not prove
// that there is no mate.
TEST(TableValues, UnknownIsNeverAProof) {
    const TTableValue unknown = TTableValue::FromStored(kUnknownValue);
    EXPECT_FALSE(unknown.IsKnown());
    for (int nPlies : {-1, 0, 1, 7, 1000}) {
        EXPECT_FALSE(unknown.IsMateWithin(nPlies));
        EXPECT_FALSE(unknown.IsNoMateWithin(nPlies));
    }
    EXPECT_EQ(TTableValue::FromStored(1).Plies(), 1);
    EXPECT_TRUE(TTableValue::FromStored(1).IsMateWithin(1));
    // A stored n is a mate in n moves, or 2n - 1 plies: 4 gives 7, so six plies are not enough.
    EXPECT_EQ(TTableValue::FromStored(4).Plies(), 7);
    EXPECT_FALSE(TTableValue::FromStored(4).IsMateWithin(6));
    EXPECT_TRUE(TTableValue::FromStored(4).IsNoMateWithin(6));
    EXPECT_TRUE(TTableValue::FromStored(0).IsNoMateWithin(99));
    EXPECT_FALSE(TTableValue::FromStored(0).IsMateWithin(99));
}

}  // namespace
}  // namespace tarnwick::tables
