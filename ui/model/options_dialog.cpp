#include "ui/model/options_dialog.h"

#include <cwctype>
#include <limits>
#include <optional>

#include "ui/model/texts.h"

namespace tarnwick::ui {
namespace {

std::wstring Trim(const std::wstring& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::iswspace(s[b])) ++b;
    while (e > b && std::iswspace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A field of digits only (after trimming); too large a number reads as the largest 32-bit one.
std::optional<std::uint32_t> ReadDigits(const std::wstring& sField) {
    const std::wstring s = Trim(sField.substr(0, 254));
    if (s.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (const wchar_t c : s) {
        if (c < L'0' || c > L'9') return std::nullopt;
        n = std::min<std::uint64_t>(n * 10 + std::uint64_t(c - L'0'), std::numeric_limits<std::uint32_t>::max());
    }
    return std::uint32_t(n);
}

// The leading number of a short field (a sign allowed, no digits read as 0), and the trimmed text.
struct TLeading {
    long long m_n = 0;
    std::wstring m_sText;
};
TLeading ReadLeading(const std::wstring& sField) {
    TLeading r;
    r.m_sText = Trim(sField.substr(0, 14));
    std::size_t i = 0;
    bool bNegative = false;
    if (i < r.m_sText.size() && (r.m_sText[i] == L'-' || r.m_sText[i] == L'+')) bNegative = r.m_sText[i++] == L'-';
    for (; i < r.m_sText.size() && r.m_sText[i] >= L'0' && r.m_sText[i] <= L'9'; ++i)
        r.m_n = std::min<long long>(r.m_n * 10 + (r.m_sText[i] - L'0'), 1LL << 40);
    if (bNegative) r.m_n = -r.m_n;
    return r;
}

// A level count in [nMin, nMax]; 0 only from a text that begins with "0".
bool LevelsFit(const TLeading& v, long long nMin, long long nMax) {
    if (v.m_sText.empty() || v.m_n < nMin || v.m_n > nMax) return false;
    return v.m_n != 0 || v.m_sText.front() == L'0';
}

}  // namespace

TOptionsFields FieldsFromOptions(const TOptions& o, int nThreads) {
    TOptionsFields f;
    f.m_sThreads = std::to_wstring(nThreads);
    f.m_sLevels = std::to_wstring(o.m_nMultithreadingLevels);
    f.m_sTempRatio = std::to_wstring(o.m_nMaxMemRatioForTempReg);
    f.m_sScheduler = std::to_wstring(o.m_nSchedulerLevels);
    f.m_sObserver = std::to_wstring(o.m_nObserverLevels);
    f.m_sPrecalcRatio = std::to_wstring(o.m_nMaxMemRatioForPrecalculatedData);
    f.m_sOnlineLevels = std::to_wstring(o.m_nLichessLevels);
    f.m_sAutoSaveMinutes = std::to_wstring(o.m_nAutoSaveMinutes);
    f.m_sAutoSaveMB = std::to_wstring(o.m_nAutoSaveMB);
    f.m_bQuickMode = o.m_bQuickMode;
    f.m_bCustomScheduler = o.m_bCustomScheduler;
    f.m_bClearRegisterOnStart = o.m_bClearRegisterOnStartSolving;
    f.m_bPromptHeuristics = o.m_bPromptHeuristics;
    f.m_bShowMainVariant = o.m_bShowMainVariant;
    f.m_bLogMoves = o.m_bLogMoves;
    f.m_bManualEngineControl = o.m_bEnableManualEngineControl;
    f.m_nUseMainVariant = std::min<std::uint8_t>(o.m_nUseMainVariantAsSortIndications, 2);
    f.m_nMinimizeToTray = std::min<std::uint8_t>(o.m_nMinimizeToTray, 2);
    f.m_nWarnSecondInstance = std::min<std::uint8_t>(o.m_nWarnAboutSecondInstanceOfProgram, 2);
    f.m_nUsePredefined = std::min<std::uint8_t>(o.m_nUsePredefinedIndications, 2);
    return f;
}

TOptionsCheck CheckOptionsFields(const TOptionsFields& f, const TOptions& before, int nThreadsBefore,
                                 std::uint64_t nPhysicalBytes) {
    TOptionsCheck c;
    c.m_options = before;
    TOptions& o = c.m_options;
    auto Refuse = [&](std::wstring sText, bool bWarning = false) {
        c.m_vNotices.push_back({std::move(sText), bWarning});
        c.m_bOk = false;
        return c;
    };
    // 1, 2: the memory ratios.
    const std::optional<std::uint32_t> nPrecalc = ReadDigits(f.m_sPrecalcRatio);
    if (!nPrecalc || *nPrecalc > 100) return Refuse(Text(TText::OptPrecalcRatio));
    o.m_nMaxMemRatioForPrecalculatedData = std::uint8_t(*nPrecalc);
    o.m_nPrecalculatedDataBudget = std::uint64_t(*nPrecalc) * nPhysicalBytes / 100;
    const std::optional<std::uint32_t> nTemp = ReadDigits(f.m_sTempRatio);
    if (!nTemp || *nTemp > 100) return Refuse(Text(TText::OptTempRatio));
    // (the limit in MB follows when the set is applied, with the problems' registers)
    o.m_nMaxMemRatioForTempReg = std::uint8_t(*nTemp);
    // 3, 4: scheduler and online levels.
    const TLeading scheduler = ReadLeading(f.m_sScheduler);
    if (!LevelsFit(scheduler, 0, 9)) return Refuse(Text(TText::OptSchedulerLevels) + L"9).");
    o.m_nSchedulerLevels = std::uint16_t(scheduler.m_n);
    const TLeading online = ReadLeading(f.m_sOnlineLevels);
    if (!LevelsFit(online, -1, 255)) return Refuse(Text(TText::OptOnlineLevels) + L"255).");
    o.m_nLichessLevels = std::int16_t(online.m_n);
    // 5, 6: threads and levels, adjusted into range.
    long long nThreads = ReadLeading(f.m_sThreads).m_n;
    nThreads = nThreads > 64 || nThreads < 0 ? 64 : nThreads == 0 ? 1 : nThreads;
    long long nLevels = 1;
    if (nThreads > 1) {
        nLevels = ReadLeading(f.m_sLevels).m_n;
        if (nLevels < 0) {
            nLevels = 1;
        } else if (nLevels == 0 || nLevels > 64) {
            nLevels = nLevels == 0 ? 1 : 64;
            c.m_vNotices.push_back({Text(TText::OptLevelsAdjusted, 1), false});
        }
    }
    // 7: the threads of every level together.
    long long nSum = 0, nPower = 1;
    for (long long i = 0; i < nLevels && nSum <= 32766; ++i) {
        nPower *= nThreads;
        nSum += nPower;
    }
    if (nSum > 32766) return Refuse(Text(TText::OptTooManyThreads));
    o.m_nMultithreadingLevels = std::uint8_t(nLevels);
    c.m_nThreads = int(nThreads);
    c.m_bThreadSettingsChanged = c.m_nThreads != nThreadsBefore || o.m_nMultithreadingLevels != before.m_nMultithreadingLevels;
    // 9: manual engine control, with its warning when it is switched on.
    if (f.m_bManualEngineControl && !before.m_bEnableManualEngineControl)
        c.m_vNotices.push_back({Text(TText::OptManualControlNote), true});
    o.m_bEnableManualEngineControl = f.m_bManualEngineControl;
    // 10: autosave; a zero only from "0" or an empty field.
    const TLeading minutes = ReadLeading(f.m_sAutoSaveMinutes), mb = ReadLeading(f.m_sAutoSaveMB);
    auto AutoSaveFits = [](const TLeading& v) {
        return v.m_n >= 0 && v.m_n <= std::numeric_limits<std::int32_t>::max() &&
               (v.m_n != 0 || v.m_sText.empty() || v.m_sText == L"0");
    };
    if (!AutoSaveFits(minutes) || !AutoSaveFits(mb)) return Refuse(Text(TText::OptAutoSave), true);
    o.m_nAutoSaveMinutes = std::int32_t(minutes.m_n);
    o.m_nAutoSaveMB = std::int32_t(mb.m_n);
    // 11: the buttons.
    o.m_bQuickMode = f.m_bQuickMode;
    o.m_bPromptHeuristics = f.m_bPromptHeuristics;
    o.m_bShowMainVariant = f.m_bShowMainVariant;
    o.m_bLogMoves = f.m_bLogMoves;
    o.m_nMinimizeToTray = std::min<std::uint8_t>(f.m_nMinimizeToTray, 2);
    o.m_nWarnAboutSecondInstanceOfProgram = std::min<std::uint8_t>(f.m_nWarnSecondInstance, 2);
    o.m_bClearRegisterOnStartSolving = f.m_bClearRegisterOnStart;
    o.m_bCustomScheduler = f.m_bCustomScheduler;
    o.m_nUseMainVariantAsSortIndications = std::min<std::uint8_t>(f.m_nUseMainVariant, 2);
    o.m_nUsePredefinedIndications = std::min<std::uint8_t>(f.m_nUsePredefined, 2);
    // 12: advice; the check still passes.
    if (o.m_bLogMoves && o.m_nSchedulerLevels != 0)
        c.m_vNotices.push_back({Text(TText::OptLogWithScheduler), true});
    else if (o.m_nSchedulerLevels == 0 && o.m_bCustomScheduler)
        c.m_vNotices.push_back({Text(TText::OptCustomSchedulerOff), true});
    c.m_bOk = true;
    return c;
}

}  // namespace tarnwick::ui
