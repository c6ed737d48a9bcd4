#pragma once
// The Q table (a White queen and the kings) as it comes from elsewhere: its packed LZW copy alone
// under <dir>/Precalc, with no plain file, no LZ4 copy and no manifest of that copy beside it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tables/global_register.h"
#include "tables/table_copies.h"
#include "tables/table_files.h"

namespace tarnwick::tables::test {

// The first byte holds the table's flags, every value is "no mate" but the (index, value) pairs
// given. Its 40960 bytes do not fit unpacked in a budget of 20000 bytes.
inline testing::AssertionResult WritePackedOnlyQTable(const std::filesystem::path& dir,
                                                      const std::vector<std::pair<std::size_t, std::uint8_t>>& values = {}) {
    std::vector<std::uint8_t> a(40960, 0);
    a[0] = kFlagPawn48;
    for (const auto& [i, v] : values) a[i] = v;
    const auto data = dir / "Precalc" / "Q.precalc";
    std::filesystem::create_directories(data.parent_path());
    std::ofstream(data, std::ios::binary).write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
    std::string sError;
    if (!WriteRandomAccessCopies(data, "Q", a, 1, kFlagPawn48, false, TTableCopies::Lz4AndPackedLzw, sError))
        return testing::AssertionFailure() << sError;
    std::filesystem::remove(data);
    std::filesystem::remove(Lz4CopyOf(data));
    std::filesystem::remove(ManifestPathOf(Lz4CopyOf(data)));
    return testing::AssertionSuccess();
}

}  // namespace tarnwick::tables::test
