// Shared by the generator tests: generating into a scratch folder and comparing a table with
// the brute-force retrograde solver position by position.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/chessboard.h"
#include "tables/generator.h"
#include "tables/pos_type.h"
#include "tests/support/retrograde_reference.h"

namespace tarnwick::tables::test {

inline TGeneratorResult Generate(TGlobalRegisterMap& map, const std::string& sType, std::uint32_t nThreads = 4) {
    TGeneratorOptions options;
    options.m_nThreads = nThreads;
    return GeneratePrecalculatedData(map, sType, options);
}

// Every legal White-to-move position of the material: the table's value equals the solver's.
inline void ExpectTableMatchesReference(TGlobalRegisterMap& map, const std::string& sType) {
    const auto pRegister = map.GetOrLoad(*KeyFromPosType(sType));
    ASSERT_TRUE(pRegister) << sType;
    const tarnwick::test::TRetrogradeReference reference(sType);
    std::uint64_t nPositions = 0, nMates = 0, nWrong = 0;
    reference.ForEachWhiteToMove([&](const std::array<std::uint8_t, 64>& aBoard, int nMoves) {
        ++nPositions;
        nMates += nMoves > 0;
        TChessboard node;
        std::memcpy(node.m_board, aBoard.data(), 64);
        ASSERT_TRUE(node.UpdateFromBoard(true));
        const TTableValue value = pRegister->IsMateByIndex(node);
        const TTableValue expected = nMoves == 0 ? TTableValue::NoMate() : TTableValue::MateInMoves(std::uint16_t(nMoves));
        if (value != expected && nWrong++ < 5)
            ADD_FAILURE() << sType << ": " << tarnwick::test::FenOfBoard(aBoard, true) << " table "
                          << int(value.Kind()) << "/" << value.Plies() << ", solver " << nMoves;
    });
    EXPECT_EQ(nWrong, 0u) << sType;
    EXPECT_GT(nPositions, 1000u);
    ::testing::Test::RecordProperty(sType + "_positions", std::to_string(nPositions));
    ::testing::Test::RecordProperty(sType + "_mates", std::to_string(nMates));
}

}  // namespace tarnwick::tables::test
