// A test position with the search data the heuristics read: set up from a FEN with nPlies left
// to play, its thread data attached for the life of the object.
#pragma once

#include "core/chessboard.h"
#include "engine/state/sea_snake_record.h"
#include "engine/state/search_thread_data.h"
#include "tests/core/mate_test_oracle.h"

namespace tarnwick::test_heuristics {

struct TSearchRoot {
    TChessboard m_node;
    TSearchRoot(const char* szFen, int nPlies) : m_node(testing_oracle::FromFen(szFen, nPlies)) { AttachSearchData(m_node); }
    ~TSearchRoot() { FreeSearchData(m_node); }
    TSearchRoot(const TSearchRoot&) = delete;
    TSearchRoot& operator=(const TSearchRoot&) = delete;
    TSearchStatePlain& Td() { return ThreadState(m_node); }
};

// A sea-snake record of the piece ucCode shuttling between two squares (no approach square yet).
inline TSeaSnakeState ShuttleRecord(const char* szFirst, const char* szSecond, std::uint8_t ucCode) {
    TSeaSnakeState r;
    r.m_FirstSquare = std::uint8_t(String2Square(szFirst));
    r.m_SecondSquare = std::uint8_t(String2Square(szSecond));
    r.m_ManCode = ucCode;
    return r;
}

}  // namespace tarnwick::test_heuristics
