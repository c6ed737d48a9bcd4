// Each online test runs in a fresh working folder (the cache files are relative to it) with the
// switch on and short time-outs, and leaves the options and the answer cache as it found them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "core/chessboard.h"
#include "online/lichess_file.h"
#include "online/lichess_lookup.h"
#include "problem/options.h"
#include "tests/support/online/loopback_server.h"

namespace tarnwick::test {

class TOnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> s_nCounter{0};
        m_saved = Options();
        m_dir = std::filesystem::temp_directory_path() /
                ("tarnwick_online_" + std::to_string(::getpid()) + "_" + std::to_string(s_nCounter++));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "SavedTmpSyzygyData");
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        ClearLiChessCache();
        BeginLiChessRun();
        Options().m_bOnlineTablebase = true;
        Options().m_nLichessLevels = 1;
        SetLiChessHttpLimits(THttpLimits{500, 1200, 256 * 1024});
    }
    void TearDown() override {
        (void)WaitForLiChessIdle(10000);
        ClearLiChessCache();
        (void)TakeLiChessNotices();
        std::filesystem::current_path(m_old);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        Options() = m_saved;
        SetLiChessHttpLimits(THttpLimits{});
    }
    void Use(const TLoopbackTablebaseServer& server) { Options().m_sOnlineTablebaseURL = server.BaseUrl(); }

    // A position of its own from a FEN (either side to move).
    static TChessboard Position(const std::string& sFen) {
        std::string s = sFen;
        for (char& c : s)
            if (c == ' ') c = '_';
        TChessboard node{};
        EXPECT_TRUE(ReadQueryPosition(s, node)) << sFen;
        return node;
    }

    std::filesystem::path m_dir, m_old;
    TOptions m_saved;
};

}  // namespace tarnwick::test
