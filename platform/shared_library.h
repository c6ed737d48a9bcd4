#pragma once
// A shared library opened while the program runs, for a facility few runs use: a program that
// links it at build time pays for loading it (and everything it pulls in) at every start.
#include <initializer_list>
#include <string>
#include <string_view>

namespace tarnwick::platform {

class TSharedLibrary {
public:
    TSharedLibrary() = default;
    ~TSharedLibrary();
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    // Opens the first of the names that loads; false with the loader's reason in Error() when
    // none does. A library already open stays as it is.
    bool Open(std::initializer_list<const char*> aNames);
    [[nodiscard]] bool IsOpen() const noexcept { return m_pHandle != nullptr; }
    // The address of a symbol of the open library, null when it has none.
    [[nodiscard]] void* Symbol(const char* szName) const noexcept;
    [[nodiscard]] const std::string& Error() const noexcept { return m_sError; }

private:
    void* m_pHandle = nullptr;
    std::string m_sError;
};

}  // namespace tarnwick::platform
