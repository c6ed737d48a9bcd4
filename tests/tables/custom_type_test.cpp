// Custom position types: their index, key and name, and the tables made for them, whose mates
// (with every fixed man unable to move anyway) are real mates for the reference solver.
#include "tables/custom_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/perft.h"
#include "tables/custom_generator.h"
#include "tables/longest_mate.h"
#include "tables/table_copies.h"
#include "tables/table_files.h"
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

int Sq(const char* sz) { return (sz[0] - 'a') + 8 * (sz[1] - '1'); }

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

// Equal letters: the j-th p takes the j-th Black pawn, files a to h and each file from the top,
// and the j-th Q the j-th queen from a1 up. The two orders of the same men are two indexes of one
// position: the board's index is the one in scan order.
TEST(CustomType, EqualLettersTakeTheirMenInScanOrder) {
    std::string sError;
    const auto o = TCustomType::Parse("QQkpp+Kh1+Pa2", sError);
    ASSERT_TRUE(o) << sError;
    EXPECT_EQ(o->IndexCount(), 62ull * 62 * 62 * 62 * 62);
    const auto aBoard = BoardOf("8/1p6/8/p2k4/8/8/P3Q3/2Q4K w - - 0 1");
    const int anExpected[] = {Sq("c1"), Sq("e2"), Sq("d5"), Sq("a5"), Sq("b7")};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(o->FindManSquare(aBoard.data(), k), anExpected[k]) << k;
    const auto oIndex = o->IndexOfBoard(aBoard.data());
    ASSERT_TRUE(oIndex);
    EXPECT_EQ(*oIndex, o->IndexOfSquares(anExpected));
    // The pawns swapped: another index, the same board, whose own index is the first one.
    const int anSwapped[] = {Sq("c1"), Sq("e2"), Sq("d5"), Sq("b7"), Sq("a5")};
    TPlacement placement;
    ASSERT_TRUE(o->Decode(o->IndexOfSquares(anSwapped), placement));
    EXPECT_TRUE(std::equal(aBoard.begin(), aBoard.end(), placement.m_aBoard.begin()));
    EXPECT_EQ(o->IndexOfBoard(placement.m_aBoard.data()), oIndex);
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
    for (const char* p : {"", "Qk", "pkp(d7)+Kh1", "Qkr(d7)+Kh1", "Qkp(d7)p(d5)+Kh1", "Qkp(d9)+Kh1", "Qk+Kh1h2",
                          "Qk+Kh1+Pa2a2", "Qk+Kh1+X", "Qkp(d7+Kh1", "QRBNkpp+Kh1b2c3"}) {
        EXPECT_FALSE(TCustomType::Parse(p, sError)) << p;
        EXPECT_FALSE(sError.empty());
    }
}

// A queen against a king behind blocked pawns, the White king fixed: every mate the table
// gives up to #4 is a mate for the reference solver (every legal Black reply is answered, and
// White's restriction only lengthens mates).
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

// Fixed Black men that can move (a bishop, a knight, a rook beside a fixed White rook that
// cuts the king off, a pawn that can take a fixed White pawn and that White may take): each
// of their moves is a reply White must answer, so every mate in two or three the tables give
// (those after White took the pawn among them) is a mate for the reference solver (with the
// fixed men kept still, hundreds of these were not), and some remain.
TEST(CustomType, MovableFixedBlackMenAreRepliesToo) {
    int nChecked = 0;
    for (const char* pFen : {"6k1/R7/8/8/8/8/1b6/2Q4K w - - 0 1", "6k1/R7/8/8/8/8/8/n1Q4K w - - 0 1",
                             "6k1/R7/8/8/8/8/r7/2Q4K w - - 0 1", "6k1/R7/8/8/8/1p6/PP6/2Q4K w - - 0 1"}) {
        platform::test::TTempDir dir;
        const auto aBoard = BoardOf(pFen);
        std::string sError;
        const auto o = TCustomType::FromBoard(aBoard.data(), sError);
        ASSERT_TRUE(o) << pFen << ": " << sError;
        TGeneratorOptions options;
        options.m_nThreads = 4;
        const auto result = GenerateCustomType({dir.Path(), {}}, *o, options);
        ASSERT_TRUE(result.m_bOk) << result.m_sError;
        for (const auto& sMade : result.m_asMade) {
            const auto oSub = TCustomType::Parse(sMade, sError);
            ASSERT_TRUE(oSub) << sMade;
            const auto pTable = LoadCustomTable({dir.Path(), {}}, *oSub, sError);
            ASSERT_TRUE(pTable) << sError;
            for (std::uint64_t i = 0; i < oSub->IndexCount(); ++i) {
                const int v = pTable->m_aValues[std::size_t(i)];
                if (v < 2 || v > 3) continue;
                TPlacement placement;
                ASSERT_TRUE(oSub->Decode(i, placement));
                const std::string sFen = PlacementToFen(placement, true);
                TFenPosition position(sFen, v);
                EXPECT_TRUE(tarnwick::test::ReferenceWhiteMates(position.Node(), v)) << sMade << " " << sFen << " #" << v;
                ++nChecked;
            }
        }
    }
    EXPECT_GT(nChecked, 100);
}

// The fixed Black pawns White may take: all of them up to four, none beyond (each doubles the
// tables of a run); a capture leads to the type without the pawn, whose confined pawns' ranges
// then reach further down.
TEST(CustomType, CapturablePawnsAndTheirFamilies) {
    struct TCase {
        const char* m_pPosType;
        std::vector<int> m_anCapturable;
    };
    for (const TCase& c : {TCase{"Qk+Kh1+Pa2b2+pb3", {17}}, TCase{"Qk+Kh1+Pa3b4+pa4b5", {24, 33}},
                           TCase{"Qk+Kh1+Pa2b3c4d5e6+pa3b4c5d6e7", {}}, TCase{"Qkp(e7)+Kh1+Pa4", {}}}) {
        std::string sError;
        const auto o = TCustomType::Parse(c.m_pPosType, sError);
        ASSERT_TRUE(o) << c.m_pPosType << ": " << sError;
        EXPECT_EQ(o->CapturablePawnSquares(), c.m_anCapturable) << c.m_pPosType;
    }
    std::string sError;
    const auto o = TCustomType::Parse("Qkp(e7)+Kh1+Pe3+pe4", sError);
    ASSERT_TRUE(o) << sError;
    EXPECT_EQ(o->IndexCount(), 61u * 61u * 3u);  // e7, e6, e5
    const TCustomType taken = o->WithoutFixedMen(1ull << 28);
    EXPECT_EQ(taken.PosType(), "Qkp(e7)+Kh1+Pe3");
    EXPECT_EQ(taken.IndexCount(), 62u * 62u * 4u);  // e7 to e4

    // A run makes the family without the pawn first.
    platform::test::TTempDir dir;
    const auto oRun = TCustomType::FromBoard(BoardOf("6k1/R7/8/8/8/1p6/PP6/2Q4K w - - 0 1").data(), sError);
    ASSERT_TRUE(oRun) << sError;
    TGeneratorOptions options;
    options.m_nThreads = 2;
    const auto result = GenerateCustomType({dir.Path(), {}}, *oRun, options);
    ASSERT_TRUE(result.m_bOk) << result.m_sError;
    EXPECT_EQ(result.m_asMade, (std::vector<std::string>{"k+Kh1+Ra7+Pa2b2", "Qk+Kh1+Ra7+Pa2b2", "k+Kh1+Ra7+Pa2b2+pb3",
                                                          "Qk+Kh1+Ra7+Pa2b2+pb3"}));
    // Each table made has its ".lz4" copy, vouched for by a manifest of its own; the listing
    // names the tables only.
    for (const auto& sMade : result.m_asMade) {
        const auto oMade = TCustomType::Parse(sMade, sError);
        ASSERT_TRUE(oMade) << sMade;
        const auto copy = Lz4CopyOf(CustomDataFilePath({dir.Path(), {}}, sMade));
        EXPECT_TRUE(CheckManifest(copy, sMade, oMade->IndexCount(), sError)) << sMade << ": " << sError;
    }
    EXPECT_EQ(ListCustomTables({dir.Path(), {}}).size(), result.m_asMade.size());
}

// A table made while fixed Black men were kept still (its manifest has other flags) is refused
// by the loader and the listing, and a run asked for it names it instead of reading it.
TEST(CustomType, TablesOfTheStillRuleAreRefused) {
    platform::test::TTempDir dir;
    const auto aBoard = BoardOf("6k1/8/8/p7/P7/8/8/2Q4K w - - 0 1");
    std::string sError;
    const auto o = TCustomType::FromBoard(aBoard.data(), sError);
    ASSERT_TRUE(o) << sError;
    TGeneratorOptions options;
    options.m_nThreads = 2;
    ASSERT_TRUE(GenerateCustomType({dir.Path(), {}}, *o, options).m_bOk);
    const auto path = CustomDataFilePath({dir.Path(), {}}, o->PosType());
    ASSERT_TRUE(LoadCustomTable({dir.Path(), {}}, *o, sError)) << sError;
    const auto oOld = ManifestOfFile(path, o->PosType(), o->IndexCount(), 1, 0);
    ASSERT_TRUE(oOld && WriteManifest(path, *oOld, sError));
    EXPECT_FALSE(LoadCustomTable({dir.Path(), {}}, *o, sError));
    EXPECT_NE(sError.find("kept still"), std::string::npos) << sError;
    bool bListed = false;
    for (const auto& listing : ListCustomTables({dir.Path(), {}}))
        if (listing.m_sPosType == o->PosType()) {
            bListed = true;
            EXPECT_FALSE(listing.m_bVerified);
        }
    EXPECT_TRUE(bListed);
    const auto again = GenerateCustomType({dir.Path(), {}}, *o, options);
    EXPECT_FALSE(again.m_bOk);
    EXPECT_NE(again.m_sError.find("--restart"), std::string::npos) << again.m_sError;
}

// A continued run rechecks the mates it read: an unfinished file claiming a mate in 2 for a
// position that has none is refused, not vouched for by a manifest.
TEST(CustomType, ContinuedRunRechecksTheMatesItRead) {
    const auto aBoard = BoardOf("6k1/8/8/p7/P7/8/8/2Q4K w - - 0 1");
    std::string sError;
    const auto o = TCustomType::FromBoard(aBoard.data(), sError);
    ASSERT_TRUE(o) << sError;
    TGeneratorOptions options;
    options.m_nThreads = 2;
    platform::test::TTempDir fresh;
    ASSERT_TRUE(GenerateCustomType({fresh.Path(), {}}, *o, options).m_bOk);
    const auto pTable = LoadCustomTable({fresh.Path(), {}}, *o, sError);
    ASSERT_TRUE(pTable) << sError;
    // The first two levels as a stopped run leaves them, one no-mate entry turned into a 2.
    std::vector<std::uint8_t> a = pTable->m_aValues;
    std::uint64_t nForged = a.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        TPlacement placement;
        if (a[i] > 2) a[i] = 0xFF;
        else if (a[i] == 0 && nForged == a.size() && o->Decode(i, placement)) {
            const auto& b = placement.m_aBoard;
            const int nWhite = int(std::find(b.begin(), b.end(), WHITE_KING) - b.begin());
            const int nBlack = int(std::find(b.begin(), b.end(), BLACK_KING) - b.begin());
            if (std::abs(nWhite % 8 - nBlack % 8) <= 1 && std::abs(nWhite / 8 - nBlack / 8) <= 1) continue;
            try {
                TFenPosition position(PlacementToFen(placement, true), 2);
                if (tarnwick::test::ReferenceWhiteMates(position.Node(), 2)) continue;
            } catch (...) {
                continue;  // no legal position (Black in check)
            }
            a[i] = 2;
            nForged = i;
        } else if (a[i] == 0 && o->Decode(i, placement)) {
            a[i] = 0xFF;
        }
    }
    ASSERT_LT(nForged, a.size());
    platform::test::TTempDir dir;
    // The tables with fewer free men, finished, beside the forged unfinished one.
    std::filesystem::copy(fresh.Path() / "CustomPrecalc", dir.Path() / "CustomPrecalc");
    const auto path = CustomDataFilePath({dir.Path(), {}}, o->PosType());
    std::filesystem::remove(ManifestPathOf(path));
    ASSERT_TRUE(WriteFileAtomically(path, a.data(), a.size(), sError)) << sError;
    TGeneratorRunControl control;
    control.m_eContinuation = TContinuation::Resume;
    const auto result = GenerateCustomType({dir.Path(), {}}, *o, options, control);
    EXPECT_FALSE(result.m_bOk);
    EXPECT_NE(result.m_sError.find("does not hold"), std::string::npos) << result.m_sError;
    EXPECT_FALSE(std::filesystem::exists(ManifestPathOf(path)));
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
// A Black double step beside a free White pawn: the table's value of the position after it
// knows no en-passant right, so the capture is tried as a White answer. Without it these
// positions were valued a mate in 10 to 12 (the Black pawn running on), where taking it
// mates in 5.
TEST(CustomType, DoubleStepBesideAWhitePawnIsAnsweredEnPassant) {
    platform::test::TTempDir dir;
    std::string sError;
    const auto o = TCustomType::Parse("QPkp(e7)+Kh1", sError);
    ASSERT_TRUE(o) << sError;
    TGeneratorOptions options;
    options.m_nThreads = 6;
    ASSERT_TRUE(GenerateCustomType({dir.Path(), {}}, *o, options).m_bOk);
    const auto pTable = LoadCustomTable({dir.Path(), {}}, *o, sError);
    ASSERT_TRUE(pTable) << sError;
    for (const char* pFen : {"8/k3p3/8/3P4/8/8/8/1Q5K w - - 0 1", "8/k3p3/8/5P2/8/8/1Q6/7K w - - 0 1"}) {
        const auto oIndex = o->IndexOfBoard(BoardOf(pFen).data());
        ASSERT_TRUE(oIndex) << pFen;
        EXPECT_EQ(pTable->m_aValues[std::size_t(*oIndex)], 5) << pFen;
        TFenPosition position(pFen, 5);
        EXPECT_TRUE(tarnwick::test::ReferenceWhiteMates(position.Node(), 5)) << pFen;
    }
}

}  // namespace tarnwick::tables
