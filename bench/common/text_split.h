// Splitting the lines of the benchmarks' tables and of the program's output.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::bench {

// The fields of a tab-separated line, empty ones included.
inline std::vector<std::string> SplitTabs(const std::string& s) {
    std::vector<std::string> v;
    std::size_t i = 0;
    for (;;) {
        const std::size_t j = s.find('\t', i);
        v.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) return v;
        i = j + 1;
    }
}

// The words of a line, split at white space.
inline std::vector<std::string> SplitWords(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> v;
    for (std::string w; in >> w;) v.push_back(w);
    return v;
}

// The non-empty items of a comma-separated list.
inline std::vector<std::string> SplitCommas(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string w; std::getline(in, w, ',');)
        if (!w.empty()) v.push_back(w);
    return v;
}

}  // namespace tarnwick::bench
