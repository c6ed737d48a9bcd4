// Reader of the peer problem table tests/data/directmates.tsv: orthodox directmates with
// every key as an established solver proves it.
#pragma once

#include <string>
#include <vector>

namespace tarnwick::test {

struct TDirectmateRow {
    std::string m_sId;
    std::string m_sFen;
    int m_nMoves = 0;
    std::vector<std::string> m_keysUci;  // sorted; empty: no solution
    std::string m_sKeysUci;              // the column as written ("-" when no solution)
    std::string m_sFlags;
    double m_fReferenceSeconds = 0.0;    // the reference solver's time, one thread, all keys
};

// The rows of the table (header skipped); empty when the file cannot be read.
[[nodiscard]] std::vector<TDirectmateRow> ReadDirectmates(const std::string& sPath);

// Space-separated keys in sorted order, "-" for none: the form in which key sets are compared.
[[nodiscard]] std::string SortedKeyText(const std::string& sKeys);

}  // namespace tarnwick::test
