// A fresh working directory with the LogMoves option on, for tests that read the moves-log files
// a search writes there; the old directory and option are put back after.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "problem/options.h"

namespace tarnwick::test {

class TMovesLogDirectory {
public:
    explicit TMovesLogDirectory(const std::string& sTag) : m_old(std::filesystem::current_path()) {
        m_dir = std::filesystem::temp_directory_path() / ("tarnwick_" + sTag + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
        m_bOldLog = Options().m_bLogMoves;
        Options().m_bLogMoves = true;
    }
    ~TMovesLogDirectory() {
        Options().m_bLogMoves = m_bOldLog;
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }
    TMovesLogDirectory(const TMovesLogDirectory&) = delete;
    TMovesLogDirectory& operator=(const TMovesLogDirectory&) = delete;
    // Every line of every log file written so far.
    [[nodiscard]] std::vector<std::string> Lines() const {
        std::vector<std::string> v;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
            std::ifstream in(entry.path());
            for (std::string s; std::getline(in, s);) v.push_back(s);
        }
        return v;
    }
    // The names of the files in the directory, sorted.
    [[nodiscard]] std::vector<std::string> FileNames() const {
        std::vector<std::string> v;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) v.push_back(entry.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }

private:
    std::filesystem::path m_old, m_dir;
    bool m_bOldLog = false;
};

}  // namespace tarnwick::test
