#include "core/exception_text.h"

#include <new>

#include "core/types.h"

namespace tarnwick {

std::string ExceptionText(const std::exception_ptr& p, const char* szUnknown) noexcept {
    if (!p) return {};
    try {
        try {
            std::rethrow_exception(p);
        } catch (const ChessException& e) {
            return e.GetText();
        } catch (const std::bad_alloc&) {
            // The library's own name for it ("std::bad_alloc") tells a user nothing.
            return "Out of memory.";
        } catch (const std::exception& e) {
            return e.what();
        } catch (const std::string& s) {
            return s;
        } catch (...) {
            return szUnknown;
        }
    } catch (...) {
        // Copying the text itself ran out of memory.
        return {};
    }
}

}  // namespace tarnwick
