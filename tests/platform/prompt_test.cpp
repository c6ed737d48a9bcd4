#include "platform/prompt.h"

#include <gtest/gtest.h>

#include "platform/log.h"
#include "tests/platform/temp_dir.h"

namespace tarnwick::platform {
namespace {

using A = TPromptAnswer;
using B = TPromptButtons;

TEST(Prompt, AnswersFitTheButtonsOffered) {
    struct TCase {
        A m_eWanted;
        A m_aExpected[4];  // for Ok, OkCancel, YesNo, YesNoCancel
    };
    const TCase aCases[] = {
        {A::Ok, {A::Ok, A::Ok, A::Yes, A::Yes}},
        {A::Yes, {A::Ok, A::Ok, A::Yes, A::Yes}},
        {A::Cancel, {A::Ok, A::Cancel, A::No, A::Cancel}},
        {A::No, {A::Ok, A::Cancel, A::No, A::No}},
    };
    for (const TCase& c : aCases)
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(FitAnswer(c.m_eWanted, B(b)), c.m_aExpected[b])
                << kPromptAnswerNames[int(c.m_eWanted)] << " in " << kPromptButtonsNames[b];
}

TEST(Prompt, HeadlessFollowsScriptThenFixedAnswerAndRecords) {
    THeadlessPrompt prompt;
    std::vector<std::wstring> aLines;
    prompt.SetSink([&](std::wstring_view sLine) { aLines.emplace_back(sLine); });

    EXPECT_EQ(prompt.Ask(L"Overwrite?", L"Question", B::OkCancel, TPromptIcon::Question), A::Ok);  // default
    prompt.Script({A::No, A::Cancel});
    EXPECT_EQ(prompt.Ask(L"Resume?", L"Information", B::YesNo, TPromptIcon::Information), A::No);
    EXPECT_EQ(prompt.Ask(L"Mirrors?\nLong run", L"Regression", B::YesNoCancel, TPromptIcon::Warning), A::Cancel);
    prompt.SetFixedAnswer(A::No);
    EXPECT_EQ(prompt.Ask(L"Save?", L"Cap", B::YesNoCancel, TPromptIcon::Question), A::No);
    EXPECT_EQ(prompt.Ask(L"Done.", L"Information", B::Ok, TPromptIcon::Error), A::Ok);  // OK-only box

    const auto aHistory = prompt.History();
    ASSERT_EQ(aHistory.size(), 5u);
    EXPECT_EQ(aHistory[2].m_sText, L"Mirrors?\nLong run");
    EXPECT_EQ(aHistory[2].m_eButtons, B::YesNoCancel);
    EXPECT_EQ(aHistory[2].m_eIcon, TPromptIcon::Warning);
    EXPECT_EQ(aHistory[2].m_eAnswer, A::Cancel);
    ASSERT_EQ(aLines.size(), 5u);
    EXPECT_EQ(aLines[0], L"Prompt Question [Question] Overwrite? -> Ok");
    EXPECT_EQ(aLines[2], L"Prompt Warning [Regression] Mirrors?\\nLong run -> Cancel");
    EXPECT_EQ(aLines[4], L"Prompt Error [Information] Done. -> Ok");
}

TEST(Prompt, HeadlessWritesToTheProgramLogByDefault) {
    test::TTempDir dir;
    TScopedLogPath scoped(dir / "zevudUDA.log");
    THeadlessPrompt prompt(A::Yes);
    EXPECT_EQ(prompt.Ask(L"Wartość?", L"Uwaga", B::YesNo, TPromptIcon::Warning), A::Yes);
    const std::string sLog = test::ReadFile(dir / "zevudUDA.log");
    EXPECT_NE(sLog.find(": Prompt Warning [Uwaga] Wartość? -> Yes\n"), std::string::npos) << sLog;
}

TEST(Prompt, ProcessWidePromptCanBeReplaced) {
    struct TAlwaysNo final : IPrompt {
        int m_nAsked = 0;
        TPromptAnswer Ask(std::wstring_view, std::wstring_view, TPromptButtons eButtons, TPromptIcon) override {
            ++m_nAsked;
            return FitAnswer(A::No, eButtons);
        }
    };
    ASSERT_NE(dynamic_cast<THeadlessPrompt*>(GetPrompt().get()), nullptr) << "headless until a window installs one";
    auto pCustom = std::make_shared<TAlwaysNo>();
    SetPrompt(pCustom);
    EXPECT_EQ(AskUser(L"?", L"c", B::YesNo, TPromptIcon::Question), A::No);
    EXPECT_EQ(pCustom->m_nAsked, 1);
    SetPrompt(nullptr);
    auto pHeadless = std::dynamic_pointer_cast<THeadlessPrompt>(GetPrompt());
    ASSERT_NE(pHeadless, nullptr);
    pHeadless->SetSink(nullptr);
    EXPECT_EQ(AskUser(L"?", L"c", B::YesNo, TPromptIcon::Question), A::Yes);
}

}  // namespace
}  // namespace tarnwick::platform
