// The message of whatever a search, a reader or a run threw: a run that ends on an exception
// ends failed with this text, never with the program.
#pragma once

#include <exception>
#include <string>

namespace tarnwick {

// ChessException's text, "Out of memory." for memory that ran out, an exception's what(), a thrown
// string as it stands; szUnknown for anything else (the caller says where it was caught). Never
// throws.
[[nodiscard]] std::string ExceptionText(const std::exception_ptr& p, const char* szUnknown = "unknown exception") noexcept;

}  // namespace tarnwick
