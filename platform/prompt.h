#pragma once
// Questions and notices for the user (message boxes).
//
// Engine and problem code ask through IPrompt only. The process-wide prompt is a
// THeadlessPrompt until the window installs its own with SetPrompt.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::platform {

enum class TPromptButtons : std::uint8_t { Ok, OkCancel, YesNo, YesNoCancel, Count };
enum class TPromptIcon : std::uint8_t { Information, Question, Warning, Error, None, Count };
enum class TPromptAnswer : std::uint8_t { Ok, Cancel, Yes, No, Count };

inline constexpr std::array kPromptButtonsNames{std::string_view{"Ok"}, std::string_view{"OkCancel"},
                                                std::string_view{"YesNo"}, std::string_view{"YesNoCancel"}};
inline constexpr std::array kPromptIconNames{std::string_view{"Information"}, std::string_view{"Question"},
                                             std::string_view{"Warning"}, std::string_view{"Error"},
                                             std::string_view{"None"}};
inline constexpr std::array kPromptAnswerNames{std::string_view{"Ok"}, std::string_view{"Cancel"},
                                               std::string_view{"Yes"}, std::string_view{"No"}};
static_assert(kPromptButtonsNames.size() == std::size_t(TPromptButtons::Count));
static_assert(kPromptIconNames.size() == std::size_t(TPromptIcon::Count));
static_assert(kPromptAnswerNames.size() == std::size_t(TPromptAnswer::Count));

class IPrompt {
public:
    virtual ~IPrompt() = default;
    // Shows the text with its caption and waits for one of the buttons. The answer is
    // always one of the buttons offered. May be called from any thread.
    virtual TPromptAnswer Ask(std::wstring_view sText, std::wstring_view sCaption, TPromptButtons eButtons,
                              TPromptIcon eIcon) = 0;
};

// The answer within the buttons offered that stands for eWanted: Ok and Yes are the
// affirmative, Cancel and No the negative; Cancel stands for No in a Yes/No box, No for
// Cancel in an OK/Cancel box, and an OK-only box can only be answered Ok.
[[nodiscard]] TPromptAnswer FitAnswer(TPromptAnswer eWanted, TPromptButtons eButtons) noexcept;

// Answers without a user: with the next scripted answer while any are queued, else with
// the fixed answer (Ok by default, the affirmative button, which is the default button of
// every box kind). Each answer is fitted to the buttons offered (FitAnswer).
//
// Every question is recorded with its answer: kept in History() and passed as one line
// ("Prompt <icon> [<caption>] <text> -> <answer>", line breaks of the text shown as "\n")
// to the sink, which by default appends it to the program log (WriteLog).
class THeadlessPrompt final : public IPrompt {
public:
    struct TRecord {
        std::wstring m_sText;
        std::wstring m_sCaption;
        TPromptButtons m_eButtons;
        TPromptIcon m_eIcon;
        TPromptAnswer m_eAnswer;
        bool m_bSafeDefault = false;  // asked within a TSafeDefault
        TPromptAnswer m_eDefault = TPromptAnswer::Ok;   // the default button then (SafeDefaultAnswer)
    };
    using TSink = std::function<void(std::wstring_view sLine)>;

    THeadlessPrompt();
    explicit THeadlessPrompt(TPromptAnswer eFixedAnswer);

    TPromptAnswer Ask(std::wstring_view sText, std::wstring_view sCaption, TPromptButtons eButtons,
                      TPromptIcon eIcon) override;

    void SetFixedAnswer(TPromptAnswer eAnswer);
    // Queues answers for the next questions, in order.
    void Script(std::initializer_list<TPromptAnswer> aAnswers);
    // A null sink records to History() only.
    void SetSink(TSink fnSink);
    [[nodiscard]] std::vector<TRecord> History() const;

private:
    mutable std::mutex m_mutex;
    TPromptAnswer m_eFixedAnswer = TPromptAnswer::Ok;
    std::deque<TPromptAnswer> m_aScripted;
    TSink m_fnSink;
    std::vector<TRecord> m_aHistory;
};

// Within its scope, a question asked on this thread offers its negative answer (No, else Cancel)
// as the default button, the one Enter takes: for a question whose Yes replaces a user's data.
// bCancelOverNo: a Yes/No/Cancel question offers Cancel instead, for a question whose No drops
// the user's data as its Yes writes a loss (the one answer that changes nothing).
class TSafeDefault {
public:
    explicit TSafeDefault(bool bCancelOverNo = false) noexcept;
    ~TSafeDefault();
    TSafeDefault(const TSafeDefault&) = delete;
    TSafeDefault& operator=(const TSafeDefault&) = delete;

private:
    bool m_bCancelOverNo;
};
[[nodiscard]] bool SafeDefaultAsked() noexcept;

// Within its scope, Escape and the close box of a question asked on this thread answer eAnswer:
// for a question whose own Cancel button goes on (with a setting changed), where Escape must
// give the work up as it does everywhere else.
class TEscapeAnswer {
public:
    explicit TEscapeAnswer(TPromptAnswer eAnswer) noexcept;
    ~TEscapeAnswer();
    TEscapeAnswer(const TEscapeAnswer&) = delete;
    TEscapeAnswer& operator=(const TEscapeAnswer&) = delete;

private:
    std::optional<TPromptAnswer> m_oPrevious;
};
// The answer Escape gives a question asked now on this thread, when a TEscapeAnswer says one.
[[nodiscard]] std::optional<TPromptAnswer> EscapeAnswer() noexcept;
// The default button of a question with these buttons asked now on this thread: the safe one
// within a TSafeDefault, else the affirmative.
[[nodiscard]] TPromptAnswer SafeDefaultAnswer(TPromptButtons eButtons) noexcept;

// Within its scope, a notice (a box with Ok alone) asked on this thread while bQuiet is set is
// not shown: it goes to the program log and is answered Ok. Questions are asked as ever. For
// work a confirmed quit has stopped, whose account must not hold the quit up.
class TQuietNoticesWhile {
public:
    explicit TQuietNoticesWhile(const std::atomic<bool>& bQuiet) noexcept;
    ~TQuietNoticesWhile();
    TQuietNoticesWhile(const TQuietNoticesWhile&) = delete;
    TQuietNoticesWhile& operator=(const TQuietNoticesWhile&) = delete;

private:
    const std::atomic<bool>* m_pbPrevious;
};

// The process-wide prompt. SetPrompt(nullptr) restores a fresh headless one.
void SetPrompt(std::shared_ptr<IPrompt> pPrompt);
[[nodiscard]] std::shared_ptr<IPrompt> GetPrompt();
// GetPrompt()->Ask(...).
TPromptAnswer AskUser(std::wstring_view sText, std::wstring_view sCaption, TPromptButtons eButtons,
                      TPromptIcon eIcon);

}  // namespace tarnwick::platform
