#include "ui/model/table_status.h"

#include "engine/search/main/find_mate.h"
#include "problem/text_utils.h"
#include "ui/model/table_details.h"

namespace tarnwick::ui {
namespace {

std::wstring Pick(int nLanguage, const wchar_t* szPolish, const wchar_t* szEnglish, const wchar_t* szUkrainian) {
    return nLanguage == kLanguagePolish ? szPolish : nLanguage == kLanguageUkrainian ? szUkrainian : szEnglish;
}

}  // namespace

std::wstring TableStatusText(const std::vector<tables::TGlobalRegisterMap::TLoadedRegister>& vLoaded,
                             std::size_t nLoading, int nLanguage, std::uint64_t nNowMs) {
    std::uint64_t nBytes = 0;
    for (const auto& r : vLoaded) nBytes += r.m_nBytes;
    std::wstring s = Pick(nLanguage, L"Bieżący rozmiar globalnego rejestru w pamięci: ",
                          L"Current size of global register in memory: ", L"Поточний розмір глобального реєстру в пам'яті: ") +
                     std::to_wstring(nBytes >> 20) + L" MB";
    if (nLoading != 0)
        s += Pick(nLanguage, L"\nŁadowanie ", L"\nLoading ", L"\nЗавантаження ") + std::to_wstring(nLoading) +
             Pick(nLanguage, L" rejestru/ów w toku.", L" register(s) pending.", L" регістри/ів в очікуванні.");
    if (vLoaded.empty()) return s;
    s += Pick(nLanguage, L"\n\nSzczegóły:\n", L"\n\nDetails:\n", L"\n\nДеталі:\n");
    std::wstring sUnavailable;
    for (const auto& r : vLoaded) {
        const std::wstring sType(r.m_sType.begin(), r.m_sType.end());
        if (!r.m_bAvailable) {
            sUnavailable += sType + L" ";
            continue;
        }
        s += sType + L" " + std::to_wstring(r.m_nBytes / 1048576) + L" MB";
        if (r.m_nHolders != 0)
            s += L" AllocCount=" + std::to_wstring(r.m_nHolders);
        else
            s += L" LastAccess " + std::to_wstring(((nNowMs >= r.m_nLastUseMs ? nNowMs - r.m_nLastUseMs : 0) + 500) / 1000) +
                 L" sec(s). ago";
        s += L"\n";
    }
    if (!sUnavailable.empty())
        s += sUnavailable + L"-" +
             Pick(nLanguage, L" niedostępny/zbędny/za mało pamięci\n", L" unavailable/redundant/not enough memory\n",
                  L" недоступний/надлишковий/недостатньо пам'яті\n");
    return s;
}

std::wstring ReadingTablesText(int nLanguage) {
    return Pick(nLanguage, L"Odczyt danych prekalkulowanych dla tego typu pozycji...", L"Reading precalculated data...",
                L"\u0427\u0438\u0442\u0430\u043d\u043d\u044f \u043f\u043e\u043f\u0435\u0440\u0435\u0434\u043d\u044c\u043e \u043e\u0431\u0447\u0438\u0441\u043b\u0435\u043d\u0438\u0445 \u0434\u0430\u043d\u0438\u0445...");
}

std::wstring MaterialSummary(const TChessboard& node, tables::TGlobalRegisterMap* pMap, int nLanguage,
                             const std::function<void()>& fnReading) {
    int nWhite = 0, nBlack = 0;
    for (const std::uint8_t ucMan : node.m_board)
        if (ucMan != EMPTY) ++(IsWhiteMan(ucMan) ? nWhite : nBlack);
    std::wstring s = std::to_wstring(nWhite) + L"+" + std::to_wstring(nBlack);
    if (!pMap || !node.WhiteToMove() || node.IsBlackInCheck()) return s;
    // The tables know boards, not rights: a position that keeps a castling right or an open en
    // passant capture is not the one they valued.
    if (!BoardIdentifiesPosition(node) || RemainingCastlingRights(node, true) != 0 || RemainingCastlingRights(node, false) != 0)
        return s;
    if (fnReading) fnReading();
    const auto pRegister = DisplayRegister(node, *pMap);
    if (!pRegister) return s;
    const tables::TTableValue value = pRegister->IsMateByIndex(node);
    if (!value.IsKnown()) return s;
    s += L"  DB: ";
    if (value.Kind() == tables::TTableValue::TKind::NoMate)
        return s + Pick(nLanguage, L"Brak mata w tej pozycji", L"No checkmate in this position", L"Без мата в цій позиції");
    return s + L"#" + std::to_wstring(value.Plies() / 2 + 1);
}

}  // namespace tarnwick::ui
