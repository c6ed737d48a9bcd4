#include "platform/prompt.h"

#include <utility>

#include "platform/log.h"
#include "platform/text.h"

namespace tarnwick::platform {

namespace {

std::wstring Widen(std::string_view s) { return std::wstring(s.begin(), s.end()); }  // ASCII names only

std::wstring FormatRecord(const THeadlessPrompt::TRecord& record) {
    std::wstring sLine = L"Prompt " + Widen(kPromptIconNames[std::size_t(record.m_eIcon)]) + L" [" +
                         record.m_sCaption + L"] ";
    for (wchar_t c : record.m_sText) {
        if (c == L'\n')
            sLine += L"\\n";
        else if (c != L'\r')
            sLine += c;
    }
    sLine += L" -> " + Widen(kPromptAnswerNames[std::size_t(record.m_eAnswer)]);
    return sLine;
}

struct TGlobalPrompt {
    std::mutex m_mutex;
    std::shared_ptr<IPrompt> m_pPrompt = std::make_shared<THeadlessPrompt>();
};
// Never destroyed: threads still running at exit may ask.
TGlobalPrompt& GlobalPrompt() {
    static TGlobalPrompt* const s_pGlobal = new TGlobalPrompt;
    return *s_pGlobal;
}

}  // namespace

TPromptAnswer FitAnswer(TPromptAnswer eWanted, TPromptButtons eButtons) noexcept {
    const bool bAffirmative = eWanted == TPromptAnswer::Ok || eWanted == TPromptAnswer::Yes;
    switch (eButtons) {
        case TPromptButtons::OkCancel:
            return bAffirmative ? TPromptAnswer::Ok : TPromptAnswer::Cancel;
        case TPromptButtons::YesNo:
            return bAffirmative ? TPromptAnswer::Yes : TPromptAnswer::No;
        case TPromptButtons::YesNoCancel:
            return bAffirmative ? TPromptAnswer::Yes : eWanted;
        default:
            return TPromptAnswer::Ok;
    }
}

THeadlessPrompt::THeadlessPrompt() : THeadlessPrompt(TPromptAnswer::Ok) {}

THeadlessPrompt::THeadlessPrompt(TPromptAnswer eFixedAnswer)
    : m_eFixedAnswer(eFixedAnswer), m_fnSink([](std::wstring_view sLine) { WriteLog(sLine); }) {}

namespace {
thread_local int t_nSafeDefaults = 0;
thread_local const std::atomic<bool>* t_pbQuietNotices = nullptr;
thread_local int t_nCancelDefaults = 0;
thread_local std::optional<TPromptAnswer> t_oEscapeAnswer;
}  // namespace

TEscapeAnswer::TEscapeAnswer(TPromptAnswer eAnswer) noexcept : m_oPrevious(t_oEscapeAnswer) { t_oEscapeAnswer = eAnswer; }
TEscapeAnswer::~TEscapeAnswer() { t_oEscapeAnswer = m_oPrevious; }
std::optional<TPromptAnswer> EscapeAnswer() noexcept { return t_oEscapeAnswer; }

TQuietNoticesWhile::TQuietNoticesWhile(const std::atomic<bool>& bQuiet) noexcept : m_pbPrevious(t_pbQuietNotices) {
    t_pbQuietNotices = &bQuiet;
}
TQuietNoticesWhile::~TQuietNoticesWhile() { t_pbQuietNotices = m_pbPrevious; }

TSafeDefault::TSafeDefault(bool bCancelOverNo) noexcept : m_bCancelOverNo(bCancelOverNo) {
    ++t_nSafeDefaults;
    if (m_bCancelOverNo) ++t_nCancelDefaults;
}
TSafeDefault::~TSafeDefault() {
    --t_nSafeDefaults;
    if (m_bCancelOverNo) --t_nCancelDefaults;
}
bool SafeDefaultAsked() noexcept { return t_nSafeDefaults > 0; }

TPromptAnswer SafeDefaultAnswer(TPromptButtons eButtons) noexcept {
    if (!SafeDefaultAsked()) return FitAnswer(TPromptAnswer::Yes, eButtons);
    if (eButtons == TPromptButtons::YesNoCancel && t_nCancelDefaults > 0) return TPromptAnswer::Cancel;
    return FitAnswer(TPromptAnswer::No, eButtons);
}

TPromptAnswer THeadlessPrompt::Ask(std::wstring_view sText, std::wstring_view sCaption, TPromptButtons eButtons,
                                   TPromptIcon eIcon) {
    TSink fnSink;
    TRecord record{std::wstring(sText), std::wstring(sCaption), eButtons, eIcon, TPromptAnswer::Ok, SafeDefaultAsked(),
                   SafeDefaultAnswer(eButtons)};
    {
        std::lock_guard lock(m_mutex);
        TPromptAnswer eWanted = m_eFixedAnswer;
        if (!m_aScripted.empty()) {
            eWanted = m_aScripted.front();
            m_aScripted.pop_front();
        }
        record.m_eAnswer = FitAnswer(eWanted, eButtons);
        m_aHistory.push_back(record);
        fnSink = m_fnSink;
    }
    // The sink runs unlocked: it may be slow (a file) or ask things of its own.
    if (fnSink) fnSink(FormatRecord(record));
    return record.m_eAnswer;
}

void THeadlessPrompt::SetFixedAnswer(TPromptAnswer eAnswer) {
    std::lock_guard lock(m_mutex);
    m_eFixedAnswer = eAnswer;
}

void THeadlessPrompt::Script(std::initializer_list<TPromptAnswer> aAnswers) {
    std::lock_guard lock(m_mutex);
    m_aScripted.insert(m_aScripted.end(), aAnswers.begin(), aAnswers.end());
}

void THeadlessPrompt::SetSink(TSink fnSink) {
    std::lock_guard lock(m_mutex);
    m_fnSink = std::move(fnSink);
}

std::vector<THeadlessPrompt::TRecord> THeadlessPrompt::History() const {
    std::lock_guard lock(m_mutex);
    return m_aHistory;
}

void SetPrompt(std::shared_ptr<IPrompt> pPrompt) {
    if (!pPrompt) pPrompt = std::make_shared<THeadlessPrompt>();
    TGlobalPrompt& global = GlobalPrompt();
    std::lock_guard lock(global.m_mutex);
    global.m_pPrompt = std::move(pPrompt);
}

std::shared_ptr<IPrompt> GetPrompt() {
    TGlobalPrompt& global = GlobalPrompt();
    std::lock_guard lock(global.m_mutex);
    return global.m_pPrompt;
}

TPromptAnswer AskUser(std::wstring_view sText, std::wstring_view sCaption, TPromptButtons eButtons,
                      TPromptIcon eIcon) {
    if (eButtons == TPromptButtons::Ok && t_pbQuietNotices != nullptr && t_pbQuietNotices->load()) {
        WriteLog(FormatRecord({std::wstring(sText), std::wstring(sCaption), eButtons, eIcon, TPromptAnswer::Ok}));
        return TPromptAnswer::Ok;
    }
    return GetPrompt()->Ask(sText, sCaption, eButtons, eIcon);
}

}  // namespace tarnwick::platform
