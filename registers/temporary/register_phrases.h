#pragma once
// The register files' reasons and read errors in the window's language. The register writes them
// in English (the command line prints them so, the tests and the logs read them so); where the
// window says one, in a box of its own or after "The register was not written to ...", it says it
// in the user's language: the reason's words are translated, the numbers, the file's names and
// the system's own error text in it stay as they are.
#include <string>
#include <string_view>

namespace tarnwick {

// sEnglish (UTF-8) in the language of the index (0 Polish, 1 English, 2 Ukrainian).
[[nodiscard]] std::wstring RegisterReasonText(std::string_view sEnglish, int nLanguage);
// The same in the register's language (TChessboardRegister<bool>::Language), as UTF-8.
[[nodiscard]] std::string RegisterReasonInRegisterLanguage(std::string_view sEnglish);

}  // namespace tarnwick
