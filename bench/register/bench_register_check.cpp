// What it costs to judge a register file before it is written over (MayWriteRegisterOver, asked
// by "solve --register-save" and "register save" before and after their work): registers of
// N MiB in each form a writer makes (checked, unchecked, packed) and files of that size that are
// not registers, each judged --repeat times.
// Usage: bench_register_check [MiB (default 1024)] [--dir D (default a fresh temporary folder)]
//        [--repeat R (default 20)] [--keep]
// --keep leaves the files in D (for trying "register save" on them by hand).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "registers/temporary/file_checksum.h"
#include "registers/temporary/tmpreg_file.h"
#include "tables/lz4_files.h"
#include "bench/common/usage.h"

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<std::uint8_t>;

void Put(TBytes& a, const void* p, std::size_t n) {
    a.insert(a.end(), static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n);
}

void PutHeader(TBytes& a, std::uint64_t nKey) {
    const std::uint8_t aFF[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    Put(a, aFF, 4);
    for (int i = 0; i < 8; ++i) a.push_back(static_cast<std::uint8_t>(nKey >> (8 * i)));
}

// The record stream of about nBytes: the main store's header, then "no mate in 1 ply" items of
// random boards (two kings and up to four more men), as a writer puts them.
TBytes Records(std::size_t nBytes, bool bChecked) {
    static constexpr std::uint8_t aCodes[] = {0x44, 0x48, 0x4C, 0x50, 0x84, 0x88, 0x8C, 0x90};
    std::mt19937_64 rng(12345);
    TBytes a;
    a.reserve(nBytes + 256);
    if (bChecked) {
        a.assign(66, 0);
        a.push_back('T');
        a.push_back('W');
    }
    PutHeader(a, 0);
    while (a.size() + 68 + 24 <= nBytes) {
        std::uint8_t aItem[68] = {0, 0, 1, 0};
        std::uint8_t* pBoard = aItem + 4;
        pBoard[rng() % 64] = 0x41;
        for (;;) {
            const auto sq = rng() % 64;
            if (pBoard[sq] == 0) {
                pBoard[sq] = 0x81;
                break;
            }
        }
        for (int i = 0; i < 4; ++i) {
            const auto sq = rng() % 64;
            if (pBoard[sq] == 0) pBoard[sq] = aCodes[rng() % 8];
        }
        Put(a, aItem, sizeof aItem);
    }
    if (bChecked) {
        PutHeader(a, 0);
        a.resize(a.size() - 8);
        Put(a, "TWCRC64", 8);
        const std::uint8_t aFF[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        Put(a, aFF, 4);
        const std::uint64_t nCrc = tarnwick::Crc64(a);
        for (int i = 0; i < 8; ++i) a.push_back(static_cast<std::uint8_t>(nCrc >> (8 * i)));
    }
    return a;
}

void WriteFile(const fs::path& path, const TBytes& a) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
}

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    std::size_t nMiB = 1024;
    int nRepeat = 20;
    bool bKeep = false;
    fs::path dir;
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        if (s == "--dir" && i + 1 < argc) dir = argv[++i];
        else if (s == "--repeat" && i + 1 < argc) nRepeat = std::max(1, std::atoi(argv[++i]));
        else if (s == "--keep") bKeep = true;
        else nMiB = std::strtoull(s.c_str(), nullptr, 10);
    }
    if (dir.empty()) dir = fs::temp_directory_path() / ("bench_register_check." + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::size_t nBytes = nMiB << 20;
    std::printf("files of %zu MiB in %s\n", nMiB, dir.string().c_str());
    {
        TBytes a = Records(nBytes, true);
        WriteFile(dir / "checked.tmpReg", a);
        // What "save with compression" makes of it: an "lz4 " container in parallel chunks.
        tarnwick::tables::TByteBuffer aPacked;
        if (!tarnwick::tables::PackLZ4Buffer(a, aPacked)) std::printf("packing failed\n");
        WriteFile(dir / "packed.tmpReg", aPacked);
        // A disk image: zeros from the start.
        std::fill(a.begin(), a.end(), 0);
        WriteFile(dir / "zeros.img", a);
    }
    WriteFile(dir / "unchecked.tmpReg", Records(nBytes, false));
    {
        TBytes aText;
        const std::string sLine = "LZ4 compressed archives are listed below, one a line\n";
        while (aText.size() < nBytes) Put(aText, sLine.data(), sLine.size());
        WriteFile(dir / "notes.txt", aText);
    }
    const char* aNames[] = {"checked.tmpReg", "unchecked.tmpReg", "packed.tmpReg", "zeros.img", "notes.txt"};
    std::printf("%-18s %12s %8s %12s %12s\n", "file", "bytes", "verdict", "median ms", "max ms");
    for (const char* szName : aNames) {
        const fs::path path = dir / szName;
        std::vector<double> aMs;
        bool bMay = false;
        std::string sWhy;
        for (int r = 0; r < nRepeat; ++r) {
            sWhy.clear();
            const auto t0 = std::chrono::steady_clock::now();
            bMay = tarnwick::MayWriteRegisterOver(path, sWhy);
            aMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(aMs.begin(), aMs.end());
        std::printf("%-18s %12ju %8s %12.3f %12.3f\n", szName, std::uintmax_t(fs::file_size(path)),
                    bMay ? "register" : "refused", aMs[aMs.size() / 2], aMs.back());
    }
    if (!bKeep) fs::remove_all(dir);
    return 0;
}
