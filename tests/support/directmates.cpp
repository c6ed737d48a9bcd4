/*
 * Reads the tab-separated problem table and normalises key lists for comparison. ReadDirectmates
 * skips what it cannot use, RequireDirectmates turns an absent or empty table into an exception,
 * and DirectmatesForSuite turns that exception into a marker row.
 */
#include "tests/support/directmates.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarnwick::test {

std::vector<TDirectmateRow> ReadDirectmates(const std::string& sPath) {
    std::vector<TDirectmateRow> rows;
    std::ifstream in(sPath);
    std::string sLine;
    bool bHeader = true;
    while (std::getline(in, sLine)) {
        if (bHeader) {
            bHeader = false;
            continue;
        }
        // Where a text stream keeps the '\r' of a CRLF line, it would stick to the last column.
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        std::vector<std::string> fields;
        std::string sField;
        std::istringstream ls(sLine);
        while (std::getline(ls, sField, '\t')) fields.push_back(sField);
        // Column 8 is the highest one read, so shorter lines, blank ones included, are passed
        // over.
        if (fields.size() < 9) continue;
        TDirectmateRow row;
        row.m_sId = fields[0];
        row.m_sFen = fields[2];
        // std::stoi throws when the column does not start with a number, whereas atof below yields
        // 0.
        row.m_nMoves = std::stoi(fields[3]);
        std::istringstream ks(fields[5]);
        for (std::string sKey; ks >> sKey;)
            if (sKey != "-") row.m_keysUci.push_back(sKey);
        // Text order, so front() is the alphabetically first key.
        std::sort(row.m_keysUci.begin(), row.m_keysUci.end());
        row.m_sKeysUci = fields[5];
        row.m_fReferenceSeconds = std::atof(fields[6].c_str());
        row.m_sFlags = fields[8];
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TDirectmateRow> RequireDirectmates(const std::string& sPath) {
    // Checked apart, because ReadDirectmates returns no rows for a missing file and for an empty
    // table alike.
    if (!std::filesystem::is_regular_file(sPath))
        throw std::runtime_error("peer table " + sPath + " is missing: the tests cannot run without it");
    std::vector<TDirectmateRow> rows = ReadDirectmates(sPath);
    if (rows.empty()) throw std::runtime_error("peer table " + sPath + " holds no rows");
    return rows;
}

std::vector<TDirectmateRow> DirectmatesForSuite(const std::string& sPath) {
    try {
        return RequireDirectmates(sPath);
    } catch (const std::exception& e) {
        // m_sFen stays empty, which is what IsUnreadableTableRow tests.
        TDirectmateRow row;
        row.m_sId = "PeerTableUnreadable";
        row.m_sFlags = e.what();
        return {row};
    }
}

// "e2e4 a1a8" becomes "a1a8 e2e4"; both "" and "-" become "-". Duplicates are kept.
std::string SortedKeyText(const std::string& sKeys) {
    std::vector<std::string> keys;
    std::istringstream ks(sKeys);
    for (std::string sKey; ks >> sKey;)
        if (sKey != "-") keys.push_back(sKey);
    std::sort(keys.begin(), keys.end());
    std::string sOut;
    for (const std::string& k : keys) sOut += (sOut.empty() ? "" : " ") + k;
    return sOut.empty() ? "-" : sOut;
}

}  // namespace tarnwick::test
