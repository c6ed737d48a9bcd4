// The table-status message: total, pending loads and the per-material lines.
#include "ui/model/table_status.h"

#include <gtest/gtest.h>

#include "problem/text_utils.h"

namespace tarnwick::ui {
namespace {

TEST(TableStatus, TotalPendingAndDetails) {
    using TLoaded = tables::TGlobalRegisterMap::TLoadedRegister;
    const std::vector<TLoaded> vTwo{{"KQK", 3u << 20, 0}, {"KRKP", (5u << 20) + 1000, 2}};
    const struct {
        const char* m_szName;
        std::vector<TLoaded> m_v;
        std::size_t m_nLoading;
        int m_nLanguage;
        const wchar_t* m_szText;
    } aRows[] = {
        {"nothing loaded", {}, 0, kLanguageEnglish, L"Current size of global register in memory: 0 MB"},
        {"loads pending", {}, 2, kLanguageEnglish,
         L"Current size of global register in memory: 0 MB\nLoading 2 register(s) pending."},
        // The total is summed before it is cut to whole megabytes.
        {"two tables", vTwo, 0, kLanguageEnglish,
         L"Current size of global register in memory: 8 MB\n\nDetails:\nKQK 3 MB\nKRKP 5 MB AllocCount=2\n"},
        {"Polish", vTwo, 1, kLanguagePolish,
         L"Bieżący rozmiar globalnego rejestru w pamięci: 8 MB\nŁadowanie 1 rejestru/ów w toku.\n\nSzczegóły:\n"
         L"KQK 3 MB\nKRKP 5 MB AllocCount=2\n"},
    };
    for (const auto& row : aRows)
        EXPECT_EQ(TableStatusText(row.m_v, row.m_nLoading, row.m_nLanguage), row.m_szText) << row.m_szName;
}

}  // namespace
}  // namespace tarnwick::ui
