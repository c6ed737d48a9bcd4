// A machine of the given processors for the code under test, while the object lives: the
// platform's processor counts answer them (the problem's thread count, the table generator's
// workers, the brute-force pass), so that a test expects the same on any machine it runs on.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/system_info.h"

namespace tarnwick::test {

class TAssumedProcessors {
public:
    TAssumedProcessors(std::uint32_t nLogical, std::uint32_t nPhysical) noexcept
        : m_oBefore(platform::detail::AssumedProcessors()) {
        platform::detail::AssumeProcessors(platform::detail::TAssumedProcessors{nLogical, nPhysical});
    }
    ~TAssumedProcessors() { platform::detail::AssumeProcessors(m_oBefore); }
    TAssumedProcessors(const TAssumedProcessors&) = delete;
    TAssumedProcessors& operator=(const TAssumedProcessors&) = delete;

private:
    std::optional<platform::detail::TAssumedProcessors> m_oBefore;
};

}  // namespace tarnwick::test
