#pragma once
// The lines of a read's report (problem_file.h: TProblemReadReport) in the window's language.
// The reader writes them in English, as the command line prints them; the window shows them in
// Polish and Ukrainian too: the place ("problem 5, line 23"), the reader's and the lexer's
// messages and the notes are translated, the file's own words in them stay as the file has them.
#include <string>
#include <string_view>

namespace tarnwick {

// The line in the language of that index (0 Polish, 1 English, 2 Ukrainian); UTF-8 in.
[[nodiscard]] std::wstring ReadReportLineText(std::string_view sLine, int nLanguage);
// A read's or a save's failure (what the reader or the writer throws) in that language: the file's
// name in it stays as it is.
[[nodiscard]] std::wstring ReadErrorText(std::wstring_view sError, int nLanguage);

}  // namespace tarnwick
