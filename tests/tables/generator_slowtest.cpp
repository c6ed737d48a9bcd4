// Larger materials: the pawn table against the brute-force retrograde solver (its closure
// holds every three-men material), four-men tables against the exhaustive reference solver on
// drawn positions and against their own full recomputation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "core/perft.h"
#include "core/types.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/reference_solver.h"
#include "tests/tables/generator_support.h"

namespace tarnwick::tables {
namespace {

TEST(GeneratorSlow, PawnTableMatchesTheRetrogradeSolver) {
    platform::test::TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    const auto result = test::Generate(map, "P", 8);
    ASSERT_TRUE(result.m_bOk) << result.m_sError;
    test::ExpectTableMatchesReference(map, "P");
}

TEST(GeneratorSlow, FourMenTablesAgreeWithTheReferenceSolver) {
    platform::test::TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    for (const char* pType : {"Qr", "Rn"}) {
        const auto result = test::Generate(map, pType, 8);
        ASSERT_TRUE(result.m_bOk) << result.m_sError;
        const auto pRegister = map.GetOrLoad(*KeyFromPosType(pType));
        std::mt19937 rng(7);
        int anChecked[4] = {};
        for (int nTries = 0; nTries < 2000000 && (anChecked[0] < 10 || anChecked[1] < 10 || anChecked[2] < 10 ||
                                                   anChecked[3] < 5);
             ++nTries) {
            const std::uint64_t i = 1 + rng() % (pRegister->GetIndexCount() - 1);
            const std::uint8_t v = pRegister->StoredValue(i);
            if (v > 3 || anChecked[v] >= 10) continue;
            TPlacement placement;
            if (!pRegister->Layout().Decode(i, placement)) continue;
            try {
                TFenPosition position(tarnwick::test::FenOfBoard(placement.m_aBoard, true), 4);
                TChessboard& node = position.Node();
                if (node.IsBlackInCheck()) continue;
                ++anChecked[v];
                if (v == 0) {
                    EXPECT_FALSE(tarnwick::test::ReferenceWhiteMates(node, 2)) << pType << " " << i;
                } else {
                    EXPECT_TRUE(tarnwick::test::ReferenceWhiteMates(node, v)) << pType << " " << i;
                    EXPECT_FALSE(tarnwick::test::ReferenceWhiteMates(node, v - 1)) << pType << " " << i;
                }
            } catch (...) {
            }
        }
        for (int v = 0; v <= 3; ++v) EXPECT_GE(anChecked[v], 5) << pType << " value " << v;
        const auto verified = VerifyPrecalculatedData(map, pType, {8, {}, nullptr});
        EXPECT_TRUE(verified.m_bOk) << verified.m_sError;
    }
}

// Pawn against pawn (and every table it can turn into): drawn positions against the exhaustive
// reference solver, many of them set for an en-passant capture by either side (a White pawn on
// its second rank beside a Black pawn's file on the fourth, or a Black pawn on its seventh rank
// beside a White pawn on the fifth), then the whole table against its recomputation.
TEST(GeneratorSlow, PawnAgainstPawnWithEnPassant) {
    platform::test::TTempDir dir;
    TGlobalRegisterMap map({dir.Path(), {}});
    const auto result = test::Generate(map, "Pp", 8);
    ASSERT_TRUE(result.m_bOk) << result.m_sError;
    const auto pRegister = map.GetOrLoad(*KeyFromPosType("Pp"));
    std::mt19937 rng(11);
    int nChecked = 0, nEnPassantSetUps = 0, nMates = 0;
    for (int nTries = 0; nTries < 5000000 && (nChecked < 300 || nEnPassantSetUps < 100); ++nTries) {
        const std::uint64_t i = 1 + rng() % (pRegister->GetIndexCount() - 1);
        TPlacement placement;
        if (!pRegister->Layout().Decode(i, placement)) continue;
        int nWhitePawn = -1, nBlackPawn = -1;
        for (int sq = 0; sq < 64; ++sq) {
            if (placement.m_aBoard[std::size_t(sq)] == WHITE_PAWN) nWhitePawn = sq;
            if (placement.m_aBoard[std::size_t(sq)] == BLACK_PAWN) nBlackPawn = sq;
        }
        const bool bAdjacentFiles = std::abs(nWhitePawn % 8 - nBlackPawn % 8) == 1;
        const bool bSetUp = bAdjacentFiles && ((nWhitePawn / 8 == 1 && nBlackPawn / 8 == 3) ||
                                               (nBlackPawn / 8 == 6 && nWhitePawn / 8 == 4));
        if (!bSetUp && nChecked >= 300) continue;
        try {
            TFenPosition position(tarnwick::test::FenOfBoard(placement.m_aBoard, true), 4);
            TChessboard& node = position.Node();
            if (node.IsBlackInCheck()) continue;
            const std::uint8_t v = pRegister->StoredValue(i);
            ++nChecked;
            nEnPassantSetUps += bSetUp;
            if (v >= 1 && v <= 3) {
                ++nMates;
                EXPECT_TRUE(tarnwick::test::ReferenceWhiteMates(node, v)) << i;
                EXPECT_FALSE(tarnwick::test::ReferenceWhiteMates(node, v - 1)) << i;
            } else {
                EXPECT_FALSE(tarnwick::test::ReferenceWhiteMates(node, 3)) << i << " value " << int(v);
            }
        } catch (...) {
        }
    }
    EXPECT_GE(nEnPassantSetUps, 100);
    EXPECT_GT(nMates, 0);
    const auto verified = VerifyPrecalculatedData(map, "Pp", {8, {}, nullptr});
    EXPECT_TRUE(verified.m_bOk) << verified.m_sError;
}

// The state-map form forced on a four-men material (and its successors) writes the files the
// entry bytes write; a run of it killed after a save and resumed writes them too.
TEST(GeneratorSlow, StateMapOnFourMenEqualsEntryBytes) {
    auto fnFiles = [](const std::filesystem::path& dir) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "Precalc")) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
        }
        return files;
    };
    TGeneratorOptions options;
    options.m_nThreads = 8;
    platform::test::TTempDir entry, stateMap;
    {
        TGlobalRegisterMap map({entry.Path(), {}});
        ASSERT_TRUE(GeneratePrecalculatedData(map, "Qr", options).m_bOk);
    }
    {
        TGlobalRegisterMap map({stateMap.Path(), {}});
        TGeneratorRunControl control;
        control.m_bForceStateMap = true;
        control.m_fnSaveStep = [](int nLevel, TSaveStep eStep) { return !(nLevel == 12 && eStep == TSaveStep::DataWritten); };
        const auto killed = GeneratePrecalculatedData(map, "Qr", options, control);
        ASSERT_FALSE(killed.m_bOk);
        control.m_fnSaveStep = {};
        control.m_eContinuation = TContinuation::Resume;
        TGlobalRegisterMap again({stateMap.Path(), {}});
        const auto resumed = GeneratePrecalculatedData(again, "Qr", options, control);
        ASSERT_TRUE(resumed.m_bOk) << resumed.m_sError;
        EXPECT_EQ(resumed.m_nFirstLevel, 12);
    }
    EXPECT_EQ(fnFiles(entry.Path()), fnFiles(stateMap.Path()));
}

}  // namespace
}  // namespace tarnwick::tables
