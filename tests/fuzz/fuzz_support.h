// What the fuzz targets share: a check that stops the run with the input's fault, and a file of
// this process for the readers that take a path.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tarnwick::fuzz {

// A broken property is a crash for libFuzzer: it keeps the input and stops.
[[noreturn]] inline void Fail(std::string_view sWhat) {
    std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(sWhat.size()), sWhat.data());
    std::abort();
}
inline void Check(bool b, std::string_view sWhat) {
    if (!b) Fail(sWhat);
}

// One file per process under the temporary folder, named by what it holds, removed at exit.
class TScratchFile {
public:
    explicit TScratchFile(const std::string& sName)
        : m_path(std::filesystem::temp_directory_path() /
                 ("tarnwick_fuzz_" + std::to_string(::getpid()) + "_" + sName)) {}
    ~TScratchFile() {
        std::error_code ec;
        std::filesystem::remove(m_path, ec);
    }
    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return m_path; }
    void Write(const void* p, std::size_t n) const {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(p), static_cast<std::streamsize>(n));
        Check(static_cast<bool>(out), "the scratch file could not be written");
    }
    [[nodiscard]] std::string Read() const {
        std::ifstream in(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path m_path;
};

}  // namespace tarnwick::fuzz
