// Register files on any bytes: the loader and the check asked before a register is written
// over a file. No fault of memory or arithmetic, and every file the loader takes is one the
// check lets a save replace: the check is never the stricter of the two.
#include <cstdint>
#include <string>
#include <vector>

#include "registers/temporary/temporary_register.h"
#include "registers/temporary/tmpreg_file.h"
#include "tests/fuzz/fuzz_support.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    bool bLoaded = false;
    std::string sRefusal;
    try {
        TAggregatedTemporaryChessboardRegister reg;
        TTmpRegLoadStats stats;
        bLoaded = reg.LoadBytes(std::vector<std::uint8_t>(pData, pData + nSize), 0x100, &stats);
    } catch (const TRegisterFileError& e) {
        sRefusal = e.Detail();
    }
    static const fuzz::TScratchFile file("check.tmpReg");
    file.Write(pData, nSize);
    std::string sWhy;
    const bool bMayWrite = MayWriteRegisterOver(file.Path(), sWhy);
    // An empty file is never replaced (it may be a user's): the loader refuses it as well.
    if (bLoaded) fuzz::Check(bMayWrite, "the loader takes a file the check refuses: " + sWhy);
    return 0;
}
