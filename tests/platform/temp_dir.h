#pragma once
// A fresh folder for one test, removed with everything in it afterwards; an environment variable
// set for one test and put back as it was however the test ends.

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace tarnwick::platform::test {

class TTempDir {
public:
    TTempDir() {
        static std::atomic<int> s_nCounter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("tarnwick_platform_" + std::to_string(::getpid()) + "_" + std::to_string(s_nCounter++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return m_path; }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& rel) const { return m_path / rel; }

private:
    std::filesystem::path m_path;
};

class TScopedEnv {
public:
    explicit TScopedEnv(const char* szName) : m_sName(szName) {
        if (const char* sz = std::getenv(szName)) m_oOld = sz;
    }
    TScopedEnv(const char* szName, const std::string& sValue) : TScopedEnv(szName) { Set(sValue); }
    ~TScopedEnv() {
        if (m_oOld)
            ::setenv(m_sName.c_str(), m_oOld->c_str(), 1);
        else
            ::unsetenv(m_sName.c_str());
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

    void Set(const std::string& sValue) const { ::setenv(m_sName.c_str(), sValue.c_str(), 1); }

private:
    std::string m_sName;
    std::optional<std::string> m_oOld;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& sBytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << sBytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tarnwick::platform::test
