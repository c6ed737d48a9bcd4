// The packed container's unpacker and the packed-file reader on any bytes: no fault of memory or
// arithmetic, and what unpacks is what a comparison against it accepts and what packs back to it.
#include <cstdint>
#include <span>
#include <string>

#include "tables/lz4_codec.h"
#include "tables/lz4_files.h"
#include "tests/fuzz/fuzz_support.h"

using namespace tarnwick;
using namespace tarnwick::tables;

namespace {

// A container may name 256 times its size; the fuzzer's inputs stay small, their output too.
constexpr std::uint64_t kMaxUnpacked = std::uint64_t{1} << 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::span<const std::uint8_t> spIn(pData, nSize);
    TByteBuffer aOut;
    std::string sError;
    const bool bUnpacked = UnpackLZ4Container(spIn, aOut, &sError, kMaxUnpacked, {});
    fuzz::Check(bUnpacked || aOut.empty(), "a refused container left output");
    std::string sCompare;
    const bool bCompared = CompareLZ4Container(spIn, aOut, sCompare);
    if (bUnpacked) {
        fuzz::Check(bCompared, "an unpacked container differs from its own output: " + sCompare);
        TByteBuffer aRepacked, aBack;
        if (PackLZ4(aOut, aRepacked)) {
            fuzz::Check(UnpackLZ4Container(aRepacked, aBack, &sError), "a packed output does not unpack: " + sError);
            fuzz::Check(aBack == aOut, "packing and unpacking changed the bytes");
        }
    } else if (!sError.starts_with("it unpacks to ")) {
        // Refused for its layout: the comparison with no bytes may not accept it either (a size
        // refusal is the limit's, which the comparison does not have).
        fuzz::Check(!bCompared, "a comparison accepted a refused container: " + sError);
    }
    // The start of a stream, as the register check reads it: never a fault.
    if (nSize > kContainerHeaderBytes) {
        TByteBuffer aStart(std::min<std::size_t>(4096, nSize * 4));
        std::size_t nOut = 0;
        (void)DecodeLZ4StreamStart(spIn.subspan(kContainerHeaderBytes),
                                   pData[3] == 'e' ? TLz4Flavour::Extended : TLz4Flavour::Standard, aStart, nOut, sError);
        fuzz::Check(nOut <= aStart.size(), "the stream's start wrote past its output");
    }
    // The file reader (a container or the bucketed layout).
    static const fuzz::TScratchFile file("packed.lz4");
    file.Write(pData, nSize);
    TByteBuffer aFile;
    const bool bRead = ReadPackedLZ4File(file.Path(), aFile, sError);
    if (bRead && bUnpacked) fuzz::Check(aFile == aOut, "the file reader and the unpacker disagree");
    return 0;
}
