// The tables of positions the defence benches read: a header naming the columns, one row a line.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/text_split.h"

namespace tarnwick::bench {

struct TRow {
    std::string m_sId, m_sFen;
    int m_nMoves = 0;
    std::string m_sKey;   // the first key, where the table names one
    std::string m_sFault; // a row that cannot be run: why
};

// The rows of a table by its header's names (id, fen, n and key or keys_uci, whose first move is
// taken; the key is required with bWithKey, else read where the table has one); comment lines (#)
// are skipped. szTool names the bench in its messages.
inline std::vector<TRow> ReadRows(const std::string& sPath, bool bWithKey, const char* szTool) {
    std::ifstream in(sPath);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", szTool, sPath.c_str());
        std::exit(1);
    }
    std::vector<TRow> vRows;
    int nId = -1, nFen = -1, nMoves = -1, nKey = -1;
    bool bHeader = true;
    for (std::string sLine; std::getline(in, sLine);) {
        if (sLine.empty() || sLine[0] == '#') continue;
        const std::vector<std::string> v = bench::SplitTabs(sLine);
        if (bHeader) {
            for (int i = 0; i < int(v.size()); ++i) {
                if (v[i] == "id") nId = i;
                if (v[i] == "fen") nFen = i;
                if (v[i] == "n") nMoves = i;
                if (v[i] == "key" || (v[i] == "keys_uci" && nKey < 0)) nKey = i;
            }
            if (nId < 0 || nFen < 0 || nMoves < 0 || (bWithKey && nKey < 0)) {
                std::fprintf(stderr, "%s: %s lacks a column id, fen, n%s\n", szTool, sPath.c_str(),
                             bWithKey ? " or key" : "");
                std::exit(1);
            }
            bHeader = false;
            continue;
        }
        const int nNeed = std::max({nId, nFen, nMoves, nKey});
        if (int(v.size()) <= nNeed) {
            // Kept, so that the table still has a line for it: its run fails for the reason.
            if (!bWithKey) vRows.push_back(TRow{int(v.size()) > nId ? v[std::size_t(nId)] : "?", {}, 0, {}, "the row lacks a column"});
            continue;
        }
        TRow r{v[std::size_t(nId)], v[std::size_t(nFen)], std::atoi(v[std::size_t(nMoves)].c_str()), {}, {}};
        if (nKey >= 0) r.m_sKey = bench::SplitWords(v[std::size_t(nKey)]).empty() ? "" : bench::SplitWords(v[std::size_t(nKey)]).front();
        vRows.push_back(std::move(r));
    }
    return vRows;
}

}  // namespace tarnwick::bench
