#include "platform/shared_library.h"

#include <dlfcn.h>

namespace tarnwick::platform {

TSharedLibrary::~TSharedLibrary() {
    // Left loaded on purpose: a library such as the HTTP one may have started threads or
    // installed handlers that expect it to stay until the process ends.
}

bool TSharedLibrary::Open(std::initializer_list<const char*> aNames) {
    if (m_pHandle != nullptr) return true;
    m_sError.clear();
    for (const char* szName : aNames) {
        m_pHandle = ::dlopen(szName, RTLD_NOW | RTLD_LOCAL);
        if (m_pHandle != nullptr) return true;
        const char* szWhy = ::dlerror();
        if (!m_sError.empty()) m_sError += "; ";
        m_sError += szWhy != nullptr ? szWhy : szName;
    }
    return false;
}

void* TSharedLibrary::Symbol(const char* szName) const noexcept {
    return m_pHandle != nullptr ? ::dlsym(m_pHandle, szName) : nullptr;
}

}  // namespace tarnwick::platform
