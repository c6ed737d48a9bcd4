// What a packed register save costs and how soon a stop ends it: a register of N results (two
// kings and two more men, no-mate counts of 3 to 9 plies) is saved packed, as the window saves
// by default, R times; then saves stopped at each of the moments given (milliseconds after the
// start) say how long the stop took to end them. Each result's seconds, the records' MiB per
// second and the packed size are printed; the file is checked to be left as it was by each stop.
// Usage: bench_register_save [results (default 4,000,000)] [--repeat R (default 3)]
//        [--stop-at MS,MS,... (default 50,500,2000)] [--dir D (default a fresh temporary folder)]
//        [--unpacked] (the plain save instead)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include "registers/temporary/temporary_register.h"
#include "registers/temporary/tmpreg_file.h"
#include "bench/common/usage.h"

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

void Fill(tarnwick::TAggregatedTemporaryChessboardRegister& reg, std::size_t nResults) {
    static constexpr std::uint8_t aMen[] = {0x44, 0x48, 0x4C, 0x50, 0x84, 0x88, 0x8C, 0x90};
    reg.SetRegisterSizeLimit(1ull << 36, 0);
    reg.SetHashSize(0x400000, true);
    std::size_t n = 0;
    for (int a = 0; a < 64 && n < nResults; ++a)
        for (int b = 0; b < 64 && n < nResults; ++b)
            for (int c = 0; c < 64 && n < nResults; ++c)
                for (int d = 0; d < 64 && n < nResults; ++d) {
                    if (a == b || a == c || a == d || b == c || b == d || c == d) continue;
                    tarnwick::TBoard64 board{};
                    board[std::size_t(a)] = 0x41;
                    board[std::size_t(b)] = 0x81;
                    board[std::size_t(c)] = aMen[n % 4];
                    board[std::size_t(d)] = aMen[4 + (n / 4) % 4];
                    reg.StoreResult(std::uint16_t(3 + 2 * (n % 4)), board, false, 0, 0, 1);
                    ++n;
                }
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

double Seconds(TClock::time_point t) { return std::chrono::duration<double>(TClock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv) {
    tarnwick::bench::ExitOnHelp(argc, argv, __FILE__);
    std::size_t nResults = 4'000'000;
    int nRepeat = 3;
    bool bPacked = true;
    std::vector<int> vStopAt{50, 500, 2000};
    fs::path dir;
    for (int i = 1; i < argc; ++i) {
        const std::string_view s = argv[i];
        if (s == "--repeat" && i + 1 < argc) {
            nRepeat = std::atoi(argv[++i]);
        } else if (s == "--stop-at" && i + 1 < argc) {
            vStopAt.clear();
            for (const char* p = argv[++i]; *p != 0;) {
                char* pEnd = nullptr;
                vStopAt.push_back(int(std::strtol(p, &pEnd, 10)));
                p = *pEnd == ',' ? pEnd + 1 : pEnd;
                if (pEnd == p && *p != 0) break;
            }
        } else if (s == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (s == "--unpacked") {
            bPacked = false;
        } else {
            nResults = std::strtoull(argv[i], nullptr, 10);
        }
    }
    const bool bOwnDir = dir.empty();
    if (bOwnDir) dir = fs::temp_directory_path() / ("bench_register_save." + std::to_string(::getpid()));
    fs::create_directories(dir);
    tarnwick::TAggregatedTemporaryChessboardRegister reg;
    const auto tFill = TClock::now();
    Fill(reg, nResults);
    const double dRecordMiB = double(reg.ElementsIn()) * 68.0 / double(1 << 20);
    std::printf("register save bench: %u results (%.0f MiB of records), %s, %u hardware threads, filled in %.1f s\n",
                reg.ElementsIn(), dRecordMiB, bPacked ? "packed" : "plain", std::thread::hardware_concurrency(),
                Seconds(tFill));
    const fs::path file = dir / "bench.tmpReg";
    // Large enough a limit for every result: five times it may be buffered before packing.
    const std::uint32_t nLimitMB = std::uint32_t(dRecordMiB) + 16;
    for (int r = 0; r < nRepeat; ++r) {
        const auto t = TClock::now();
        std::string sError;
        const std::uint8_t nResult =
            tarnwick::SaveTempRegisterToFile(reg, 9, file, bPacked, true, nLimitMB, &sError, true, nullptr, {});
        const double d = Seconds(t);
        std::error_code ec;
        std::printf("save %d: result %u, %.2f s, %.1f MiB/s of records, file %.1f MiB%s%s\n", r + 1, unsigned(nResult),
                    d, dRecordMiB / d, double(fs::file_size(file, ec)) / double(1 << 20), sError.empty() ? "" : ", ",
                    sError.c_str());
    }
    const std::string sBefore = Bytes(file);
    for (const int nStopAt : vStopAt) {
        std::atomic<bool> bStop{false};
        TClock::time_point tAsked{};
        std::thread asker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(nStopAt));
            tAsked = TClock::now();
            bStop = true;
        });
        const auto t = TClock::now();
        const std::uint8_t nResult = tarnwick::SaveTempRegisterToFile(reg, 9, file, bPacked, true, nLimitMB, nullptr, true,
                                                                      nullptr, [&] { return bStop.load(); });
        const auto tEnd = TClock::now();
        asker.join();
        const double dWhole = std::chrono::duration<double>(tEnd - t).count();
        if (tEnd < tAsked) {
            std::printf("stop at %d ms: the save had ended (%.3f s, result %u)\n", nStopAt, dWhole, unsigned(nResult));
            continue;
        }
        std::printf("stop at %d ms: ended %.3f s after the stop (result %u), file %s\n", nStopAt,
                    std::chrono::duration<double>(tEnd - tAsked).count(), unsigned(nResult),
                    Bytes(file) == sBefore ? "left as it was" : "CHANGED");
    }
    if (bOwnDir) fs::remove_all(dir);
    return 0;
}
