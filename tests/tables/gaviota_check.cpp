// The three-men tables against Debian's Gaviota tablebases (gaviotatb, probed through
// libgaviotatb): for every index that decodes to a legal White-to-move position, the table
// holds Gaviota's moves to mate when White mates, else 0.
#include <gtb-probe.h>
#include <gtest/gtest.h>

#include <cstring>

#include "core/types.h"
#include "tables/generator.h"
#include "tables/pos_type.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::tables {
namespace {

unsigned char GaviotaPiece(std::uint8_t ucCode) {
    switch (ucCode & 0x3F) {
        case WHITE_KING & 0x3F: return tb_KING;
        case WHITE_QUEEN & 0x3F: return tb_QUEEN;
        case WHITE_ROOK & 0x3F: return tb_ROOK;
        case WHITE_BISHOP & 0x3F: return tb_BISHOP;
        case WHITE_KNIGHT & 0x3F: return tb_KNIGHT;
        case WHITE_PAWN & 0x3F: return tb_PAWN;
        default: return tb_NOPIECE;
    }
}

class GaviotaCheck : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const char** paths = tbpaths_init();
        paths = tbpaths_add(paths, TARNWICK_GAVIOTA_DIR);
        s_paths = paths;
        tb_init(0, tb_CP1, paths);
        tbcache_init(32 * 1024 * 1024, 0);
    }
    static void TearDownTestSuite() {
        tbcache_done();
        tb_done();
        tbpaths_done(s_paths);
    }
    static const char** s_paths;
};
const char** GaviotaCheck::s_paths = nullptr;

TEST_F(GaviotaCheck, EveryLegalIndexHoldsGaviotasDistanceToMate) {
    ASSERT_TRUE(tb_is_initialized());
    platform::test::TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    for (const char* pType : {"Q", "R", "P", "B", "N"}) {
        TGeneratorOptions options;
        options.m_nThreads = 4;
        ASSERT_TRUE(GeneratePrecalculatedData(map, pType, options).m_bOk) << pType;
        const auto pRegister = map.GetOrLoad(*KeyFromPosType(pType));
        ASSERT_TRUE(pRegister);
        std::uint64_t nLegal = 0, nMates = 0, nWrong = 0;
        for (std::uint64_t i = 1; i < pRegister->GetIndexCount(); ++i) {
            TPlacement placement;
            if (!pRegister->Layout().Decode(i, placement)) continue;
            TChessboard node;
            std::memcpy(node.m_board, placement.m_aBoard.data(), 64);
            if (!node.UpdateFromBoard(true) || node.IsBlackInCheck()) continue;
            ++nLegal;
            unsigned aWhite[4] = {unsigned(placement.m_nWhiteKing), tb_NOSQUARE, tb_NOSQUARE, tb_NOSQUARE};
            unsigned char aWhitePieces[4] = {tb_KING, tb_NOPIECE, tb_NOPIECE, tb_NOPIECE};
            const unsigned aBlack[2] = {unsigned(placement.m_nBlackKing), tb_NOSQUARE};
            const unsigned char aBlackPieces[2] = {tb_KING, tb_NOPIECE};
            for (int sq = 0; sq < 64; ++sq) {
                const std::uint8_t c = placement.m_aBoard[std::size_t(sq)];
                if (c != EMPTY && c != WHITE_KING && c != BLACK_KING) {
                    aWhite[1] = unsigned(sq);
                    aWhitePieces[1] = GaviotaPiece(c);
                }
            }
            unsigned nInfo = 0, nPlies = 0;
            ASSERT_TRUE(tb_probe_hard(tb_WHITE_TO_MOVE, tb_NOSQUARE, tb_NOCASTLE, aWhite, aBlack, aWhitePieces,
                                      aBlackPieces, &nInfo, &nPlies))
                << pType << " " << i;
            const unsigned nExpected = nInfo == tb_WMATE ? (nPlies + 1) / 2 : 0;
            nMates += nExpected != 0;
            if (pRegister->StoredValue(i) != nExpected && nWrong++ < 5)
                ADD_FAILURE() << pType << " index " << i << ": table " << int(pRegister->StoredValue(i))
                              << ", Gaviota " << nExpected;
        }
        EXPECT_EQ(nWrong, 0u) << pType;
        EXPECT_GT(nLegal, 10000u) << pType;
        if (std::string_view(pType) != "B" && std::string_view(pType) != "N") {
            EXPECT_GT(nMates, nLegal / 2) << pType;
        }
    }
}

}  // namespace
}  // namespace tarnwick::tables
