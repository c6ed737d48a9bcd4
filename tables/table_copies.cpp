#include "tables/table_copies.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "tables/lz4_codec.h"
#include "tables/lz4_files.h"
#include "tables/random_access_buffer.h"
#include "tables/table_files.h"

namespace tarnwick::tables {
namespace {

std::filesystem::path WithSuffix(std::filesystem::path path, const std::string& sSuffix) {
    path += sSuffix;
    return path;
}

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

void RemoveQuietly(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// Renames the checked temporary copy into place and writes its manifest.
bool Publish(const std::filesystem::path& tmp, const std::filesystem::path& copy, const std::string& sPosType,
             std::uint64_t nCount, std::uint32_t nWidth, std::uint32_t nFlags, std::string& sError) {
    std::error_code ec;
    std::filesystem::rename(tmp, copy, ec);
    if (ec) {
        RemoveQuietly(tmp);
        sError = "cannot rename " + Quoted(tmp) + " to " + Quoted(copy) + " (" + ec.message() + ")";
        return false;
    }
    const auto oManifest = ManifestOfFile(copy, sPosType, nCount, nWidth, nFlags);
    if (!oManifest || !WriteManifest(copy, *oManifest, sError)) {
        if (sError.empty()) sError = "cannot read back " + Quoted(copy);
        RemoveQuietly(copy);
        return false;
    }
    return true;
}

bool Stopped(const std::atomic<bool>* pbStop) { return pbStop != nullptr && pbStop->load(std::memory_order_relaxed); }

std::string StoppedText(const std::filesystem::path& copy) { return "the writing of " + Quoted(copy) + " was stopped"; }

bool WriteLz4Copy(const std::filesystem::path& copy, const std::string& sPosType, std::span<const std::uint8_t> sp,
                  std::uint32_t nWidth, std::uint32_t nFlags, std::string& sError, const std::atomic<bool>* pbStop) {
    const auto tmp = WithSuffix(copy, ".tmp" + std::to_string(::getpid()));
    if (!PackToLZ4eFile(sp, tmp, pbStop)) {
        const int nError = errno;
        RemoveQuietly(tmp);
        sError = nError == ECANCELED && Stopped(pbStop) ? StoppedText(copy) : CannotWrite(copy, nError);
        return false;
    }
    // Read back through a mapping and compared as it is decoded: no second copy of the values.
    TReadOnlyMapping mapping;
    std::string sRead;
    const bool bSame = mapping.Map(tmp) ? CompareLZ4Container(mapping.Bytes(), sp, sRead)
                                        : (sRead = "cannot be read", false);
    if (!bSame || Stopped(pbStop)) {
        RemoveQuietly(tmp);
        sError = bSame ? StoppedText(copy)
                       : Quoted(copy) + " does not read back as the values written" + (sRead.empty() ? "" : ": " + sRead);
        return false;
    }
    return Publish(tmp, copy, sPosType, sp.size() / nWidth, nWidth, nFlags, sError);
}

bool WritePackedLzwCopy(const std::filesystem::path& dataFile, const std::filesystem::path& copy,
                        const std::string& sPosType, std::span<const std::uint8_t> sp, std::uint32_t nWidth,
                        std::uint32_t nFlags, bool bCombination, std::string& sError) {
    const auto tmp = WithSuffix(copy, ".tmp" + std::to_string(::getpid()));
    const std::uint64_t nCount = sp.size() / nWidth;
    const auto nPackedFlags =
        std::uint16_t((bCombination ? kPackedFlagCombination : 0) | (nWidth == 2 ? kPackedFlagTwoBytes : 0));
    {
        // Packed from the data file a chunk at a time, so the values are not held twice.
        auto pWriter = MakePackedWriter(nWidth);
        std::ifstream in(dataFile, std::ios::binary);
        if (!pWriter || !in || !pWriter->PackFile(tmp, in, nCount, nPackedFlags)) {
            RemoveQuietly(tmp);
            sError = !in ? "cannot read " + Quoted(dataFile)
                         : "cannot write " + Quoted(copy) + (pWriter ? ": " + pWriter->LastError() : "");
            return false;
        }
    }
    const auto oHeader = ReadPackedFileHeader(tmp);
    auto pReader = oHeader ? MakePackedReader(*oHeader) : nullptr;
    // Read back from the file one block at a time and compared block by block.
    bool bSame = pReader && pReader->LoadFromFile(tmp, true) && pReader->GetValueCount() == nCount;
    std::uint64_t nCompared = 0;
    bSame = bSame && pReader->ForEachBlock([&](std::uint64_t nFirst, std::span<const std::uint8_t> spBlock) {
        const std::uint64_t nAt = nFirst * nWidth;
        if (nAt != nCompared || spBlock.size() > sp.size() - nAt) return false;
        nCompared += spBlock.size();
        return std::equal(spBlock.begin(), spBlock.end(), sp.begin() + std::ptrdiff_t(nAt));
    });
    bSame = bSame && nCompared == sp.size();
    pReader.reset();
    if (!bSame) {
        RemoveQuietly(tmp);
        sError = Quoted(copy) + " does not read back as the values written";
        return false;
    }
    return Publish(tmp, copy, sPosType, nCount, nWidth, nFlags, sError);
}

}  // namespace

bool WritePackedLzwCopy(const std::filesystem::path& dataFile, const std::string& sPosType,
                        std::span<const std::uint8_t> spValues, std::uint32_t nWidth, std::uint32_t nFlags,
                        bool bCombination, std::string& sError) {
    return WritePackedLzwCopy(dataFile, PackedLzwCopyOf(dataFile), sPosType, spValues, nWidth, nFlags, bCombination,
                              sError);
}

bool WriteLz4Copy(const std::filesystem::path& dataFile, const std::string& sPosType,
                  std::span<const std::uint8_t> spValues, std::uint32_t nWidth, std::uint32_t nFlags, std::string& sError) {
    if (nWidth == 0 || spValues.size() % nWidth != 0) {
        sError = "values of " + sPosType + " of a width other than their table's";
        return false;
    }
    return WriteLz4Copy(Lz4CopyOf(dataFile), sPosType, spValues, nWidth, nFlags, sError, nullptr);
}

std::filesystem::path Lz4CopyOf(const std::filesystem::path& dataFile) { return WithSuffix(dataFile, ".lz4"); }
std::filesystem::path PackedLzwCopyOf(const std::filesystem::path& dataFile) {
    return WithSuffix(dataFile, ".packed.lzw");
}

bool WantsLz4Copy(TTableCopies eCopies, const std::string& sPosType) noexcept {
    return eCopies == TTableCopies::Lz4 || eCopies == TTableCopies::Lz4AndPackedLzw ||
           (eCopies == TTableCopies::ByMaterial && sPosType.size() + 2 < 6);
}

bool WantsPackedLzwCopy(TTableCopies eCopies, const std::string& sPosType) noexcept {
    return eCopies == TTableCopies::Lz4AndPackedLzw || (eCopies == TTableCopies::ByMaterial && sPosType.size() + 2 >= 5);
}

void RemoveRandomAccessCopies(const std::filesystem::path& dataFile) {
    for (const auto& copy : {Lz4CopyOf(dataFile), PackedLzwCopyOf(dataFile)}) {
        RemoveQuietly(ManifestPathOf(copy));  // the manifest first: a copy never stands vouched for alone
        RemoveQuietly(copy);
    }
}

bool WriteRandomAccessCopies(const std::filesystem::path& dataFile, const std::string& sPosType,
                             std::span<const std::uint8_t> spValues, std::uint32_t nWidth, std::uint32_t nFlags,
                             bool bCombination, TTableCopies eCopies, std::string& sError,
                             const std::atomic<bool>* pbStop) {
    RemoveRandomAccessCopies(dataFile);
    if (eCopies == TTableCopies::None) return true;
    if (nWidth == 0 || spValues.size() % nWidth != 0) {
        sError = "values of " + sPosType + " of a width other than their table's";
        return false;
    }
    if (WantsLz4Copy(eCopies, sPosType) &&
        !WriteLz4Copy(Lz4CopyOf(dataFile), sPosType, spValues, nWidth, nFlags, sError, pbStop))
        return false;
    if (!WantsPackedLzwCopy(eCopies, sPosType)) return true;
    const std::filesystem::path packed = PackedLzwCopyOf(dataFile);
    if (Stopped(pbStop)) {
        sError = StoppedText(packed);
        return false;
    }
    if (!WritePackedLzwCopy(dataFile, packed, sPosType, spValues, nWidth, nFlags, bCombination, sError)) return false;
    // Stopped while it was made: the copy goes again, as if it had not been made.
    if (Stopped(pbStop)) {
        RemoveQuietly(ManifestPathOf(packed));
        RemoveQuietly(packed);
        sError = StoppedText(packed);
        return false;
    }
    return true;
}

}  // namespace tarnwick::tables
