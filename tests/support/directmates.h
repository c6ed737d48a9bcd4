// Reader of the peer problem table tests/data/directmates.tsv: orthodox directmates with
// every key as an established solver proves it.
#pragma once

#include <ostream>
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

// Value-parameterised tests print a row by its id.
inline void PrintTo(const TDirectmateRow& row, std::ostream* pOut) { *pOut << row.m_sId; }

// The rows of the table (header skipped); empty when the file cannot be read.
[[nodiscard]] std::vector<TDirectmateRow> ReadDirectmates(const std::string& sPath);

// The rows of the table; throws std::runtime_error naming the file when it cannot be read or
// holds no rows, so that a test which needs the table fails instead of passing on nothing.
[[nodiscard]] std::vector<TDirectmateRow> RequireDirectmates(const std::string& sPath);

// For value-parameterised suites, whose values are read before any test runs (an exception
// there would end the whole program): the rows, or one row with the id "PeerTableUnreadable",
// no FEN and the reason in m_sFlags, which the suite's test must fail on.
[[nodiscard]] std::vector<TDirectmateRow> DirectmatesForSuite(const std::string& sPath);
[[nodiscard]] inline bool IsUnreadableTableRow(const TDirectmateRow& row) { return row.m_sFen.empty(); }

#ifdef TARNWICK_PEER_TABLE
// The project's copy of the peer table (tests/data/directmates.tsv); throws when it is missing.
[[nodiscard]] inline std::vector<TDirectmateRow> PeerTable() { return RequireDirectmates(TARNWICK_PEER_TABLE); }
[[nodiscard]] inline std::vector<TDirectmateRow> PeerTableForSuite() { return DirectmatesForSuite(TARNWICK_PEER_TABLE); }
#endif

// Space-separated keys in sorted order, "-" for none: the form in which key sets are compared.
[[nodiscard]] std::string SortedKeyText(const std::string& sKeys);

}  // namespace tarnwick::test
