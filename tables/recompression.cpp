/*
 * Offers to write packed copies of a table's data file, or its unpacked form, and reads back the
 * run-length image that one of those copies holds. CompressForRandomAccess maps the file and asks
 * up to three questions, and a Yes leads to one writer. The run-length image is built in memory,
 * shown to the user as a ratio, and then packed to disk. ExpandSimpleImage and SimpleImageValue
 * decode that same image, so the code ranges in the three functions must change together. The
 * settings that decide which questions appear are shared state behind one lock.
 */
#include "tables/recompression.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "platform/path_text.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "tables/byte_order.h"
#include "tables/lz4_files.h"
#include "tables/table_copies.h"
#include "tables/table_files.h"

namespace tarnwick::tables {
namespace {

using platform::TPromptAnswer;
using platform::TPromptButtons;
using platform::TPromptIcon;

// Guards s_settings, which is copied whole in and out, so the lock is never held while a prompt
// waits for the user.
std::mutex s_settingsLock;
TRecompressionSettings s_settings;

// Text by language: Polish, English, Ukrainian.
const wchar_t* ByLanguage(int nLanguage, const wchar_t* pPolish, const wchar_t* pEnglish, const wchar_t* pUkrainian) {
    // Any number other than 0 and 2 gets the English text.
    return nLanguage == 0 ? pPolish : nLanguage == 2 ? pUkrainian : pEnglish;
}
std::wstring QuestionCaption(int n) { return ByLanguage(n, L"Pytanie", L"Question", L"\u041f\u0438\u0442\u0430\u043d\u043d\u044f"); }
std::wstring InformationCaption(int n) {
    return ByLanguage(n, L"Informacja", L"Information", L"\u0406\u043d\u0444\u043e\u0440\u043c\u0430\u0446\u0456\u044f");
}
std::wstring Name(const std::filesystem::path& path) { return platform::PathWide(path); }

// Only an explicit Yes counts as consent; every other answer is a refusal.
bool Ask(const std::wstring& sText, int nLanguage) {
    return platform::AskUser(sText, QuestionCaption(nLanguage), TPromptButtons::YesNo, TPromptIcon::Question) ==
           TPromptAnswer::Yes;
}
void Tell(const std::wstring& sText, const std::wstring& sCaption) {
    (void)platform::AskUser(sText, sCaption, TPromptButtons::Ok, TPromptIcon::Information);
}

// The suffix goes after the whole name, so a.bin becomes a.bin.packed.lz4 and the old extension
// stays.
std::filesystem::path PackedLz4NameOf(const std::filesystem::path& dataFile) {
    auto path = dataFile;
    path += ".packed.lz4";
    return path;
}

// The run-length image of the file's values, asked for and written (false without a message
// when the values do not fit the code or the user declines the ratio).
void TellNoMemory(int nLanguage) {
    Tell(L"Not enough memory", ByLanguage(nLanguage, L"B\u0142\u0105d", L"Error", L"\u041f\u043e\u043c\u0438\u043b\u043a\u0430"));
}

// A true result means the file was written, and the caller then reports success. After false the
// caller stays silent, because a failure worth telling has already been shown here.
bool WriteSimpleRandomAccessFile(const TPlainTableFile& file, std::span<const std::uint8_t> spValues, int nLanguage) {
    std::optional<std::vector<std::uint8_t>> oImage;
    try {
        oImage = BuildSimpleRandomAccessImage(spValues);
    } catch (const std::bad_alloc&) {
        TellNoMemory(nLanguage);
        return false;
    }
    if (!oImage) return false;
    // Image size as a percentage of the plain size, so lower is better: 250000 bytes for 1000000
    // values shows 25.00%.
    const float fRatio = float(oImage->size()) * 100.0f / float(spValues.size());
    wchar_t sz[96];
    std::swprintf(sz, 96, L"Possible mem.save ratio = %0.2f%%. Continue?", double(fRatio));
    if (!Ask(sz, nLanguage)) return false;
    if (!PackToLZ4eFile(*oImage, PackedLz4NameOf(file.m_dataFile))) {
        Tell(ByLanguage(nLanguage, L"Wyst\u0105pi\u0142 b\u0142\u0105d", L"An error occurred", L"An error occurred"),
             InformationCaption(nLanguage));
        return false;
    }
    return true;
}

}  // namespace

void SetRecompressionSettings(const TRecompressionSettings& settings) {
    std::lock_guard lock(s_settingsLock);
    s_settings = settings;
}

// Returns a copy. CompressForRandomAccess takes it once at its start, so the language and limits
// stay the same through all its questions even if the settings change meanwhile.
TRecompressionSettings RecompressionSettings() {
    std::lock_guard lock(s_settingsLock);
    return s_settings;
}

// Values 0 to 0x7F and 0xFF are stored as themselves. Bytes 0x80 to 0xFE are run codes, so a table
// holding such a value cannot be coded and the result is empty. Blocks are coded independently,
// which lets a reader start at any block's offset.
std::optional<std::vector<std::uint8_t>> BuildSimpleRandomAccessImage(std::span<const std::uint8_t> sp) {
    const std::uint64_t nCount = sp.size();
    const std::uint64_t nBlocks = (nCount + kSimpleImageBlock - 1) / kSimpleImageBlock;
    if (nBlocks > 0x3FFFFFFF) return std::nullopt;  // the offsets are 32 bits wide
    std::vector<std::uint8_t> aCode;
    aCode.reserve(std::size_t(nCount / 2));
    std::vector<std::uint32_t> anOffsets(std::size_t(nBlocks), 0);
    for (std::uint64_t i = 0; i < nCount; ++i) {
        const std::uint8_t c = sp[std::size_t(i)];
        if (c >= 0x80 && c <= 0xFE) return std::nullopt;
        aCode.push_back(c);
        // Index of the last value in the block of i. If a block held 64 values, i = 70 would give
        // (1 + 1) * 64 - 1 = 127.
        const std::uint64_t nLastOfBlock = (i / kSimpleImageBlock + 1) * kSimpleImageBlock - 1;
        std::uint32_t k = 1;
        // The run stops at the block's end, since a reader starting at the next block has no
        // earlier value to repeat. It also stops at 128, because a longer run would give 0xFF,
        // which is a value.
        while (i + 1 < nCount && sp[std::size_t(i + 1)] == c && k < 128 && i < nLastOfBlock) {
            ++k;
            ++i;
        }
        // k counts the value itself: 7 7 7 7 gives k = 4 and the bytes 7, 0x82. A run of 130
        // becomes the value, 0xFE, the value again, 0x80.
        if (k > 1) aCode.push_back(std::uint8_t(k + 0x7E));
        // Runs never cross a block's end, so i lands on it exactly and the code length so far is
        // where the next block starts. The first offset stays 0, and the last block has no
        // successor to record.
        if (i == nLastOfBlock && i / kSimpleImageBlock + 1 < nBlocks) {
            if (aCode.size() > 0xFFFFFFFFu) return std::nullopt;
            anOffsets[std::size_t(i / kSimpleImageBlock + 1)] = std::uint32_t(aCode.size());
        }
    }
    // Two 32-bit numbers and one offset per block precede the codes.
    const std::uint64_t nTotal = aCode.size() + 4 * (nBlocks + 2);
    if (nTotal > 0xFFFFFFFFu) return std::nullopt;
    std::vector<std::uint8_t> aImage(static_cast<std::size_t>(nTotal));
    // Layout: total length, block count, offsets, codes. Offsets count from the start of the
    // codes, not of the image, so readers add 8 + 4 * nBlocks.
    StoreLE<std::uint32_t>(aImage.data(), std::uint32_t(nTotal));
    StoreLE<std::uint32_t>(aImage.data() + 4, std::uint32_t(nBlocks));
    for (std::size_t b = 0; b < anOffsets.size(); ++b) StoreLE<std::uint32_t>(aImage.data() + 8 + 4 * b, anOffsets[b]);
    std::copy(aCode.begin(), aCode.end(), aImage.begin() + std::ptrdiff_t(8 + 4 * nBlocks));
    return aImage;
}

// The image records its block count but not its value count, so the caller supplies nCount. The
// result is empty unless each block decodes to exactly the values it should hold.
std::optional<std::vector<std::uint8_t>> ExpandSimpleImage(std::span<const std::uint8_t> sp, std::uint64_t nCount) {
    if (sp.size() < 8) return std::nullopt;
    const std::uint64_t nBlocks = LoadLE<std::uint32_t>(sp.data() + 4);
    const std::uint64_t nCodeArea = 8 + 4 * nBlocks;
    // Checked before the reserve below, so a count that does not match the image cannot cause a
    // large allocation.
    if (nBlocks != (nCount + kSimpleImageBlock - 1) / kSimpleImageBlock || nCodeArea > sp.size()) return std::nullopt;
    std::vector<std::uint8_t> aOut;
    aOut.reserve(std::size_t(nCount));
    for (std::uint64_t b = 0; b < nBlocks; ++b) {
        const std::uint64_t nBegin = nCodeArea + LoadLE<std::uint32_t>(sp.data() + 8 + 4 * b);
        const std::uint64_t nEnd = b + 1 < nBlocks ? nCodeArea + LoadLE<std::uint32_t>(sp.data() + 8 + 4 * (b + 1)) : sp.size();
        // Full for each block but the last, which holds what remains of nCount.
        const std::uint64_t nValues = std::min<std::uint64_t>(kSimpleImageBlock, nCount - b * kSimpleImageBlock);
        // Keeps the loop below inside the image when offsets descend or point past its end.
        if (nBegin > nEnd || nEnd > sp.size()) return std::nullopt;
        const std::size_t nStart = aOut.size();
        for (std::uint64_t i = nBegin; i < nEnd; ++i) {
            const std::uint8_t c = sp[std::size_t(i)];
            // 5 followed by 0x82 yields 5 and then 0x82 - 0x7F = 3 more, four in all.
            if (c < 0x80 || c == 0xFF) {
                aOut.push_back(c);
            } else {
                if (aOut.size() == nStart) return std::nullopt;  // a run before any value of its block
                aOut.insert(aOut.end(), std::size_t(c - 0x7F), aOut.back());
            }
            // Tested after each code, so a damaged block overshoots by one run at most before it
            // is refused.
            if (aOut.size() - nStart > nValues) return std::nullopt;
        }
        if (aOut.size() - nStart != nValues) return std::nullopt;
    }
    return aOut;
}

// Walks the codes from the start of the index's block without expanding them. 255 is returned for
// an index out of range or a damaged image, and it is also a storable value, so the result alone
// does not tell these apart.
std::uint8_t SimpleImageValue(std::span<const std::uint8_t> sp, std::uint64_t nIndex) noexcept {
    if (sp.size() < 8) return 255;
    const std::uint64_t nBlocks = LoadLE<std::uint32_t>(sp.data() + 4);
    const std::uint64_t nBlock = nIndex / kSimpleImageBlock, nWanted = nIndex % kSimpleImageBlock;
    const std::uint64_t nCodeArea = 8 + 4 * nBlocks;
    if (nBlock >= nBlocks || nCodeArea > sp.size()) return 255;
    std::uint64_t nAt = nCodeArea + LoadLE<std::uint32_t>(sp.data() + 8 + 4 * nBlock);
    // Position within the block of the next value to be decoded.
    std::uint64_t p = 0;
    std::uint8_t ucValue = 255;
    bool bValue = false;
    while (nAt < sp.size()) {
        const std::uint8_t c = sp[std::size_t(nAt++)];
        if (c < 0x80 || c == 0xFF) {
            if (p == nWanted) return c;
            ucValue = c;
            bValue = true;
            ++p;
        } else {
            if (!bValue) return 255;  // a run before any value: no image writes one
            // Last position the run covers. After a 7 at position 0, p is 1 and code 0x82 gives 1
            // + 2 = 3, so positions 1 to 3 are 7 and decoding goes on at 4.
            const std::uint64_t nLast = p + c - 0x80;
            if (nWanted <= nLast) return ucValue;
            p = nLast + 1;
        }
        if (p >= kSimpleImageBlock) return 255;
    }
    return 255;
}

// Both nLevel and the user's setting limit the offers: with the setting at 3 and nLevel at 2, the
// third is never made. Each offer stands alone, so declining or failing one does not stop the
// next.
void CompressForRandomAccess(const TPlainTableFile& file, int nLevel) {
    const TRecompressionSettings settings = RecompressionSettings();
    const int nAsk = settings.m_nAskForRecompression;
    const int nLang = settings.m_nLanguage;
    if (nAsk == 0 || nLevel == 0) return;
    const std::size_t nLetters = file.m_sPosType.size();
    const std::uint64_t nBytes = file.m_nCount * file.m_nWidth;
    // The file is read through a mapping: its pages are the kernel's, so a table that memory
    // cannot hold is read without holding it.
    TReadOnlyMapping mapping;
    const bool bMapped = mapping.Map(file.m_dataFile, nBytes) && mapping.Bytes().size() == nBytes;
    // errno is saved at once, because the prompts that follow may overwrite it before the reason
    // is shown.
    const bool bNoMemory = !bMapped && errno == ENOMEM;
    auto fnReadError = [&] {
        if (bNoMemory) return TellNoMemory(nLang);
        Tell(ByLanguage(nLang, L"B\u0142\u0105d odczytu danych", L"Error reading data from disk",
                        L"Error reading data from disk"),
             ByLanguage(nLang, L"B\u0142\u0105d", L"Error", L"\u041f\u043e\u043c\u0438\u043b\u043a\u0430"));
    };
    const std::wstring sName = Name(file.m_dataFile);
    // The table conditions come before Ask, so the user is not questioned about a table this copy
    // cannot serve: it needs three letters and one-byte values.
    if (nLevel >= 1 && nLetters == 3 && file.m_nWidth == 1 &&
        Ask(ByLanguage(nLang, L"Czy przygotowa\u0107 spakowan\u0105 wersj\u0119 (simple for random access) danych pliku ",
                       L"Should prepare a compressed version (simple for random access) of file ",
                       L"Should prepare a compressed version (simple for random access) of file ") +
                sName,
            nLang)) {
        // A failed mapping is reported only now, after a Yes, so a user who declines sees no
        // error.
        if (!bMapped)
            fnReadError();
        else if (WriteSimpleRandomAccessFile(file, mapping.Bytes(), nLang))
            Tell(ByLanguage(nLang, L"Gotowe", L"Done", L"Done"), InformationCaption(nLang));
    }
    if (nAsk >= 2 && nLevel >= 2 && nLetters >= 3 &&
        Ask(ByLanguage(nLang, L"Czy przygotowa\u0107 spakowan\u0105 wersj\u0119 (LZW for random access) danych pliku ",
                       L"Should prepare a compressed version (LZW for random access) of file",
                       L"Should prepare a compressed version (LZW for random access) of file") +
                sName,
            nLang)) {
        // A failed mapping and a failed write end in the same general message; sError is not
        // shown, and success is silent.
        std::string sError;
        if (!bMapped || !WritePackedLzwCopy(file.m_dataFile, file.m_sPosType, mapping.Bytes(), file.m_nWidth,
                                            file.m_nFlags, file.m_bCombination, sError))
            Tell(L"An error occurred.", InformationCaption(nLang));
    }
    // This question exists in Polish only.
    if (nAsk >= 3 && nLevel >= 3 && nLetters >= 3 &&
        Ask(L"Czy przygotowa\u0107 spakowan\u0105 wersj\u0119 (LZ4e for random access) danych pliku " + sName, nLang)) {
        // Reads through its own stream rather than the mapping, so this copy can succeed even when
        // mapping failed.
        std::ifstream in(file.m_dataFile, std::ios::binary);
        // Same bits as the packed file header: 2 for combination mappings, 4 for two-byte values,
        // so a table with both gives 6.
        const auto nFlags = std::uint16_t((file.m_bCombination ? 2 : 0) | (file.m_nWidth == 2 ? 4 : 0));
        if (!in || !WriteBucketedPackedFile(PackedLz4NameOf(file.m_dataFile), in, nBytes, nFlags))
            Tell(ByLanguage(nLang, L"Wyst\u0105pi\u0142 b\u0142\u0105d.", L"An error occurred.", L"An error occurred."),
                 InformationCaption(nLang));
    }
}

// Has its own switch in the settings, separate from the one for packed copies.
void OfferSaveUnpacked(const TPlainTableFile& target, std::span<const std::uint8_t> spValues) {
    const TRecompressionSettings settings = RecompressionSettings();
    if (!settings.m_bAskSaveUnpacked) return;
    const int nLang = settings.m_nLanguage;
    const std::wstring sName = Name(target.m_dataFile);
    if (!Ask(L"Save full decompressed data file " + sName + L"?", nLang)) return;
    std::string sError;
    // The data must be in place first, because the manifest is made from the file on disk.
    bool bOk = WriteFileAtomically(target.m_dataFile, spValues.data(), spValues.size(), sError);
    if (bOk) {
        // Its manifest, so that a later load trusts it as it trusted the copy.
        const auto oManifest =
            ManifestOfFile(target.m_dataFile, target.m_sPosType, target.m_nCount, target.m_nWidth, target.m_nFlags);
        // Success needs both files; if the manifest fails, the user sees an error although the
        // data file has been written.
        bOk = oManifest && WriteManifest(target.m_dataFile, *oManifest, sError);
    }
    if (bOk)
        Tell(L"File saved.", L"Info");
    else
        Tell(L"Error saving file " + sName, InformationCaption(nLang));
}

}  // namespace tarnwick::tables
