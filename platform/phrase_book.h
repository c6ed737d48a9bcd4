#pragma once
// English texts of the lower layers (a reader's message, a refusal's reason, a file error) in the
// window's language, phrase by phrase. The layers write English, as the command line and the logs
// keep it; where the window shows such a text, each known phrase in it is replaced by its Polish
// or Ukrainian form and what stands between the phrases (a file's name, a number, a word of the
// file, the system's own error text) stays as it is.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::platform {

struct TPhrase {
    std::wstring_view m_sEnglish, m_sPolish, m_sUkrainian;
};

class TPhraseBook {
public:
    // The phrases of every table given; where one phrase holds another, the longer is taken.
    explicit TPhraseBook(std::initializer_list<std::span<const TPhrase>> aTables);

    // sEnglish in the language of the index (0 Polish, 2 Ukrainian; any other index: as it is).
    [[nodiscard]] std::wstring Translate(std::wstring_view sEnglish, int nLanguage) const;
    // The same, appended to sOut.
    void AppendTranslated(std::wstring& sOut, std::wstring_view sEnglish, int nLanguage) const;

private:
    std::vector<const TPhrase*> m_vLongestFirst;
};

// The file layer's own reasons ("it is a folder, not a file", "the file is larger than ..."),
// for the books of the layers that pass them on.
[[nodiscard]] std::span<const TPhrase> FileErrorPhrases() noexcept;
// A failure the file layer reports (ReportWriteFailure: "Cannot write ...: reason"), UTF-8 in,
// in the language of the index.
[[nodiscard]] std::wstring FileErrorText(std::string_view sEnglish, int nLanguage);

}  // namespace tarnwick::platform
