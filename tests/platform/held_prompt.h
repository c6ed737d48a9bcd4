#pragma once
// A prompt that holds the question asked in the middle of a load until the test lets it go, then
// gives the answer it was made with.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>

#include "platform/prompt.h"

namespace tarnwick::platform::test {

class THeldPrompt final : public IPrompt {
public:
    explicit THeldPrompt(TPromptAnswer eAnswer) noexcept : m_eAnswer(eAnswer) {}
    TPromptAnswer Ask(std::wstring_view, std::wstring_view, TPromptButtons, TPromptIcon) override {
        std::unique_lock lock(m_mutex);
        m_bAsked = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_bReleased; });
        return m_eAnswer;
    }
    // (bounded only so that a load that never asks fails the test instead of hanging it)
    bool WaitUntilAsked() {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::minutes(2), [this] { return m_bAsked; });
    }
    void Release() {
        std::lock_guard lock(m_mutex);
        m_bReleased = true;
        m_cv.notify_all();
    }

private:
    const TPromptAnswer m_eAnswer;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bAsked = false, m_bReleased = false;
};

}  // namespace tarnwick::platform::test
