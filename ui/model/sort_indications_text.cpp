#include "ui/model/sort_indications_text.h"

#include "platform/text.h"
#include "problem/read_report_text.h"
#include "problem/text_utils.h"

namespace tarnwick::ui {

std::wstring SortIndicationsLine(const TSortIndications& ind) { return platform::Utf8ToWide(SortIndicationsToText(ind)); }

std::optional<std::wstring> ApplySortIndicationsLine(TSortIndications& ind, const std::wstring& sLine, int nLanguage) {
    std::string s = platform::WideToUtf8(OneLineText(sLine.substr(0, 1022)));
    const auto b = s.find_first_not_of(" \t");
    s = b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t") - b + 1);
    try {
        ParseSortIndications(ind, s, nLanguage);
    } catch (const std::string& e) {
        return ReadReportLineText(e, nLanguage);   // the parser's and the piece letters' words in the language
    } catch (const std::wstring& e) {
        return e;
    } catch (const char* sz) {
        return ReadReportLineText(sz, nLanguage);
    }
    return std::nullopt;
}

}  // namespace tarnwick::ui
