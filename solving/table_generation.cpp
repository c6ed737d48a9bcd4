#include "solving/table_generation.h"

#include <algorithm>

#include "platform/system_info.h"
#include "problem/options.h"
#include "problem/text_utils.h"
#include "tables/recompression.h"

namespace tarnwick {

std::uint32_t TableGeneratorThreads(std::uint32_t nAsked) {
    const std::uint32_t n = nAsked != 0 ? nAsked : platform::GetPhysicalCoreCount();
    return std::clamp<std::uint32_t>(n, 1, kMostGeneratorThreads);
}

tables::TTableCopies TableCopiesFor(std::uint8_t nUseDataPackedForRandomAccess) noexcept {
    // The ".lz4" copy is what a load into memory takes first; the packed copy is read only while
    // packed copies are used.
    return nUseDataPackedForRandomAccess >= 2 ? tables::TTableCopies::Lz4AndPackedLzw : tables::TTableCopies::Lz4;
}

tables::TGeneratorResult GenerateTables(tables::TGlobalRegisterMap& map, std::string_view sPosType,
                                        tables::TGeneratorOptions options, tables::TContinuation eContinuation) {
    options.m_nThreads = TableGeneratorThreads(options.m_nThreads);
    options.m_eCopies = TableCopiesFor(Options().m_nUseDataPackedForRandomAccess);
    tables::TGeneratorRunControl control;
    control.m_eContinuation = eContinuation;
    return tables::GeneratePrecalculatedData(map, sPosType, options, control);
}

void ApplyTableCopyQuestions() {
    tables::TRecompressionSettings settings;
    settings.m_nAskForRecompression = Options().m_nAskForGlobalRegisterRecompression;
    settings.m_bAskSaveUnpacked = Options().m_bAskIfSaveAfterDecompressAllToMem;
    settings.m_nLanguage = GetLanguageIndex();
    tables::SetRecompressionSettings(settings);
}

}  // namespace tarnwick
