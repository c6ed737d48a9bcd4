// Custom position types: their index, key and name, and the tables made for them, whose mates
// (with every fixed man unable to move anyway) are real mates for the reference solver.
#include "tables/custom_type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

#include "core/perft.h"
#include "tables/custom_generator.h"
#include "tables/longest_mate.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/reference_solver.h"

namespace tarnwick::tables {
namespace {

std::array<std::uint8_t, 64> BoardOf(const std::string& sFen) {
    TFenPosition position(sFen, 1);
    std::array<std::uint8_t, 64> a{};
    std::memcpy(a.data(), position.Node().m_board, 64);
    return a;
}

TEST(CustomType, IndexRadicesAndRanges) {
    struct TCase {
        const char* m_pPosType;
        std::uint64_t m_nCount;
    };
    // Two free men over 64 - F squares; a confined pawn's range runs down its file to the first
    // fixed square, never onto a1.
    for (const TCase& c : {TCase{"Qk+Kh1+Pa2b3", 61 * 61}, TCase{"kp(e7)+Kh1", 63 * 7}, TCase{"kp(a7)+Kh1", 63 * 6},
                           TCase{"kp(e7)+Kh1+Pe4", 62 * 3}, TCase{"Qkp(d7)+Kh1+Pa2+pa3", 61 * 61 * 7}}) {
        std::string sError;
        const auto o = TCustomType::Parse(c.m_pPosType, sError);
        ASSERT_TRUE(o) << c.m_pPosType << ": " << sError;
        EXPECT_EQ(o->IndexCount(), c.m_nCount) << c.m_pPosType;
        EXPECT_EQ(o->PosType(), c.m_pPosType);
    }
    // The first letter is the high digit; the confined pawn's digit counts down from its top.
    std::string sError;
    const auto o = TCustomType::Parse("kp(e7)+Kh1", sError);
    ASSERT_TRUE(o);
    TPlacement placement;
    ASSERT_TRUE(o->Decode(7 * 1 + 5, placement));  // king on the free square numbered 1 (b1), pawn on e2
    EXPECT_EQ(placement.m_aBoard[1], BLACK_KING);
    EXPECT_EQ(placement.m_aBoard[12], BLACK_PAWN);
    EXPECT_EQ(placement.m_aBoard[7], WHITE_KING);
    EXPECT_FALSE(o->Decode(7 * 1 + 6, placement));  // a pawn on e1 is no position
    // Every index that decodes encodes back to itself, and free men never stand on fixed men.
    const auto q = TCustomType::Parse("Qkp(d7)+Kh1+Pa2+pa3", sError);
    ASSERT_TRUE(q);
    for (std::uint64_t i = 0; i < q->IndexCount(); i += 7) {
        if (!q->Decode(i, placement)) continue;
        int an[kMostFreeMen];
        for (std::size_t k = 0; k < q->FreeMen().size(); ++k) an[k] = q->FindManSquare(placement.m_aBoard.data(), k);
        ASSERT_EQ(q->IndexOfSquares(an), i);
        EXPECT_EQ(placement.m_aBoard[0 + 8], WHITE_PAWN);
        EXPECT_EQ(placement.m_aBoard[0 + 16], BLACK_PAWN);
    }
}

TEST(CustomType, NamesKeysAndRefusals) {
    // White king h1, White pawn a2 and Black pawn a3 fixed; a free queen on d1, a Black king and
    // a free Black pawn on d7 (its range tops on d7).
    const auto aBoard = BoardOf("8/3p4/8/8/4k3/p7/P7/3Q3K w - - 0 1");
    std::string sError;
    const auto o = TCustomType::FromBoard(aBoard.data(), sError);
    ASSERT_TRUE(o) << sError;
    EXPECT_EQ(o->PosType(), "Qkp(d7)+Kh1+Pa2+pa3");
    EXPECT_EQ(CustomPosTypeToFileName(o->PosType()), "Qk_p_(d7)+Kh1+Pa2+p_a3");
    // The key with a3 capturable.
    EXPECT_EQ(GetCustomRegisterKey(aBoard.data(), o->FixedMask(), 1ull << 16), 0x1F8342193ull);
    // Two free pawns on a file: the upper one's top is claimed, the lower one's walk stops below it.
    const auto aTwo = BoardOf("8/8/3p4/8/3p4/4k3/8/3Q3K w - - 0 1");
    const auto oTwo = TCustomType::FromBoard(aTwo.data(), sError);
    EXPECT_FALSE(oTwo);  // one confined pawn a file here
    for (const char* p : {"", "Qk", "QQk+Kh1", "Qkr(d7)+Kh1", "Qkp(d7)p(d5)+Kh1", "Qkp(d9)+Kh1", "Qk+Kh1h2",
                          "Qk+Kh1+Pa2a2", "Qk+Kh1+X", "Qkp(d7+Kh1", "QRBNkpp+Kh1b2c3"}) {
        EXPECT_FALSE(TCustomType::Parse(p, sError)) << p;
        EXPECT_FALSE(sError.empty());
    }
}

// A queen against a king behind blocked pawns, the White king fixed: every mate the table
// gives up to #4 is a mate for the reference solver (Black's fixed men could not move anyway,
// and White's restriction only lengthens mates).
TEST(CustomType, GeneratedMatesAreRealForTheReferenceSolver) {
    platform::test::TTempDir dir;
    const auto aBoard = BoardOf("6k1/8/8/p1p1p1p1/P1P1P1P1/8/8/2Q4K w - - 0 1");
    std::string sError;
    const auto o = TCustomType::FromBoard(aBoard.data(), sError);
    ASSERT_TRUE(o) << sError;
    EXPECT_EQ(o->PosType(), "Qkp(a7)p(c7)p(e7)p(g7)+Kh1+Pa4c4e4g4");
    TGeneratorOptions options;
    options.m_nThreads = 4;
    const auto result = GenerateCustomType({dir.Path(), {}}, *o, options);
    ASSERT_TRUE(result.m_bOk) << result.m_sError;
    EXPECT_EQ(result.m_asMade.size(), 32u);  // with and without the queen and each pawn
    const auto pTable = LoadCustomTable({dir.Path(), {}}, *o, sError);
    ASSERT_TRUE(pTable) << sError;
    EXPECT_GE(pTable->m_nLongestMate, 4);

    // Positions of each value 1 to 4, spread over the table.
    std::vector<std::uint64_t> aaIndexes[5];
    for (std::uint64_t i = 0; i < o->IndexCount(); ++i) {
        const int v = pTable->m_aValues[std::size_t(i)];
        if (v >= 1 && v <= 4) aaIndexes[v].push_back(i);
    }
    for (int v = 1; v <= 4; ++v) {
        ASSERT_FALSE(aaIndexes[v].empty()) << v;
        const std::size_t nTake = std::min<std::size_t>(aaIndexes[v].size(), v == 4 ? 3 : 6);
        for (std::size_t k = 0; k < nTake; ++k) {
            const std::uint64_t i = aaIndexes[v][k * aaIndexes[v].size() / nTake];
            TPlacement placement;
            ASSERT_TRUE(o->Decode(i, placement));
            TFenPosition position(PlacementToFen(placement, true), v);
            EXPECT_TRUE(tarnwick::test::ReferenceWhiteMates(position.Node(), v))
                << PlacementToFen(placement, true) << " #" << v;
        }
    }

    // A second run reuses the tables it finds.
    const auto again = GenerateCustomType({dir.Path(), {}}, *o, options);
    ASSERT_TRUE(again.m_bOk);
    EXPECT_TRUE(again.m_asMade.empty());
}

// A custom run stopped after some levels keeps them; without an answer the next run leaves them
// alone, --resume finishes the same table an unbroken run makes, --restart too.
TEST(CustomType, StoppedRunContinuesToTheSameTable) {
    const auto aBoard = BoardOf("6k1/8/8/p1p5/P1P5/8/8/2Q4K w - - 0 1");
    std::string sError;
    const auto o = TCustomType::FromBoard(aBoard.data(), sError);
    ASSERT_TRUE(o) << sError;
    TGeneratorOptions options;
    options.m_nThreads = 4;
    auto fnFiles = [](const std::filesystem::path& dir) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "CustomPrecalc")) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
        }
        return files;
    };
    platform::test::TTempDir fresh;
    ASSERT_TRUE(GenerateCustomType({fresh.Path(), {}}, *o, options).m_bOk);
    for (TContinuation eHow : {TContinuation::Resume, TContinuation::Restart}) {
        platform::test::TTempDir dir;
        std::atomic<bool> bStop{false};
        TGeneratorOptions stopping = options;
        stopping.m_pbStop = &bStop;
        stopping.m_fnProgress = [&](const TGeneratorProgress& p) {
            if (p.m_sPosType == o->PosType() && p.m_nLevel == 3) bStop = true;
        };
        const auto stopped = GenerateCustomType({dir.Path(), {}}, *o, stopping);
        ASSERT_FALSE(stopped.m_bOk);
        EXPECT_TRUE(stopped.m_bStopped);
        const auto refused = GenerateCustomType({dir.Path(), {}}, *o, options);
        ASSERT_FALSE(refused.m_bOk);
        EXPECT_NE(refused.m_sError.find("--resume"), std::string::npos) << refused.m_sError;
        TGeneratorRunControl control;
        control.m_eContinuation = eHow;
        const auto result = GenerateCustomType({dir.Path(), {}}, *o, options, control);
        ASSERT_TRUE(result.m_bOk) << result.m_sError;
        EXPECT_EQ(result.m_nFirstLevel, eHow == TContinuation::Resume ? 3 : 1);
        EXPECT_EQ(fnFiles(dir.Path()), fnFiles(fresh.Path()));
    }
}

}  // namespace
}  // namespace tarnwick::tables
