// Boards and small helpers shared by the register tests.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>
#include <algorithm>
#include <unistd.h>

#include "registers/temporary/register_item.h"

namespace tarnwick::test {

// A legal-looking board: the two kings and the given men (square, code).
inline TBoard64 MakeBoard(int nWhiteKing, int nBlackKing, std::initializer_list<std::pair<int, std::uint8_t>> aMen = {}) {
    TBoard64 board{};
    board[static_cast<std::size_t>(nWhiteKing)] = 0x41;
    board[static_cast<std::size_t>(nBlackKing)] = 0x81;
    for (const auto& [nSq, nCode] : aMen) board[static_cast<std::size_t>(nSq)] = nCode;
    return board;
}

// nCount distinct storable boards: two kings and up to three further men, no pawns.
inline std::vector<TBoard64> DistinctBoards(std::size_t nCount, std::uint32_t nSeed) {
    static constexpr std::uint8_t aCodes[] = {0x44, 0x48, 0x4C, 0x50, 0x84, 0x88, 0x8C, 0x90};
    std::mt19937 rng(nSeed);
    std::set<TBoard64> seen;
    std::vector<TBoard64> aBoards;
    while (aBoards.size() < nCount) {
        TBoard64 board{};
        std::vector<int> aSquares(64);
        for (int i = 0; i < 64; ++i) aSquares[static_cast<std::size_t>(i)] = i;
        std::shuffle(aSquares.begin(), aSquares.end(), rng);
        board[static_cast<std::size_t>(aSquares[0])] = 0x41;
        board[static_cast<std::size_t>(aSquares[1])] = 0x81;
        const int nMen = static_cast<int>(rng() % 4);
        for (int i = 0; i < nMen; ++i) board[static_cast<std::size_t>(aSquares[static_cast<std::size_t>(2 + i)])] = aCodes[rng() % 8];
        if (seen.insert(board).second) aBoards.push_back(board);
    }
    return aBoards;
}

// A fresh directory under the system's temporary folder, removed with the object.
class TTempDir {
public:
    explicit TTempDir(const std::string& sName)
        : m_path(std::filesystem::temp_directory_path() / ("tarnwick_" + sName + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace tarnwick::test
